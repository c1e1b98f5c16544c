// The sandbox: bwrap builds it once for a thread's runs, sandbox_init is
// its first process and makes each run's namespaces, and the judge
// watches each run from outside.
//
// What enforces what:
// - bwrap: the namespaces of the job's sandbox (user, PID, network, IPC,
//   UTS, cgroup, mount; no nested user namespace), the read-only file
//   system view, the new session, the cleared environment, the user.
// - When the judge runs as root, bwrap itself runs as nobody, so that no
//   process of the sandbox is root outside it either.
// - sandbox_init (sandbox_init.cc, sandbox_init_run.cc), for each run: new
//   PID, mount and IPC namespaces, fresh size-capped tmpfs folders for the
//   working folder and /tmp and a fresh /proc, the rlimits (the number of
//   processes counted in the sandbox's own user namespace, where only the
//   keeper and the run's processes are), no capability, no new privileges,
//   the system-call filter the judge hands it.
// - The judge's watch (sandbox_watch.cc), every few milliseconds: wall
//   time, the CPU time of all the run's processes together, and their
//   memory added up with what the run's tmpfs folders hold (cgroups are not
//   used: the judge must work without a cgroup tree it may write). The
//   system-call filter (sandbox_filter.cc) refuses the kinds of memory no
//   process maps, what would widen the CPU pin, and every way to reach
//   another process.
// - The end: when the program ends, the run's first process kills what is
//   left; when a limit is hit or the judge is interrupted, the judge kills
//   that process, PID 1 of the run's namespace, and the kernel kills
//   everything in it.
#include "tools/judge/sandbox.h"

#include <unistd.h>

#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "tools/judge/files.h"
#include "tools/judge/path_lookup.h"
#include "tools/judge/sandbox_init.h"
#include "tools/judge/sandbox_job.h"

namespace judge {

namespace fs = std::filesystem;

const char* const SandboxWorkFolder = SandboxRunFolders[0];

namespace {

// The system the sandbox sees, read-only. A top-level folder that is a
// link into /usr on this machine is made the same link; one that is a
// real folder is bound read-only.
const char* const SystemFolders[] = {"/usr"};
const char* const SystemLinksOrFolders[] = {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};

// Whether path is folder or below it, name by name.
bool Within(const fs::path& folder, const fs::path& path) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

// The folders of the system that the sandbox binds, as they are here.
std::vector<fs::path> ShownSystemFolders() {
  std::vector<fs::path> shown(std::begin(SystemFolders), std::end(SystemFolders));
  for (const char* path : SystemLinksOrFolders) {
    std::error_code error;
    if (!fs::is_symlink(path, error) && fs::is_directory(path, error)) shown.emplace_back(path);
  }
  return shown;
}

// A program built with AddressSanitizer reserves terabytes for its shadow
// memory, and cannot start under an address-space limit.
bool BuiltWithAddressSanitizer(const std::string& program) {
  std::optional<std::string> bytes = ReadWholeFile(program);
  return bytes && bytes->find("__asan_init") != std::string::npos;
}

void CopyProgram(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (!error) fs::permissions(to, fs::perms(0755), error);
  if (error) throw std::runtime_error("cannot copy " + from + " for the sandbox: " + error.message());
}

}  // namespace

SandboxFiles PrepareSandboxFiles(const std::string& init_program, const std::string& program) {
  SandboxFiles files;
  files.bwrap = FindOnPath("bwrap");
  if (files.bwrap.empty()) {
    throw std::runtime_error("--isolate needs bubblewrap: no bwrap on PATH (Debian package bubblewrap)");
  }
  files.bwrap = fs::absolute(files.bwrap).string();
  std::string pattern = (fs::temp_directory_path() / "judge-sandbox-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a folder in " + fs::temp_directory_path().string());
  }
  files.folder = pattern;
  std::error_code error;
  fs::permissions(files.folder, fs::perms(0755), error);  // bwrap may run as nobody
  std::string name = fs::path(program).filename().string();
  try {
    CopyProgram(init_program, files.folder + "/sandbox_init");
    CopyProgram(program, files.folder + "/" + name);
  } catch (...) {
    RemoveSandboxFiles(files);
    throw;
  }
  static std::atomic<unsigned long> prepared{0};
  files.serial = ++prepared;
  files.limit_address_space = !BuiltWithAddressSanitizer(program);
  files.init = "/sandbox/sandbox_init";
  files.program = "/sandbox/" + name;
  files.binds = {{files.folder + "/sandbox_init", files.init}, {files.folder + "/" + name, files.program}};
  return files;
}

bool SandboxShows(const std::string& path) {
  fs::path normal = fs::path(path).lexically_normal();
  auto shows = [&normal](const char* folder) { return Within(folder, normal); };
  return std::any_of(std::begin(SystemFolders), std::end(SystemFolders), shows) ||
         std::any_of(std::begin(SystemLinksOrFolders), std::end(SystemLinksOrFolders), shows);
}

void HideFromSandbox(SandboxFiles& files, const std::string& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  if (error) return;  // nothing there to see
  if (!fs::is_directory(real, error)) real = real.parent_path();
  for (const fs::path& shown : ShownSystemFolders()) {
    if (Within(real, shown)) {
      throw std::runtime_error("cannot hide '" + real.string() + "' from the solution: the sandbox shows " +
                               shown.string() + " to run programs; keep the tests outside it");
    }
  }
  if (!SandboxShows(real.string())) return;
  // One tmpfs over a folder hides all below it; one below it could not be mounted.
  std::vector<std::string>& hidden = files.hidden;
  for (const std::string& folder : hidden) {
    if (Within(folder, real)) return;
  }
  std::erase_if(hidden, [&real](const std::string& folder) { return Within(real, folder); });
  hidden.push_back(real.string());
}

void RemoveSandboxFiles(const SandboxFiles& files) {
  std::error_code error;
  if (!files.folder.empty()) fs::remove_all(files.folder, error);
}

std::vector<std::string> BwrapArguments(const SandboxFiles& files) {
  std::string id = std::to_string(NobodyId);
  std::vector<std::string> argv = {
      files.bwrap, "--unshare-all", "--unshare-user", "--disable-userns", "--die-with-parent",
      "--new-session", "--clearenv", "--as-pid-1", "--uid", id, "--gid", id,
      // What the keeper needs to make each run's namespaces and mounts.
      "--cap-add", "CAP_SYS_ADMIN", "--cap-add", "CAP_SETPCAP"};
  for (const char* folder : SystemFolders) argv.insert(argv.end(), {"--ro-bind", folder, folder});
  for (const char* path : SystemLinksOrFolders) {
    std::error_code error;
    if (fs::is_symlink(path, error)) {
      argv.insert(argv.end(), {"--symlink", fs::read_symlink(path, error).string(), path});
    } else if (fs::is_directory(path, error)) {
      argv.insert(argv.end(), {"--ro-bind", path, path});
    }
  }
  for (const std::string& folder : files.hidden) {
    argv.insert(argv.end(), {"--size", "4096", "--tmpfs", folder, "--remount-ro", folder});
  }
  argv.insert(argv.end(), {"--proc", "/proc", "--dev", "/dev"});
  // The mount points of each run's tmpfs folders, which sandbox_init mounts.
  for (const char* folder : SandboxRunFolders) argv.insert(argv.end(), {"--dir", folder});
  for (const SandboxBind& bind : files.binds) {
    argv.insert(argv.end(), {"--ro-bind", bind.outside, bind.inside});
  }
  for (const std::string& variable : files.env) {
    size_t equals = variable.find('=');
    argv.insert(argv.end(), {"--setenv", variable.substr(0, equals), variable.substr(equals + 1)});
  }
  // The root and /dev are tmpfs folders of bwrap's that nothing caps: read-only.
  argv.insert(argv.end(), {"--remount-ro", "/dev", "--remount-ro", "/"});
  argv.insert(argv.end(), {"--chdir", "/", "--", files.init});
  return argv;
}

ChildRun RunInSandbox(const SandboxFiles& files, const SandboxLimits& limits,
                      const std::vector<std::string>& args, const SandboxIo& io,
                      const std::atomic<bool>& interrupted) {
  std::string problem = ReadyThreadSandbox(files);
  if (problem.empty()) return ThreadSandbox().Run(files, limits, args, io, interrupted);
  for (int fd : {io.fd0, io.fd1, io.fd3, io.fd4}) {
    if (fd >= 0) close(fd);
  }
  ChildRun run;
  run.error = problem;
  return run;
}

void EndThreadSandbox() { ThreadSandbox().End(); }

std::string SandboxProblem(const SandboxFiles& files, const SandboxLimits& limits) {
  // sandbox_init run as a program, without a keeper's descriptors, ends at once.
  SandboxFiles probe = files;
  probe.program = files.init;
  std::atomic<bool> never{false};
  ChildRun run = RunInSandbox(probe, limits, {}, {}, never);
  if (!run.started) return run.error;
  return "";
}

}  // namespace judge
