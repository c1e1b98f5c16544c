// The grader's rules of a test, written once for the grader and for the
// tools around it: the limits, the files, the kinds of "Input.Txt" and the
// checks the setup makes of them. Its texts are in grader/messages.h.
#ifndef SUSPECTS_GRADER_RULES_H
#define SUSPECTS_GRADER_RULES_H

#include <cstdint>

namespace Grader {

constexpr int32_t MaxSuspects = 10000;
constexpr int32_t MaxTests = 20000;  // Test calls in one run

constexpr char InputFileName[] = "Input.Txt";
constexpr char LogFileName[] = "Output.Txt";
constexpr char ResultFileName[] = "Result.Txt";

// The kinds of "Input.Txt": one value per line after N.
constexpr uint8_t KindRobber = 0;
constexpr uint8_t KindHonest = 1;

constexpr bool IsSuspectCount(int32_t n) { return n >= 1 && n <= MaxSuspects; }

// A kind keeps the low 8 bits of its value: 256 is a robber, 257 honest.
constexpr uint8_t KindOf(int32_t value) { return static_cast<uint8_t>(value); }

constexpr bool IsKind(uint8_t kind) { return kind == KindRobber || kind == KindHonest; }

// Fewer robbers than half of N, the half exact for odd N.
constexpr bool TooManyRobbers(int32_t robbers, int32_t n) { return 2 * robbers >= n; }

}  // namespace Grader

#endif
