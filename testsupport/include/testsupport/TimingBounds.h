#pragma once
// Whether a test binary holds durations to their bounds. A duration means something only on a quiet machine
// and an optimised build: the unit tests check what was done and print how long it took; the same sources
// built into a benchmark of bench/ (trev_add_test_bench, which defines TREV_TIMING_BENCH), run by hand, hold
// the times to their bounds as well.

namespace TrevTest
{

#ifdef TREV_TIMING_BENCH
inline constexpr bool kHoldTimingBounds = true;
#else
inline constexpr bool kHoldTimingBounds = false;
#endif

} // namespace TrevTest
