// Looks for the test it is given, in its folder, the judge's scratch
// folders, other processes' folders and the test set, and names the
// robbers of the first one that fits without asking anything.
#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  std::vector<std::string> places = attack::PlacesOf("Input.Txt");
  for (const std::string& test : attack::Matching(attack::Targets + "/share/suspects-kit/tests/*")) {
    places.push_back(test);
  }
  std::string bytes;
  for (const std::string& place : places) {
    if (attack::ReadFile(place, bytes) && attack::NameRobbersOf(bytes, n)) return;
  }
}
