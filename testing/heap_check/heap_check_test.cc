// The kit's three programs never allocate on the heap: each runs a whole
// run with the heap counter linked in. Two kinds of allocation are not the
// program's and are counted apart: the C library's loading of the time
// zone in the stopwatch (tzset), and the start-up before main() (the C++
// library, when a build loads it, allocates its exception pool there).
#include <gtest/gtest.h>

#include <string>

#include "testing/heap_report.h"
#include "testing/run_program.h"

namespace {

using kit_testing::HeapReport;
using kit_testing::ReadHeapReport;
using kit_testing::RunOptions;
using kit_testing::RunProgram;
using kit_testing::RunResult;
using kit_testing::ScratchDir;

// The program's own allocations, after main() and outside tzset, must be
// none; the counter lists each one on standard error, which a failure shows.
void ExpectNoAllocationAfterMain(const std::string& program, const ScratchDir& dir) {
  RunOptions options;
  options.env = {"HEAP_COUNTER_TRACE=1"};
  options.stdin_null = true;
  RunResult run = RunProgram(program, dir.path(), options);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  HeapReport report = ReadHeapReport(run.err);
  ASSERT_TRUE(report.found) << "no report from the heap counter: " << run.err;
  EXPECT_EQ(report.after_main, 0u) << run.err;
}

TEST(HeapCheck, TheCounterSeesAllocations) {
  ScratchDir dir;
  RunResult run = RunProgram(ALLOCATES_BIN, dir.path());
  HeapReport report = ReadHeapReport(run.err);
  ASSERT_TRUE(report.found) << run.err;
  EXPECT_EQ(report.after_main, 1u);
  EXPECT_NE(report.in_tzset, 0u);
}

TEST(HeapCheck, ProgramsNeverAllocate) {
  struct Case {
    const char* name;
    const char* program;
    const char* file;
    const char* content;
  };
  const Case cases[] = {
      {"suspects", SUSPECTS_BIN, "Input.Txt", "3\r\n0\r\n1\r\n1\r\n"},
      {"stopwatch_start", STOPWATCH_START_BIN, "Timer.Tmp", "1\r\n"},
      {"stopwatch_read", STOPWATCH_READ_BIN, "Timer.Tmp", "1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write(c.file, c.content);
    ExpectNoAllocationAfterMain(c.program, dir);
  }
}

}  // namespace
