// The task's limits in the exported packages, for the package writers and
// for the CMS manager, which bounds its wait for the user process by them.
#ifndef SUSPECTS_TOOLS_EXPORT_TASK_LIMITS_H
#define SUSPECTS_TOOLS_EXPORT_TASK_LIMITS_H

namespace judge_export {

constexpr int TimeLimitSeconds = 2;  // CPU time of the solution
constexpr int MemoryLimitMib = 256;

}  // namespace judge_export

#endif
