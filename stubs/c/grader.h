/* The grader's calls for a solution in C. The solution has its own main;
 * it calls Init once, first; then Test for the pairs it wants to ask about;
 * then Result for each robber. Each call is a request to the interactor,
 * which referees the run: a call it refuses ends the program inside the
 * call, so each of them returns only when the call was accepted.
 *
 * Build: gcc -std=c11 -O2 solution.c grader.c */
#ifndef SUSPECTS_STUB_GRADER_H
#define SUSPECTS_STUB_GRADER_H

#include <stdint.h>

/* Stores the number of suspects in *n. */
void Init(int32_t *n);
/* *x: what suspect i says of suspect j, *y: what j says of i (1 honest,
 * 0 robber). */
void Test(int32_t i, int32_t j, int32_t *x, int32_t *y);
/* Names suspect i as a robber. */
void Result(int32_t i);

#endif
