/*
 * Checks a tree-based closest point search against answers worked out by hand, by a linear scan
 * and by scipy's cKDTree. The search tests build a locator over a list of points, put the query
 * into an MClosestPointInfo record, run a search and read index and distance back from the same
 * record. The record's distance is an input too: it is the radius for
 * FindClosestPointWithinRadius, so it has to be set again after another search has written to it.
 * Other tests walk the nodes from GetRoot or read the text that TreeIsConsistent writes to a
 * temporary file.
 */
#include "RegistrationTestHelpers.h"

#include "math/mathcore/registration/MKDTreePointLocator.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

namespace
{
using registration_test::Vec;

std::vector<Vec> AlongX(std::vector<double> const& xs)
{
    std::vector<Vec> points;
    for (double x : xs)
        points.emplace_back(x, 0.0, 0.0);
    return points;
}

// The node must not be null and an inner node must have both children, since the recursion enters
// each without a check. A root that is itself a leaf counts as 1.
std::size_t CountLeaves(MKDTreePointLocator::MKDTreeNode const* node)
{
    return node->IsLeaf() ? 1 : CountLeaves(node->m_left.get()) + CountLeaves(node->m_right.get());
}

// A sum equal to the input size shows that the leaves hold as many entries as there were points,
// coincident ones and ones with NaN included.
std::size_t LeafPoints(MKDTreePointLocator::MKDTreeNode const* node)
{
    return node->IsLeaf() ? node->m_indices.size()
                          : LeafPoints(node->m_left.get()) + LeafPoints(node->m_right.get());
}

// The closest point by brute force: first minimum in index order, strictly within radius.
long BruteForce(std::vector<Vec> const& points, Vec const& q, double radius = DBL_MAX)
{
    long best = -1;
    // DBL_MAX means no radius and is passed on unsquared, since its square overflows to infinity.
    double best2 = radius == DBL_MAX ? DBL_MAX : radius * radius;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const Vec d = points[i] - q;
        const double d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        // The comparison is false for a NaN distance, so a point with a NaN coordinate can never
        // become the answer.
        if (d2 < best2)
        {
            best2 = d2;
            best = static_cast<long>(i);
        }
    }
    return best;
}

std::string TempPath(const char* name)
{
    const char* dir = std::getenv("TEST_TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp/") + name;
}

// When leafRoot is true, split and leftCount are not read.
struct SplitRow
{
    std::vector<double> xs; // x coordinates, y = z = 0
    bool leafRoot;          // the root is a leaf
    double split;           // the root's split value when it is not
    std::size_t leftCount;  // points under the root's left child
};

TEST(KDTree, SplitsAndBuckets)
{
    // The split value lies halfway between the sorted neighbours at the cut. For 0 to 10 the cut
    // comes after six points, between 5 and 6, giving 5.5. The third row sorts to 0, seven 1s, 2,
    // 3, 4, 5: a cut after six would divide the 1s, so it moves in front of them, giving 0.5 with
    // one point on the left. In the fourth row the seven 1s come first, so the cut moves behind
    // them, to 1.5.
    const SplitRow rows[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true, 0, 0},          // 10 points: one leaf
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false, 5.5, 6},   // 11 points: one split at ceil(11/2)
        {{5, 1, 0, 1, 1, 1, 1, 2, 1, 3, 4, 1}, false, 0.5, 1}, // run of 1s: split moves down to it
        {{1, 6, 1, 1, 2, 1, 3, 1, 4, 1, 5, 1}, false, 1.5, 7}, // run reaches index 0: split moves up
        {std::vector<double>(25, 3.0), true, 0, 0},            // 25 identical points: one leaf
    };
    for (auto const& row : rows)
    {
        MKDTreePointLocator locator;
        locator.BuildLocator(AlongX(row.xs));
        auto const* root = locator.GetRoot();
        // The checks below dereference the root, so a null one has to end the test here.
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->IsLeaf(), row.leafRoot);
        EXPECT_EQ(LeafPoints(root), row.xs.size());
        if (row.leafRoot)
        {
            // A leaf is expected to hold 999 instead of an axis from 0 to 2, and has no split
            // value or children to compare.
            EXPECT_EQ(root->m_axis, 999);
            continue;
        }
        EXPECT_EQ(root->m_axis, 0);
        // The expected midpoints are exact in binary, so plain equality is enough.
        EXPECT_EQ(root->m_split_value, row.split);
        EXPECT_EQ(LeafPoints(root->m_left.get()), row.leftCount);
        EXPECT_TRUE(locator.TreeIsConsistent(TempPath("kd_split.xml").c_str()));
    }
}

TEST(KDTree, RadiusIsStrictAndTiesKeepTheFirst)
{
    MKDTreePointLocator locator;
    locator.BuildLocator({Vec(0, 0, 0), Vec(2, 0, 0)});
    MClosestPointInfo info;
    // The query lies 1 from both points, so the tie rule alone decides the index.
    info.GetInputPoint() = Vec(1, 0, 0);
    ASSERT_TRUE(locator.FindClosestPoint(info));
    EXPECT_EQ(info.GetOutputIndex(), 0);
    EXPECT_EQ(info.GetDistance(), 1.0);
    // Both points lie at exactly 1.0, so neither is strictly within this radius, and the failed
    // search has to overwrite the old index 0 with -1.
    info.SetDistance(1.0);
    EXPECT_FALSE(locator.FindClosestPointWithinRadius(info));
    EXPECT_EQ(info.GetOutputIndex(), -1);
    ASSERT_TRUE(locator.FindClosestPoint(info)); // without a radius, whatever the record held
    EXPECT_EQ(info.GetOutputIndex(), 0);
    info.SetDistance(1.0000001);
    EXPECT_TRUE(locator.FindClosestPointWithinRadius(info));

    // A locator that was never built and one built from no points both have to report failure.
    MKDTreePointLocator empty;
    EXPECT_FALSE(empty.FindClosestPoint(info));
    empty.BuildLocator({});
    EXPECT_FALSE(empty.FindClosestPoint(info));
    locator.SetDefaults(); // back to the constructed state: no tree to search
    EXPECT_EQ(locator.GetPointCount(), 0u);
    EXPECT_FALSE(locator.FindClosestPoint(info));
    EXPECT_TRUE(empty.TreeIsConsistent(TempPath("kd_empty.xml").c_str()));
}

// Equal extents keep the lower axis; a query on the split plane searches the right child first, so of two
// equally close points the one on the right is found.
TEST(KDTree, AxisTiesAndQueriesOnTheSplitPlane)
{
    std::vector<Vec> diagonal;
    // Eleven points are one more than a leaf holds, so the root has to split, and x, y and z all
    // span 0 to 10.
    for (int k = 0; k <= 10; ++k)
        diagonal.push_back(Vec(k, k, k));
    MKDTreePointLocator locator;
    locator.BuildLocator(diagonal);
    ASSERT_FALSE(locator.GetRoot()->IsLeaf());
    EXPECT_EQ(locator.GetRoot()->m_axis, 0);

    locator.BuildLocator(AlongX({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})); // split at 5.5
    ASSERT_EQ(locator.GetRoot()->m_split_value, 5.5);
    MClosestPointInfo info;
    // Points 5 and 6 are both 0.5 away. The right child yields 6 first, and 5 is then no closer,
    // so it does not replace it. BruteForce would return 5 here, so the two agree only while no
    // such tie across a split plane occurs.
    info.GetInputPoint() = Vec(5.5, 0, 0);
    ASSERT_TRUE(locator.FindClosestPoint(info));
    EXPECT_EQ(info.GetOutputIndex(), 6);

    // SetDefaults brings the bucket size back to 10: eleven points need a split.
    locator.SetDefaults();
    locator.BuildLocator(AlongX({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_FALSE(locator.GetRoot()->IsLeaf());
}

TEST(KDTree, AgreesWithBruteForceAndRebuilds)
{
    // Rounding x and z down and fixing y at 1 lets some of the 200 added points share a place; the
    // lowest index has to win among them, as it does in BruteForce.
    auto points = registration_test::RandomPoints(3000, 7);
    // Coincident and grid-aligned points stress the tie rules.
    for (int i = 0; i < 200; ++i)
        points.emplace_back(std::floor(points[i].x), 1.0, std::floor(points[i].z));
    MKDTreePointLocator locator;
    locator.BuildLocator(points);
    // An extent of 12 allows queries outside the cube from -10 to 10 that holds the points.
    const auto queries = registration_test::RandomPoints(300, 8, 12.0);
    for (Vec const& q : queries)
    {
        MClosestPointInfo info;
        info.GetInputPoint() = q;
        ASSERT_TRUE(locator.FindClosestPoint(info));
        EXPECT_EQ(info.GetOutputIndex(), BruteForce(points, q));
        info.SetDistance(0.8);
        const long expected = BruteForce(points, q, 0.8);
        EXPECT_EQ(locator.FindClosestPointWithinRadius(info), expected >= 0);
        EXPECT_EQ(info.GetOutputIndex(), expected);
    }
    // A rebuild with the same number of points holds the new points.
    const auto moved = registration_test::RandomPoints(points.size(), 9);
    // The count stays at 3200, so a locator that judged by size whether to rebuild would answer
    // from the old points.
    locator.BuildLocator(moved);
    MClosestPointInfo info;
    info.GetInputPoint() = queries[0];
    ASSERT_TRUE(locator.FindClosestPoint(info));
    EXPECT_EQ(info.GetOutputIndex(), BruteForce(moved, queries[0]));
}

// NaN coordinates must not break the build's ordering: every point lands in the tree and queries of
// finite points still find the nearest finite point.
TEST(KDTree, NaNCoordinatesKeepTheBuildSound)
{
    auto points = registration_test::RandomPoints(500, 11);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Every seventh point gets one NaN, the axis changing with the index: point 0 in x, point 7 in
    // y, point 14 in z. That is 72 of the 500 points.
    for (std::size_t i = 0; i < points.size(); i += 7)
        points[i][static_cast<int>(i % 3)] = nan;
    MKDTreePointLocator locator;
    locator.BuildLocator(points);
    EXPECT_EQ(LeafPoints(locator.GetRoot()), points.size());
    EXPECT_TRUE(locator.TreeIsConsistent(TempPath("kd_nan.xml").c_str()));
    for (Vec const& q : registration_test::RandomPoints(100, 12))
    {
        MClosestPointInfo info;
        info.GetInputPoint() = q;
        ASSERT_TRUE(locator.FindClosestPoint(info));
        EXPECT_EQ(info.GetOutputIndex(), BruteForce(points, q));
    }
}

TEST(KDTree, ConsistencyDump)
{
    MKDTreePointLocator locator;
    const auto points = registration_test::RandomPoints(57, 3);
    locator.BuildLocator(points);
    const std::string path = TempPath("kd_dump.xml");
    ASSERT_TRUE(locator.TreeIsConsistent(path.c_str()));
    std::ifstream in(path);
    std::string line;
    std::size_t nodes = 0, leaves = 0, pointLines = 0, ends = 0;
    while (std::getline(in, line))
    {
        // With position 0, rfind can match only at the start of the line, which makes it a prefix
        // test.
        if (line.rfind("<node axis=\"", 0) == 0)
        {
            if (nodes == 0) // the root's cell is unbounded on every axis, written axis by axis
                EXPECT_NE(line.find("\" min0=\"-1.79769e+308\" max0=\"1.79769e+308\" min1=\"-1.79769e+308\" "
                                    "max1=\"1.79769e+308\" min2=\"-1.79769e+308\" max2=\"1.79769e+308\" >"),
                          std::string::npos)
                    << line;
            ++nodes;
            EXPECT_NE(line.find("\" splitValue=\""), std::string::npos);
            EXPECT_EQ(line.substr(line.size() - 3), "\" >");
        }
        else if (line.rfind("  <leaf min0=\"", 0) == 0)
            ++leaves;
        else if (line.rfind("<point id=\"", 0) == 0)
            ++pointLines;
        else if (line == "</leaf>")
            ++ends;
        else
            ADD_FAILURE() << "unexpected line: " << line;
    }
    EXPECT_EQ(leaves, CountLeaves(locator.GetRoot()));
    // Each inner node has two children, so a tree with n leaves has n - 1 inner nodes.
    EXPECT_EQ(nodes, leaves - 1);
    EXPECT_EQ(ends, leaves);
    EXPECT_EQ(pointLines, points.size());
}

TEST(KDTree, AgreesWithScipyCKDTree)
{
    const auto points = registration_test::RandomPoints(2000, 21);
    const auto queries = registration_test::RandomPoints(200, 22, 11.0);
    const double radius = 0.9;
    // Each query prints four numbers: distance and index of the nearest point, then the same
    // within the bound, or -1 twice where scipy returns infinity for no neighbour. The 0.9 is
    // written out in the script and has to stay equal to radius.
    const std::string body = "pts = np.array(" + registration_test::PythonPoints(points) +
                             ")\nqs = np.array(" + registration_test::PythonPoints(queries) +
                             ")\ntree = scipy.spatial.cKDTree(pts)\n"
                             "d, i = tree.query(qs)\n"
                             "dr, ir = tree.query(qs, distance_upper_bound=0.9)\n"
                             "for a, b, c, e in zip(d, i, dr, ir):\n"
                             "    print(repr(float(a)), int(b), -1.0 if np.isinf(c) else repr(float(c)), "
                             "-1 if np.isinf(c) else int(e))\n";
    std::string why;
    const auto values = registration_test::RunNumbers(body, why);
    if (values.empty())
        GTEST_SKIP() << why;
    ASSERT_EQ(values.size(), 4 * queries.size());
    MKDTreePointLocator locator;
    locator.BuildLocator(points);
    std::size_t found = 0;
    for (std::size_t k = 0; k < queries.size(); ++k)
    {
        MClosestPointInfo info;
        info.GetInputPoint() = queries[k];
        ASSERT_TRUE(locator.FindClosestPoint(info));
        EXPECT_EQ(info.GetOutputIndex(), static_cast<long>(values[4 * k + 1]));
        EXPECT_NEAR(info.GetDistance(), values[4 * k], 1e-12);
        info.SetDistance(radius);
        const bool within = locator.FindClosestPointWithinRadius(info);
        EXPECT_EQ(within, values[4 * k + 3] >= 0);
        if (within)
        {
            ++found;
            EXPECT_EQ(info.GetOutputIndex(), static_cast<long>(values[4 * k + 3]));
            EXPECT_NEAR(info.GetDistance(), values[4 * k + 2], 1e-12);
        }
    }
    // 2000 points in a cube of side 20 are 0.25 per unit volume, and a ball of radius 0.9 has a
    // volume of about 3.05, so about 0.76 points are expected around an inner query: some queries
    // find one and some do not.
    EXPECT_GT(found, 20u); // the radius check exercised both outcomes
    EXPECT_LT(found, queries.size());
}
} // namespace
