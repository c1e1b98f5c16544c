// What the judge and sandbox_init, the first process in its sandbox, agree
// on: the file descriptors between them and the kinds of report.
#ifndef SUSPECTS_TOOLS_JUDGE_SANDBOX_INIT_H
#define SUSPECTS_TOOLS_JUDGE_SANDBOX_INIT_H

namespace judge {

// 0 to 2 are the program's standard streams, 3 and 4 its channel.
constexpr int SandboxReportFd = 5;
// The judge's word on it, SandboxGoByte: the judge holds the sandbox's
// folders, the program may start.
constexpr int SandboxGoFd = 6;
constexpr char SandboxGoByte = 'g';

// Each report is two ints, the kind and a value.
enum SandboxReportKind { SandboxStarted = 1, SandboxExecFailed = 2, SandboxEnded = 3 };

}  // namespace judge

#endif
