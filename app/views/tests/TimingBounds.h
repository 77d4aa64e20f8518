#pragma once
// Whether this build holds frame times and rates to the bounds a user would accept. They mean something only on
// a quiet machine: the benchmark build of the program driver (bench/views), run by hand, holds them; the
// scenarios, which run on shared and busy machines, check what was drawn and print the times.

namespace ViewsTest
{

#ifdef TREV_VIEWS_BENCH
inline constexpr bool holdTimesToTheirBounds = true;
#else
inline constexpr bool holdTimesToTheirBounds = false;
#endif

} // namespace ViewsTest
