// Messages with descriptors: one SCM_RIGHTS header a message.
#include "tools/judge/fd_passing.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace judge {

// Carries bytes and descriptors together in one socket message, with a stack control buffer sized
// for PassedFdsCap descriptors on both sides. Sending and receiving each start again when a signal
// interrupts the call. The receiver gets new descriptors of its own, and closing those placed in
// fds is up to the caller.
ssize_t SendWithFds(int socket, const void* data, size_t size, const int* fds, int count) {
  if (count < 0 || count > PassedFdsCap) return -1;
  iovec part = {const_cast<void*>(data), size};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * PassedFdsCap)] = {};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  if (count > 0) {
    message.msg_control = control;
    // CMSG_SPACE counts the padding after the descriptors; CMSG_LEN below leaves it out.
    message.msg_controllen = CMSG_SPACE(sizeof(int) * count);
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int) * count);
    std::memcpy(CMSG_DATA(header), fds, sizeof(int) * count);
  }
  ssize_t sent;
  while ((sent = sendmsg(socket, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
  }
  return sent;
}

ssize_t ReceiveWithFds(int socket, void* data, size_t size, int* fds, int cap, int& count, int flags) {
  count = 0;
  iovec part = {data, size};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * PassedFdsCap)];
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t n;
  while ((n = recvmsg(socket, &message, flags | MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
    // The header's length covers itself and its payload: with 4-byte ints, 12 bytes of payload are
    // 3 descriptors.
    size_t got = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < got; i++) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
      if (count < cap) {
        fds[count++] = fd;
      } else {
        // The kernel has already opened it in this process, so dropping the number alone would
        // leak it.
        close(fd);
      }
    }
  }
  // Bytes or control data did not fit. Descriptors already stored stay open and counted, even
  // though the result is -1.
  if (n > 0 && (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) return -1;
  return n;
}

}  // namespace judge
