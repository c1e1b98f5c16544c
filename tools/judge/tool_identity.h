// What names a compiler or an interpreter in the cache's keys, so that a
// result or a build made with one is never served for another.
#ifndef SUSPECTS_TOOLS_JUDGE_TOOL_IDENTITY_H
#define SUSPECTS_TOOLS_JUDGE_TOOL_IDENTITY_H

#include <string>

namespace judge {

// One digest of the path the program is run by, the file that path leads
// to and its bytes, and, for a tool the kit knows how to ask (g++, gcc,
// fpc, python3), what it says of its version; "" when the file cannot be
// read or such a tool does not answer. Worked out once per program in a
// run.
std::string ToolIdentity(const std::string& program);

}  // namespace judge

#endif
