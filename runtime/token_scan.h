// The token rules of ReadInt and SkipLine as functions over bytes, with no
// I/O: the runtime feeds them its buffer, and the tools that check a test
// file the way the grader reads it feed them the file, so both apply the
// same rules. A caller feeds the bytes it has, as often as it needs, and
// stops when its data ends.
#ifndef SUSPECTS_RUNTIME_TOKEN_SCAN_H
#define SUSPECTS_RUNTIME_TOKEN_SCAN_H

#include <cstdint>

// The byte 1Ah ends a text file's data wherever it stands.
constexpr uint8_t EndOfFileByte = 0x1A;
// A token is cut after this many bytes; the rest is left for the next read.
constexpr int TokenMax = 32;

// A number being scanned: blanks (bytes up to 20h, but not 1Ah) are
// skipped, then the bytes above 20h are kept, at most TokenMax of them.
struct TokenScan {
  uint8_t Token[TokenMax];
  uint8_t Length;
  uint8_t Done;  // the token is complete; the byte that ended it is not used
};

// Scans bytes[0..count) on from where the scan stands; returns how many of
// them it used (skipped blanks and the token's own bytes).
int32_t ScanToken(TokenScan& scan, const uint8_t* bytes, int32_t count);

// The token's value: decimal or "$" and hexadecimal digits, with an
// optional sign, as a 32-bit integer (no token at all, when the data ended
// first, is 0). False when the token is anything else.
bool TokenValue(const TokenScan& scan, int32_t& value);

// The skip to the next line: every byte up to and with the next CR, then an
// LF right behind it. A 1Ah ends the skip and stays unused.
struct LineScan {
  uint8_t SawReturn;
  uint8_t Done;
};

// Scans bytes[0..count) on from where the skip stands; returns how many of
// them it used.
int32_t ScanLine(LineScan& scan, const uint8_t* bytes, int32_t count);

// The common cases at once, for a reader that holds bytes in a buffer: it
// tries these first, and reads by the full scans above when they return 0.
// Both give exactly what the full scans give on the same bytes.
//
// One to nine decimal digits at bytes[0] and, still within count, the
// blank that ends them: returns how many digits, their value in "value".
int32_t ScanShortNumber(const uint8_t* bytes, int32_t count, int32_t& value);
// CR LF at bytes[0], within count: returns 2.
int32_t ScanPlainLineEnd(const uint8_t* bytes, int32_t count);

#endif
