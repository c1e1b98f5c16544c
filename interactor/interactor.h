// The interactor: the grader refereeing one solution that runs in another
// process and talks to it over two channels, a request channel it reads and
// a reply channel it writes (protocol/README.md and protocol/protocol.h
// for the lines on them). It is the grader
// library itself, driven by requests instead of calls: the same setup, the
// same answers, checks, log and verdict, in the current folder ("Input.Txt"
// read, "Output.Txt" and "Result.Txt" written).
//
// A program built on it (the interactor's own main, and adaptors for other
// judging systems) does, in this order:
//   1. StartProgram(), the runtime's start-up;
//   2. optionally ArmTimeLimit(ms) (interactor/channel.h), so that a
//      solution that never opens its channels or falls silent cannot hold
//      the interactor;
//   3. optionally sets InteractorEnded, to act on the outcome;
//   4. ServeSolutionAt(from, to) with paths, or ServeSolution(from, to)
//      with handles it already holds.
// Neither returns: the program ends through the runtime's end sequence,
// which writes the verdict, sends the solution its final reply, calls
// InteractorEnded and exits with ExitCode:
//   0                                the verdict was reached (passed or not);
//   Protocol::SolutionFailedExit 99  the solution's side failed (it vanished,
//                                    sent bytes that are no request, or
//                                    stayed silent past the time limit):
//                                    "Test is not passed..." is written;
//   Protocol::SolutionSilentExit 98  the same, without a single byte from it
//                                    (a solution built with the grader
//                                    rather than the stub does this);
//   2                                a channel path that cannot be opened
//                                    (ServeSolutionAt): nothing is written;
//   another number                   a run-time stop of the interactor itself
//                                    (its log could not be written, say), with
//                                    its message on standard output;
//   255                              a user break.
// What the grader would write on standard output (its refusal line before
// Init) never reaches the interactor's standard output: it goes to the
// solution in the final reply, which it prints as its own.
#ifndef SUSPECTS_INTERACTOR_INTERACTOR_H
#define SUSPECTS_INTERACTOR_INTERACTOR_H

#include <cstdint>

// How the solution's side ended.
enum : uint8_t {
  SolutionFinished = 0,  // with end or stop, or refused by the grader
  SolutionFailed = 1,
  SolutionSilent = 2,
};

struct InteractorOutcome {
  uint8_t VerdictWritten;  // "Result.Txt" was written and closed
  uint8_t Passed;          // and says "Test is passed!"
  uint8_t Solution;    // SolutionFinished, SolutionFailed or SolutionSilent
  const char* Reason;  // why its side failed, one ASCII line; "" otherwise
  int32_t Requests;    // requests taken
  // The last Test request taken, for telling a refused call by its
  // arguments: LastTestI and LastTestJ hold them when LastWasTest is 1.
  uint8_t LastWasTest;
  int32_t LastTestI;
  int32_t LastTestJ;
  int16_t StopCode;    // CODE of the solution's "stop CODE" (its run-time stop); -1: none
};

// Called once at the very end, after the final reply, with ExitCode and
// ErrorAddr final. It may change ExitCode, clear ErrorAddr.Known (no stop
// message on standard output then) or end the process itself.
using InteractorHook = void (*)(const InteractorOutcome& outcome);
extern InteractorHook InteractorEnded;

// Opens the reply channel (to) for writing, then the request channel
// (from) for reading, and serves. A path that cannot be opened is a set-up
// error: a line on standard error and exit code 2, nothing written; the
// time limit passing meanwhile is the solution's side failing.
[[noreturn]] void ServeSolutionAt(const char* from, const char* to);
[[noreturn]] void ServeSolution(int32_t from_handle, int32_t to_handle);

#endif
