/*
 * Finds a run-time stop message at the end of a program's output with one regular expression, and
 * rebuilds that output with the location masked.
 */
#include "testing/stop_message.h"

#include <regex>

namespace kit_testing {

StopMessage FindStopMessage(const std::string& out) {
  static const std::regex pattern(
      R"(Runtime error (\d\d\d) at ([0-9A-F]{4}:[0-9A-F]{4})\.\r\n$)");
  std::smatch match;
  StopMessage message;
  if (!std::regex_search(out, match, pattern)) return message;
  message.found = true;
  message.code = std::stoi(match[1].str());
  message.location = match[2].str();
  message.before = match.prefix().str();
  return message;
}

std::string MaskedStopMessage(const std::string& code) {
  return "Runtime error " + code + " at ????:????.\r\n";
}

std::string MaskStopLocation(const std::string& out) {
  StopMessage message = FindStopMessage(out);
  if (!message.found) return out;
  // Adding 1000 and dropping the first digit keeps three digits: code 5 gives 1005, then 005.
  return message.before + MaskedStopMessage(std::to_string(1000 + message.code).substr(1));
}

}  // namespace kit_testing
