// The one-time preparation of a run: the log "Output.Txt" is opened and
// the test is read from "Input.Txt" and checked.
#include "grader/grader_private.h"
#include "grader/messages.h"

namespace Grader {

static void OpenLog() {
  BindText(Output, LogFileName);
  OpenWrite(Output);
  CheckIO();
  WriteString(Output, MsgReadingInput);
  EndLine(Output);
  CheckIO();
}

// One value per line: the number, then the rest of its line skipped.
static int32_t ReadValue() {
  int32_t value = ReadInt(Input);
  SkipLine(Input);
  CheckIO();
  return value;
}

static void ReadKinds() {
  for (int32_t i = 1; i <= N; i++) {
    SuspectAt(i) = KindOf(ReadValue());
    if (!IsKind(SuspectAt(i))) {
      WriteInt(Output, i);
      EndWrite(Output);
      CheckIO();
      Fail(MsgKindUndefined);
    }
    if (SuspectAt(i) == KindRobber) RobbersLeft++;
  }
}

void Setup() {
  // Installed first, so that every later failure reaches a verdict.
  ExitProc = Finish;
  OpenLog();
  BindText(Input, InputFileName);
  OpenRead(Input);
  CheckIO();
  N = ReadValue();
  if (!IsSuspectCount(N)) Fail(MsgBadN);
  RandSeed = N;
  ReadKinds();
  if (TooManyRobbers(RobbersLeft, N)) Fail(MsgTooManyRobbers);
  CloseText(Input);
  CheckIO();
  WriteString(Output, "Ok!");
  EndLine(Output);
  CheckIO();
  SetupDone = 1;
}

}  // namespace Grader
