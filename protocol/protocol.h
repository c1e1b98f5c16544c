// The line protocol between the interactor and the stub in a solution's
// process: one request line from the solution, one reply line back, plain
// ASCII ended by LF. The README shows an exchange; these are its limits and
// the exit codes its two ends use when the other end fails.
#ifndef SUSPECTS_INTERACTOR_PROTOCOL_H
#define SUSPECTS_INTERACTOR_PROTOCOL_H

#include <cstdint>

namespace Protocol {

// Each constant inline, so that a stub that carries this header inlined is
// not warned of those it leaves unused.

// The longest request, its LF included ("result -2147483648" is 18).
inline constexpr int32_t RequestMax = 31;

// What an exit reply carries for the solution's standard output: the
// grader's refusal line before Init and a run-time stop message, as hex.
inline constexpr int32_t ExitTextMax = 192;
// "exit 255 " + two hex digits a byte + LF.
inline constexpr int32_t ReplyMax = 9 + 2 * ExitTextMax + 1;

// The interactor's exit code when the solution's side failed (gone, wrong
// bytes, silent past the time limit), and when it ended or closed its
// channel without sending a single byte, as a solution linked with the
// grader instead of the stub does.
inline constexpr int SolutionFailedExit = 99;
inline constexpr int SolutionSilentExit = 98;

// What the interactor program says on standard error, with the code, when
// the solution's side ended with "stop CODE".
inline constexpr const char* StopSaid = "interactor: the solution stopped: run-time error ";

// The stub's exit code when there is no interactor or it failed.
inline constexpr int StubFailedExit = 99;

}  // namespace Protocol

#endif
