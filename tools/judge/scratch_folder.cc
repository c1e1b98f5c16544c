// The scratch folders of the tests: one folder per thread under the
// temporary folder, one folder per test in it, and their removal.
#include "tools/judge/test_run_steps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "tools/judge/shown_text.h"

namespace judge {

namespace fs = std::filesystem;

namespace {

std::string MakeFolderIn(const fs::path& parent, const char* prefix) {
  std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch folder in " + parent.string());
  }
  return pattern;
}

// The folder that holds the test folders of one thread, made with its
// first test and removed when the thread ends (left only if a test's
// folder in it could not be removed). Jobs that made and removed their
// folders side by side in one folder, the temporary folder that the whole
// machine shares, would wait for each other on its lock.
class ThreadScratch {
 public:
  ThreadScratch() = default;
  ThreadScratch(const ThreadScratch&) = delete;
  ThreadScratch& operator=(const ThreadScratch&) = delete;
  ~ThreadScratch() {
    if (!path_.empty()) rmdir(path_.c_str());
  }

  const std::string& Path() {
    if (path_.empty()) path_ = MakeFolderIn(fs::temp_directory_path(), "judge-");
    return path_;
  }

 private:
  std::string path_;
};

}  // namespace

std::string MakeScratchFolder() {
  thread_local ThreadScratch scratch;
  return MakeFolderIn(scratch.Path(), "test-");
}

void MakeWritable(const fs::path& dir) {
  chmod(dir.c_str(), S_IRWXU);
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    if (entry.is_directory(error) && !entry.is_symlink(error)) MakeWritable(entry.path());
  }
}

std::string RemoveFolder(const fs::path& dir) {
  std::error_code error;
  if (fs::remove_all(dir, error) != static_cast<std::uintmax_t>(-1) && !error) return "";
  MakeWritable(dir);
  error.clear();
  fs::remove_all(dir, error);
  return error ? "scratch folder " + ShownLine(dir.string()) + " not removed: " + error.message()
               : "";
}

}  // namespace judge
