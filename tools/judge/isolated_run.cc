// The isolated run: start the interactor, then the sandboxed solution on
// the other ends of its pipes, then wait for the interactor, which ends as
// soon as the solution's side has ended or closed its channel.
#include "tools/judge/isolated_run.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "protocol/protocol.h"
#include "tools/judge/files.h"
#include "tools/judge/sandbox_job.h"

namespace judge {

namespace {

// What it says on standard error when the solution ended with "stop CODE".
constexpr const char* StopSaid = "interactor: the solution stopped: run-time error ";
// How long the interactor may take to end after the solution has.
constexpr double InteractorGraceS = 5;

// The interactor and the solution of one run share one CPU, the one this
// thread is on: a query is a pipe round trip, and on one CPU it measured
// 0.7 to 0.9 of its time across two (bench/run-interaction-benchmarks).
// Children take the mask of the thread that starts them; the thread gets
// its own back at the end of the run.
class OneCpu {
 public:
  OneCpu() {
    int cpu = sched_getcpu();
    if (cpu < 0 || sched_getaffinity(0, sizeof saved_, &saved_) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
    if (pinned_) cpu_ = cpu;
  }
  ~OneCpu() {
    if (pinned_) sched_setaffinity(0, sizeof saved_, &saved_);
  }
  OneCpu(const OneCpu&) = delete;
  OneCpu& operator=(const OneCpu&) = delete;
  int Cpu() const { return cpu_; }  // -1: not pinned

 private:
  cpu_set_t saved_;
  bool pinned_ = false;
  int cpu_ = -1;
};

int OpenOutput(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

// "interactor: the last call: Test(1,6)" of the interactor's standard
// error, as its main writes it when a run that was not passed ended on a
// Test request.
std::optional<TestCall> LastTestCall(const std::string& folder) {
  std::string err = ReadWholeFile(folder + "/interactor.stderr").value_or("");
  const std::string said = "interactor: the last call: Test(";
  size_t at = err.find(said);
  TestCall call;
  if (at == std::string::npos ||
      std::sscanf(err.c_str() + at + said.size(), "%d,%d)", &call.i, &call.j) != 2) {
    return {};
  }
  return call;
}

// A run-time stop that the solution sent without printing its message
// (as a program linked with the grader prints it): its exit code, 0 for a
// stop 0, would not tell it from a normal end.
std::string UnprintedStop(const ChildRun& solution, const std::string& folder) {
  if (solution.out.Text().find("Runtime error ") != std::string::npos) return "";
  std::string said = FirstLine(ReadWholeFile(folder + "/interactor.stderr").value_or(""));
  if (!said.starts_with(StopSaid)) return "";
  std::string code = said.substr(std::strlen(StopSaid));
  return "run-time error " + code + " (stop " + code + " on its channel, no message printed)";
}

std::string InteractorMessage(const ChildRun& interactor, const ChildRun& solution,
                              const std::string& folder) {
  if (interactor.exit_code == 0) return UnprintedStop(solution, folder);
  if (interactor.exit_code == Protocol::SolutionSilentExit) {
    return "the solution said nothing on its channel (was it linked with grader instead of "
           "grader_stub?)";
  }
  std::string said = FirstLine(ReadWholeFile(folder + "/interactor.stderr").value_or(""));
  if (said.starts_with("interactor: ")) said = said.substr(12);
  if (interactor.exit_code == Protocol::SolutionFailedExit) {
    return said.empty() ? "the solution's side failed" : said;
  }
  std::string stop = FirstLine(ReadWholeFile(folder + "/interactor.stdout").value_or(""));
  if (!stop.empty()) said = stop;
  std::string how = interactor.signal != 0 ? "interactor killed by " + SignalName(interactor.signal)
                                           : "interactor exit code " + std::to_string(interactor.exit_code);
  return said.empty() ? how : how + ": " + said;
}

}  // namespace

SandboxLimits SandboxLimitsFor(const Limits& limits) {
  SandboxLimits sandbox;
  sandbox.time_s = limits.time_s;
  sandbox.wall_s = WallLimitS(limits);
  sandbox.memory_kib = limits.memory_kib;
  return sandbox;
}

IsolatedRun RunIsolated(const IsolatedSetup& setup, const std::string& folder,
                        const std::atomic<bool>& interrupted) {
  IsolatedRun run;
  run.solution.error = ReadyThreadSandbox(setup.sandbox);
  if (!run.solution.error.empty()) return run;
  int requests[2] = {-1, -1}, replies[2] = {-1, -1};
  if (pipe2(requests, O_CLOEXEC) != 0 || pipe2(replies, O_CLOEXEC) != 0) {
    for (int fd : {requests[0], requests[1], replies[0], replies[1]}) {
      if (fd >= 0) close(fd);
    }
    run.solution.error = "cannot make the solution's channel";
    return run;
  }
  OneCpu pinned;
  int out_fd = OpenOutput(folder + "/interactor.stdout");
  int err_fd = OpenOutput(folder + "/interactor.stderr");
  Started interactor;
  if (out_fd >= 0 && err_fd >= 0) {
    char time_limit[32];
    std::snprintf(time_limit, sizeof time_limit, "%g", setup.limits.wall_s + InteractorGraceS);
    StartRequest request;
    request.argv = {setup.interactor, "--time-limit", time_limit, "/dev/fd/3", "/dev/fd/4"};
    request.dir = folder;
    request.fds = {-1, out_fd, err_fd, requests[0], replies[1]};
    interactor = StartProcess(request);
    run.solution.error = interactor.error;
  } else {
    run.solution.error = "cannot make the interactor's files in " + folder;
  }
  for (int fd : {out_fd, err_fd, requests[0], replies[1]}) {
    if (fd >= 0) close(fd);
  }
  SandboxIo io;
  (setup.stdio_channel ? io.fd0 : io.fd3) = replies[0];
  (setup.stdio_channel ? io.fd1 : io.fd4) = requests[1];
  if (interactor.pid < 0) {
    close(replies[0]);
    close(requests[1]);
    return run;
  }
  io.copy_work_to = setup.keep_work ? folder + "/sandbox" : "";
  io.cpu = pinned.Cpu();
  run.solution = ThreadSandbox().Run(setup.sandbox, setup.limits, {}, io, interrupted);  // made above

  ChildRun interactor_run;
  const double grace_s = (NowMs() - interactor.start_ms) / 1000.0 + InteractorGraceS;
  Limits grace = {0, 0, grace_s};
  WaitWithLimits(interactor, grace, interrupted, {}, interactor_run);
  if (interactor_run.overrun == Overrun::None) run.interactor_exit = interactor_run.exit_code;

  WriteWholeFile(folder + "/solution.stdout", run.solution.out.Text());
  WriteWholeFile(folder + "/solution.stderr", run.solution.err.Text());
  if (run.solution.started && run.solution.overrun == Overrun::None && run.solution.signal == 0) {
    run.message = InteractorMessage(interactor_run, run.solution, folder);
    run.last_test = LastTestCall(folder);
  }
  return run;
}

}  // namespace judge
