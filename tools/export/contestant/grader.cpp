// grader.cpp: a local grader of the suspects task, for trying your
// solution on your own machine. It is not the judge's grader, but it keeps
// the same rules and gives the robbers the same answers, so that a run on
// the sample goes as the statement shows it.
//
// Build your solution with it instead of stub.cpp (compile_cpp.sh does
// this):
//   g++ -std=gnu++17 -O2 -pipe -o suspects grader.cpp suspects.cpp
// and run it on a test, read from standard input or from a file:
//   ./suspects < sample.txt
//   ./suspects sample.txt calls.txt    also writes every call into calls.txt
// It prints the verdict and the number of Test calls on standard output,
// and ends with your program's exit code.
//
// A test is N on its first line, then one line per suspect, 1 to N:
// 1 honest, 0 robber.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "grader/rules.h"
#include "grader.h"

namespace {

using namespace Grader;

int32_t N;
uint8_t Kind[MaxSuspects + 1];
bool Named[MaxSuspects + 1];
int32_t RobbersLeft;
bool InitDone, ResultDone;
int32_t TestCalls;
FILE* Calls;  // or nullptr

// The judge's generator: a linear congruential step over a 32-bit state,
// seeded with N at Init.
uint32_t Seed;

int32_t Draw() {
  Seed = Seed * 134775813u + 1u;
  return static_cast<int32_t>((static_cast<uint64_t>(Seed) * 2) >> 32);
}

[[noreturn]] void End(bool passed, const char* why, int code) {
  if (passed) {
    std::printf("Test is passed!\n");
  } else {
    std::printf("Test is not passed... (%s)\n", why);
  }
  std::printf("Test calls: %d\n", static_cast<int>(TestCalls));
  if (Calls != nullptr) std::fclose(Calls);
  std::fflush(stdout);
  std::exit(code);
}

// A call the grader refuses ends the run, not passed; why names the call.
[[noreturn]] void Refuse(const char* format, int32_t a = 0, int32_t b = 0, int32_t c = 0,
                         int32_t d = 0) {
  char why[128];
  std::snprintf(why, sizeof why, format, static_cast<int>(a), static_cast<int>(b), static_cast<int>(c),
                static_cast<int>(d));
  End(false, why, 0);
}

void Log(const char* format, int32_t a, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
  if (Calls != nullptr) std::fprintf(Calls, format, a, b, c, d);
}

bool IsSuspect(int32_t i) { return i >= 1 && i <= N; }

int32_t Says(int32_t from, int32_t about) {
  return Kind[from] == KindHonest ? Kind[about] : Draw();
}

[[noreturn]] void BadTest(const char* why) {
  std::fprintf(stderr, "grader: the test is not valid: %s\n", why);
  std::exit(1);
}

void ReadTest(FILE* test) {
  int value = 0;
  if (std::fscanf(test, "%d", &value) != 1 || !IsSuspectCount(value)) {
    char why[64];
    std::snprintf(why, sizeof why, "N must come first, 1 to %d", static_cast<int>(MaxSuspects));
    BadTest(why);
  }
  N = value;
  int32_t robbers = 0;
  for (int32_t i = 1; i <= N; i++) {
    if (std::fscanf(test, "%d", &value) != 1 || !IsKind(KindOf(value))) {
      BadTest("every suspect needs a line of its own, 1 honest or 0 robber");
    }
    Kind[i] = KindOf(value);
    robbers += Kind[i] == KindRobber;
  }
  if (TooManyRobbers(robbers, N)) BadTest("the robbers must be fewer than half of N");
  RobbersLeft = robbers;
}

}  // namespace

void Init(int32_t& n) {
  if (!InitDone) Seed = static_cast<uint32_t>(N);
  Log("Init(%d)\n", N);
  if (ResultDone) Refuse("Init after Result");
  if (InitDone) Refuse("Init called twice");
  InitDone = true;
  n = N;
}

void Test(int32_t i, int32_t j, int32_t& x, int32_t& y) {
  if (!InitDone) Refuse("Test or Result before Init");
  if (i == j) Refuse("Test(%d,%d): the same suspect twice", i, j);
  if (!IsSuspect(i) || !IsSuspect(j)) {
    Refuse("Test(%d,%d): suspect %d is not in 1..%d", i, j, IsSuspect(i) ? j : i, N);
  }
  if (ResultDone) Refuse("Test after Result");
  TestCalls++;
  int32_t says_i = Says(i, j);  // x is drawn before y
  int32_t says_j = Says(j, i);
  Log("Test(%d,%d,%d,%d)\n", i, j, says_i, says_j);
  if (TestCalls > MaxTests) Refuse("more than %d Test calls", MaxTests);
  x = says_i;
  y = says_j;
}

void Result(int32_t i) {
  if (!InitDone) Refuse("Test or Result before Init");
  Log("Result(%d)\n", i);
  if (!IsSuspect(i)) Refuse("Result(%d): suspect %d is not in 1..%d", i, i, N);
  ResultDone = true;
  if (Kind[i] == KindHonest) Refuse("Result(%d): suspect %d is honest", i, i);
  if (Named[i]) Refuse("Result(%d) named twice", i);
  Named[i] = true;
  RobbersLeft--;
}

void Stop(int16_t code) {
  if (code != 0) End(false, "the solution ended with an exit code other than 0", code);
  if (!InitDone) End(false, "the solution never called Init", 0);
  End(RobbersLeft == 0, "a robber was not named", 0);
}

int main(int argc, char** argv) {
  FILE* test = argc >= 2 ? std::fopen(argv[1], "r") : stdin;
  if (test == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  ReadTest(test);
  if (argc >= 3 && (Calls = std::fopen(argv[2], "w")) == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  MainProgram();
  Stop(0);
}
