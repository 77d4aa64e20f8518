#include "TopologyTestSupport.h"

#include "triangles/data/topology/MStlSurfaceFin.h"

using namespace TopologyTest;

TEST(ContourLength, SumsTruncatedSegments)
{
    MStlBase mesh;
    MStlSurfaceBorderContour c(&mesh);
    for (Corner const& p : std::vector<Corner>{{0, 0, 0}, {3, 4, 0}, {3, 4, 12}})
        c.InsertPointAtEnd(mesh.GetPointList().AddPoint(p[0], p[1], p[2], true));
    c.SetIsClosed(false);
    EXPECT_EQ(ContourLength(&c), 17);
    c.SetIsClosed(true);
    EXPECT_EQ(ContourLength(&c), 30);
    MStlSurfaceBorderContour diagonal(&mesh);
    for (long i = 0; i < 4; ++i)
        diagonal.InsertPointAtEnd(mesh.GetPointList().AddPoint(i, i, 100, true));
    diagonal.SetIsClosed(false);
    EXPECT_EQ(ContourLength(&diagonal), 3); // three segments of 1.41 each count 1
    MStlSurfaceSubContour whole(c.GetFirstPoint(), c.GetFirstPoint());
    EXPECT_TRUE(whole.IsCyclic());
    EXPECT_EQ(whole.ComputeLength(), 30);
    MOperatorContourLength op;
    ForEachSegmentCyclic({c.GetFirstPoint(), false}, {c.GetFirstPoint(), true}, op);
    EXPECT_EQ(op.m_sum, 30);
    MStlSurfaceSubContour part({c.GetFirstPoint(), false}, {c.GetFirstPoint()->GetNext(), true});
    part.ExtendEnd(0);
    EXPECT_EQ(part.ComputeLength(), 0);
    part.ExtendEnd(1);
    EXPECT_EQ(part.ComputeLength(), 5);
}

TEST(Fins, SquareWithTwoNeighboursHasThreeFins)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, -10, 0}, {20, 5, 0}},
                     {{0, 1, 2}, {0, 2, 3}});
    MStlSurface* a = mesh.GetSurface(0);
    mesh.AddTriangle(p[1], p[0], p[4], 1ul); // below the bottom edge
    mesh.AddTriangle(p[2], p[1], p[5], 2ul); // right of the right edge
    MStlSurface* b = mesh.GetSurface(1);
    MStlSurface* c = mesh.GetSurface(2);
    mesh.ValidateSurfaceBorders(true);
    MStlContainerBorderFin all(&a->GetBorder());
    EXPECT_EQ(all.size(), 3u);
    MStlContainerSurfaceFinCommon withB(a, b);
    ASSERT_EQ(withB.size(), 1u);
    EXPECT_EQ(withB[0].ComputeLength(), 10);
    EXPECT_EQ(withB[0].GetBackwardSurface(), b);
    EXPECT_EQ(withB[0].GetBackwardFin().GetForwardSurface(), b);
    MStlContainerSurfaceFinCommon withC(a, c);
    EXPECT_EQ(withC.size(), 1u);
    MStlContainerSurfaceFinCommon open(a, nullptr);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].ComputeLength(), 20);
    open.Set(a, nullptr); // appends
    EXPECT_EQ(open.size(), 2u);
}

TEST(Fins, ContourWithOneNeighbourIsOneCyclicFin)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 1, 2}});
    MStlSurfaceBorderContour* contour =
        (mesh.GetSurface(0)->UpdateSurface(false), mesh.GetSurface(0)->GetBorder().GetFirstContour());
    ASSERT_NE(contour, nullptr);
    int n = 0;
    for (auto it = MStlIteratorContourFin::Begin(contour);
         it != MStlIteratorContourFin::End(contour) && n < 10; ++it)
    {
        EXPECT_TRUE(it->IsCyclic());
        ++n;
    }
    EXPECT_EQ(n, 1);
    (void)p;
}
