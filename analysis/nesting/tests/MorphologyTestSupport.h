#pragma once
// Small dense grids and shapes for the morphology tests, and the scipy / scikit-image check.

#include "testsupport/Scratch.h"

#include "math/mathcore/MMPoint3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace MorphologyTest
{
using Size = MMPoint3dIntegerTypes<long>;

/// A dense grid of the morphology functions with cell access by coordinates.
struct Grid
{
    Size size;
    std::vector<signed char> cells;

    explicit Grid(Size s) : size(s), cells(static_cast<std::size_t>(s.x * s.y * s.z), 0) {}
    /// A grid whose cells are 1 where the predicate of the cell centre holds.
    static Grid Of(Size s, std::function<bool(double, double, double)> const& inside)
    {
        Grid g(s);
        for (long z = 0; z < s.z; ++z)
            for (long y = 0; y < s.y; ++y)
                for (long x = 0; x < s.x; ++x)
                    if (inside(x + 0.5, y + 0.5, z + 0.5))
                        g.At(x, y, z) = 1;
        return g;
    }
    signed char& At(long x, long y, long z) { return cells[static_cast<std::size_t>(x + (y + z * size.y) * size.x)]; }
    signed char Get(long x, long y, long z) const
    {
        if (x < 0 || y < 0 || z < 0 || x >= size.x || y >= size.y || z >= size.z)
            return 0;
        return cells[static_cast<std::size_t>(x + (y + z * size.y) * size.x)];
    }
    long Count() const
    {
        long n = 0;
        for (signed char v : cells)
            n += v != 0;
        return n;
    }
    std::string Flags() const
    {
        std::string text;
        for (signed char v : cells)
            text += v > 0 ? '1' : '0';
        return text + "\n";
    }
    std::string Head() const
    {
        return std::to_string(size.x) + " " + std::to_string(size.y) + " " + std::to_string(size.z);
    }
};

/// A solid torus around the z axis through the grid centre: tube radius r around a circle of radius R.
inline Grid Torus(Size s, double R, double r)
{
    double const cx = s.x / 2.0, cy = s.y / 2.0, cz = s.z / 2.0;
    return Grid::Of(s, [=](double x, double y, double z) {
        double const ring = std::hypot(x - cx, y - cy) - R;
        return ring * ring + (z - cz) * (z - cz) <= r * r;
    });
}

/// A box of cells [lo, hi) per axis.
inline Grid Box(Size s, Size lo, Size hi)
{
    return Grid::Of(s, [=](double x, double y, double z) {
        return x > lo.x && x < hi.x && y > lo.y && y < hi.y && z > lo.z && z < hi.z;
    });
}

/// Runs check_morphology.py on the text; skips when scipy or scikit-image is missing.
inline void ExpectChecked(char const* kind, std::string const& name, std::string const& text)
{
    std::string const path = TrevTest::ScratchPath("morphology-" + name + ".txt");
    TrevTest::WriteBytes(path, text);
    auto const result = TrevTest::RunTool(std::string(TREV_PYTHON3) + " '" + TREV_NESTING_TEST_DIR +
                                          "/check_morphology.py' " + kind + " '" + path + "'");
    if (result.status == 2)
        GTEST_SKIP() << "python3-scipy or python3-skimage is not installed";
    EXPECT_EQ(result.output, "ok\n") << name;
}
} // namespace MorphologyTest
