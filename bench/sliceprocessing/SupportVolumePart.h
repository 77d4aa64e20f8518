#pragma once
// The benchmark part of the support volume: a 6 mm square post 50 mm tall in the middle of a 40 mm
// square, and 50 pads (5 mm squares, 1 mm thick) floating around it on a spiral from 5 mm up, one every
// 0.9 mm of height. As boxes (internal units, 10000 per mm) that the slice layers and the STL share.

#include <cmath>
#include <cstdint>
#include <vector>

namespace supportbench
{
struct Box
{
    std::int64_t x0, y0, z0, x1, y1, z1;
};

constexpr std::int64_t Layer = 2000; // 0.2 mm
constexpr int Layers = 250;

inline std::vector<Box> PartBoxes()
{
    std::vector<Box> boxes{{-30000, -30000, 0, 30000, 30000, Layers * Layer}};
    for (int k = 0; k < 50; ++k)
    {
        double const angle = k * 137.5 * 3.141592653589793 / 180;
        double const r = 90000 + (k % 5) * 20000;
        std::int64_t const cx = std::int64_t(std::lround(r * std::cos(angle) / 1000) * 1000);
        std::int64_t const cy = std::int64_t(std::lround(r * std::sin(angle) / 1000) * 1000);
        std::int64_t const z0 = 50000 + k * 9000;
        boxes.push_back({cx - 25000, cy - 25000, z0, cx + 25000, cy + 25000, z0 + 10000});
    }
    return boxes;
}
} // namespace supportbench
