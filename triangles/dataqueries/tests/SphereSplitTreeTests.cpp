/*
 * Tests SphereSplitTree, which divides the unit sphere into 20 icosahedron faces and splits these
 * further level by level. The first tests look at the geometry: the generated points, the
 * orientation of the faces and the error bound. The later ones add weighted directions and compare
 * the sums over caps with sums taken directly from the list of added values. Caps are given by an
 * axis and the cosine of their half angle, whereas GetMaxError answers in degrees, so the tests
 * convert between them.
 */
#include "triangles/dataqueries/SphereSplitTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <tuple>

namespace
{
using P3 = MMPoint3d<double>;

// Three independent normal deviates have no preferred direction, so the normalised vector is
// uniform on the sphere. Uniform coordinates in a cube would favour its corners.
P3 RandomDirection(std::mt19937& rng)
{
    std::normal_distribution<double> g;
    P3 p(g(rng), g(rng), g(rng));
    p.Normalise();
    return p;
}

// Equals the total of the added values only if each direction was booked under exactly one top
// triangle.
double SumOfTopValues(SphereSplitTree const& tree)
{
    double sum = 0;
    for (std::size_t i = 0; i < tree.GetNumberOfTopTriangles(); ++i)
        sum += tree.GetTopTriangle(i).Value();
    return sum;
}

struct LevelRow
{
    int levels;
    std::size_t count;
};

class SphereSplitTreeLevels : public ::testing::TestWithParam<LevelRow>
{
};

TEST_P(SphereSplitTreeLevels, GivesDistinctUnitVectorsAndClearsTheOutput)
{
    // Old content that has to vanish: if the points were appended instead, the size would be 27
    // rather than 20 at level 0.
    std::vector<P3> points(7, P3(9, 9, 9));
    SphereSplitTree::GetUniformlyDistributedPoints(points, GetParam().levels);
    ASSERT_EQ(points.size(), GetParam().count);
    std::set<std::tuple<long, long, long>> seen;
    for (P3 const& p : points)
    {
        EXPECT_NEAR(p.Length(), 1.0, 1e-12);
        // Rounding to a grid of 1e-9 makes the points comparable as integers, so points that
        // coincide up to rounding error collapse and the set becomes smaller than the vector.
        seen.emplace(std::lround(p.x * 1e9), std::lround(p.y * 1e9), std::lround(p.z * 1e9));
    }
    EXPECT_EQ(seen.size(), points.size());
}

// Each level splits a triangle into four, giving 20 * 4^levels points: level 2 has 20 * 16 = 320.
// Negative levels count as 0. Test names use the index because a minus sign is not allowed in
// them.
INSTANTIATE_TEST_SUITE_P(Counts, SphereSplitTreeLevels,
                         ::testing::Values(LevelRow{-2, 20}, LevelRow{0, 20}, LevelRow{1, 80}, LevelRow{2, 320},
                                           LevelRow{3, 1280}, LevelRow{4, 5120}),
                         [](auto const& info) { return "Levels" + std::to_string(info.index); });

TEST(SphereSplitTree, TopTrianglesFormAnOutwardIcosahedron)
{
    SphereSplitTree const tree(0);
    ASSERT_EQ(tree.GetNumberOfTopTriangles(), 20u);
    std::vector<P3> centres;
    SphereSplitTree::GetUniformlyDistributedPoints(centres, 0);
    for (std::size_t i = 0; i < 20; ++i)
    {
        auto const& t = tree.GetTopTriangle(i);
        // The cross product of two successive edges points away from the origin exactly when the
        // corners run counter-clockwise seen from outside.
        P3 const n = (t.Corner(1) - t.Corner(0)).Cross(t.Corner(2) - t.Corner(1));
        EXPECT_GT(n.Dot(t.Corner(0)), 0) << "face " << i << " runs clockwise from outside";
        EXPECT_NEAR((t.Corner(0) - t.Corner(1)).Length(), (t.Corner(1) - t.Corner(2)).Length(), 1e-12);
        // Also fixes the order: point i of level 0 belongs to top triangle i.
        EXPECT_NEAR((centres[i] - t.GetCenter()).Length(), 0, 1e-15);
        EXPECT_TRUE(t.IsPointInside(t.GetCenter()));
    }
}

TEST(SphereSplitTree, FractionInsideRandomCapsApproachesTheCapArea)
{
    std::vector<P3> points;
    SphereSplitTree::GetUniformlyDistributedPoints(points, 4);
    std::mt19937 rng(51);
    std::uniform_real_distribution<double> angle(0.2, 2.9);
    for (int round = 0; round < 40; ++round)
    {
        P3 const axis = RandomDirection(rng);
        double const theta = angle(rng);
        double const c = std::cos(theta);
        std::size_t inside = 0;
        // A point is within theta of the axis when the cosine of its angle is at least cos(theta).
        for (P3 const& p : points)
            inside += p.Dot(axis) >= c;
        // A cap covers (1 - cos(theta)) / 2 of the sphere. At 60 degrees that is 0.25, so about
        // 1280 of the 5120 points, give or take 51.
        EXPECT_NEAR(double(inside) / points.size(), (1 - c) / 2, 0.01) << "theta " << theta;
    }
}

TEST(SphereSplitTree, MaxErrorIsTheLeafRadiusAndShrinksWithLevels)
{
    // A face of the icosahedron: the angle between its centre and a corner.
    double const faceRadius = std::acos(std::sqrt((5 + 2 * std::sqrt(5.0)) / 15)) * 180 / 3.141592653589793;
    // The formula gives about 37.38 degrees.
    EXPECT_NEAR(SphereSplitTree(0).GetMaxError(), faceRadius, 1e-9);
    double previous = faceRadius;
    for (int levels = 1; levels <= 4; ++levels)
    {
        double const e = SphereSplitTree(levels).GetMaxError();
        EXPECT_FALSE(std::isnan(e));
        // Halving the edges roughly halves the radius, but not exactly on a curved surface, hence
        // the band. Level 1 has to lie between about 14.95 and 22.43 degrees.
        EXPECT_LT(e, previous * 0.6);
        EXPECT_GT(e, previous * 0.4);
        previous = e;
    }
}

TEST(SphereSplitTree, ValuesAreAddedOnceAndSummedOverCaps)
{
    SphereSplitTree tree(3);
    std::mt19937 rng(7);
    std::vector<std::pair<P3, double>> added;
    std::uniform_real_distribution<double> value(0.5, 2.0);
    for (int i = 0; i < 2000; ++i)
    {
        P3 const p = RandomDirection(rng);
        double const v = value(rng);
        ASSERT_TRUE(tree.AddPointValue(p * 3.5, v)); // the tree normalises the direction
        added.emplace_back(p, v);
    }
    double total = 0;
    for (auto const& a : added)
        total += a.second;
    EXPECT_NEAR(SumOfTopValues(tree), total, 1e-9);
    // A cosine of -1 takes in the whole sphere, while 1.0001 is beyond any cosine and so selects
    // nothing.
    EXPECT_NEAR(tree.GetValue(P3(0, 0, 1), -1), total, 1e-9);
    EXPECT_EQ(tree.GetValue(P3(0, 0, 1), 1.0001), 0);

    // A cap sum lies between the brute-force sums of the caps one leaf radius smaller and larger.
    double const err = tree.GetMaxError() * 3.141592653589793 / 180;
    for (int round = 0; round < 30; ++round)
    {
        P3 const axis = RandomDirection(rng);
        double const theta = 0.3 + 0.09 * round;
        double lower = 0, upper = 0;
        for (auto const& a : added)
        {
            // Rounding can push the dot product of two unit vectors slightly past 1, where acos
            // would give NaN.
            double const ang = std::acos(std::clamp(a.first.Dot(axis), -1.0, 1.0));
            // Values within two leaf radii of the rim may be counted or not, because the tree
            // decides by whole leaves; those further inside must be in the sum and those further
            // outside must not.
            lower += ang <= theta - 2 * err ? a.second : 0;
            upper += ang <= theta + 2 * err ? a.second : 0;
        }
        double const got = tree.GetValue(axis, std::cos(theta));
        EXPECT_GE(got, lower - 1e-9);
        EXPECT_LE(got, upper + 1e-9);
    }
}

TEST(SphereSplitTree, DirectionsOnEdgesAndCornersAreTakenByOneTopTriangle)
{
    SphereSplitTree tree(2);
    SphereSplitTree const probe(0);
    // Every corner (shared by five faces) and every edge midpoint (shared by two) of the icosahedron.
    int added = 0;
    for (std::size_t i = 0; i < 20; ++i)
    {
        auto const& t = probe.GetTopTriangle(i);
        for (int k = 0; k < 3; ++k)
        {
            // Every face adds its own three corners and three edge midpoints, so shared points are
            // added repeatedly, 20 * 6 = 120 values in all. A point claimed by two faces would
            // raise the sum, and one claimed by none would fail the assertion.
            ASSERT_TRUE(tree.AddPointValue(t.Corner(k), 1));
            ASSERT_TRUE(tree.AddPointValue(t.Corner(k) + t.Corner((k + 1) % 3), 1));
            added += 2;
        }
    }
    EXPECT_DOUBLE_EQ(SumOfTopValues(tree), added);
    EXPECT_DOUBLE_EQ(tree.GetValue(P3(1, 0, 0), -1), added);

    // The edge between the first two faces that share one goes to the first of them.
    SphereSplitTree edgeTree(1);
    auto const& first = probe.GetTopTriangle(0);
    for (std::size_t j = 1; j < 20; ++j)
    {
        auto const& other = probe.GetTopTriangle(j);
        P3 const mid = first.Corner(0) + first.Corner(1);
        P3 m = mid;
        // The sum of two corners is not of unit length; the containment check gets the normalised
        // copy.
        m.Normalise();
        if (!other.IsPointInside(m))
            continue;
        // Reached only for the face across the edge from face 0; its value must stay 0, so the
        // edge is not counted on both sides.
        ASSERT_TRUE(edgeTree.AddPointValue(mid, 5));
        EXPECT_DOUBLE_EQ(edgeTree.GetTopTriangle(0).Value(), 5);
        EXPECT_DOUBLE_EQ(edgeTree.GetTopTriangle(j).Value(), 0);
        break;
    }
}
} // namespace
