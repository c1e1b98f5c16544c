// stopwatch_read: stamp files of every shape against a fixed clock, then
// the built pair on the real clock, across midnight included.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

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


// At 01:00:00 the count is 65543.
const PlatformTimeOfDay OneOClock = {1, 0, 0, 0};

TEST(StopwatchRead, StampFiles) {
  const struct {
    const char* what;
    const char* stamp;  // nullptr: no file
    int exit_code;
    const char* printed;  // or the stop code
  } cases[] = {
      {"a stamp", "1000\r\n", 0, "3546.32\r\n"},
      {"the same count", "65543\r\n", 0, "0.00\r\n"},
      {"one tick later", "65544\r\n", 0, "-0.05\r\n"},
      {"a negative stamp", "-1000\r\n", 0, "3656.21\r\n"},
      {"a hexadecimal stamp", "$3E8\r\n", 0, "3546.32\r\n"},
      {"missing file", nullptr, 2, "002"},
      {"empty file", "", 0, "3601.26\r\n"},
      {"blanks and line ends only", "  \t\r\n\r\n \r\n", 0, "3601.26\r\n"},
      {"text after a blank", "1000 and more\r\n", 0, "3546.32\r\n"},
      {"text after a tab", "1000\tx\r\n", 0, "3546.32\r\n"},
      {"text after another control byte", "1000\x01x\r\n", 0, "3546.32\r\n"},
      {"lines after the number", "1000\r\nabc\r\n", 0, "3546.32\r\n"},
      {"no line end", "1000", 0, "3546.32\r\n"},
      {"characters attached", "123x\r\n", 106, "106"},
      {"a lone sign", "-\r\n", 106, "106"},
      {"beyond 32 bits", "2147483648\r\n", 106, "106"},
      {"empty lines before", "\r\n\r\n\r\n  1000\r\n", 0, "3546.32\r\n"},
      {"1Ah before a digit", "\x1a" "1000\r\n", 0, "3601.26\r\n"},
      {"1Ah after blanks", "  \x1a" "1000\r\n", 0, "3601.26\r\n"},
      {"-2147483648", "-2147483648\r\n", 215, "215"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    if (c.stamp != nullptr) dir.Write("Timer.Tmp", c.stamp);
    auto result = RunAtTime(dir, OneOClock);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.what;
    if (c.exit_code == 0) {
      EXPECT_EQ(result.out, c.printed) << c.what;
    } else {
      EXPECT_EQ(MaskStopLocation(result.out), MaskedStopMessage(c.printed)) << c.what;
    }
    if (c.stamp != nullptr) {
      EXPECT_EQ(dir.Read("Timer.Tmp"), c.stamp) << c.what;
    }
    EXPECT_EQ(dir.Exists("Timer.Tmp"), c.stamp != nullptr) << c.what;
  }
}

// No correction for the day's wrap: a stamp of 1573000 read at a count of
// 100 (00:00:05.5) goes back almost a day.
TEST(StopwatchRead, StampFromBeforeMidnightPrintsNegative) {
  ScratchDir dir;
  dir.Write("Timer.Tmp", "1573000\r\n");
  auto result = RunAtTime(dir, {0, 0, 5, 500000000});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "-86423.08\r\n");
}

// ---- The built programs on the real clock ----------------------------------

// The figure of a successful read, or NaN.
double Figure(const kit_testing::RunResult& result) {
  std::smatch match;
  if (result.exit_code != 0 || !std::regex_match(result.out, match, std::regex(R"((-?\d+\.\d\d)\r\n)"))) {
    return std::nan("");
  }
  return std::strtod(match[1].str().c_str(), nullptr);
}

TEST(StopwatchPair, MissingStampPrintsOnlyTheStop) {
  ScratchDir dir;
  auto result = RunProgram(STOPWATCH_READ_BIN, dir.path());
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(MaskStopLocation(result.out), MaskedStopMessage("002"));
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(dir.Exists("Timer.Tmp"));
}

// Standard output on a full device: the figure is lost, and so is the stop
// message, but the exit code tells.
TEST(StopwatchPair, FigureOnAFullDeviceIsStop101) {
  ScratchDir dir;
  dir.Write("Timer.Tmp", "1000\r\n");
  RunOptions options;
  options.args = {"-c", std::string("exec '") + STOPWATCH_READ_BIN + "' >/dev/full"};
  auto result = RunProgram("/bin/sh", dir.path(), options);
  EXPECT_EQ(result.exit_code, 101);
  EXPECT_EQ(result.err, "");
}

TEST(StopwatchPair, TimesAHalfSecond) {
  ScratchDir dir;
  RunOptions options;
  options.env = {kit_testing::ZoneAtNoon()};
  ASSERT_EQ(RunProgram(STOPWATCH_START_BIN, dir.path(), options).exit_code, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto result = RunProgram(STOPWATCH_READ_BIN, dir.path(), options);
  double seconds = Figure(result);
  EXPECT_GE(seconds, 0.4) << result.out;
  EXPECT_LE(seconds, 3.0) << result.out;
  EXPECT_EQ(result.err, "");
}

TEST(StopwatchPair, TwoReadsMeasureFromOneStamp) {
  ScratchDir dir;
  RunOptions options;
  options.env = {kit_testing::ZoneAtNoon()};
  ASSERT_EQ(RunProgram(STOPWATCH_START_BIN, dir.path(), options).exit_code, 0);
  const std::string stamp = dir.Read("Timer.Tmp");
  double first = Figure(RunProgram(STOPWATCH_READ_BIN, dir.path(), options));
  EXPECT_EQ(dir.Read("Timer.Tmp"), stamp);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  double second = Figure(RunProgram(STOPWATCH_READ_BIN, dir.path(), options));
  EXPECT_EQ(dir.Read("Timer.Tmp"), stamp);
  EXPECT_GE(first, 0.0);
  // 300 ms later, measured from the same stamp.
  EXPECT_GE(second, first + 0.2);
  EXPECT_LE(second, first + 2.0);
}

// Local time two seconds before midnight at the start, just after it at
// the read: the figure is almost a day, negative.
TEST(StopwatchPair, AcrossMidnight) {
  ScratchDir dir;
  // Early in a second, so that the start comes well before the count goes
  // back to 0 at 23:59:59.853.
  while (std::fmod(kit_testing::SecondsNow(), 1.0) > 0.2) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int64_t at = 0;
  RunOptions options;
  options.env = {kit_testing::ZoneWithLocalTime(86398, &at)};
  ASSERT_EQ(RunProgram(STOPWATCH_START_BIN, dir.path(), options).exit_code, 0);
  std::string stamp = dir.Read("Timer.Tmp");
  int32_t ticks = std::atoi(stamp.c_str());
  EXPECT_GE(ticks, 1573040 - 40) << stamp;
  EXPECT_LE(ticks, 1573039) << stamp;
  // Wait until local time is 00:00:00.3.
  while (kit_testing::SecondsNow() < static_cast<double>(at) + 2.3) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  auto result = RunProgram(STOPWATCH_READ_BIN, dir.path(), options);
  double seconds = Figure(result);
  EXPECT_LT(seconds, -86420.0) << result.out;
  EXPECT_GT(seconds, -86431.0) << result.out;
}

}  // namespace
