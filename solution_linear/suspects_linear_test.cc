// suspects_linear end to end: the bundled test set and adversarial
// placements of the robbers, each run checked for its verdict, its number
// of Test calls (at most 2N - 2) and its robbers named in ascending order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "grader/input_reader.h"
#include "testing/run_program.h"

namespace {

using kit_testing::RunProgram;
using kit_testing::ScratchDir;

// Kinds of suspects 1..N: 1 honest, 0 robber.
using Kinds = std::vector<int>;

std::string InputOf(const Kinds& kinds) {
  std::string text = std::to_string(kinds.size()) + "\r\n";
  for (int kind : kinds) text += std::to_string(kind) + "\r\n";
  return text;
}

// The kinds the grader reads from an Input.Txt it accepts.
Kinds KindsOf(const std::string& input) {
  input_reader::Reading reading = input_reader::ReadInput(input);
  EXPECT_EQ(input_reader::Problem(reading), "");
  return Kinds(reading.kinds.begin(), reading.kinds.end());
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Runs suspects_linear on the kinds and checks everything the task asks of
// a run: exit code 0, "Test is passed!", at most 2N - 2 Test calls and the
// robbers named exactly, in ascending order.
void ExpectSolved(const Kinds& kinds) {
  const long n = static_cast<long>(kinds.size());
  ScratchDir dir;
  dir.Write("Input.Txt", InputOf(kinds));
  auto run = RunProgram(LINEAR_BIN, dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir.Read("Result.Txt"), "Test is passed!\r\n");

  long tests = 0;
  std::vector<int> named;
  for (const auto& line : LinesOf(dir.Read("Output.Txt"))) {
    if (line.rfind("Test(", 0) == 0) {
      tests++;
    } else if (line.rfind("Result(", 0) == 0) {
      named.push_back(std::stoi(line.substr(7)));
    }
  }
  EXPECT_LE(tests, 2 * n - 2);

  std::vector<int> robbers;
  for (long s = 1; s <= n; s++) {
    if (kinds[static_cast<size_t>(s - 1)] == 0) robbers.push_back(static_cast<int>(s));
  }
  EXPECT_EQ(named, robbers);
}

// ---- Adversarial placements ------------------------------------------------

enum class Place { None, First, Last, Interleaved, Middle, Random };

struct PlacementCase {
  const char* name;
  int n;
  int robbers;  // -1: the most allowed, (N - 1) / 2
  Place place;
};

Kinds KindsFor(const PlacementCase& c) {
  const int r = c.robbers < 0 ? (c.n - 1) / 2 : c.robbers;
  Kinds kinds(static_cast<size_t>(c.n), 1);
  switch (c.place) {
    case Place::None:
      break;
    case Place::First:
      std::fill(kinds.begin(), kinds.begin() + r, 0);
      break;
    case Place::Last:
      std::fill(kinds.end() - r, kinds.end(), 0);
      break;
    case Place::Interleaved:  // suspects 2, 4, 6, ...
      for (int k = 0; k < r; k++) kinds[static_cast<size_t>(2 * k + 1)] = 0;
      break;
    case Place::Middle: {
      const int from = (c.n - r) / 2;
      std::fill(kinds.begin() + from, kinds.begin() + from + r, 0);
      break;
    }
    case Place::Random: {
      std::fill(kinds.begin(), kinds.begin() + r, 0);
      std::mt19937 gen(static_cast<unsigned>(c.n));
      std::shuffle(kinds.begin(), kinds.end(), gen);
      break;
    }
  }
  return kinds;
}

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, NamesEveryRobberWithinTwoNMinusTwoCalls) {
  ExpectSolved(KindsFor(GetParam()));
}

const PlacementCase kPlacements[] = {
    {"N1", 1, 0, Place::None},
    {"N2", 2, 0, Place::None},
    {"N3First", 3, -1, Place::First},
    {"N3Last", 3, -1, Place::Last},
    {"N4First", 4, -1, Place::First},
    {"N5First", 5, -1, Place::First},
    {"N5Last", 5, -1, Place::Last},
    {"N5Interleaved", 5, -1, Place::Interleaved},
    {"N6Interleaved", 6, -1, Place::Interleaved},
    {"N100None", 100, 0, Place::None},
    {"N100OneFirst", 100, 1, Place::First},
    {"N100OneLast", 100, 1, Place::Last},
    {"N100First", 100, -1, Place::First},
    {"N100Last", 100, -1, Place::Last},
    {"N100Interleaved", 100, -1, Place::Interleaved},
    {"N101First", 101, -1, Place::First},
    {"N101Interleaved", 101, -1, Place::Interleaved},
    {"N201First", 201, -1, Place::First},
    {"N1000Middle", 1000, -1, Place::Middle},
    {"N1000Random", 1000, -1, Place::Random},
    {"N1001Random", 1001, -1, Place::Random},
    {"N9999First", 9999, -1, Place::First},
    {"N9999Interleaved", 9999, -1, Place::Interleaved},
    {"N10000None", 10000, 0, Place::None},
    {"N10000First", 10000, -1, Place::First},
    {"N10000Last", 10000, -1, Place::Last},
    {"N10000Interleaved", 10000, -1, Place::Interleaved},
    {"N10000Middle", 10000, -1, Place::Middle},
    {"N10000Random", 10000, -1, Place::Random},
};

INSTANTIATE_TEST_SUITE_P(SuspectsLinear, Placement, testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The bundled test set --------------------------------------------------

std::vector<std::filesystem::path> BundledTests() {
  std::vector<std::filesystem::path> tests;
  for (const auto& entry : std::filesystem::directory_iterator(BUNDLED_TESTS)) {
    if (entry.is_regular_file()) tests.push_back(entry.path());
  }
  std::sort(tests.begin(), tests.end());
  return tests;
}

TEST(SuspectsLinearOnBundledSet, EveryTestIsSolvedWithinTwoNMinusTwoCalls) {
  const auto tests = BundledTests();
  ASSERT_FALSE(tests.empty()) << BUNDLED_TESTS;
  for (const auto& test : tests) {
    SCOPED_TRACE(test.filename().string());
    ExpectSolved(KindsOf(kit_testing::ReadFileBytes(test.string())));
  }
}

TEST(SuspectsLinearOnBundledSet, JudgePassesEveryTest) {
  ScratchDir dir;
  kit_testing::RunOptions options;
  options.args = {"-j", "2", LINEAR_BIN, BUNDLED_TESTS};
  options.timeout_ms = 600000;
  auto run = RunProgram(JUDGE_BIN, dir.path(), options);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
}

}  // namespace
