// The edit-following triangle tree checked against CGAL (a test-only library) on a mesh edited at random:
// nearest triangle and first ray hit against CGAL's AABB tree over the edited mesh, the box query against
// CGAL's box-triangle test on every triangle.
#include "MutableTreeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/intersections.h>

using namespace MutableTreeTest;

namespace
{
using K = CGAL::Simple_cartesian<double>;
using Exact = CGAL::Exact_predicates_inexact_constructions_kernel;
using TriangleList = std::vector<K::Triangle_3>;
using Primitive = CGAL::AABB_triangle_primitive<K, TriangleList::const_iterator>;
using AabbTree = CGAL::AABB_tree<CGAL::AABB_traits<K, Primitive>>;

K::Point_3 ToCgal(P const& p)
{
    return K::Point_3(p.x, p.y, p.z);
}

// Totals over all rounds. rays counts every ray cast, hits only those whose distance was compared
// with CGAL's.
struct Figures
{
    int nearest = 0, rays = 0, hits = 0, boxes = 0, boxTriangles = 0;
};

// One parameter row: threshold and mode go unchanged to the manager's constructor, probe is the
// text shown in messages.
struct CgalRow
{
    unsigned long threshold;
    int mode;
    char const* probe;
};
// GoogleTest prints a parameter through this operator, and the failure messages below use it too.
std::ostream& operator<<(std::ostream& os, CgalRow const& row)
{
    return os << row.probe;
}
} // namespace

class MutableTreeCgal : public ::testing::TestWithParam<CgalRow>
{
};

// One manager lives through all ten rounds of edits, while the CGAL tree is built anew in each, so
// an error in following the edits can carry over and show up in a later round.
TEST_P(MutableTreeCgal, QueriesAfterRandomEditsAgreeWithCgal)
{
    long const extent = 100000;
    MStlBase mesh;
    AddSurfaceAndLooseTriangles(mesh, 40, extent, 1500, 53);
    Manager manager(WritableHandle(&mesh), GetParam().threshold, GetParam().mode);
    std::mt19937 rng(59);
    // Query coordinates run from -10000 to 110000, so some points and box corners fall outside the
    // nominal extent.
    std::uniform_real_distribution<double> u(-0.1 * extent, 1.1 * extent), d(-1, 1), side(500, 20000);
    Figures f;
    int edits = 0;
    for (int round = 0; round < 10; ++round)
    {
        edits += EditAtRandom(mesh, rng, extent, 40, round % 2 == 0);
        // Taken again after the edits, because the pointers and the triangle set of the previous
        // round may no longer hold.
        auto const all = TrianglesOf(mesh);
        TriangleList triangles;
        for (MStlTriangle const* t : all)
            triangles.emplace_back(ToCgal(t->GetVertex(0)), ToCgal(t->GetVertex(1)), ToCgal(t->GetVertex(2)));
        // The tree refers to the list through iterators, so the list must stay unchanged while the
        // tree is in use.
        AabbTree reference(triangles.begin(), triangles.end());
        reference.accelerate_distance_queries();

        for (int q = 0; q < 40; ++q)
        {
            P const p(u(rng), u(rng), u(rng));
            // With the largest double as limit no triangle is too far away, so a valid answer is
            // required.
            auto const ours = manager.NearestTriangle(p, std::numeric_limits<double>::max());
            auto const theirs = reference.closest_point_and_primitive(ToCgal(p));
            double const cgalDistance = std::sqrt(CGAL::squared_distance(ToCgal(p), theirs.first));
            ASSERT_TRUE(ours.IsValid());
            EXPECT_NEAR(ours.GetDistance(), cgalDistance, 1e-7 * (1 + cgalDistance))
                << GetParam() << ", round " << round << ", query " << q;
            // Checks that the returned triangle really lies at the reported distance. Its identity
            // is not compared with CGAL's, because triangles sharing the nearest edge or corner
            // are equally near.
            EXPECT_NEAR(std::sqrt(SquaredDistance(p, ours.GetTriangle().triangle)), ours.GetDistance(),
                        1e-9 * (1 + cgalDistance));
            ++f.nearest;

            // The direction is not normalised, yet the distance compared below is a length: with
            // direction (0, 0, 0.5) and a hit 10 units away, 10 is expected and not 20.
            P const dir(d(rng), d(rng), d(rng));
            auto const hit = manager.ProjectPoint(p, dir);
            auto const first =
                reference.first_intersection(K::Ray_3(ToCgal(p), K::Vector_3(dir.x, dir.y, dir.z)));
            ++f.rays;
            if (!first)
            {
                EXPECT_FALSE(hit.IsValid()) << GetParam() << ", round " << round << ", ray " << q;
                continue;
            }
            K::Point_3 const* at = boost::get<K::Point_3>(&first->first);
            if (at == nullptr)
                continue; // the ray runs inside a triangle's plane: no single hit point to compare
            double const cgalT = std::sqrt(CGAL::squared_distance(ToCgal(p), *at));
            ASSERT_TRUE(hit.IsValid())
                << GetParam() << ", round " << round << ", ray " << q << " CGAL at " << cgalT;
            EXPECT_NEAR(hit.GetDistance(), cgalT, 1e-7 * (1 + cgalT)) << GetParam() << ", round " << round;
            ++f.hits;
        }

        for (int q = 0; q < 10; ++q)
        {
            // Half-unit corners: the integer mesh never touches the box faces exactly.
            P const mn(std::floor(u(rng)) + 0.5, std::floor(u(rng)) + 0.5, std::floor(u(rng)) + 0.5);
            // Whole side lengths keep the upper corner on half units too: 12.5 plus a side drawn
            // as 500.7 gives 512.5.
            P const mx = mn + P(std::floor(side(rng)), std::floor(side(rng)), std::floor(side(rng)));
            std::vector<Tri> out;
            manager.GetTrianglesInsideBBox(out, mn, mx);
            std::set<MStlTriangle const*> ours;
            // The set alone would hide a repeated triangle, so each insertion must report a new
            // element.
            for (Tri t : out)
                EXPECT_TRUE(ours.insert(t.triangle).second) << "reported twice";
            std::set<MStlTriangle const*> theirs;
            CGAL::Bbox_3 const box(mn.x, mn.y, mn.z, mx.x, mx.y, mx.z);
            for (MStlTriangle const* t : all)
            {
                // The corners go to the kernel with exact predicates, since the plain double
                // kernel used for the distances could misjudge a close box contact through
                // rounding.
                auto c = [&](int k) {
                    P const v = t->GetVertex(k);
                    return Exact::Point_3(v.x, v.y, v.z);
                };
                if (CGAL::do_intersect(box, Exact::Triangle_3(c(0), c(1), c(2))))
                    theirs.insert(t);
            }
            EXPECT_EQ(ours, theirs) << GetParam() << ", round " << round << ", box " << q;
            ++f.boxes;
            f.boxTriangles += static_cast<int>(theirs.size());
        }
        ExpectTreeInvariant(manager, mesh);
    }
    // Ten rounds of 40 rays make 400, so more than 100 must have been compared as hits.
    EXPECT_GT(f.hits, f.rays / 4);
    EXPECT_GT(f.boxTriangles, 100);
    // The recorded properties only go into the test report; they decide nothing.
    RecordProperty("edits", edits);
    RecordProperty("nearest_queries", f.nearest);
    RecordProperty("rays", f.rays);
    RecordProperty("ray_hits", f.hits);
    RecordProperty("boxes", f.boxes);
    RecordProperty("box_triangles", f.boxTriangles);
}

INSTANTIATE_TEST_SUITE_P(Table, MutableTreeCgal,
                         ::testing::Values(CgalRow{100000000, 0, "insertions only, mode 0"},
                                           CgalRow{500, 1, "rebuilds now and then, mode 1"}));
