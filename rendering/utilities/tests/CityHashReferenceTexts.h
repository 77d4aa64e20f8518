#pragma once

// The texts of the CityHash64 reference table: seeded printable bytes, one text of every length from 0 to
// 64 and then longer ones up to 300 bytes, so that every branch of the hash (0, 1-3, 4-8, 9-16, 17-32,
// 33-64 bytes and the 64-byte chunk loop with and without a partial last chunk) is crossed. Shared by
// the test and by bench/cityhash/compare.cpp, which computes the reference values.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace CityHashReference
{

inline std::vector<std::size_t> Lengths()
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 64; ++n)
        lengths.push_back(n);
    for (std::size_t n : {65, 96, 127, 128, 129, 191, 192, 200, 255, 256, 257, 299, 300})
        lengths.push_back(n);
    return lengths;
}

// mt19937's output is fixed by the standard; the reduction to printable bytes is ours.
inline std::string Text(std::size_t length)
{
    std::mt19937 generator(static_cast<std::uint32_t>(81 + length));
    std::string text(length, ' ');
    for (char& c : text)
        c = static_cast<char>(32 + generator() % 95);
    return text;
}

} // namespace CityHashReference
