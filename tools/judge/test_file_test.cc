// Reading N and the robbers of a test the way the grader reads Input.Txt.
#include "tools/judge/test_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct SizeCase {
  const char* what;
  std::string bytes;
  int n;
  // An empty optional is not equal to 0, so a test whose N is refused can't pass for one that has
  // no robbers.
  std::optional<int> robbers;
};

TEST(ReadTestSize, ReadsAsTheGraderDoes) {
  // Each robber count follows from its bytes. With kinds 256, 257, 1, 1 the low 8 bits are 0, 1,
  // 1, 1, which gives one robber. The 1Ah literal is split in two because a hex escape would
  // otherwise take in the digit after it.
  const SizeCase cases[] = {
      {"the example", "3\r\n0\r\n1\r\n1\r\n", 3, 1},
      {"blanks and empty lines before values", "  5\r\n\r\n1\r\n 0\r\n1\r\n1\r\n0\r\n", 5, 2},
      {"text after a value on its line", "3 suspects\r\n1 honest\r\n0 robber\r\n1\r\n", 3, 1},
      {"missing kinds count as robbers", "5\r\n1\r\n1\r\n", 5, 3},
      {"only the low 8 bits of a kind count", "4\r\n256\r\n257\r\n1\r\n1\r\n", 4, 1},
      {"a hexadecimal kind", "3\r\n$100\r\n1\r\n1\r\n", 3, 1},
      {"lines after the last kind are not read", "2\r\n1\r\n1\r\n0\r\n0\r\n", 2, 0},
      {"1Ah ends the data", "3\r\n1\r\n\x1A" "1\r\n1\r\n", 3, 2},
      {"LF alone: the first line skip eats the rest", "3\n1\n1\n1\n", 3, 3},
      {"a malformed kind reads as 0", "3\r\n1x\r\n1\r\n1\r\n", 3, 1},
      {"N outside the range", "10001\r\n1\r\n", 10001, std::nullopt},
      {"an empty file", "", 0, std::nullopt},
      {"a negative N", "-3\r\n", -3, std::nullopt},
  };
  for (const SizeCase& c : cases) {
    judge::TestSize size = judge::ReadTestSize(c.bytes);
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the case's text
    // tells which one failed.
    EXPECT_EQ(size.n, c.n) << c.what;
    EXPECT_EQ(size.robbers, c.robbers) << c.what;
  }
}

}  // namespace
