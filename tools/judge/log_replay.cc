// The replay. It walks the log line by line with the grader's state: the
// suspects named so far and the generator, seeded with N as the setup seeds
// it, drawing for each robber's statement in the order the grader does (x
// before y). It stops at the first line that the grader would not have
// written there.
#include "tools/judge/log_replay.h"

#include <cstdio>

#include "grader/messages.h"
#include "grader/rules.h"
#include "runtime/runtime.h"
#include "tools/judge/log_lines.h"
#include "tools/judge/shown_text.h"

namespace judge {

namespace {

// The grader's texts a solution's own line must not hold.
constexpr const char* GraderTexts[] = {
    Grader::MsgReadingInput,   Grader::MsgBadN,           Grader::MsgKindUndefined,
    Grader::MsgTooManyRobbers, Grader::MsgInitAfterResult, Grader::MsgSecondInit,
    Grader::MsgNoInitYet,      Grader::MsgBadTest,        Grader::MsgTestAfterResult,
    Grader::MsgTooManyTests,   Grader::MsgBadResult,      Grader::MsgNotARobber,
    Grader::MsgNamedBefore,    Grader::MsgNamedBeforeEnd,
};

bool LooksLikeTheGraders(std::string_view line) {
  if (IsCallLine(line) || line == "Ok!") return true;
  for (const char* text : GraderTexts) {
    if (line.find(text) != std::string_view::npos) return true;
  }
  return false;
}

class Replay {
 public:
  explicit Replay(const std::vector<uint8_t>& kinds)
      : kinds_(kinds), n_(static_cast<int32_t>(kinds.size())), named_(kinds.size(), 0) {
    for (uint8_t kind : kinds) robbers_left_ += kind == Grader::KindRobber ? 1 : 0;
  }

  // "" when the grader writes this line here; else why not.
  std::string Line(int number, std::string_view line) {
    if (number == 1) return Expect(line, Grader::MsgReadingInput);
    if (number == 2) return Expect(line, "Ok!");
    if (number == 3) return Expect(line, "Init(" + std::to_string(n_) + ")");
    if (line.starts_with("Test(")) return TestLine(line);
    if (line.starts_with("Result(")) return ResultLine(line);
    if (LooksLikeTheGraders(line)) return "a line the grader does not write here";
    return "";  // the solution's own
  }

  // "" when every robber has been named; else who is missing.
  std::string End() const {
    if (robbers_left_ == 0) return "";
    std::string missing;
    for (int32_t i = 1; i <= n_; i++) {
      if (kinds_[i - 1] == Grader::KindRobber && named_[i - 1] == 0) {
        missing += (missing.empty() ? "" : ", ") + std::to_string(i);
      }
    }
    return "the log ends with robbers not named: " + missing;
  }

  int TestCalls() const { return test_calls_; }

 private:
  static std::string Expect(std::string_view line, std::string_view expected) {
    if (line == expected) return "";
    return "the grader writes '" + ShownLine(expected) + "' here";
  }

  bool IsSuspect(int32_t i) const { return i >= 1 && i <= n_; }

  // What suspect `from` says of `about`, drawing for a robber as the grader does.
  int32_t Statement(int32_t from, int32_t about) {
    if (kinds_[from - 1] == Grader::KindHonest) return kinds_[about - 1];
    return RandomFrom(seed_, 2);
  }

  std::string TestLine(std::string_view line) {
    int32_t call[4];
    if (!ParseCallLine(line, "Test", call, 4)) return "a Test line the grader does not write";
    if (results_begun_) return "a Test line after a Result line";
    if (call[0] == call[1] || !IsSuspect(call[0]) || !IsSuspect(call[1])) {
      return "a Test call the grader refuses";
    }
    if (test_calls_ == Grader::MaxTests) {
      return "more Test calls than the limit of " + std::to_string(Grader::MaxTests);
    }
    int32_t x = Statement(call[0], call[1]);
    int32_t y = Statement(call[1], call[0]);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Test(%d,%d,%d,%d)", call[0], call[1], x, y);
    if (line != expected) return std::string("the grader answers ") + expected;
    test_calls_++;
    return "";
  }

  std::string ResultLine(std::string_view line) {
    int32_t call[1];
    if (!ParseCallLine(line, "Result", call, 1)) return "a Result line the grader does not write";
    results_begun_ = true;
    int32_t i = call[0];
    if (!IsSuspect(i)) return "a Result call the grader refuses";
    if (kinds_[i - 1] == Grader::KindHonest) return "suspect " + std::to_string(i) + " is honest";
    if (named_[i - 1] != 0) return "suspect " + std::to_string(i) + " is named twice";
    named_[i - 1] = 1;
    robbers_left_--;
    return "";
  }

  const std::vector<uint8_t>& kinds_;
  const int32_t n_;
  std::vector<uint8_t> named_;
  int32_t robbers_left_ = 0;
  int32_t seed_ = n_;  // the generator's own state, seeded as the setup seeds it
  int test_calls_ = 0;
  bool results_begun_ = false;
};

}  // namespace

ReplayedLog ReplayLog(const std::vector<uint8_t>& kinds, std::string_view log) {
  ReplayedLog result;
  if (kinds.empty() || kinds.size() > static_cast<size_t>(Grader::MaxSuspects)) {
    result.mismatch = "no test the grader accepts";
    result.mismatch_line = 1;
    return result;
  }
  Replay replay(kinds);
  int number = 0;
  size_t start = 0;
  for (LogLine next; NextLogLine(log, start, next);) {
    const std::string_view line = next.text;
    const bool ended = next.ended;
    number++;
    std::string problem;
    // The grader ends each of its lines with CR LF.
    if (ended && line.ends_with('\r')) {
      problem = replay.Line(number, line.substr(0, line.size() - 1));
    } else if (LooksLikeTheGraders(line) || number <= 3) {
      problem = "a line of the grader's shape without CR LF";
    }
    if (!problem.empty()) {
      result.test_calls = replay.TestCalls();
      result.mismatch_line = number;
      result.mismatch = "line " + std::to_string(number) + " '" + ShownLine(line) + "': " + problem;
      return result;
    }
  }
  result.test_calls = replay.TestCalls();
  std::string missing = number < 3 ? "the log ends before Init" : replay.End();
  if (!missing.empty()) {
    result.mismatch_line = number + 1;
    result.mismatch = missing;
    return result;
  }
  result.matches = true;
  return result;
}

}  // namespace judge
