/*
 * Checks a triangle tree and the manager that keeps it in step with a mesh being edited. The tree
 * splits triangles at a value on one axis into a lower, a middle and an upper child until a part
 * fits a leaf. Edits reach the manager at once, but added or moved triangles wait as pending until
 * the next query, which inserts them or rebuilds the tree. Tests therefore edit first, query next,
 * and inspect leaves and counters last. Expected answers come from small layouts worked out by
 * hand or from a loop over the whole mesh.
 */
#include "MutableTreeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>

using namespace MutableTreeTest;
using MeshQueries::TrianglesGroupBBox3D;

namespace
{
// Serves both as the "no limit" search distance and as the starting value of the brute-force
// minimum searches, where a result still equal to it means nothing was found.
double const Largest = std::numeric_limits<double>::max();

MStlTriangle* AddTri(MStlBase& mesh, std::array<long, 9> const& c)
{
    long const a[3] = {c[0], c[1], c[2]}, b[3] = {c[3], c[4], c[5]}, d[3] = {c[6], c[7], c[8]};
    return QueryTest::AddTriangle(mesh, a, b, d);
}

// A flat triangle in the plane z = z0 spanning x in [x0, x1] and y in [y0, y1] (distinct points).
MStlTriangle* AddFlat(MStlBase& mesh, long x0, long x1, long y0, long y1, long z0)
{
    // The right angle sits at (x0, y0), so the triangle covers only the half of the rectangle next
    // to that corner. With x and y in [0, 10], (1, 1) lies over it and (9, 9) does not; query
    // points in the tests are chosen near the first corner for that reason.
    return AddTri(mesh, {x0, y0, z0, x1, y0, z0, x0, y1, z0});
}

void MoveTriangle(MStlBase& mesh, MStlTriangle* t, long dx, long dy, long dz)
{
    // All three corner pointers are fetched before the first move. The triangle passes through
    // intermediate shapes while its corners move one by one, and each change is reported to
    // whatever follows the mesh.
    MStlPoint* corners[3] = {t->GetPoint(0), t->GetPoint(1), t->GetPoint(2)};
    for (MStlPoint* p : corners)
        mesh.ChangePointCoordinates(p, p->GetX() + dx, p->GetY() + dy, p->GetZ() + dz, false);
}
} // namespace

// ---- modes ----------------------------------------------------------------------------------------------

struct ModeRow
{
    int mode;
    long capacity; // -1: refused
};
class MutableTreeModes : public ::testing::TestWithParam<ModeRow>
{
};

TEST_P(MutableTreeModes, ModeSetsLeafCapacityOrIsRefused)
{
    MStlBase mesh;
    QueryTest::AddRandomTriangles(mesh, 5, 1000, 1);
    ModeRow const row = GetParam();
    if (row.capacity < 0)
    {
        EXPECT_THROW(Tree(WritableHandle(&mesh), row.mode), std::invalid_argument);
        EXPECT_THROW(Manager(WritableHandle(&mesh), 10, row.mode), std::invalid_argument);
        return;
    }
    Tree tree(WritableHandle(&mesh), row.mode);
    EXPECT_EQ(tree.GetLeafCapacity(), static_cast<unsigned long>(row.capacity));
    // A bare tree stays empty until BuildTree is called, unlike the manager, which has a root as
    // soon as it is constructed.
    EXPECT_EQ(tree.GetRoot(), nullptr) << "nothing is built before BuildTree";
    Manager manager(WritableHandle(&mesh), 10, row.mode);
    EXPECT_EQ(manager.GetTree().GetLeafCapacity(), static_cast<unsigned long>(row.capacity));
}

// The argument is a mode, not a capacity: 0 selects 10 triangles per leaf and 1 selects 30, while
// passing 30 itself is refused like any other unknown mode.
INSTANTIATE_TEST_SUITE_P(Table, MutableTreeModes,
                         ::testing::Values(ModeRow{0, 10}, ModeRow{1, 30}, ModeRow{2, -1}, ModeRow{-1, -1},
                                           ModeRow{30, -1}));

TEST(MutableTreeManager, HandleWithoutMeshIsRefused)
{
    EXPECT_THROW(Manager(WritableHandle(), 10, 0), std::invalid_argument);
}

// ---- construction ---------------------------------------------------------------------------------------

struct CapacityRow
{
    int mode;
    int triangles;
    bool rootIsLeaf;
};
class MutableTreeCapacity : public ::testing::TestWithParam<CapacityRow>
{
};

TEST_P(MutableTreeCapacity, ExactlyTheLeafCapacityGivesALeafRootOneMoreANode)
{
    MStlBase mesh;
    QueryTest::AddRandomTriangles(mesh, GetParam().triangles, 100000, 5);
    Manager manager(WritableHandle(&mesh), 1000, GetParam().mode);
    ASSERT_NE(manager.GetTree().GetRoot(), nullptr);
    EXPECT_EQ(manager.GetTree().GetRoot()->IsLeaf(), GetParam().rootIsLeaf);
    ExpectTreeInvariant(manager, mesh);
}

INSTANTIATE_TEST_SUITE_P(Table, MutableTreeCapacity,
                         ::testing::Values(CapacityRow{0, 10, true}, CapacityRow{0, 11, false},
                                           CapacityRow{1, 30, true}, CapacityRow{1, 31, false}));

TEST(MutableTree, FanThroughOnePointEndsInOneOverfullLeaf)
{
    MStlBase mesh;
    // Every triangle has a corner at the middle of the whole box, so it touches the split value on every
    // axis: the middle part never shrinks until all three axes are excluded.
    AddTri(mesh, {0, 0, 0, -100, -100, -100, 100, 100, 100});
    // The first triangle fixes the whole box at [-100, 100] on each axis, so its middle is 0. The
    // others stay inside it and have corners strictly on both sides of 0: k = 39 gives (-39, -79,
    // -1) and (40, 47, 39).
    for (long k = 1; k < 40; ++k)
        AddTri(mesh, {0, 0, 0, -k, -2 * k % 97 - 1, -(k % 13) - 1, k % 89 + 1, 3 * k % 71 + 1, k});
    Manager manager(WritableHandle(&mesh), 1000, 0);
    Tree::BaseNode const* n = manager.GetTree().GetRoot();
    for (int depth = 0; depth < 3; ++depth)
    {
        ASSERT_FALSE(n->IsLeaf()) << "depth " << depth;
        // The cast is valid only because the assertion above stops the test at a leaf. Children
        // are numbered by side: 0 below the split value, 1 touching it, 2 above it.
        auto const* node = static_cast<Tree::Node const*>(n);
        EXPECT_EQ(node->GetChild(0), nullptr);
        EXPECT_EQ(node->GetChild(2), nullptr);
        n = node->GetChild(1);
        ASSERT_NE(n, nullptr);
    }
    // Three nodes have used up the three axes, so the 40 triangles stay together although a leaf
    // in mode 0 normally holds 10.
    ASSERT_TRUE(n->IsLeaf());
    EXPECT_EQ(static_cast<Tree::Leaf const*>(n)->GetTriangles().size(), 40u);
}

TEST(MutableTree, TriangleEndingOrBeginningAtTheSplitValueGoesToTheMiddleChild)
{
    MStlBase mesh;
    // x from 0 to 100: the root splits at 50.
    for (long i = 0; i < 5; ++i)
        AddFlat(mesh, 10 * i, 10 * i + 5, 0, 10, 0);
    for (long i = 0; i < 4; ++i)
        AddFlat(mesh, 60 + 10 * i, 70 + 10 * i, 0, 10, 0);
    AddFlat(mesh, 95, 100, 0, 10, 0);
    MStlTriangle* endsAt = AddFlat(mesh, 30, 50, 20, 30, 0);
    MStlTriangle* beginsAt = AddFlat(mesh, 50, 70, 20, 30, 0);
    // There are 5 triangles below 50, 5 above and 2 touching it. The total of 12 exceeds the leaf
    // capacity of 10, so the root must split, while each part fits a leaf, which lets the middle
    // child be cast to a leaf below.
    Manager manager(WritableHandle(&mesh), 1000, 0);
    auto const* root = manager.GetTree().GetRoot();
    ASSERT_FALSE(root->IsLeaf());
    auto const* middle = static_cast<Tree::Node const*>(root)->GetChild(1);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(manager.GetTree().GetLeafOfTriangle(Tri{endsAt}), middle);
    EXPECT_EQ(manager.GetTree().GetLeafOfTriangle(Tri{beginsAt}), middle);
    EXPECT_EQ(static_cast<Tree::Leaf const*>(middle)->GetTriangles().size(), 2u);
}

TEST(MutableTree, BoxesFromCornersBuildTheSameTreeAsPrecomputedBoxes)
{
    MStlBase mesh;
    AddSurfaceAndLooseTriangles(mesh, 12, 100000, 100, 61);
    // Flattens a tree into a list of numbers so that two builds can be compared with one equality.
    // A root with a lower leaf holding triangles 4 and 7, no middle child and an upper leaf
    // holding triangle 2 gives 4, 7, -2, -1, 2, -2.
    auto shape = [&](bool precompute) {
        Tree tree(WritableHandle(&mesh), 0);
        tree.SetPrecomputeBoxes(precompute);
        tree.BuildTree();
        // Depth-first: a leaf's triangles in vector order, -1 for a missing child.
        std::vector<long> out;
        std::vector<Tree::BaseNode const*> stack{tree.GetRoot()};
        auto const all = TrianglesOf(mesh);
        while (!stack.empty())
        {
            Tree::BaseNode const* n = stack.back();
            stack.pop_back();
            if (n == nullptr)
            {
                out.push_back(-1);
                continue;
            }
            if (n->IsLeaf())
            {
                // Triangles are written as positions in the mesh's list. Those are never negative,
                // so they cannot be confused with the markers -1 for a missing child and -2 for
                // the end of a leaf.
                for (Tri t : static_cast<Tree::Leaf const*>(n)->GetTriangles())
                    out.push_back(std::find(all.begin(), all.end(), t.triangle) - all.begin());
                out.push_back(-2);
                continue;
            }
            // Pushed in reverse because the stack returns the last entry first; child 0 is then
            // visited before 1 and 2.
            for (int k = 2; k >= 0; --k)
                stack.push_back(static_cast<Tree::Node const*>(n)->GetChild(k));
        }
        return out;
    };
    auto const precomputed = shape(true);
    EXPECT_EQ(shape(false), precomputed);
    // Requires more than ten leaves, since two trees of a single leaf would match without testing
    // any split.
    EXPECT_GT(std::count(precomputed.begin(), precomputed.end(), -2), 10);
}

// ---- the manager following edits ------------------------------------------------------------------------

TEST(MutableTreeManager, EmptyMeshAnswersTheEmptyBoxAndRebuildsOnceTrianglesArrive)
{
    MStlBase mesh;
    Manager manager(WritableHandle(&mesh), 1000, 0);
    ASSERT_TRUE(manager.GetTree().GetRoot()->IsLeaf());
    // Filled with unrelated numbers so that the checks below can pass only if GetBBox overwrites
    // all six. The box holds a minimum and a maximum per axis, at indices 2a and 2a + 1.
    M3DBoundingBox<double> box(1, 2, 3, 4, 5, 6);
    ASSERT_TRUE(manager.GetBBox(box));
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_EQ(box[2 * a], TrianglesGroupBBox3D::EmptyMarker);
        EXPECT_EQ(box[2 * a + 1], 0.0);
    }
    EXPECT_FALSE(manager.NearestTriangle(P(0, 0, 0), Largest).IsValid());
    EXPECT_FALSE(manager.ProjectPoint(P(0, 0, -10), P(0, 0, 1)).IsValid());
    std::vector<Tri> inside;
    manager.GetTrianglesInsideBBox(inside, P(-1e9, -1e9, -1e9), P(1e9, 1e9, 1e9));
    EXPECT_TRUE(inside.empty());

    // Adding a triangle does not touch the tree yet; it only joins the pending ones. The next
    // query has to take it in before answering, or it would still report an empty mesh.
    MStlTriangle* t = AddFlat(mesh, 0, 10, 0, 10, 5);
    EXPECT_EQ(manager.GetNumberOfPendingTriangles(), 1u);
    auto const nearest = manager.NearestTriangle(P(1, 1, 0), Largest);
    EXPECT_EQ(manager.GetChangeCount(), 0u) << "any pending triangle exceeds a fifth of none: rebuilt";
    ASSERT_TRUE(nearest.IsValid());
    EXPECT_EQ(nearest.GetTriangle().triangle, t);
    EXPECT_DOUBLE_EQ(nearest.GetDistance(), 5.0);
    EXPECT_TRUE(nearest.GetHandle() == WritableHandle(&mesh));
    // The projected point is worked out on first request, not during the search. Asking for it
    // changes the state of the result, so the check for unknown coordinates must come before
    // GetProjectedPoint.
    EXPECT_FALSE(nearest.AreCoordinatesKnown());
    P const projected = nearest.GetProjectedPoint();
    EXPECT_TRUE(nearest.AreCoordinatesKnown());
    EXPECT_NEAR(projected.x, 1, 1e-12);
    EXPECT_NEAR(projected.y, 1, 1e-12);
    EXPECT_NEAR(projected.z, 5, 1e-12);
    ASSERT_TRUE(manager.GetBBox(box));
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[1], 10);
    EXPECT_EQ(box[4], 5);
    EXPECT_EQ(box[5], 5);
}

struct UpdateRow
{
    unsigned long threshold;
    int removed;  // triangles removed before the query (each a change at once)
    int added;    // triangles added before the query (pending)
    bool rebuilt; // whether the query rebuilt the tree (change count back to 0)
    char const* probe;
};
std::ostream& operator<<(std::ostream& os, UpdateRow const& row)
{
    return os << row.probe;
}
class MutableTreeUpdate : public ::testing::TestWithParam<UpdateRow>
{
};

TEST_P(MutableTreeUpdate, QueryInsertsPendingOrRebuilds)
{
    UpdateRow const row = GetParam();
    MStlBase mesh;
    QueryTest::AddRandomTriangles(mesh, 200, 100000, 17);
    Manager manager(WritableHandle(&mesh), row.threshold, 0);
    auto all = TrianglesOf(mesh);
    // The list is copied before the first removal, so the loop does not depend on how the mesh
    // reorders its triangles. The step of 7 gives distinct positions: at most 5 removals use 0, 7,
    // 14, 21 and 28 of 200.
    for (int i = 0; i < row.removed; ++i)
        mesh.RemoveTriangle(all[static_cast<std::size_t>(7 * i)]);
    EXPECT_EQ(manager.GetChangeCount(), static_cast<unsigned long>(row.removed));
    QueryTest::AddRandomTriangles(mesh, row.added, 100000, 18);
    EXPECT_EQ(manager.GetNumberOfPendingTriangles(), static_cast<std::size_t>(row.added));
    M3DBoundingBox<double> box;
    // GetBBox stands for any query here: it is the call that makes the manager deal with the
    // pending triangles, so the counters are compared before and after it.
    ASSERT_TRUE(manager.GetBBox(box));
    EXPECT_EQ(manager.GetNumberOfPendingTriangles(), 0u);
    EXPECT_EQ(manager.GetChangeCount(),
              row.rebuilt ? 0u : static_cast<unsigned long>(row.removed + row.added))
        << row.probe;
    ExpectTreeInvariant(manager, mesh);
}

// Two separate limits lead to a rebuild. Changes already made plus pending triangles may reach the
// threshold, as 5 + 40 does for 45, and 0 changes already reach a threshold of 0. Or the pending
// triangles alone may exceed a fifth of the tree: for 200 triangles the limit is 40, so 40 are
// inserted and 41 cause a rebuild.
INSTANTIATE_TEST_SUITE_P(
    Table, MutableTreeUpdate,
    ::testing::Values(UpdateRow{0, 0, 0, true, "threshold 0 rebuilds at every query"},
                      UpdateRow{0, 1, 0, true, "threshold 0 rebuilds after a removal"},
                      UpdateRow{3, 3, 0, true, "changes reaching the threshold rebuild"},
                      UpdateRow{4, 3, 0, false, "changes below the threshold keep the tree"},
                      UpdateRow{1000, 0, 40, false, "40 pending of 240 is not more than a fifth of 200"},
                      UpdateRow{1000, 0, 41, true, "41 pending of 241 is more than a fifth of 200"},
                      UpdateRow{45, 5, 40, true, "40 pending plus 5 removals reach the threshold 45"}));

TEST(MutableTreeManager, MovedTriangleWaitsThenGoesWhereTheBoxGrowsLeast)
{
    MStlBase mesh;
    // Left leaf: x in [0, 40], y and z in [0, 100]; right leaf: x in [60, 100], y and z in [0, 10].
    std::vector<MStlTriangle*> left;
    for (long i = 0; i < 6; ++i)
        left.push_back(AddTri(mesh, {5 * i, 0, 0, 5 * i + 4, 100, 3, 5 * i + 2, 1, 100}));
    left.push_back(AddTri(mesh, {40, 50, 50, 39, 51, 50, 39, 50, 51}));
    for (long i = 0; i < 4; ++i)
        AddTri(mesh, {60 + 10 * i, 0, 0, 70 + 10 * i, 10, 1, 65 + 10 * i, 1, 10});
    // Seven triangles on the left and four on the right make 11, one more than a leaf holds, so
    // the root becomes a node with a leaf on either side. The threshold of 1000 keeps later edits
    // from rebuilding it, which would invalidate the leaf pointers taken below.
    Manager manager(WritableHandle(&mesh), 1000, 0);
    auto const* root = static_cast<Tree::Node const*>(manager.GetTree().GetRoot());
    ASSERT_FALSE(root->IsLeaf());
    Tree::BaseNode const* leftLeaf = root->GetChild(0);
    Tree::BaseNode const* rightLeaf = root->GetChild(2);
    ASSERT_TRUE(leftLeaf != nullptr && rightLeaf != nullptr);
    ASSERT_EQ(manager.GetTree().GetLeafOfTriangle(Tri{left[0]}), leftLeaf);

    // Entirely above the old split value 50 (the split rule would put it right), but the left box grows
    // by 16 x 100 x 100 while the right one would grow by 48 x 100 x 100 - 40 x 10 x 10.
    MoveTriangle(mesh, left[0], 52, 0, 0);
    EXPECT_EQ(manager.GetTree().GetLeafOfTriangle(Tri{left[0]}), nullptr) << "absent until the next query";
    EXPECT_EQ(manager.GetNumberOfPendingTriangles(), 1u);
    // At y = 50 the moved triangle covers x from 54 to about 54.99, so the ray at 54.5 passes
    // through it. The other triangles end at x = 40 or start at x = 60, which leaves it as the
    // only possible hit.
    auto const hit = manager.ProjectPoint(P(54.5, 50, -10), P(0, 0, 1));
    ASSERT_TRUE(hit.IsValid());
    EXPECT_EQ(hit.GetTriangle().triangle, left[0]);
    EXPECT_EQ(manager.GetTree().GetLeafOfTriangle(Tri{left[0]}), leftLeaf);
    // Moving three corners counts as one removal, because the triangle has already left its leaf
    // when the second corner moves. The insertion by the query is the second change.
    EXPECT_EQ(manager.GetChangeCount(), 2u) << "inserted, not rebuilt";
    ExpectTreeInvariant(manager, mesh);
}

// A triangle that fits inside both the left and the middle leaf's box adds no volume to either: the tie
// keeps the earlier child, the left one.
TEST(MutableTreeManager, AnEqualGrowthGoesToTheEarlierChild)
{
    MStlBase mesh;
    // Root x in [0, 90], split at 45. Left leaf: x in [0, 44]; middle (straddling): x in [40, 60]; right:
    // x in [60, 90].
    for (long i = 0; i < 9; ++i)
        AddTri(mesh, {5 * i, 0, 0, 5 * i + 4, 100, 3, 5 * i + 2, 1, 100});
    for (long i = 0; i < 3; ++i)
        AddTri(mesh, {40 + i, 0, 0, 60 - i, 100, 3, 50, 1, 100});
    for (long i = 0; i < 3; ++i)
        AddTri(mesh, {60 + 10 * i, 0, 0, 70 + 10 * i, 10, 1, 65 + 10 * i, 1, 10});
    // Starts in the right leaf so that the move really takes it out of one leaf and into another.
    // With it the mesh has 9 triangles on the left, 3 in the middle and 4 on the right, each part
    // small enough for one leaf.
    MStlTriangle* small = AddTri(mesh, {80, 10, 10, 82, 12, 10, 81, 10, 12});
    Manager manager(WritableHandle(&mesh), 1000, 0);
    auto const* root = static_cast<Tree::Node const*>(manager.GetTree().GetRoot());
    ASSERT_FALSE(root->IsLeaf());
    Tree::BaseNode const* leftLeaf = root->GetChild(0);
    Tree::BaseNode const* middleLeaf = root->GetChild(1);
    ASSERT_TRUE(leftLeaf != nullptr && middleLeaf != nullptr);
    ASSERT_EQ(manager.GetTree().GetLeafOfTriangle(Tri{small}), root->GetChild(2));

    MoveTriangle(mesh, small, -39, 0, 0); // x in [41, 43], y and z in [10, 12]
    // The ray serves to trigger the insertion. Which triangle it hits is not checked, since others
    // may lie over the same point.
    auto const hit = manager.ProjectPoint(P(41.5, 10.5, -10), P(0, 0, 1));
    ASSERT_TRUE(hit.IsValid());
    EXPECT_EQ(manager.GetTree().GetLeafOfTriangle(Tri{small}), leftLeaf);
    ExpectTreeInvariant(manager, mesh);
}

TEST(MutableTreeManager, RemovedTrianglesAreNeverReportedAndAnEmptiedLeafIsSkipped)
{
    MStlBase mesh;
    QueryTest::AddRandomTriangles(mesh, 300, 100000, 23);
    Manager manager(WritableHandle(&mesh), 100000, 0);
    auto const all = TrianglesOf(mesh);
    Tree::Leaf const* leaf = manager.GetTree().GetLeafOfTriangle(Tri{all[0]});
    ASSERT_NE(leaf, nullptr);
    std::vector<MStlTriangle const*> gone;
    // Iterates over a copy because each removal also takes the triangle out of the leaf's own
    // vector, which would invalidate the iterators of a loop running over it directly.
    for (Tri t : std::vector<Tri>(leaf->GetTriangles()))
    {
        gone.push_back(t.triangle);
        mesh.RemoveTriangle(const_cast<MStlTriangle*>(t.triangle));
    }
    EXPECT_TRUE(leaf->GetTriangles().empty());
    EXPECT_FALSE(leaf->IsValid());
    // The centre must be read before the next query, which refreshes the leaf and leaves it with
    // an empty box that has no usable centre. Searching from here tests the place where the
    // removed triangles used to be.
    P const centre((leaf->GetBox().Min(0) + leaf->GetBox().Max(0)) / 2,
                   (leaf->GetBox().Min(1) + leaf->GetBox().Max(1)) / 2,
                   (leaf->GetBox().Min(2) + leaf->GetBox().Max(2)) / 2);
    M3DBoundingBox<double> whole;
    ASSERT_TRUE(manager.GetBBox(whole));
    EXPECT_TRUE(leaf->IsValid() && leaf->GetBox().IsEmpty()) << "refreshed and left in the tree";
    auto const nearest = manager.NearestTriangle(centre, Largest);
    ASSERT_TRUE(nearest.IsValid());
    auto const rest = TrianglesOf(mesh);
    double best = Largest;
    for (MStlTriangle* t : rest)
        best = std::min(best, SquaredDistance(centre, t));
    // The brute-force value is a squared distance, so the reported distance is squared before the
    // comparison.
    EXPECT_DOUBLE_EQ(nearest.GetDistance() * nearest.GetDistance(), best);
    std::vector<Tri> inside;
    manager.GetTrianglesInsideBBox(inside, P(-1, -1, -1), P(200000, 200000, 200000));
    EXPECT_EQ(inside.size(), rest.size());
    for (Tri t : inside)
        EXPECT_EQ(std::find(gone.begin(), gone.end(), t.triangle), gone.end());
    ExpectTreeInvariant(manager, mesh);
}

// ---- queries --------------------------------------------------------------------------------------------

struct NearestRow
{
    double maxDistance;
    bool found;
};
class MutableTreeNearest : public ::testing::TestWithParam<NearestRow>
{
};

TEST_P(MutableTreeNearest, MaximumDistanceIsInclusive)
{
    MStlBase mesh;
    for (long i = 0; i < 20; ++i)
        AddFlat(mesh, 1000 * i, 1000 * i + 500, 0, 500, 0);
    Manager manager(WritableHandle(&mesh), 1000, 0);
    // The point lies above the first triangle, since 100 + 100 is less than 500, so the exact
    // distance is its height of 100. The next triangle starts at x = 1000 and is much farther
    // away.
    auto const r = manager.NearestTriangle(P(100, 100, 100), GetParam().maxDistance);
    EXPECT_EQ(r.IsValid(), GetParam().found);
    // A failed search returns a blank result: it has no mesh, and its query point is zero rather
    // than the (100, 100, 100) that was asked for.
    if (r.IsValid())
        EXPECT_EQ(r.GetDistance(), 100.0);
    else
        EXPECT_TRUE(r.GetHandle().GetMeshContainer() == nullptr && r.GetQueryPoint().x == 0);
}

// The rows lie on and just below the real distance of 100. The two huge limits overflow to
// infinity when squared, and the search must still accept the triangle.
INSTANTIATE_TEST_SUITE_P(Table, MutableTreeNearest,
                         ::testing::Values(NearestRow{100.0, true}, NearestRow{99.999, false},
                                           NearestRow{Largest, true}, NearestRow{1e300, true},
                                           NearestRow{0.0, false}));

struct TieRow
{
    long firstZ, secondZ; // two equal flat triangles at these heights, added in this order
};
class MutableTreeTies : public ::testing::TestWithParam<TieRow>
{
};

TEST_P(MutableTreeTies, EqualDistancesInOneLeafGoToTheLaterTriangle)
{
    MStlBase mesh;
    AddFlat(mesh, 0, 10, 0, 10, GetParam().firstZ);
    MStlTriangle* second = AddFlat(mesh, 0, 10, 0, 10, GetParam().secondZ);
    Manager manager(WritableHandle(&mesh), 1000, 0);
    // Both triangles are exactly 5 away and, being only two, share one leaf. The result therefore
    // depends on the rule for equal distances, by which the later one replaces the earlier.
    auto const r = manager.NearestTriangle(P(1, 1, 0), Largest);
    ASSERT_TRUE(r.IsValid());
    EXPECT_EQ(r.GetTriangle().triangle, second);
    EXPECT_EQ(r.GetDistance(), 5.0);
}

// Swapping the heights shows that the order of insertion decides, not whether the triangle lies
// above or below the point.
INSTANTIATE_TEST_SUITE_P(BothOrders, MutableTreeTies, ::testing::Values(TieRow{-5, 5}, TieRow{5, -5}));

struct RayRow
{
    P origin, direction;
    bool hit;
    double distance;
    char const* probe;
};
std::ostream& operator<<(std::ostream& os, RayRow const& row)
{
    return os << row.probe;
}
class MutableTreeRay : public ::testing::TestWithParam<RayRow>
{
};

TEST_P(MutableTreeRay, FirstHitAlongTheRay)
{
    MStlBase mesh;
    for (long z = 0; z < 15; ++z)
        AddFlat(mesh, 0, 100, 0, 100, 10 * z); // planes z = 0, 10, ..., 140
    Manager manager(WritableHandle(&mesh), 1000, 0);
    RayRow const row = GetParam();
    auto const r = manager.ProjectPoint(row.origin, row.direction);
    ASSERT_EQ(r.IsValid(), row.hit) << row.probe;
    if (!row.hit)
    {
        EXPECT_TRUE(r.GetHitPoint().x == 0 && r.GetHitPoint().y == 0 && r.GetHitPoint().z == 0) << row.probe;
        // Leaves before the expected point is computed, which for the row with a zero direction
        // would divide by zero.
        return;
    }
    EXPECT_NEAR(r.GetDistance(), row.distance, 1e-9) << row.probe;
    // Distances are true lengths, not multiples of the direction, so the direction is brought to
    // unit length first. For (3, 0, 4), of length 5, climbing from z = 25 to 30 takes 6.25 and
    // ends at (3.75, 10, 30).
    P const expected =
        row.origin + row.direction * (row.distance / std::sqrt(row.direction.Dot(row.direction)));
    EXPECT_NEAR(r.GetHitPoint().x, expected.x, 1e-9) << row.probe;
    EXPECT_NEAR(r.GetHitPoint().z, expected.z, 1e-9) << row.probe;
    // Each triangle lies in its own plane, so the height of one corner identifies it. Rounding
    // removes any small error in the computed height before it is compared with a whole number.
    EXPECT_EQ(r.GetTriangle().triangle->GetPoint(0)->GetZ(), std::lround(expected.z)) << row.probe;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MutableTreeRay,
    ::testing::Values(RayRow{P(10, 10, 25), P(0, 0, 1), true, 5, "up to the next plane"},
                      RayRow{P(10, 10, 25), P(0, 0, -3), true, 5, "down, a direction of length 3"},
                      RayRow{P(10, 10, 30), P(0, 0, 1), true, 0, "from a point on a triangle: distance 0"},
                      RayRow{P(10, 10, 150), P(0, 0, 1), false, 0, "every triangle behind the origin"},
                      RayRow{P(10, 10, 25), P(0, 0, 0), false, 0, "a zero direction"},
                      RayRow{P(10, 10, 25), P(1, 0, 0), false, 0, "parallel to every triangle"},
                      RayRow{P(0, 10, 25), P(3, 0, 4), true, 6.25, "oblique, not of unit length"}));

TEST(MutableTreeManager, BoxQueryAppendsEachMeetingTriangleOnce)
{
    MStlBase mesh;
    QueryTest::AddRandomTriangles(mesh, 500, 100000, 29);
    Manager manager(WritableHandle(&mesh), 1000, 1);
    // Begins with one null entry, which must still be in front after the query; the comparison
    // below therefore starts at index 1.
    std::vector<Tri> out{Tri{nullptr}};
    // The halves keep the faces of the box off whole-number coordinates, so the comparison does
    // not hinge on a corner lying exactly on a face.
    P const mn(20000.5, 30000.5, 10000.5), mx(60000.5, 70000.5, 50000.5);
    manager.GetTrianglesInsideBBox(out, mn, mx);
    EXPECT_EQ(out.front().triangle, nullptr) << "appended to, never cleared";
    M3DBoundingBox<double> const box(mn.x, mx.x, mn.y, mx.y, mn.z, mx.z);
    std::set<MStlTriangle const*> brute;
    for (MStlTriangle* t : TrianglesOf(mesh))
    {
        P const c[3] = {t->GetVertex(0), t->GetVertex(1), t->GetVertex(2)};
        if (box.DoesIntersectTriangle(c))
            brute.insert(t);
    }
    std::set<MStlTriangle const*> ours;
    for (std::size_t i = 1; i < out.size(); ++i)
        EXPECT_TRUE(ours.insert(out[i].triangle).second) << "reported twice";
    EXPECT_EQ(ours, brute);
    // Guards against a box that meets almost nothing, where two empty sets would agree.
    EXPECT_GT(brute.size(), 10u);
    std::vector<Tri> none;
    manager.GetTrianglesInsideBBox(none, mx, mn);
    EXPECT_TRUE(none.empty()) << "a box with its maximum below its minimum meets nothing";
}

// ---- random edits against brute force -------------------------------------------------------------------

struct EditRow
{
    unsigned long threshold;
    int mode;
    char const* probe;
};
std::ostream& operator<<(std::ostream& os, EditRow const& row)
{
    return os << row.probe;
}
class MutableTreeEdits : public ::testing::TestWithParam<EditRow>
{
};

TEST_P(MutableTreeEdits, QueriesAfterRandomEditsMatchBruteForce)
{
    long const extent = 100000;
    MStlBase mesh;
    AddSurfaceAndLooseTriangles(mesh, 30, extent, 400, 31);
    Manager manager(WritableHandle(&mesh), GetParam().threshold, GetParam().mode);
    std::mt19937 rng(37);
    // Query points range from -10000 to 110000, a tenth beyond the extent on each side, so
    // searches also start outside the mesh.
    std::uniform_real_distribution<double> u(-0.1 * extent, 1.1 * extent), d(-1, 1);
    for (int round = 0; round < 12; ++round)
    {
        EditAtRandom(mesh, rng, extent, 15, round % 2 == 1);
        // Collected anew in each round, after the edits, because earlier pointers may belong to
        // removed triangles.
        auto const all = TrianglesOf(mesh);
        for (int q = 0; q < 15; ++q)
        {
            P const p(u(rng), u(rng), u(rng));
            auto const r = manager.NearestTriangle(p, Largest);
            double best = Largest;
            for (MStlTriangle* t : all)
                best = std::min(best, SquaredDistance(p, t));
            ASSERT_TRUE(r.IsValid());
            EXPECT_NEAR(r.GetDistance(), std::sqrt(best), 1e-12 * (1 + std::sqrt(best)))
                << GetParam().probe << " round " << round;

            P const dir(d(rng), d(rng), d(rng));
            auto const hit = manager.ProjectPoint(p, dir);
            // With a direction of length 1 the ray parameter equals the distance, so the
            // brute-force result can be compared directly with GetDistance. The manager is given
            // the direction unscaled.
            P unit = dir * (1.0 / std::sqrt(dir.Dot(dir)));
            double bestT = Largest;
            for (MStlTriangle* t : all)
            {
                double s = 0;
                // Each hit lowers the upper end of the segment to its own parameter, so later
                // triangles count only if they are hit no farther away. What remains after the
                // loop is the first hit, or the starting value if there was none.
                if (Intersections::LineSegment_Triangle_Intersection(0.0, bestT, p, unit, t->GetVertex(0),
                                                                     t->GetVertex(1), t->GetVertex(2), &s))
                    bestT = s;
            }
            ASSERT_EQ(hit.IsValid(), bestT < Largest) << GetParam().probe << " round " << round;
            if (hit.IsValid())
                EXPECT_NEAR(hit.GetDistance(), bestT, 1e-9 * (1 + bestT)) << GetParam().probe;
        }
        ExpectTreeInvariant(manager, mesh);
    }
}

// The rows cover a tree that is kept, one that is rebuilt from time to time and one that is always
// new. A moved triangle counts twice, once when taken out and once when inserted, so the count
// climbs faster than the number of edits.
INSTANTIATE_TEST_SUITE_P(Table, MutableTreeEdits,
                         ::testing::Values(EditRow{1000000, 0, "insertions only"},
                                           EditRow{200, 1, "rebuilds now and then"},
                                           EditRow{0, 0, "rebuilt at every query"}));

TEST(MutableTreeManager, MeshWithoutNeighbourArraysRebuildsAfterAMovedPoint)
{
    MStlBase mesh;
    mesh.SetKeepNeighbourInfo(false);
    QueryTest::AddRandomTriangles(mesh, 100, 100000, 41);
    Manager manager(WritableHandle(&mesh), 100000, 0);
    MStlTriangle* t = TrianglesOf(mesh)[10];
    // Lifts the triangle far above the rest. A point one unit above its first corner is then at
    // most 1 away from it and a great distance from all others, so the nearest triangle is beyond
    // doubt.
    MoveTriangle(mesh, t, 0, 0, 300000);
    // With neighbour information kept, a move takes just the affected triangle out of its leaf.
    // Here the whole tree goes, and the next query has to build a new one.
    EXPECT_EQ(manager.GetTree().GetRoot(), nullptr) << "dropped, to be built at the next query";
    auto const r = manager.NearestTriangle(t->GetVertex(0) + P(0, 0, 1), Largest);
    ASSERT_TRUE(r.IsValid());
    EXPECT_EQ(r.GetTriangle().triangle, t);
    ExpectTreeInvariant(manager, mesh);
}

// ---- a pool that runs dry -------------------------------------------------------------------------------

namespace
{
// Hands out a fixed number of blocks per pool (the same budget for both pools of a tree), then null.
class LimitedPool
{
public:
    // Static because the tree creates its pools itself and a test cannot reach them. Each pool
    // compares the budget with its own block count at every allocation, so a test can change it
    // after the tree is constructed. The value outlives a test, so it must be set before each
    // build.
    static inline std::size_t budget = 0;
    explicit LimitedPool(std::size_t blockSize) : _size(blockSize) {}
    ~LimitedPool() { ReleaseAll(); }
    // Has no effect because every block is a separate allocation.
    void SetChunkSize(std::size_t) {}
    void* Allocate()
    {
        if (_blocks.size() >= budget)
            return nullptr;
        _blocks.push_back(std::malloc(_size));
        return _blocks.back();
    }
    // Frees raw memory without running destructors, so objects placed in the blocks must be
    // destroyed beforehand. Clearing the list makes a second call harmless, as when the destructor
    // runs after an explicit release.
    void ReleaseAll()
    {
        for (void* b : _blocks)
            std::free(b);
        _blocks.clear();
    }

private:
    std::size_t _size;
    std::vector<void*> _blocks;
};
using LimitedTree = MeshQueries::M3DTriangleTreeMutable<WritableHandle, LimitedPool>;
} // namespace

class MutableTreePool : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(MutableTreePool, PoolThatCannotSupplyANodeThrowsAndLeavesTheTreeUnbuilt)
{
    MStlBase mesh;
    QueryTest::AddRandomTriangles(mesh, 2000, 100000, 43);
    LimitedTree tree(WritableHandle(&mesh), 0);
    LimitedPool::budget = GetParam();
    EXPECT_THROW(tree.BuildTree(), std::bad_alloc);
    // A failed build must leave no partial tree: the root is null, looking up a triangle finds no
    // leaf and a ray reports no hit, as in a tree that was never built.
    EXPECT_EQ(tree.GetRoot(), nullptr);
    EXPECT_EQ(tree.GetLeafOfTriangle(Tri{TrianglesOf(mesh)[0]}), nullptr);
    EXPECT_FALSE(tree.ProjectPoint(P(50000, 50000, -1), P(0, 0, 1)).IsValid());

    // The same tree object is built again with ample budget, which shows that the failure left
    // nothing behind that blocks a later build.
    LimitedPool::budget = 100000;
    tree.BuildTree();
    ASSERT_NE(tree.GetRoot(), nullptr);
    for (MStlTriangle* t : TrianglesOf(mesh))
    {
        auto const* leaf = tree.GetLeafOfTriangle(Tri{t});
        ASSERT_NE(leaf, nullptr) << "every triangle is in the tree after a good build";
        EXPECT_NE(std::find(leaf->GetTriangles().begin(), leaf->GetTriangles().end(), Tri{t}),
                  leaf->GetTriangles().end());
    }
}

// A budget of 0 fails at the first allocation and the others after part of the tree exists. Even
// 60 is too small: 2000 triangles in leaves of 10 need at least 200 leaves unless some are
// overfull.
INSTANTIATE_TEST_SUITE_P(Budgets, MutableTreePool, ::testing::Values(0u, 1u, 5u, 60u));

// ---- whole-mesh changes ---------------------------------------------------------------------------------

TEST(MutableTreeManager, TranslatedMeshIsFoundWhereItNowIs)
{
    MStlBase mesh;
    QueryTest::AddRandomTriangles(mesh, 200, 100000, 47);
    Manager manager(WritableHandle(&mesh), 100000, 0);
    mesh.Translate(500000, 0, 0);
    // Lies in the middle of the region the mesh occupies after the shift, about 500000 away from
    // where the triangles were when the tree was built.
    P const probe(550000, 50000, 50000);
    double best = Largest;
    for (MStlTriangle* t : TrianglesOf(mesh))
        best = std::min(best, SquaredDistance(probe, t));
    auto const r = manager.NearestTriangle(probe, Largest);
    ASSERT_TRUE(r.IsValid());
    EXPECT_NEAR(r.GetDistance(), std::sqrt(best), 1e-9 * std::sqrt(best));
    M3DBoundingBox<double> box;
    ASSERT_TRUE(manager.GetBBox(box));
    // The margin of 10000 allows for triangles that reach slightly below 0 before the shift. A box
    // still holding the old positions would start near 0 and fail clearly.
    EXPECT_GE(box[0], 500000 - 10000);
    ExpectTreeInvariant(manager, mesh);
}

TEST(MutableTreeManager, ClearedMeshLeavesNoTriangleBehind)
{
    MStlBase mesh;
    QueryTest::AddRandomTriangles(mesh, 200, 100000, 53);
    Manager manager(WritableHandle(&mesh), 100000, 0);
    mesh.ClearStl(false);
    EXPECT_FALSE(manager.NearestTriangle(P(50000, 50000, 50000), Largest).IsValid());
    std::vector<Tri> inside;
    manager.GetTrianglesInsideBBox(inside, P(-1e9, -1e9, -1e9), P(1e9, 1e9, 1e9));
    EXPECT_TRUE(inside.empty());
    // Adding after the clear shows that the manager still follows the mesh and has not merely
    // stopped answering.
    MStlTriangle* t = AddFlat(mesh, 0, 10, 0, 10, 0);
    auto const r = manager.NearestTriangle(P(1, 1, 3), Largest);
    ASSERT_TRUE(r.IsValid());
    EXPECT_EQ(r.GetTriangle().triangle, t);
    ExpectTreeInvariant(manager, mesh);
}

TEST(MutableTreeManager, StorageRoundTripKeepsTheTreeInStep)
{
    MStlBase mesh;
    QueryTest::AddRandomTriangles(mesh, 200, 100000, 59);
    Manager manager(WritableHandle(&mesh), 100000, 0);
    ASSERT_TRUE(mesh.GetHybrid().SwitchToCompact());
    ASSERT_TRUE(mesh.GetHybrid().SwitchToStandard());
    P const probe(50000, 50000, 50000);
    double best = Largest;
    // The triangles are listed after both switches, so the expected distance comes from the
    // storage the mesh uses now and not from pointers taken before the round trip.
    for (MStlTriangle* t : TrianglesOf(mesh))
        best = std::min(best, SquaredDistance(probe, t));
    auto const r = manager.NearestTriangle(probe, Largest);
    ASSERT_TRUE(r.IsValid());
    EXPECT_NEAR(r.GetDistance(), std::sqrt(best), 1e-9 * std::sqrt(best));
    ExpectTreeInvariant(manager, mesh);
}
