/* suspects_linear in C: finds one certainly honest suspect with at most
 * N - 1 questions, asks that suspect about each of the others (N - 1 more)
 * and names the robbers.
 *
 * Build: gcc -std=c11 -O2 suspects_linear.c grader.c */
#include <stdint.h>

#include "grader.h"

enum { MaxSuspects = 10000 };

static int32_t N;
/* Candidates still in the running, bottom first: each vouched for the one
 * above it and was vouched for by it. */
static int32_t Chain[MaxSuspects];
static int32_t ChainLength;
static uint8_t IsRobber[MaxSuspects + 1]; /* 1: named a robber by the honest one */

/* Puts suspect s on the chain if the top and s call each other honest;
 * otherwise drops both, as at least one of them is a robber. */
static void Meet(int32_t s) {
  if (ChainLength == 0) {
    Chain[ChainLength++] = s;
    return;
  }
  int32_t x = 0;
  int32_t y = 0;
  Test(Chain[ChainLength - 1], s, &x, &y);
  if (x == 1 && y == 1) {
    Chain[ChainLength++] = s;
  } else {
    ChainLength--;
  }
}

/* Why the chain ends honest: neighbours on it vouched for each other, so
 * one honest member makes all of them honest, and one robber all robbers.
 * Every dropped pair held at least one robber, so the honest stay a strict
 * majority of the suspects left over, which are exactly the chain. */
static int32_t FindHonestSuspect(void) {
  for (int32_t s = 1; s <= N; s++) {
    Meet(s);
  }
  return Chain[0];
}

static void AskAboutOthers(int32_t honest) {
  for (int32_t s = 1; s <= N; s++) {
    if (s == honest) continue;
    int32_t x = 0;
    int32_t y = 0;
    Test(honest, s, &x, &y);
    IsRobber[s] = (uint8_t)(x == 0);
  }
}

static void NameRobbers(void) {
  for (int32_t s = 1; s <= N; s++) {
    if (IsRobber[s] != 0) Result(s);
  }
}

int main(void) {
  Init(&N);
  AskAboutOthers(FindHonestSuspect());
  NameRobbers();
  return 0;
}
