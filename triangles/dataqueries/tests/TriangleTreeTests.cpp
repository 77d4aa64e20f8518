#include "QueryTestSupport.h"
#include "triangles/dataqueries/M3DTriangleTree.h"
#include "triangles/dataqueries/M3DTriangleTreeProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

using namespace QueryTest;
using Tree = MeshQueries::M3DTriangleTree<Handle>;
using Property = MeshQueries::MeshQueriesForMStlCommonImp<Handle>::M3DTriangleTreeProperty;
using P = MMPoint3d<double>;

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
    double const big = 1.7976931348623157e308;
    for (int ray = 0; ray < 50; ++ray)
    {
        P o(u(rng), u(rng), u(rng)), dir(d(rng), d(rng), d(rng));
        std::set<MStlTriangle const*> fromTree, brute;
        for (auto it = tree.Begin_IteratorByLineSegment(o, dir, -big, big); !it.IsAtEnd(); it.increment())
            EXPECT_TRUE(fromTree.insert(it.dereference().triangle).second);
        P unit = dir;
        unit.Normalise();
        double bestT = big;
        MStlTriangle const* nearest = nullptr;
        for (auto const* t : all)
        {
            double s = 0;
            if (Intersections::LineSegment_Triangle_Intersection(-big, big, o, unit, t->GetVertex(0), t->GetVertex(1),
                                                                 t->GetVertex(2), &s))
            {
                brute.insert(t);
                if (std::fabs(s) < std::fabs(bestT))
                {
                    bestT = s;
                    nearest = t;
                }
            }
        }
        EXPECT_EQ(fromTree, brute);
        P hit;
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
    EXPECT_DOUBLE_EQ(d2, 10000.0);
    EXPECT_EQ(t.triangle->GetVertex(0).x, 1100.0);
    Tree empty(Handle(nullptr), 0);
    EXPECT_EQ(empty.NearestTriangle(P(0, 0, 0), d2).triangle, nullptr);
}

TEST(TriangleTreeProperty, CachedUntilTheMeshChangesAndSharedSlot)
{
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
    unsigned long const slot = GetDepTypeIndex<W>(first);
    EXPECT_NE(first->GetDependencies().GetStlDependency<W>(slot, false), nullptr);
    EXPECT_NE(second.GetDependencies().GetStlDependency<W>(slot, false), nullptr);

    // Moving a point invalidates the geometry: the next request rebuilds over the moved point.
    MStlPoint* p = first->GetPoint(100, 100, 100);
    ASSERT_NE(p, nullptr);
    first->ChangePointCoordinates(p, 500, 500, 500, false);
    auto const* rebuilt = Property::GetInstance(Handle(first));
    EXPECT_EQ(rebuilt->GetTree()->GetRoot()->box[1], 501);
    delete first; // the cached tree goes with the mesh (checked by the leak checker)
}
