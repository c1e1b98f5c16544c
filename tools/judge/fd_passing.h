// One message with descriptors on an AF_UNIX socket (SCM_RIGHTS), for the
// judge and sandbox_init alike. Plain calls, no allocation: sandbox_init's
// runs use it between a fork and an exec.
#ifndef SUSPECTS_TOOLS_JUDGE_FD_PASSING_H
#define SUSPECTS_TOOLS_JUDGE_FD_PASSING_H

#include <sys/types.h>

#include <cstddef>

namespace judge {

constexpr int PassedFdsCap = 8;

// Sends size bytes of data and count descriptors (count <= PassedFdsCap);
// the bytes sent, or -1. Never raises SIGPIPE.
ssize_t SendWithFds(int socket, const void* data, size_t size, const int* fds, int count);

// Receives one message into data (at most size bytes) and up to cap
// descriptors (close-on-exec) into fds, their number into count; any
// beyond cap are closed. The bytes received, 0 at the end, or -1 (also for
// a message cut short); flags as recvmsg's.
ssize_t ReceiveWithFds(int socket, void* data, size_t size, int* fds, int cap, int& count, int flags);

}  // namespace judge

#endif
