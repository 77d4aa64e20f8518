/*
 * Checks how the curves and curve sets of a mesh are created, copied, joined and named, where
 * breakpoints fall, and that changes mark the mesh's curves field as no longer valid. A curve sits
 * directly in the curves feature or inside a set, and a set stores copies, so the curve passed in
 * stays where it was. The validity tests mark the field validated, make a change and expect the
 * mark to be gone. The breakpoint tests call ComputeBreakpointInfo first and then read the flags
 * stored in the points.
 */
#include "TopologyTestSupport.h"

#include "triangles/data/topology/MStlFeatureItemCurve.h"

using namespace TopologyTest;

TEST(Curves, FreshCurveChangesMarkTheCurvesField)
{
    MStlBase mesh;
    MValidityBit bit(mesh.GetValidity()._IndexToPtr(MStlValidity::Curves));
    MStlFeatureItemCurve* curve = mesh.GetCurvesFeature()->AddNewCurve();
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(curve->IsClosed());
    EXPECT_STREQ(curve->GetName(), "Curve");
    bit.SetValidated();
    curve->SetIsClosed(false);
    EXPECT_FALSE(bit.IsValid());
    // Validated again, so that the next check shows the effect of the insertion and not of the
    // change before it.
    bit.SetValidated();
    curve->InsertPointAtEnd(mesh.GetPointList().AddPoint(0, 0, 0, true));
    EXPECT_FALSE(bit.IsValid());
    EXPECT_EQ(mesh.GetMainFeature()->AddNewCurve(), nullptr); // the main feature takes no curves
}

TEST(Curves, SetsCopyCurvesAndCountThemRecursively)
{
    MStlBase mesh;
    MStlFeature* curves = mesh.GetCurvesFeature();
    MStlFeatureItemCurve* loose = curves->AddNewCurve();
    loose->InsertPointAtEnd(mesh.GetPointList().AddPoint(0, 0, 0, true));
    MStlFeatureItemCurveSet* set = curves->AddNewCurveSet();
    EXPECT_STREQ(set->GetName(), "Curve Set");
    MStlFeatureItemCurve* copy = set->AddCurve(loose);
    EXPECT_NE(copy, loose);
    EXPECT_EQ(copy->GetNumPoints(), 1u);
    EXPECT_EQ(loose->GetParentFeature(), curves);
    EXPECT_EQ(copy->GetParentCurveSet(), set);
    EXPECT_STREQ(copy->GetName(), "Curve");
    MStlFeatureItemCurve* sibling = copy->AddNewCurveToParent();
    EXPECT_EQ(sibling->GetParentCurveSet(), set);
    // Adding null still adds a curve. It is the set's third, after the copy and its sibling, so
    // the recursive count below is 1 loose + 3 in the set = 4.
    set->AddCurve(nullptr);
    EXPECT_EQ(curves->GetNumCurves(false), 1u);
    EXPECT_EQ(curves->GetNumCurves(true), 4u);
    curves->SetAcceptsCurves(false);
    EXPECT_TRUE(curves->AcceptsCurves());
    // Copies into another mesh keep points and names.
    MStlBase other;
    loose->SetName("Line");
    // The copy needs points of the target mesh; if it kept those of the source, it would refer
    // into a mesh it does not belong to.
    MStlFeatureItemCurve* moved = other.GetCurvesFeature()->CopyCurve(loose, false);
    ASSERT_NE(moved, nullptr);
    EXPECT_STREQ(moved->GetName(), "Line");
    EXPECT_EQ(moved->GetFirstPoint()->GetStlPoint()->GetStl(), &other);
    MStlFeatureItemCurveSet* movedSet = other.GetCurvesFeature()->CopyCurveSet(set, false);
    EXPECT_EQ(movedSet->GetNumContours(), 3u);
}

TEST(Curves, BreakpointsFromTurnsAndEnds)
{
    MStlBase mesh;
    MStlFeatureItemCurve* line = mesh.GetCurvesFeature()->AddNewCurve();
    // The ends of an open curve are breakpoints without any turn, while the middle point of a
    // straight run is not.
    for (long x : {0L, 10000L, 20000L})
        line->InsertPointAtEnd(mesh.GetPointList().AddPoint(x, 0, 0, true));
    line->SetIsClosed(false);
    line->ComputeBreakpointInfo();
    MStlSurfaceBorderPoint* p = line->GetFirstPoint();
    EXPECT_TRUE(p->GetStoredBreakpoint());
    EXPECT_FALSE(p->GetNext()->GetStoredBreakpoint());
    EXPECT_TRUE(p->GetNext()->GetNext()->GetStoredBreakpoint());
    MStlFeatureItemCurve* square = mesh.GetCurvesFeature()->AddNewCurve();
    // The curve stays closed, so the first and last corner also have two segments each, and all
    // four corners turn by 90 degrees.
    for (Corner const& c : std::vector<Corner>{{0, 0, 5}, {10000, 0, 5}, {10000, 10000, 5}, {0, 10000, 5}})
        square->InsertPointAtEnd(mesh.GetPointList().AddPoint(c[0], c[1], c[2], true));
    square->ComputeBreakpointInfo();
    MStlSurfaceBorderPoint* q = square->GetFirstPoint();
    for (int i = 0; i < 4; ++i, q = q->GetNext())
        EXPECT_TRUE(q->GetStoredBreakpoint()) << i;
}

// The turn is measured between unit directions, whatever the lengths of the segments; on a closed curve
// the first and the last point are judged by their turns like every other point.
TEST(Curves, BreakpointsOfShortSegmentsAndOfTheEndsOfAClosedCurve)
{
    MStlBase mesh;
    MStlFeatureItemCurve* shortLine = mesh.GetCurvesFeature()->AddNewCurve();
    for (long x : {0L, 1000L, 2000L}) // a tenth of a millimetre apart
        shortLine->InsertPointAtEnd(mesh.GetPointList().AddPoint(x, 0, 0, true));
    shortLine->SetIsClosed(false);
    shortLine->ComputeBreakpointInfo();
    // Both segments run along x, so their unit directions are equal. A product of the raw
    // directions would change with length: 1000 * 1000 here against 10000 * 10000 in the line of
    // the test above.
    EXPECT_FALSE(shortLine->GetFirstPoint()->GetNext()->GetStoredBreakpoint());

    // A closed square that starts in the middle of a side and ends at a corner.
    MStlFeatureItemCurve* square = mesh.GetCurvesFeature()->AddNewCurve();
    for (Corner const& c :
         std::vector<Corner>{{5000, 0, 7}, {10000, 0, 7}, {10000, 10000, 7}, {0, 10000, 7}, {0, 0, 7}})
        square->InsertPointAtEnd(mesh.GetPointList().AddPoint(c[0], c[1], c[2], true));
    ASSERT_TRUE(square->IsClosed());
    square->ComputeBreakpointInfo();
    // The closing segment comes from (0, 0) and runs straight on through (5000, 0) to (10000, 0),
    // so there is no turn here. The last point, (0, 0), turns from the y direction into x.
    EXPECT_FALSE(square->GetFirstPoint()->GetStoredBreakpoint());
    EXPECT_TRUE(square->GetLastPoint()->GetStoredBreakpoint());
}

TEST(Curves, ConcatenationJoinsOpenEndsAndCloses)
{
    MStlBase mesh;
    auto& list = mesh.GetPointList();
    MStlPoint* a = list.AddPoint(0, 0, 0, true);
    MStlPoint* b = list.AddPoint(10, 0, 0, true);
    MStlPoint* c = list.AddPoint(10, 10, 0, true);
    MStlFeature* curves = mesh.GetCurvesFeature();
    auto open = [&](std::vector<MStlPoint*> const& pts) {
        MStlFeatureItemCurve* k = curves->AddNewCurve();
        for (MStlPoint* p : pts)
            k->InsertPointAtEnd(p);
        k->SetIsClosed(false);
        return k;
    };
    MStlFeatureItemCurveSet* set = curves->AddNewCurveSet();
    set->ConcatenateCurve(open({a, b}), false); // joins nothing: copied
    ASSERT_EQ(set->GetNumContours(), 1u);
    set->ConcatenateCurve(open({b, c}), false);
    // This pointer is still good after the next join, because joining extends the set's curve in
    // place.
    auto* joined = static_cast<MStlFeatureItemCurve*>(set->GetFirstContour());
    EXPECT_EQ(ContourPoints(joined), (std::vector<MStlPoint*>{a, b, c}));
    EXPECT_FALSE(joined->IsClosed());
    // Both ends match: c is the last point and a the first. The curve closes without taking a
    // second a and so keeps three points.
    set->ConcatenateCurve(open({c, a}), false);
    EXPECT_TRUE(joined->IsClosed());
    EXPECT_EQ(joined->GetNumPoints(), 3u);
    EXPECT_EQ(set->GetNumContours(), 1u);
}

TEST(Curves, EveryPointOperationMarksTheCurvesField)
{
    using Operation = void (*)(MStlBase&, MStlFeatureItemCurve&);
    struct Row
    {
        char const* what;
        Operation change;
    };
    std::vector<Row> const rows{
        {"point at the front",
         [](MStlBase& m, MStlFeatureItemCurve& k) {
             k.InsertPointAtFront(m.GetPointList().AddPoint(9, 9, 9, true));
         }},
        {"point after another",
         [](MStlBase& m, MStlFeatureItemCurve& k) {
             k.InsertPoint(m.GetPointList().AddPoint(9, 9, 9, true), k.GetFirstPoint(), false);
         }},
        {"point removed",
         [](MStlBase&, MStlFeatureItemCurve& k) { k.RemovePoint(k.GetFirstPoint()->GetNext(), true); }},
        {"order inverted", [](MStlBase&, MStlFeatureItemCurve& k) { k.InvertPointOrder(); }},
        {"cleared", [](MStlBase&, MStlFeatureItemCurve& k) { k.Clear(); }},
        {"assigned a contour",
         [](MStlBase& m, MStlFeatureItemCurve& k) {
             MStlFeatureItemCurve* other = m.GetCurvesFeature()->AddNewCurve();
             other->InsertPointAtEnd(m.GetPointList().AddPoint(7, 7, 7, true));
             // The cast picks the assignment from a plain contour; assigning from a curve would
             // take the name along as well.
             k = static_cast<MStlSurfaceBorderContour const&>(*other);
         }},
    };
    // Each row gets its own mesh and curve, since an operation such as clearing would leave the
    // next row nothing to work on.
    for (Row const& row : rows)
    {
        MStlBase mesh;
        MStlFeatureItemCurve* curve = mesh.GetCurvesFeature()->AddNewCurve();
        for (long x : {0L, 100L, 200L})
            curve->InsertPointAtEnd(mesh.GetPointList().AddPoint(x, 0, 0, true));
        MValidityBit bit(mesh.GetValidity()._IndexToPtr(MStlValidity::Curves));
        // This has to follow the three insertions above, which mark the field themselves.
        bit.SetValidated();
        row.change(mesh, *curve);
        EXPECT_FALSE(bit.IsValid()) << row.what;
    }
}

TEST(Curves, StraightPointIsABreakpointWhereExactlyOneOfItsSegmentsIsATriangleEdge)
{
    // An open straight curve p0 .. p3 along x; triangles on its first segment, on its second, or on both,
    // running the segment as the curve does or the other way (an edge either way counts).
    struct Row
    {
        char const* what;
        bool onFirst, onSecond;
        // Expected flags of the two inner points; the end points p0 and p3 are breakpoints in
        // every row.
        bool p1, p2;
        bool backward = false;
    };
    // With a triangle on the first segment only, p1 has one triangle edge beside it and is a
    // breakpoint, while p2 has none and is not. With triangles on both, p1 has two and is not, but
    // p2 has one, because no row puts a triangle on the segment from p2 to p3.
    for (Row const& row : {Row{"no triangle edge", false, false, false, false},
                           Row{"only the first segment", true, false, true, false},
                           Row{"only the second segment", false, true, true, true},
                           Row{"first and second", true, true, false, true},
                           Row{"only the first segment, run backward", true, false, true, false, true},
                           Row{"first and second, run backward", true, true, false, true, true}})
    {
        MStlBase mesh;
        std::vector<std::array<int, 3>> triangles;
        if (row.onFirst)
            triangles.push_back(row.backward ? std::array<int, 3>{1, 0, 4} : std::array<int, 3>{0, 1, 4});
        if (row.onSecond)
            triangles.push_back(row.backward ? std::array<int, 3>{2, 1, 5} : std::array<int, 3>{1, 2, 5});
        std::vector<MStlPoint*> const p = AddMesh(
            mesh, {{0, 0, 0}, {10000, 0, 0}, {20000, 0, 0}, {30000, 0, 0}, {0, 10000, 0}, {10000, 10000, 0}},
            triangles);
        MStlFeatureItemCurve* curve = mesh.GetCurvesFeature()->AddNewCurve();
        // The curve runs through the very points the triangles use, so its segments can coincide
        // with their edges. Points 4 and 5 serve only as third corners.
        for (int i = 0; i < 4; ++i)
            curve->InsertPointAtEnd(p[i]);
        curve->SetIsClosed(false);
        curve->ComputeBreakpointInfo();
        MStlSurfaceBorderPoint* q = curve->GetFirstPoint();
        EXPECT_TRUE(q->GetStoredBreakpoint()) << row.what;
        EXPECT_EQ(q->GetNext()->GetStoredBreakpoint(), row.p1) << row.what;
        EXPECT_EQ(q->GetNext()->GetNext()->GetStoredBreakpoint(), row.p2) << row.what;
        // The links run round even on an open curve, so the point before the first is the last,
        // p3.
        EXPECT_TRUE(q->GetPrevious()->GetStoredBreakpoint()) << row.what;
    }
}

TEST(Curves, SetCopiesASurfaceBorderContourAndNamesCopiesOfSets)
{
    MStlBase mesh;
    AddMesh(mesh, {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}}, {{0, 1, 2}});
    MStlSurface* surface = mesh.GetMainSurface();
    surface->UpdateSurface(true);
    MStlSurfaceBorderContour* rim = surface->GetBorder().GetFirstContour();
    ASSERT_NE(rim, nullptr);
    ASSERT_EQ(rim->GetNumPoints(), 3u);

    MStlFeature* curves = mesh.GetCurvesFeature();
    MStlFeatureItemCurveSet* set = curves->AddNewCurveSet();
    auto* copy = static_cast<MStlFeatureItemCurve*>(set->AddContour(rim));
    EXPECT_NE(copy, rim);
    EXPECT_EQ(ContourPoints(copy), ContourPoints(rim));
    // The copy of a surface's contour belongs to the feature that holds the surface; the contour stays.
    EXPECT_EQ(copy->GetParentFeature(), surface->GetParentFeature());
    EXPECT_EQ(surface->GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(rim->GetBorder(), &surface->GetBorder());
    MStlFeatureItemCurve* loose = curves->AddNewCurve();
    loose->InsertPointAtEnd(mesh.GetPointList().AddPoint(5, 5, 5, true));
    // This copy has no parent feature, although loose itself sits in the curves feature. It is
    // made while loose is still named Curve, which the last name check relies on.
    EXPECT_EQ(set->AddCurve(loose)->GetParentFeature(), nullptr);

    // A curve assigned from a curve takes its name; from a plain contour it keeps its own.
    loose->SetName("Edge");
    MStlFeatureItemCurve* named = curves->AddNewCurve();
    *named = *loose;
    EXPECT_STREQ(named->GetName(), "Edge");
    EXPECT_EQ(named->GetNumPoints(), 1u);
    MStlFeatureItemCurve* unnamed = curves->AddNewCurve();
    *unnamed = static_cast<MStlSurfaceBorderContour const&>(*loose);
    EXPECT_STREQ(unnamed->GetName(), "Curve");

    // A set assigned from a set: one curve per source curve, each named as its source, and the set's name.
    static_cast<MStlFeatureItemCurve*>(set->GetFirstContour())->SetName("Rim");
    set->SetName("Outline");
    MStlFeatureItemCurveSet* twin = curves->AddNewCurveSet();
    // This curve is there to be replaced: after the assignment twin holds two curves, not three.
    twin->AddContour(nullptr);
    *twin = *set;
    ASSERT_EQ(twin->GetNumContours(), 2u);
    auto* first = static_cast<MStlFeatureItemCurve*>(twin->GetFirstContour());
    EXPECT_STREQ(first->GetName(), "Rim");
    EXPECT_EQ(ContourPoints(first), ContourPoints(rim));
    // The set's second curve was copied before loose was renamed to Edge, so the name passed on is
    // still Curve.
    EXPECT_STREQ(static_cast<MStlFeatureItemCurve*>(first->GetNextContour())->GetName(), "Curve");
    EXPECT_STREQ(twin->GetName(), "Outline");
    EXPECT_EQ(first->GetParentCurveSet(), twin);
}
