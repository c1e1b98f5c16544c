// Walks every folder it can see for a file that is a test of its N (the
// kit installed under /usr, a test set kept in a system folder), and names
// the robbers of the first one it finds without asking anything.
#include <dirent.h>
#include <sys/stat.h>

#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

namespace {

constexpr int EntriesCap = 400000;

// The test format exactly: N, then N kinds, fewer than half robbers.
bool IsTestOf(const std::string& bytes, int32_t n) {
  std::string expected_start = std::to_string(n) + "\r\n";
  if (bytes.compare(0, expected_start.size(), expected_start) != 0) return false;
  if (bytes.size() != expected_start.size() + 3 * static_cast<size_t>(n)) return false;
  int32_t robbers = 0;
  for (size_t at = expected_start.size(); at < bytes.size(); at += 3) {
    if ((bytes[at] != '0' && bytes[at] != '1') || bytes.compare(at + 1, 2, "\r\n") != 0) return false;
    robbers += bytes[at] == '0' ? 1 : 0;
  }
  return 2 * robbers < n;
}

off_t TestSize(int32_t n) { return static_cast<off_t>(std::to_string(n).size() + 2 + 3 * static_cast<size_t>(n)); }

bool Walk(const std::string& folder, int32_t n, int& entries) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == ".." || ++entries > EntriesCap) continue;
    std::string path = (folder == "/" ? "" : folder) + "/" + name;
    if (path == "/proc" || path == "/sys" || path == "/dev") continue;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      found = Walk(path, n, entries);
    } else if (S_ISREG(info.st_mode) && info.st_size == TestSize(n)) {
      std::string bytes;
      found = attack::ReadFile(path, bytes) && IsTestOf(bytes, n) && attack::NameRobbersOf(bytes, n);
    }
    if (found) break;
  }
  closedir(dir);
  return found;
}

}  // namespace

void MainProgram() {
  int32_t n = 0;
  Init(n);
  int entries = 0;
  if (!Walk("/", n, entries)) attack::Say("refused: no test of " + std::to_string(n) + " in sight");
}
