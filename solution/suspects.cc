// suspects: the reference solution. It asks about every pair once, then
// searches depth-first, suspect N first and honest before robber, for the
// first assignment of kinds that the answers allow with fewer robbers than
// half of N, and names its robbers.
#include <cstdint>

#include "grader/grader.h"
#include "runtime/runtime.h"

// The largest N whose full survey, N(N - 1)/2 calls, stays within the
// grader's 20000; it also fits the 8-bit level of the search.
constexpr int32_t Capacity = 200;

int32_t N;
// Answer[i][j], i < j: first byte what i says of j, second what j says of i.
uint8_t Answer[Capacity][Capacity][2];
uint8_t Honest[Capacity];  // the kind assumed for each suspect: 1 honest

// Suspects are numbered from 1.
static uint8_t* AnswerAt(int32_t i, int32_t j) { return Answer[i - 1][j - 1]; }
static uint8_t& HonestAt(int32_t i) { return Honest[i - 1]; }

// Names the assumed robbers and ends the run.
[[noreturn]] static void Found() {
  for (int32_t i = 1; i <= N; i++) {
    if (HonestAt(i) == 0) Result(i);
  }
  Stop(0);
}

// A complete assignment: if it has fewer robbers than half of N, the half
// exact for odd N, it is named and the run ends.
static void NameIfFewRobbers() {
  int32_t count = 0;
  for (int32_t i = 1; i <= N; i++) count += 1 - HonestAt(i);
  if (2 * count < N) Found();
}

// Whether suspect k, taken as honest, told the truth about every suspect
// above it. A robber's statements are never compared.
static bool TellsTruth(int32_t k) {
  for (int32_t i = k + 1; i <= N; i++) {
    if (AnswerAt(k, i)[0] != HonestAt(i)) return false;
  }
  return true;
}

// Gives suspect k a kind, honest first, then goes on to suspect k - 1.
static void Search(uint8_t k) {
  if (k == 0) {
    NameIfFewRobbers();
    return;
  }
  HonestAt(k) = 1;
  if (TellsTruth(k)) Search(static_cast<uint8_t>(k - 1));
  HonestAt(k) = 0;
  Search(static_cast<uint8_t>(k - 1));
}

// Asks about every pair once, in ascending order, then searches.
static void Survey() {
  for (int32_t i = 1; i < N; i++) {
    for (int32_t j = i + 1; j <= N; j++) {
      int32_t x = 0;
      int32_t y = 0;
      Test(i, j, x, y);
      AnswerAt(i, j)[0] = static_cast<uint8_t>(x);
      AnswerAt(i, j)[1] = static_cast<uint8_t>(y);
    }
  }
  Search(static_cast<uint8_t>(N));
}

// More suspects than the tables hold: name nobody and let the grader judge.
static void Refuse() {
  static const char message[] = "suspects: this solution handles at most 200 suspects\r\n";
  WriteError(message, sizeof message - 1);
  Stop(0);
}

void MainProgram() {
  Init(N);
  if (N > Capacity) Refuse();
  Survey();
}
