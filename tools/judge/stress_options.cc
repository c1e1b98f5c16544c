// judge stress's own options are taken out first; what is left goes to the
// judge's parser, so that the limits are read exactly as judge reads them.
#include "tools/judge/stress_options.h"

#include <charconv>

namespace judge {

// The defaults named here are plain text: a change of StressDefaultMaxN or of another default must
// be repeated by hand.
const char* const StressHelpText =
    "Usage: judge stress [options] SOLUTION\n"
    "\n"
    "Judges SOLUTION on random tests until one fails (any verdict other than\n"
    "passed), then shrinks that test: it removes a suspect, or a robber with an\n"
    "honest suspect, while the solution still fails it with the same verdict,\n"
    "until no such removal does. Every try is a judged run. The smallest\n"
    "failing test goes to the --out file, to be replayed with judge.\n"
    "The tests are gentest's: N from 1 up to --max-n, growing as the search\n"
    "goes on; no robbers, as many as allowed or some, placed at random, first,\n"
    "last or every other one.\n"
    "\n"
    "Options:\n"
    "  --seed K              the seed of the random tests, 0 to 2^64-1 (default:\n"
    "                        one chosen and printed; the same seed gives the same\n"
    "                        tests)\n"
    "  --max-n N             the largest N of a random test (default 200)\n"
    "  --seconds S           end the search after S seconds (default 60)\n"
    "  --count K             end the search after K tests\n"
    "  --out FILE            where the smallest failing test goes (default\n"
    "                        stress-failure.txt); an existing FILE is replaced\n"
    "                        only when it holds a test exactly as judge stress\n"
    "                        writes one\n"
    "  --force               replace FILE whatever it holds\n"
    "  --json FILE           also write the results as JSON to FILE\n"
    "  --time-limit SECONDS, --wall-limit SECONDS, --memory-limit MIB, -j N,\n"
    "  --isolate\n"
    "                        as for judge (see judge --help)\n"
    "  -h, --help            this text\n"
    "\n"
    "Exit status: 1 when a failing test was found, 0 when none was, 2 for a\n"
    "usage or set-up error (nothing is run then), 128 + the signal's number\n"
    "when a signal ended it (the smallest failing test so far is written).\n";

namespace {

// The value of `name`: "--name=value" or the next argument.
std::string ValueOf(const std::vector<std::string>& args, size_t& i, const std::string& name) {
  const std::string& arg = args[i];
  // Matches has already made sure that a longer argument goes on with "=", so the value starts one
  // past it: "--count=5" gives "5", and "--out=" gives an empty value.
  if (arg.size() > name.size()) return arg.substr(name.size() + 1);
  if (i + 1 >= args.size()) throw UsageError("option " + name + " needs a value");
  // Moves the caller's index too, so that its loop does not read the value as an argument of its
  // own.
  return args[++i];
}

bool Matches(const std::string& arg, const std::string& name) {
  // The "=" is part of the prefix, so "--counter" is not taken for --count but left to the judge's
  // parser.
  return arg == name || arg.starts_with(name + "=");
}

uint64_t WholeNumber(const std::string& text, const std::string& name, uint64_t low) {
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no leading space or sign for an unsigned value and reports one too large as
  // an error. It stops quietly at the first other character, so the end is compared as well: "12x"
  // is refused.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low) {
    throw UsageError(name + " needs a whole number from " + std::to_string(low) +
                     " to 2^64-1, not '" + text + "'");
  }
  return value;
}

// What judge takes but judge stress does not.
void RefuseJudgeOnlyOptions(const Options& options) {
  // The judge's parser takes a second argument as the tests, so it is turned down here, after the
  // parsing.
  if (options.tests) {
    throw UsageError("unexpected argument '" + *options.tests +
                     "': judge stress makes its own tests");
  }
  // With several of them given, only the first in this order is named.
  const char* refused = options.keep_dir            ? "--keep"
                        : options.allow_bad_tests   ? "--allow-bad-tests"
                        : options.stopwatch         ? "--stopwatch"
                                                    : nullptr;
  if (refused) throw UsageError(std::string(refused) + " does not go with judge stress");
}

}  // namespace

StressOptions ParseStressOptions(const std::vector<std::string>& args) {
  StressOptions stress;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& arg = args[i];
    if (arg == "--") {
      // The "--" goes along with all that follows it, so the judge's parser sees it too and a
      // solution named like an option is not read as one here.
      rest.insert(rest.end(), args.begin() + static_cast<long>(i), args.end());
      break;
    } else if (arg == "-h" || arg == "--help") {
      stress.help = true;
      // Returns without parsing the rest, so a mistake after --help is not reported, while one in
      // an option before it has already thrown.
      return stress;
    } else if (Matches(arg, "--seed")) {
      stress.seed = WholeNumber(ValueOf(args, i, "--seed"), "--seed", 0);
    } else if (Matches(arg, "--seconds")) {
      stress.seconds = PositiveSeconds(ValueOf(args, i, "--seconds"), "--seconds", 7 * 86400);
    } else if (Matches(arg, "--count")) {
      stress.count = WholeNumber(ValueOf(args, i, "--count"), "--count", 1);
    } else if (Matches(arg, "--out")) {
      stress.out = ValueOf(args, i, "--out");
      // Catches "--out=" and an empty next argument, which ValueOf lets through.
      if (stress.out.empty()) throw UsageError("option --out needs a value");
    } else if (arg == "--force") {
      stress.force = true;
    } else {
      // Kept in order, so that a judge option and its value, such as "-j" and "4", still stand
      // side by side for ParseOptions.
      rest.push_back(arg);
    }
  }
  stress.judge = ParseOptions(rest);
  RefuseJudgeOnlyOptions(stress.judge);
  // --max-n is not among the options taken out above: the judge's parser reads it, and only its
  // absence is settled here.
  stress.max_n = stress.judge.max_n.value_or(StressDefaultMaxN);
  return stress;
}

}  // namespace judge
