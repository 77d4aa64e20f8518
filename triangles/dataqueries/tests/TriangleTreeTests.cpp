/*
 * Checks the triangle tree against answers found by testing the mesh's triangles one by one. The
 * usual path is to fill a mesh, wrap it in a handle, construct a tree, call BuildTree, then
 * compare line walks or nearest-triangle queries with the expected triangles. Walk turns the line
 * iterator into a vector, so that both the set and the order of the hits can be compared. Other
 * tests look at the tree's structure after threaded builds and at the cached property that ties a
 * tree to its mesh.
 */
#include "QueryTestSupport.h"
#include "testsupport/ThreadSettings.h"
#include "triangles/dataqueries/M3DTriangleTree.h"
#include "triangles/dataqueries/M3DTriangleTreeProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <vector>

using namespace QueryTest;
using Tree = MeshQueries::M3DTriangleTree<Handle>;
using Property = MeshQueries::MeshQueriesForMStlCommonImp<Handle>::M3DTriangleTreeProperty;
using P = MMPoint3d<double>;

// The box array holds minimum and maximum in pairs per axis: the triangle is flat at x = 0, so x
// runs from -1 to 1, and its largest y of 10 becomes 11 in box[3]. The second constructor argument
// picks the leaf capacity, 30 for mode 1 and 10 for mode 0.
TEST(TriangleTree, BoxesAreOneUnitLargerAndModesPickLeafSizes)
{
    MStlBase mesh;
    long const a[3] = {0, 0, 0}, b[3] = {0, 10, 0}, c[3] = {0, 0, 10};
    MStlTriangle* t = AddTriangle(mesh, a, b, c);
    MeshQueries::WrapperTreeUtilities::BBoxCalculator<Handle> calc{Handle(&mesh)};
    auto const box = calc(TrevMesh::StlBase::Handle::Triangle{t});
    EXPECT_EQ(box[0], -1);
    EXPECT_EQ(box[1], 1);
    EXPECT_EQ(box[3], 11);
    EXPECT_EQ(Tree(Handle(&mesh), 1).GetLeafCapacity(), 30u);
    EXPECT_EQ(Tree(Handle(&mesh), 0).GetLeafCapacity(), 10u);
}

TEST(TriangleTree, LineIteratorMatchesBruteForceAndProjectPointTakesTheNearest)
{
    MStlBase mesh;
    AddRandomTriangles(mesh, 3000, 100000, 7);
    Tree tree(Handle(&mesh), 1);
    tree.BuildTree();
    std::vector<MStlTriangle const*> all;
    Handle h(&mesh);
    for (auto it = h.BeginTriangle(); it != h.EndTriangle(); ++it)
        all.push_back((*it).triangle);
    ASSERT_EQ(all.size(), 3000u);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 100000), d(-1, 1);
    // The largest finite double, so that -big to big covers the whole line, including what lies
    // behind the origin.
    double const big = 1.7976931348623157e308;
    for (int ray = 0; ray < 50; ++ray)
    {
        P o(u(rng), u(rng), u(rng)), dir(d(rng), d(rng), d(rng));
        std::set<MStlTriangle const*> fromTree, brute;
        // The insert result is checked because a set alone would hide a triangle that the walk
        // reports twice.
        for (auto it = tree.Begin_IteratorByLineSegment(o, dir, -big, big); !it.IsAtEnd(); it.increment())
            EXPECT_TRUE(fromTree.insert(it.dereference().triangle).second);
        // The brute force needs a unit direction to make s a distance. The tree gets the raw dir
        // above, which must select the same triangles since the range is unbounded.
        P unit = dir;
        unit.Normalise();
        double bestT = big;
        MStlTriangle const* nearest = nullptr;
        for (auto const* t : all)
        {
            double s = 0;
            if (Intersections::LineSegment_Triangle_Intersection(-big, big, o, unit, t->GetVertex(0),
                                                                 t->GetVertex(1), t->GetVertex(2), &s))
            {
                brute.insert(t);
                // Absolute values are compared, so a hit at s = -5 behind the origin beats one at
                // s = 8 in front. If the ray misses everything, nearest stays null and
                // ProjectPoint has to return a null triangle too.
                if (std::fabs(s) < std::fabs(bestT))
                {
                    bestT = s;
                    nearest = t;
                }
            }
        }
        EXPECT_EQ(fromTree, brute);
        P hit;
        // The direction is scaled by 3 to show that its length does not influence which hit is
        // taken as nearest.
        EXPECT_EQ(tree.ProjectPoint(o, dir * 3.0, hit).triangle, nearest);
    }
}

TEST(TriangleTree, NearestTriangleToAPoint)
{
    MStlBase mesh;
    AddBox(mesh, 0, 0, 0, 100, 100, 100);
    AddBox(mesh, 1000, 0, 0, 1100, 100, 100);
    Tree tree(Handle(&mesh), 0);
    tree.BuildTree();
    double d2 = 0;
    auto t = tree.NearestTriangle(P(1200, 50, 50), d2);
    ASSERT_NE(t.triangle, nullptr);
    // The result is a squared distance: the query point at x = 1200 is 100 away from the second
    // box's face at x = 1100, and 100 * 100 = 10000.
    EXPECT_DOUBLE_EQ(d2, 10000.0);
    EXPECT_EQ(t.triangle->GetVertex(0).x, 1100.0);
    // A tree over a null mesh, queried without BuildTree, must answer with a null triangle.
    Tree empty(Handle(nullptr), 0);
    EXPECT_EQ(empty.NearestTriangle(P(0, 0, 0), d2).triangle, nullptr);
}

TEST(TriangleTreeProperty, CachedUntilTheMeshChangesAndSharedSlot)
{
    // Allocated on the heap so that the test can end the mesh's life itself in its last statement.
    auto* first = new MStlBase;
    AddBox(*first, 0, 0, 0, 100, 100, 100);
    MStlBase second;
    auto const* t1 = Property::GetInstance(Handle(first));
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(Property::GetInstance(Handle(first)), t1);
    EXPECT_EQ(t1->GetTree()->GetNumberOfObjects(), 12u);
    auto const* t2 = Property::GetInstance(Handle(&second));
    EXPECT_NE(t2, t1);
    EXPECT_EQ(t2->GetTree()->GetNumberOfObjects(), 0u);
    double d2;
    EXPECT_EQ(t2->NearestTriangle(P(0, 0, 0), d2).triangle, nullptr);
    using W = Property::Wrapper;
    // The slot index is obtained from the first mesh and then used on the second, which proves
    // that the index belongs to the wrapper type and not to one mesh.
    unsigned long const slot = GetDepTypeIndex<W>(first);
    EXPECT_NE(first->GetDependencies().GetStlDependency<W>(slot, false), nullptr);
    EXPECT_NE(second.GetDependencies().GetStlDependency<W>(slot, false), nullptr);

    // Moving a point invalidates the geometry: the next request rebuilds over the moved point.
    MStlPoint* p = first->GetPoint(100, 100, 100);
    ASSERT_NE(p, nullptr);
    first->ChangePointCoordinates(p, 500, 500, 500, false);
    auto const* rebuilt = Property::GetInstance(Handle(first));
    // The rebuild is proved by the box: the moved corner at 500 plus the one-unit margin gives a
    // maximum x of 501. Comparing pointers would prove little, as a new object may reuse an old
    // address.
    EXPECT_EQ(rebuilt->GetTree()->GetRoot()->box[1], 501);
    delete first; // the cached tree goes with the mesh (checked by the leak checker)
}

namespace
{
// The triangles the walk reports, in its order.
std::vector<MStlTriangle const*> Walk(Tree const& tree, P const& o, P const& d, double tMin, double tMax)
{
    // A vector keeps duplicates and order, which callers rely on to detect repeated hits and to
    // compare two trees step by step.
    std::vector<MStlTriangle const*> out;
    for (auto it = tree.Begin_IteratorByLineSegment(o, d, tMin, tMax); !it.IsAtEnd(); it.increment())
        out.push_back(it.dereference().triangle);
    return out;
}

struct LineCase
{
    P start, direction; ///< the line
    double tMin, tMax;  ///< its parameter range
    char const* probes; ///< what the row probes
};
} // namespace

TEST(TriangleTree, LinesAlongAxesAndDegenerateRangesMatchBruteForce)
{
    MStlBase mesh;
    AddRandomTriangles(mesh, 2000, 10000, 3);
    AddBox(mesh, 2000, 2000, 2000, 3000, 3000, 3000);
    Tree tree(Handle(&mesh), 1);
    tree.BuildTree();
    double const big = std::numeric_limits<double>::max();
    // The range is measured along the normalised direction. For example, 0 to 500 from z = 2500
    // ends exactly on the box face at z = 3000. The inverse of 1e-300 is still finite, whereas
    // that of 4.9e-324 overflows to infinity, which a box test using inverse directions has to
    // survive.
    LineCase const cases[] = {
        {P(2500, 2500, -50), P(0, 0, 1), -big, big, "along z through the box"},
        {P(-50, 2500, 2500), P(1, 0, 0), -big, big, "along x through the box"},
        {P(2500, 5000, 2500), P(0, -1, 0), -big, big, "along -y"},
        {P(2000, 2000, 0), P(0, 0, 1), -big, big, "along the box's edge"},
        {P(3000, 2500, 0), P(0, 0, 1), -big, big, "in the box's face"},
        {P(2500, 0, 2500), P(0, 1, 1e-300), -big, big, "a component whose inverse is huge"},
        {P(2500, 0, 2500), P(0, 1, 4.9e-324), -big, big, "a component whose inverse overflows"},
        {P(2500, 2500, 2500), P(1, 1, 0), -100, 100, "a short diagonal segment inside the box"},
        {P(2500, 2500, 2500), P(0, 0, 1), 0, 500, "a segment ending on a face"},
        {P(2500, 2500, 2500), P(0, 0, 1), 5, 5, "an empty range"},
        {P(2500, 2500, 2500), P(0, 0, 1), 9, 3, "a reversed range"},
    };
    for (auto const& c : cases)
    {
        std::vector<MStlTriangle const*> brute;
        P unit = c.direction;
        unit.Normalise();
        Handle h(&mesh);
        // For the rows 5 to 5 and 9 to 3 the brute force is skipped, so the walk is required to
        // report nothing.
        if (c.tMin < c.tMax)
            for (auto it = h.BeginTriangle(); it != h.EndTriangle(); ++it)
            {
                MStlTriangle const* t = (*it).triangle;
                if (Intersections::LineSegment_Triangle_Intersection(c.tMin, c.tMax, c.start, unit,
                                                                     t->GetVertex(0), t->GetVertex(1),
                                                                     t->GetVertex(2), nullptr))
                    brute.push_back(t);
            }
        auto walked = Walk(tree, c.start, c.direction, c.tMin, c.tMax);
        std::set<MStlTriangle const*> const unique(walked.begin(), walked.end());
        // Comparing sizes before comparing sets exposes duplicates, which the set would otherwise
        // swallow.
        EXPECT_EQ(unique.size(), walked.size()) << c.probes;
        EXPECT_EQ(unique, std::set<MStlTriangle const*>(brute.begin(), brute.end())) << c.probes;
    }
}

TEST(TriangleTree, BuildWithSeveralThreadsGivesTheOneThreadTree)
{
    MStlBase mesh;
    AddRandomTriangles(mesh, 70000, 1000000, 9);
    auto build = [&](bool several, unsigned long maximum) {
        // The settings object lives until the lambda returns, so it is in force during the whole
        // of BuildTree.
        TrevTest::ThreadSettings const settings(several, maximum);
        auto tree = std::make_unique<Tree>(Handle(&mesh), 1);
        tree->BuildTree();
        return tree;
    };
    auto const one = build(false, 1);
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(0, 1000000), d(-1, 1);
    std::vector<std::pair<P, P>> lines;
    for (int i = 0; i < 200; ++i)
        lines.emplace_back(P(u(rng), u(rng), u(rng)), P(d(rng), d(rng), d(rng)));
    double const big = std::numeric_limits<double>::max();
    for (unsigned long maximum : {2ul, 4ul})
    {
        auto const several = build(true, maximum);
        ASSERT_EQ(several->GetTree()->GetObjects(), one->GetTree()->GetObjects()) << maximum << " threads";
        // Both vectors serve as queues for a breadth-first walk of the two trees in step. Entry k
        // of one must correspond to entry k of the other.
        std::vector<MeshQueries::M3DObjectTree<TrevMesh::StlBase::Handle::Triangle>::Node const*> a{
            one->GetTree()->GetRoot()},
            b{several->GetTree()->GetRoot()};
        // An index is used because push_back inside the loop may reallocate the vectors, which
        // would invalidate iterators.
        for (std::size_t k = 0; k < a.size(); ++k)
        {
            ASSERT_LT(k, b.size());
            EXPECT_EQ(a[k]->first, b[k]->first);
            EXPECT_EQ(a[k]->end, b[k]->end);
            for (int v = 0; v < 6; ++v)
                EXPECT_EQ(a[k]->box[v], b[k]->box[v]);
            for (int c = 0; c < 3; ++c)
            {
                // This must be an ASSERT: if one tree had a child where the other has none, the
                // queues would fall out of step and a null node would be read later.
                ASSERT_EQ(a[k]->children[c] == nullptr, b[k]->children[c] == nullptr);
                if (a[k]->children[c] != nullptr)
                {
                    a.push_back(a[k]->children[c]);
                    b.push_back(b[k]->children[c]);
                }
            }
        }
        EXPECT_EQ(a.size(), b.size());
        // Walk results are compared as vectors, so the visiting order has to agree as well as the
        // triangles.
        for (auto const& [o, dir] : lines)
            EXPECT_EQ(Walk(*several, o, dir, -big, big), Walk(*one, o, dir, -big, big));
    }
}

TEST(TriangleTree, CoordinatesBeyond32BitsAreWalkedAsWell)
{
    // Corners are kept as 32-bit integers only when every coordinate fits; these do not.
    MStlBase mesh;
    long const far = 5000000000L;
    AddBox(mesh, far, far, far, far + 1000, far + 1000, far + 1000);
    AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    Tree tree(Handle(&mesh), 0);
    tree.BuildTree();
    double const big = std::numeric_limits<double>::max();
    // The line enters through the bottom and leaves through the top, one triangle each. The
    // offsets 300 and 600 keep it off both possible face diagonals (300 is not 600, and they add
    // up to 900, not 1000), where a shared edge could count twice.
    EXPECT_EQ(Walk(tree, P(far + 300, far + 600, 0), P(0, 0, 1), -big, big).size(), 2u);
    EXPECT_EQ(Walk(tree, P(300, 600, 0), P(0, 0, 1), -big, big).size(), 2u);
    // As far is added equally on the three axes, the line that passes through (200, 300, 400) also
    // passes through (far + 200, far + 300, far + 400), giving two hits per box.
    auto const diagonal = Walk(tree, P(200, 300, 400), P(1, 1, 1), -big, big);
    EXPECT_EQ(diagonal.size(), 4u) << "a line through both boxes";
}
