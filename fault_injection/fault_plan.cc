// The fault plan: a PlatformFault hook that counts the runtime's fallible
// calls, fails the chosen one, and reports each call on a transcript. It
// allocates nothing and writes its transcript with plain write(2), so it
// changes nothing about the program it is linked into but the one call.
#include "fault_injection/fault_plan.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "runtime/platform.h"

namespace {

FaultPlan Plan;
uint32_t Calls;
int TranscriptFd = -1;

struct KindName {
  FaultKind Kind;
  const char* Name;
  int Errno;
};

constexpr KindName KindNames[] = {
    {FaultEnoent, "enoent", ENOENT}, {FaultEacces, "eacces", EACCES},
    {FaultEbadf, "ebadf", EBADF},    {FaultEnospc, "enospc", ENOSPC},
    {FaultShort, "short", 0},
};

const char* CallName(PlatformCall call) {
  switch (call) {
    case CallOpenRead: return "open-read";
    case CallCreate: return "create";
    case CallRead: return "read";
    case CallWrite: return "write";
    case CallClose: return "close";
    case CallIsDevice: return "is-device";
  }
  return "?";
}

void Append(char* line, int& length, const char* text) {
  while (*text != '\0' && length < 63) line[length++] = *text++;
}

void AppendNumber(char* line, int& length, uint32_t value) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0 && length < 63) line[length++] = digits[--count];
}

void Report(uint32_t index, PlatformCall call, const char* kind) {
  if (TranscriptFd < 0) return;
  char line[64];
  int length = 0;
  Append(line, length, "fault-plan ");
  AppendNumber(line, length, index);
  Append(line, length, " ");
  Append(line, length, CallName(call));
  if (kind != nullptr) {
    Append(line, length, " ");
    Append(line, length, kind);
  }
  line[length++] = '\n';
  ssize_t ignored = write(TranscriptFd, line, static_cast<size_t>(length));
  (void)ignored;
}

// The answer the hook gives for the planned call.
int Injection(PlatformCall call) {
  if (Plan.Kind == FaultShort) return call == CallWrite ? PlatformShortWrite : 0;
  for (const KindName& entry : KindNames) {
    if (entry.Kind == Plan.Kind) return entry.Errno;
  }
  return 0;
}

// The device question cannot fail, so it is neither counted nor faulted.
int OnCall(PlatformCall call) {
  if (call == CallIsDevice) return 0;
  uint32_t index = ++Calls;
  int answer = index == Plan.CallIndex ? Injection(call) : 0;
  Report(index, call, answer != 0 ? FaultKindName(Plan.Kind) : nullptr);
  return answer;
}

// A program linked with the plan reads it from the environment before its
// first statement; without SUSPECTS_FAULT it runs untouched.
bool InstallFromEnvironment() {
  const char* text = getenv("SUSPECTS_FAULT");
  if (text == nullptr) return false;
  FaultPlan plan;
  if (!ParseFaultPlan(text, plan)) {
    static const char message[] = "fault-plan: SUSPECTS_FAULT is not <index>:<kind>\n";
    ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    (void)ignored;
    _exit(125);
  }
  InstallFaultPlan(plan, STDERR_FILENO);
  return true;
}

[[maybe_unused]] const bool InstalledAtStartUp = InstallFromEnvironment();

}  // namespace

bool ParseFaultPlan(const char* text, FaultPlan& plan) {
  const char* colon = strchr(text, ':');
  if (colon == nullptr || colon == text) return false;
  uint32_t index = 0;
  for (const char* p = text; p < colon; p++) {
    if (*p < '0' || *p > '9' || index > 100000000u) return false;
    index = index * 10 + static_cast<uint32_t>(*p - '0');
  }
  FaultKind kind;
  if (strcmp(colon + 1, "none") == 0) {
    kind = FaultNone;
  } else if (!FaultKindFromName(colon + 1, kind)) {
    return false;
  }
  if ((kind == FaultNone) != (index == 0)) return false;
  plan = FaultPlan{index, kind};
  return true;
}

void InstallFaultPlan(const FaultPlan& plan, int transcript_fd) {
  Plan = plan;
  Calls = 0;
  TranscriptFd = transcript_fd;
  PlatformFault = OnCall;
}

void RemoveFaultPlan() {
  PlatformFault = nullptr;
  TranscriptFd = -1;
}

uint32_t FaultPlanCalls() { return Calls; }

const char* FaultKindName(FaultKind kind) {
  for (const KindName& entry : KindNames) {
    if (entry.Kind == kind) return entry.Name;
  }
  return "none";
}

bool FaultKindFromName(const char* name, FaultKind& kind) {
  for (const KindName& entry : KindNames) {
    if (strcmp(entry.Name, name) == 0) {
      kind = entry.Kind;
      return true;
    }
  }
  return false;
}
