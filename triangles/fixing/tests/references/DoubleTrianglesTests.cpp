// Duplicate-triangle removal checked against CGAL's duplicate-polygon merge.
#include "TriangleSoupSupport.h"
#include "triangles/fixing/MStlOperatorDoubleTrianglesRemover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Simple_cartesian.h>

namespace
{
using FixingTest::Corners;
using Remover = MStlOperatorDoubleTrianglesRemover;
using FixingTest::AddSoup;
using FixingTest::Left;

// A random soup over a few points with repeated and reversed triangles: our removal in each mode leaves
// the same set of triangles (as sorted corner triples with orientation) as CGAL's merge.
TEST(DuplicateRemovalCgal, MatchesMergeDuplicatePolygonsInPolygonSoup)
{
    using K = CGAL::Simple_cartesian<double>;
    namespace PMP = CGAL::Polygon_mesh_processing;
    std::mt19937 rng(1234);
    std::vector<Corners> soup;
    for (int i = 0; i < 400; ++i)
    {
        int a = static_cast<int>(rng() % 12), b = static_cast<int>(rng() % 12), c = static_cast<int>(rng() % 12);
        if (a == b || b == c || a == c)
            continue;
        soup.push_back({a, b, c});
    }
    // Keys of a triangle: its rotation starting at the smallest corner (orientation kept).
    auto key = [](Corners c) {
        std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
        return c;
    };
    struct Mode
    {
        std::uint32_t same, opposite;
        bool eraseAll, sameOrientation;
    };
    for (Mode const m : {Mode{1, 0, false, true}, Mode{2, 0, true, true}, Mode{1, 1, false, false}, Mode{2, 2, true, false}})
    {
        MStlBase mesh;
        AddSoup(mesh, soup);
        MStlItem item(&mesh);
        ASSERT_TRUE(Remover(item, {static_cast<Remover::MParams::MOperationType>(m.same),
                                   static_cast<Remover::MParams::MOperationType>(m.opposite)})
                        .Operate(nullptr));
        std::multiset<Corners> ours;
        for (Corners const& c : Left(mesh))
            ours.insert(key(c));

        std::vector<K::Point_3> points;
        for (int i = 0; i < 12; ++i)
            points.emplace_back(i % 4, i / 4, 0);
        std::vector<std::vector<std::size_t>> polygons;
        for (Corners const& c : soup)
            polygons.push_back({std::size_t(c[0]), std::size_t(c[1]), std::size_t(c[2])});
        PMP::merge_duplicate_polygons_in_polygon_soup(
            points, polygons, CGAL::parameters::erase_all_duplicates(m.eraseAll).require_same_orientation(m.sameOrientation));
        std::multiset<Corners> theirs;
        for (auto const& p : polygons)
            theirs.insert(key({int(p[0]), int(p[1]), int(p[2])}));
        // Which member of a group survives may differ (CGAL keeps one, we keep the first); compare as
        // unordered triangles when orientation is not required.
        if (!m.sameOrientation)
        {
            auto unordered = [](std::multiset<Corners> const& s) {
                std::multiset<Corners> out;
                for (Corners c : s)
                {
                    std::sort(c.begin(), c.end());
                    out.insert(c);
                }
                return out;
            };
            EXPECT_EQ(unordered(ours), unordered(theirs)) << m.same << " " << m.opposite;
        }
        else
            EXPECT_EQ(ours, theirs) << m.same << " " << m.opposite;
        EXPECT_LT(ours.size(), soup.size());
    }
}
} // namespace
