/*
 * Builds M3DObjectTree over plain integer indices and checks the tree's shape, its nearest search
 * and both ways of listing intersections. Intervals makes a BoxTable and Indices the matching list
 * of ids; the table is also the functor that tells the tree the box of an id. XQuery and XChecker
 * keep a pointer to that table, so it has to outlive them, and an id is meaningful only together
 * with the table it was made for. Node ranges are positions in GetObjects(), which then yields the
 * id.
 */
#include "triangles/dataqueries/M3DObjectTree.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using MeshQueries::M3DObjectTree;
using MeshQueries::TreeParams;

namespace
{
// Objects are indices into a table of boxes.
struct BoxTable
{
    std::vector<M3DBoundingBox<long>> boxes;
    M3DBoundingBox<long> operator()(int i) const { return boxes[i]; }
};

// The y and z extents are the same for all boxes, so only x can tell the objects apart.
BoxTable Intervals(std::vector<std::pair<long, long>> const& xs)
{
    BoxTable t;
    for (auto const& [lo, hi] : xs)
        t.boxes.emplace_back(lo, hi, 0, 1, 0, 1);
    return t;
}

std::vector<int> Indices(std::size_t n)
{
    std::vector<int> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<int>(i);
    return v;
}

// Distance along x from a point, for the nearest search.
struct XQuery
{
    BoxTable const* table;
    double x;
    // Inside the interval the gap is 0, otherwise it is the distance to the nearer end. For x = 0,
    // [10, 12] gives 10 * 10 = 100 and [-30, -20] gives 20 * 20 = 400.
    double DistanceSqr(M3DBoundingBox<double> const& b) const
    {
        double g = x < b[0] ? b[0] - x : (x > b[1] ? x - b[1] : 0);
        return g * g;
    }
    // Uses the same measure as for node boxes, so a box around an object never seems farther away
    // than the object itself, which pruning by box relies on.
    double DistanceSqr(int const& i) const
    {
        auto const& b = table->boxes[i];
        double g = x < b[0] ? b[0] - x : (x > b[1] ? x - b[1] : 0);
        return g * g;
    }
};

struct XChecker
{
    long lo, hi;
    // Answers 1 for apart and 2 for a hit. Both comparisons are strict, so a box that ends exactly
    // at lo or starts exactly at hi still counts as a hit.
    int GetIntersection(M3DBoundingBox<long> const& b) const { return b[1] < lo || b[0] > hi ? 1 : 2; }
    int GetIntersection(int const& i) const { return GetIntersection(table->boxes[i]); }
    // Stands after lo and hi because the aggregate initialiser in the test lists the two bounds
    // first and the table last.
    BoxTable const* table;
};

// Counts nodes, not edges, on the longest path down: a leaf gives 1. The argument must not be
// null; empty child slots are skipped.
int Depth(M3DObjectTree<int>::Node const* n)
{
    int d = 0;
    for (auto* c : n->children)
        if (c != nullptr)
            d = std::max(d, Depth(c));
    return d + 1;
}
} // namespace

TEST(ObjectTree, EmptyRangeGivesALeafRootAndSearchesFindNothing)
{
    BoxTable table;
    std::vector<int> none;
    M3DObjectTree<int> tree(none.begin(), none.end(), table, TreeParams{true, 10});
    ASSERT_NE(tree.GetRoot(), nullptr);
    EXPECT_TRUE(tree.GetRoot()->IsLeaf());
    XQuery q{&table, 0};
    // Start values that no search result could produce here, so any write by the search on the
    // empty tree shows up.
    double best = 7.0;
    int found = -1;
    tree._NearestObject(tree.GetRoot(), q, best, found);
    EXPECT_EQ(best, 7.0);
    EXPECT_EQ(found, -1);
}

TEST(ObjectTree, SmallRangeIsOneLeafAndStraddlersChainToALeaf)
{
    auto table = Intervals({{0, 10}, {20, 30}, {40, 50}});
    auto ids = Indices(3);
    // Three objects with a limit of three still fit into one leaf.
    M3DObjectTree<int> small(ids.begin(), ids.end(), table, TreeParams{true, 3});
    EXPECT_TRUE(small.GetRoot()->IsLeaf());

    // Every object spans the midpoint of every axis: a chain of single middle children, then a leaf.
    BoxTable same;
    for (int i = 0; i < 20; ++i)
        same.boxes.emplace_back(0, 100, 0, 100, 0, 100);
    auto ids2 = Indices(20);
    M3DObjectTree<int> chain(ids2.begin(), ids2.end(), same, TreeParams{false, 2});
    auto const* n = chain.GetRoot();
    int singles = 0;
    while (!n->IsLeaf())
    {
        // A lone child sits in slot 0 even when it is the middle one; with both sides present the
        // middle is in slot 1, as the next test shows.
        EXPECT_EQ(n->children[1], nullptr);
        n = n->children[0];
        ++singles;
    }
    // The chain stops after three links, as many as there are axes, and its leaf keeps all 20
    // objects although the limit is 2. Without such a stop, objects that cannot be separated would
    // be split for ever.
    EXPECT_EQ(singles, 3);
    EXPECT_EQ(n->end - n->first, 20u);
}

TEST(ObjectTree, ObjectEndingAtTheSplitGoesToTheMiddle)
{
    // Box of all x: [0, 100], split at 50; object 1 ends exactly at 50.
    auto table = Intervals({{0, 10}, {40, 50}, {90, 100}});
    auto ids = Indices(3);
    // The limit of 1 forces a split of the three objects: one below 50, one above, and the one
    // that touches 50.
    M3DObjectTree<int> tree(ids.begin(), ids.end(), table, TreeParams{true, 1});
    auto const* root = tree.GetRoot();
    ASSERT_FALSE(root->IsLeaf());
    ASSERT_NE(root->children[2], nullptr);
    auto const* middle = root->children[1];
    // A node covers the half-open range from first to end, so the difference is its number of
    // objects.
    ASSERT_EQ(middle->end - middle->first, 1u);
    EXPECT_EQ(tree.GetObjects()[middle->first], 1);
}

TEST(ObjectTree, NearestTieReturnsTheLaterObjectAndProcessVisitsEachHitOnce)
{
    auto table = Intervals({{10, 12}, {10, 12}, {50, 60}, {-30, -20}});
    auto ids = Indices(4);
    M3DObjectTree<int> tree(ids.begin(), ids.end(), table, TreeParams{true, 10});
    XQuery q{&table, 0};
    double best = std::numeric_limits<double>::infinity();
    int found = -1;
    tree._NearestObject(tree.GetRoot(), q, best, found);
    // Squared distances from x = 0 are 100, 100, 2500 and 400, so objects 0 and 1 tie for the
    // minimum.
    EXPECT_EQ(best, 100.0);
    EXPECT_EQ(found, 1); // one leaf in input order: the later of the two at equal distance

    // Random intervals: the walk and the lazy iterator report exactly the brute-force set.
    BoxTable many;
    for (int i = 0; i < 500; ++i)
    {
        // 7919 shares no factor with 10000, so the 500 starts are all different and the same on
        // each run. Lengths go from 0 to 240, which includes intervals of zero length.
        long lo = (i * 7919) % 10000;
        many.boxes.emplace_back(lo, lo + (i % 13) * 20, (i * 31) % 100, (i * 31) % 100 + 5, 0, 1);
    }
    auto ids2 = Indices(500);
    M3DObjectTree<int> big(ids2.begin(), ids2.end(), many, TreeParams{true, 4});
    // Makes sure that the searches below really descend through inner nodes.
    EXPECT_GT(Depth(big.GetRoot()), 2);
    XChecker checker{3000, 3500, &many};
    std::vector<int> walked, lazy, brute;
    auto collect = [&](int i) { walked.push_back(i); };
    big._ProcessIntersections(big.GetRoot(), checker, collect);
    for (auto it = big.BeginIntersection(std::make_shared<XChecker>(checker)); !it.IsAtEnd(); it.increment())
        lazy.push_back(it.dereference());
    for (int i = 0; i < 500; ++i)
        if (checker.GetIntersection(i) != 1)
            brute.push_back(i);
    // Tree order differs from index order, so both results are sorted before the comparison.
    // Duplicates survive sorting, hence an object reported twice fails the test.
    std::sort(walked.begin(), walked.end());
    std::sort(lazy.begin(), lazy.end());
    EXPECT_EQ(walked, brute);
    EXPECT_EQ(lazy, brute);
}
