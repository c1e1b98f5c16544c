// The request reader on bytes alone: the forms it takes and the lines it
// refuses, lines split across receives or several in one, the length limit
// found before an LF arrives, and a part line left at the end.
#include "interactor/request_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Feeds bytes through the same ReaderSpace and ReaderReceived pair the interactor uses. A failed
// ASSERT_LE returns from this helper only, before the copy could overrun the buffer; the calling
// test goes on.
void Receive(RequestReader& reader, const std::string& bytes) {
  int32_t room = 0;
  uint8_t* space = ReaderSpace(reader, room);
  ASSERT_LE(bytes.size(), static_cast<size_t>(room));
  memcpy(space, bytes.data(), bytes.size());
  ReaderReceived(reader, static_cast<int32_t>(bytes.size()));
}

// The last three fields matter only when valid is true; rows for refused lines leave them at 0.
struct Line {
  std::string text;  // without LF
  bool valid;
  uint8_t kind = 0;
  int32_t first = 0;
  int32_t second = 0;
};

TEST(RequestReader, ParsesEachFormAndNothingElse) {
  const Line lines[] = {
      {"init", true, RequestInit},
      {"test 1 2", true, RequestTest, 1, 2},
      {"test -2147483648 2147483647", true, RequestTest, INT32_MIN, INT32_MAX},
      {"test 007 0", true, RequestTest, 7, 0},
      {"result -1", true, RequestResult, -1},
      {"end 0", true, RequestEnd, 0},
      {"end 255", true, RequestEnd, 255},
      {"stop 202", true, RequestStop, 202},
      {"", false},
      {"init ", false},
      {"inits", false},
      {"test 1", false},
      {"test 1 2 3", false},
      {"test 1  2", false},
      {"test -1 -", false},
      {"test --1 2", false},
      {"test +1 2", false},
      {"test 2147483648 1", false},
      {"test -2147483649 1", false},
      {"result", false},
      {"result 1x", false},
      {"end", false},
      {"end -0", true, RequestEnd, 0},
      {"end 256", false},
      {"stop -1", false},
      {"exit 0", false},
      {"Init", false},
      {"init\r", false},
      {std::string("init\0", 5), false},
      {"\tinit", false},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.text);
    Request request{};
    bool valid = ParseRequest(reinterpret_cast<const uint8_t*>(line.text.data()),
                              static_cast<int32_t>(line.text.size()), request);
    EXPECT_EQ(valid, line.valid);
    // A wrong verdict is already reported above, and after a refusal the request may be partly
    // filled, so its fields are compared only when both sides say valid.
    if (valid && line.valid) {
      EXPECT_EQ(request.Kind, line.kind);
      EXPECT_EQ(request.First, line.first);
      EXPECT_EQ(request.Second, line.second);
    }
  }
}

TEST(RequestReader, LinesSplitAndJoinedAcrossReceives) {
  RequestReader reader{};
  Request request{};
  Receive(reader, "te");
  EXPECT_EQ(TakeRequest(reader, request), ReaderNeedBytes);
  EXPECT_TRUE(ReaderHoldsPartLine(reader));
  // Completes "te" to "test 1 2", adds a whole second request and starts a third. The 20 buffered
  // bytes are taken 9 and 9 at a time, which leaves "in" at offset 18 for the next receive to move
  // to the front.
  Receive(reader, "st 1 2\nresult 3\nin");
  ASSERT_EQ(TakeRequest(reader, request), ReaderRequest);
  EXPECT_EQ(request.Kind, RequestTest);
  ASSERT_EQ(TakeRequest(reader, request), ReaderRequest);
  EXPECT_EQ(request.Kind, RequestResult);
  EXPECT_EQ(request.First, 3);
  EXPECT_EQ(TakeRequest(reader, request), ReaderNeedBytes);
  Receive(reader, "it\n");
  ASSERT_EQ(TakeRequest(reader, request), ReaderRequest);
  EXPECT_EQ(request.Kind, RequestInit);
  EXPECT_FALSE(ReaderHoldsPartLine(reader));
}

// Thousands of requests through the buffer, each arriving in two pieces
// that straddle its end, so the part line is kept at every compaction.
TEST(RequestReader, KeepsPartLinesAcrossManyReceives) {
  RequestReader reader{};
  Request request{};
  for (int32_t i = 1; i <= 5000; i++) {
    const std::string line = "result " + std::to_string(i) + "\n";
    // The first piece is always "resu". From the second round on it lands behind the whole line of
    // the round before, which is still untaken.
    Receive(reader, line.substr(0, 4));
    if (i > 1) {
      ASSERT_EQ(TakeRequest(reader, request), ReaderRequest);
      EXPECT_EQ(request.First, i - 1);
    }
    // Only "resu" is left now, behind the consumed line, so the next Receive has to move those
    // four bytes to the front before the rest of the line is appended.
    EXPECT_EQ(TakeRequest(reader, request), ReaderNeedBytes);
    Receive(reader, line.substr(4));
  }
  // Each round takes the line before its own, so the last one is still waiting after the loop.
  ASSERT_EQ(TakeRequest(reader, request), ReaderRequest);
  EXPECT_EQ(request.First, 5000);
}

// Neither input has an LF. After 30 bytes an LF could still arrive as the 31st and end a line of
// allowed length, so the reader asks for more; with 31 bytes that is ruled out. The zeros are
// never parsed, so their being no request does not show.
TEST(RequestReader, TooLongWithoutWaitingForTheLineEnd) {
  for (size_t length : {30u, 31u}) {
    SCOPED_TRACE(length);
    RequestReader reader{};
    Request request{};
    Receive(reader, std::string(length, '0'));
    EXPECT_EQ(TakeRequest(reader, request), length < 31 ? ReaderNeedBytes : ReaderTooLong);
  }
}

TEST(RequestReader, MalformedLineIsReported) {
  RequestReader reader{};
  Request request{};
  // The valid line behind the bad one shows that TakeRequest reports the malformed line rather
  // than skipping ahead to the next request.
  Receive(reader, "hello\ninit\n");
  EXPECT_EQ(TakeRequest(reader, request), ReaderMalformed);
}

}  // namespace
