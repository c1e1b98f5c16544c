// Whole runs of the kit's programs with one operating-system call failed.
//
// Each scenario is run once without a fault, which gives the calls the run
// makes, and then once for every call and every kind of failure that call
// can have (a short write only for writes). Every faulted run must end as
// the run-time stop with the number for its kind, or, where the programs'
// rules say a failure changes nothing (a short hand-on of an empty buffer,
// a short write to a device, the closes at the very end of a program), as
// an ordinary end; never with a crash, a signal or a hang. Files the run
// only reads stay as they were, and what it writes is a prefix of the
// fault-free bytes: whatever was handed on before the failure, nothing
// corrupt. The grader's runs must never leave "Test is passed!" behind a
// failure, except where only the close of the verdict's own file fails
// after its bytes have reached it.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testing/run_program.h"
#include "testing/stop_message.h"

namespace {

using kit_testing::RunOptions;
using kit_testing::RunProgram;
using kit_testing::RunResult;
using kit_testing::ScratchDir;

struct Kind {
  const char* name;
  int number;  // the run-time stop it must give
};

const Kind Kinds[] = {
    {"enoent", 2}, {"eacces", 5}, {"ebadf", 6}, {"enospc", 101}, {"short", 101},
};

// The calls of one run, from the fault plan's transcript on standard error:
// "fault-plan <index> <call>[ <kind>]".
struct Call {
  std::string name;
  std::string injected;
};

std::vector<Call> Transcript(const std::string& err) {
  std::vector<Call> calls;
  std::istringstream lines(err);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string tag;
    size_t index = 0;
    Call call;
    if (!(words >> tag >> index >> call.name) || tag != "fault-plan") continue;
    words >> call.injected;
    if (index != calls.size() + 1) ADD_FAILURE() << "transcript out of order: " << line;
    calls.push_back(call);
  }
  return calls;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

size_t CountOf(const std::vector<Call>& calls, size_t from, size_t to, const std::string& name) {
  size_t count = 0;
  for (size_t i = from; i < to && i < calls.size(); i++) count += calls[i].name == name;
  return count;
}

// Index (from 0) of the last call of that name.
size_t LastOf(const std::vector<Call>& calls, const std::string& name) {
  for (size_t i = calls.size(); i-- > 0;) {
    if (calls[i].name == name) return i;
  }
  return calls.size();
}


// One run with its stop message split off.
struct Outcome {
  RunResult run;
  std::string out;  // standard output before the stop message
  int stop = -1;    // the message's number, -1 when there is none
};

Outcome Split(const RunResult& run, bool on_terminal) {
  Outcome outcome{run, run.out, -1};
  // A terminal turns each LF into CR LF.
  if (on_terminal) outcome.out = std::regex_replace(outcome.out, std::regex("\r\r\n"), "\r\n");
  kit_testing::StopMessage stop = kit_testing::FindStopMessage(outcome.out);
  if (stop.found) {
    outcome.stop = stop.code;
    outcome.out = stop.before;
  }
  return outcome;
}

// The fault-free run of a scenario.
struct Clean {
  ScratchDir dir;
  Outcome outcome;
  std::vector<Call> calls;
};

struct Fault {
  size_t at;  // index (from 0) of the failed call in the fault-free transcript
  std::string kind;
  bool stopped;  // the run ended with the run-time stop
};

struct Scenario {
  std::string name;
  std::string program;                       // the _faulty build
  std::map<std::string, std::string> files;  // laid out before every run
  std::vector<std::string> read_only;        // of those, the ones never written
  bool on_terminal = false;                  // standard output a device
  size_t end_closes = 0;  // calls at the end made by the final closes, whose failures go unnoticed
  // The checks of one faulted run's files and output.
  void (*check)(const Fault& fault, const ScratchDir& dir, const Outcome& run, const Clean& clean);
  // Whether a run that was not stopped looks like a fault-free one.
  bool (*unaffected)(const ScratchDir& dir, const Outcome& run, const Clean& clean);
};

void PrintTo(const Scenario& scenario, std::ostream* os) { *os << scenario.name; }

void LayOut(const Scenario& scenario, const ScratchDir& dir) {
  for (const auto& [name, bytes] : scenario.files) dir.Write(name, bytes);
}

Outcome RunWithPlan(const Scenario& scenario, const ScratchDir& dir, const std::string& plan) {
  RunOptions options;
  options.env = {"SUSPECTS_FAULT=" + plan};
  options.on_terminal = scenario.on_terminal;
  options.stdin_null = true;
  options.timeout_ms = 20000;
  return Split(RunProgram(scenario.program, dir.path(), options), scenario.on_terminal);
}

// ---- suspects ---------------------------------------------------------------

const char* const Passed = "Test is passed!\r\n";
const char* const NotPassed = "Test is not passed...\r\n";

// Calls of a grader run: the log is created first; the last create is that
// of "Result.Txt", and the first write after it hands the verdict on. The
// writes between the two creates are the log's.
void CheckGraderRun(const Fault& fault, const ScratchDir& dir, const Outcome& run,
                    const Clean& clean) {
  EXPECT_EQ(run.out, "") << "the grader writes nothing to standard output";
  std::string clean_log = clean.dir.Read("Output.Txt");
  std::string log = dir.Read("Output.Txt");
  EXPECT_TRUE(StartsWith(clean_log, log)) << "the log is not a prefix of the fault-free log";

  const std::vector<Call>& calls = clean.calls;
  size_t log_create = 0;
  while (log_create < calls.size() && calls[log_create].name != "create") log_create++;
  size_t verdict_create = LastOf(calls, "create");
  size_t verdict_write = verdict_create + 1;
  while (verdict_write < calls.size() && calls[verdict_write].name != "write") verdict_write++;
  // Every block handed on before the failure is in the log: full blocks,
  // and the whole log when the error stop has closed it.
  size_t handed_on = std::min(
      clean_log.size(),
      128 * CountOf(calls, log_create + 1, std::min(fault.at, verdict_create), "write"));
  EXPECT_GE(log.size(), handed_on) << "blocks handed on before the failure are missing";
  if (calls[fault.at].name == "write" && fault.at > log_create && fault.at < verdict_create) {
    // A block that failed is gone (or half of it is there, for a short
    // write): it is never handed on again.
    size_t block = std::min<size_t>(128, clean_log.size() - handed_on);
    size_t kept = fault.kind == "short" ? block / 2 : 0;
    EXPECT_EQ(log.size(), handed_on + kept) << "the failed block reached the log";
  }

  std::string verdict = dir.Read("Result.Txt");
  if (!fault.stopped) return;
  if (fault.at < verdict_create) {
    EXPECT_EQ(verdict, NotPassed) << "the verdict after a run-time stop";
  } else if (fault.at <= verdict_write) {
    EXPECT_TRUE(StartsWith(Passed, verdict) || StartsWith(NotPassed, verdict))
        << "corrupt verdict: " << verdict;
    EXPECT_EQ(verdict.find("passed!"), std::string::npos) << "passed after a failure";
  }
  // Past the verdict's hand-on the verdict is on disk already: a failure
  // of its close cannot take it back. The log is closed before the
  // verdict is written, so its last block is covered above.
}

bool GraderRunUnaffected(const ScratchDir& dir, const Outcome& run, const Clean& clean) {
  return run.run.exit_code == clean.outcome.run.exit_code && run.out == clean.outcome.out &&
         dir.Read("Output.Txt") == clean.dir.Read("Output.Txt") &&
         dir.Read("Result.Txt") == clean.dir.Read("Result.Txt");
}

// N = 20 with 8 robbers, each line with a remark after the kind, so that
// the file takes several reads.
std::string LargerInput() {
  std::string text = "20 suspects\r\n";
  for (int i = 1; i <= 20; i++) {
    bool robber = i == 2 || i == 3 || i == 5 || i == 7 || i == 11 || i == 13 || i == 17 || i == 19;
    text += robber ? "0 robber" : "1 honest";
    text += " (suspect " + std::to_string(i) + ")\r\n";
  }
  return text;
}

// ---- the stopwatch ------------------------------------------------------------

const char* const OldStamp = "777\r\nan older stamp\r\n";
const std::regex StampPrefix("(-?\\d{1,10}(\r\n?)?)?");
const std::regex ElapsedPrefix("(-?\\d+(\\.(\\d(\\d(\r\n?)?)?)?)?)?");
const std::regex Elapsed("-?\\d+\\.\\d\\d\r\n");

void CheckStartRun(const Fault& fault, const ScratchDir& dir, const Outcome& run,
                   const Clean& clean) {
  EXPECT_EQ(run.out, "") << "stopwatch_start prints nothing but the stop message";
  std::string stamp = dir.Read("Timer.Tmp");
  if (clean.calls[fault.at].name == "create") {
    EXPECT_EQ(stamp, OldStamp) << "a stamp file that could not be created stays as it was";
  } else {
    EXPECT_TRUE(std::regex_match(stamp, StampPrefix)) << "corrupt stamp: " << stamp;
  }
}

bool StartRunUnaffected(const ScratchDir& dir, const Outcome& run, const Clean&) {
  return run.run.exit_code == 0 && run.out.empty() &&
         std::regex_match(dir.Read("Timer.Tmp"), std::regex("\\d{1,7}\r\n"));
}

void CheckReadRun(const Fault&, const ScratchDir&, const Outcome& run, const Clean&) {
  EXPECT_TRUE(std::regex_match(run.out, ElapsedPrefix)) << "corrupt output: " << run.out;
}

bool ReadRunUnaffected(const ScratchDir&, const Outcome& run, const Clean&) {
  return run.run.exit_code == 0 && std::regex_match(run.out, Elapsed);
}

std::vector<Scenario> Scenarios() {
  std::string padded_stamp;
  for (int i = 0; i < 150; i++) padded_stamp += "\r\n";  // empty lines: several reads
  padded_stamp += "12345\r\n";
  return {
      {"SuspectsWorkedExample", SUSPECTS_FAULTY_BIN, {{"Input.Txt", "3\r\n0\r\n1\r\n1\r\n"}},
       {"Input.Txt"}, false, 0, CheckGraderRun, GraderRunUnaffected},
      {"SuspectsTwentySuspects", SUSPECTS_FAULTY_BIN, {{"Input.Txt", LargerInput()}},
       {"Input.Txt"}, false, 0, CheckGraderRun, GraderRunUnaffected},
      // The error stop's own steps: N = 0 is refused in the setup, which
      // leaves "Input.Txt" open for the program's final close.
      {"SuspectsRefusedInput", SUSPECTS_FAULTY_BIN, {{"Input.Txt", "0\r\n"}}, {"Input.Txt"},
       false, 1, CheckGraderRun, GraderRunUnaffected},
      {"StopwatchStart", STOPWATCH_START_FAULTY_BIN, {{"Timer.Tmp", OldStamp}}, {}, false, 0,
       CheckStartRun, StartRunUnaffected},
      // On a pipe the result line is handed on by the final close of
      // Output, whose failure goes unnoticed; on a terminal it is handed on
      // at the end of its statement, and a device may take part of it.
      {"StopwatchReadOnPipe", STOPWATCH_READ_FAULTY_BIN, {{"Timer.Tmp", "0\r\n"}},
       {"Timer.Tmp"}, false, 1, CheckReadRun, ReadRunUnaffected},
      {"StopwatchReadOnTerminal", STOPWATCH_READ_FAULTY_BIN, {{"Timer.Tmp", padded_stamp}},
       {"Timer.Tmp"}, true, 1, CheckReadRun, ReadRunUnaffected},
  };
}

class ProgramFaults : public testing::TestWithParam<Scenario> {};

TEST_P(ProgramFaults, EveryCallFailedEndsAsItsRunTimeStop) {
  const Scenario& scenario = GetParam();
  Clean clean;
  LayOut(scenario, clean.dir);
  clean.outcome = RunWithPlan(scenario, clean.dir, "0:none");
  ASSERT_EQ(clean.outcome.run.exit_code, 0) << clean.outcome.run.out << clean.outcome.run.err;
  ASSERT_EQ(clean.outcome.stop, -1);
  clean.calls = Transcript(clean.outcome.run.err);
  const std::vector<Call>& calls = clean.calls;
  ASSERT_FALSE(calls.empty());

  // Stops after the first call whose faults failed a check.
  for (size_t at = 0; at < calls.size() && !HasFailure(); at++) {
    for (const Kind& kind : Kinds) {
      if (std::string(kind.name) == "short" && calls[at].name != "write") continue;
      std::string plan = std::to_string(at + 1) + ":" + kind.name;
      SCOPED_TRACE("plan " + plan + " (" + calls[at].name + ")");

      ScratchDir dir;
      LayOut(scenario, dir);
      Outcome run = RunWithPlan(scenario, dir, plan);
      ASSERT_EQ(run.run.signal, 0) << "ended by a signal (a crash, or killed as hung)";
      std::vector<Call> faulted = Transcript(run.run.err);
      ASSERT_GT(faulted.size(), at) << "the planned call was never made";
      EXPECT_EQ(faulted[at].name, calls[at].name) << "calls before the fault differ";
      EXPECT_EQ(faulted[at].injected, kind.name) << "the fault did not land";
      for (const std::string& name : scenario.read_only) {
        EXPECT_EQ(dir.Read(name), scenario.files.at(name)) << name << " changed";
      }

      Fault fault{at, kind.name, run.stop != -1};
      if (fault.stopped) {
        EXPECT_EQ(run.stop, kind.number) << "the stop message's number";
        EXPECT_EQ(run.run.exit_code, kind.number) << "the exit code";
        EXPECT_EQ(run.out.find("Runtime error"), std::string::npos) << "two stop messages";
      } else {
        bool at_the_end = at + scenario.end_closes >= calls.size();
        bool short_accepted = fault.kind == "short" &&
                              (scenario.on_terminal || scenario.unaffected(dir, run, clean));
        EXPECT_TRUE(at_the_end || short_accepted)
            << "a failure that did not stop the run: exit " << run.run.exit_code;
        EXPECT_EQ(run.run.exit_code, 0);
      }
      scenario.check(fault, dir, run, clean);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, ProgramFaults, testing::ValuesIn(Scenarios()),
                         [](const testing::TestParamInfo<Scenario>& info) {
                           return info.param.name;
                         });

}  // namespace
