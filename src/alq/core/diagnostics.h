// Reports: exceptions (problems in the user's data, with an error code, the
// message text, a detail and the input line) and diagnostics (internal
// conditions with a level). Both print one line through the report sink and,
// when a log file is open, into it.
#pragma once

#include "alq/core/show_items.h"

#include <cstdint>

extern uint16_t uDiagLevel; // highest diagnostic level shown; 3
extern uint8_t bErrEcho;    // reports also go to the conversion log

// Error codes of the condition table.
enum : uint16_t {
    ErrDONE = 0,
    ErrQ_MEM = 21,
    ErrG_MEM = 22,
    ErrMANY_SUBS = 23,
    ErrMANY_PARTS = 24,
    ErrINV_QG_NUM = 41,
    ErrLARGE_QG_NUM = 42,
    ErrPAGE = 43,
    ErrSUB_NUMBER = 44,
    ErrPART = 45,
    ErrLONG_RECORD = 91,
    ErrIDENT = 99,
    ErrNO_ENDATA = 100,
    ErrERROR = 111,
    ErrKEYWORD = 151,
    ErrSECONDARY = 152,
    ErrMAN_KEYWORD = 153,
    ErrCONSOLE = 154,
    ErrINTEGER = 171,
    ErrHEX = 172,
    ErrVALUE = 173,
    ErrCHAN = 201,
    ErrDIMMER = 203,
    ErrLEVEL = 221,
    ErrHEX_LEVEL = 225,
    ErrPATCH_SKIP = 231,
    ErrTIME = 241,
    ErrSET_VALUE = 302,
    ErrHIGH_BIT = 701,
    ErrNP_CHAR = 702,
    ErrINTERRUPT = 709,
    ErrWARNING = 911,
    ErrARG = 8801,
    ErrNO_ARG = 8802,
    ErrMAN_IGNORED = 8803,
    ErrLARGE_HEX = 8804,
    ErrLEVEL3 = 8805,
    ErrPRFOCUS = 8823,
    ErrNO_CUENUM = 8806,
    ErrNO_LEVEL = 8807,
    ErrUN_MANUFACT = 8810,
    ErrUN_CONSOLE = 8811,
    ErrEFFECT = 8814,
    ErrPROFILE = 8815,
    ErrMACRO = 8816,
    ErrMACROTEXT = 8817,
    ErrNO_PART = 8818,
    ErrDIMMERNAME = 8819,
    ErrDIMMER6K = 8820,
    ErrDUPLICATE = 8821,
    ErrCUEMACROFX = 8822,
    ErrMEMORY = 8850,
    ErrFILE_ERR = 8851,
    ErrINTFILE = 8852,
    ErrOUTPUT = 8853,
    ErrNO_DISPATCH = 8854,
    ErrBAD_CSV_REC = 8855,
    ErrBAD_CSV_CL = 8856,
    ErrBAD_CSV_CC = 8857,
    ErrBAD_CSV_GR = 8858,
    ErrBAD_CSV_EL = 8859,
    ErrBAD_CSV_ES = 8860,
    ErrBAD_CSV_EC = 8861,
    ErrBAD_CSV_SL = 8862,
    ErrBAD_CSV_SC = 8863,
    ErrBAD_CSV_PA = 8864,
    ErrUNEX_CALL = 8865,
    ErrUNUSED = 8866, // only in the writers' "Unused" line
    ErrMINLEVEL = 8867,
    ErrFIXTURE = 8868,
    ErrTHRESHOLD = 8869,
    ErrFLAGS = 8870,
    ErrSTEPS = 8871,
};

// Reports a data problem; sets pControl->eError. Returns the severity that
// the first letter of the message text gives.
T_Status Exception(T_Control* pControl, uint16_t code, const char* sDatum);

// The message token of an error code ("ErrDEFAULT" when the code has none).
const char* ConditionToken(uint16_t code);

// Reports an internal condition when uLevel <= uDiagLevel. `file` is the
// caller's source file (only its base name is shown).
void Diagnostic(uint16_t uLevel, const char* file, unsigned line, const char* msg1,
                const char* msg2, uint16_t val);

// Opens the log file ("ALQ.LOG" when pLogName is null or empty), keeping an
// existing one as ".LBU". Returns 0 or the system error number.
int OpenLog(const char* pLogName, uint8_t bEchoToScreen);
void CloseLog();
// Writes one line to the log file if one is open; a failed write closes it.
// Returns false when the write failed.
bool LogWrite(const char* line);

// Reports of the show-file layer.
void AlqError(uint16_t Level, unsigned Rc, const char* Efile, unsigned Eline);
int eeErrorAssertLog(void* hApp, unsigned Error, const char* pErrFile, unsigned ErrLine,
                     unsigned Data1, unsigned Data2);
int eeError(void* hApp, unsigned Error);

// An internal failure at the caller's place.
#define SH_ASSERT_FAILED() Diagnostic(1, __FILE__, __LINE__, "ASSERT", nullptr, 0)
