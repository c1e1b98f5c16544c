// The fault plan in-process: what a plan text means, and that the planned
// call, and no other, fails with the runtime's number for its kind.
#include "fault_injection/fault_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "testing/run_program.h"

namespace {

TEST(FaultPlanText, ParsesIndexAndKindAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool valid;
    uint32_t index = 0;
    FaultKind kind = FaultNone;
  };
  const Case cases[] = {
      {"3:enoent", true, 3, FaultEnoent}, {"12:eacces", true, 12, FaultEacces},
      {"1:ebadf", true, 1, FaultEbadf},   {"7:enospc", true, 7, FaultEnospc},
      {"2:short", true, 2, FaultShort},   {"0:none", true, 0, FaultNone},
      {"", false},                        {"3", false},
      {":enoent", false},                 {"3:", false},
      {"3:eio", false},                   {"0:short", false},
      {"5:none", false},                  {"x:enoent", false},
      {"-1:enoent", false},               {"3:enoent ", false},
      {"99999999999:short", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FaultPlan plan{};
    ASSERT_EQ(ParseFaultPlan(c.text, plan), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(plan.CallIndex, c.index);
    EXPECT_EQ(plan.Kind, c.kind);
  }
}

// One text file through the runtime: create it and write 132 bytes (one
// full block handed on at once, four more at the close), then read a
// number back. Its fallible calls, in order: 1 create, 2 write (the full
// block), 3 write (the close's four bytes), 4 close, 5 open for reading,
// 6 read (the first 128 bytes), 7 read (the line's end), 8 close. The
// device question after the create is not counted.
struct Step {
  const char* name;
  void (*run)(Text& f);
};

const Step FileRound[] = {
    {"open-write", [](Text& f) { OpenWrite(f); }},
    {"write", [](Text& f) {
       for (int i = 0; i < 13; i++) WriteString(f, "123456789 ");
       EndLine(f);
     }},
    {"close", [](Text& f) { CloseText(f); }},
    {"open-read", [](Text& f) { OpenRead(f); }},
    {"read", [](Text& f) {
       ReadInt(f);
       SkipLine(f);
     }},
    {"close", [](Text& f) { CloseText(f); }},
};

// InOutRes after each step, each step started with no error pending.
std::vector<int16_t> RunFileRound(const std::string& path) {
  static Text file;
  file = Text{};
  BindText(file, path.c_str());
  std::vector<int16_t> errors;
  for (const Step& step : FileRound) {
    InOutRes = 0;
    step.run(file);
    errors.push_back(InOutRes);
  }
  InOutRes = 0;
  return errors;
}

TEST(FaultPlanInjection, FailsExactlyThePlannedCallWithItsNumber) {
  struct Case {
    const char* plan;
    std::vector<int16_t> errors;
  };
  const Case cases[] = {
      {"0:none", {0, 0, 0, 0, 0, 0}},
      {"1:eacces", {5, 105, 103, 2, 104, 103}},  // never created
      {"2:enospc", {0, 101, 0, 0, 0, 0}},
      {"2:short", {0, 101, 0, 0, 0, 0}},
      {"3:ebadf", {0, 0, 6, 0, 0, 0}},
      {"3:short", {0, 0, 101, 0, 0, 0}},
      {"4:ebadf", {0, 0, 6, 0, 0, 0}},
      {"4:short", {0, 0, 0, 0, 0, 0}},  // only a write can be short
      {"5:enoent", {0, 0, 0, 2, 104, 103}},
      {"6:ebadf", {0, 0, 0, 0, 6, 0}},
      {"7:eacces", {0, 0, 0, 0, 5, 0}},
      {"8:eacces", {0, 0, 0, 0, 0, 5}},
      {"9:enoent", {0, 0, 0, 0, 0, 0}},  // beyond the last call
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    kit_testing::ScratchDir dir;
    FaultPlan plan{};
    ASSERT_TRUE(ParseFaultPlan(c.plan, plan));
    InstallFaultPlan(plan, -1);
    std::vector<int16_t> errors = RunFileRound(dir.PathOf("Numbers.Txt"));
    uint32_t calls = FaultPlanCalls();
    RemoveFaultPlan();
    EXPECT_EQ(errors, c.errors);
    if (plan.CallIndex == 0) {
      EXPECT_EQ(calls, 8u);
    }
  }
}

}  // namespace
