// What the text-file operations share among themselves.
#ifndef SUSPECTS_RUNTIME_TEXT_PRIVATE_H
#define SUSPECTS_RUNTIME_TEXT_PRIVATE_H

#include "runtime/error_numbers.h"
#include "runtime/runtime.h"
#include "runtime/token_scan.h"

constexpr int NoByte = -1;

// One write of every pending byte; the buffer is empty afterwards.
void HandOn(Text& f);

// The next unconsumed byte (fetching up to 128 more when the buffer is used
// up), or NoByte at the end of the data. A 1Ah is returned like any byte.
int PeekByte(Text& f);

inline void ConsumeByte(Text& f) { f.Position++; }

#endif
