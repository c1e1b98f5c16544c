// The two ends of a refereed run: the error stop Fail, and the end-of-run
// handler Finish. Each writes the verdict "Result.Txt" and closes the log.
#include "grader/grader_private.h"
#include "grader/messages.h"

namespace Grader {

static void WriteVerdict(uint8_t verdict) {
  BindText(ResultFile, ResultFileName);
  OpenWrite(ResultFile);
  CheckIO();
  WriteString(ResultFile, verdict == VerdictPassed ? MsgPassed : MsgNotPassed);
  EndLine(ResultFile);
  CheckIO();
  CloseText(ResultFile);
  CheckIO();
  WrittenVerdict = verdict;
}

// Before the first Init, Output is still the process's standard output,
// so the message goes there.
void Fail(const char* message) {
  WriteString(Output, message);
  EndLine(Output);
  CheckIO();
  CloseText(Output);
  CheckIO();
  WriteVerdict(VerdictNotPassed);
  ExitProc = nullptr;
  Stop(0);
}

// A pass needs a test that was read in full, an end without a run-time
// stop, and every robber named.
static bool Passed() {
  return SetupDone == 1 && ErrorAddr.Known == 0 && RobbersLeft == 0;
}

// The log is closed before the verdict is written, as in Fail, so that a
// log whose last bytes never reached the disk is not judged a pass. A log
// that could not be created is not closed: the run keeps the number of
// that failure rather than one for closing a closed file.
void Finish() {
  int16_t log_error = 0;
  if (Output.State == TextWriting) {
    CloseText(Output);
    log_error = InOutRes;
    InOutRes = 0;
  }
  WriteVerdict(Passed() && log_error == 0 ? VerdictPassed : VerdictNotPassed);
  // The failed close ends the run with its own number, verdict written.
  InOutRes = log_error;
  CheckIO();
}

}  // namespace Grader
