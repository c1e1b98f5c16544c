// Building a task's solutions as contests build them, each with the kit's
// stub of its language, in a folder of its own under the build folder.
#ifndef SUSPECTS_TOOLS_JUDGE_TASK_BUILD_H
#define SUSPECTS_TOOLS_JUDGE_TASK_BUILD_H

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "tools/judge/task_folder.h"

namespace judge {

struct BuiltSolution {
  bool ok = false;
  std::string program;   // what runs: absolute
  std::string stubs;     // the stubs its sandbox takes (a folder like share/suspects-kit/stubs)
  std::string message;   // when not ok: the compiler's first lines, or why it did not run
  bool cached = false;   // the program was read back from the judge's cache
};

// What a compiled solution's build takes besides its sources: the
// compiler as found on PATH, the command (with OUT, SOURCES and MAIN for
// the program and the sources) and the stub's folder. None for a solution
// that is not compiled (a Python script, a ready program).
struct BuildRecipe {
  std::string compiler;
  std::vector<std::string> command;
  std::string stub;
};
std::optional<BuildRecipe> RecipeOf(const TaskSolution& solution, const std::string& kit_stubs);

// The compiler each language needs, found on PATH, or throws UsageError
// naming the missing one and its Debian package.
void CheckCompilers(const std::vector<TaskSolution>& solutions);

// Builds solution number `index` in build_folder/<index>: its sources
// with those of the stub from kit_stubs (share/suspects-kit/stubs) beside
// them. A ready program is taken as it is. A failed build is no error: it
// is the solution's result.
BuiltSolution BuildSolution(const TaskSolution& solution, size_t index,
                            const std::string& build_folder, const std::string& kit_stubs,
                            const std::atomic<bool>& interrupted);

}  // namespace judge

#endif
