// Reading a test as the grader does: each value is a number read after
// blanks and line ends, then the rest of its line is skipped up to a CR
// and an LF right behind it. The byte 1Ah ends the data.
#include "tools/judge/test_file.h"

#include <cstdint>

namespace judge {

namespace {

constexpr char EndOfData = 0x1A;
constexpr int MaxSuspects = 10000;
constexpr size_t MaxToken = 32;

class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}

  int32_t ReadInt() {
    while (More() && Byte() <= 0x20) pos_++;
    std::string token;
    while (More() && Byte() > 0x20 && token.size() < MaxToken) token += bytes_[pos_++];
    return Convert(token);
  }

  void SkipLine() {
    while (More() && bytes_[pos_] != '\r') pos_++;
    if (!More()) return;
    pos_++;
    if (pos_ < bytes_.size() && bytes_[pos_] == '\n') pos_++;
  }

 private:
  bool More() const { return pos_ < bytes_.size() && bytes_[pos_] != EndOfData; }
  unsigned char Byte() const { return static_cast<unsigned char>(bytes_[pos_]); }

  // Decimal or $hexadecimal with an optional sign; anything else is 0.
  static int32_t Convert(const std::string& token) {
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    bool hex = i < token.size() && token[i] == '$';
    if (hex) i++;
    if (i == token.size()) return 0;
    int64_t value = 0;
    for (; i < token.size(); i++) {
      int digit = DigitValue(token[i], hex ? 16 : 10);
      if (digit < 0) return 0;
      value = value * (hex ? 16 : 10) + digit;
      if (value > (hex ? 0xFFFFFFFFll : 2147483648ll)) return 0;
    }
    if (hex) {
      uint32_t bits = static_cast<uint32_t>(value);
      return static_cast<int32_t>(negative ? 0u - bits : bits);
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return 0;
    return static_cast<int32_t>(value);
  }

  static int DigitValue(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  const std::string& bytes_;
  size_t pos_ = 0;
};

}  // namespace

TestSize ReadTestSize(const std::string& bytes) {
  Reader reader(bytes);
  TestSize size;
  size.n = reader.ReadInt();
  reader.SkipLine();
  if (size.n < 1 || size.n > MaxSuspects) return size;
  int robbers = 0;
  for (int i = 0; i < size.n; i++) {
    int32_t kind = reader.ReadInt();
    reader.SkipLine();
    if ((kind & 0xFF) == 0) robbers++;
  }
  size.robbers = robbers;
  return size;
}

}  // namespace judge
