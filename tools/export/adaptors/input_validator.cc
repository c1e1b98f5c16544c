// The Kattis input validator: a test is valid when its bytes are the
// canonical form of a test: N, then the kinds of suspects 1 to N (0 robber,
// 1 honest), one number a line, each line ended by CR LF, nothing before,
// between or after them; N within the grader's bounds and fewer robbers
// than half of N. The grader itself reads more than this (blanks, text
// after a value, kinds such as 257); the package's tests are held to the
// one form.
//
//   input_validator < test
//
// Exit 42 valid, 43 not with one line on standard output saying why.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "grader/rules.h"

namespace {

constexpr int Valid = 42;
constexpr int Invalid = 43;
constexpr int Failed = 1;  // neither verdict: the judge reports a failed validator

// Longer than any canonical test: 5 digits of N and 3 bytes a kind.
constexpr size_t MaxBytes = 8 + 3 * Grader::MaxSuspects;

struct Scan {
  std::string bytes;
  size_t at = 0;
  int32_t line = 1;
};

[[noreturn]] void Refuse(const std::string& why) {
  std::printf("%s\n", why.c_str());
  std::exit(Invalid);
}

std::string LineText(const Scan& scan) { return "line " + std::to_string(scan.line) + ": "; }

// The CR LF that must end the current line.
void EndOfLine(Scan& scan, const char* what) {
  const std::string& b = scan.bytes;
  if (scan.at + 1 < b.size() && b[scan.at] == '\r' && b[scan.at + 1] == '\n') {
    scan.at += 2;
    scan.line++;
    return;
  }
  if (scan.at < b.size() && b[scan.at] == '\n') Refuse(LineText(scan) + "ends in LF without CR");
  if (scan.at >= b.size()) Refuse(LineText(scan) + "the file ends without the CR LF after " + what);
  Refuse(LineText(scan) + "only " + what + " and CR LF belong on it");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int32_t ReadN(Scan& scan) {
  const std::string& b = scan.bytes;
  int32_t n = 0;
  size_t start = scan.at;
  while (scan.at < b.size() && IsDigit(b[scan.at]) && scan.at - start < 6) {
    n = n * 10 + (b[scan.at] - '0');
    scan.at++;
  }
  bool plain = scan.at > start && b[start] != '0' && !(scan.at < b.size() && IsDigit(b[scan.at]));
  if (!plain || !Grader::IsSuspectCount(n)) {
    Refuse(LineText(scan) + "N must be a whole number from 1 to " +
           std::to_string(Grader::MaxSuspects) + ", written without sign, blanks or leading zeros");
  }
  EndOfLine(scan, "N");
  return n;
}

// The kind of suspect i: robber or honest.
bool ReadIsRobber(Scan& scan, int32_t i) {
  const std::string& b = scan.bytes;
  if (scan.at >= b.size()) {
    Refuse(LineText(scan) + "the file ends before the kind of suspect " + std::to_string(i));
  }
  char c = b[scan.at];
  if (c != '0' + Grader::KindRobber && c != '0' + Grader::KindHonest) {
    Refuse(LineText(scan) + "the kind of suspect " + std::to_string(i) + " must be 0 or 1");
  }
  scan.at++;
  EndOfLine(scan, "the kind");
  return c == '0' + Grader::KindRobber;
}

bool ReadAll(std::string& bytes) {
  char buffer[4096];
  for (;;) {
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) return false;
    bytes.append(buffer, static_cast<size_t>(n));
    if (bytes.size() > MaxBytes) Refuse("the file is longer than any test of " + std::to_string(Grader::MaxSuspects) + " suspects");
  }
}

}  // namespace

int main() {
  Scan scan;
  if (!ReadAll(scan.bytes)) {
    std::perror("input validator: cannot read the test");
    return Failed;
  }
  if (scan.bytes.empty()) Refuse("the file is empty");
  int32_t n = ReadN(scan);
  int32_t robbers = 0;
  for (int32_t i = 1; i <= n; i++) robbers += ReadIsRobber(scan, i) ? 1 : 0;
  if (scan.at != scan.bytes.size()) {
    Refuse(LineText(scan) + "bytes after the kind of suspect " + std::to_string(n) + ", the last");
  }
  if (Grader::TooManyRobbers(robbers, n)) {
    Refuse("too many robbers: " + std::to_string(robbers) + " among " + std::to_string(n) +
           " suspects, fewer than half are allowed");
  }
  return Valid;
}
