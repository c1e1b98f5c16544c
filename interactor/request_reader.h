// The interactor's reader of requests: the bytes a solution sends, taken
// apart into requests, with nothing trusted. A pure module: bytes go in
// through ReaderSpace/ReaderReceived, requests come out of TakeRequest, and
// no system call is made, so a fuzzer can drive it directly.
//
// A request is one line ended by LF, at most Protocol::RequestMax bytes
// with it, one of
//   init | test I J | result I | end CODE | stop CODE
// with single spaces, I and J decimal 32-bit integers ('-' allowed, no '+',
// leading zeros allowed) and CODE from 0 to 255. Anything else, CR, NUL
// and other binary bytes included, is malformed.
#ifndef SUSPECTS_INTERACTOR_REQUEST_READER_H
#define SUSPECTS_INTERACTOR_REQUEST_READER_H

#include <cstdint>

enum RequestKind : uint8_t {
  RequestInit = 1,
  RequestTest,
  RequestResult,
  RequestEnd,
  RequestStop,
};

struct Request {
  uint8_t Kind;
  int32_t First;   // I, or CODE
  int32_t Second;  // J
};

enum ReaderStatus : uint8_t {
  ReaderRequest,    // a request was taken
  ReaderNeedBytes,  // no whole line yet
  ReaderTooLong,    // a line longer than a request can be
  ReaderMalformed,  // a whole line that is no request
};

constexpr int32_t ReaderBufferSize = 512;

// Received bytes not taken yet are Bytes[Start..End). Zeroed is empty.
struct RequestReader {
  uint8_t Bytes[ReaderBufferSize];
  int32_t Start;
  int32_t End;
};

// Where the next received bytes go and how many fit there (always more
// than a request: TakeRequest never leaves a longer part line behind).
uint8_t* ReaderSpace(RequestReader& reader, int32_t& room);
void ReaderReceived(RequestReader& reader, int32_t count);

// The next request from the bytes received so far. After TooLong or
// Malformed the reader is not to be used further.
ReaderStatus TakeRequest(RequestReader& reader, Request& request);

// Bytes of a line not ended yet: at the end of the stream, a part line.
bool ReaderHoldsPartLine(const RequestReader& reader);

// One line without its LF.
bool ParseRequest(const uint8_t* line, int32_t length, Request& request);

#endif
