/*
 * Tests how registration costs are ordered, how a spanning tree over point sets is grown from
 * them, and how point sets are sampled to estimate their resolution. The tree starts at a root set
 * and keeps attaching the cheapest unvisited set while a finite cost is left. Build stores the
 * given world transforms in the nodes, and UpdateWcsTransforms afterwards recomputes them from
 * parent to child, so it needs a built tree. The sampling tests put the even-indexed points into a
 * locator and measure from odd-indexed points to them.
 */
#include "RegistrationTestHelpers.h"

#include "math/mathcore/registration/MRegistered3DPoints.h"
#include "math/mathcore/registration/MRegistered3DPointsTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>

namespace
{
using registration_test::Vec;
using Costs = MDataArray2D<MRegistrationCostInfo>;
using Transforms = MDataArray2D<MMTransformMatrix>;

// The sample size is fixed at 100, so comparisons between these costs turn on outliers and error
// alone.
MRegistrationCostInfo Cost(std::size_t outliers, double error)
{
    MRegistrationCostInfo c;
    c.SetInfo(outliers, 100, error);
    return c;
}

// Both costs(i, j) and costs(j, i) are read when a tree is built, so a cost without direction has
// to be stored twice.
void SetSymmetric(Costs& costs, std::size_t i, std::size_t j, MRegistrationCostInfo const& c)
{
    costs(i, j) = c;
    costs(j, i) = c;
}

MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(Vec(x, y, z));
    return m;
}

// Transform works in place, so p is a copy and the caller's point stays as it was. Applied to the
// origin, this reads off the translation.
Vec Apply(MMTransformMatrix const& m, Vec p)
{
    m.Transform(p, false);
    return p;
}

TEST(RegistrationCost, InfoAndOrder)
{
    MRegistrationCostInfo c;
    EXPECT_TRUE(c.GetInfiniteCost());
    // 80 inliers of 100 samples leave 20 outliers and an overlap of 0.8.
    c.SetInfoInliers(80, 100, 2.5);
    EXPECT_EQ(c.GetNumberOfOutliers(), 20u);
    EXPECT_DOUBLE_EQ(c.GetOverlapPercentage(), 0.8);
    EXPECT_FALSE(c.GetInfiniteCost());
    MRegistrationCostInfo infinite;
    // The largest error with an outlier count one below the infinite mark is still a finite cost
    // and has to sort below infinity.
    MRegistrationCostInfo almost = Cost(static_cast<std::size_t>(-2), DBL_MAX);
    EXPECT_TRUE(infinite > almost);
    EXPECT_TRUE(almost < infinite);
    EXPECT_TRUE(Cost(1, 9) < Cost(5, 1)); // fewer outliers beat a lower error
    EXPECT_TRUE(Cost(1, 1) < Cost(1, 2));
    EXPECT_TRUE(Cost(1, 2) == Cost(1, 2));
    MRegistrationCostInfo none;
    none.SetNoCost();
    EXPECT_EQ(none.GetTotalError(), 0.0);
    EXPECT_EQ(none.GetSampleSize(), 1u);
    EXPECT_EQ(none.GetNumberOfOutliers(), 0u);
    EXPECT_FALSE(none.GetInfiniteCost());
    EXPECT_EQ(infinite.GetNumberOfOutliers(), static_cast<std::size_t>(-1));
    EXPECT_EQ(infinite.GetSampleSize(), 1u);
    EXPECT_EQ(infinite.GetTotalError(), DBL_MAX);
    EXPECT_EQ(c.GetSampleSize(), 100u);
    EXPECT_EQ(c.GetTotalError(), 2.5);
    // Infinite takes both marks.
    EXPECT_FALSE(almost.GetInfiniteCost());
    EXPECT_FALSE(Cost(static_cast<std::size_t>(-1), 1.0).GetInfiniteCost());
    // Equal outliers: the error decides, strictly; equality needs both.
    EXPECT_TRUE(Cost(1, 2) > Cost(1, 1));
    EXPECT_TRUE(Cost(5, 1) > Cost(1, 9));
    EXPECT_FALSE(Cost(1, 1) < Cost(1, 1));
    EXPECT_FALSE(Cost(1, 1) > Cost(1, 1));
    EXPECT_FALSE(Cost(1, 2) == Cost(1, 3));
    EXPECT_FALSE(Cost(1, 2) == Cost(2, 2));
}

TEST(RegistrationTree, BuildsThePrimTreeAndComposesWorldTransforms)
{
    Costs costs(4, 4);
    // From set 0, the cost to set 2 has 1 outlier against 5 for set 1, so 2 is attached first
    // despite its larger error. Set 1 then goes under 2 with 0 outliers and not under 0 with 5.
    SetSymmetric(costs, 0, 1, Cost(5, 1));
    SetSymmetric(costs, 0, 2, Cost(1, 9));
    SetSymmetric(costs, 1, 2, Cost(0, 3));
    // Set 3 is unreachable: every cost infinite.
    Transforms pairs(4, 4);
    // An entry is indexed (child, parent) and carries the child's points into the parent's frame.
    // Just the two entries used by the expected tree are set.
    pairs(2, 0) = Translation(1, 0, 0);
    pairs(1, 2) = Translation(0, 2, 0);
    std::vector<MMTransformMatrix> world(4);
    world[0] = Translation(0, 0, 10);

    MRegistered3DPointsTree tree;
    ASSERT_TRUE(tree.Build(costs, pairs, world, 0));
    EXPECT_EQ(tree.GetRoot(), 0u);
    // The reference is read again after UpdateWcsTransforms, which changes the nodes in place.
    auto const& nodes = tree.GetNodes();
    EXPECT_EQ(nodes[0].m_children, std::list<std::size_t>{2});
    EXPECT_EQ(nodes[2].m_children, std::list<std::size_t>{1});
    EXPECT_TRUE(nodes[2].m_cost == Cost(1, 9));
    // A set that was not reached keeps the index -1 and an identity relative transform.
    EXPECT_EQ(nodes[3].m_index, static_cast<std::size_t>(-1));
    EXPECT_TRUE(nodes[3].m_relative_transform.IsIdentity());

    // Set 2 becomes (0, 0, 10) + (1, 0, 0) = (1, 0, 10), and set 1 below it adds (0, 2, 0), giving
    // (1, 2, 10).
    tree.UpdateWcsTransforms();
    // world(1) = world(0) relative(2 -> 0) relative(1 -> 2).
    EXPECT_EQ(Apply(nodes[1].m_wcs_transform, Vec(0, 0, 0)), Vec(1, 2, 10));
    EXPECT_EQ(Apply(nodes[2].m_wcs_transform, Vec(0, 0, 0)), Vec(1, 0, 10));
    EXPECT_EQ(Apply(nodes[0].m_wcs_transform, Vec(0, 0, 0)), Vec(0, 0, 10));
}

// Node costs are read as costs(child, parent), children kept in the order attached, and a set's world
// transform is its parent's world transform after its own relative one.
TEST(RegistrationTree, NodeCostsChildrenOrderAndComposition)
{
    Costs costs(3, 3);
    // The two directions between sets 0 and 1 differ. The cheap costs(0, 1), read from parent to
    // child, attaches set 1 before set 2; with costs(1, 0) and its 3 outliers, set 2 would come
    // first.
    costs(0, 1) = Cost(0, 1);
    costs(1, 0) = Cost(3, 4);
    costs(0, 2) = Cost(1, 1);
    costs(2, 0) = Cost(1, 1);
    Transforms pairs(3, 3);
    MMTransformMatrix quarter;
    quarter.MakeRotationXYZ(0, 0, 90);
    pairs(1, 0) = quarter;
    std::vector<MMTransformMatrix> world(3);
    world[0] = Translation(5, 0, 0);
    // This shift stays in node 1 only until UpdateWcsTransforms derives the transform from the
    // parent.
    world[1] = Translation(0, 7, 0);

    MRegistered3DPointsTree tree;
    ASSERT_TRUE(tree.Build(costs, pairs, world, 0));
    auto const& nodes = tree.GetNodes();
    EXPECT_EQ(nodes[0].m_children, (std::list<std::size_t>{1, 2}));
    EXPECT_TRUE(nodes[1].m_cost == Cost(3, 4)) << "costs(1, 0), not costs(0, 1)";
    EXPECT_EQ(Apply(nodes[1].m_wcs_transform, Vec(0, 0, 0)), Vec(0, 7, 0)) << "given world transform";
    tree.UpdateWcsTransforms();
    // The quarter turn takes (1, 0, 0) to (0, 1, 0), and the root's shift then gives (5, 1, 0). In
    // the other order the point would be shifted to (6, 0, 0) and turned to (0, 6, 0).
    Vec const p = Apply(nodes[1].m_wcs_transform, Vec(1, 0, 0));
    EXPECT_NEAR(p.x, 5, 1e-15);
    EXPECT_NEAR(p.y, 1, 1e-15);
    EXPECT_NEAR(p.z, 0, 1e-15);

    // No finite cost from the root: the tree has no root.
    Costs none(2, 2);
    Transforms nonePairs(2, 2);
    // Build returns true even here, so its result alone does not tell that sets were joined; the
    // root of -1 shows that none were.
    ASSERT_TRUE(tree.Build(none, nonePairs, std::vector<MMTransformMatrix>(2), 0));
    EXPECT_EQ(tree.GetRoot(), static_cast<std::size_t>(-1));
}

TEST(RegistrationTree, TiesAndEdgeCases)
{
    Costs costs(3, 3, Cost(2, 2)); // all equal: the lowest visited set, then the lowest unvisited set
    MRegistered3DPointsTree::MRegistration3DPointsInfoMSPIterator it(costs);
    EXPECT_EQ(it.m_parent, 0u);
    EXPECT_EQ(it.m_child, 1u);
    // Sets 0 and 1 now offer set 2 at the same cost, and the lower one becomes the parent.
    it.Next();
    EXPECT_EQ(it.m_parent, 0u);
    EXPECT_EQ(it.m_child, 2u);
    it.Next();
    EXPECT_TRUE(it.IsAtEnd());
    // Begin restarts the walk from the given set even after the iterator has reached its end.
    it.Begin(2);
    EXPECT_EQ(it.m_parent, 2u);
    EXPECT_EQ(it.m_child, 0u);
    // A start beyond the three sets puts the iterator straight at its end.
    it.Begin(5);
    EXPECT_TRUE(it.IsAtEnd());
    // The braces matter: with parentheses this line would declare a function.
    MRegistered3DPointsTree::MRegistration3DPointsInfoMSPIterator empty{Costs()};
    EXPECT_TRUE(empty.IsAtEnd());

    MRegistered3DPointsTree tree;
    Costs one(1, 1);
    Transforms onePair(1, 1);
    // A single set has nothing to be joined to, so Build returns false and leaves no nodes.
    EXPECT_FALSE(tree.Build(one, onePair, {MMTransformMatrix()}, 0));
    EXPECT_TRUE(tree.GetNodes().empty());
    // Short transform matrices are reported, not read past.
    Transforms shortPairs(1, 1);
    // The costs cover three sets but there is a single transform, so the first pair needed lies
    // outside the matrix. The exception has to leave the tree empty, not half built.
    EXPECT_THROW(tree.Build(costs, shortPairs, std::vector<MMTransformMatrix>(3), 0), std::out_of_range);
    EXPECT_TRUE(tree.GetNodes().empty());
    MRegistered3DPointsTree unbuilt;
    // Without a built tree there is no root node to start from, and the call throws instead of
    // doing nothing.
    EXPECT_THROW(unbuilt.UpdateWcsTransforms(), std::out_of_range);
}

// With distinct costs the spanning tree is unique: scipy's minimum_spanning_tree has the same edges.
TEST(RegistrationTree, AgreesWithScipyMinimumSpanningTree)
{
    const std::size_t n = 9;
    std::mt19937_64 rng(77);
    std::uniform_real_distribution<double> u(1.0, 100.0);
    Costs costs(n, n);
    std::ostringstream matrix;
    // Seventeen digits let Python read back the same doubles.
    matrix << std::setprecision(17) << "[";
    // The diagonal stays 0, which scipy takes as no edge in a dense matrix. The random costs start
    // at 1, so no real edge is lost that way.
    std::vector<double> errors(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
        {
            errors[i * n + j] = errors[j * n + i] = u(rng);
            // With no outliers anywhere, the error alone ranks the edges, as it does for scipy.
            SetSymmetric(costs, i, j, Cost(0, errors[i * n + j]));
        }
    for (std::size_t i = 0; i < n; ++i)
    {
        matrix << "[";
        for (std::size_t j = 0; j < n; ++j)
            matrix << errors[i * n + j] << ",";
        matrix << "],";
    }
    matrix << "]";
    const std::string body = "m = scipy.sparse.csgraph.minimum_spanning_tree(np.array(" + matrix.str() +
                             ")).tocoo()\nfor i, j in zip(m.row, m.col):\n    print(min(i, j), max(i, j))\n";
    std::string why;
    const auto values = registration_test::RunNumbers(body, why);
    if (values.empty())
        GTEST_SKIP() << why;
    std::set<std::pair<std::size_t, std::size_t>> expected;
    for (std::size_t k = 0; k + 1 < values.size(); k += 2)
        expected.emplace(static_cast<std::size_t>(values[k]), static_cast<std::size_t>(values[k + 1]));
    ASSERT_EQ(expected.size(), n - 1);
    for (std::size_t root : {std::size_t(0), std::size_t(4)})
    {
        MRegistered3DPointsTree tree;
        ASSERT_TRUE(tree.Build(costs, Transforms(n, n), std::vector<MMTransformMatrix>(n), root));
        // Which end of an edge is the parent depends on the root, so edges are stored as (lower,
        // higher) and compare equal for both roots.
        std::set<std::pair<std::size_t, std::size_t>> edges;
        for (std::size_t p = 0; p < n; ++p)
            for (std::size_t c : tree.GetNodes()[p].m_children)
                edges.emplace(std::min(p, c), std::max(p, c));
        EXPECT_EQ(edges, expected) << "root " << root;
    }
}

TEST(RegisteredPoints, SamplingAndResolution)
{
    MRegistered3DPoints set;
    for (int i = 0; i < 1000; ++i)
        set.m_points.emplace_back(0.5 * i, 0, 0);
    MKDTreePointLocator locator;
    ASSERT_TRUE(BuildLocatorFromPointsWithEvenIndices(locator, set));
    EXPECT_EQ(locator.GetPointCount(), 500u);
    MClosestPointInfoList samples;
    // The 500 odd points are thinned to every fourth. Sample i is point 1 + 8 i, so the list
    // starts with 1 and 9 and ends with 1 + 8 * 99 = 793.
    ASSERT_TRUE(SamplePointsWithOddIndices(samples, locator, std::size_t(100), set));
    ASSERT_EQ(samples.size(), 100u);
    EXPECT_EQ(samples.front().GetInputIndex(), 1);
    EXPECT_EQ(std::next(samples.begin())->GetInputIndex(), 9);
    EXPECT_EQ(samples.back().GetInputIndex(), 793);
    // Already holding enough: nothing added; maxSamples 0 adds nothing.
    EXPECT_TRUE(SamplePointsWithOddIndices(samples, locator, std::size_t(50), set));
    EXPECT_EQ(samples.size(), 100u);
    MClosestPointInfoList none;
    EXPECT_TRUE(SamplePointsWithOddIndices(none, locator, std::size_t(0), set));
    EXPECT_TRUE(none.empty());

    double largest = 0, smallest = 0;
    // Each sampled point has even neighbours 0.5 away on both sides, so the median and both
    // extremes agree.
    EXPECT_DOUBLE_EQ(set.EstimateSampleResolution(largest, smallest), 0.5);
    EXPECT_DOUBLE_EQ(largest, 0.5);
    EXPECT_DOUBLE_EQ(smallest, 0.5);
    EXPECT_DOUBLE_EQ(set.EstimateSampleResolutionXY(), 0.5);

    // The sampled odd points 1, 3 and 5 lie 1, 3 and 2 from their even neighbours: the median and the
    // two extremes.
    MRegistered3DPoints uneven({Vec(0, 0, 0), Vec(1, 0, 0), Vec(10, 0, 0), Vec(13, 0, 0), Vec(20, 0, 0),
                                Vec(22, 0, 0), Vec(30, 0, 0), Vec(34, 0, 0), Vec(40, 0, 0)});
    // Point 7 lies 4 from point 6 and is not among the samples, or the largest distance would be
    // 4.
    EXPECT_DOUBLE_EQ(uneven.EstimateSampleResolution(largest, smallest), 2.0);
    EXPECT_DOUBLE_EQ(largest, 3.0);
    EXPECT_DOUBLE_EQ(smallest, 1.0);

    // Four times the wanted count is not more than the odd points: every odd point in turn.
    MRegistered3DPoints boundary;
    for (int i = 0; i < 802; ++i)
        boundary.m_points.emplace_back(0.5 * i, 0, 0);
    MKDTreePointLocator boundaryLocator;
    BuildLocatorFromPointsWithEvenIndices(boundaryLocator, boundary);
    MClosestPointInfoList consecutive;
    ASSERT_TRUE(SamplePointsWithOddIndices(consecutive, boundaryLocator, std::size_t(100), boundary));
    ASSERT_EQ(consecutive.size(), 100u);
    // Consecutive odd points end at 1 + 2 * 99 = 199. Steps of 8 would end at 793, which the 802
    // points could also supply.
    EXPECT_EQ(consecutive.back().GetInputIndex(), 199);

    MRegistered3DPoints three({Vec(0, 0, 0), Vec(1, 0, 0), Vec(2, 0, 0)});
    MRegistered3DPoints single({Vec(0, 0, 0)});
    MClosestPointInfoList list;
    // With three points the only odd one is not sampled, yet the call succeeds with an empty list;
    // a single point is a failure.
    EXPECT_TRUE(SamplePointsWithOddIndices(list, locator, std::size_t(100), three));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(SamplePointsWithOddIndices(list, locator, std::size_t(100), single));
}

// A hundred odd points are sampled, every eighth of 1000: those lie 1 off the line of the even points,
// the other odd points on it. Ten samples would take every 98th point and mostly find the line.
TEST(RegisteredPoints, ResolutionTakesAHundredSamples)
{
    MRegistered3DPoints set;
    for (int k = 0; k < 1000; ++k)
        set.m_points.emplace_back(k, k % 2 == 1 && (k - 1) % 8 == 0 ? 1.0 : 0.0, 0);
    // A sample at height 1 is closest to an even point one step along x, at sqrt(1 + 1). A sample
    // on the line would give 1.
    EXPECT_DOUBLE_EQ(set.EstimateSampleResolutionXY(), std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(set.EstimateSampleResolution(), std::sqrt(2.0));
    // Odd points further off the line the later they come: of the samples 1 to 793 the in-plane median
    // (taken from the largest down) is point 393; 101 samples would reach 801 and give point 401. The
    // distance median (taken from the smallest up) is point 401.
    MRegistered3DPoints growing;
    for (int k = 0; k < 1000; ++k)
        growing.m_points.emplace_back(k, k % 2 == 1 ? 0.001 * k : 0.0, 0);
    // Sample i is point 1 + 8 i for i from 0 to 99, and distances grow with i. Entry 50 counted
    // from the largest is i = 49, point 393; counted from the smallest it is i = 50, point 401.
    double const y393 = 0.001 * 393, y401 = 0.001 * 401;
    EXPECT_DOUBLE_EQ(growing.EstimateSampleResolutionXY(), std::sqrt(1 + y393 * y393));
    EXPECT_DOUBLE_EQ(growing.EstimateSampleResolution(), std::sqrt(1 + y401 * y401));
}

TEST(RegisteredPoints, ApplyTransformBakesThePendingTransform)
{
    MRegistered3DPoints set({Vec(0, 0, 0), Vec(1, 2, 3)}, "scan");
    EXPECT_EQ(set.GetName(), "scan");
    set.m_transform = Translation(1, 0, 0);
    // The shift moves (1, 2, 3) to (2, 2, 3). The transform has to become the identity along with
    // it, or a later call would move the points again.
    set.ApplyTransform();
    EXPECT_EQ(set.m_points[1], Vec(2, 2, 3));
    EXPECT_TRUE(set.m_transform.IsIdentity());
}
} // namespace
