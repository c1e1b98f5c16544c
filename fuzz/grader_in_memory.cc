// The grader run in memory: see grader_in_memory.h.
#include "fuzz/grader_in_memory.h"

#include <cstdio>
#include <cstdlib>

#include "grader/grader.h"
#include "grader/grader_private.h"
#include "grader/rules.h"
#include "runtime/platform_memory.h"
#include "runtime/runtime_reset.h"

namespace fuzz_grader {

namespace {

// Each run starts from wiped platform, runtime and grader state, then the log, verdict and console
// are handed back as uncopied views of the platform's bytes.
void CallInit() {
  int32_t n = 0;
  Init(n);
}

std::string_view View(const uint8_t* bytes, int32_t count) {
  // Null gives "(no file)", while a non-null pointer with count 0 gives an empty view, so a
  // missing file and an empty one compare as different.
  if (bytes == nullptr) return NoFile;
  return std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
}

std::string_view FileText(const char* name) {
  int32_t count = 0;
  const uint8_t* bytes = MemoryFileBytes(name, count);
  return View(bytes, count);
}

}  // namespace

GraderRun RunSolution(const uint8_t* data, size_t size, void (*solution)()) {
  MemoryReset();
  ResetRuntime();
  Grader::Reset();
  MemoryPutFile(Grader::InputFileName, data, static_cast<int32_t>(size));
  GraderRun run;
  // The run can leave the solution's frames by a long jump, so destructors pending there are
  // skipped.
  run.exit_code = MemoryRunProgram(solution);
  run.log = FileText(Grader::LogFileName);
  run.verdict = FileText(Grader::ResultFileName);
  int32_t count = 0;
  const uint8_t* console = MemoryConsoleBytes(count);
  run.console = View(console, count);
  return run;
}

GraderRun RunSetup(const uint8_t* data, size_t size) { return RunSolution(data, size, CallInit); }

void Finding(const char* fuzzer, const char* what, std::string_view got, std::string_view expected) {
  // The views need not end in a zero byte, so "%.*s" bounds each by its size.
  fprintf(stderr, "%s: %s\n  got:      %.*s\n  expected: %.*s\n", fuzzer, what,
          static_cast<int>(got.size()), got.data(), static_cast<int>(expected.size()),
          expected.data());
  // libFuzzer reports the abort as a crash and keeps the input that led here.
  abort();
}

}  // namespace fuzz_grader
