// Exceptions: problems in the user's data, reported with a code, the message
// text of the code, a detail and the input line.
#include "alq/core/diagnostics.h"
#include "alq/core/message_file.h"
#include "alq/core/report_sink.h"
#include "alq/core/str_printf.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Pairs a condition code with the token of its message text. The token must also stand in
// TokenList, or the loader rejects the message file's record for it.
struct T_Condition {
    uint16_t uNum;
    const char* sVal;
};

// Searched in this order; the first matching row counts.
const T_Condition ConditionTable[] = {
    {0, "ErrDONE"},          {21, "ErrQ_MEM"},         {22, "ErrG_MEM"},
    {23, "ErrMANY_SUBS"},    {24, "ErrMANY_PARTS"},    {41, "ErrINV_QG_NUM"},
    {42, "ErrLARGE_QG_NUM"}, {43, "ErrPAGE"},          {44, "ErrSUB_NUMBER"},
    {45, "ErrPART"},         {91, "ErrLONG_RECORD"},   {99, "ErrIDENT"},
    {100, "ErrNO_ENDATA"},   {111, "ErrERROR"},        {151, "ErrKEYWORD"},
    {152, "ErrSECONDARY"},   {153, "ErrMAN_KEYWORD"},  {154, "ErrCONSOLE"},
    {171, "ErrINTEGER"},     {172, "ErrHEX"},          {173, "ErrVALUE"},
    {201, "ErrCHAN"},        {203, "ErrDIMMER"},       {221, "ErrLEVEL"},
    {225, "ErrHEX_LEVEL"},   {231, "ErrPATCH_SKIP"},   {241, "ErrTIME"},
    {302, "ErrSET_VALUE"},   {701, "ErrHIGH_BIT"},     {702, "ErrNP_CHAR"},
    {709, "ErrINTERRUPT"},   {911, "ErrWARNING"},      {8801, "ErrARG"},
    {8802, "ErrNO_ARG"},     {8803, "ErrMAN_IGNORED"}, {8804, "ErrLARGE_HEX"},
    {8805, "ErrLEVEL3"},     {8823, "ErrPRFOCUS"},     {8806, "ErrNO_CUENUM"},
    {8807, "ErrNO_LEVEL"},   {8810, "ErrUN_MANUFACT"}, {8811, "ErrUN_CONSOLE"},
    {8814, "ErrEFFECT"},     {8815, "ErrPROFILE"},     {8816, "ErrMACRO"},
    {8817, "ErrMACROTEXT"},  {8818, "ErrNO_PART"},     {8819, "ErrDIMMERNAME"},
    {8820, "ErrDIMMER6K"},   {8821, "ErrDUPLICATE"},   {8822, "ErrCUEMACROFX"},
    {8850, "ErrMEMORY"},     {8851, "ErrFILE_ERR"},    {8852, "ErrINTFILE"},
    {8853, "ErrOUTPUT"},     {8854, "ErrNO_DISPATCH"}, {8855, "ErrBAD_CSV_REC"},
    {8856, "ErrBAD_CSV_CL"}, {8857, "ErrBAD_CSV_CC"},  {8858, "ErrBAD_CSV_GR"},
    {8859, "ErrBAD_CSV_EL"}, {8860, "ErrBAD_CSV_ES"},  {8861, "ErrBAD_CSV_EC"},
    {8862, "ErrBAD_CSV_SL"}, {8863, "ErrBAD_CSV_SC"},  {8864, "ErrBAD_CSV_PA"},
    {8865, "ErrUNEX_CALL"},  {8867, "ErrMINLEVEL"},    {8868, "ErrFIXTURE"},
    {8869, "ErrTHRESHOLD"},  {8870, "ErrFLAGS"},       {8871, "ErrSTEPS"},
};
// Adding or dropping a row means changing this count too, so a row lost by accident does not
// build.
static_assert(sizeof ConditionTable / sizeof ConditionTable[0] == 72);

// Severity letters of the error texts, used when the message file lacks a
// text: the token itself ("ErrCHAN") must not read as fatal.
char BuiltinSeverity(const char* token) {
    // Tokens are matched by spelling, and one found in neither list counts as a warning. A new
    // fatal code therefore needs its token in the second list as well.
    static const char* const harmless[] = {"ErrDONE", "ErrDIMMERNAME"};
    static const char* const fatal[] = {"ErrQ_MEM",     "ErrG_MEM",  "ErrERROR",
                                        "ErrINTERRUPT", "ErrMEMORY", "ErrFILE_ERR",
                                        "ErrINTFILE",   "ErrOUTPUT", "ErrNO_DISPATCH"};
    for (const char* t : harmless)
        if (std::strcmp(t, token) == 0) return 'I';
    for (const char* t : fatal)
        if (std::strcmp(t, token) == 0) return 'E';
    return 'W';
}

// Longest part of a detail that is shown.
constexpr std::size_t DETAIL_CHARS = 25;

} // namespace

// Scans from the top because the rows are not fully in number order: 8823 stands before 8806. An
// unknown code gives ErrDEFAULT, so the result is never null.
const char* ConditionToken(uint16_t code) {
    for (const T_Condition& row : ConditionTable)
        if (row.uNum == code) return row.sVal;
    return "ErrDEFAULT";
}

T_Status Exception(T_Control* pControl, uint16_t code, const char* sDatum) {
    unsigned line = pControl->uSourceLine;
    pControl->eError = code;
    const char* token = ConditionToken(code);
    const char* text = ShGetMessage(token);
    // ShGetMessage hands back the very pointer it was given when it has no text, so comparing
    // pointers is enough here. An empty text yields a zero byte, which counts as a warning.
    char letter = text == token ? BuiltinSeverity(token) : text[0];
    T_Status severity = letter == 'E' ? E_statFatal : letter == 'I' ? E_statOK : E_statExcept;

    T_Report report;
    report.eKind = E_reportException;
    report.eSeverity = letter == 'E' ? E_sevError : letter == 'I' ? E_sevInfo : E_sevWarning;
    report.uCode = code;
    report.ulLine = line;
    // At most 25 characters are read and kept. RepeatedReports keys on this shortened detail, so
    // two details that differ only later count as the same report.
    if (sDatum != nullptr) report.sDetail.assign(sDatum, strnlen(sDatum, DETAIL_CHARS));
    // The blank in front adds to the one in the formats below, which gives two blanks before "<".
    // Without a detail, a single blank is left after the text.
    std::string detail = report.sDetail.empty() ? "" : " <" + report.sDetail + ">";

    if (code == 0)
        report.sText = quillary::StrPrintf("%s %s\n", text, detail.c_str());
    else if (line != 0)
        report.sText =
            quillary::StrPrintf("%04d-%s %s at line %5d\n", code, text, detail.c_str(), line);
    else
        report.sText = quillary::StrPrintf("%04d-%s %s\n", code, text, detail.c_str());

    // The echo flag governs the sink only; the log gets the line either way.
    if (bErrEcho) SendReport(report);
    // A failed log write turns even a harmless report into a fatal status. With no log open,
    // LogWrite returns true and the severity decides.
    if (!LogWrite(report.sText.c_str())) return E_statFatal;
    return severity;
}
