#include "TopologyTestSupport.h"

#include "triangles/data/topology/MStlPointCurveInfo.h"
#include "triangles/data/topology/MStlSubContour.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace TopologyTest;

namespace
{
MStlSurfaceBorder& Border(MStlBase& mesh, unsigned long i = 0)
{
    MStlSurface* s = mesh.GetSurface(i);
    s->UpdateSurface(false);
    return s->GetBorder();
}
} // namespace

TEST(Contours, CountsEdgesAndPoolBlocks)
{
    MStlBase mesh;
    auto* p = mesh.GetPointList().AddPoint(0, 0, 0, true);
    MStlSurfaceBorderContour contour(&mesh);
    EXPECT_TRUE(contour.IsClosed());
    EXPECT_EQ(contour.GetNumEdges(), 0u);
    MStlSurfaceBorderPoint* b = contour.InsertPointAtEnd(p);
    EXPECT_EQ(contour.GetNumPoints(), 1u);
    EXPECT_EQ(contour.GetNumEdges(), 1u);
    EXPECT_EQ(mesh.GetMemoryPool().GetCurvePool().GetNumBlocks(), 1u);
    EXPECT_EQ(mesh.GetMemoryPool().GetCurvePool().GetFreeContour()->GetNumPoints(), 999u);
    contour.SetIsClosed(false);
    EXPECT_EQ(contour.GetNumEdges(), 0u);
    EXPECT_TRUE(std::isnan(contour.GetDegreeOfAttachment()));
    contour.RemovePoint(b, true);
    EXPECT_EQ(contour.GetNumPoints(), 0u);
    EXPECT_EQ(contour.GetFirstPoint(), nullptr);
    EXPECT_EQ(p->GetCurveInfo(), nullptr);
    EXPECT_EQ(mesh.GetMemoryPool().GetCurvePool().GetFreeContour()->GetNumPoints(), 1000u);
}

TEST(Contours, SignedUvAreaAndSubContours)
{
    MStlBase mesh;
    MStlSurfaceBorderContour contour(&mesh);
    double const uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<MStlSurfaceBorderPoint*> b;
    for (int i = 0; i < 5; ++i)
        b.push_back(contour.InsertPointAtEnd(mesh.GetPointList().AddPoint(i * 10, 0, 0, true)));
    EXPECT_EQ(contour.SurfaceAreaWithSignUV(), 0.0);
    MStlSurfaceBorderContour square(&mesh);
    for (auto const& v : uv)
        square
            .InsertPointAtEnd(
                mesh.GetPointList().AddPoint(static_cast<long>(v[0]), static_cast<long>(v[1]), 7, true))
            ->SetPointValues(v[0], v[1]);
    EXPECT_DOUBLE_EQ(square.SurfaceAreaWithSignUV(), -1.0);
    MStlSubContour* whole = contour.AddSubContour(b[2], b[2], true);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetStartPoint(), b[0]);
    EXPECT_EQ(whole->GetEndPoint(), b[4]);
    EXPECT_EQ(whole->GetNumPoints(), 5u);
    EXPECT_EQ(whole->GetNumEdges(), 5u);
    MStlSubContour* flag = contour.AddSubContour(b[1], b[1], false);
    EXPECT_FALSE(flag->IsCyclic());
    MStlSubContour* pair = contour.AddSubContour(b[1], b[2], false);
    EXPECT_EQ(pair->GetNumPoints(), 2u);
    EXPECT_EQ(pair->GetNumEdges(), 1u);
    EXPECT_EQ(pair->GetNumOfAttachedEdges(4), 0u);
    EXPECT_STREQ(pair->GetName(), "Subcontour");
    EXPECT_EQ(contour.FindSubContour(b[1], b[2]), pair);
    contour.RemovePoint(b[2], true); // takes the sub-contour ending there with it
    EXPECT_EQ(contour.FindSubContour(b[1], b[2]), nullptr);
    EXPECT_TRUE(ContourIsConsistent(&contour));
    contour.SetIsClosed(false);
    EXPECT_EQ(contour.AddSubContour(b[1], b[1], false), nullptr);
}

TEST(Contours, SubContourBuildsItsStretchAsAContourWithValuesAndBreakpoints)
{
    MStlBase mesh;
    MStlSurfaceBorderContour contour(&mesh);
    std::vector<MStlSurfaceBorderPoint*> b;
    for (int i = 0; i < 5; ++i)
    {
        b.push_back(contour.InsertPointAtEnd(mesh.GetPointList().AddPoint(i * 10, i * i, 0, true)));
        b.back()->SetPointValues(i, 10 + i);
    }
    MStlSubContour* wrapping = contour.AddSubContour(b[3], b[1], false); // over the closing edge
    MStlSubContour* whole = contour.AddSubContour(b[2], b[2], true);
    ASSERT_NE(wrapping, nullptr);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(wrapping->GetNumPoints(), 4u);
    EXPECT_EQ(wrapping->GetNumEdges(), 3u);

    b[4]->SetStoredBreakpoint(true);
    ASSERT_TRUE(b[4]->IsBreakpoint());
    ASSERT_FALSE(b[3]->IsBreakpoint());
    MStlSurfaceBorderContour target(&mesh);
    target.InsertPointAtEnd(mesh.GetPointList().AddPoint(99, 99, 99, true)); // cleared first
    wrapping->Construct(target);
    EXPECT_FALSE(target.IsClosed());
    std::vector<MStlPoint*> const all = ContourPoints(&contour);
    EXPECT_EQ(ContourPoints(&target), (std::vector<MStlPoint*>{all[3], all[4], all[0], all[1]}));
    MStlSurfaceBorderPoint const* q = target.GetFirstPoint();
    for (int i : {3, 4, 0, 1})
    {
        EXPECT_EQ(q->GetU(), i);
        EXPECT_EQ(q->GetV(), 10 + i);
        EXPECT_EQ(q->GetStoredBreakpoint(), b[i]->IsBreakpoint()) << i;
        q = q->GetNext();
    }

    whole->Construct(target);
    EXPECT_TRUE(target.IsClosed());
    EXPECT_EQ(ContourPoints(&target), all);
}

TEST(Contours, SubContourEdgesCountTheirTrianglesOnEachSideAndTheirLength)
{
    // A square of two triangles; a loose closed contour p0, p2, p3, p1 over it: the diagonal p0-p2 has a
    // triangle on each side, p2-p3 one forward, p3-p1 none, p1-p0 one backward.
    MStlBase mesh;
    std::vector<MStlPoint*> const p =
        AddMesh(mesh, {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}}, {{0, 1, 2}, {0, 2, 3}});
    MStlSurfaceBorderContour contour(&mesh);
    std::vector<MStlSurfaceBorderPoint*> b;
    for (int i : {0, 2, 3, 1})
        b.push_back(contour.InsertPointAtEnd(p[i]));
    struct Row
    {
        char const* what;
        MStlSubContour* sub;
        unsigned long attached[5];
        bool bad;
        double length;
    };
    double const diagonal = 1000 * std::sqrt(2.0);
    std::vector<Row> const rows{
        {"diagonal only", contour.AddSubContour(b[0], b[1], false), {1, 1, 1, 1, 0}, false, diagonal},
        {"three edges", contour.AddSubContour(b[0], b[3], false), {2, 2, 1, 1, 0}, true, 2 * diagonal + 1000},
        {"whole contour",
         contour.AddSubContour(b[2], b[2], true),
         {3, 2, 2, 1, 0},
         true,
         2 * diagonal + 2000},
        {"diagonal and a side with one triangle",
         contour.AddSubContour(b[0], b[2], false),
         {2, 2, 1, 1, 0},
         true,
         diagonal + 1000}};
    for (Row const& row : rows)
    {
        ASSERT_NE(row.sub, nullptr) << row.what;
        for (int type = 0; type < 5; ++type)
            EXPECT_EQ(row.sub->GetNumOfAttachedEdges(type), row.attached[type])
                << row.what << " type " << type;
        EXPECT_EQ(row.sub->HasBadEdges(), row.bad) << row.what;
        EXPECT_NEAR(row.sub->GetTotalLength(), row.length, 1e-6) << row.what;
    }

    // A copy keeps the stretch, its flags and a name of its own.
    MStlSubContour* source = rows[1].sub;
    source->SetName("Run");
    MStlSubContour copy(*source);
    source->SetName("Renamed");
    EXPECT_STREQ(copy.GetName(), "Run");
    EXPECT_EQ(copy.GetStartPoint(), b[0]);
    EXPECT_EQ(copy.GetEndPoint(), b[3]);
    EXPECT_EQ(copy.GetContour(), &contour);
    EXPECT_FALSE(copy.IsCyclic());
    EXPECT_FALSE(copy.IsFin());
    EXPECT_EQ(copy.GetNumEdges(), 3u);
}

TEST(Contours, AttachmentMeasuresAndRemovingEqualSubContours)
{
    // The contour p0, p2, p3, p1 over a square of two triangles: three of its four edges are triangle
    // edges (the diagonal and two sides), p3-p1 is not.
    MStlBase mesh;
    std::vector<MStlPoint*> const p =
        AddMesh(mesh, {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}}, {{0, 1, 2}, {0, 2, 3}});
    MStlSurfaceBorder border(&mesh);
    MStlSurfaceBorderContour* contour = border.AddContour(nullptr);
    std::vector<MStlSurfaceBorderPoint*> b;
    for (int i : {0, 2, 3})
        b.push_back(contour->InsertPointAtEnd(p[i]));
    b.push_back(border.InsertPointAtEnd(p[1])); // the border appends to its last contour
    ASSERT_EQ(contour->GetNumPoints(), 4u);
    double const diagonal = 1000 * std::sqrt(2.0);
    EXPECT_NEAR(contour->GetTotalLength(), 2 * diagonal + 2000, 1e-6);
    EXPECT_NEAR(contour->GetLengthOfAttachment(), diagonal + 2000, 1e-6);
    EXPECT_NEAR(contour->GetDegreeOfAttachment(), 100 * (diagonal + 2000) / (2 * diagonal + 2000), 1e-9);

    MStlSubContour* one = contour->AddSubContour(b[0], b[2], false);
    MStlSubContour* same = contour->AddSubContour(b[0], b[2], false);
    MStlSubContour* other = contour->AddSubContour(b[1], b[3], false);
    ASSERT_TRUE(one != nullptr && same != nullptr && other != nullptr);
    MStlSubContour const probe(*one);
    contour->RemoveSubContour(&probe);
    EXPECT_EQ(contour->GetNumSubContours(), 1u);
    EXPECT_EQ(contour->FindSubContour(b[0], b[2]), nullptr);
    EXPECT_EQ(contour->FindSubContour(b[1], b[3]), other);

    // The border's point operations act on the point's contour.
    border.ChangeStlPointOfPoint(b[3], p[2]);
    EXPECT_EQ(ContourPoints(contour), (std::vector<MStlPoint*>{p[0], p[2], p[3], p[2]}));
    EXPECT_EQ(p[1]->GetCurveInfo(), nullptr);
    border.RemovePoint(b[3], true);
    EXPECT_EQ(ContourPoints(contour), (std::vector<MStlPoint*>{p[0], p[2], p[3]}));
    EXPECT_TRUE(ContourIsConsistent(contour));
}

TEST(SurfaceBorders, OneTriangleGivesItsCornersFromCornerOne)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}}, {{0, 1, 2}});
    MStlSurfaceBorder& border = Border(mesh);
    ASSERT_EQ(border.GetNumContours(), 1u);
    EXPECT_TRUE(border.GetFirstContour()->IsClosed());
    EXPECT_EQ(ContourPoints(border.GetFirstContour()), (std::vector<MStlPoint*>{p[1], p[2], p[0]}));
    EXPECT_TRUE(border.GetValidityBit().IsValid());
    EXPECT_TRUE(ContourIsConsistent(border.GetFirstContour()));
}

struct BorderCase
{
    char const* what;
    std::vector<Corner> points;
    std::vector<std::array<int, 3>> triangles;
    unsigned long contours;
    unsigned long points_total;
};

class SurfaceBorderShapes : public ::testing::TestWithParam<BorderCase>
{
};

TEST_P(SurfaceBorderShapes, ContoursMatchTheShape)
{
    MStlBase mesh;
    AddMesh(mesh, GetParam().points, GetParam().triangles);
    MStlSurfaceBorder& border = Border(mesh);
    EXPECT_EQ(border.GetNumContours(), GetParam().contours);
    EXPECT_EQ(border.GetNumPoints(), GetParam().points_total);
    EXPECT_EQ(border.GetNumTruncatedWalks(), 0u);
    for (auto* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        EXPECT_TRUE(c->IsClosed());
        EXPECT_TRUE(ContourIsConsistent(c));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SurfaceBorderShapes,
    ::testing::Values(
        // two triangles sharing an edge: one contour around both
        BorderCase{"quad", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{0, 1, 2}, {0, 2, 3}}, 1, 4},
        // two separate islands
        BorderCase{"islands",
                   {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {50, 0, 0}, {60, 0, 0}, {50, 10, 0}},
                   {{0, 1, 2}, {3, 4, 5}},
                   2,
                   6},
        // two triangles touching at one point: the loop back to it is split off
        BorderCase{"bowtie",
                   {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 0, 0}, {20, 10, 0}},
                   {{0, 1, 2}, {1, 3, 4}},
                   2,
                   6},
        // a closed cube: no border at all
        BorderCase{"cube",
                   {{0, 0, 0},
                    {10, 0, 0},
                    {10, 10, 0},
                    {0, 10, 0},
                    {0, 0, 10},
                    {10, 0, 10},
                    {10, 10, 10},
                    {0, 10, 10}},
                   {{0, 2, 1},
                    {0, 3, 2},
                    {4, 5, 6},
                    {4, 6, 7},
                    {0, 1, 5},
                    {0, 5, 4},
                    {1, 2, 6},
                    {1, 6, 5},
                    {2, 3, 7},
                    {2, 7, 6},
                    {3, 0, 4},
                    {3, 4, 7}},
                   0,
                   0}),
    [](auto const& info) { return std::string(info.param.what); });

// A surface that lost its last triangle has an empty border, and that border is up to date: asking again
// does not trace again.
TEST(SurfaceBorders, AnEmptySurfaceHasAnEmptyValidBorder)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{0, 1, 2}});
    mesh.RemoveTriangle(mesh.AddTriangle(p[0], p[2], p[3], 1));
    ASSERT_EQ(mesh.GetNumSurfaces(), 2u);
    ASSERT_EQ(mesh.GetSurface(1)->GetNumTriangles(), 0u);
    MStlSurfaceBorder& empty = Border(mesh, 1);
    EXPECT_EQ(empty.GetNumContours(), 0u);
    EXPECT_TRUE(empty.GetValidityBit().IsValid());
}

TEST(SurfaceBorders, AdjacentSurfacesLinkTheirSharedEdges)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{0, 1, 2}});
    AddMesh(mesh, {}, {});
    mesh.AddTriangle(p[0], p[2], p[3], 1);
    mesh.ValidateSurfaceBorders(true);
    MStlSurfaceBorder& a = mesh.GetSurface(0)->GetBorder();
    MStlSurfaceBorder& b = mesh.GetSurface(1)->GetBorder();
    MStlSurfaceBorderPoint* onA = a.FindPoint(p[2]); // edge 2 -> 0 in surface 0
    ASSERT_NE(onA, nullptr);
    ASSERT_EQ(onA->GetNext()->GetStlPoint(), p[0]);
    MStlSurfaceBorderPoint* link = onA->GetLinkEdge();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetContour()->GetBorder(), &b);
    EXPECT_TRUE(onA->IsOppositeOf(link));
    EXPECT_EQ(link->GetLinkEdge(), onA);
    EXPECT_FALSE(a.IsCompletelySurrounded());
    // The link changes at both ends of the shared edge: those are breakpoints.
    EXPECT_TRUE(onA->IsBreakpoint());
    EXPECT_TRUE(onA->GetNext()->IsBreakpoint());
}

// A curve of its own border (not topological) that runs along the shared edge both ways, its points
// listed on the mesh points before the surfaces' border points, neither becomes a partner nor moves the
// pairing of the surfaces' points.
TEST(SurfaceBorders, ACurveAlongTheSharedEdgeTakesNoPartInTheLinks)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{0, 1, 2}});
    AddMesh(mesh, {}, {});
    MStlSurfaceBorder curves(&mesh);
    MStlSurfaceBorderContour* curve = curves.AddContour(nullptr);
    MStlSurfaceBorderPoint* c2 = curve->InsertPointAtEnd(p[2]);
    MStlSurfaceBorderPoint* c0 = curve->InsertPointAtEnd(p[0]);
    mesh.AddTriangle(p[0], p[2], p[3], 1);
    mesh.ValidateSurfaceBorders(true);
    MStlSurfaceBorderPoint* onA = mesh.GetSurface(0)->GetBorder().FindPoint(p[2]); // edge 2 -> 0
    MStlSurfaceBorderPoint* onB = mesh.GetSurface(1)->GetBorder().FindPoint(p[0]); // edge 0 -> 2
    ASSERT_NE(onA, nullptr);
    ASSERT_NE(onB, nullptr);
    ASSERT_EQ(onB->GetNext()->GetStlPoint(), p[2]);
    EXPECT_EQ(onA->GetLinkEdge(), onB);
    EXPECT_EQ(onB->GetLinkEdge(), onA);
    EXPECT_EQ(c2->GetLinkEdge(), nullptr);
    EXPECT_EQ(c0->GetLinkEdge(), nullptr);
}

// Asking for a link edge brings the other surfaces' borders up to date first: a neighbour added after the
// last trace is found.
TEST(SurfaceBorders, ALinkEdgeIsAskedOfUpToDateNeighbours)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{0, 1, 2}});
    AddMesh(mesh, {}, {});
    mesh.ValidateSurfaceBorders(true);
    MStlSurfaceBorderPoint* onA = mesh.GetSurface(0)->GetBorder().FindPoint(p[2]);
    ASSERT_NE(onA, nullptr);
    mesh.AddTriangle(p[0], p[2], p[3], 1);
    ASSERT_EQ(mesh.GetSurface(0)->GetBorder().FindPoint(p[2]), onA); // surface 0 is not traced again
    MStlSurfaceBorderPoint* link = onA->GetLinkEdge();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetContour()->GetBorder(), &mesh.GetSurface(1)->GetBorder());
    EXPECT_TRUE(onA->IsOppositeOf(link));
}

// Editing the points of one side of a shared edge makes the links on both sides be computed again: a new
// point on each side pairs the halves of the edge, taking them off pairs the whole edge again, and a
// moved point gains or loses its partner. `UpdateAllLinkEdges` recomputes links that nothing marked out
// of date.
TEST(SurfaceBorders, EditingThePointsOfASharedEdgeRenewsTheLinksOnBothSides)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 0}}, {{0, 1, 2}});
    AddMesh(mesh, {}, {});
    mesh.AddTriangle(p[0], p[2], p[3], 1);
    mesh.ValidateSurfaceBorders(true);
    MStlSurfaceBorder& first = mesh.GetSurface(0)->GetBorder();
    MStlSurfaceBorder& second = mesh.GetSurface(1)->GetBorder();
    MStlSurfaceBorderPoint* onA = first.FindPoint(p[2]);  // 2 -> 0
    MStlSurfaceBorderPoint* onB = second.FindPoint(p[0]); // 0 -> 2
    ASSERT_NE(onA, nullptr);
    ASSERT_NE(onB, nullptr);
    ASSERT_EQ(onA->GetLinkEdge(), onB);

    MStlSurfaceBorderPoint* x = first.InsertPoint(p[4], onA, false); // 2 -> 4 -> 0
    EXPECT_EQ(x->GetLinkEdge(), nullptr);
    EXPECT_EQ(onA->GetLinkEdge(), nullptr);
    MStlSurfaceBorderPoint* y = second.InsertPoint(p[4], onB, false); // 0 -> 4 -> 2
    EXPECT_EQ(x->GetLinkEdge(), onB);
    EXPECT_EQ(onA->GetLinkEdge(), y);

    second.RemovePoint(y, true); // 0 -> 2 again on the second side
    EXPECT_EQ(x->GetLinkEdge(), nullptr);
    EXPECT_EQ(onA->GetLinkEdge(), nullptr);
    first.RemovePoint(x, true); // and on the first
    EXPECT_EQ(onA->GetLinkEdge(), onB);

    onB->ChangeStlPoint(p[1]); // the point alone: nothing is marked
    first.UpdateAllLinkEdges();
    EXPECT_EQ(onA->GetLinkEdge(), nullptr);
    second.ChangeStlPointOfPoint(onB, p[0]);
    EXPECT_EQ(onA->GetLinkEdge(), onB);
    EXPECT_EQ(mesh.GetSurface(0)->GetBorder().GetNumPoints(), 3u);
}

TEST(SurfaceBorders, InstantUpdateFollowsAddedAndRemovedTriangles)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{0, 1, 2}});
    MStlSurfaceBorder& border = Border(mesh);
    border.EnableInstantUpdate(true);
    auto* added = mesh.AddTriangle(p[0], p[2], p[3], 0ul);
    EXPECT_TRUE(border.GetValidityBit().IsValid());
    ASSERT_EQ(border.GetNumContours(), 1u);
    EXPECT_EQ(border.GetFirstContour()->GetNumPoints(), 4u);
    mesh.RemoveTriangle(added);
    EXPECT_TRUE(border.GetValidityBit().IsValid());
    EXPECT_EQ(border.GetFirstContour()->GetNumPoints(), 3u);
    border.EnableInstantUpdate(false);
    mesh.AddTriangle(p[0], p[2], p[3], 0ul);
    EXPECT_FALSE(border.GetValidityBit().IsValid());
}

// The patches find their run of points in whichever contour holds it, not only in the first one.
TEST(SurfaceBorders, InstantUpdatePatchesTheContourThatHoldsTheEdge)
{
    MStlBase mesh;
    auto p = AddMesh(mesh,
                     {{0, 0, 0},
                      {10, 0, 0},
                      {10, 10, 0},
                      {0, 10, 0},
                      {100, 0, 0},
                      {110, 0, 0},
                      {110, 10, 0},
                      {100, 10, 0}},
                     {{0, 1, 2}, {4, 5, 6}});
    MStlSurfaceBorder& border = Border(mesh);
    ASSERT_EQ(border.GetNumContours(), 2u);
    MStlSurfaceBorderContour* second = border.GetFirstContour()->GetNextContour();
    ASSERT_NE(second->FindPoint(p[4]), nullptr);
    border.EnableInstantUpdate(true);
    auto* added = mesh.AddTriangle(p[4], p[6], p[7], 0ul);
    EXPECT_TRUE(border.GetValidityBit().IsValid());
    EXPECT_EQ(border.GetFirstContour()->GetNumPoints(), 3u);
    EXPECT_EQ(second->GetNumPoints(), 4u);
    EXPECT_TRUE(ContourIsConsistent(second));
    mesh.RemoveTriangle(added);
    EXPECT_TRUE(border.GetValidityBit().IsValid());
    EXPECT_EQ(second->GetNumPoints(), 3u);
    border.EnableInstantUpdate(false);
}

TEST(SurfaceList, ReplaceWithoutDroppingMovesEveryBorderPointAndInsertionGoesBothWays)
{
    MStlBase mesh;
    auto& list = mesh.GetPointList();
    MStlPoint* a = list.AddPoint(0, 0, 0, true);
    MStlPoint* b = list.AddPoint(10, 0, 0, true);
    MStlPoint* c = list.AddPoint(10, 10, 0, true);
    MStlPoint* d = list.AddPoint(0, 10, 0, true);
    MStlPoint* m = list.AddPoint(5, 0, 0, true);
    MStlSurfaceBorder border(&mesh);
    MStlSurfaceBorderContour* forward = border.AddContour(nullptr);
    for (MStlPoint* q : {a, b, c})
        forward->InsertPointAtEnd(q);
    MStlSurfaceBorderContour* backward = border.AddContour(nullptr);
    for (MStlPoint* q : {b, a, d})
        backward->InsertPointAtEnd(q);
    MStlSurfaceList* main = mesh.GetMainFeature();
    // Between a and b in either direction.
    main->InsertPointBetweenPointsOfCurves(m, a, b);
    EXPECT_EQ(ContourPoints(forward), (std::vector<MStlPoint*>{a, m, b, c}));
    EXPECT_EQ(ContourPoints(backward), (std::vector<MStlPoint*>{b, m, a, d}));
    // Not dropping: both border points on m move onto b, even next to a point on b.
    main->ReplacePointByPoint(m, b, false);
    EXPECT_EQ(ContourPoints(forward), (std::vector<MStlPoint*>{a, b, b, c}));
    EXPECT_EQ(ContourPoints(backward), (std::vector<MStlPoint*>{b, b, a, d}));
    EXPECT_EQ(m->GetCurveInfo(), nullptr);
    // Onto a point without curve information: it gets one.
    MStlPoint* e = list.AddPoint(20, 20, 0, true);
    main->ReplacePointByPoint(c, e, false);
    EXPECT_EQ(ContourPoints(forward), (std::vector<MStlPoint*>{a, b, b, e}));
    ASSERT_NE(e->GetCurveInfo(), nullptr);
    EXPECT_EQ(e->GetCurveInfo()->GetCount(), 1u);
    EXPECT_TRUE(ContourIsConsistent(forward));
    EXPECT_TRUE(ContourIsConsistent(backward));
}

TEST(SurfaceList, BordersOfEverySurfaceAreClearedAndRecalculatedEvenWhenValid)
{
    MStlBase mesh;
    AddMesh(mesh, {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}}, {{0, 1, 2}}, 0);
    MStlFeature* sub = mesh.GetMainFeature()->AddNewFeature();
    MStlSurface* inner = sub->AddNewSurface(nullptr);
    MStlPoint* p = mesh.GetPointList().AddPoint(5000, 0, 0, true);
    MStlPoint* q = mesh.GetPointList().AddPoint(6000, 0, 0, true);
    MStlPoint* r = mesh.GetPointList().AddPoint(5000, 1000, 0, true);
    mesh.AddTriangle(p, q, r, inner);
    std::vector<MStlSurface*> const surfaces{mesh.GetSurface(0), inner};
    for (MStlSurface* s : surfaces)
        s->UpdateSurface(true);
    mesh.GetMainFeature()->ClearAllSurfaceBorders();
    for (MStlSurface* s : surfaces)
        EXPECT_EQ(s->GetBorder().GetNumContours(), 0u);
    for (MStlSurface* s : surfaces)
        s->GetBorder().GetValidityBit().SetValidated();
    mesh.GetMainFeature()->CalculateAllSurfaceBorders();
    for (MStlSurface* s : surfaces)
    {
        ASSERT_EQ(s->GetBorder().GetNumContours(), 1u);
        EXPECT_EQ(s->GetBorder().GetFirstContour()->GetNumPoints(), 3u);
    }
    EXPECT_TRUE(mesh.GetMainFeature()->CheckTrianglePositions());
    // Dividing a mesh without surfaces does nothing.
    MStlBase bare;
    DivideStlInSurfaces(&bare, false, 10.0f);
    EXPECT_EQ(bare.GetMainFeature()->GetNumSurfaces(true), 0u);
}

TEST(SurfaceList, ReplacePointDropsDegenerateAndInsertsBetween)
{
    MStlBase mesh;
    MStlPoint* a = mesh.GetPointList().AddPoint(0, 0, 0, true);
    MStlPoint* b = mesh.GetPointList().AddPoint(10, 0, 0, true);
    MStlPoint* c = mesh.GetPointList().AddPoint(10, 10, 0, true);
    MStlPoint* m = mesh.GetPointList().AddPoint(5, 0, 0, true);
    MStlSurfaceBorder border(&mesh);
    MStlSurfaceBorderContour* contour = border.AddContour(nullptr);
    contour->InsertPointAtEnd(a);
    contour->InsertPointAtEnd(b);
    contour->InsertPointAtEnd(c);
    mesh.GetMainFeature()->InsertPointBetweenPointsOfCurves(m, a, b);
    EXPECT_EQ(ContourPoints(contour), (std::vector<MStlPoint*>{a, m, b, c}));
    mesh.GetMainFeature()->ReplacePointByPoint(m, b, true);
    EXPECT_EQ(ContourPoints(contour), (std::vector<MStlPoint*>{a, b, c}));
    mesh.GetMainFeature()->ReplacePointByPoint(m, b, true); // m has no curve info any more
    EXPECT_EQ(contour->GetNumPoints(), 3u);
    EXPECT_TRUE(ContourIsConsistent(contour));
    contour->SetIsClosed(false);
    mesh.GetMainFeature()->InsertPointBetweenPointsOfCurves(m, c, a); // across the open gap: nothing
    EXPECT_EQ(contour->GetNumPoints(), 3u);
}

// Dropping also takes the point whose predecessor lies on the kept point; insertion crosses the closing edge
// of a closed contour; clearing the surface list empties the bad-edge border.
TEST(SurfaceList, DropsByThePredecessorInsertsAcrossTheClosingEdgeAndClearsTheBadEdges)
{
    MStlBase mesh;
    MStlPoint* a = mesh.GetPointList().AddPoint(0, 0, 0, true);
    MStlPoint* b = mesh.GetPointList().AddPoint(10, 0, 0, true);
    MStlPoint* c = mesh.GetPointList().AddPoint(10, 10, 0, true);
    MStlPoint* m = mesh.GetPointList().AddPoint(5, 0, 0, true);
    MStlPoint* p = mesh.GetPointList().AddPoint(0, 5, 0, true);
    MStlSurfaceBorder border(&mesh);
    MStlSurfaceBorderContour* dropped = border.AddContour(nullptr);
    for (MStlPoint* q : {b, m, c})
        dropped->InsertPointAtEnd(q);
    mesh.GetMainFeature()->ReplacePointByPoint(m, b, true);
    EXPECT_EQ(ContourPoints(dropped), (std::vector<MStlPoint*>{b, c}));
    MStlSurfaceBorderContour* closed = border.AddContour(nullptr);
    for (MStlPoint* q : {b, c, a})
        closed->InsertPointAtEnd(q);
    ASSERT_TRUE(closed->IsClosed());
    mesh.GetMainFeature()->InsertPointBetweenPointsOfCurves(p, a, b);
    EXPECT_EQ(ContourPoints(closed), (std::vector<MStlPoint*>{b, c, a, p}));

    MStlBase open;
    AddMesh(open, {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}}, {{0, 1, 2}});
    ASSERT_GT(open.GetMainFeature()->GetBorderBadEdges(true)->GetNumContours(), 0u);
    open.GetMainFeature()->ClearSurfaceList();
    EXPECT_EQ(open.GetMainFeature()->GetBorderBadEdges(false)->GetNumContours(), 0u);
}

TEST(SurfaceBorders, InsertIntoBothSidesAndOrderByEdges)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 0}}, {{0, 1, 2}});
    mesh.AddTriangle(p[0], p[2], p[3], 1ul);
    mesh.ValidateSurfaceBorders(true);
    MStlSurfaceBorder& a = mesh.GetSurface(0)->GetBorder();
    MStlSurfaceBorderPoint* onA = a.FindPoint(p[2]); // the shared edge 2 -> 0
    a.InsertPoint(p[4], onA, true);
    EXPECT_EQ(a.GetNumPoints(), 4u);
    EXPECT_EQ(mesh.GetSurface(1)->GetBorder().GetNumPoints(), 4u); // the other side gained the point too
    MStlSurfaceBorderPoint const* found = nullptr;
    EXPECT_TRUE(PointOnBorder(found, &mesh.GetSurface(1)->GetBorder(), p[4]));
    MStlSurfaceBorder loose(&mesh);
    MStlSurfaceBorderContour* small = loose.AddContour(nullptr);
    small->InsertPointAtEnd(p[0]);
    MStlSurfaceBorderContour* big = loose.AddContour(nullptr);
    for (int i = 0; i < 3; ++i)
        big->InsertPointAtEnd(p[i]);
    loose.OrderContoursWrtNrOfEdges();
    EXPECT_EQ(loose.GetFirstContour(), big);
    EXPECT_EQ(loose.GetLastContour(), small);
    EXPECT_EQ(small->GetNextContour(), nullptr);
}

TEST(SurfaceBorders, FourSurfacesOnOneEdgePairInCurveInfoOrder)
{
    MStlBase mesh;
    // Edge A(0) - B(1) carries four triangles of four surfaces: two run A -> B, two B -> A.
    auto p =
        AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {5, 10, 0}, {5, -10, 0}, {5, 0, 10}, {5, 0, -10}}, {{0, 1, 2}});
    mesh.AddTriangle(p[1], p[0], p[3], 1ul);
    mesh.AddTriangle(p[0], p[1], p[4], 2ul);
    mesh.AddTriangle(p[1], p[0], p[5], 3ul);
    mesh.ValidateSurfaceBorders(true);
    auto along = [&](unsigned long s, MStlPoint* from) {
        MStlSurfaceBorderPoint* b = mesh.GetSurface(s)->GetBorder().FindPoint(from);
        return b;
    };
    MStlSurfaceBorderPoint* a0 = along(0, p[0]);
    MStlSurfaceBorderPoint* b1 = along(1, p[1]);
    ASSERT_EQ(a0->GetNext()->GetStlPoint(), p[1]);
    ASSERT_EQ(b1->GetNext()->GetStlPoint(), p[0]);
    EXPECT_EQ(a0->GetLinkEdge(), b1);
    EXPECT_EQ(along(2, p[0])->GetLinkEdge(), along(3, p[1]));
}

// A 4 x 4 sheet of squares with two holes that touch at one corner: the trace of one rim passes that corner
// twice, and the loop between the two visits becomes a contour of its own; with triangular holes, a loop of
// three points.
TEST(SurfaceBorders, BorderTouchingItselfIsSplitAtTheReturningPoint)
{
    for (bool const triangular : {false, true})
    {
        MStlBase mesh;
        auto const p = AddSheetWithTwoHolesTouchingAtACorner(mesh, triangular);
        MStlSurfaceBorder& border = Border(mesh);
        ASSERT_EQ(border.GetNumContours(), 3u) << triangular;
        EXPECT_EQ(border.GetNumTruncatedWalks(), 0u);
        std::vector<unsigned long> sizes;
        int throughX = 0;
        for (auto* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            EXPECT_TRUE(c->IsClosed());
            EXPECT_TRUE(ContourIsConsistent(c));
            auto const points = ContourPoints(c);
            sizes.push_back(points.size());
            throughX += static_cast<int>(std::count(points.begin(), points.end(), p[SheetPoint(2, 2)]));
        }
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(sizes, triangular ? (std::vector<unsigned long>{3, 3, 16})
                                    : (std::vector<unsigned long>{4, 4, 16}));
        EXPECT_EQ(throughX, 2) << triangular; // once on each hole's rim
    }
}

// A fan around the centre of a square with one triangle missing: the triangle that closes the notch has one
// border edge, so adding it takes the centre off the contour, and removing it puts the centre back between
// the two corners of that edge.
TEST(SurfaceBorders, InstantUpdateOfATriangleWithOneBorderEdge)
{
    MStlBase mesh;
    auto p = AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 0}},
                     {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}});
    MStlSurfaceBorder& border = Border(mesh);
    DirectedEdges const notched = {
        {{p[0], p[1]}, 1}, {{p[1], p[2]}, 1}, {{p[2], p[3]}, 1}, {{p[3], p[4]}, 1}, {{p[4], p[0]}, 1}};
    ASSERT_EQ(ContourEdges(border), notched);
    border.EnableInstantUpdate(true);
    auto* closing = mesh.AddTriangle(p[3], p[0], p[4], 0ul);
    EXPECT_TRUE(border.GetValidityBit().IsValid());
    ASSERT_EQ(border.GetNumContours(), 1u);
    EXPECT_EQ(ContourEdges(border),
              (DirectedEdges{{{p[0], p[1]}, 1}, {{p[1], p[2]}, 1}, {{p[2], p[3]}, 1}, {{p[3], p[0]}, 1}}));
    EXPECT_TRUE(ContourIsConsistent(border.GetFirstContour()));
    mesh.RemoveTriangle(closing);
    EXPECT_TRUE(border.GetValidityBit().IsValid());
    EXPECT_EQ(ContourEdges(border), notched);
    EXPECT_TRUE(ContourIsConsistent(border.GetFirstContour()));
    border.EnableInstantUpdate(false);
}

// Instant update of triangles with all three edges on the border (a lone triangle) or none (the face that
// closes an open tetrahedron): a contour of its own comes and goes.
TEST(SurfaceBorders, InstantUpdateOfLoneAndHoleFillingTriangles)
{
    MStlBase mesh;
    auto p = AddMesh(mesh,
                     {{0, 0, 0},
                      {10000, 0, 0},
                      {0, 10000, 0},
                      {0, 0, 10000},
                      {90000, 0, 0},
                      {99000, 0, 0},
                      {90000, 9000, 0}},
                     {{0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
    MStlSurfaceBorder& border = Border(mesh);
    ASSERT_EQ(border.GetNumContours(), 1u); // the rim of the missing bottom
    ASSERT_EQ(border.GetNumPoints(), 3u);
    border.EnableInstantUpdate(true);

    auto* lone = mesh.AddTriangle(p[4], p[5], p[6], 0ul);
    EXPECT_TRUE(border.GetValidityBit().IsValid());
    ASSERT_EQ(border.GetNumContours(), 2u);
    EXPECT_EQ(ContourPoints(border.GetFirstContour()->GetNextContour()),
              (std::vector<MStlPoint*>{p[4], p[5], p[6]}));
    mesh.RemoveTriangle(lone);
    EXPECT_TRUE(border.GetValidityBit().IsValid());
    ASSERT_EQ(border.GetNumContours(), 1u);

    auto* bottom = mesh.AddTriangle(p[0], p[2], p[1], 0ul);
    EXPECT_TRUE(border.GetValidityBit().IsValid());
    EXPECT_EQ(border.GetNumContours(), 0u);
    mesh.RemoveTriangle(bottom);
    EXPECT_TRUE(border.GetValidityBit().IsValid());
    ASSERT_EQ(border.GetNumContours(), 1u);
    EXPECT_EQ(ContourPoints(border.GetFirstContour()), (std::vector<MStlPoint*>{p[1], p[2], p[0]}));
    EXPECT_TRUE(ContourIsConsistent(border.GetFirstContour()));
    border.EnableInstantUpdate(false);
}
