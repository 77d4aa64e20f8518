// The geometric kernels checked against CGAL.
#include "QueryTestSupport.h"
#include "math/mathcore/MMTriangle.h"
#include "triangles/dataqueries/Intersections.h"
#include "triangles/dataqueries/MUserOperatorCollisionDetectorWithToleranceMultipart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/squared_distance_3.h>
#include <CGAL/intersections.h>

using P = MMPoint3d<double>;

namespace
{
// The normal follows the right-hand rule over the corner order, so (0,0,0), (1,0,0), (0,1,0) gives
// +z. The corners must not lie on one line, since the cross product is then zero and has no
// direction.
P Normal(P const* t)
{
    P n = (t[1] - t[0]).Cross(t[2] - t[0]);
    n.Normalise();
    return n;
}
} // namespace

TEST(CgalReference, TriangleDistanceAgreesOnRandomTouchingAndCrossingPairs)
{
    using K = CGAL::Simple_cartesian<double>;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 1000);
    auto cgal = [](P const* t) {
        return K::Triangle_3(K::Point_3(t[0].x, t[0].y, t[0].z), K::Point_3(t[1].x, t[1].y, t[1].z),
                             K::Point_3(t[2].x, t[2].y, t[2].z));
    };
    int crossing = 0, touching = 0;
    for (int i = 0; i < 3000; ++i)
    {
        P a[3], b[3];
        for (auto& p : a)
            p = P(u(rng), u(rng), u(rng));
        for (auto& p : b)
            p = P(u(rng), u(rng), u(rng));
        // Remainders 1 and 2 of i build a contact on purpose, 600 pairs each; the other three
        // leave both triangles fully random.
        if (i % 5 == 1)
            b[0] = a[1]; // a shared corner
        if (i % 5 == 2)
            b[0] = (a[0] + a[1] + a[2]) * (1.0 / 3.0); // a corner on the other's face
        double const ours =
            MTriangle3dUtilities::DistanceT2T2<double>(a, Normal(a), b, Normal(b), nullptr, nullptr);
        double const theirs = CGAL::squared_distance(cgal(a), cgal(b));
        // Only remainders 3 and 4 count here, so the contacts built above cannot stand in for real
        // crossings.
        crossing += theirs == 0 && i % 5 > 2;
        touching += i % 5 == 1 || i % 5 == 2;
        // Both values are squared distances. The tolerance is absolute near zero and relative
        // further out: at 250000 it allows about 0.25.
        EXPECT_NEAR(ours, theirs, 1e-6 * (1.0 + theirs)) << "pair " << i;
    }
    EXPECT_GT(crossing, 10);
    EXPECT_GT(touching, 100);
}

TEST(CgalReference, BoxTriangleTestAgreesWithDoIntersect)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(0, 100), s(1, 40);
    int agreeHits = 0;
    for (int i = 0; i < 20000; ++i)
    {
        double const x = u(rng), y = u(rng), z = u(rng);
        M3DBoundingBox<double> const box(x, x + s(rng), y, y + s(rng), z, z + s(rng));
        P const t[3] = {P(u(rng), u(rng), u(rng)), P(u(rng), u(rng), u(rng)), P(u(rng), u(rng), u(rng))};
        bool const ours = box.DoesIntersectTriangle(t);
        // The box keeps minimum and maximum side by side for each axis, while Bbox_3 takes the
        // three minima first, hence the index order 0, 2, 4, 1, 3, 5.
        bool const theirs = CGAL::do_intersect(CGAL::Bbox_3(box[0], box[2], box[4], box[1], box[3], box[5]),
                                               K::Triangle_3(K::Point_3(t[0].x, t[0].y, t[0].z),
                                                             K::Point_3(t[1].x, t[1].y, t[1].z),
                                                             K::Point_3(t[2].x, t[2].y, t[2].z)));
        EXPECT_EQ(ours, theirs) << "case " << i;
        agreeHits += ours && theirs;
    }
    // Without this, a run in which both tests answered false throughout would pass.
    EXPECT_GT(agreeHits, 1000);
}
