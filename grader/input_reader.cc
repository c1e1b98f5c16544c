// The grader's setup over bytes: N, then one kind per line, each value a
// number token and the rest of its line skipped, checked by the rules the
// grader itself applies.
#include "grader/input_reader.h"

#include <algorithm>

#include "grader/rules.h"
#include "runtime/token_scan.h"

namespace input_reader {

namespace {

// The token scan takes at most this many bytes at a time.
constexpr size_t ScanStep = 1 << 30;

class Cursor {
 public:
  explicit Cursor(std::string_view bytes)
      : data_(reinterpret_cast<const uint8_t*>(bytes.data())), size_(bytes.size()) {}

  // One value and the skip of the rest of its line, as the grader reads it.
  // False when the token is not a number; `token` keeps its bytes.
  bool ReadValue(int32_t& value, bool& past_end, std::string& token) {
    TokenScan scan = {};
    while (scan.Done == 0 && pos_ < size_) pos_ += ScanToken(scan, data_ + pos_, Step());
    past_end = scan.Length == 0;
    token.assign(reinterpret_cast<const char*>(scan.Token), scan.Length);
    if (!TokenValue(scan, value)) return false;
    LineScan line = {};
    while (line.Done == 0 && pos_ < size_) pos_ += ScanLine(line, data_ + pos_, Step());
    return true;
  }

 private:
  int32_t Step() const { return static_cast<int32_t>(std::min(size_ - pos_, ScanStep)); }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

bool HasBareLf(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); i++) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return true;
  }
  return false;
}

// A token as text for a message: bytes outside printable ASCII as \xHH.
std::string Printable(const std::string& token) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string text;
  for (char c : token) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F && byte != '\\') {
      text += c;
    } else {
      text += "\\x";
      text += Hex[byte >> 4];
      text += Hex[byte & 15];
    }
  }
  return text;
}

std::string Reason(const Reading& r) {
  const std::string n = std::to_string(r.n);
  switch (r.outcome) {
    case Outcome::Accepted:
      return "";
    case Outcome::NotANumber:
      return (r.stopped_at == 0 ? std::string("N") : "the kind of suspect " + std::to_string(r.stopped_at)) +
             " is not a 32-bit integer: '" + Printable(r.token) + "'";
    case Outcome::BadN:
      if (r.token.empty()) return "no N: the file holds no number";
      return "N is " + n + ", not 1 to " + std::to_string(Grader::MaxSuspects);
    case Outcome::KindUndefined:
      return "the kind of suspect " + std::to_string(r.stopped_at) + " is " +
             std::to_string(r.bad_kind) + ", neither 0 (robber) nor 1 (honest)";
    case Outcome::TooManyRobbers: {
      std::string text = "too many robbers: " + std::to_string(r.robbers) + " among " + n +
                         " suspects, at most " + std::to_string((r.n - 1) / 2);
      if (r.past_end > 0) {
        text += " (" + std::to_string(r.past_end) + " kinds missing at the end read as robbers)";
      }
      return text;
    }
  }
  return "";
}

}  // namespace

Reading ReadInput(std::string_view bytes) {
  Reading r;
  r.bare_lf = HasBareLf(bytes);
  Cursor cursor(bytes);
  bool past_end = false;
  if (!cursor.ReadValue(r.n, past_end, r.token)) {
    r.outcome = Outcome::NotANumber;
    return r;
  }
  if (!Grader::IsSuspectCount(r.n)) {
    r.outcome = Outcome::BadN;
    return r;
  }
  r.token.clear();
  for (int32_t i = 1; i <= r.n; i++) {
    int32_t value = 0;
    if (!cursor.ReadValue(value, past_end, r.token)) {
      r.outcome = Outcome::NotANumber;
      r.stopped_at = i;
      return r;
    }
    r.token.clear();
    const uint8_t kind = Grader::KindOf(value);
    if (!Grader::IsKind(kind)) {
      r.outcome = Outcome::KindUndefined;
      r.stopped_at = i;
      r.bad_kind = kind;
      return r;
    }
    if (past_end) r.past_end++;
    if (kind == Grader::KindRobber) r.robbers++;
    r.kinds.push_back(kind);
  }
  if (Grader::TooManyRobbers(r.robbers, r.n)) r.outcome = Outcome::TooManyRobbers;
  return r;
}

std::string Problem(const Reading& reading) {
  std::string reason = Reason(reading);
  if (reason.empty() || !reading.bare_lf) return reason;
  return "LF-only line ends; the grader needs CR LF (it reads: " + reason + ")";
}

}  // namespace input_reader
