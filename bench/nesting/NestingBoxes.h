#pragma once
// The seeded box sets of the nesting benchmarks and of the comparison with other nesters.

#include <array>
#include <random>
#include <vector>

namespace NestingBench
{

/// `count` boxes, footprints 5 to 30 mm, heights 3 to 20 mm, in millimetres (integers), from a fixed seed.
inline std::vector<std::array<long, 3>> SeededBoxes(int count, unsigned seed = 20261228)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> side(5, 30), height(3, 20);
    std::vector<std::array<long, 3>> boxes;
    for (int i = 0; i < count; ++i)
    {
        long const dx = side(random), dy = side(random);
        boxes.push_back({dx, dy, height(random)});
    }
    return boxes;
}

} // namespace NestingBench
