// The signals that end the judge. A signal sent by a process of a run (the
// judge's descendant, or a sender already gone) is ignored, so that a
// solution cannot cost the report; one from the terminal or any other
// process asks the judge to end: the runs are killed, their folders
// removed, and what finished is reported. A second such signal ends the
// judge at once.
#ifndef SUSPECTS_TOOLS_JUDGE_STOP_SIGNALS_H
#define SUSPECTS_TOOLS_JUDGE_STOP_SIGNALS_H

#include <sys/types.h>

#include <atomic>

namespace judge {

extern std::atomic<bool> StopRequested;
extern std::atomic<int> StopSignal;  // the signal that asked, once StopRequested

// Installs the handlers; before any thread starts.
void InstallStopHandlers();

// Whether pid's parents lead to the judge, or to a process that has ended
// already (its parent reaped it before the signal reached a handler): the
// judge's descendants are the processes most likely to end that fast, while
// a sender from outside (a shell, a supervisor) is nearly always still
// there. Async-signal-safe.
bool LeadsToTheJudge(pid_t pid);

}  // namespace judge

#endif
