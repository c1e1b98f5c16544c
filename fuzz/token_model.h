// A model of the runtime's number reading, written apart from it for the
// fuzzers to compare against: ReadInt and SkipLine over a whole byte
// string held in memory, in the plainest terms the token rules allow.
#ifndef SUSPECTS_FUZZ_TOKEN_MODEL_H
#define SUSPECTS_FUZZ_TOKEN_MODEL_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fuzz_model {

// The value of one token, or nothing when it is not a 32-bit integer.
std::optional<int32_t> TokenValue(std::string_view token);

class TokenReader {
 public:
  // A 1Ah byte ends the data just as its real end does.
  explicit TokenReader(std::string_view data);

  // The next number; nothing when its token is malformed (error 106). An
  // empty token, at the end of the data, reads as 0.
  std::optional<int32_t> ReadInt();
  void SkipLine();

  bool AtEnd() const { return position_ == data_.size(); }

 private:
  std::string data_;
  size_t position_ = 0;
};

}  // namespace fuzz_model

#endif
