#include "math/mathcore/M3DObjectTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <thread>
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
    double DistanceSqr(M3DBoundingBox<double> const& b) const
    {
        double g = x < b[0] ? b[0] - x : (x > b[1] ? x - b[1] : 0);
        return g * g;
    }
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
    int GetIntersection(M3DBoundingBox<long> const& b) const { return b[1] < lo || b[0] > hi ? 1 : 2; }
    int GetIntersection(int const& i) const { return GetIntersection(table->boxes[i]); }
    BoxTable const* table;
};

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
    // The root's box stays empty on every axis: its lower corner above its upper one.
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_GT(tree.GetRoot()->box[2 * axis], tree.GetRoot()->box[2 * axis + 1]) << axis;
    XQuery q{&table, 0};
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
        EXPECT_EQ(n->children[1], nullptr);
        n = n->children[0];
        ++singles;
    }
    EXPECT_EQ(singles, 3);
    EXPECT_EQ(n->end - n->first, 20u);
}

TEST(ObjectTree, ObjectEndingAtTheSplitGoesToTheMiddle)
{
    // Box of all x: [0, 100], split at 50; object 1 ends exactly at 50, or begins exactly there.
    for (auto const& middleObject : {std::pair<long, long>{40, 50}, std::pair<long, long>{50, 60}})
    {
        auto table = Intervals({{0, 10}, middleObject, {90, 100}});
        auto ids = Indices(3);
        M3DObjectTree<int> tree(ids.begin(), ids.end(), table, TreeParams{true, 1});
        auto const* root = tree.GetRoot();
        ASSERT_FALSE(root->IsLeaf());
        ASSERT_NE(root->children[2], nullptr);
        auto const* middle = root->children[1];
        ASSERT_NE(middle, nullptr) << middleObject.first;
        ASSERT_EQ(middle->end - middle->first, 1u) << middleObject.first;
        EXPECT_EQ(tree.GetObjects()[middle->first], 1) << middleObject.first;
    }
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
    EXPECT_EQ(best, 100.0);
    EXPECT_EQ(found, 1); // one leaf in input order: the later of the two at equal distance

    // Random intervals: the walk and the lazy iterator report exactly the brute-force set.
    BoxTable many;
    for (int i = 0; i < 500; ++i)
    {
        long lo = (i * 7919) % 10000;
        many.boxes.emplace_back(lo, lo + (i % 13) * 20, (i * 31) % 100, (i * 31) % 100 + 5, 0, 1);
    }
    auto ids2 = Indices(500);
    M3DObjectTree<int> big(ids2.begin(), ids2.end(), many, TreeParams{true, 4});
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
    std::sort(walked.begin(), walked.end());
    std::sort(lazy.begin(), lazy.end());
    EXPECT_EQ(walked, brute);
    EXPECT_EQ(lazy, brute);
}

namespace
{
// The tree as a list: objects in tree order, then every node level by level (range, box, which children).
std::vector<long> Layout(M3DObjectTree<int> const& tree)
{
    std::vector<long> out(tree.GetObjects().begin(), tree.GetObjects().end());
    std::vector<M3DObjectTree<int>::Node const*> level{tree.GetRoot()}, below;
    while (!level.empty())
    {
        for (auto const* n : level)
        {
            out.insert(out.end(), {-1, static_cast<long>(n->first), static_cast<long>(n->end)});
            for (int v = 0; v < 6; ++v)
                out.push_back(n->box[v]);
            for (auto const* c : n->children)
            {
                out.push_back(c != nullptr);
                if (c != nullptr)
                    below.push_back(c);
            }
        }
        level.swap(below);
        below.clear();
    }
    return out;
}

// Runs the shares on their own threads, as many as asked for whatever the size.
MeshQueries::TreeWorkers Threads(unsigned count)
{
    MeshQueries::TreeWorkers w;
    w.count = [count](std::size_t) { return count; };
    w.run = [](unsigned n, std::function<void(unsigned)> const& work) {
        std::vector<std::thread> threads;
        for (unsigned t = 1; t < n; ++t)
            threads.emplace_back(work, t);
        work(0);
        for (auto& t : threads)
            t.join();
    };
    return w;
}

// Random boxes: `n` of them, small ones scattered over a cube and a few large ones straddling it.
BoxTable RandomBoxes(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long> pos(0, 1000000), size(1, 2000), big(0, 99);
    BoxTable t;
    for (int i = 0; i < n; ++i)
    {
        long const s = big(rng) == 0 ? 400000 : size(rng);
        long const x = pos(rng), y = pos(rng), z = pos(rng);
        t.boxes.emplace_back(x, x + s, y, y + s, z, z + s);
    }
    return t;
}

struct ThreadedCase
{
    int objects;        ///< how many random boxes
    unsigned long leaf; ///< leaf capacity
    bool precalculate;  ///< boxes kept beside the objects
    char const* probes; ///< what the row probes
};

class ObjectTreeThreads : public ::testing::TestWithParam<ThreadedCase>
{
};
} // namespace

TEST_P(ObjectTreeThreads, BuildsTheSameTreeWithOneTwoAndFourThreads)
{
    ThreadedCase const c = GetParam();
    BoxTable const table = RandomBoxes(c.objects, 5);
    auto ids = Indices(static_cast<std::size_t>(c.objects));
    TreeParams const params{c.precalculate, c.leaf};
    M3DObjectTree<int> one(ids.begin(), ids.end(), table, params);
    std::vector<long> const expected = Layout(one);
    for (unsigned threads : {1u, 2u, 4u})
    {
        M3DObjectTree<int> several(ids.begin(), ids.end(), table, params, Threads(threads));
        EXPECT_EQ(Layout(several), expected) << c.probes << ", " << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ObjectTreeThreads,
    ::testing::Values(ThreadedCase{0, 10, true, "no objects"}, ThreadedCase{3, 10, true, "one leaf"},
                      ThreadedCase{40, 2, true, "fewer ranges than the threads take as subtrees"},
                      ThreadedCase{5000, 10, true, "subtrees below a few shared levels"},
                      ThreadedCase{60000, 30, true, "a large tree"},
                      ThreadedCase{20000, 10, false, "boxes asked for again at every look"}));

namespace
{
// Distance in the xy plane from a point to a box.
struct XYQuery
{
    BoxTable const* table;
    double x, y;
    int visits = 0;
    static double Gap(double v, double lo, double hi) { return v < lo ? lo - v : (v > hi ? v - hi : 0.0); }
    double DistanceSqr(M3DBoundingBox<double> const& b) const
    {
        double const gx = Gap(x, b[0], b[1]), gy = Gap(y, b[2], b[3]);
        return gx * gx + gy * gy;
    }
    double DistanceSqr(int const& i)
    {
        ++visits;
        auto const& b = table->boxes[i];
        double const gx = Gap(x, double(b[0]), double(b[1])), gy = Gap(y, double(b[2]), double(b[3]));
        return gx * gx + gy * gy;
    }
};

// Takes whole subtrees whose box lies inside the window (answer 0) and skips those outside it.
struct WindowChecker
{
    BoxTable const* table;
    long lo, hi;
    mutable int objectTests = 0;
    int GetIntersection(M3DBoundingBox<long> const& b) const
    {
        if (b[1] < lo || b[0] > hi)
            return 1;
        return b[0] >= lo && b[1] <= hi ? 0 : 2;
    }
    int GetIntersection(int const& i) const
    {
        ++objectTests;
        auto const& b = table->boxes[i];
        return b[1] < lo || b[0] > hi ? 1 : 2;
    }
};
} // namespace

TEST(ObjectTree, NearestSearchAndWholeSubtreesAgreeWithBruteForce)
{
    BoxTable const table = RandomBoxes(3000, 11);
    auto ids = Indices(table.boxes.size());
    std::mt19937 rng(3);
    std::uniform_int_distribution<long> pos(-100000, 1100000);
    for (unsigned long leaf : {1ul, 10ul, 30ul})
    {
        SCOPED_TRACE(leaf);
        M3DObjectTree<int> tree(ids.begin(), ids.end(), table, TreeParams{true, leaf});
        for (int probe = 0; probe < 50; ++probe)
        {
            XYQuery q{&table, double(pos(rng)), double(pos(rng))};
            double best = std::numeric_limits<double>::infinity();
            int found = -1;
            tree._NearestObject(tree.GetRoot(), q, best, found);
            double brute = std::numeric_limits<double>::infinity();
            XYQuery plain{&table, q.x, q.y};
            for (int i = 0; i < int(table.boxes.size()); ++i)
                brute = std::min(brute, plain.DistanceSqr(i));
            ASSERT_NE(found, -1);
            EXPECT_EQ(best, brute);
            EXPECT_EQ(plain.DistanceSqr(found), brute);
            EXPECT_LT(q.visits, int(table.boxes.size()) / 4); // nearer children first prune the rest
        }
        WindowChecker checker{&table, 200000, 600000};
        std::vector<int> walked, brute;
        auto collect = [&](int i) { walked.push_back(i); };
        tree._ProcessIntersections(tree.GetRoot(), checker, collect);
        for (int i = 0; i < int(table.boxes.size()); ++i)
            if (checker.GetIntersection(i) != 1)
                brute.push_back(i);
        std::sort(walked.begin(), walked.end());
        EXPECT_EQ(walked, brute);
    }
}

TEST(ObjectTree, ChildrenAtEqualBoxDistanceAreSearchedInSlotOrder)
{
    // Three objects around the split at x 50: left [0, 10], middle [45, 55], right [90, 100]. The query
    // answers 0 for every box and every object, so each visit replaces the best: the last object searched
    // wins, and with the children in slot order that is the right one.
    auto table = Intervals({{90, 100}, {45, 55}, {0, 10}});
    auto ids = Indices(3);
    M3DObjectTree<int> tree(ids.begin(), ids.end(), table, TreeParams{true, 1});
    ASSERT_NE(tree.GetRoot()->children[2], nullptr);
    struct Flat
    {
        std::vector<int> order;
        double DistanceSqr(M3DBoundingBox<double> const&) const { return 0.0; }
        double DistanceSqr(int const& i)
        {
            order.push_back(i);
            return 0.0;
        }
    } q;
    double best = 1.0;
    int found = -1;
    tree._NearestObject(tree.GetRoot(), q, best, found);
    EXPECT_EQ(q.order, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(found, 0);
    EXPECT_EQ(best, 0.0);
}
