// The size of a test for the table, from the reading the grader makes.
#include "tools/judge/test_file.h"

#include "grader/input_reader.h"
#include "grader/rules.h"

namespace judge {

TestSize ReadTestSize(const std::string& bytes) {
  input_reader::Reading reading = input_reader::ReadInput(bytes);
  TestSize size;
  size.n = reading.n;
  if (Grader::IsSuspectCount(reading.n)) size.robbers = reading.robbers;
  return size;
}

}  // namespace judge
