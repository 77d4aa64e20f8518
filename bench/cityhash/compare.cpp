// Prints, for every text of the CityHash64 reference table, the value of ClickHouse's CityHash 1.0.2
// (from Debian's libclickhouse) and ours, and the table rows the test keeps. Exit status 1 on a mismatch.
#include "CityHash64.h"
#include "CityHashReferenceTexts.h"

#include <cinttypes>
#include <cstdio>

namespace CityHash_v1_0_2
{
unsigned long CityHash64(char const* data, unsigned long length);
}

int main()
{
    int mismatches = 0;
    auto const lengths = CityHashReference::Lengths();
    for (std::size_t length : lengths)
    {
        auto const text = CityHashReference::Text(length);
        std::uint64_t const theirs = CityHash_v1_0_2::CityHash64(text.data(), text.size());
        std::uint64_t const ours = TrevSDK::Rendering::detail::CityHash64(text.data(), text.size());
        std::printf("    0x%016" PRIX64 "ull, // %zu bytes%s\n", theirs, length, theirs == ours ? "" : " MISMATCH");
        mismatches += theirs != ours;
    }
    std::fprintf(stderr, "%zu texts, %d mismatches\n", lengths.size(), mismatches);
    return mismatches == 0 ? 0 : 1;
}
