// Fuzz target: the interactor's reader of a solution's requests against a
// model of the protocol written apart from it. The first byte of an input
// chooses how the rest arrives (in pieces of one size pattern or as much
// as fits), so lines come whole, split and run together; the rest is the
// stream, any bytes at all. The requests taken, the status the reading
// ends in and whether a part line is left must be the model's.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/protocol.h"
#include "interactor/request_reader.h"

namespace {

struct Taken {
  std::vector<Request> requests;
  ReaderStatus end = ReaderNeedBytes;
  bool part_line = false;
};

// ---- The model ---------------------------------------------------------------

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t start = 0;
  for (;;) {
    size_t space = line.find(' ', start);
    words.push_back(line.substr(start, space == std::string_view::npos ? space : space - start));
    if (space == std::string_view::npos) return words;
    start = space + 1;
  }
}

// A decimal 32-bit integer: '-' allowed, then digits only.
bool Number(std::string_view word, int32_t& value) {
  bool negative = !word.empty() && word[0] == '-';
  if (negative) word.remove_prefix(1);
  if (word.empty() || word.find_first_not_of("0123456789") != std::string_view::npos) return false;
  while (word.size() > 1 && word[0] == '0') word.remove_prefix(1);
  if (word.size() > 10) return false;
  long long magnitude = std::stoll(std::string(word));
  long long signed_value = negative ? -magnitude : magnitude;
  if (signed_value < INT32_MIN || signed_value > INT32_MAX) return false;
  value = static_cast<int32_t>(signed_value);
  return true;
}

bool ModelRequest(std::string_view line, Request& request) {
  std::vector<std::string_view> w = Words(line);
  request = Request{};
  if (w.size() == 1 && w[0] == "init") {
    request.Kind = RequestInit;
    return true;
  }
  if (w.size() == 3 && w[0] == "test") {
    request.Kind = RequestTest;
    return Number(w[1], request.First) && Number(w[2], request.Second);
  }
  if (w.size() != 2) return false;
  if (w[0] == "result") {
    request.Kind = RequestResult;
    return Number(w[1], request.First);
  }
  if (w[0] == "end" || w[0] == "stop") {
    request.Kind = w[0] == "end" ? RequestEnd : RequestStop;
    return Number(w[1], request.First) && request.First >= 0 && request.First <= 255;
  }
  return false;
}

// Lines up to LF; one whose bytes before the LF reach the longest request
// is too long, whether or not its LF ever comes.
Taken Model(std::string_view stream) {
  Taken taken;
  size_t position = 0;
  for (;;) {
    size_t lf = stream.find('\n', position);
    size_t length = (lf == std::string_view::npos ? stream.size() : lf) - position;
    if (length >= static_cast<size_t>(Protocol::RequestMax)) {
      taken.end = ReaderTooLong;
      return taken;
    }
    if (lf == std::string_view::npos) {
      taken.part_line = length > 0;
      return taken;
    }
    Request request;
    if (!ModelRequest(stream.substr(position, length), request)) {
      taken.end = ReaderMalformed;
      return taken;
    }
    taken.requests.push_back(request);
    position = lf + 1;
  }
}

// ---- The reader --------------------------------------------------------------

// Piece k of the stream: pattern 0 sends as much as fits, others cycle
// through sizes 1 to 40.
int32_t PieceSize(uint8_t pattern, int32_t k, int32_t room) {
  if (pattern == 0) return room;
  int32_t size = 1 + (pattern * (k + 1)) % 40;
  return size < room ? size : room;
}

void Fail(const char* what) {
  fprintf(stderr, "request_reader_fuzzer: %s\n", what);
  abort();
}

Taken Read(uint8_t pattern, std::string_view stream) {
  static RequestReader reader;
  reader = RequestReader{};
  Taken taken;
  size_t sent = 0;
  for (int32_t k = 0;; k++) {
    Request request;
    ReaderStatus status;
    while ((status = TakeRequest(reader, request)) == ReaderRequest) taken.requests.push_back(request);
    if (status != ReaderNeedBytes) {
      taken.end = status;
      return taken;
    }
    if (sent == stream.size()) {
      taken.part_line = ReaderHoldsPartLine(reader);
      return taken;
    }
    int32_t room = 0;
    uint8_t* space = ReaderSpace(reader, room);
    if (room < Protocol::RequestMax) Fail("less room than a request");
    int32_t count = PieceSize(pattern, k, room);
    if (static_cast<size_t>(count) > stream.size() - sent) count = static_cast<int32_t>(stream.size() - sent);
    memcpy(space, stream.data() + sent, static_cast<size_t>(count));
    ReaderReceived(reader, count);
    sent += static_cast<size_t>(count);
  }
}

bool Same(const Request& a, const Request& b) {
  return a.Kind == b.Kind && a.First == b.First && a.Second == b.Second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return -1;
  std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  Taken expected = Model(stream);
  Taken got = Read(data[0], stream);
  if (got.requests.size() != expected.requests.size()) Fail("a different number of requests");
  for (size_t i = 0; i < got.requests.size(); i++) {
    if (!Same(got.requests[i], expected.requests[i])) Fail("a request differs");
  }
  if (got.end != expected.end) Fail("the reading ends differently");
  if (got.part_line != expected.part_line) Fail("a part line is told differently");
  return 0;
}
