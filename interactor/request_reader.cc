// Requests out of the bytes a solution sends: lines found, limited and
// parsed, with no trust in a single byte.
#include "interactor/request_reader.h"

#include "protocol/line_text.h"
#include "protocol/protocol.h"

using Protocol::Cursor;
using Protocol::TakeCode;
using Protocol::TakeNumber;
using Protocol::TakeWord;

// Resets or compacts the buffer first, so pointers into Bytes taken before this call may no longer
// match their data.
uint8_t* ReaderSpace(RequestReader& reader, int32_t& room) {
  if (reader.Start == reader.End) {
    reader.Start = 0;
    reader.End = 0;
  } else if (reader.Start > 0) {
    // Keep the part line at the front; it is shorter than a request.
    int32_t kept = reader.End - reader.Start;
    // Source and destination can overlap, so the copy runs upward and each byte is read before a
    // later write reaches it. With Start 18 and End 20, two bytes move to the front and room
    // becomes 510.
    for (int32_t i = 0; i < kept; i++) reader.Bytes[i] = reader.Bytes[reader.Start + i];
    reader.Start = 0;
    reader.End = kept;
  }
  room = ReaderBufferSize - reader.End;
  return reader.Bytes + reader.End;
}

void ReaderReceived(RequestReader& reader, int32_t count) { reader.End += count; }

bool ReaderHoldsPartLine(const RequestReader& reader) { return reader.End > reader.Start; }

ReaderStatus TakeRequest(RequestReader& reader, Request& request) {
  const int32_t available = reader.End - reader.Start;
  const int32_t scan = available < Protocol::RequestMax ? available : Protocol::RequestMax;
  const uint8_t* line = reader.Bytes + reader.Start;
  for (int32_t length = 0; length < scan; length++) {
    if (line[length] != '\n') continue;
    // The line is consumed before parsing, malformed or not; line still points at its bytes
    // because nothing moves here.
    reader.Start += length + 1;
    return ParseRequest(line, length, request) ? ReaderRequest : ReaderMalformed;
  }
  // Without an LF in the first RequestMax bytes the line is too long, even if its LF comes next.
  return available >= Protocol::RequestMax ? ReaderTooLong : ReaderNeedBytes;
}

// ---- One line ----------------------------------------------------------------

bool ParseRequest(const uint8_t* line, int32_t length, Request& request) {
  Cursor c{line, line + length};
  bool ok = false;
  request.First = 0;
  request.Second = 0;
  // The first byte leaves one form to try; an empty line gives 0, which matches no case and leaves
  // ok false.
  switch (length > 0 ? line[0] : 0) {
    case 'i':
      request.Kind = RequestInit;
      ok = TakeWord(c, "init");
      break;
    case 't':
      request.Kind = RequestTest;
      ok = TakeWord(c, "test ") && TakeNumber(c, request.First) && TakeWord(c, " ") &&
           TakeNumber(c, request.Second);
      break;
    case 'r':
      request.Kind = RequestResult;
      ok = TakeWord(c, "result ") && TakeNumber(c, request.First);
      break;
    case 'e':
      request.Kind = RequestEnd;
      ok = TakeWord(c, "end ") && TakeCode(c, request.First);
      break;
    case 's':
      request.Kind = RequestStop;
      ok = TakeWord(c, "stop ") && TakeCode(c, request.First);
      break;
  }
  // Leftover bytes refuse the line: "init " matches the word but stops one byte short of End.
  return ok && c.At == c.End;
}
