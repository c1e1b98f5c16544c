// Test builds only: makes one chosen operating-system call of the runtime
// fail, and keeps a transcript of every call it was asked about.
//
// A fault plan names a call by its position among the runtime's fallible
// calls (open for reading, create, read, write, close; counted from 1) and
// the kind of failure to put there. Linked into a program, the plan comes
// from the environment at start-up:
//
//   SUSPECTS_FAULT="<index>:<kind>"   kind: enoent eacces ebadf enospc short
//
// Index 0 injects nothing and only counts. While a plan is set, every call
// is reported on standard error as "fault-plan <index> <call>", with the
// kind appended on the call that was made to fail, so a harness can tell how
// many calls a run made and where its fault landed.
#ifndef SUSPECTS_FAULT_INJECTION_FAULT_PLAN_H
#define SUSPECTS_FAULT_INJECTION_FAULT_PLAN_H

#include <cstdint>

enum FaultKind : uint8_t {
  FaultNone,
  FaultEnoent,  // missing file
  FaultEacces,  // access refused
  FaultEbadf,   // bad handle
  FaultEnospc,  // disk full, reported as an error
  FaultShort,   // a write that accepts only half of its bytes (writes only)
};

struct FaultPlan {
  uint32_t CallIndex;  // 0: inject nothing
  FaultKind Kind;
};

// Parses "<index>:<kind>"; false for anything else.
bool ParseFaultPlan(const char* text, FaultPlan& plan);

// Installs the plan as the runtime's PlatformFault hook and restarts the
// count. transcript_fd: where the calls are reported, or -1 for nowhere.
void InstallFaultPlan(const FaultPlan& plan, int transcript_fd);

// Removes the hook.
void RemoveFaultPlan();

// Fallible calls made since the plan was installed.
uint32_t FaultPlanCalls();

// The kind's name as written in a plan ("enoent"), and back.
const char* FaultKindName(FaultKind kind);
bool FaultKindFromName(const char* name, FaultKind& kind);

#endif
