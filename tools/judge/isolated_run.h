// One run of a solution built with grader_stub, judged by the interactor:
// the interactor outside any sandbox, in the test's folder (it reads
// "Input.Txt" there and writes "Output.Txt" and "Result.Txt"), the
// solution in a sandbox that sees none of it, the two wired by pipes (the
// solution's descriptor 3 carries the replies, 4 its requests; or its
// standard input and output, for a program built with a package's stub).
#ifndef SUSPECTS_TOOLS_JUDGE_ISOLATED_RUN_H
#define SUSPECTS_TOOLS_JUDGE_ISOLATED_RUN_H

#include <atomic>
#include <optional>
#include <string>

#include "tools/judge/child_process.h"
#include "tools/judge/sandbox.h"
#include "tools/judge/test_run.h"

namespace judge {

struct IsolatedSetup {
  std::string interactor;  // absolute path
  SandboxFiles sandbox;
  SandboxLimits limits;
  bool keep_work = false;  // copy the sandbox's working folder into folder/sandbox
  // The channel on the solution's standard input (replies) and output
  // (requests) instead of descriptors 3 and 4, as the packages' stubs
  // take it from Kattis and DOMjudge.
  bool stdio_channel = false;
};

SandboxLimits SandboxLimitsFor(const Limits& limits);

struct IsolatedRun {
  ChildRun solution;
  int interactor_exit = -1;   // -1: it was killed or could not be started
  std::string message;        // why the interaction failed, when the solution's run does not tell
  std::optional<TestCall> last_test;  // the run's last Test request, when it was not passed
};

// Runs it in folder; writes the solution's standard output and error
// there as "solution.stdout" and "solution.stderr".
IsolatedRun RunIsolated(const IsolatedSetup& setup, const std::string& folder,
                        const std::atomic<bool>& interrupted);

}  // namespace judge

#endif
