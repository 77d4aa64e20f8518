/*
 * Runs a table of segment pairs through DistanceE2E2 and checks the returned value and the nearest
 * point on each segment. The expected values are squared distances: the points (0, 0, 0) and (3,
 * 4, 0) give 25, not 5. Each row runs again with one or both output pointers null, which must not
 * change the value.
 */
#include "analysis/surface/DistanceE2E2.h"

#include <gtest/gtest.h>

#include <random>


namespace
{
using P = MMPoint3d<double>;

void ExpectPoint(P const& got, P const& want, char const* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-12) << what;
    EXPECT_NEAR(got.y, want.y, 1e-12) << what;
    EXPECT_NEAR(got.z, want.z, 1e-12) << what;
}
} // namespace

TEST(SurfaceDistanceE2E2, CasesTable)
{
    struct Case
    {
        P p0, p1, q0, q1;
        double dist;
        P onFirst, onSecond;
        char const* what;
    };
    // In the last row the lines come closest at y = 0, which is t = -0.5 on the second segment;
    // clamped to its start (0.5, 1, 2), the squared distance is 1 + 4 = 5.
    Case const cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {3, 4, 0}, {3, 4, 0}, 25, {0, 0, 0}, {3, 4, 0}, "two points"},
        {{0, 0, 0},
         {4, 0, 0},
         {2, 0, 0},
         {6, 0, 0},
         0,
         {4, 0, 0},
         {4, 0, 0},
         "collinear overlap: a tie goes to p1"},
        {{0, 0, 0}, {4, 0, 0}, {-1, 2, 0}, {5, 2, 0}, 4, {0, 0, 0}, {0, 2, 0}, "parallel, p0 opposite"},
        {{0, 0, 0},
         {4, 0, 0},
         {5, 1, 0},
         {9, 1, 0},
         2,
         {4, 0, 0},
         {5, 1, 0},
         "parallel, p1 and its projection"},
        {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 0, {0, 0, 0}, {0, 0, 0}, "crossing"},
        {{0, 0, 0}, {1, 0, 0}, {3, -1, 1}, {3, 1, 1}, 5, {1, 0, 0}, {3, 0, 1}, "lines meet outside both"},
        {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 2}, {0.5, 3, 2}, 5, {0.5, 0, 0}, {0.5, 1, 2}, "skew, t below 0"},
    };
    for (Case const& c : cases)
    {
        P a, b;
        EXPECT_NEAR(DistanceE2E2(c.p0, c.p1, c.q0, c.q1, &a, &b), c.dist, 1e-12) << c.what;
        ExpectPoint(a, c.onFirst, c.what);
        ExpectPoint(b, c.onSecond, c.what);
        EXPECT_NEAR(DistanceE2E2<double>(c.p0, c.p1, c.q0, c.q1, nullptr, nullptr), c.dist, 1e-12) << c.what;
        EXPECT_NEAR(DistanceE2E2<double>(c.p0, c.p1, c.q0, c.q1, &a, nullptr), c.dist, 1e-12) << c.what;
    }
}
