// Runs of the grader over given "Input.Txt" bytes, in this process on the
// in-memory platform: the setup alone (a solution that calls Init and
// stops), or any solution. The fuzz targets that check the grader, or
// check a reader against it, share them.
#ifndef SUSPECTS_FUZZ_GRADER_IN_MEMORY_H
#define SUSPECTS_FUZZ_GRADER_IN_MEMORY_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz_grader {

// What a run left behind. The views hold until the next run; a file that
// was never written reads as NoFile.
struct GraderRun {
  int32_t exit_code;
  std::string_view log;      // "Output.Txt"
  std::string_view verdict;  // "Result.Txt"
  std::string_view console;  // the process's standard output
};

constexpr std::string_view NoFile = "(no file)";

// Resets the runtime, the grader and the platform, puts the bytes as
// "Input.Txt" (at most MemoryFileSize of them) and runs solution as the
// program (see MemoryRunProgram for what it may hold).
GraderRun RunSolution(const uint8_t* data, size_t size, void (*solution)());
GraderRun RunSetup(const uint8_t* data, size_t size);

// What the caller found wrong: printed with the two sides, then abort().
[[noreturn]] void Finding(const char* fuzzer, const char* what, std::string_view got,
                          std::string_view expected);

}  // namespace fuzz_grader

#endif
