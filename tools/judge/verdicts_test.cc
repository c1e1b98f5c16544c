// One verdict for one run: each ending of verdict_cases/ending.cpp judged
// in plain mode (linked with the grader) and under --isolate (built with
// grader_stub) gets the verdict that contest judges give it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/judge_fixture.h"
#include "testing/run_program.h"

namespace {

const std::string Programs = VERDICT_CASES_DIR;

struct Judged {
  std::string verdict;
  std::string message;  // a part of the message; "": none at all
};

struct EndingCase {
  std::string ending;
  Judged everywhere;
  Judged plain;  // where plain mode differs; verdict "": it does not
};

std::string Trimmed(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  size_t end = text.find_last_not_of(' ');
  return start == std::string::npos ? "" : text.substr(start, end - start + 1);
}

// The table of verdicts.txt, shared with the packages' tests.
std::vector<EndingCase> Endings() {
  std::vector<EndingCase> endings;
  std::string table = kit_testing::ReadFileBytes(VERDICTS_TABLE);
  for (size_t start = 0, end; (end = table.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = table.substr(start, end - start);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    for (size_t at = 0, bar; at <= line.size(); at = bar + 1) {
      bar = std::min(line.find('|', at), line.size());
      fields.push_back(Trimmed(line.substr(at, bar - at)));
    }
    fields.resize(5);
    endings.push_back({fields[0], {fields[1], fields[2]}, {fields[3], fields[4]}});
  }
  return endings;
}

// Two tests: suspect 1 the robber of three; 3 and 5 the robbers of five.
class Verdicts : public kit_testing::JudgeScratchTest {
 protected:
  void SetUp() override {
    JudgeScratchTest::SetUp();
    Write("tests/01-n3", kit_testing::ExampleN3);
    Write("tests/02-n5", kit_testing::TestN5);
  }

  // judge [--isolate] --json report.json program tests
  kit_testing::RunResult Judge(const std::string& program, bool isolated) const {
    kit_testing::RunOptions options =
        JudgeOptions({"--json", dir_.PathOf("report.json"), program, dir_.PathOf("tests")});
    if (isolated) options.args.insert(options.args.begin(), "--isolate");
    return kit_testing::RunProgram(JUDGE_BIN, dir_.path(), options);
  }

  // The JSON object of the test in the report.
  std::string JsonTest(const std::string& test) const {
    std::string json = dir_.Read("report.json");
    size_t at = json.find("{\"name\": \"" + test + "\"");
    return at == std::string::npos ? "" : json.substr(at, json.find('\n', at) - at);
  }
};

TEST_F(Verdicts, AreTheSameInPlainModeAndUnderIsolate) {
  const std::vector<EndingCase> endings = Endings();
  ASSERT_EQ(endings.size(), 5u);
  for (const EndingCase& c : endings) {
    for (bool isolated : {false, true}) {
      SCOPED_TRACE(c.ending + (isolated ? " under --isolate" : " in plain mode"));
      const Judged& expected = isolated || c.plain.verdict.empty() ? c.everywhere : c.plain;
      std::string program =
          Programs + "/verdict_" + c.ending + (isolated ? "_grader_stub" : "_grader");
      kit_testing::RunResult run = Judge(program, isolated);
      EXPECT_EQ(run.exit_code, expected.verdict == "passed" ? 0 : 1) << run.out << run.err;
      for (const char* test : {"01-n3", "02-n5"}) {
        std::string json = JsonTest(test);
        EXPECT_NE(json.find("\"verdict\": \"" + expected.verdict + "\""), std::string::npos) << json;
        std::string message = expected.message.empty() ? "\"message\": \"\"" : expected.message;
        EXPECT_NE(json.find(message), std::string::npos) << json;
      }
    }
  }
}

// A refused Test call is glossed naming it under --isolate, where the
// interactor tells the call that the log leaves out, and without it in
// plain mode, where only the log tells.
TEST_F(Verdicts, GlossARefusedTestCall) {
  struct GlossCase {
    bool isolated;
    std::string n3, n5;
  };
  const std::string plain = "Неправильный вызов Test (Test with a suspect not in ";
  for (const GlossCase& c :
       {GlossCase{false, plain + "1..3 or the same suspect twice)", plain + "1..5 or the same suspect twice)"},
        GlossCase{true, "Неправильный вызов Test (Test(3,3): the same suspect twice)",
                  "Неправильный вызов Test (Test(1,6): suspect 6 is not in 1..5)"}}) {
    SCOPED_TRACE(c.isolated ? "under --isolate" : "in plain mode");
    kit_testing::RunResult run = Judge(
        TEST_PROGRAMS_DIR "/judge_asks_bad_pairs" + std::string(c.isolated ? "_stub" : ""), c.isolated);
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    for (const auto& [test, message] : {std::pair{"01-n3", c.n3}, std::pair{"02-n5", c.n5}}) {
      EXPECT_NE(JsonTest(test).find("\"message\": \"" + message + "\""), std::string::npos) << JsonTest(test);
    }
  }
}

}  // namespace
