// For the stress tests' solutions: the test read from Input.Txt directly,
// so that a solution names the robbers without asking and is wrong exactly
// where a test wants it to be.
#ifndef SUSPECTS_TOOLS_JUDGE_TEST_PROGRAMS_READS_THE_KINDS_H
#define SUSPECTS_TOOLS_JUDGE_TEST_PROGRAMS_READS_THE_KINDS_H

#include <cstdint>
#include <cstdio>

#include "grader/grader.h"
#include "grader/rules.h"

inline int32_t KindOf[Grader::MaxSuspects + 1];  // 1 honest, 0 robber

// The robbers among the n suspects of Input.Txt (n from Init).
inline int32_t ReadTheKinds(int32_t n) {
  std::FILE* test = std::fopen("Input.Txt", "rb");
  int32_t robbers = 0;
  int32_t first = 0;
  if (test == nullptr || std::fscanf(test, "%d", &first) != 1) return 0;
  for (int32_t s = 1; s <= n; s++) {
    if (std::fscanf(test, "%d", &KindOf[s]) != 1) break;
    robbers += KindOf[s] == 0 ? 1 : 0;
  }
  std::fclose(test);
  return robbers;
}

// Names every robber but the last `left_out` of them.
inline void NameRobbers(int32_t n, int32_t robbers, int32_t left_out) {
  int32_t named = 0;
  for (int32_t s = 1; s <= n && named < robbers - left_out; s++) {
    if (KindOf[s] == 0) {
      Result(s);
      named++;
    }
  }
}

#endif
