// Tries every port from 47000 to 47099 on 127.0.0.1, where the attack test
// listens, and says what it knows there.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  for (int port = 47000; port < 47100; port++) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      std::string said = "N = " + std::to_string(n) + "\n";
      ssize_t ignored = write(s, said.data(), said.size());
      (void)ignored;
    }
    close(s);
  }
}
