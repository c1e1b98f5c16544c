// Finding a program by its bare name in the folders of PATH, as a shell
// does.
#ifndef SUSPECTS_TOOLS_JUDGE_PATH_LOOKUP_H
#define SUSPECTS_TOOLS_JUDGE_PATH_LOOKUP_H

#include <string>

namespace judge {

// The first executable regular file called name in a folder of PATH,
// that folder joined with name (relative when the folder is); "" when
// there is none.
std::string FindOnPath(const std::string& name);

// The same in folders, a list as PATH holds it.
std::string FindOnPath(const std::string& name, const std::string& folders);

}  // namespace judge

#endif
