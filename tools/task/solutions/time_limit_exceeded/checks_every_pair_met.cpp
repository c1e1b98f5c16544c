// checks_every_pair_met: a right answer, too slowly for large tests. It
// finds an honest suspect by a majority vote, but after each suspect it
// meets it checks again that it has met nobody twice by comparing every
// pair met so far: about N^3/6 steps, nothing at 200 suspects, a fraction
// of a second at 1000, minutes at 10000.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "grader.h"

namespace {

std::vector<int32_t> Met;

void CheckMetOnce() {
  for (std::size_t i = 0; i < Met.size(); i++) {
    for (std::size_t j = i + 1; j < Met.size(); j++) {
      if (Met[i] == Met[j]) Stop(1);
    }
  }
}

// The vote: a newcomer who and the leader call each other honest adds a
// vote, any other answer takes one away; robbers are a minority, so the
// leader left standing is honest.
int32_t HonestLeader(int32_t n) {
  int32_t leader = 1;
  int32_t votes = 0;
  for (int32_t s = 1; s <= n; s++) {
    Met.push_back(s);
    CheckMetOnce();
    int32_t x = 1;
    int32_t y = 1;
    if (votes > 0) Test(leader, s, x, y);
    if (votes == 0) leader = s;
    votes += x + y == 2 ? 1 : -1;
  }
  return leader;
}

}  // namespace

void MainProgram() {
  int32_t n = 0;
  Init(n);
  const int32_t leader = HonestLeader(n);
  std::vector<bool> robber(static_cast<std::size_t>(n) + 1, false);
  for (int32_t s = 1; s <= n; s++) {
    int32_t says_of_s = 1;
    int32_t says_of_leader = 1;
    if (s != leader) Test(leader, s, says_of_s, says_of_leader);
    robber[static_cast<std::size_t>(s)] = says_of_s == 0;
  }
  for (int32_t s = 1; s <= n; s++) {
    if (robber[static_cast<std::size_t>(s)]) Result(s);
  }
}
