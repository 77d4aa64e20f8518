// Editing border contours: the first point moved with the sub-contours kept right, reversal, assignment
// across meshes, and the questions a contour point asks of the triangles along its edge.

#include "TopologyTestSupport.h"

#include "triangles/data/topology/MStlSubContour.h"

#include <cmath>
#include <limits>

using namespace TopologyTest;

namespace
{
// A free contour of the mesh over n new points (x = 10 i), its border points in order.
std::vector<MStlSurfaceBorderPoint*> Chain(MStlBase& mesh, MStlSurfaceBorderContour& contour, int n)
{
    std::vector<MStlSurfaceBorderPoint*> b;
    for (int i = 0; i < n; ++i)
        b.push_back(contour.InsertPointAtEnd(mesh.GetPointList().AddPoint(i * 10, 0, 0, true)));
    return b;
}

std::vector<MStlSurfaceBorderPoint*> Walk(MStlSurfaceBorderContour const& contour)
{
    std::vector<MStlSurfaceBorderPoint*> out;
    MStlSurfaceBorderPoint* p = contour.GetFirstPoint();
    for (unsigned long i = 0; i < contour.GetNumPoints(); ++i, p = p->GetNext())
        out.push_back(p);
    return out;
}

// Two triangles on the diagonal p0 - p2 of a square: t1 = (p0, p1, p2), t2 = (p0, p2, p3); the contour
// p0, p2, p1, p3 (closed) runs along both sides of the diagonal, against t1, off every triangle, and along
// t2.
struct DiagonalFixture
{
    MStlBase mesh;
    std::vector<MStlPoint*> p =
        AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{0, 1, 2}, {0, 2, 3}});
    MStlSurfaceBorderContour contour{&mesh};
    std::vector<MStlSurfaceBorderPoint*> b;

    DiagonalFixture()
    {
        for (int i : {0, 2, 1, 3})
            b.push_back(contour.InsertPointAtEnd(p[i]));
    }

    MStlTriangle* TriangleWith(MStlPoint* a, MStlPoint* c, MStlPoint* d)
    {
        MStlTriangle* found = nullptr;
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            MStlTriangle* t = &node->element;
            if (t->GetPointIndex(a) >= 0 && t->GetPointIndex(c) >= 0 && t->GetPointIndex(d) >= 0)
                found = t;
        });
        return found;
    }
};
} // namespace

TEST(BorderContourEditing, SetFirstPointAtReanchorsCyclicAndDropsCrossedSubContours)
{
    MStlBase mesh;
    MStlSurfaceBorderContour contour(&mesh);
    auto b = Chain(mesh, contour, 5);
    MStlSubContour* whole = contour.AddSubContour(b[2], b[2], true);
    MStlSubContour* before = contour.AddSubContour(b[0], b[1], false);
    contour.AddSubContour(b[2], b[4], false); // runs over the new first point
    contour.AddSubContour(b[1], b[3], false); // ends on it
    MStlSubContour* from = contour.AddSubContour(b[3], b[4], false);
    ASSERT_EQ(contour.GetNumSubContours(), 5u);

    contour.SetFirstPointAt(b[3]);
    EXPECT_EQ(Walk(contour), (std::vector<MStlSurfaceBorderPoint*>{b[3], b[4], b[0], b[1], b[2]}));
    EXPECT_EQ(whole->GetStartPoint(), b[3]);
    EXPECT_EQ(whole->GetEndPoint(), b[2]);
    EXPECT_EQ(contour.FindSubContour(b[0], b[1]), before);
    EXPECT_EQ(contour.FindSubContour(b[3], b[4]), from); // starting at the new first point is kept
    EXPECT_EQ(contour.FindSubContour(b[2], b[4]), nullptr);
    EXPECT_EQ(contour.FindSubContour(b[1], b[3]), nullptr);
    EXPECT_EQ(contour.GetNumSubContours(), 3u);

    // A point put at the front comes before the old first point and carries the cyclic sub-contour's start.
    MStlPoint* extra = mesh.GetPointList().AddPoint(5, 5, 0, true);
    MStlSurfaceBorderPoint* front = contour.InsertPointAtFront(extra);
    EXPECT_EQ(Walk(contour), (std::vector<MStlSurfaceBorderPoint*>{front, b[3], b[4], b[0], b[1], b[2]}));
    EXPECT_EQ(front->GetPrevious(), b[2]);
    EXPECT_EQ(whole->GetStartPoint(), front);
    EXPECT_EQ(whole->GetEndPoint(), b[2]);
    EXPECT_EQ(contour.GetNumSubContours(), 3u);
    EXPECT_TRUE(ContourIsConsistent(&contour));

    // Into an empty contour the point put at the front is the only one.
    MStlSurfaceBorderContour empty(&mesh);
    MStlSurfaceBorderPoint* only = empty.InsertPointAtFront(extra);
    EXPECT_EQ(empty.GetFirstPoint(), only);
    EXPECT_EQ(only->GetNext(), only);
    EXPECT_TRUE(ContourIsConsistent(&empty));
}

TEST(BorderContourEditing, ReversingSwapsSubContoursAndAnOpenContourStartsAtItsLastPoint)
{
    MStlBase mesh;
    MStlSurfaceBorderContour open(&mesh);
    auto b = Chain(mesh, open, 5);
    open.SetIsClosed(false);
    MStlSubContour* inner = open.AddSubContour(b[1], b[3], false);
    MStlSubContour* whole = open.AddSubContour(b[0], b[4], true);
    open.AddSubContour(b[3], b[0], false); // through the closing step: the new first point lies inside it

    open.InvertPointOrder();
    EXPECT_EQ(Walk(open), (std::vector<MStlSurfaceBorderPoint*>{b[4], b[3], b[2], b[1], b[0]}));
    EXPECT_EQ(inner->GetStartPoint(), b[3]);
    EXPECT_EQ(inner->GetEndPoint(), b[1]);
    EXPECT_EQ(inner->GetNumPoints(), 3u);
    EXPECT_EQ(whole->GetStartPoint(), b[4]);
    EXPECT_EQ(whole->GetEndPoint(), b[0]);
    EXPECT_EQ(open.FindSubContour(b[0], b[3]), nullptr);
    EXPECT_EQ(open.GetNumSubContours(), 2u);
    EXPECT_TRUE(ContourIsConsistent(&open));

    MStlSurfaceBorderContour closed(&mesh);
    auto c = Chain(mesh, closed, 4);
    closed.InvertPointOrder();
    EXPECT_EQ(Walk(closed), (std::vector<MStlSurfaceBorderPoint*>{c[0], c[3], c[2], c[1]}));
}

TEST(BorderContourEditing, AssignmentCarriesValuesBreakpointsAndPointsIntoAnotherMesh)
{
    MStlBase mesh;
    MStlSurfaceBorderContour source(&mesh);
    auto b = Chain(mesh, source, 4);
    source.SetIsClosed(false);
    b[1]->SetPointValues(1.5, 0);
    b[2]->SetPointValues(std::numeric_limits<double>::quiet_NaN(), 0);
    b[1]->SetStoredBreakpoint(true); // no triangles: the stored flag decides inside an open contour

    MStlBase other;
    MStlPoint* already = other.GetPointList().AddPoint(20, 0, 0, true);
    MStlSurfaceBorderContour copy(&other);
    Chain(other, copy, 2); // cleared by the assignment
    copy = source;
    EXPECT_FALSE(copy.IsClosed());
    ASSERT_EQ(copy.GetNumPoints(), 4u);
    auto c = Walk(copy);
    for (std::size_t i = 0; i < c.size(); ++i)
    {
        MStlPoint const* at = c[i]->GetStlPoint();
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(at->GetX(), long(i) * 10) << i;
        EXPECT_EQ(other.GetPointList().AddPoint(at->GetX(), at->GetY(), at->GetZ(), false), at) << i;
    }
    EXPECT_EQ(c[2]->GetStlPoint(), already); // the mesh's own point at those coordinates
    EXPECT_FALSE(c[0]->HasPointValues());
    ASSERT_TRUE(c[1]->HasPointValues());
    EXPECT_EQ(c[1]->GetU(), 1.5);
    EXPECT_EQ(c[1]->GetV(), 0.0);
    ASSERT_TRUE(c[2]->HasPointValues());
    EXPECT_TRUE(std::isnan(c[2]->GetU()));
    // Ends of an open contour are breakpoints; inside it the source's stored flags.
    EXPECT_EQ((std::vector<bool>{c[0]->GetStoredBreakpoint(), c[1]->GetStoredBreakpoint(),
                                 c[2]->GetStoredBreakpoint(), c[3]->GetStoredBreakpoint()}),
              (std::vector<bool>{true, true, false, true}));
    EXPECT_TRUE(ContourIsConsistent(&copy));

    // Within one mesh the copy stands on the source's own points.
    MStlSurfaceBorderContour same(&mesh);
    same = source;
    EXPECT_EQ(ContourPoints(&same), ContourPoints(&source));
}

TEST(BorderContourEditing, EdgeQueriesAskTheTrianglesOnBothSides)
{
    DiagonalFixture f;
    auto const& b = f.b;
    struct Row
    {
        bool any, forward, backward;
    };
    // p0 -> p2: t2 runs along it, t1 the other way; p2 -> p1: t1 the other way; p1 -> p3: no triangle;
    // p3 -> p0: t2 along it.
    Row const expected[] = {
        {true, true, true}, {true, false, true}, {false, false, false}, {true, true, false}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(b[i]->IsEdgeOfTriangle(), expected[i].any) << i;
        EXPECT_EQ(b[i]->IsForwardEdgeOfTriangle(), expected[i].forward) << i;
        EXPECT_EQ(b[i]->IsBackwardEdgeOfTriangle(), expected[i].backward) << i;
    }
    EXPECT_EQ(f.contour.GetNumOfAttachedEdges(0), 3u);
    EXPECT_EQ(f.contour.GetNumOfAttachedEdges(1), 2u);
    EXPECT_EQ(f.contour.GetNumOfAttachedEdges(2), 2u);
    EXPECT_EQ(f.contour.GetNumOfAttachedEdges(3), 1u);
    EXPECT_EQ(f.contour.GetNumOfAttachedEdges(4), 0u);
    EXPECT_EQ(f.contour.GetNumOfAttachedEdges(-1), 0u);
    EXPECT_TRUE(f.contour.HasBadEdges());

    // A triangle in the edge's direction before one that only holds both points; none off the mesh.
    MStlTriangle* t1 = f.TriangleWith(f.p[0], f.p[1], f.p[2]);
    MStlTriangle* t2 = f.TriangleWith(f.p[0], f.p[2], f.p[3]);
    EXPECT_EQ(b[0]->GetTriangle(), t2);
    EXPECT_EQ(b[1]->GetTriangle(), t1);
    EXPECT_EQ(b[2]->GetTriangle(), nullptr);
    EXPECT_EQ(b[3]->GetTriangle(), t2);

    // The diagonal there and back has a triangle on both sides of each edge.
    MStlSurfaceBorder loose(&f.mesh);
    MStlSurfaceBorderContour* diagonal = loose.AddContour(nullptr);
    diagonal->InsertPointAtEnd(f.p[0]);
    diagonal->InsertPointAtEnd(f.p[2]);
    EXPECT_FALSE(diagonal->HasBadEdges());
    EXPECT_FALSE(loose.HasBadEdges());
    MStlSurfaceBorderContour* open = loose.AddContour(nullptr);
    open->InsertPointAtEnd(f.p[2]);
    open->InsertPointAtEnd(f.p[1]);
    open->SetIsClosed(false);
    EXPECT_EQ(open->GetNumOfAttachedEdges(1), 0u); // against t1 only
    EXPECT_EQ(open->GetNumOfAttachedEdges(2), 1u);
    EXPECT_TRUE(open->HasBadEdges());
    EXPECT_TRUE(loose.HasBadEdges());
}

TEST(BorderContourEditing, NonTopologicalBreakpointsWhereTheAttachmentChangesElseTheStoredFlag)
{
    DiagonalFixture f;
    auto const& b = f.b;
    // The points on p0 and p2 sit between two edges of triangles, those on p1 and p3 between one and an
    // edge off the mesh.
    b[0]->SetStoredBreakpoint(true);
    b[1]->SetStoredBreakpoint(false);
    b[2]->SetStoredBreakpoint(false);
    b[3]->SetStoredBreakpoint(false);
    EXPECT_TRUE(b[0]->IsBreakpoint());
    EXPECT_FALSE(b[1]->IsBreakpoint());
    EXPECT_TRUE(b[2]->IsBreakpoint());
    EXPECT_TRUE(b[3]->IsBreakpoint());
    b[0]->SetStoredBreakpoint(false);
    b[1]->SetStoredBreakpoint(true);
    EXPECT_FALSE(b[0]->IsBreakpoint());
    EXPECT_TRUE(b[1]->IsBreakpoint());
    // An open contour begins and ends at breakpoints whatever is stored.
    f.contour.SetIsClosed(false);
    EXPECT_TRUE(b[0]->IsBreakpoint());
    EXPECT_TRUE(b[3]->IsBreakpoint());
}

namespace
{
// A square of 20 cut along y = 0: surface 0 below, surface 1 above (with `splitAbove`, surface 1 left of
// x = 0 and surface 2 right of it), all with a corner at the cut's midpoint m; with `touching`, a triangle
// of surface 2 stands on m alone.
struct CutSquare
{
    MStlBase mesh;
    std::vector<MStlPoint*> p;
    MStlPoint* m = nullptr;

    CutSquare(bool touching, bool splitAbove = false)
    {
        // a0, m, a1 on the cut; a2, a3 below; b0, b1, bm above; c0, c1 over m.
        p = AddMesh(mesh,
                    {{-10, 0, 0},
                     {0, 0, 0},
                     {10, 0, 0},
                     {10, -10, 0},
                     {-10, -10, 0},
                     {-10, 10, 0},
                     {10, 10, 0},
                     {0, 5, 10},
                     {0, -5, 10},
                     {0, 10, 0}},
                    {{0, 4, 1}, {1, 4, 3}, {1, 3, 2}});
        m = p[1];
        unsigned long const right = splitAbove ? 2ul : 1ul;
        mesh.AddTriangle(p[0], p[1], p[9], 1ul);
        mesh.AddTriangle(p[0], p[9], p[5], 1ul);
        mesh.AddTriangle(p[1], p[2], p[6], right);
        mesh.AddTriangle(p[1], p[6], p[9], right);
        if (touching)
            mesh.AddTriangle(p[1], p[7], p[8], 2ul);
        mesh.ValidateSurfaceBorders(true);
    }

    MStlSurfaceBorderPoint* On(unsigned long surface, MStlPoint* point)
    {
        return mesh.GetSurface(surface)->GetBorder().FindPoint(point);
    }
};
} // namespace

TEST(BorderContourEditing, TopologicalBreakpointsAtSharpTurnsAndWhereMoreThanTwoContoursMeet)
{
    CutSquare plain(false);
    // On the cut, surface 0's contour runs straight through m with surface 1 on both sides: no breakpoint.
    MStlSurfaceBorderPoint* atM = plain.On(0, plain.m);
    ASSERT_NE(atM, nullptr);
    ASSERT_TRUE(atM->IsTopologicalPoint());
    EXPECT_FALSE(atM->IsBreakpoint());
    // A corner below the cut has no link edge on either side and turns by 90 degrees.
    MStlSurfaceBorderPoint* corner = plain.On(0, plain.p[3]);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->GetLinkEdge(), nullptr);
    EXPECT_TRUE(corner->IsBreakpoint());
    double const cosine = MStlSurfaceBorderPoint::GetCosineBreakPointAngle();
    MStlSurfaceBorderPoint::SetBreakpointAngle(std::acos(-1.0)); // only a full turn back is sharp
    EXPECT_FALSE(corner->IsBreakpoint());
    MStlSurfaceBorderPoint::SetBreakpointAngle(std::acos(cosine));
    EXPECT_DOUBLE_EQ(MStlSurfaceBorderPoint::GetCosineBreakPointAngle(), cosine);

    // A third surface's contour through m makes it a breakpoint.
    CutSquare touched(true);
    MStlSurfaceBorderPoint* shared = touched.On(0, touched.m);
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->IsBreakpoint());

    // So do link edges on two contours: above the cut, one surface ends at m and the next begins there.
    CutSquare split(false, true);
    MStlSurfaceBorderPoint* between = split.On(0, split.m);
    ASSERT_NE(between, nullptr);
    ASSERT_NE(between->GetLinkEdge(), nullptr);
    ASSERT_NE(between->GetPrevious()->GetLinkEdge(), nullptr);
    EXPECT_NE(between->GetLinkEdge()->GetContour(), between->GetPrevious()->GetLinkEdge()->GetContour());
    EXPECT_TRUE(between->IsBreakpoint());
}
