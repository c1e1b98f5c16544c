// The generator's step and draw against known states.
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/runtime.h"

namespace {

// From seed 3 the first state is 3 * 134775813 + 1 = 404327440, or 0x18198C10. With n = 2 the draw
// is the state's top bit, so 0x18198C10 gives 0 and 0x8537FC51 gives 1.
TEST(Random, SeededWith3StepsThroughKnownStates) {
  const uint32_t states[] = {0x18198C10u, 0x8537FC51u, 0xE2B9B196u,
                             0x69E1CFEFu, 0x78184BACu, 0x9CDE2A5Du};
  const uint16_t halves[] = {0, 1, 1, 0, 0, 1};
  RandSeed = 3;
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(Random(2), halves[i]) << "draw " << i;
    EXPECT_EQ(static_cast<uint32_t>(RandSeed), states[i]) << "draw " << i;
  }
}

// The same states scaled to ten: 0x8537FC51 is about 0.52 of 2^32, so the second draw is 5.
TEST(Random, SeededWith3DrawsTenths) {
  const uint16_t tenths[] = {0, 5, 8, 4, 4, 6};
  RandSeed = 3;
  for (int i = 0; i < 6; i++) EXPECT_EQ(Random(10), tenths[i]) << "draw " << i;
}

struct StepCase {
  uint32_t before;
  uint16_t n;
  uint32_t after;
  uint16_t drawn;
};

const StepCase kSteps[] = {
    {0, 2, 1, 0},                         // unseeded: the first draw is 0 for any n
    {0, 65535, 1, 0},
    {0xFFFFFFFFu, 2, 0xF7F77BFCu, 1},     // product and sum wrap modulo 2^32
    {0xFFFFFFFFu, 65535, 0xF7F77BFCu, static_cast<uint16_t>((0xF7F77BFCull * 65535) >> 32)},
    {3, 1, 0x18198C10u, 0},               // Random(1) is 0 and still steps
    {3, 0, 0x18198C10u, 0},               // so is Random(0)
    {0x8537FC51u, 65535, 0xE2B9B196u, static_cast<uint16_t>((0xE2B9B196ull * 65535) >> 32)},
};

TEST(Random, StepAndDraw) {
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(c.before);
    // Setting the state for each row makes the rows independent of their order.
    RandSeed = static_cast<int32_t>(c.before);
    EXPECT_EQ(Random(c.n), c.drawn);
    EXPECT_EQ(static_cast<uint32_t>(RandSeed), c.after);
  }
}

TEST(Random, DrawStaysBelowN) {
  RandSeed = 0;
  for (int i = 0; i < 100000; i++) ASSERT_LE(Random(65535), 65534);
  // The counter is wider than the 16-bit argument because a uint16_t would wrap and never reach
  // 65536 to end the loop.
  for (uint32_t n = 1; n < 65536; n += 97) ASSERT_LT(Random(static_cast<uint16_t>(n)), n);
}

}  // namespace
