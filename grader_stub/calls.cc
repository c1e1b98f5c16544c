// Init, Test and Result of a solution built with the stub: each is one
// request to the interactor, which referees; the answers come back in its
// reply. Init leaves the program's standard files as the linked grader's
// Init does, except that Output, the grader's log there, is discarded
// here: the log is the interactor's.
#include "grader/grader.h"
#include "grader_stub/stub_private.h"
#include "protocol/line_text.h"
#include "protocol/protocol.h"
#include "runtime/runtime.h"

using namespace Stub;
using Protocol::PutNumber;
using Protocol::PutWord;

static uint8_t InitAsked;

// The end of the program, however it comes, is reported to the interactor.
// Set before main(): the program may end without a single call.
[[gnu::constructor]] static void InstallEndReport() { FinalProc = ReportEnd; }

// Standard input closed (a read is run-time stop 104) and Output out of
// the way, as after the linked grader's setup.
static void HandOverStandardFiles() {
  BindText(Input, "Input.Txt");
  if (Input.State == TextReading) CloseText(Input);
  BindText(Output, "/dev/null");
  OpenWrite(Output);
  CheckIO();
}

void Init(int32_t& n) {
  // The linked grader's setup replaces the program's exit handler.
  if (InitAsked == 0) ExitProc = nullptr;
  const bool first = InitAsked == 0;
  InitAsked = 1;
  Reply reply;
  Ask("init\n", 5, ReplyNumber, reply);
  if (first) HandOverStandardFiles();
  n = reply.First;
}

void Test(int32_t i, int32_t j, int32_t& x, int32_t& y) {
  char line[Protocol::RequestMax];
  char* at = PutWord(line, "test ");
  at = PutNumber(at, i);
  *at++ = ' ';
  at = PutNumber(at, j);
  *at++ = '\n';
  Reply reply;
  Ask(line, static_cast<int32_t>(at - line), ReplyPair, reply);
  x = reply.First;
  y = reply.Second;
}

void Result(int32_t i) {
  char line[Protocol::RequestMax];
  char* at = PutWord(line, "result ");
  at = PutNumber(at, i);
  *at++ = '\n';
  Reply reply;
  Ask(line, static_cast<int32_t>(at - line), ReplyOk, reply);
}
