// The stub's session with the interactor: one request, one reply; the end
// of the program reported, and the interactor's last word turned into the
// program's own end (its exit code, and what it prints).
#include "grader_stub/stub_private.h"
#include "protocol/line_text.h"
#include "runtime/runtime.h"

namespace Stub {

enum : uint8_t { LinkUnchecked, LinkOpen, LinkBroken };
static uint8_t LinkState;
// A request went out and its reply is still to come (a break can end the
// program meanwhile).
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
  Awaiting = 0;
  return ReceiveLine(line, length) && Protocol::ParseReply(line, length, expected, reply);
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
  Awaiting = 1;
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
// the exit reply into Last.
static bool ReportOwnEnd(int32_t code) {
  if (Awaiting) {
    // A break came while a reply was due: that reply comes first.
    Reply pending;
    if (ReceiveReply(ReplyExit, pending) && pending.Kind == ReplyExit) {
      Last = pending;
      return true;
    }
  }
  char line[16];
  char* at = Protocol::PutWord(line, ErrorAddr.Known ? "stop " : "end ");
  at = Protocol::PutNumber(at, code);
  *at++ = '\n';
  LinkSend(line, static_cast<int32_t>(at - line));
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
