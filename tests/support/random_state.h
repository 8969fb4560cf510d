#pragma once
// Putting the console's random generator into a chosen state, so that a test
// knows the very next RandomUnit draw: the generator's step run backwards, and
// the seeding that sets the upper bits of its state. Header-only, like the rest
// of tests/support/; it touches the console only through its public operations.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "console/console.h"

namespace testsupport {

constexpr std::uint32_t RandomMultiplier = 16598013u;
constexpr std::uint32_t RandomIncrement = 12820163u;
constexpr std::uint32_t RandomMask = 0xFFFFFFu;

constexpr std::uint32_t NextRandomState(std::uint32_t state) {
    return static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(state) * RandomMultiplier + RandomIncrement) & RandomMask);
}

// The state whose next draw leaves the generator in `state`.
constexpr std::uint32_t PreviousRandomState(std::uint32_t state) {
    // The multiplier is odd, so it has an inverse modulo 2^32 (Newton's steps).
    std::uint32_t inverse = RandomMultiplier;
    for (int i = 0; i < 5; ++i) inverse *= 2u - RandomMultiplier * inverse;
    return ((state - RandomIncrement) * inverse) & RandomMask;
}
static_assert(NextRandomState(PreviousRandomState(0xFFFFFFu)) == 0xFFFFFFu);

// Puts the generator into `state`. Seeding sets bits 8-23 and keeps the low
// byte, which runs through all 256 values in as many draws.
inline void SetRandomState(console::Console& console, std::uint32_t state) {
    for (int i = 0; i < 256 && (console.RandomState() & 0xFFu) != (state & 0xFFu); ++i) console.RandomUnit();
    const std::uint32_t high = (state & RandomMask) >> 8;
    // A number between 1 and 2 whose upper words XOR to `high`.
    const std::uint64_t bits = (std::uint64_t{0x3FF0} << 48) | (std::uint64_t{high ^ 0x3FF0u} << 32);
    console.SeedRandom(std::bit_cast<double>(bits));
    ASSERT_EQ(console.RandomState(), state & RandomMask);
}

// Makes the next RandomUnit draw come out as units / 2^24.
inline void SetNextDraw(console::Console& console, std::uint32_t units) {
    SetRandomState(console, PreviousRandomState(units));
}

}  // namespace testsupport
