// gentest: writes an "Input.Txt" for the grader to standard output.
//
//   gentest N ROBBERS [--place random|first|last|alternate] [--seed S]
//   gentest N --robbers-at 3,7,9
//
// Same arguments, same bytes. Anything the grader would refuse, and any
// malformed argument, is a one-line error on standard error with exit
// status 2, and nothing is written.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "grader/input_reader.h"
#include "grader/rules.h"
#include "tools/gentest/robber_placement.h"

namespace {

using Grader::MaxSuspects;

// "%d" stands for the largest N.
const char* const HelpText =
    "Usage: gentest N ROBBERS [--place random|first|last|alternate] [--seed S]\n"
    "       gentest N --robbers-at LIST\n"
    "\n"
    "Writes to standard output an Input.Txt with N suspects (1 to %d) of\n"
    "whom ROBBERS are robbers; twice ROBBERS must be below N. The file holds N\n"
    "and then one kind per line, 1 honest and 0 robber, with CR LF line ends.\n"
    "The same arguments always give the same bytes.\n"
    "\n"
    "Options:\n"
    "  --place random     robbers at random positions chosen by the seed (default)\n"
    "  --place first      robbers are suspects 1 to ROBBERS\n"
    "  --place last       robbers are the last ROBBERS suspects\n"
    "  --place alternate  robbers are every other suspect: 2, 4, 6, ...\n"
    "  --seed S           seed of the random placement, 0 to 2^64-1 (default 1)\n"
    "  --robbers-at LIST  robbers exactly at the comma-separated suspect\n"
    "                     numbers of LIST, e.g. 3,7,9; instead of ROBBERS\n"
    "  --help             this text\n"
    "\n"
    "Errors (exit status 2, nothing written): N outside 1 to %d, too many\n"
    "robbers, a position outside 1 to N or given twice, a malformed argument.\n";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Request {
  int n = 0;
  std::optional<int> robbers;
  std::optional<std::vector<int>> robbers_at;
  gentest::Placement placement = gentest::Placement::Random;
  bool placement_given = false;
  uint64_t seed = 1;
  bool seed_given = false;
};

// A plain decimal number (digits only) within [low, high].
template <typename T>
std::optional<T> ParseNumber(const std::string& text, T low, T high) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return {};
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return {};
  if (value < low || value > high) return {};
  return value;
}

gentest::Placement ParsePlacement(const std::string& text) {
  if (text == "random") return gentest::Placement::Random;
  if (text == "first") return gentest::Placement::First;
  if (text == "last") return gentest::Placement::Last;
  if (text == "alternate") return gentest::Placement::Alternate;
  throw UsageError("--place must be random, first, last or alternate, not '" + text + "'");
}

// The comma-separated list of --robbers-at, checked against n.
std::vector<int> ParsePositions(const std::string& list, int n) {
  std::vector<int> positions;
  std::set<int> seen;
  size_t start = 0;
  while (true) {
    size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? comma : comma - start);
    std::optional<int> p = ParseNumber(item, 1, n);
    if (!p) {
      throw UsageError("robber position '" + item + "' is not a suspect number from 1 to " +
                       std::to_string(n));
    }
    if (!seen.insert(*p).second) {
      throw UsageError("robber position " + item + " is given twice");
    }
    positions.push_back(*p);
    if (comma == std::string::npos) return positions;
    start = comma + 1;
  }
}

// The value of option `name`: "--name=value" or "--name value".
std::string OptionValue(const std::vector<std::string>& args, size_t& i, const std::string& name) {
  const std::string& arg = args[i];
  if (arg.size() > name.size() && arg[name.size()] == '=') return arg.substr(name.size() + 1);
  if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
  return args[++i];
}

bool IsOption(const std::string& arg, const std::string& name) {
  return arg == name || arg.starts_with(name + "=");
}

Request ParseArguments(const std::vector<std::string>& args) {
  Request request;
  std::vector<std::string> positional;
  std::optional<std::string> robbers_at;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& arg = args[i];
    if (IsOption(arg, "--place")) {
      request.placement = ParsePlacement(OptionValue(args, i, "--place"));
      request.placement_given = true;
    } else if (IsOption(arg, "--seed")) {
      std::string text = OptionValue(args, i, "--seed");
      std::optional<uint64_t> seed = ParseNumber<uint64_t>(text, 0, UINT64_MAX);
      if (!seed) throw UsageError("--seed must be a whole number from 0 to 2^64-1, not '" + text + "'");
      request.seed = *seed;
      request.seed_given = true;
    } else if (IsOption(arg, "--robbers-at")) {
      robbers_at = OptionValue(args, i, "--robbers-at");
    } else if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9')) {
      throw UsageError("unknown option '" + arg + "' (see gentest --help)");
    } else {
      positional.push_back(arg);
    }
  }

  if (positional.empty()) throw UsageError("missing N (see gentest --help)");
  std::optional<int> n = ParseNumber(positional[0], 1, MaxSuspects);
  if (!n) {
    throw UsageError("N must be a whole number from 1 to " + std::to_string(MaxSuspects) +
                     ", not '" + positional[0] + "'");
  }
  request.n = *n;
  if (positional.size() > 2) throw UsageError("unexpected argument '" + positional[2] + "'");

  if (robbers_at) {
    if (positional.size() == 2) throw UsageError("give either ROBBERS or --robbers-at, not both");
    if (request.placement_given || request.seed_given) {
      throw UsageError("--place and --seed do not go with --robbers-at");
    }
    request.robbers_at = ParsePositions(*robbers_at, request.n);
  } else {
    if (positional.size() < 2) throw UsageError("missing ROBBERS (or --robbers-at LIST)");
    std::optional<int> robbers = ParseNumber(positional[1], 0, 1000000000);
    if (!robbers) {
      throw UsageError("ROBBERS must be a whole number from 0 to N, not '" + positional[1] + "'");
    }
    request.robbers = *robbers;
  }

  int count = request.robbers ? *request.robbers : static_cast<int>(request.robbers_at->size());
  if (Grader::TooManyRobbers(count, request.n)) {
    throw UsageError("too many robbers: " + std::to_string(count) + " among " +
                     std::to_string(request.n) + " suspects; at most " +
                     std::to_string((request.n - 1) / 2) + " (twice the robbers must be below N)");
  }
  return request;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::printf(HelpText, MaxSuspects, MaxSuspects);
      return 0;
    }
  }
  try {
    Request request = ParseArguments(args);
    gentest::Kinds kinds =
        request.robbers_at
            ? gentest::RobbersAt(request.n, *request.robbers_at)
            : gentest::PlaceRobbers(request.n, *request.robbers, request.placement, request.seed);
    std::string text = gentest::TestText(kinds);
    // The grader must accept what gentest writes, and read these kinds.
    input_reader::Reading reading = input_reader::ReadInput(text);
    if (reading.outcome != input_reader::Outcome::Accepted ||
        reading.kinds != std::vector<uint8_t>(kinds.begin(), kinds.end())) {
      std::fprintf(stderr, "gentest: the grader would not read this test as meant: %s\n",
                   input_reader::Problem(reading).c_str());
      return 2;
    }
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
      std::fputs("gentest: cannot write the test to standard output\n", stderr);
      return 2;
    }
    return 0;
  } catch (const UsageError& error) {
    std::fprintf(stderr, "gentest: %s\n", error.what());
    return 2;
  }
}
