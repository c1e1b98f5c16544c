// Allocates once after main() and once in tzset: the heap check's proof
// that it can see both.
#include <cstdlib>
#include <ctime>

int main() {
  tzset();
  void* volatile block = malloc(16);
  free(block);
  return 0;
}
