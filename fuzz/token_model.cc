// The token model: blanks are the bytes up to 20h, a token is at most 32
// bytes above 20h, and a token is an optional sign with either decimal
// digits or "$" and hexadecimal digits, within 32 bits.
#include "fuzz/token_model.h"

#include <cctype>

namespace fuzz_model {

namespace {

constexpr size_t TokenLimit = 32;

bool IsBlank(unsigned char c) { return c <= 0x20; }

std::string_view WithoutLeadingZeros(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

bool AllOf(std::string_view digits, int (*is_digit)(int)) {
  if (digits.empty()) return false;
  for (unsigned char c : digits) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// "-$80000000" and "$80000000" are both the lowest number: the 32 bits
// are read as two's complement and the sign negates them modulo 2^32.
std::optional<int32_t> HexValue(std::string_view digits, bool negative) {
  if (!AllOf(digits, isxdigit)) return std::nullopt;
  digits = WithoutLeadingZeros(digits);
  if (digits.size() > 8) return std::nullopt;
  uint32_t bits = static_cast<uint32_t>(std::stoul(std::string(digits), nullptr, 16));
  if (negative) bits = ~bits + 1;
  return static_cast<int32_t>(bits);
}

std::optional<int32_t> DecimalValue(std::string_view digits, bool negative) {
  if (!AllOf(digits, isdigit)) return std::nullopt;
  digits = WithoutLeadingZeros(digits);
  if (digits.size() > 10) return std::nullopt;
  int64_t magnitude = std::stoll(std::string(digits));
  int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

std::optional<int32_t> TokenValue(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
    negative = token.front() == '-';
    token.remove_prefix(1);
  }
  if (!token.empty() && token.front() == '$') return HexValue(token.substr(1), negative);
  return DecimalValue(token, negative);
}

TokenReader::TokenReader(std::string_view data) : data_(data.substr(0, data.find('\x1A'))) {}

std::optional<int32_t> TokenReader::ReadInt() {
  while (!AtEnd() && IsBlank(data_[position_])) position_++;
  size_t start = position_;
  while (!AtEnd() && !IsBlank(data_[position_]) && position_ - start < TokenLimit) position_++;
  if (position_ == start) return 0;
  return TokenValue(std::string_view(data_).substr(start, position_ - start));
}

void TokenReader::SkipLine() {
  size_t cr = data_.find('\r', position_);
  if (cr == std::string::npos) {
    position_ = data_.size();
    return;
  }
  position_ = cr + 1;
  if (!AtEnd() && data_[position_] == '\n') position_++;
}

}  // namespace fuzz_model
