// A triangulated sphere's filled cell count against the cells of the spheres a cell diagonal smaller and
// larger.

#include "MarkedCells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using P = MMPoint3dIntegerTypes<long>;
using Tri = NesterImpl::PartVoxelizer::Triangle;
using VoxelTest::Marked;

namespace
{
// A sphere of radius R triangulated finely enough to stay within a tenth of a cell of the true sphere.
std::vector<Tri> Sphere(double R, P const& c, int n)
{
    auto at = [&](int i, int j) {
        double const theta = M_PI * i / n, phi = 2 * M_PI * j / (2 * n);
        return P{c.x + std::lround(R * std::sin(theta) * std::cos(phi)),
                 c.y + std::lround(R * std::sin(theta) * std::sin(phi)), c.z + std::lround(R * std::cos(theta))};
    };
    std::vector<Tri> out;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 2 * n; ++j)
        {
            P const a = at(i, j), b = at(i + 1, j), c2 = at(i + 1, j + 1), d = at(i, j + 1);
            if (i > 0)
                out.emplace_back(a, b, d);
            if (i < n - 1)
                out.emplace_back(b, c2, d);
        }
    return out;
}

// Cells of the world grid whose centre lies within the ball of radius r.
long CellsOfBall(P const& c, double r, long s)
{
    long count = 0;
    long const reach = long(r / s) + 2;
    for (long x = c.x / s - reach; x <= c.x / s + reach; ++x)
        for (long y = c.y / s - reach; y <= c.y / s + reach; ++y)
            for (long z = c.z / s - reach; z <= c.z / s + reach; ++z)
            {
                double const cx = (x + 0.5) * s - c.x, cy = (y + 0.5) * s - c.y, cz = (z + 0.5) * s - c.z;
                if (std::sqrt(cx * cx + cy * cy + cz * cz) <= r)
                    ++count;
            }
    return count;
}

TEST(SphereVoxelCount, LiesBetweenTheSpheresACellDiagonalSmallerAndLarger)
{
    long const s = 100;
    for (double R : {450.0, 1000.0, 2330.0})
    {
        SCOPED_TRACE(R);
        P const c{5000, 5000, 5000};
        long const count = long(Marked(Sphere(R, c, 96), s, true).size());
        double const diagonal = s * std::sqrt(3.0);
        EXPECT_GE(count, CellsOfBall(c, R - diagonal, s));
        EXPECT_LE(count, CellsOfBall(c, R + diagonal, s));
    }
}
} // namespace
