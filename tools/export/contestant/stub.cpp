// stub.cpp: the solution's side of the suspects grader. It holds no test
// and no grader state: each call of grader.h is one request line to the
// grader, which runs as a separate program, and one reply line back.
//
// Channels: in a CMS package, with two arguments, replies come from the
// FIFO argv[1] and requests go to the FIFO argv[2], opened in that order;
// in a Kattis or DOMjudge package (and in CMS without arguments), replies
// come on standard input and requests go out on standard output, and the
// program's own standard output goes to standard error instead, so that a
// stray print cannot garble the channel.
//
// Requests: "init", "test I J", "result I", and at the end "end CODE". The
// grader's final reply "exit CODE [HEX]" ends the program: the bytes HEX
// (its messages, as the grader would print them) go to standard output,
// and CODE is the exit code.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "grader.h"
#include "protocol/reply_text.h"

namespace {

int Replies = -1;   // read
int Requests = -1;  // write

char Line[Protocol::ReplyMax - 1];  // the last reply, without its LF
size_t LineLength;
char Pending[4096];  // bytes read past the current reply
size_t PendingStart, PendingEnd;

[[noreturn]] void GiveUp(const char* why) {
  std::fprintf(stderr, "grader stub: %s\n", why);
  _exit(Protocol::StubFailedExit);
}

// Where the channel is; the build sets it in each copy. In the kit's own,
// the kit's judge gives it on descriptors 3 (replies) and 4 (requests). In
// a package, as above: the Kattis and DOMjudge copy never looks at its
// arguments, which DOMjudge's judgehost may add to.
enum class Channel { Kit, Cms, StandardStreams };
constexpr Channel TheChannel = Channel::StandardStreams;

void OpenChannels(int argc, char** argv) {
  if (TheChannel == Channel::Kit) {
    Replies = 3;
    Requests = 4;
    if (fcntl(Replies, F_GETFD) < 0 || fcntl(Requests, F_GETFD) < 0) {
      GiveUp("no grader on descriptors 3 and 4 (run it with judge --isolate)");
    }
    return;
  }
  if (TheChannel == Channel::Cms && argc >= 3) {
    Replies = open(argv[1], O_RDONLY);
    if (Replies < 0) GiveUp("cannot open the grader's reply channel");
    Requests = open(argv[2], O_WRONLY);
    if (Requests < 0) GiveUp("cannot open the grader's request channel");
    return;
  }
  Replies = dup(0);
  Requests = dup(1);
  if (Replies < 0 || Requests < 0) GiveUp("no grader on standard input and output");
  int null = open("/dev/null", O_RDONLY);
  if (null < 0 || dup2(null, 0) < 0 || dup2(2, 1) < 0) GiveUp("cannot move standard input and output");
  close(null);
}

void Send(const char* line, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = write(Requests, line + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) GiveUp("the grader is gone");
    done += static_cast<size_t>(n);
  }
}

// Reads one reply line into Line, without its LF.
void Receive() {
  LineLength = 0;
  for (;;) {
    while (PendingStart < PendingEnd) {
      char c = Pending[PendingStart++];
      if (c == '\n') return;
      if (LineLength == sizeof Line) GiveUp("the grader's reply is too long");
      Line[LineLength++] = c;
    }
    ssize_t n = read(Replies, Pending, sizeof Pending);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) GiveUp("the grader is gone");
    PendingStart = 0;
    PendingEnd = static_cast<size_t>(n);
  }
}

// "exit CODE [HEX]": writes the bytes and ends with CODE.
[[noreturn]] void EndAsTold(const Protocol::Reply& reply) {
  for (int32_t done = 0; done < reply.TextLength;) {
    ssize_t n = write(1, reply.Text + done, static_cast<size_t>(reply.TextLength - done));
    if (n <= 0) break;
    done += static_cast<int32_t>(n);
  }
  _exit(reply.First);
}

// One request and its reply of the expected kind; an exit reply ends the
// program here.
Protocol::Reply Ask(const char* line, size_t length, Protocol::ReplyKind expected) {
  Send(line, length);
  Receive();
  Protocol::Reply reply;
  if (!Protocol::ParseReply(reinterpret_cast<const uint8_t*>(Line), static_cast<int32_t>(LineLength),
                            expected, reply)) {
    GiveUp("the grader's reply is malformed");
  }
  if (reply.Kind == Protocol::ReplyExit) EndAsTold(reply);
  return reply;
}

}  // namespace

void Init(int32_t& N) { N = Ask("init\n", 5, Protocol::ReplyNumber).First; }

void Test(int32_t i, int32_t j, int32_t& x, int32_t& y) {
  char line[40];
  int length = std::snprintf(line, sizeof line, "test %d %d\n", static_cast<int>(i), static_cast<int>(j));
  Protocol::Reply reply = Ask(line, static_cast<size_t>(length), Protocol::ReplyPair);
  x = reply.First;
  y = reply.Second;
}

void Result(int32_t i) {
  char line[32];
  int length = std::snprintf(line, sizeof line, "result %d\n", static_cast<int>(i));
  Ask(line, static_cast<size_t>(length), Protocol::ReplyOk);
}

void Stop(int16_t code) {
  char line[32];
  int length = std::snprintf(line, sizeof line, "end %d\n", static_cast<int>(code));
  Ask(line, static_cast<size_t>(length), Protocol::ReplyExit);
  GiveUp("the grader did not end the run");
}

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);  // a grader that is gone shows as a failed write
  OpenChannels(argc, argv);
  MainProgram();
  Stop(0);
}
