// interactor [--time-limit SECONDS] FROM TO
//
// The grader as a program of its own, for one solution built with the
// grader stub: requests come from the path FROM, replies go to the path TO
// (FIFOs, or /dev/fd/N for inherited pipes). It works in the current
// folder. SECONDS (default 60, 0 for none) bounds the whole interaction in
// wall time. Exit codes as in interactor/interactor.h; when the solution's
// side failed, or ended in a run-time stop, standard error says how.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interactor/channel.h"
#include "interactor/interactor.h"
#include "protocol/line_text.h"
#include "protocol/protocol.h"
#include "runtime/runtime.h"

static const char Usage[] = "usage: interactor [--time-limit SECONDS] FROM TO";

static const char Help[] =
    "Usage: interactor [--time-limit SECONDS] FROM TO\n"
    "\n"
    "The grader as a program of its own: it referees one solution built with\n"
    "grader_stub (or a stub of its language) that runs in another process.\n"
    "Requests come from the path FROM, replies go to the path TO (FIFOs, or\n"
    "/dev/fd/N for inherited pipes; TO is opened first). It works in the\n"
    "current folder: it reads Input.Txt and writes Output.Txt and Result.Txt,\n"
    "as the linked grader does. judge --isolate starts it for each test.\n"
    "\n"
    "Options:\n"
    "  --time-limit SECONDS  bound on the whole interaction in wall time\n"
    "                        (default 60, 0 for none)\n"
    "  -h, --help            this text\n"
    "\n"
    "Exit status: 0 the verdict was reached (passed or not); 99 the\n"
    "solution's side failed (standard error says how); 98 the same without a\n"
    "single request from it; 2 a usage error or a path that cannot be opened;\n"
    "255 a user break; another number, its own run-time stop (message on\n"
    "standard output).\n";

// On standard error: how the solution's side failed; that it ended with a
// run-time stop (its exit code alone would not tell a stop with code 0
// from a normal end); or, when the run was not passed and ended on a Test
// request, that call, which the grader's log does not hold when it
// refused it.
static void SayHowTheRunEnded(const InteractorOutcome& outcome) {
  if (outcome.Solution != SolutionFinished) {
    WriteErrorLine("interactor: the solution's side failed: ", outcome.Reason);
  } else if (outcome.StopCode >= 0) {
    char code[8];
    snprintf(code, sizeof code, "%d", outcome.StopCode);
    WriteErrorLine(Protocol::StopSaid, code);
  } else if (outcome.Passed == 0 && outcome.LastWasTest != 0) {
    char call[40];
    char* at = Protocol::PutWord(call, "Test(");
    at = Protocol::PutNumber(at, outcome.LastTestI);
    *at++ = ',';
    at = Protocol::PutNumber(at, outcome.LastTestJ);
    *at++ = ')';
    *at = '\0';
    WriteErrorLine("interactor: the last call: ", call);
  }
}

// Seconds as a decimal fraction, at most a day; -1 when malformed.
static int32_t Milliseconds(const char* text) {
  char* end = nullptr;
  double seconds = strtod(text, &end);
  if (end == text || *end != '\0' || !(seconds >= 0 && seconds <= 86400)) return -1;
  return static_cast<int32_t>(seconds * 1000 + 0.5);
}

int main(int argc, char** argv) {
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    return fputs(Help, stdout) >= 0 && fflush(stdout) == 0 ? 0 : 1;
  }
  int32_t limit = 60 * 1000;
  int first = 1;
  if (argc > 1 && strcmp(argv[1], "--time-limit") == 0) {
    limit = argc > 2 ? Milliseconds(argv[2]) : -1;
    first = 3;
  }
  if (limit < 0 || argc - first != 2) {
    WriteErrorLine(Usage);
    return 2;
  }
  StartProgram();
  ArmTimeLimit(limit);
  InteractorEnded = SayHowTheRunEnded;
  ServeSolutionAt(argv[first], argv[first + 1]);
}
