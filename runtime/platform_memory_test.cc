// What only the in-memory platform does: a program's end coming back to
// the caller, the standard streams as buffers, the settable clock, and the
// limits of its tables.
#include <string>

#include "testing/runtime_fixture.h"

namespace {

std::string ConsoleText() {
  int32_t count = 0;
  const uint8_t* bytes = MemoryConsoleBytes(count);
  return std::string(reinterpret_cast<const char*>(bytes), count);
}

std::string ErrorText() {
  int32_t count = 0;
  const uint8_t* bytes = MemoryErrorBytes(count);
  return std::string(reinterpret_cast<const char*>(bytes), count);
}

using MemoryPlatform = kit_testing::MemoryRuntimeTest;

uint8_t HandlerRan;

// The ends of a program as MemoryRunProgram returns them.
TEST_F(MemoryPlatform, RunProgramReturnsTheExitCodeOfEachEnd) {
  const struct {
    const char* name;
    void (*program)();
    int32_t exit_code;
    const char* console;
  } kCases[] = {
      {"return", [] {}, 0, ""},
      {"stop", [] { Stop(7); }, 7, ""},
      {"stop 300", [] { Stop(300); }, 44, ""},
      {"run-time stop", [] { RunTimeStopAt(106, CodeLocation{1, 0x12, 0x34}); }, 106,
       "Runtime error 106 at 0012:0034.\r\n"},
      {"write, then stop", [] {
         WriteString(Output, "seen");
         EndLine(Output);
         Stop(1);
       },
       1, "seen\r\n"},
      {"handler", [] {
         ExitProc = [] { HandlerRan = 1; };
         Stop(2);
       },
       2, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryReset();
    ResetRuntime();
    HandlerRan = 0;
    EXPECT_EQ(MemoryRunProgram(c.program), c.exit_code);
    EXPECT_EQ(ConsoleText(), c.console);
  }
  EXPECT_EQ(HandlerRan, 1);
}

TEST_F(MemoryPlatform, StandardInputAndErrorAreBuffers) {
  const char input[] = "42\r\n";
  MemorySetStandardInput(input, 4);
  EXPECT_EQ(MemoryRunProgram([] {
              int32_t value = ReadInt(Input);
              PlatformWriteError("to error", 8);
              Stop(static_cast<int16_t>(value));
            }),
            42);
  EXPECT_EQ(ErrorText(), "to error");
}

// On a console each statement is handed on at its end; elsewhere the
// bytes wait for the buffer to fill or the file to close.
TEST_F(MemoryPlatform, ConsoleAsDeviceHandsOnEveryStatement) {
  for (uint8_t device : {0, 1}) {
    MemoryReset();
    ResetRuntime();
    MemorySetConsoleIsDevice(device);
    StartProgram();
    WriteString(Output, "abc");
    EndWrite(Output);
    EXPECT_EQ(ConsoleText(), device ? "abc" : "") << int{device};
  }
}

TEST_F(MemoryPlatform, ClockStandsWhereItIsSet) {
  MemorySetTime(PlatformTimeOfDay{23, 59, 60, 5});
  PlatformTimeOfDay now{};
  PlatformLocalTimeOfDay(now);
  EXPECT_EQ(now.Hour, 23);
  EXPECT_EQ(now.Minute, 59);
  EXPECT_EQ(now.Second, 60);
  EXPECT_EQ(now.Nanosecond, 5);
  PlatformClock = [](PlatformTimeOfDay& time) { time = PlatformTimeOfDay{1, 2, 3, 4}; };
  PlatformLocalTimeOfDay(now);
  EXPECT_EQ(now.Hour, 1);
}

TEST_F(MemoryPlatform, HandlesRunOutAtTheTableSize) {
  MemoryPutFile("In.Txt", "1", 1);
  int32_t handles[MemoryHandleMax];
  for (int32_t& handle : handles) ASSERT_EQ(PlatformOpenRead("In.Txt", handle), 0);
  int32_t one_more = -1;
  EXPECT_EQ(PlatformOpenRead("In.Txt", one_more), 4);
  // A create that gets no handle leaves no file behind.
  EXPECT_EQ(PlatformCreate("New.Txt", one_more), 4);
  int32_t count = -1;
  EXPECT_EQ(MemoryFileBytes("New.Txt", count), nullptr);
  EXPECT_EQ(MemoryOpenHandles(), MemoryHandleMax);
  for (int32_t handle : handles) EXPECT_EQ(PlatformClose(handle), 0);
  EXPECT_EQ(MemoryOpenHandles(), 0);
}

// A folder with no room for another name is a full disk.
TEST_F(MemoryPlatform, CreateInAFullTableIsDiskFull) {
  for (int i = 0; i < MemoryEntryMax; i++) {
    MemoryPutFile(("F" + std::to_string(i)).c_str(), "", 0);
  }
  int32_t handle = -1;
  EXPECT_EQ(PlatformCreate("F0", handle), 0);  // an existing file still opens
  EXPECT_EQ(PlatformClose(handle), 0);
  EXPECT_EQ(PlatformCreate("Other", handle), 101);
}

TEST_F(MemoryPlatform, ResetForgetsFilesAndHandles) {
  MemoryPutFile("A.Txt", "x", 1);
  int32_t handle = -1;
  ASSERT_EQ(PlatformOpenRead("A.Txt", handle), 0);
  MemoryReset();
  int32_t count = -1;
  EXPECT_EQ(MemoryFileBytes("A.Txt", count), nullptr);
  EXPECT_EQ(MemoryOpenHandles(), 0);
}

}  // namespace
