// Replies from the interactor, checked as strictly as it checks requests:
// a reply that is not the expected one or an exit is a broken session.
#include "grader_stub/stub_private.h"
#include "interactor/line_text.h"

namespace Stub {

namespace {

using Protocol::Cursor;
using Protocol::TakeCode;
using Protocol::TakeNumber;
using Protocol::TakeWord;

// Lower case only: an upper-case digit gives -1, which makes the whole reply refused.
int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool TakeHex(Cursor& c, Reply& reply) {
  reply.TextLength = 0;
  while (c.End - c.At >= 2 && reply.TextLength < Protocol::ExitTextMax) {
    int high = HexDigit(c.At[0]);
    int low = HexDigit(c.At[1]);
    if (high < 0 || low < 0) return false;
    // First digit is the high half: "68" gives 6 * 16 + 8 = 104, 'h'.
    reply.Text[reply.TextLength++] = static_cast<uint8_t>(high * 16 + low);
    c.At += 2;
  }
  // An odd digit left over, or text beyond ExitTextMax, leaves At short of End; no digits at all
  // after the space is refused too.
  return c.At == c.End && reply.TextLength > 0;
}

bool TakeExit(Cursor& c, Reply& reply) {
  reply.Kind = ReplyExit;
  // A reply with a code alone is complete, so the length must already be 0 for ReportEnd, which
  // reads it.
  reply.TextLength = 0;
  if (!TakeWord(c, "exit ") || !TakeCode(c, reply.First)) return false;
  if (c.At == c.End) return true;
  return TakeWord(c, " ") && TakeHex(c, reply);
}

}  // namespace

bool ParseReply(const uint8_t* line, int32_t length, ReplyKind expected, Reply& reply) {
  Cursor c{line, line + length};
  // An exit may come in place of any expected reply; the first letter is enough to tell, as no
  // other reply starts with 'e'.
  if (length > 0 && line[0] == 'e') return TakeExit(c, reply) && c.At == c.End;
  reply.Kind = expected;
  bool ok = false;
  switch (expected) {
    case ReplyNumber:
      ok = TakeNumber(c, reply.First);
      break;
    case ReplyPair:
      ok = TakeNumber(c, reply.First) && TakeWord(c, " ") && TakeNumber(c, reply.Second);
      break;
    case ReplyOk:
      ok = TakeWord(c, "ok");
      break;
    // Only an exit would do, and this line does not start as one: ok stays false.
    case ReplyExit:
      break;
  }
  // The whole line must be used up: "1 1" where one number is expected leaves " 1" and is refused.
  return ok && c.At == c.End;
}

}  // namespace Stub
