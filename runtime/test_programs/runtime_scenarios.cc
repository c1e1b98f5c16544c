// A program linked with the runtime that acts out one scenario, chosen by
// the environment variable SCENARIO, for the end-to-end tests. Parameters
// come in further variables (CODE, COUNT, NAME, A, B). "ready" on standard
// error tells the test that the program has reached the point it waits at.
#include <cstdlib>
#include <cstring>

#include "runtime/platform.h"
#include "runtime/runtime.h"

static Text F;

// An unset variable reads as the empty text, so strcmp and strtol get no null pointer.
static const char* Parameter(const char* name) {
  const char* value = getenv(name);
  return value != nullptr ? value : "";
}

// Text without leading digits, or an unset variable, gives 0.
static int32_t Number(const char* name) {
  return static_cast<int32_t>(strtol(Parameter(name), nullptr, 10));
}

static void Say(const char* text) {
  WriteString(Output, text);
  EndLine(Output);
  CheckIO();
}

// Goes to standard error so that it stays out of the output a test compares. It is exactly five
// bytes, without a line end.
static void SignalReady() { PlatformWriteError("ready", 5); }

// Blocks until a line arrives and drops its value. The line must hold a number, or CheckIO ends
// the program here.
static void WaitForInput() {
  ReadInt(Input);
  SkipLine(Input);
  CheckIO();
}

// Prints what a handler sees: "handler 3 none" after Stop(3), "handler 106 at" after a run-time
// stop, whose location is known.
static void ReportCode() {
  WriteString(Output, "handler ");
  WriteInt(Output, ExitCode);
  WriteString(Output, ErrorAddr.Known ? " at" : " none");
  EndLine(Output);
  CheckIO();
}

static void ReadNumber() {
  Say("start");
  int32_t v = ReadInt(Input);
  SkipLine(Input);
  // A bad number ends the program at this check, so "read" appears only after a good one.
  CheckIO();
  WriteString(Output, "read ");
  WriteInt(Output, v);
  EndLine(Output);
  CheckIO();
}

// Reopening Output leaves the standard handle itself open, because closing skips standard handles.
static void Redirected() {
  BindText(Output, "Log.Txt");
  OpenWrite(Output);
  CheckIO();
  Say("logged");
  ReadNumber();
}

static void Second() { Say("second"); }

// Installs Second while the handlers are already running. Second installs nothing further, so the
// chain ends there.
static void First() {
  ReportCode();
  ExitProc = Second;
}

static void After() { ReportCode(); }

// Fails a check of its own: the sequence starts again with 2.
static void Failing() {
  ReportCode();
  // Must come before the open: CheckIO does not return once the missing file has failed, and After
  // then reports the new number.
  ExitProc = After;
  BindText(F, "Missing.Txt");
  OpenRead(F);
  CheckIO();
  Say("failing handler resumed");
}

// The explicit stop replaces both the code and the location of the stop under way, so 106 becomes
// 4 and no message follows.
static void Stopping() {
  ReportCode();
  Stop(4);
}

// COUNT sets how far the 128-byte buffer is filled. The wait before CloseText leaves time to look
// at what has reached Block.Txt by then.
static void WriteBlock() {
  BindText(F, "Block.Txt");
  OpenWrite(F);
  CheckIO();
  int32_t count = Number("COUNT");
  for (int32_t i = 0; i < count; i++) WriteChar(F, static_cast<char>('a' + i % 26));
  EndWrite(F);
  CheckIO();
  SignalReady();
  WaitForInput();
  CloseText(F);
  CheckIO();
}

// F stays open with 15 bytes pending, 13 of text and a line end, too few to fill its block.
static void Unclosed() {
  BindText(F, "Unclosed.Txt");
  OpenWrite(F);
  CheckIO();
  WriteString(F, "never written");
  EndLine(F);
  CheckIO();
  Say("kept");
}

// The wait parts two statements without line ends, so it can be seen whether "one" is handed on
// before "two" is written.
static void Console() {
  WriteString(Output, "one");
  EndWrite(Output);
  CheckIO();
  SignalReady();
  WaitForInput();
  WriteString(Output, "two");
  EndWrite(Output);
  CheckIO();
}

static void Open(bool for_reading) {
  // An unset NAME binds the empty name, which opens the standard input or output instead of a
  // file.
  BindText(F, Parameter("NAME"));
  if (for_reading) {
    OpenRead(F);
  } else {
    OpenWrite(F);
  }
  CheckIO();
  Say("opened");
}

static void WaitInterrupted() {
  // The handler is installed before the ready signal, so that a break arriving right after it is
  // still reported.
  ExitProc = ReportCode;
  Say("waiting");
  SignalReady();
  WaitForInput();
  Say("not interrupted");
}

// Volatile makes each addition a real memory access, which the compiler must keep in the otherwise
// empty loop.
static volatile uint32_t Spins;

static void Busy() {
  ExitProc = ReportCode;
  SignalReady();
  for (;;) Spins = Spins + 1;
}

// Never reached; keeps the compiler from proving the recursion endless.
static volatile int32_t DepthLimit = -1;

// An ordinary routine: no special compiler flags, a frame of its own.
static int32_t Deeper(int32_t depth) {
  volatile char frame[200];
  frame[0] = static_cast<char>(depth);
  if (depth == DepthLimit) return 0;
  // Adding after the call returns keeps this from being a tail call that could reuse one frame, so
  // the stack really grows with depth.
  return Deeper(depth + 1) + frame[0];
}

static void Recurse() {
  ExitProc = ReportCode;
  WriteInt(Output, Deeper(0));
  EndLine(Output);
  CheckIO();
}

static void Subtract() {
  // On overflow SubtractChecked does not return, so nothing is printed before the message.
  WriteInt(Output, SubtractChecked(Number("A"), Number("B")));
  EndLine(Output);
  CheckIO();
}

// A name matches at most one test, so separate ifs act like a choice. An unknown or unset SCENARIO
// does nothing and ends normally with code 0.
void MainProgram() {
  const char* scenario = Parameter("SCENARIO");
  if (strcmp(scenario, "read_number") == 0) ReadNumber();
  if (strcmp(scenario, "redirected") == 0) Redirected();
  if (strcmp(scenario, "chain") == 0) {
    ExitProc = First;
    Stop(3);
  }
  if (strcmp(scenario, "failing_handler") == 0) {
    ExitProc = Failing;
    ReadNumber();
  }
  if (strcmp(scenario, "stop_in_handler") == 0) {
    ExitProc = Stopping;
    ReadNumber();
  }
  if (strcmp(scenario, "stop") == 0) Stop(static_cast<int16_t>(Number("CODE")));
  if (strcmp(scenario, "runtime_stop") == 0) RunTimeStop(static_cast<int16_t>(Number("CODE")));
  if (strcmp(scenario, "block") == 0) WriteBlock();
  if (strcmp(scenario, "unclosed") == 0) Unclosed();
  if (strcmp(scenario, "console") == 0) Console();
  if (strcmp(scenario, "open_read") == 0) Open(true);
  if (strcmp(scenario, "open_write") == 0) Open(false);
  if (strcmp(scenario, "wait_interrupted") == 0) WaitInterrupted();
  if (strcmp(scenario, "busy") == 0) Busy();
  if (strcmp(scenario, "recurse") == 0) Recurse();
  if (strcmp(scenario, "subtract") == 0) Subtract();
}
