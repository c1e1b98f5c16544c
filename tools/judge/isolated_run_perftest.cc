// What the sandbox costs per test: one test of suspects_linear built with
// grader_stub, judged by the interactor, with the solution in the sandbox
// (as judge --isolate runs it, in the sandbox its job keeps) and with the
// same solution started beside
// the interactor on bare pipes; and an empty sandbox against starting the
// same program without one; and a job's sandbox made and ended.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tools/judge/child_process.h"
#include "tools/judge/files.h"
#include "tools/judge/isolated_run.h"
#include "tools/judge/sandbox.h"

namespace fs = std::filesystem;

namespace {

const std::atomic<bool> NotInterrupted{false};
const judge::Limits Limits = {5.0, 256 * 1024};

// A folder holding the worked example as "Input.Txt".
std::string TestFolder() {
  std::string folder = (fs::temp_directory_path() / "isolated-perftest-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("mkdtemp");
  judge::WriteWholeFile(folder + "/Input.Txt", "3\r\n0\r\n1\r\n1\r\n");
  return folder;
}

void CheckPassed(benchmark::State& state, const std::string& folder) {
  if (judge::ReadWholeFile(folder + "/Result.Txt").value_or("") != "Test is passed!\r\n") {
    state.SkipWithError("the test did not pass");
  }
}

// In the thread's sandbox, made at the first test and kept for the next,
// as the judge's jobs run them.
void BM_TestInSandbox(benchmark::State& state) {
  judge::IsolatedSetup setup;
  setup.interactor = INTERACTOR_BIN;
  setup.sandbox = judge::PrepareSandboxFiles(SANDBOX_INIT_BIN, SOLUTION_BIN);
  setup.limits = judge::SandboxLimitsFor(Limits);
  std::string folder = TestFolder();
  for (auto _ : state) judge::RunIsolated(setup, folder, NotInterrupted);
  CheckPassed(state, folder);
  judge::RemoveSandboxFiles(setup.sandbox);
  fs::remove_all(folder);
}

// The interactor and the solution, each started and ended as the judge
// starts and ends its children, on the two pipes the sandbox would carry.
void BM_TestOnBarePipes(benchmark::State& state) {
  std::string folder = TestFolder();
  for (auto _ : state) {
    int requests[2], replies[2];
    if (pipe2(requests, O_CLOEXEC) != 0 || pipe2(replies, O_CLOEXEC) != 0) {
      state.SkipWithError("pipe");
      break;
    }
    judge::StartRequest interactor_request;
    interactor_request.argv = {INTERACTOR_BIN, "/dev/fd/3", "/dev/fd/4"};
    interactor_request.dir = folder;
    interactor_request.fds = {-1, -1, -1, requests[0], replies[1]};
    judge::StartRequest solution_request;
    solution_request.argv = {SOLUTION_BIN};
    solution_request.dir = folder;
    solution_request.fds = {-1, -1, -1, replies[0], requests[1]};
    judge::Started interactor = judge::StartProcess(interactor_request);
    judge::Started solution = judge::StartProcess(solution_request);
    for (int fd : {requests[0], requests[1], replies[0], replies[1]}) close(fd);
    judge::ChildRun solution_run, interactor_run;
    judge::WaitWithLimits(solution, Limits, NotInterrupted, {}, solution_run);
    judge::WaitWithLimits(interactor, Limits, NotInterrupted, {}, interactor_run);
  }
  CheckPassed(state, folder);
  fs::remove_all(folder);
}

void BM_EmptySandbox(benchmark::State& state) {
  judge::SandboxFiles files = judge::PrepareSandboxFiles(SANDBOX_INIT_BIN, "/bin/true");
  judge::SandboxLimits limits;
  for (auto _ : state) judge::RunInSandbox(files, limits, {}, {}, NotInterrupted);
  judge::RemoveSandboxFiles(files);
}

// What a job pays once: bwrap making the sandbox and its keeper, and its end.
void BM_NewSandbox(benchmark::State& state) {
  judge::SandboxFiles files = judge::PrepareSandboxFiles(SANDBOX_INIT_BIN, "/bin/true");
  judge::SandboxLimits limits;
  for (auto _ : state) {
    judge::RunInSandbox(files, limits, {}, {}, NotInterrupted);
    judge::EndThreadSandbox();
  }
  judge::RemoveSandboxFiles(files);
}

void BM_NoSandbox(benchmark::State& state) {
  judge::StartRequest request;
  request.argv = {"/bin/true"};
  for (auto _ : state) {
    judge::ChildRun run;
    judge::WaitWithLimits(judge::StartProcess(request), Limits, NotInterrupted, {}, run);
  }
}

BENCHMARK(BM_TestInSandbox)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TestOnBarePipes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmptySandbox)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NewSandbox)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NoSandbox)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  judge::EnableOrphanReaping();  // as the judge: what a run leaves comes here
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
