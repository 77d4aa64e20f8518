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
    set->AddCurve(nullptr);
    EXPECT_EQ(curves->GetNumCurves(false), 1u);
    EXPECT_EQ(curves->GetNumCurves(true), 4u);
    curves->SetAcceptsCurves(false);
    EXPECT_TRUE(curves->AcceptsCurves());
    // Copies into another mesh keep points and names.
    MStlBase other;
    loose->SetName("Line");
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
    for (long x : {0L, 10000L, 20000L})
        line->InsertPointAtEnd(mesh.GetPointList().AddPoint(x, 0, 0, true));
    line->SetIsClosed(false);
    line->ComputeBreakpointInfo();
    MStlSurfaceBorderPoint* p = line->GetFirstPoint();
    EXPECT_TRUE(p->GetStoredBreakpoint());
    EXPECT_FALSE(p->GetNext()->GetStoredBreakpoint());
    EXPECT_TRUE(p->GetNext()->GetNext()->GetStoredBreakpoint());
    MStlFeatureItemCurve* square = mesh.GetCurvesFeature()->AddNewCurve();
    for (Corner const& c : std::vector<Corner>{{0, 0, 5}, {10000, 0, 5}, {10000, 10000, 5}, {0, 10000, 5}})
        square->InsertPointAtEnd(mesh.GetPointList().AddPoint(c[0], c[1], c[2], true));
    square->ComputeBreakpointInfo();
    MStlSurfaceBorderPoint* q = square->GetFirstPoint();
    for (int i = 0; i < 4; ++i, q = q->GetNext())
        EXPECT_TRUE(q->GetStoredBreakpoint()) << i;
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
    auto* joined = static_cast<MStlFeatureItemCurve*>(set->GetFirstContour());
    EXPECT_EQ(ContourPoints(joined), (std::vector<MStlPoint*>{a, b, c}));
    EXPECT_FALSE(joined->IsClosed());
    set->ConcatenateCurve(open({c, a}), false);
    EXPECT_TRUE(joined->IsClosed());
    EXPECT_EQ(joined->GetNumPoints(), 3u);
    EXPECT_EQ(set->GetNumContours(), 1u);
}
