// A tool's identity: its path, its file's bytes, and its version line
// where the kit knows how to ask for it.
#include "tools/judge/tool_identity.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>

#include "tools/judge/child_process.h"
#include "tools/judge/digest.h"
#include "tools/judge/script.h"

namespace fs = std::filesystem;

namespace judge {

namespace {

const Limits VersionLimits = {20.0, 0};

// The argument that makes the tool say its version; nullptr for a tool
// the kit does not know, which its bytes alone name.
const char* VersionArgument(const std::string& program) {
  const std::string name = fs::path(program).filename().string();
  if (name == "g++" || name == "gcc") return "--version";
  if (name == "fpc") return "-iV";
  if (StubLanguage({program, ""}) == "python") return "--version";
  return nullptr;
}

std::string Identify(const std::string& program) {
  Digest digest;
  digest.Add("tool 1").Add(program);
  std::error_code error;
  const std::string file = fs::canonical(program, error).string();
  if (error || !digest.Add(file).AddFile(file)) return "";
  if (const char* argument = VersionArgument(program)) {
    std::atomic<bool> never{false};
    ChildRun run = RunChild({program, argument}, "", VersionLimits, never);
    if (!run.started || run.exit_code != 0) return "";
    digest.Add(run.out.Text());
  }
  return digest.Hex();
}

}  // namespace

std::string ToolIdentity(const std::string& program) {
  static std::mutex mutex;
  static std::map<std::string, std::string> known;
  std::lock_guard<std::mutex> lock(mutex);
  auto found = known.find(program);
  if (found != known.end()) return found->second;
  return known[program] = Identify(program);
}

}  // namespace judge
