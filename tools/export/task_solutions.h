// The solutions of a task folder in a package: each judged over every
// test by judge task, which must find it as its folder expects, then
// shipped as the package's stub for its language needs.
#ifndef SUSPECTS_TOOLS_EXPORT_TASK_SOLUTIONS_H
#define SUSPECTS_TOOLS_EXPORT_TASK_SOLUTIONS_H

#include <filesystem>
#include <string>
#include <vector>

#include "tools/export/package_content.h"
#include "tools/judge/task_results.h"

namespace judge_export {

// Whether folder is a task folder (it holds solutions/) rather than a
// bare test folder.
bool IsTaskFolder(const std::string& folder);

// Judges the task folder's solutions (judge task's own run, under the
// package's limits) and gives them as the package ships them, with their verdicts
// on every test. Throws judge::UsageError when a solution does not get
// what its folder expects, cannot go into a package (a ready program), or
// two clash by name.
std::vector<PackagedSolution> TaskSolutions(const std::string& task, const KitFiles& kit,
                                            const PackageLimits& limits);

}  // namespace judge_export

#endif
