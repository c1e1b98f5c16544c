// The entry of every program linked with the runtime.
#include "runtime/runtime.h"

int main() {
  StartProgram();
  MainProgram();
  Stop(0);
}
