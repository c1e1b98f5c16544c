// A pipe for a parent that moves its ends to handles 3 and 4 of children:
// both ends lie at 10 or above, so moving one never meets another there,
// and close on exec, so a child keeps only what it moved.
#ifndef SUSPECTS_TESTING_HIGH_PIPE_H
#define SUSPECTS_TESTING_HIGH_PIPE_H

#include <fcntl.h>
#include <unistd.h>

inline bool HighPipe(int (&ends)[2]) {
  int low[2];
  if (pipe(low) != 0) return false;
  for (int i = 0; i < 2; i++) {
    ends[i] = fcntl(low[i], F_DUPFD_CLOEXEC, 10);
    close(low[i]);
  }
  return ends[0] >= 0 && ends[1] >= 0;
}

#endif
