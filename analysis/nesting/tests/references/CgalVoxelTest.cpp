// The cells a triangle marks against CGAL's exact box-triangle test: every cell the triangle meets when
// the cell is shrunk by a little is marked, and no marked cell lies farther from the triangle than that.

#include "MarkedCells.h"

#include <gtest/gtest.h>

#include <random>

#include <CGAL/Bbox_3.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/intersections.h>

using P = MMPoint3dIntegerTypes<long>;
using Tri = NesterImpl::PartVoxelizer::Triangle;
using VoxelTest::Marked;

namespace
{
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
} // namespace
