// A task's solutions built through the judge's cache: a program built
// before from the same sources, stub, compiler and command is taken back
// from the cache instead of compiled again.
#ifndef SUSPECTS_TOOLS_JUDGE_BUILD_CACHE_H
#define SUSPECTS_TOOLS_JUDGE_BUILD_CACHE_H

#include <atomic>
#include <string>

#include "tools/judge/result_cache.h"
#include "tools/judge/task_build.h"

namespace judge {

// As BuildSolution, the program written into build_folder/<index> when
// the cache holds it; a program that built is kept in the cache. Without
// a cache, BuildSolution itself.
BuiltSolution BuildCached(JudgeCache* cache, const TaskSolution& solution, size_t index,
                          const std::string& build_folder, const std::string& kit_stubs,
                          const std::atomic<bool>& interrupted);

}  // namespace judge

#endif
