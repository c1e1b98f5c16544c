// stopwatch_start: the stamp's bytes at fixed counts, the built program on
// the real clock, and the failures that leave an old stamp alone.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "testing/stopwatch_clock.h"
#include "testing/run_program.h"
#include "testing/stop_message.h"

namespace {

using kit_testing::MaskedStopMessage;
using kit_testing::MaskStopLocation;
using kit_testing::RunOptions;
using kit_testing::RunProgram;
using kit_testing::ScratchDir;
using kit_testing::RunAtTime;


TEST(StopwatchStart, WritesOneLineAtFixedCounts) {
  const struct {
    const char* what;
    const char* old_file;  // nullptr: no file yet
    PlatformTimeOfDay time;
    const char* stamp;
  } cases[] = {
      {"midnight: 3 bytes", nullptr, {0, 0, 0, 0}, "0\r\n"},
      {"last tick: 9 bytes", nullptr, {23, 59, 59, 820000000}, "1573039\r\n"},
      {"noon", nullptr, {12, 0, 0, 0}, "786521\r\n"},
      {"over a longer file", "1573039\r\n12345\r\nmore text\r\n", {0, 0, 1, 0}, "18\r\n"},
      {"over a file without line ends", "99999999999999", {0, 0, 1, 0}, "18\r\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    if (c.old_file != nullptr) dir.Write("Timer.Tmp", c.old_file);
    auto result = RunAtTime(dir, c.time);
    EXPECT_EQ(result.exit_code, 0) << c.what;
    EXPECT_EQ(result.out, "") << c.what;
    EXPECT_EQ(dir.Read("Timer.Tmp"), c.stamp) << c.what;
  }
}

// Under a zone whose local time is noon the real count is just past 786521.
int32_t StampValue(const std::string& stamp) {
  std::smatch match;
  if (!std::regex_match(stamp, match, std::regex(R"((\d{1,7})\r\n)"))) return -1;
  return std::stoi(match[1].str());
}

TEST(StopwatchStart, RealRunWritesTheCountQuietly) {
  ScratchDir dir;
  RunOptions options;
  options.env = {kit_testing::ZoneAtNoon()};
  auto result = RunProgram(STOPWATCH_START_BIN, dir.path(), options);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  std::string stamp = dir.Read("Timer.Tmp");
  int32_t ticks = StampValue(stamp);
  EXPECT_GE(ticks, 786521) << stamp;
  EXPECT_LE(ticks, 786521 + 60) << stamp;
}

TEST(StopwatchStart, SecondStartReplacesTheFirst) {
  ScratchDir dir;
  RunOptions options;
  options.env = {kit_testing::ZoneAtNoon()};
  ASSERT_EQ(RunProgram(STOPWATCH_START_BIN, dir.path(), options).exit_code, 0);
  int32_t first = StampValue(dir.Read("Timer.Tmp"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(RunProgram(STOPWATCH_START_BIN, dir.path(), options).exit_code, 0);
  std::string stamp = dir.Read("Timer.Tmp");
  int32_t second = StampValue(stamp);
  EXPECT_GE(second, first + 4) << stamp;  // 300 ms is about 5.5 ticks
  EXPECT_LE(second, first + 40) << stamp;
}

TEST(StopwatchStart, RefusedStampStaysAsItWas) {
  const struct {
    const char* what;
    bool is_folder;
  } cases[] = {
      {"read-only file", false},
      {"folder in its place", true},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const std::string old = "123456\r\n";
    if (c.is_folder) {
      ASSERT_EQ(mkdir(dir.PathOf("Timer.Tmp").c_str(), 0755), 0);
      dir.Write("Timer.Tmp/inside", old);
    } else {
      dir.Write("Timer.Tmp", old);
      ASSERT_EQ(chmod(dir.PathOf("Timer.Tmp").c_str(), 0444), 0);
    }
    RunOptions options;
    options.as_lower_user = true;  // root could write over it
    auto result = RunProgram(STOPWATCH_START_BIN, dir.path(), options);
    EXPECT_EQ(result.exit_code, 5) << c.what;
    EXPECT_EQ(MaskStopLocation(result.out), MaskedStopMessage("005")) << c.what;
    std::string now = c.is_folder ? dir.Read("Timer.Tmp/inside") : dir.Read("Timer.Tmp");
    EXPECT_EQ(now, old) << c.what;
  }
}

// The line goes out at the close; a full disk there is stop 101, and what
// fitted stays: nothing at a limit of 0 (an old stamp is emptied), the
// count's first bytes at 2.
TEST(StopwatchStart, FullDiskAtTheClose) {
  const struct {
    const char* old;  // nullptr: no stamp before
    long limit;
  } cases[] = {
      {.old = "123456\r\n", .limit = 0},
      {.old = nullptr, .limit = 0},
      {.old = nullptr, .limit = 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.old != nullptr ? "old stamp" : "none") + ", limit " +
                 std::to_string(c.limit));
    ScratchDir dir;
    if (c.old != nullptr) dir.Write("Timer.Tmp", c.old);
    RunOptions options;
    options.file_size_limit = c.limit;
    auto result = RunProgram(STOPWATCH_START_BIN, dir.path(), options);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_code, 101);
    EXPECT_EQ(MaskStopLocation(result.out), MaskedStopMessage("101"));
    EXPECT_TRUE(dir.Exists("Timer.Tmp"));
    const std::string stamp = dir.Read("Timer.Tmp");
    EXPECT_EQ(stamp.size(), static_cast<size_t>(c.limit));
    EXPECT_TRUE(std::regex_match(stamp, std::regex("(-?\\d{1,10}(\r\n?)?)?"))) << stamp;
  }
}

// A stamp file that is a link to a full device: the write fails at the
// close, and the failure is the run's end, not a silent success.
TEST(StopwatchStart, StampOnAFullDevice) {
  ScratchDir dir;
  ASSERT_EQ(symlink("/dev/full", dir.PathOf("Timer.Tmp").c_str()), 0);
  auto result = RunProgram(STOPWATCH_START_BIN, dir.path());
  EXPECT_EQ(result.exit_code, 101);
  EXPECT_EQ(MaskStopLocation(result.out), MaskedStopMessage("101"));
}

}  // namespace
