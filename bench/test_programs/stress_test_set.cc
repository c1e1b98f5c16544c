// Writes the first COUNT random tests of judge stress for SEED into DIR,
// one file each, named in their order, so that judge can be timed on the
// very tests judge stress runs.
//
//   stress_test_set SEED COUNT MAX_N DIR
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/gentest/robber_placement.h"
#include "tools/judge/files.h"
#include "tools/judge/stress_tests.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: stress_test_set SEED COUNT MAX_N DIR\n", stderr);
    return 2;
  }
  uint64_t seed = std::strtoull(argv[1], nullptr, 10);
  uint64_t count = std::strtoull(argv[2], nullptr, 10);
  int max_n = std::atoi(argv[3]);
  for (uint64_t k = 0; k < count; k++) {
    char name[32];
    std::snprintf(name, sizeof name, "/t%07llu", static_cast<unsigned long long>(k));
    judge::WriteWholeFile(argv[4] + std::string(name),
                          gentest::TestText(judge::StressTest(seed, k, max_n)));
  }
  return 0;
}
