/* The grader stub for C solutions: Init, Test and Result become one-line
 * requests to the interactor, which referees the run in its own process.
 * Replies come on file descriptor 3, requests go out on 4.
 *
 * (In the copies that judge export puts into contest packages, the channel
 * is where CMS and Kattis put it: see Channel.)
 *
 * The end of the program is reported too: a normal end with its exit code
 * ("end CODE"), a fatal signal as run-time error 217 ("stop 217"), a user
 * break as "end 255". The interactor's last reply, "exit CODE [HEX]", says
 * what the program prints and the code it ends with. */
#define _DEFAULT_SOURCE
#include "grader.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Where the channel is; judge export sets it in the copies it ships. The
 * kit's judge gives it on file descriptors 3 and 4. In a CMS package, two
 * arguments name the FIFOs, replies from the first and requests to the
 * second, opened in that order; without them, and always in a Kattis or
 * DOMjudge package (whatever arguments the judgehost adds), standard input
 * and output carry it, and the program's own standard output goes to
 * standard error. */
enum { KitChannel, CmsChannel, StandardChannel };
static const int Channel = KitChannel;
static int ReplyFd = 3;
static int RequestFd = 4;
enum { FatalErrorCode = 217, StubFailureCode = 99 };
/* The most bytes the final reply's HEX carries, and the longest reply with
 * its LF: "exit 255 " and that HEX. */
enum { ExitTextMax = 192, ReplyMax = 9 + 2 * ExitTextMax + 1 };

/* Replies are short but for the final one, whose HEX carries a message. */
static char Replies[4096];
static size_t ReplyStart;
static size_t ReplyEnd;

/* Set once the final exchange has begun: a signal then only ends. */
static volatile sig_atomic_t Finishing;
/* The kind of reply a request still waits for: a signal can end the
 * program meanwhile, and that reply then comes first. */
enum { NoReply, NumberReply, PairReply, OkReply };
static volatile sig_atomic_t Due;
/* What the program prints for its own run-time stop, when that stands. */
static const char *OwnStopMessage;

/* Whether all the bytes were written. */
static int WriteAll(int fd, const char *bytes, size_t length) {
  while (length > 0) {
    ssize_t done = write(fd, bytes, length);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return 0;
    bytes += done;
    length -= (size_t)done;
  }
  return 1;
}

static void Say(const char *text) { (void)WriteAll(STDERR_FILENO, text, strlen(text)); }

static void FailWith(const char *what, const char *detail) {
  Say("grader stub: ");
  Say(what);
  Say(detail);
  Say("\n");
  _exit(StubFailureCode);
}

static void Fail(const char *what) { FailWith(what, ""); }

static void Send(const char *line, size_t length) {
  if (!WriteAll(RequestFd, line, length)) Fail("the interactor closed the request channel");
}

/* The next reply line, its LF replaced by NUL. */
static char *NextLine(void) {
  for (;;) {
    char *lf = memchr(Replies + ReplyStart, '\n', ReplyEnd - ReplyStart);
    if (lf != NULL) {
      char *line = Replies + ReplyStart;
      if (memchr(line, '\0', (size_t)(lf - line)) != NULL) Fail("a NUL byte in a reply");
      if (lf - line >= ReplyMax) Fail("a reply longer than any the interactor sends");
      *lf = '\0';
      ReplyStart = (size_t)(lf - Replies) + 1;
      return line;
    }
    if (ReplyStart > 0) {
      memmove(Replies, Replies + ReplyStart, ReplyEnd - ReplyStart);
      ReplyEnd -= ReplyStart;
      ReplyStart = 0;
    }
    if (ReplyEnd >= ReplyMax) Fail("a reply longer than any the interactor sends");
    ssize_t got = read(ReplyFd, Replies + ReplyEnd, sizeof Replies - ReplyEnd);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) Fail("the interactor closed the reply channel");
    ReplyEnd += (size_t)got;
  }
}

/* Reads a decimal number at *at and moves past it; 0 when there is none. */
static int ReadNumber(const char **at, int32_t *value) {
  const char *p = *at;
  int negative = *p == '-';
  if (negative) p++;
  if (*p < '0' || *p > '9') return 0;
  int64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    if (v > 2147483648LL) return 0;
    p++;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return 0;
  *value = (int32_t)v;
  *at = p;
  return 1;
}

/* An answer of a test, the digit 0 or 1, at *at; moves past it. */
static int ReadAnswer(const char **at, int32_t *value) {
  if (**at != '0' && **at != '1') return 0;
  *value = *(*at)++ - '0';
  return 1;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

static int IsExit(const char *line) { return strncmp(line, "exit ", 5) == 0; }

/* The final reply: the bytes of HEX go to standard output after whatever
 * the program wrote itself, and the process ends with CODE. When the reply
 * lets the program's own run-time stop stand (its code, no bytes), the
 * program prints its stop message, as one linked with the grader does. */
static void Exit(char *line, int flush_stdio) {
  const char *at = line + 5;
  int32_t code = 0;
  if (!ReadNumber(&at, &code) || code < 0 || code > 255) Fail("a malformed final reply");
  size_t length = 0;
  if (*at == ' ') {
    if (at[1] == '\0') Fail("a malformed final reply");
    for (at++; at[0] != '\0'; at += 2) {
      int high = HexDigit(at[0]);
      int low = at[1] == '\0' ? -1 : HexDigit(at[1]);
      if (high < 0 || low < 0 || length == ExitTextMax) Fail("a malformed final reply");
      line[length++] = (char)(high * 16 + low);
    }
  } else if (*at != '\0') {
    Fail("a malformed final reply");
  }
  if (flush_stdio) fflush(NULL);
  if (length == 0 && code == FatalErrorCode && OwnStopMessage != NULL) {
    (void)WriteAll(STDOUT_FILENO, OwnStopMessage, strlen(OwnStopMessage));
  }
  (void)WriteAll(STDOUT_FILENO, line, length);
  _exit(code & 0xFF);
}

static void Unexpected(const char *line) { FailWith("unexpected reply: ", line); }

/* Whether the line is a reply of the kind, its numbers into a and b. */
static int IsReply(int kind, const char *line, int32_t *a, int32_t *b) {
  const char *at = line;
  switch (kind) {
    case NumberReply:
      return ReadNumber(&at, a) && *at == '\0';
    case PairReply:
      return ReadAnswer(&at, a) && *at++ == ' ' && ReadAnswer(&at, b) && *at == '\0';
    case OkReply:
      return strcmp(line, "ok") == 0;
  }
  return 0;
}

/* The reply of the kind to the request just sent; the final one ends. */
static void Receive(int kind, int32_t *a, int32_t *b) {
  char *line = NextLine();
  Due = NoReply;
  if (IsExit(line)) {
    Finishing = 1;
    Exit(line, 1);
  }
  if (!IsReply(kind, line, a, b)) Unexpected(line);
}

/* Sends the request: word, then the first count of the numbers a and b,
 * each after a blank, then LF; its reply is of the kind. */
static void Request(const char *word, int count, int32_t a, int32_t b, int kind) {
  char line[32];
  size_t length = strlen(word);
  memcpy(line, word, length);
  for (int k = 0; k < count; k++) {
    int64_t v = k == 0 ? a : b;
    char digits[12];
    int n = 0;
    int negative = v < 0;
    if (negative) v = -v;
    do {
      digits[n++] = (char)('0' + v % 10);
      v /= 10;
    } while (v > 0);
    line[length++] = ' ';
    if (negative) line[length++] = '-';
    while (n > 0) line[length++] = digits[--n];
  }
  line[length++] = '\n';
  Due = kind;
  Send(line, length);
}

/* Reports how the program ended and carries out the final reply. */
static void EndSession(const char *request, size_t length, int flush_stdio) {
  Finishing = 1;
  const int due = Due;
  if (flush_stdio) fflush(NULL);
  /* Sent even when refused: an interactor gone may have left its exit. */
  (void)WriteAll(RequestFd, request, length);
  char *line = NextLine();
  if (due != NoReply && !IsExit(line)) {
    /* A signal came while a call waited: the call's reply comes first. */
    int32_t a = 0, b = 0;
    if (!IsReply(due, line, &a, &b)) Unexpected(line);
    line = NextLine();
  }
  if (!IsExit(line)) Unexpected(line);
  Exit(line, flush_stdio);
}

static void ReportEnd(int status, void *unused) {
  (void)unused;
  if (Finishing) return;
  char line[16];
  int length = snprintf(line, sizeof line, "end %d\n", status & 0xFF);
  EndSession(line, (size_t)length, 1);
}

static const struct {
  int number;
  const char *said;          /* on standard error */
  const char *stop_message;  /* on standard output */
} FatalSignals[] = {
    {SIGSEGV, "grader stub: SIGSEGV (segmentation fault), run-time error 217\n",
     "Runtime error 217 at SIGSEGV.\r\n"},
    {SIGBUS, "grader stub: SIGBUS (bus error), run-time error 217\n",
     "Runtime error 217 at SIGBUS.\r\n"},
    {SIGFPE, "grader stub: SIGFPE (arithmetic exception), run-time error 217\n",
     "Runtime error 217 at SIGFPE.\r\n"},
    {SIGILL, "grader stub: SIGILL (illegal instruction), run-time error 217\n",
     "Runtime error 217 at SIGILL.\r\n"},
    {SIGABRT, "grader stub: SIGABRT (aborted), run-time error 217\n",
     "Runtime error 217 at SIGABRT.\r\n"},
};

/* Only async-signal-safe calls from here on: write, read, _exit. */
static void OnFatalSignal(int number) {
  if (Finishing) _exit(128 + number);
  for (size_t k = 0; k < sizeof FatalSignals / sizeof FatalSignals[0]; k++) {
    if (FatalSignals[k].number != number) continue;
    Say(FatalSignals[k].said);
    OwnStopMessage = FatalSignals[k].stop_message;
  }
  static const char stop[] = "stop 217\n";
  EndSession(stop, sizeof stop - 1, 0);
}

static void OnUserBreak(int number) {
  if (Finishing) _exit(128 + number);
  static const char end[] = "end 255\n";
  EndSession(end, sizeof end - 1, 0);
}

/* A stack overflow is a SIGSEGV with no stack left to handle it on. */
static char SignalStack[64 * 1024];

static void CatchSignals(void) {
  stack_t stack;
  memset(&stack, 0, sizeof stack);
  stack.ss_sp = SignalStack;
  stack.ss_size = sizeof SignalStack;
  sigaltstack(&stack, NULL);

  struct sigaction action;
  memset(&action, 0, sizeof action);
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK;
  action.sa_handler = OnFatalSignal;
  for (size_t k = 0; k < sizeof FatalSignals / sizeof FatalSignals[0]; k++) {
    sigaction(FatalSignals[k].number, &action, NULL);
  }
  action.sa_handler = OnUserBreak;
  sigaction(SIGINT, &action, NULL);
}

/* Whether the channel is there; "" when it is, else what is missing. */
static const char *OpenChannel(int argc, char **argv) {
  if (Channel == KitChannel) {
    if (fcntl(ReplyFd, F_GETFD) != -1 && fcntl(RequestFd, F_GETFD) != -1) return "";
    return "no interactor on file descriptors 3 and 4 (run it with judge --isolate)";
  }
  if (Channel == CmsChannel && argc >= 3) {
    ReplyFd = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (ReplyFd < 0) return "cannot open the interactor's reply channel";
    RequestFd = open(argv[2], O_WRONLY | O_CLOEXEC);
    return RequestFd < 0 ? "cannot open the interactor's request channel" : "";
  }
  ReplyFd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  RequestFd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  int null = open("/dev/null", O_RDONLY);
  if (ReplyFd < 0 || RequestFd < 0 || null < 0 || dup2(null, STDIN_FILENO) < 0 ||
      dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    return "no interactor on standard input and output";
  }
  close(null);
  return "";
}

/* Runs before the solution's main, with its arguments (as glibc passes
 * them to constructors). */
__attribute__((constructor)) static void StartStub(int argc, char **argv) {
  const char *missing = OpenChannel(argc, argv);
  if (missing[0] != '\0') Fail(missing);
  on_exit(ReportEnd, NULL);
  CatchSignals();
}

void Init(int32_t *n) {
  Request("init", 0, 0, 0, NumberReply);
  Receive(NumberReply, n, NULL);
}

void Test(int32_t i, int32_t j, int32_t *x, int32_t *y) {
  Request("test", 2, i, j, PairReply);
  Receive(PairReply, x, y);
}

void Result(int32_t i) {
  Request("result", 1, i, 0, OkReply);
  Receive(OkReply, NULL, NULL);
}
