// Replies from the interactor taken apart for the C++ stubs, as strictly as
// the interactor takes requests apart: a reply that is neither the one
// expected nor an exit is a broken session.
#ifndef SUSPECTS_PROTOCOL_REPLY_TEXT_H
#define SUSPECTS_PROTOCOL_REPLY_TEXT_H

#include <cstdint>

#include "protocol/line_text.h"
#include "protocol/protocol.h"

namespace Protocol {

enum ReplyKind : uint8_t {
  ReplyNumber = 1,  // "N", to init
  ReplyPair,        // "X Y", to test: each 0 or 1
  ReplyOk,          // "ok", to result
  ReplyExit,        // "exit CODE [HEX]", to anything
};

struct Reply {
  uint8_t Kind;
  int32_t First;  // N, X or CODE
  int32_t Second;  // Y
  int32_t TextLength;  // the bytes of HEX
  uint8_t Text[ExitTextMax];
};

inline int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// An answer of a test: the digit 0 or 1.
inline bool TakeAnswer(Cursor& c, int32_t& value) {
  if (c.At == c.End || (*c.At != '0' && *c.At != '1')) return false;
  value = *c.At++ - '0';
  return true;
}

// HEX: at least one byte, two lowercase digits each, up to the line's end.
inline bool TakeHex(Cursor& c, Reply& reply) {
  reply.TextLength = 0;
  while (c.End - c.At >= 2 && reply.TextLength < ExitTextMax) {
    int high = HexDigit(c.At[0]);
    int low = HexDigit(c.At[1]);
    if (high < 0 || low < 0) return false;
    reply.Text[reply.TextLength++] = static_cast<uint8_t>(high * 16 + low);
    c.At += 2;
  }
  return c.At == c.End && reply.TextLength > 0;
}

inline bool TakeExit(Cursor& c, Reply& reply) {
  reply.Kind = ReplyExit;
  reply.TextLength = 0;
  if (!TakeWord(c, "exit ") || !TakeCode(c, reply.First)) return false;
  if (c.At == c.End) return true;
  return TakeWord(c, " ") && TakeHex(c, reply);
}

// One line without its LF, as a reply of the expected kind or an exit.
inline bool ParseReply(const uint8_t* line, int32_t length, ReplyKind expected, Reply& reply) {
  Cursor c{line, line + length};
  if (length > 0 && line[0] == 'e') return TakeExit(c, reply) && c.At == c.End;
  reply.Kind = expected;
  bool ok = false;
  switch (expected) {
    case ReplyNumber:
      ok = TakeNumber(c, reply.First);
      break;
    case ReplyPair:
      ok = TakeAnswer(c, reply.First) && TakeWord(c, " ") && TakeAnswer(c, reply.Second);
      break;
    case ReplyOk:
      ok = TakeWord(c, "ok");
      break;
    case ReplyExit:
      break;
  }
  return ok && c.At == c.End;
}

}  // namespace Protocol

#endif
