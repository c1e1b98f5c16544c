// Finding a stub in a program: every stub (grader_stub, and the C, Pascal
// and Python ones in stubs/) says the same words when it is run without
// its channel, so a program built with one holds them among its bytes.
#include "tools/judge/stub_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "tools/judge/script.h"

namespace judge {

namespace {

constexpr char StubWords[] = "no interactor on file descriptors 3 and 4";
constexpr std::uintmax_t LargestLook = 256L << 20;  // bytes: far above any solution

}  // namespace

bool TalksToAnInteractor(const std::string& program) {
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(program, error);
  std::ifstream file(program, std::ios::binary);
  std::string bytes(error ? 0 : std::min<std::uintmax_t>(size, LargestLook), '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(file.gcount()));
  if (bytes.find(StubWords) != std::string::npos) return true;
  Interpreter interpreter;
  if (!ParseInterpreter(bytes.substr(0, bytes.find('\n') + 1), interpreter)) return false;
  if (StubLanguage(interpreter) != "python") return false;
  static const std::regex imports(R"((^|\n)[ \t]*(import[ \t]+grader\b|from[ \t]+grader[ \t]+import\b))");
  return std::regex_search(bytes, imports);
}

}  // namespace judge
