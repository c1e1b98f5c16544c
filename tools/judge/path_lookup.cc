// The PATH lookup: empty entries are skipped, the folders are tried in
// order.
#include "tools/judge/path_lookup.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace judge {

namespace fs = std::filesystem;

// Looks a program up by trying each folder of a colon-separated list; the one-argument form only
// supplies PATH, and an unset PATH becomes an empty list that finds nothing.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  return FindOnPath(name, path == nullptr ? "" : path);
}

std::string FindOnPath(const std::string& name, const std::string& folders) {
  std::error_code error;
  for (size_t start = 0; start <= folders.size();) {
    // After the last colon find gives npos, which min cuts to the size.
    size_t end = std::min(folders.find(':', start), folders.size());
    fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
    if (end > start && fs::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0) {
      return candidate.string();
    }
    start = end + 1;
  }
  return "";
}

}  // namespace judge
