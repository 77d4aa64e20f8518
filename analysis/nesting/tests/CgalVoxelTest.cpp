// The cells a triangle marks against CGAL's exact box-triangle test (libcgal-dev): every cell the
// triangle meets when the cell is shrunk by a little is marked, and no marked cell lies farther from the
// triangle than that; and a triangulated sphere's filled cell count against the cells of the spheres a
// cell diagonal smaller and larger.

#include "analysis/nesting/voxel/PartVoxelizer.h"
#include "VoxelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#ifdef TREV_HAVE_CGAL
#include <CGAL/Bbox_3.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/intersections.h>
#endif

using NesterImpl::PartVoxelizer;
using NesterImpl::VoxelizedPart;
using P = MMPoint3dIntegerTypes<long>;
using Tri = PartVoxelizer::Triangle;

namespace
{
std::set<VoxelTest::Cell> Marked(std::vector<Tri> const& triangles, long s, bool fill)
{
    VoxelizedPart part;
    PartVoxelizer voxelizer;
    voxelizer.SetParams({s, 0, fill, false});
    voxelizer.SetOrigin(P{0, 0, 0});
    voxelizer.SetOutputPart(&part);
    voxelizer.Operate(triangles.data(), triangles.data() + triangles.size());
    auto cells = VoxelTest::Cells(part.GetVoxelObject());
    // The object's cells count from its origin; bring them to cells of the world grid.
    P const origin = part.GetOrigin();
    EXPECT_TRUE(origin.x % s == 0 && origin.y % s == 0 && origin.z % s == 0);
    std::set<VoxelTest::Cell> world;
    for (auto const& [x, y, z] : cells)
        world.insert({x + origin.x / s, y + origin.y / s, z + origin.z / s});
    return world;
}

#ifdef TREV_HAVE_CGAL
using K = CGAL::Exact_predicates_exact_constructions_kernel;

bool Meets(Tri const& t, long s, long x, long y, long z, double grow)
{
    CGAL::Bbox_3 const box(double(x * s) - grow, double(y * s) - grow, double(z * s) - grow,
                           double((x + 1) * s) + grow, double((y + 1) * s) + grow, double((z + 1) * s) + grow);
    auto point = [](P const& p) { return K::Point_3(double(p.x), double(p.y), double(p.z)); };
    return CGAL::do_intersect(box, K::Triangle_3(point(t[0]), point(t[1]), point(t[2])));
}

TEST(CgalVoxelCheck, ATriangleMarksTheCellsItMeets)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<long> coordinate(0, 2000);
    long const s = 100;
    double const epsilon = 1.0; // one internal unit
    for (int round = 0; round < 40; ++round)
    {
        Tri t(P{coordinate(random), coordinate(random), coordinate(random)},
              P{coordinate(random), coordinate(random), coordinate(random)},
              P{coordinate(random), coordinate(random), coordinate(random)});
        // Some triangles lie in a grid plane or along a grid line, where the boundary rule matters.
        if (round % 5 == 0)
            t[0].z = t[1].z = t[2].z = 600;
        if (round % 7 == 0)
            t[0].x = t[1].x = 800;
        auto const cells = Marked({t}, s, false);
        SCOPED_TRACE(round);
        for (auto const& [x, y, z] : cells)
            EXPECT_TRUE(Meets(t, s, x, y, z, epsilon)) << "marked cell " << x << "," << y << "," << z;
        for (long x = -1; x <= 21; ++x)
            for (long y = -1; y <= 21; ++y)
                for (long z = -1; z <= 21; ++z)
                {
                    if (Meets(t, s, x, y, z, -epsilon))
                    {
                        EXPECT_TRUE(cells.count({x, y, z})) << "missed cell " << x << "," << y << "," << z;
                    }
                }
    }
}
#endif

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
