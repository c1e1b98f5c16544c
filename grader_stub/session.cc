// The stub's session with the interactor: one request, one reply; the end
// of the program reported, and the interactor's last word turned into the
// program's own end (its exit code, and what it prints).
#include "grader_stub/stub_private.h"
#include "protocol/line_text.h"
#include "runtime/runtime.h"

namespace Stub {

enum : uint8_t { LinkUnchecked, LinkOpen, LinkBroken };
static uint8_t LinkState;
// The kind of reply a request still waits for, 0 when none: a break can
// end the program meanwhile, and that reply then comes first.
static uint8_t Awaiting;
// The interactor's exit reply, once it came.
static Reply Last;
static uint8_t HaveLast;

// Replies not taken yet are Received[Start..End).
static uint8_t Received[Protocol::ReplyMax];
static int32_t Start;
static int32_t End;

static const char NoInteractor[] =
    "grader stub: no interactor on file descriptors 3 and 4 (run it with judge --isolate)\n";
static const char NoReply[] =
    "grader stub: the interactor ended the session without a proper reply\n";

// The program cannot go on: the stub says why and ends with its own code.
[[noreturn]] static void Broken(const char* message) {
  LinkState = LinkBroken;
  WriteStandardError(message);
  Stop(Protocol::StubFailedExit);
}

static bool Connected() {
  if (LinkState == LinkUnchecked) LinkState = LinkPresent() ? LinkOpen : LinkBroken;
  return LinkState == LinkOpen;
}

// The next line from the interactor, without its LF; false when there is
// none (the stream ended, or a line too long for any reply).
static bool ReceiveLine(const uint8_t*& line, int32_t& length) {
  if (Start == End) Start = End = 0;
  for (int32_t scanned = Start;;) {
    for (; scanned < End; scanned++) {
      if (Received[scanned] != '\n') continue;
      line = Received + Start;
      length = scanned - Start;
      Start = scanned + 1;
      return true;
    }
    if (Start > 0) {
      for (int32_t i = Start; i < End; i++) Received[i - Start] = Received[i];
      End -= Start;
      scanned -= Start;
      Start = 0;
    }
    if (End == Protocol::ReplyMax) return false;
    int32_t got = LinkReceive(Received + End, Protocol::ReplyMax - End);
    if (got <= 0) return false;
    End += got;
  }
}

static bool ReceiveReply(ReplyKind expected, Reply& reply) {
  const uint8_t* line = nullptr;
  int32_t length = 0;
  if (!ReceiveLine(line, length)) return false;
  Awaiting = 0;
  return Protocol::ParseReply(line, length, expected, reply);
}

// The grader's own stop, as the interactor reports it: a refusal (code 0)
// skips the program's exit handlers as the grader's error stop does; a
// run-time stop runs them as a stop at a location.
[[noreturn]] static void EndAsTold() {
  HaveLast = 1;
  if (Last.First == 0) {
    ExitProc = nullptr;
    Stop(0);
  }
  CodeLocation somewhere{1, 0, 0};
  RunTimeStopAt(static_cast<int16_t>(Last.First), somewhere);
}

void Ask(const char* line, int32_t length, ReplyKind expected, Reply& reply) {
  if (LinkState == LinkBroken) Stop(Protocol::StubFailedExit);
  if (!Connected()) Broken(NoInteractor);
  Awaiting = expected;
  // A refused send still has its reply waiting: the interactor may have
  // answered with its exit and gone.
  LinkSend(line, length);
  if (!ReceiveReply(expected, reply)) {
    Broken(NoReply);
  }
  if (reply.Kind == ReplyExit) {
    Last = reply;
    EndAsTold();
  }
}

// Sends "end CODE" or "stop CODE" for the program's own ending and takes
// the exit reply into Last; false on any other reply.
static bool ReportOwnEnd(int32_t code) {
  const auto due = static_cast<ReplyKind>(Awaiting);
  char line[16];
  char* at = Protocol::PutWord(line, ErrorAddr.Known ? "stop " : "end ");
  at = Protocol::PutNumber(at, code);
  *at++ = '\n';
  // Sent even when refused: an interactor gone may have left its exit.
  LinkSend(line, static_cast<int32_t>(at - line));
  if (due != 0) {
    // A break came while a call waited: the call's reply comes first, and
    // may be the exit.
    Reply pending;
    if (!ReceiveReply(due, pending)) return false;
    if (pending.Kind == ReplyExit) {
      Last = pending;
      return true;
    }
  }
  return ReceiveReply(ReplyExit, Last) && Last.Kind == ReplyExit;
}

// At the end, a broken session ends the program with the stub's code.
static void EndBroken(const char* message) {
  if (message != nullptr) WriteStandardError(message);
  LinkState = LinkBroken;
  ExitCode = Protocol::StubFailedExit;
  ErrorAddr.Known = 0;
}

void ReportEnd() {
  if (LinkState == LinkBroken) return EndBroken(nullptr);
  const int32_t code = static_cast<uint16_t>(ExitCode) & 0xFF;
  if (!HaveLast) {
    if (!Connected()) return EndBroken(NoInteractor);
    if (!ReportOwnEnd(code)) return EndBroken(NoReply);
    // The program's own ending stands, with its own stop message.
    if (Last.First == code && Last.TextLength == 0) return;
  }
  WriteStandardOutput(Last.Text, Last.TextLength);
  ExitCode = static_cast<int16_t>(Last.First);
  ErrorAddr.Known = 0;
}

}  // namespace Stub
