// The ALQ text reader: "Ascii Light Cues" files into the show store.
#pragma once

#include "alq/core/show_items.h"

#include <cstdint>

// The driver's entry: reads InFile into the store and ControlBlock. Returns
// 0, or 2 when the file could not be read (it cannot be opened, memory ran
// out, or a fatal report such as a read error was made); the log says why.
// A read stopped by the break flag returns 0 (the driver writes nothing).
int ShReadAlqFile(const char* InFile);

// Reads the whole file through the reader's state machine. Returns the
// severity of the last keyword action (0, 1 or 2), or 2 when the file cannot
// be opened or memory runs out.
uint16_t ReadAlqFile(const char* InputName, T_Control* Cntrlp);

// True when the maker's keywords may be used: a manufacturer and one of its
// consoles have been named. Otherwise reports ErrMAN_IGNORED with sStr.
bool UseMSKeys(T_Control* pControl, const char* sStr);
