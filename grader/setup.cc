// The one-time preparation of a run: the log "Output.Txt" is opened and
// the test is read from "Input.Txt" and checked.
#include "grader/grader_private.h"
#include "grader/messages.h"

namespace Grader {

static void OpenLog() {
  BindText(Output, "Output.Txt");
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
    // A kind keeps its low 8 bits: 256 is a robber, 257 honest.
    SuspectAt(i) = static_cast<uint8_t>(ReadValue());
    if (SuspectAt(i) != KindRobber && SuspectAt(i) != KindHonest) {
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
  BindText(Input, "Input.Txt");
  OpenRead(Input);
  CheckIO();
  N = ReadValue();
  if (N < 1 || N > MaxSuspects) Fail(MsgBadN);
  RandSeed = N;
  ReadKinds();
  // Fewer robbers than half of N, the half exact for odd N.
  if (2 * RobbersLeft >= N) Fail(MsgTooManyRobbers);
  CloseText(Input);
  CheckIO();
  WriteString(Output, "Ok!");
  EndLine(Output);
  CheckIO();
  SetupDone = 1;
}

}  // namespace Grader
