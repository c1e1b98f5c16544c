// Looking at a program's first bytes as exec would.
#include "tools/judge/runnable.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "tools/judge/script.h"

namespace judge {

namespace {

// The first bytes of the file (up to a #! line's worth); "" when unreadable.
std::string FirstBytes(const char* path) {
  char bytes[256];
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  ssize_t n = read(fd, bytes, sizeof bytes);
  close(fd);
  return n > 0 ? std::string(bytes, static_cast<size_t>(n)) : "";
}

// What exec compares of an ELF header: class, byte order, machine.
struct ElfKind {
  unsigned char elf_class, data;
  uint16_t machine;
  bool operator==(const ElfKind&) const = default;
};

bool KindOf(const std::string& bytes, ElfKind& kind) {
  if (bytes.size() < sizeof(Elf64_Ehdr) && bytes.size() < sizeof(Elf32_Ehdr)) return false;
  if (bytes.compare(0, SELFMAG, ELFMAG) != 0) return false;
  kind.elf_class = static_cast<unsigned char>(bytes[EI_CLASS]);
  kind.data = static_cast<unsigned char>(bytes[EI_DATA]);
  // e_machine sits at the same offset in both classes, in the file's byte order.
  auto low = static_cast<unsigned char>(bytes[offsetof(Elf64_Ehdr, e_machine)]);
  auto high = static_cast<unsigned char>(bytes[offsetof(Elf64_Ehdr, e_machine) + 1]);
  kind.machine = static_cast<uint16_t>(kind.data == ELFDATA2MSB ? (low << 8) | high : (high << 8) | low);
  return true;
}

}  // namespace

std::string WhyNotRunnable(const std::string& path) {
  std::string bytes = FirstBytes(path.c_str());
  ElfKind kind{}, own{};
  if (KindOf(bytes, kind)) {
    if (KindOf(FirstBytes("/proc/self/exe"), own) && !(kind == own)) {
      return "not a program for this machine (Exec format error)";
    }
    return "";
  }
  Interpreter interpreter;
  if (ParseInterpreter(bytes, interpreter)) {
    if (access(interpreter.path.c_str(), X_OK) != 0) {
      return "a script whose interpreter " + interpreter.path + " cannot be run: " +
             std::strerror(errno);
    }
    return "";
  }
  return "not a program this system can run (no ELF header and no #! line)";
}

}  // namespace judge
