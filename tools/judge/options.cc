// Parsing the judge's command line. Options take their value as the next
// argument or after "=" ("-j4" for -j); "--" ends the options.
#include "tools/judge/options.h"

#include "grader/rules.h"

#include <charconv>
#include <cmath>

namespace judge {

// The defaults are put in from the task's constants, so the text follows when they change.
// JUDGE_PLAIN_MODE_NOTE has to be a macro for a string literal, because it is joined to the
// literals on either side of it.
const std::string HelpText =
    "Usage: judge [options] SOLUTION [TESTS]\n"
    "       judge export [options] cms|kattis DIR [TESTS|TASK]   (see judge export --help)\n"
    "       judge task [options] [TASK]           (see judge task --help)\n"
    "       judge stress [options] SOLUTION       (see judge stress --help)\n"
    "\n"
    "Runs SOLUTION, a program linked with the grader, on every test of the\n"
    "folder TESTS (default: the bundled test set, ../share/suspects-kit/tests\n"
    "from the judge's own folder), in name order, each in a fresh folder with\n"
    "the test as Input.Txt (TESTS may also be one test file). Prints a table of verdicts, Test calls, times and\n"
    "peak memory, and a summary.\n"
    "With --isolate, SOLUTION is built with grader_stub instead: it runs in a\n"
    "sandbox (bubblewrap) and talks to the interactor, which referees it from\n"
    "outside and alone writes the log and the verdict.\n"
    "Without --isolate: " JUDGE_PLAIN_MODE_NOTE ".\n"
    "\n"
    "Options:\n"
    "  --time-limit SECONDS  kill a run whose processes together spend more CPU\n"
    "                        time; verdict \"time limit\" (default " +
    std::to_string(task::TimeLimitSeconds) + ", the task's)\n"
    "  --wall-limit SECONDS  kill a run that takes longer on the clock; verdict\n"
    "                        \"time limit\" (default 2 x the time limit + 1)\n"
    "  --memory-limit MIB    kill a run whose resident memory goes above it;\n"
    "                        verdict \"memory limit\" (default " +
    std::to_string(task::MemoryLimitMib) + ")\n"
    "  -j, --jobs N          run N tests at a time (default: one per core)\n"
    "  --max-n N             skip the tests with more than N suspects\n"
    "  --json FILE           also write the results as JSON to FILE\n"
    "  --html FILE           also write a report to look at: one HTML page with\n"
    "                        the table and plots of time and Test calls by N\n"
    "  --cache DIR           keep each test's result in DIR and read it back\n"
    "                        on the next run while nothing that decides it has\n"
    "                        changed (the program, the test, the limits, the\n"
    "                        mode, the kit); rows read back are marked *\n"
    "  --keep DIR            keep the folders of the tests that did not pass\n"
    "                        in DIR/<test name>\n"
    "  --keep-all            with --keep: keep the folders of all tests\n"
    "  --allow-bad-tests     run the tests that the grader refuses too (by\n"
    "                        default such a test stops the judge before it\n"
    "                        runs anything); their rows say \"bad test\"\n"
    "  --isolate             run the solution (built with grader_stub) in a\n"
    "                        sandbox, refereed by the interactor from outside\n"    "  --stdio               with --isolate: the solution talks to the\n"
    "                        interactor on its standard input and output, as\n"
    "                        one built with a stub of judge export's packages\n"
    "  --stopwatch           also time each run with stopwatch_start and\n"
    "                        stopwatch_read, run before and after it\n"
    "  --stopwatch-dir DIR   with --stopwatch: where the two programs are\n"
    "                        (default: the judge's own folder)\n"
    "  -h, --help            this text\n"
    "\n"
    "Exit status: 0 when every test that ran passed, 1 when some did not or\n"
    "none ran, 2 for a usage or set-up error (nothing is run then).\n";

namespace {

constexpr int MaxMemoryLimitMib = 1 << 20;  // 1 TiB
constexpr int MaxJobs = 4096;

// The value of `name`: "--name=value", "-jVALUE" or the next argument.
std::string ValueOf(const std::vector<std::string>& args, size_t& i, const std::string& name) {
  // Callers check Matches first, so arg is known to begin with name and only what follows the name
  // needs a look.
  const std::string& arg = args[i];
  if (arg.size() > name.size()) {
    // One "=" after the name is skipped if there is one: "--jobs=4" is cut after 7 characters and
    // "-j4" after 2, both giving "4"; "-j=4" gives "4" as well.
    std::string value = arg.substr(name.size() + (arg[name.size()] == '=' ? 1 : 0));
    if (value.empty()) throw UsageError("option " + name + " needs a value");
    return value;
  }
  // The next argument is taken as it stands, even when it begins with "-": "--json --html" sets
  // the JSON file to "--html".
  if (i + 1 >= args.size() || args[i + 1].empty()) {
    throw UsageError("option " + name + " needs a value");
  }
  // Moves the caller's index onto the value, so that the loop's own i++ steps past it; otherwise
  // the value would be read again as an argument.
  return args[++i];
}

// A long name matches only whole or before "=", so "--keep" does not take "--keep-all" and
// "--stopwatch-dir" is not taken for "--stopwatch". A short name matches any argument that begins
// with it.
bool Matches(const std::string& arg, const std::string& name) {
  if (arg == name) return true;
  if (name.starts_with("--")) return arg.starts_with(name + "=");
  return arg.starts_with(name);  // -j4
}

// A whole number from 1 to max, digits only.
int WholeUpTo(const std::string& text, const std::string& name, int max) {
  int value = 0;
  // from_chars skips no spaces and takes no "+". It stops at the first character that does not
  // fit, so "4x" leaves end short of the text's end, and a number too large for int comes back as
  // an error. A minus sign does parse, and the check against 1 turns it away.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > max) {
    throw UsageError(name + " needs a whole number from 1 to " + std::to_string(max) + ", not '" +
                     text + "'");
  }
  return value;
}

}  // namespace

// The whole text has to be one plain decimal number. The fixed format leaves out exponents, so
// "1e3" is refused while "0.5" passes.
double PositiveSeconds(const std::string& text, const std::string& name, double max) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                      std::chars_format::fixed);
  // from_chars can also read "inf" and "nan". Writing !(value > 0) instead of value <= 0 catches
  // NaN, for which every such comparison is false.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !(value > 0) || !std::isfinite(value) || value > max) {
    throw UsageError(name + " needs seconds above 0 (e.g. 0.5 or 2), not '" + text + "'");
  }
  return value;
}

// Errors name --memory-limit whichever command asks, and the range is 1 to 1048576 MiB.
long MemoryLimitValue(const std::string& text) {
  return WholeUpTo(text, "--memory-limit", MaxMemoryLimitMib);
}

// Reads the arguments left to right and throws at the first bad one. A repeated option keeps its
// last value: "-j2 -j4" gives 4 jobs. Checks between options wait until the loop is done, so their
// order on the command line does not matter.
Options ParseOptionList(const std::vector<std::string>& args, std::vector<std::string>& positional) {
  Options options;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& arg = args[i];
    // The empty test has to come before arg[0] is looked at. A lone "-" counts as positional, and
    // so does everything after "--", even if it looks like an option.
    if (options_ended || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
    } else if (arg == "--") {
      // The first "--" is dropped; a second one is positional.
      options_ended = true;
    } else if (arg == "-h" || arg == "--help") {
      // Reading goes on after this, so a bad argument later on the line still throws.
      options.help = true;
    } else if (Matches(arg, "--time-limit")) {
      options.time_limit_s = PositiveSeconds(ValueOf(args, i, "--time-limit"), "--time-limit");
    } else if (Matches(arg, "--wall-limit")) {
      options.wall_limit_s = PositiveSeconds(ValueOf(args, i, "--wall-limit"), "--wall-limit");
    } else if (Matches(arg, "--memory-limit")) {
      options.memory_limit_mib = MemoryLimitValue(ValueOf(args, i, "--memory-limit"));
    } else if (Matches(arg, "--jobs")) {
      options.jobs = WholeUpTo(ValueOf(args, i, "--jobs"), "--jobs", MaxJobs);
    } else if (Matches(arg, "-j")) {
      options.jobs = WholeUpTo(ValueOf(args, i, "-j"), "-j", MaxJobs);
    } else if (Matches(arg, "--max-n")) {
      // The upper bound is the largest N the grader's rules name.
      options.max_n = WholeUpTo(ValueOf(args, i, "--max-n"), "--max-n", Grader::MaxSuspects);
    } else if (Matches(arg, "--json")) {
      options.json_file = ValueOf(args, i, "--json");
    } else if (Matches(arg, "--html")) {
      options.html_file = ValueOf(args, i, "--html");
    } else if (Matches(arg, "--cache")) {
      options.cache_dir = ValueOf(args, i, "--cache");
    } else if (arg == "--no-cache") {
      // Options without a value are compared whole, so "--no-cache=1" ends up as an unknown
      // option.
      options.no_cache = true;
    } else if (arg == "--allow-bad-tests") {
      options.allow_bad_tests = true;
    } else if (arg == "--isolate") {
      options.isolate = true;
    } else if (arg == "--stdio") {
      options.stdio = true;
    } else if (Matches(arg, "--keep-all")) {
      // Matches lets "--keep-all=x" through to here, so that it gets this message and not the one
      // for unknown options.
      if (arg != "--keep-all") throw UsageError("--keep-all takes no value");
      options.keep_all = true;
    } else if (Matches(arg, "--keep")) {
      options.keep_dir = ValueOf(args, i, "--keep");
    } else if (Matches(arg, "--stopwatch-dir")) {
      options.stopwatch_dir = ValueOf(args, i, "--stopwatch-dir");
    } else if (arg == "--stopwatch") {
      options.stopwatch = true;
    } else {
      throw UsageError("unknown option '" + arg + "' (see judge --help)");
    }
  }
  // Help returns before the checks between options, so "--help --stdio" is no error.
  if (options.help) return options;
  if (options.keep_all && !options.keep_dir) throw UsageError("--keep-all needs --keep DIR");
  if (options.stdio && !options.isolate) throw UsageError("--stdio needs --isolate");
  if (options.cache_dir && options.no_cache) throw UsageError("--cache and --no-cache exclude each other");
  if (options.stopwatch_dir && !options.stopwatch) {
    throw UsageError("--stopwatch-dir needs --stopwatch");
  }
  return options;
}

// Adds the judge's own arguments to the shared options: one SOLUTION, then at most one TESTS.
Options ParseOptions(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  Options options = ParseOptionList(args, positional);
  // Has to come before the check for SOLUTION, or "judge --help" alone would be refused.
  if (options.help) return options;
  if (positional.empty()) throw UsageError("missing SOLUTION (see judge --help)");
  // Names the first argument too many: for "a b c" that is "c".
  if (positional.size() > 2) throw UsageError("unexpected argument '" + positional[2] + "'");
  options.solution = positional[0];
  // With one positional argument, tests stays unset, which stands for the bundled set.
  if (positional.size() == 2) options.tests = positional[1];
  return options;
}

}  // namespace judge
