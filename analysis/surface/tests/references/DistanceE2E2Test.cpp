// Segment-to-segment distances against CGAL's squared distance.

#include "analysis/surface/DistanceE2E2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

namespace
{
using P = MMPoint3d<double>;
} // namespace

// Our function is compared with a squared distance directly, so its result is a squared length too
// and needs no root.
TEST(SurfaceDistanceE2E2, AgreesWithCgalSquaredDistance)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> c(-10, 10);
    for (int i = 0; i < 5000; ++i)
    {
        P p[4];
        for (P& x : p)
            x = P(c(rng), c(rng), c(rng));
        // Every fifth pair gets a second segment that is 0.7 times the first one's direction.
        // Parallel lines have no single closest pair of points, so a solution for crossing lines
        // would divide by nearly zero.
        if (i % 5 == 0) // parallel pairs too
            p[3] = P(p[2].x + (p[1].x - p[0].x) * 0.7, p[2].y + (p[1].y - p[0].y) * 0.7,
                     p[2].z + (p[1].z - p[0].z) * 0.7);
        double const ours = DistanceE2E2<double>(p[0], p[1], p[2], p[3], nullptr, nullptr);
        K::Segment_3 const s(K::Point_3(p[0].x, p[0].y, p[0].z), K::Point_3(p[1].x, p[1].y, p[1].z));
        K::Segment_3 const t(K::Point_3(p[2].x, p[2].y, p[2].z), K::Point_3(p[3].x, p[3].y, p[3].z));
        double const theirs = CGAL::to_double(CGAL::squared_distance(s, t));
        // The tolerance is absolute below 1 and relative above it.
        ASSERT_NEAR(ours, theirs, 1e-9 * std::max(1.0, theirs)) << "pair " << i;
    }
}
