// The two ends of a refereed run: the error stop Fail, and the end-of-run
// handler Finish. Each writes the verdict "Result.Txt" and closes the log.
#include "grader/grader_private.h"
#include "grader/messages.h"

namespace Grader {

static void WriteVerdict(const char* verdict) {
  BindText(ResultFile, "Result.Txt");
  OpenWrite(ResultFile);
  CheckIO();
  WriteString(ResultFile, verdict);
  EndLine(ResultFile);
  CheckIO();
  CloseText(ResultFile);
  CheckIO();
}

// Before the first Init, Output is still the process's standard output,
// so the message goes there.
void Fail(const char* message) {
  WriteString(Output, message);
  EndLine(Output);
  CheckIO();
  CloseText(Output);
  CheckIO();
  WriteVerdict(MsgNotPassed);
  ExitProc = nullptr;
  Stop(0);
}

// A pass needs a test that was read in full, an end without a run-time
// stop, and every robber named.
static bool Passed() {
  return SetupDone == 1 && ErrorAddr.Known == 0 && RobbersLeft == 0;
}

void Finish() {
  WriteVerdict(Passed() ? MsgPassed : MsgNotPassed);
  // A log that could not be created is not closed: the run keeps the
  // number of that failure rather than one for closing a closed file.
  if (Output.State == TextWriting) {
    CloseText(Output);
    CheckIO();
  }
}

}  // namespace Grader
