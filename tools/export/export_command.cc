// The export command. Everything is checked and gathered before anything
// is written; the package is written into a fresh folder beside DIR and
// renamed into place whole, so DIR never holds half a package.
#include "tools/export/export_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>

#include "tools/export/packages.h"
#include "tools/export/task_solutions.h"
#include "tools/judge/options.h"
#include "tools/judge/stop_signals.h"
#include "tools/judge/task_folder.h"
#include "tools/judge/test_folder.h"

namespace judge_export {

namespace fs = std::filesystem;

// Built during static initialization, because the default limits are spliced in from the task's
// constants; the text therefore follows those constants, but no other static initializer may rely
// on it.
const std::string ExportHelpText =
    "Usage: judge export [options] cms|kattis DIR [TESTS|TASK]\n"
    "\n"
    "Writes the task as a package for a judging system into DIR, which must\n"
    "be missing or empty, with the tests of the folder TESTS (default: the\n"
    "bundled test set), or those of the task folder TASK (see judge task\n"
    "--help) with its solutions instead of the kit's, each first judged by\n"
    "judge task and found as its folder expects:\n"
    "  cms     CMS's italy_yaml layout (import with cmsImportTask DIR)\n"
    "  kattis  the Kattis problem package format, legacy version, which\n"
    "          DOMjudge imports too (check with verifyproblem DIR, upload\n"
    "          it zipped: cd DIR && zip -r ../DIR.zip .); the folder's name\n"
    "          must be lowercase letters and digits\n"
    "\n"
    "Options:\n"
    "  --time-limit SECONDS  the package's time limit (default: the task's,\n"
    "                        " + std::to_string(task::TimeLimitSeconds) + " s; whole seconds for kattis)\n"
    "  --memory-limit MIB    the package's memory limit (default: the task's,\n"
    "                        " + std::to_string(task::MemoryLimitMib) + " MiB)\n"
    "  -h, --help            this text\n"
    "\n"
    "Exit status: 0 written, 1 failed while writing (DIR is left as it was),\n"
    "2 for a usage or set-up error (nothing is written then).\n";

namespace {

// ParseRequest fills this. `dir` ends up absolute, normalized and without a trailing slash, which
// CheckTarget and MakeStagingFolder need to split it into parent and name. `tests` may name a test
// set or a task folder; ExportMain tells them apart. `limits` keeps its defaults unless an option
// replaces them.
struct Request {
  System system;
  fs::path dir;
  std::string tests;
  PackageLimits limits;
};

// The value of option `name` at args[i]: "--name=VALUE" or the next argument.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, size_t& i,
                                       const std::string& name) {
  const std::string& arg = args[i];
  // With "--time-limit=2" this returns "2" and leaves i alone. With "--time-limit" "2" the last
  // line moves i onto the value, so the caller's loop does not read it again as a positional
  // argument. An argument that is not this option gives nullopt, and the caller tries the next
  // one.
  if (arg.rfind(name + "=", 0) == 0) return arg.substr(name.size() + 1);
  if (arg != name) return std::nullopt;
  if (i + 1 >= args.size()) throw judge::UsageError("option " + name + " needs a value");
  return args[++i];
}

Request ParseRequest(const std::vector<std::string>& args, const fs::path& judge_folder) {
  std::vector<std::string> positional;
  Request request;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& arg = args[i];
    std::optional<std::string> value;
    if (!options_ended && arg == "--") {
      options_ended = true;
    } else if (!options_ended && (value = OptionValue(args, i, "--time-limit"))) {
      request.limits.time_limit_s = judge::PositiveSeconds(*value, "--time-limit");
    } else if (!options_ended && (value = OptionValue(args, i, "--memory-limit"))) {
      // For both options a later occurrence overwrites an earlier one.
      request.limits.memory_limit_mib = static_cast<int>(judge::MemoryLimitValue(*value));
    } else if (!options_ended && arg.size() > 1 && arg[0] == '-') {
      // The size test lets a lone "-" through as a positional argument; after "--", arguments that
      // begin with '-' are positional too.
      throw judge::UsageError("unknown option '" + arg + "' (see judge export --help)");
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() < 2) throw judge::UsageError("usage: judge export [options] cms|kattis DIR [TESTS|TASK]");
  if (positional.size() > 3) throw judge::UsageError("unexpected argument '" + positional[3] + "'");
  if (positional[0] == "cms") {
    request.system = System::Cms;
  } else if (positional[0] == "kattis") {
    request.system = System::Kattis;
    double seconds = request.limits.time_limit_s;
    // The cast drops the fraction, so 2.5 becomes 2 and is refused while 3.0 passes. The default
    // limit goes through the same test when no option is given.
    if (seconds != static_cast<double>(static_cast<long>(seconds))) {
      throw judge::UsageError("the Kattis format's time limit is whole seconds, not " +
                              SecondsText(seconds));
    }
  } else {
    throw judge::UsageError("unknown judging system '" + positional[0] + "' (cms or kattis)");
  }
  if (positional[1].empty()) throw judge::UsageError("DIR is empty");
  request.dir = fs::absolute(positional[1]).lexically_normal();
  // "out/" normalizes to a path with an empty last component; dropping it makes filename() "out"
  // and parent_path() the folder that holds it.
  if (!request.dir.has_filename()) request.dir = request.dir.parent_path();
  // The default is found relative to the judge: a judge in /opt/kit/bin gives
  // /opt/kit/share/suspects-kit/tests. The ".." is folded in the text alone, without following
  // symbolic links.
  request.tests = positional.size() == 3
                      ? positional[2]
                      : (judge_folder / "../share/suspects-kit/tests").lexically_normal().string();
  return request;
}

// Runs before the slow gathering, so that a bad target is reported at once and with exit status 2.
// It creates nothing; WritePackage still has to cope with a folder that changes in the meantime.
void CheckTarget(const Request& request) {
  const fs::path& dir = request.dir;
  std::error_code error;
  if (fs::exists(dir, error)) {
    if (!fs::is_directory(dir, error)) throw judge::UsageError("'" + dir.string() + "' is not a folder");
    if (!fs::is_empty(dir, error)) throw judge::UsageError("'" + dir.string() + "' is not empty");
  }
  fs::path parent = dir.parent_path();
  // The parent must be writable and searchable, since the staging folder is made in it and later
  // renamed within it.
  if (!fs::is_directory(parent, error) || access(parent.c_str(), W_OK | X_OK) != 0) {
    throw judge::UsageError("cannot write into folder '" + parent.string() + "'");
  }
  if (request.system == System::Kattis &&
      !std::regex_match(dir.filename().string(), std::regex("[a-z0-9]+"))) {
    throw judge::UsageError("a Kattis package folder's name is lowercase letters and digits, not '" +
                            dir.filename().string() + "'");
  }
}

// Kattis allows file names of letters, digits, '.', '-' and '_', beginning
// and ending with a letter or digit.
void CheckTestNames(const std::vector<judge::TestCase>& tests) {
  // One character plus at most 240 more: with ".interaction" added, the longest suffix the package
  // uses, a name stays within 253 characters.
  static const std::regex allowed("[A-Za-z0-9][A-Za-z0-9_.-]{0,240}");
  for (const judge::TestCase& test : tests) {
    if (!std::regex_match(test.name, allowed)) {
      throw judge::UsageError("test name '" + test.name +
                              "' is not one the Kattis format allows (letters, digits, '.', '-', '_')");
    }
  }
}

// A fresh folder beside dir, with the mode a new folder gets.
fs::path MakeStagingFolder(const fs::path& dir) {
  // mkdtemp overwrites the six X's in place, so the string must be writable and afterwards holds
  // the real path, which is returned. For /a/out it starts as /a/.out.export-XXXXXX.
  std::string pattern = (dir.parent_path() / ("." + dir.filename().string() + ".export-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder beside " + dir.string());
  // umask can only be read by setting it, hence the second call to restore it. mkdtemp makes the
  // folder with mode 0700, which the rename would carry over to DIR; a mask of 022 gives 0755
  // instead.
  mode_t mask = umask(0);
  umask(mask);
  chmod(pattern.c_str(), 0777 & ~mask);
  return pattern;
}

void WritePackage(const Request& request, const PackageContent& content) {
  fs::path staging = MakeStagingFolder(request.dir);
  std::error_code error;
  try {
    PackageFolder folder(staging);
    if (request.system == System::Cms) {
      WriteCmsPackage(content, folder);
    } else {
      WriteKattisPackage(content, folder);
    }
    // This is remove, not remove_all: if something has been put into DIR since the check, it
    // throws and those files survive.
    if (fs::exists(request.dir, error)) fs::remove(request.dir);  // empty, checked before
    fs::rename(staging, request.dir);
  } catch (...) {
    // The error_code overload keeps a failed cleanup from replacing the exception that is rethrown
    // below.
    fs::remove_all(staging, error);
    throw;
  }
}

}  // namespace

int ExportMain(const std::vector<std::string>& args, const fs::path& judge_folder) {
  // Help is looked for before parsing, so it is printed even when other arguments are wrong.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "-h" || arg == "--help") {
      std::fputs(ExportHelpText.c_str(), stdout);
      return 0;
    }
  }
  Request request;
  PackageContent content;
  // Two try blocks separate the exit statuses: a failure up to here in preparation returns 2, one
  // in WritePackage returns 1.
  try {
    request = ParseRequest(args, judge_folder);
    CheckTarget(request);
    CheckStatementFonts();
    const bool task = IsTaskFolder(request.tests);
    std::vector<judge::TestCase> tests = task ? judge::ReadTaskFolder(request.tests, false).tests
                                              : judge::LoadTestSet(request.tests);
    judge::RefuseBadTests(tests, request.tests);
    if (request.system == System::Kattis) CheckTestNames(tests);
    KitFiles kit = FindKitFiles(judge_folder, request.system);
    std::vector<PackagedSolution> solutions;
    if (task) solutions = TaskSolutions(request.tests, kit, request.limits);
    // The shell's convention for a run ended by a signal: SIGINT, number 2, gives 130. Nothing has
    // been written at this point.
    if (judge::StopRequested) return 128 + judge::StopSignal;
    // Takes the tests over, so `tests` must not be used below. It also fills in the kit's own
    // solutions, which is why a task's solutions are assigned only afterwards.
    content = GatherContent(std::move(tests), kit);
    content.limits = request.limits;
    if (task) content.solutions = std::move(solutions);
  } catch (const std::exception& error) {  // a usage error, or a run of the kit that failed
    std::fprintf(stderr, "judge: %s\n", error.what());
    return 2;
  }
  try {
    WritePackage(request, content);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "judge: %s\n", error.what());
    return 1;
  }
  std::printf("judge: wrote the %s package of %zu tests into %s\n",
              request.system == System::Cms ? "CMS" : "Kattis", content.tests.size(),
              request.dir.c_str());
  return 0;
}

}  // namespace judge_export
