// Write statements: integer text, the width rule, the 128-byte blocks, the
// statement end on a device, and failures of handing on. End to end: what
// a disk file and the console receive while the program runs.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "testing/runtime_fixture.h"

namespace {

using kit_testing::RunOptions;
using kit_testing::RunProgram;
using kit_testing::RunResult;
using kit_testing::ScratchDir;
using kit_testing::FailCall;
using kit_testing::Faults;
using kit_testing::RuntimeTest;

long SizeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

struct IntCase {
  int32_t value;
  const char* text;
};

const IntCase kInts[] = {
    {0, "0"}, {7, "7"}, {-5, "-5"}, {10, "10"}, {-10, "-10"}, {1000000, "1000000"},
    {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}, {INT32_MIN + 1, "-2147483647"},
};

TEST_F(RuntimeTest, WriteIntWritesDecimalWithoutSpaces) {
  Text f{};
  CreateOn(f);
  std::string expected;
  for (const IntCase& c : kInts) {
    WriteInt(f, c.value);
    expected += c.text;
  }
  EndWrite(f);
  CloseText(f);
  EXPECT_EQ(InOutRes, 0);
  EXPECT_EQ(FileBytes("Out.Txt"), expected);
}

// Which item, and what the width makes of it.
struct WidthCase {
  char kind;  // 's' string, 'c' character, 'i' integer
  const char* text;
  int32_t number;
  int16_t width;
  const char* written;
};

const WidthCase kWidths[] = {
    {'s', "ab", 0, 0, "ab"},       {'s', "ab", 0, 1, "ab"},     {'s', "ab", 0, 2, "ab"},
    {'s', "ab", 0, 5, "   ab"},    {'s', "ab", 0, -3, "ab"},    {'s', "", 0, 2, "  "},
    {'c', "x", 0, 0, "x"},         {'c', "x", 0, 1, "x"},       {'c', "x", 0, 3, "  x"},
    {'c', "x", 0, -1, "x"},        {'i', "", -5, 4, "  -5"},    {'i', "", -5, 2, "-5"},
    {'i', "", 12345, 3, "12345"},  {'i', "", 0, 1, "0"},        {'i', "", 42, 6, "    42"},
};

void PrintTo(const WidthCase& c, std::ostream* os) {
  *os << c.kind << " " << (c.kind == 'i' ? std::to_string(c.number) : "'" + std::string(c.text) + "'")
      << " width " << c.width;
}

class Width : public RuntimeTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(Width, PadsOnTheLeft) {
  const WidthCase& c = GetParam();
  Text f{};
  CreateOn(f);
  if (c.kind == 's') WriteString(f, c.text, c.width);
  if (c.kind == 'c') WriteChar(f, c.text[0], c.width);
  if (c.kind == 'i') WriteInt(f, c.number, c.width);
  EndWrite(f);
  CloseText(f);
  EXPECT_EQ(FileBytes("Out.Txt"), c.written);
}

INSTANTIATE_TEST_SUITE_P(Items, Width, ::testing::ValuesIn(kWidths));

TEST_F(RuntimeTest, WidthBeyondTheBufferIsHandedOnInBlocks) {
  Text f{};
  CreateOn(f);
  WriteChar(f, '*', 300);
  EndLine(f);
  EXPECT_EQ(SizeOf("Out.Txt"), 256);
  CloseText(f);
  EXPECT_EQ(FileBytes("Out.Txt"), std::string(299, ' ') + "*\r\n");
}

TEST_F(RuntimeTest, DiskFileGetsBlocksOf128AndTheRestAtTheClose) {
  Text f{};
  CreateOn(f);
  WriteString(f, std::string(125, 'a').c_str());
  EndLine(f);  // 127 bytes: a line end hands nothing on to a disk file
  EXPECT_EQ(SizeOf("Out.Txt"), 0);
  WriteString(f, "bc");
  EndWrite(f);
  EXPECT_EQ(FileBytes("Out.Txt"), std::string(125, 'a') + "\r\nb");
  CloseText(f);
  EXPECT_EQ(FileBytes("Out.Txt"), std::string(125, 'a') + "\r\nbc");
  EXPECT_EQ(InOutRes, 0);
}

TEST_F(RuntimeTest, DeviceGetsEveryStatementAtItsEnd) {
  Text f{};
  CreateOn(f);
  f.IsDevice = 1;  // a disk file standing in for the console
  WriteString(f, "one");
  EXPECT_EQ(FileBytes("Out.Txt"), "");
  EndWrite(f);
  EXPECT_EQ(FileBytes("Out.Txt"), "one");
  WriteInt(f, 2);
  EndLine(f);
  EXPECT_EQ(FileBytes("Out.Txt"), "one2\r\n");
}

TEST_F(RuntimeTest, CharacterDeviceIsFlaggedAndADiskFileIsNot) {
  Text device{};
  CreateOn(device, "/dev/null");
  EXPECT_EQ(device.IsDevice, 1);
  Text disk{};
  CreateOn(disk);
  EXPECT_EQ(disk.IsDevice, 0);
}

// What a failure of handing on the 128th byte leaves, on a disk file and
// on a device.
struct HandOnFailure {
  const char* what;
  int error;
  uint8_t device;
  int16_t number;
};

const HandOnFailure kHandOnFailures[] = {
    {"short write to a disk file", PlatformShortWrite, 0, 101},
    {"short write to a device is no error", PlatformShortWrite, 1, 0},
    {"disk full", ENOSPC, 0, 101},
    {"bad handle", EBADF, 0, 6},
    {"access refused", EACCES, 0, 5},
    {"device failure", EIO, 1, 162},
};

void PrintTo(const HandOnFailure& c, std::ostream* os) { *os << c.what; }

class HandOnFails : public RuntimeTest, public ::testing::WithParamInterface<HandOnFailure> {};

TEST_P(HandOnFails, SetsTheNumberAndTheRestOfTheStatementDoesNothing) {
  const HandOnFailure& c = GetParam();
  SCOPED_TRACE(c.what);
  Text f{};
  CreateOn(f);
  f.IsDevice = c.device;
  FailCall(CallWrite, c.error);
  WriteString(f, std::string(130, 'x').c_str());
  EXPECT_EQ(InOutRes, c.number);
  if (c.number != 0) {
    EXPECT_EQ(f.Position, 0);  // the two bytes after the block were not taken
    WriteString(f, "more");
    EndLine(f);
    EXPECT_EQ(f.Position, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, HandOnFails, ::testing::ValuesIn(kHandOnFailures));

// A real full disk: the file size limit lets the write take only part.
TEST_F(RuntimeTest, FileSizeLimitIsDiskFull) {
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, SIG_IGN);
  for (rlim_t limit : {rlim_t{100}, rlim_t{0}}) {
    SCOPED_TRACE(limit);
    InOutRes = 0;
    struct rlimit small = {limit, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Text f{};
    CreateOn(f);
    WriteString(f, std::string(128, 'x').c_str());
    EXPECT_EQ(InOutRes, 101);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    CloseText(f);
  }
  signal(SIGXFSZ, SIG_DFL);
}

// A device that refuses a write says so: the failure is never taken for
// the partial write a device may make.
TEST_F(RuntimeTest, FullDeviceIsDiskFull) {
  Text f{};
  CreateOn(f, "/dev/full");
  ASSERT_EQ(f.IsDevice, 1);
  WriteString(f, "1.37");
  EndLine(f);
  EXPECT_EQ(InOutRes, 101);
}

TEST_F(RuntimeTest, WritesAfterAFailureDoNothing) {
  Text closed{};
  BindText(closed, "Closed.Txt");
  Text f{};
  CreateOn(f);
  f.IsDevice = 1;
  WriteString(closed, "lost");  // 105: not open for writing
  WriteString(f, "also lost");
  WriteInt(f, 5);
  WriteChar(f, 'c');
  EndLine(f);
  EXPECT_EQ(InOutRes, 105);
  EXPECT_EQ(f.Position, 0);
  EXPECT_EQ(FileBytes("Out.Txt"), "");
}

// What one road of writing a line leaves: the error, the bytes pending,
// the file's bytes at once and after the close.
struct LineOutcome {
  int16_t error;
  int pending;
  std::string file;
  std::string closed;
  bool operator==(const LineOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const LineOutcome& o) {
  return os << "error " << o.error << ", " << o.pending << " pending, file " << o.file.size()
            << " bytes, closed " << o.closed.size() << " bytes";
}

// A line put in place against the statement it stands for, WriteString of
// the same bytes and EndWrite: from every fill of the buffer, on a disk
// file and a device, with the hand-on going through or failing.
TEST_F(RuntimeTest, PutLineIsOneWriteStatement) {
  auto write = [&](bool in_place, int fill, const std::string& line, uint8_t device, int error) {
    Faults.clear();
    InOutRes = 0;
    Text f{};
    CreateOn(f);
    f.IsDevice = device;
    WriteString(f, std::string(static_cast<size_t>(fill), 'f').c_str());
    if (error != 0) FailCall(CallWrite, error);
    if (in_place) {
      char* room = LineRoom(f);
      memset(room, '#', TextLineSize);  // the room is all the line's to fill
      memcpy(room, line.data(), line.size());
      PutLine(f, room, static_cast<int32_t>(line.size()));
    } else {
      WriteString(f, line.c_str());
      EndWrite(f);
    }
    LineOutcome outcome{InOutRes, f.Position, FileBytes("Out.Txt"), ""};
    Faults.clear();
    CloseText(f);
    outcome.closed = FileBytes("Out.Txt");
    return outcome;
  };
  for (int length : {1, 22, TextLineSize}) {
    std::string line;
    for (int k = 0; k < length; k++) line += static_cast<char>('a' + k % 26);
    for (uint8_t device : {0, 1}) {
      for (int error : {0, ENOSPC}) {
        for (int fill = 0; fill < TextBufferSize; fill++) {
          SCOPED_TRACE(testing::Message() << "length " << length << ", device " << int(device)
                                          << ", error " << error << ", fill " << fill);
          LineOutcome slow = write(false, fill, line, device, error);
          ASSERT_EQ(write(true, fill, line, device, error), slow);
        }
      }
    }
  }
}

// A line that f does not take is refused as a write would be, and filling
// its room touches nothing of f: a file open for reading keeps its bytes.
TEST_F(RuntimeTest, PutLineRefusesLikeAWrite) {
  auto put = [](Text& f) {
    char* room = LineRoom(f);
    memset(room, '#', TextLineSize);
    PutLine(f, room, 3);
  };
  Text closed{};
  BindText(closed, "Closed.Txt");
  put(closed);
  EXPECT_EQ(InOutRes, 105);

  InOutRes = 0;
  Text reading{};
  OpenOn(reading, "12 34\r\n");
  ASSERT_EQ(ReadInt(reading), 12);
  put(reading);
  EXPECT_EQ(InOutRes, 105);
  InOutRes = 0;
  EXPECT_EQ(ReadInt(reading), 34);

  Text f{};
  CreateOn(f);
  InOutRes = 6;  // pending from an earlier statement
  put(f);
  EXPECT_EQ(InOutRes, 6);
  EXPECT_EQ(f.Position, 0);
}

// ---- End to end --------------------------------------------------------

RunResult RunScenario(const ScratchDir& dir, RunOptions options) {
  return RunProgram(RUNTIME_SCENARIOS, dir.path(), options);
}

bool Ready(const std::string& err) { return err.find("ready") != std::string::npos; }

struct BlockCase {
  int count;
  long while_running;
};

const BlockCase kBlocks[] = {{0, 0}, {127, 0}, {128, 128}, {200, 128}, {256, 256}, {300, 256}};

TEST(DiskFileRun, GetsFullBlocksAtOnceAndTheRestAtTheClose) {
  for (const BlockCase& c : kBlocks) {
    SCOPED_TRACE(c.count);
    ScratchDir dir;
    dir.Write("Block.Txt", "old contents");  // OpenWrite empties it
    long seen = -1;
    RunOptions options;
    options.env = {"SCENARIO=block", "COUNT=" + std::to_string(c.count)};
    options.timeout_ms = 10000;
    options.hold_stdin_until = [&](int, const std::string&, const std::string& err) {
      if (!Ready(err)) return false;
      seen = SizeOf(dir.PathOf("Block.Txt"));
      return true;
    };
    RunResult result = RunScenario(dir, options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(seen, c.while_running);
    std::string expected;
    for (int i = 0; i < c.count; i++) expected += static_cast<char>('a' + i % 26);
    EXPECT_EQ(dir.Read("Block.Txt"), expected);
  }
}

TEST(DiskFileRun, BytesOfAVariableLeftOpenAreNeverWritten) {
  ScratchDir dir;
  RunOptions options;
  options.env = {"SCENARIO=unclosed"};
  RunResult result = RunScenario(dir, options);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "kept\r\n");
  EXPECT_TRUE(dir.Exists("Unclosed.Txt"));
  EXPECT_EQ(dir.Read("Unclosed.Txt"), "");
}

// The console gets each statement when it ends; a pipe is no device and
// gets the bytes only when 128 have gathered or at the close. The scenario
// writes "one", says it is ready, waits for its input to end, then writes
// "two".
TEST(ConsoleRun, WhatArrivesBeforeTheClose) {
  const struct {
    const char* what;
    bool on_terminal;
    const char* seen;  // the output when the program is ready
  } cases[] = {
      {.what = "a terminal gets each statement at its end", .on_terminal = true, .seen = "one"},
      {.what = "a pipe gets the bytes only at the close", .on_terminal = false, .seen = ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    std::string seen = "(never asked)";
    RunOptions options;
    options.env = {"SCENARIO=console"};
    options.on_terminal = c.on_terminal;
    options.timeout_ms = 10000;
    options.hold_stdin_until = [&](int, const std::string& out, const std::string& err) {
      if (!Ready(err)) return false;
      seen = out;
      // A terminal may lag behind the program.
      return !c.on_terminal || out.find("one") != std::string::npos;
    };
    RunResult result = RunScenario(dir, options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(result.out, "onetwo");
  }
}

}  // namespace
