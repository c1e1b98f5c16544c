// Keeping a test's folder where --keep asks, or removing it.
#include "tools/judge/test_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "tools/judge/files.h"
#include "tools/judge/shown_text.h"
#include "tools/judge/test_run_steps.h"
#include "tools/judge/tree_copy.h"

namespace judge {

namespace fs = std::filesystem;

namespace {

// Puts the run's folder, with what the solution wrote, at target; "" when
// done, else why not.
std::string KeepFolder(const TestReport& report, const fs::path& target) {
  // Written into the folder before it moves, so that the two outputs travel with it by either
  // route below.
  try {
    WriteWholeFile(report.folder + "/solution.stdout", report.solution_stdout);
    WriteWholeFile(report.folder + "/solution.stderr", report.solution_stderr);
  } catch (const std::exception& error) {
    return error.what();
  }
  std::error_code error;
  // symlink_status does not follow a link, so a dangling link at target also counts as present and
  // is cleared away.
  if (fs::symlink_status(target, error).type() != fs::file_type::not_found) {
    std::string problem = RemoveFolder(target);
    if (!problem.empty()) return problem;
  }
  MakeWritable(report.folder);
  // A rename works within one file system. Whatever the reason it fails, the copy below is tried
  // next.
  if (rename(report.folder.c_str(), target.c_str()) == 0) return "";
  // On another file system: copied.
  int folder_fd = open(report.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  // Zero means copied; otherwise the value is an errno code, which the last line turns into text.
  int copy_error = folder_fd < 0 ? errno : CopyTree(folder_fd, target.string(), ScratchCopyRules);
  if (folder_fd >= 0) close(folder_fd);
  if (copy_error == 0) return "";
  return "not kept in " + ShownLine(target.string()) + ": " + std::generic_category().message(copy_error);
}

}  // namespace

// The scratch folder goes whether or not keeping it worked, and a failure to keep it ends up as a
// note in the message. After a rename the old path is already gone when RemoveFolder gets it;
// after a copy the original is still there to remove. Clearing folder makes a second call return
// at once.
void KeepOrRemoveFolder(TestReport& report, const std::string& keep_dir) {
  if (report.folder.empty()) return;
  if (!keep_dir.empty()) {
    std::string problem = KeepFolder(report, fs::path(keep_dir) / report.name);
    if (problem.empty()) report.kept_in = (fs::path(keep_dir) / report.name).string();
    AddNote(report.message, problem);
  }
  AddNote(report.message, RemoveFolder(report.folder));
  report.folder.clear();
  report.solution_stdout.clear();
  report.solution_stderr.clear();
}

}  // namespace judge
