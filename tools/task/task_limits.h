// The task's limits, written once: the judge's defaults and the exported
// packages take them from here, and the CMS manager bounds its wait for
// the user process by them.
#ifndef SUSPECTS_TOOLS_TASK_TASK_LIMITS_H
#define SUSPECTS_TOOLS_TASK_TASK_LIMITS_H

namespace task {

constexpr int TimeLimitSeconds = 2;  // CPU time of the solution
constexpr int MemoryLimitMib = 256;

}  // namespace task

#endif
