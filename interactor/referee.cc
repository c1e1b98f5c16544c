// The interactor's road through one run: requests read and handed to the
// grader's Init, Test and Result, one reply written for each, and the end
// of the run, however it comes, turned into the final reply.
#include <cstdint>

#include "grader/grader.h"
#include "grader/grader_private.h"
#include "interactor/channel.h"
#include "interactor/interactor.h"
#include "protocol/line_text.h"
#include "protocol/protocol.h"
#include "interactor/request_reader.h"
#include "runtime/runtime.h"

using Protocol::PutNumber;
using Protocol::PutWord;

InteractorHook InteractorEnded;

static int32_t FromSolution = -1;
static int32_t ToSolution = -1;
static RequestReader Reader;
static uint8_t HeardAnything;
static int32_t Requests;

// The ending the interactor asked the runtime for: the solution's end or
// stop, or its side failing. A different ending is the grader's own (an
// error stop refusing a call, a run-time stop) or a user break.
enum : uint8_t { EndingNone, EndingEnd, EndingStop, EndingFailed };
static uint8_t Ending;
static int16_t EndingCode;
static CodeLocation EndingAt;

static uint8_t LastWasTest;
static int32_t LastTestI;
static int32_t LastTestJ;

static uint8_t SolutionState = SolutionFinished;
static const char* FailureReason = "";

[[noreturn]] static void RequestEnding(uint8_t ending, int32_t code) {
  DisarmTimeLimit();
  Ending = ending;
  EndingCode = static_cast<int16_t>(code);
  if (ending == EndingEnd) Stop(EndingCode);
  EndingAt = LocationOf(__FILE__, __LINE__);
  RunTimeStopAt(EndingCode, EndingAt);
}

// The solution's side failed: the run ends not passed, as after a run-time
// stop of the solution. Before Init the grader has no end-of-run handler
// yet, so it is installed here to write the verdict.
[[noreturn]] static void SolutionSideFailed(const char* reason) {
  bool silent = !HeardAnything;
  SolutionState = silent ? SolutionSilent : SolutionFailed;
  FailureReason = reason;
  if (ExitProc == nullptr) ExitProc = Grader::Finish;
  RequestEnding(EndingFailed,
                silent ? Protocol::SolutionSilentExit : Protocol::SolutionFailedExit);
}

// ---- Requests ----------------------------------------------------------------

static void Receive() {
  int32_t room = 0;
  uint8_t* space = ReaderSpace(Reader, room);
  int32_t got = ChannelRead(FromSolution, space, room);
  if (got > 0) {
    HeardAnything = 1;
    ReaderReceived(Reader, got);
    // A break that came with the bytes ends the run now, before the
    // request could start the end of the run and meet the break there.
    CheckBreak();
    return;
  }
  if (got == ChannelTimedOut) SolutionSideFailed("no request within the time limit");
  if (got == ChannelFailed) SolutionSideFailed("its request channel failed");
  if (!HeardAnything) {
    SolutionSideFailed("it ended without a single request (built with grader, not grader_stub?)");
  }
  if (ReaderHoldsPartLine(Reader)) SolutionSideFailed("it ended in the middle of a request");
  SolutionSideFailed("it closed its request channel before its end");
}

static Request NextRequest() {
  Request request{};
  for (;;) {
    switch (TakeRequest(Reader, request)) {
      case ReaderRequest:
        Requests++;
        return request;
      case ReaderTooLong:
        SolutionSideFailed("a request line longer than 31 bytes");
      case ReaderMalformed:
        SolutionSideFailed("a line that is no request");
      case ReaderNeedBytes:
        Receive();
        break;
    }
  }
}

// ---- Replies -----------------------------------------------------------------

static void SendReply(const char* begin, const char* end) {
  int32_t result = ChannelWrite(ToSolution, begin, static_cast<int32_t>(end - begin));
  if (result == ChannelTimedOut) SolutionSideFailed("it read no reply within the time limit");
  if (result != 0) SolutionSideFailed("it closed its reply channel");
}

static void Serve(const Request& request) {
  char reply[24];
  char* at = reply;
  LastWasTest = request.Kind == RequestTest;
  LastTestI = request.First;
  LastTestJ = request.Second;
  switch (request.Kind) {
    case RequestInit: {
      int32_t n = 0;
      Init(n);
      at = PutNumber(at, n);
      break;
    }
    case RequestTest: {
      int32_t x = 0;
      int32_t y = 0;
      Test(request.First, request.Second, x, y);
      at = PutNumber(at, x);
      *at++ = ' ';
      at = PutNumber(at, y);
      break;
    }
    case RequestResult:
      Result(request.First);
      at = PutWord(at, "ok");
      break;
    case RequestEnd:
      RequestEnding(EndingEnd, request.First);
    case RequestStop:
      RequestEnding(EndingStop, request.First);
  }
  *at++ = '\n';
  SendReply(reply, at);
}

// ---- The end -----------------------------------------------------------------

static bool EndedAsRequested() {
  if (Ending == EndingNone || ExitCode != EndingCode) return false;
  if (Ending == EndingEnd) return ErrorAddr.Known == 0;
  return ErrorAddr.Known == 1 && ErrorAddr.Segment == EndingAt.Segment &&
         ErrorAddr.Offset == EndingAt.Offset;
}

static char* PutHex(char* at, const char* bytes, int32_t count) {
  const char* digits = "0123456789abcdef";
  for (int32_t i = 0; i < count; i++) {
    uint8_t byte = static_cast<uint8_t>(bytes[i]);
    *at++ = digits[byte >> 4];
    *at++ = digits[byte & 15];
  }
  return at;
}

// "exit CODE [HEX]": the solution's side ends with CODE and prints HEX,
// which is what the linked grader would have shown on its standard output:
// the refusal line caught before Init, then the stop message of a run-time
// stop that is not the solution's own.
static void SendExitReply(bool own_stop_of_solution) {
  char text[Protocol::ExitTextMax];
  int32_t count = TakeCaptured(text, Protocol::ExitTextMax - StopMessageLength);
  if (ErrorAddr.Known && !own_stop_of_solution) {
    char message[StopMessageLength + 1];
    FormatStopMessage(message);
    for (int32_t i = 0; i < StopMessageLength; i++) text[count++] = message[i];
  }
  char reply[Protocol::ReplyMax];
  char* at = PutWord(reply, "exit ");
  at = PutNumber(at, static_cast<uint16_t>(ExitCode) & 0xFF);
  if (count > 0) {
    *at++ = ' ';
    at = PutHex(at, text, count);
  }
  *at++ = '\n';
  ChannelWriteLast(ToSolution, reply, static_cast<int32_t>(at - reply));
}

// The runtime's final hook: the grader has written its verdict.
static void ReportEnd() {
  DisarmTimeLimit();
  bool as_requested = EndedAsRequested();
  if (!(as_requested && Ending == EndingFailed)) {
    SendExitReply(as_requested && Ending == EndingStop);
  }
  if (as_requested) {
    // The solution's ending, not a failure of the interactor's own.
    ErrorAddr.Known = 0;
    if (Ending != EndingFailed) ExitCode = 0;
  }
  if (InteractorEnded != nullptr) {
    InteractorOutcome outcome{};
    outcome.VerdictWritten = Grader::WrittenVerdict != Grader::VerdictNone;
    outcome.Passed = Grader::WrittenVerdict == Grader::VerdictPassed;
    outcome.Solution = SolutionState;
    outcome.Reason = FailureReason;
    outcome.Requests = Requests;
    outcome.LastWasTest = LastWasTest;
    outcome.LastTestI = LastTestI;
    outcome.LastTestJ = LastTestJ;
    outcome.StopCode = as_requested && Ending == EndingStop ? EndingCode : -1;
    InteractorEnded(outcome);
  }
}

static void Begin() {
  FinalProc = ReportEnd;
  CaptureOutput();
}

[[noreturn]] static void ServeAll() {
  for (;;) Serve(NextRequest());
}

void ServeSolution(int32_t from_handle, int32_t to_handle) {
  Begin();
  FromSolution = from_handle;
  ToSolution = to_handle;
  ServeAll();
}

static void Open(const char* path, bool for_writing, int32_t& handle) {
  int32_t result = OpenChannel(path, for_writing, handle);
  if (result == ChannelTimedOut) SolutionSideFailed("it did not open its channels in time");
  if (result != 0) {
    WriteErrorLine("interactor: cannot open ", path, LastErrorText());
    FinalProc = nullptr;
    ExitProc = nullptr;
    Stop(2);
  }
}

void ServeSolutionAt(const char* from, const char* to) {
  Begin();
  Open(to, true, ToSolution);
  Open(from, false, FromSolution);
  ServeAll();
}
