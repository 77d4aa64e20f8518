#include "MeshBuildSupport.h"
#include "triangles/data/topology/MStlNeighbourQueries.h"

#include <gtest/gtest.h>

namespace
{
using namespace TrevSDK::Triangles::Data::Neighbouring;

// Three triangles on the edge a -> b: t0 holds a -> b, t1 and t2 hold b -> a (a non-manifold edge).
struct Fin : ::testing::Test
{
    MStlBase mesh;
    MStlPoint *a, *b, *c, *d, *e;
    DLIST_ELEMENT<MStlTriangle>*t0, *t1, *t2;
    void SetUp() override
    {
        a = mesh.AddPoint(0, 0, 0, false);
        b = mesh.AddPoint(10, 0, 0, false);
        c = mesh.AddPoint(5, 10, 0, false);
        d = mesh.AddPoint(5, -10, 0, false);
        e = mesh.AddPoint(5, 0, 10, false);
        t0 = mesh.AddTriangle(a, b, c, nullptr);
        t1 = mesh.AddTriangle(b, a, d, nullptr);
    }
};

TEST_F(Fin, ManifoldEdgePairsBothSides)
{
    DLIST_ELEMENT<MStlTriangle>*t12 = nullptr, *t21 = nullptr;
    unsigned long n12 = 0, n21 = 0;
    FindEdgeNeighbours(a, b, t21, t12, n12, n21);
    EXPECT_EQ(t0, t12);
    EXPECT_EQ(t1, t21);
    EXPECT_EQ(1u, n12);
    EXPECT_EQ(1u, n21);
    EXPECT_EQ(t1, FindAdjacentTriangleElement(&t0->element, 0));
    EXPECT_EQ(2u, FindNrOfAdjacentTriangleElements(&t0->element, 0));
    DLIST_ELEMENT<MStlTriangle>* first = nullptr;
    MStlPoint* third = nullptr;
    EXPECT_EQ(2u, NumberOfTrianglesThrough(a, b, first, third, false));
    EXPECT_EQ(t0, first);
    EXPECT_EQ(c, third);
    EXPECT_EQ(1u, NumberOfTrianglesThrough(a, b, first, third, true));
}

// The form without counts gives the same two triangles in the same places.
TEST_F(Fin, ManifoldEdgePairsWithoutCounts)
{
    DLIST_ELEMENT<MStlTriangle>*t12 = nullptr, *t21 = nullptr;
    FindEdgeNeighbours(a, b, t21, t12);
    EXPECT_EQ(t0, t12);
    EXPECT_EQ(t1, t21);
}

TEST_F(Fin, ThirdTriangleMakesTheEdgeNonManifold)
{
    t2 = mesh.AddTriangle(b, a, e, nullptr);
    EXPECT_EQ(nullptr, FindAdjacentTriangleElement(&t0->element, 0));
    EXPECT_EQ(t1, FindAnyAdjacentTriangleElement(&t0->element, 0));
    EXPECT_EQ(3u, FindNrOfAdjacentTriangleElements(&t0->element, 0));
    DLIST_ELEMENT<MStlTriangle>*t12 = nullptr, *t21 = nullptr;
    unsigned long n12 = 0, n21 = 0;
    FindEdgeNeighbours(a, b, t21, t12, n12, n21);
    EXPECT_EQ(nullptr, t21);
    EXPECT_EQ(2u, n21);
}

// With two triangles holding b -> a, the count from b to a is 2 and the first of them (in the scanned
// array) is reported; as the b -> a side of FindEdgeNeighbours they are no single partner.
TEST_F(Fin, TwoTrianglesOnOneSideGiveTheFirstAndNoSinglePartner)
{
    t2 = mesh.AddTriangle(b, a, e, nullptr);
    DLIST_ELEMENT<MStlTriangle>* first = nullptr;
    MStlPoint* third = nullptr;
    EXPECT_EQ(2u, NumberOfTrianglesThrough(b, a, first, third, true));
    EXPECT_EQ(t1, first);
    EXPECT_EQ(d, third);
    DLIST_ELEMENT<MStlTriangle>*t12 = nullptr, *t21 = nullptr;
    unsigned long n12 = 0, n21 = 0;
    FindEdgeNeighbours(b, a, t21, t12, n12, n21);
    EXPECT_EQ(2u, n12);
    EXPECT_EQ(nullptr, t12);
    EXPECT_EQ(1u, n21);
    EXPECT_EQ(t0, t21);
}

// A second triangle holding a -> b like t0 makes the edge non-manifold on t0's own side: no single
// adjacent triangle, though t1 is still one of them.
TEST_F(Fin, SecondTriangleAlongTheEdgeLeavesNoSingleAdjacent)
{
    ASSERT_NE(nullptr, mesh.AddTriangle(a, b, e, nullptr));
    EXPECT_EQ(nullptr, FindAdjacentTriangleElement(&t0->element, 0));
    EXPECT_EQ(t1, FindAnyAdjacentTriangleElement(&t0->element, 0));
    EXPECT_EQ(3u, FindNrOfAdjacentTriangleElements(&t0->element, 0));
}

TEST_F(Fin, OpenEdgeAndUnlinkedTriangleFindNothing)
{
    EXPECT_EQ(nullptr, FindAnyAdjacentTriangleElement(&t0->element, 1));
    EXPECT_EQ(1u, FindNrOfAdjacentTriangleElements(&t0->element, 1));
    MStlTriangle loose;
    EXPECT_EQ(0u, FindNrOfAdjacentTriangleElements(&loose, 0));
}
} // namespace
