/*
 * Checks how MStlCloner copies one MStlBase into another and how source elements are matched to
 * their copies afterwards. Many cases start from ClonerFixture, which fills a source mesh; they
 * build a cloner over a source and a target, set options, run a clone call and compare both
 * meshes. Options come before the clone call they should affect, and the cloner must still be
 * alive when its maps from source to target elements are queried. Surfaces and graphs are looked
 * up through GetTreeCopy, triangles, points and edges through the cloner itself, and a live cloner
 * through the static GetCloner. Other cases reach the same copying through Copy, AddStl and the
 * copy constructor, or start from compact and on-disk meshes.
 */
#include "MeshBuilding.h"
#include "MeshTestSupport.h"

#include "common/progress/IProgressDelegate.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MStlBaseTreeCopy.h"
#include "triangles/data/persistence/MStlCloner.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlFeatureItemCurve.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Corners = std::array<std::array<long, 3>, 3>;

// The surface must hold at least one triangle, because the list head is dereferenced directly. The
// result is the address of the element inside its list node, which is what the cloner's maps take
// as a key.
MStlTriangle* First(MStlSurface* surface)
{
    return &surface->GetTriangleList().GetHead()->element;
}

// Keeps the corners in the triangle's own order, so comparing two results notices swapped corners
// as well as moved ones. The inversion test depends on this.
std::vector<std::array<long, 3>> Corner3(MStlTriangle const& t)
{
    std::vector<std::array<long, 3>> c;
    for (int k = 0; k < 3; ++k)
        c.push_back({t.GetPoint(k)->GetX(), t.GetPoint(k)->GetY(), t.GetPoint(k)->GetZ()});
    return c;
}

// Goes one level deep and keeps list order, so a comparison checks the places of the sub-features
// as well as their names.
std::vector<std::string> FeatureNames(MStlFeature& feature)
{
    std::vector<std::string> names;
    for (MStlFeature* sub : feature.GetFeatureList()._GetItems())
        names.emplace_back(sub->GetName());
    return names;
}

// A source of two surfaces (the second in a named sub-feature), an empty named sub-feature, a curve, a
// curve set and a graph.
struct ClonerFixture : ::testing::Test
{
    MStlBase source;
    MStlBase target;
    // This pointer and graph are set in SetUp and point into source. The tests use them as keys
    // for lookups, so neither is ever an item of the target.
    MStlSurface* inner = nullptr;
    MStlGraph* graph = nullptr;

    // The box is added before anything else, and tests take source.GetSurface(0) as a box surface
    // that differs from inner. Changing the order here changes what those tests look at.
    void SetUp() override
    {
        source.SetName("source");
        MeshBuild::AddBox(source, 0, 0, 0, 10, 10, 10);
        MStlFeature* sub = source.GetMainFeature()->AddNewFeature();
        sub->SetName("sub");
        inner = sub->AddNewSurface();
        inner->SetName("inner");
        // Lies at x from 100 to 110, away from the box that ends at 10, so it shares no corner
        // with it. Passing inner puts the triangle into the sub-feature's surface, which holds
        // just this one.
        source.AddTriangle(100, 0, 0, 110, 0, 0, 100, 10, 0, inner);
        // Comes second, after "sub", so that index 1 shows whether a feature without content is
        // copied or dropped.
        source.GetMainFeature()->AddNewFeature()->SetName("empty");

        MStlFeatureItemCurve* curve = source.GetCurvesFeature()->AddNewCurve();
        curve->SetName("curve");
        curve->SetIsClosed(false);
        for (long x : {0l, 10l})
            curve->InsertPointAtEnd(source.AddPoint(x, 0, 0, false));
        // Only the first of the two points gets values. The last one stays without, so a copy that
        // gave values to every point would be noticed.
        curve->GetFirstPoint()->SetPointValues(0.5, 0.0);
        MStlFeatureItemCurveSet* set = source.GetCurvesFeature()->AddNewCurveSet();
        set->SetName("set");
        // Member c runs along x = c * 10 at z = 5 with y = 0, 10, 20. So "a" lies at x = 0 and "b"
        // at x = 10, with three points each, and their order in the set can be told from the name.
        for (int c = 0; c < 2; ++c)
        {
            MStlFeatureItemCurve* member = set->AddCurve(nullptr);
            member->SetName(c == 0 ? "a" : "b");
            for (long y : {0l, 10l, 20l})
                member->InsertPointAtEnd(source.AddPoint(c * 10, y, 5, false));
        }
        graph = source.GetGraphsFeature()->AddNewGraph();
        graph->SetName("struts");
        // The two edges meet at (10, 10, 10). The first must run from (0, 0, 0) to (10, 10, 10),
        // because the test for merging equal graph lines puts the same line into the target the
        // other way round.
        graph->GetEdgeList().AddEdge(source.AddPoint(0, 0, 0, false), source.AddPoint(10, 10, 10, false));
        graph->GetEdgeList().AddEdge(source.AddPoint(10, 10, 10, false), source.AddPoint(0, 10, 0, false));
    }
};

// Records the scope of every progress started through it (nested ones included).
class ScopeRecorder : public TrevSDK::Common::IProgressDelegate,
                      public std::enable_shared_from_this<ScopeRecorder>
{
public:
    // Ids go into a set, so a scope that starts many times counts once. The cancellable flag is
    // only ever raised, so a single cancellable progress is enough to leave it true.
    void OnProgressStart(TrevSDK::Common::IProgressInfo const& info) override
    {
        // Guards the set and the flag together, in case progresses start on several threads. The
        // test reads both without the lock, after CloneStl has returned.
        std::lock_guard<std::mutex> guard(lock);
        scopes.insert(info.GetProgressId());
        if (info.CanBeCancelled())
            cancellable = true;
    }
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const&) override {}
    // Answering false lets the copy run to its end, so that the later scopes get the chance to
    // start.
    bool IsProgressCancelled() const override { return false; }
    // Handing out the recorder itself makes nested progresses report into the same set.
    // shared_from_this needs an owning shared_ptr, so a recorder has to be created with
    // make_shared and not on the stack.
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const&) override
    {
        return shared_from_this();
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}
    std::mutex lock;
    std::set<std::string> scopes;
    bool cancellable = false;
};
} // namespace

// Uses default options and an empty target, so it shows what a plain full copy must bring along.
// The cloner stays in scope to the end because the last checks ask its maps.
TEST_F(ClonerFixture, CloneStlCopiesTheWholeTree)
{
    MStlCloner cloner(source, target);
    cloner.CloneStl();
    EXPECT_STREQ(target.GetName(), "source");
    EXPECT_EQ(target.GetNumTriangles(), source.GetNumTriangles());
    EXPECT_EQ(MeshBuild::Triangles(target), MeshBuild::Triangles(source));
    // Sub-features keep their names and places, the empty one included.
    EXPECT_EQ(FeatureNames(*target.GetMainFeature()), (std::vector<std::string>{"sub", "empty"}));
    EXPECT_TRUE(target.GetMainFeature()->GetFeature(1)->IsEmpty());
    // With false as second argument the lookup answers null for a surface without a counterpart,
    // as the reset test shows. The assertion therefore has to come before copiedInner is used.
    MStlSurface* copiedInner = cloner.GetTreeCopy()->GetDestination(inner, false);
    ASSERT_NE(copiedInner, nullptr);
    EXPECT_STREQ(copiedInner->GetName(), "inner");
    EXPECT_EQ(copiedInner->GetParentFeature(), target.GetMainFeature()->GetFeature(0));
    // Curves and curve sets with their points, values and flags.
    ASSERT_EQ(target.GetCurvesFeature()->GetNumCurves(false), 1u);
    MStlFeatureItemCurve* curve = target.GetCurvesFeature()->GetCurve(0);
    EXPECT_STREQ(curve->GetName(), "curve");
    EXPECT_FALSE(curve->IsClosed());
    ASSERT_EQ(curve->GetNumPoints(), 2u);
    EXPECT_DOUBLE_EQ(curve->GetFirstPoint()->GetU(), 0.5);
    EXPECT_FALSE(curve->GetLastPoint()->HasPointValues());
    ASSERT_EQ(target.GetCurvesFeature()->GetNumCurveSets(false), 1u);
    MStlFeatureItemCurveSet* set = target.GetCurvesFeature()->GetCurveSet(0);
    ASSERT_EQ(set->GetNumContours(), 2u);
    // The contour is cast to a curve to reach its name. Finding "b" at the end shows that the
    // members kept their order.
    EXPECT_STREQ(dynamic_cast<MStlFeatureItemCurve*>(set->GetLastContour())->GetName(), "b");
    EXPECT_EQ(set->GetLastContour()->GetNumPoints(), 3u);
    // The graph with its edges, mapped edge by edge.
    ASSERT_EQ(target.GetGraphsFeature()->GetNumGraphs(false), 1u);
    MStlGraph* copiedGraph = target.GetGraphsFeature()->GetGraph(0);
    EXPECT_STREQ(copiedGraph->GetName(), "struts");
    ASSERT_EQ(copiedGraph->GetNumEdges(), 2u);
    // Compares addresses, not coordinates: the map must lead to the very edge stored in the copied
    // graph, and an equal edge elsewhere would not do.
    EXPECT_EQ(cloner.GetTargetEdge(&graph->GetFirstEdge()->element), &copiedGraph->GetFirstEdge()->element);
    EXPECT_EQ(copiedGraph->GetFirstEdge()->element.GetSecondPoint()->GetX(), 10);
    EXPECT_EQ(cloner.GetTreeCopy()->GetDestination(graph, false), copiedGraph);
    // Element maps.
    MStlTriangle* t = First(inner);
    EXPECT_EQ(cloner.GetTargetTriangle(t), First(copiedInner));
    // Corner 0 maps to corner 0 because no inversion is set; with inversion the first two would
    // change places.
    EXPECT_EQ(cloner.GetTargetVertex(t->GetPoint(0)), First(copiedInner)->GetPoint(0));
    // Equal totals mean that a point shared by several triangles was copied once, and that points
    // used only by curves or graph edges came along too.
    EXPECT_EQ(target.GetPointList().GetNumberOfPoints(), source.GetPointList().GetNumberOfPoints());
}

// A new target point takes its source point's state, each member of a curve set its closed flag and each
// border point its values and stored breakpoint.
TEST_F(ClonerFixture, PointsAndBorderPointsKeepTheirStateAndSetMembersTheirClosedFlag)
{
    // Corner 1 gets the special state while corner 0 keeps its own, so the check on corner 0
    // further down catches a flag that spreads to other points.
    MStlPoint* point = First(inner)->GetPoint(1);
    point->SetStatusByte(0x5A);
    point->SetUserDefined(true);
    MStlFeatureItemCurveSet* set = source.GetCurvesFeature()->GetCurveSet(0);
    // The two members get opposite flags, so a copy that used one flag for the whole set, or a
    // default, would fail on one of them.
    set->GetFirstContour()->SetIsClosed(false);
    set->GetLastContour()->SetIsClosed(true);
    MStlFeatureItemCurve* curve = source.GetCurvesFeature()->GetCurve(0);
    // The first value is zero on purpose: a copy that looked at U alone would take the pair (0.0,
    // 0.25) for no values and lose the 0.25.
    curve->GetLastPoint()->SetPointValues(0.0, 0.25);
    // Marks the second of three points. The third is checked to be unmarked, which pins the
    // breakpoint to its own point.
    set->GetLastContour()->GetFirstPoint()->GetNext()->SetStoredBreakpoint(true);
    MStlCloner cloner(source, target);
    cloner.CloneStl();
    // The empty target took the points unsorted and holds them sorted afterwards.
    EXPECT_EQ(target.GetPointList().GetSortMode(), 1u);
    MStlPoint* made = cloner.GetTargetVertex(point);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetStatusByte(), 0x5A);
    EXPECT_TRUE(made->IsUserDefined());
    EXPECT_FALSE(cloner.GetTargetVertex(First(inner)->GetPoint(0))->IsUserDefined());
    MStlFeatureItemCurveSet* copied = target.GetCurvesFeature()->GetCurveSet(0);
    ASSERT_EQ(copied->GetNumContours(), 2u);
    EXPECT_FALSE(copied->GetFirstContour()->IsClosed());
    EXPECT_TRUE(copied->GetLastContour()->IsClosed());
    // A border point's pair of values travels when one of them is not zero, and so does its breakpoint.
    MStlSurfaceBorderPoint* last = target.GetCurvesFeature()->GetCurve(0)->GetLastPoint();
    ASSERT_TRUE(last->HasPointValues());
    EXPECT_DOUBLE_EQ(last->GetU(), 0.0);
    EXPECT_DOUBLE_EQ(last->GetV(), 0.25);
    MStlSurfaceBorderPoint* second = copied->GetLastContour()->GetFirstPoint()->GetNext();
    EXPECT_TRUE(second->GetStoredBreakpoint());
    EXPECT_FALSE(second->GetNext()->GetStoredBreakpoint());
}

// Runs the partial clone calls one after another on one cloner. Each may add only its own kind:
// curves bring no triangles, surfaces bring no graphs, and a lookup answers null until its element
// has been copied.
TEST_F(ClonerFixture, ElementsThatWereNotClonedHaveNoTarget)
{
    MStlCloner cloner(source, target);
    EXPECT_EQ(cloner.GetTargetTriangle(First(inner)), nullptr);
    EXPECT_EQ(cloner.GetTargetEdge(&graph->GetFirstEdge()->element), nullptr);
    cloner.CloneCurves();
    EXPECT_EQ(target.GetNumTriangles(), 0u);
    EXPECT_EQ(target.GetCurvesFeature()->GetNumCurves(false), 1u);
    EXPECT_EQ(cloner.GetTargetTriangle(First(inner)), nullptr);
    cloner.CloneSurfaces();
    EXPECT_EQ(target.GetNumTriangles(), source.GetNumTriangles());
    EXPECT_EQ(target.GetGraphsFeature()->GetNumGraphs(true), 0u);
    cloner.CloneGraphs();
    EXPECT_EQ(target.GetGraphsFeature()->GetNumGraphs(true), 1u);
}

// A hidden triangle comes out hidden only with clone visibility; otherwise as a new triangle, visible.
TEST_F(ClonerFixture, HiddenTrianglesStayHiddenOnlyWithCloneVisibility)
{
    MStlTriangle* hidden = First(inner);
    hidden->SetVisibleFlag(false);
    // A box triangle that stays visible in the source serves as control and must come out visible
    // in both passes.
    MStlTriangle* shown = First(source.GetSurface(0));
    // Each pass makes its own copy and cloner, so the first result can't influence the second.
    // With clone false the hidden triangle must be visible, with clone true it must not, which is
    // why the expectation is !clone.
    for (bool const clone : {false, true})
    {
        MStlBase copy;
        MStlCloner cloner(source, copy);
        cloner.SetCloneVisibility(clone);
        cloner.CloneStl();
        ASSERT_NE(cloner.GetTargetTriangle(hidden), nullptr) << clone;
        EXPECT_EQ(cloner.GetTargetTriangle(hidden)->IsVisible(), !clone) << clone;
        EXPECT_TRUE(cloner.GetTargetTriangle(shown)->IsVisible()) << clone;
    }
}

// Single triangles and edges go where whole copies would put them: into the destination of their surface
// or graph, which a caller may choose beforehand.
TEST_F(ClonerFixture, SingleTrianglesAndEdgesGoToTheirDestinations)
{
    MStlCloner cloner(source, target);
    MStlFeature* chosen = target.GetMainFeature()->AddNewFeature();
    chosen->SetName("chosen");
    // Has to happen before the first triangle is cloned. It ties inner's parent feature to
    // "chosen", so the target surface for inner is made there and not in a new copy of "sub".
    EXPECT_EQ(cloner.SetTarget(inner->GetParentFeature(), chosen), chosen);
    EXPECT_EQ(cloner.CloneTriangle(nullptr), nullptr);
    MStlTriangle* made = cloner.CloneTriangle(First(inner));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(cloner.GetTargetTriangle(First(inner)), made);
    EXPECT_EQ(made->GetSurface()->GetParentFeature(), chosen);
    EXPECT_STREQ(made->GetSurface()->GetName(), "inner");
    // Coordinates are compared here because the copy has points of its own in the target.
    EXPECT_EQ(Corner3(*made), Corner3(*First(inner)));
    EXPECT_EQ(target.GetNumTriangles(), 1u);
    // A second triangle of the same surface joins the same target surface.
    MStlTriangle* onBox = cloner.CloneTriangle(First(source.GetSurface(0)));
    ASSERT_NE(onBox, nullptr);
    // This triangle comes from the box surface, not from inner, so it must land in another target
    // surface than the first one. The target then holds 1 + 1 = 2 triangles.
    EXPECT_NE(onBox->GetSurface(), made->GetSurface());
    EXPECT_EQ(target.GetNumTriangles(), 2u);

    EXPECT_EQ(cloner.CloneEdge(nullptr), nullptr);
    MStlGraphEdge const& first = graph->GetFirstEdge()->element;
    // No graph has been cloned yet, so copying one edge must also produce the target graph, with
    // the name of the source graph. The count below checks that exactly one exists.
    MStlGraphEdge* edge = cloner.CloneEdge(&first);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(cloner.GetTargetEdge(&first), edge);
    EXPECT_STREQ(edge->GetGraph()->GetName(), "struts");
    EXPECT_EQ(target.GetGraphsFeature()->GetNumGraphs(true), 1u);
}

TEST_F(ClonerFixture, InvertSwapsTheFirstTwoCornersAndKeepsCornerColours)
{
    auto* corners = MStlColorMaskTrianglePoints::Create(&source, "corners");
    MStlColorTrianglePoints value;
    // Three different colours, so that any exchange between corners would change the value.
    value.m_colors[0].SetRGB(0x0000FF);
    value.m_colors[1].SetRGB(0x00FF00);
    value.m_colors[2].SetRGB(0xFF0000);
    corners->SetInfo(*First(inner), value);
    MStlCloner cloner(source, target);
    cloner.SetInvertSurfaces(true);
    cloner.CloneStl();
    MStlTriangle* made = cloner.GetTargetTriangle(First(inner));
    ASSERT_NE(made, nullptr);
    auto const before = Corner3(*First(inner));
    // Corners A, B, C must come back as B, A, C, which reverses the winding of the triangle. One
    // swap is enough; swapping a second pair as well would restore the old direction.
    EXPECT_EQ(Corner3(*made), (std::vector<std::array<long, 3>>{before[1], before[0], before[2]}));
    auto* copied = dynamic_cast<MStlColorMaskTrianglePoints*>(target.GetMaskFactory().GetMask("corners"));
    ASSERT_NE(copied, nullptr);
    // The colours stay with the corner index and do not follow the points: index 0 keeps its
    // colour although it now holds the place of the former corner 1.
    EXPECT_EQ(copied->GetInfo(*made), value);
}

// Two runs on the same source of four points, two of them at the origin. Merging is on in both;
// what differs is whether the target already holds points.
TEST(Cloner, MergingReusesOnlyPointsTheTargetHeldBefore)
{
    MStlBase source;
    source.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, nullptr);
    source.AddPoint(0, 0, 0, true); // a second point at the place of a corner
    MStlBase empty;
    {
        MStlCloner cloner(source, empty);
        cloner.SetMergeEqualPoints(true);
        cloner.CloneStl();
    }
    // 3 corners + 1 duplicate = 4: equal points of the source are not merged with each other when
    // the target starts empty.
    EXPECT_EQ(empty.GetPointList().GetNumberOfPoints(), 4u);

    MStlBase target;
    MStlPoint* held = target.AddPoint(0, 0, 0, false);
    target.AddPoint(50, 50, 50, false);
    MStlCloner cloner(source, target);
    cloner.SetMergeEqualPoints(true);
    cloner.SetCloneMode(MStlCloner::eCloneAdd);
    cloner.CloneStl();
    EXPECT_EQ(cloner.GetTargetVertex(source.GetSurface(0)->GetTriangleList().GetHead()->element.GetPoint(0)),
              held);
    // The target held 2 points. Both source points at the origin fall on the held one and the
    // other two corners are new, so 2 + 2 = 4. A second point at the origin would give 5.
    EXPECT_EQ(target.GetPointList().GetNumberOfPoints(), 4u);
}

// Scaling x by 0 turns (0, 0, 0), (10, 0, 0), (0, 10, 0) into a triangle with two corners at the
// origin. It can't be made, and its map entry must be null, while the other triangle is copied as
// usual.
TEST(Cloner, CollapsingTransformationDropsOnlyThatTriangle)
{
    MStlBase source;
    source.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, nullptr);
    source.AddTriangle(0, 0, 0, 0, 10, 0, 0, 0, 10, nullptr); // x = 0 for all: survives the flattening
    MStlTriangle* flat = &source.GetSurface(0)->GetTriangleList().GetHead()->element;
    MMTransformMatrix squash;
    squash.MakeScale3D(0.0, 1.0, 1.0);
    MStlCloner::TransformationMMTransform transformation(&squash);
    // Equal points meet only in a target that is sorted already (one that holds points) with merging on.
    MStlBase target;
    target.AddPoint(500, 500, 500, false);
    MStlCloner cloner(source, target);
    // Without merging, the two corners at the origin would remain separate points and the
    // flattened triangle would still have three of them.
    cloner.SetMergeEqualPoints(true);
    cloner.SetTransformation(&transformation, false);
    cloner.CloneStl();
    EXPECT_EQ(target.GetNumTriangles(), 1u);
    EXPECT_EQ(cloner.GetTargetTriangle(flat), nullptr);
    EXPECT_NE(cloner.GetTargetTriangle(&source.GetSurface(0)->GetTriangleList().GetTail()->element), nullptr);
}

// 7 * 0.5 = 3.5 becomes 3 and 7 * -0.5 = -3.5 becomes -3. Rounding down would give -4 for the
// second, so the negative case is what tells truncation apart. Transform writes the results back
// into its arguments.
TEST(Cloner, TransformationTruncatesTowardZero)
{
    MMTransformMatrix move;
    move.MakeScale3D(0.5, -0.5, 1.0);
    MStlCloner::TransformationMMTransform transformation(&move);
    long x = 7, y = 7, z = -3;
    transformation.Transform(x, y, z);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -3);
    EXPECT_EQ(z, -3);
}

// The box and inner end up in one surface, and the edges in one graph. A mask with values per
// surface is expected to be left out, which the last check confirms.
TEST_F(ClonerFixture, MergeSurfaceAndGraphsPutsEverythingIntoTheFirstOnes)
{
    MStlColorMaskSurfaces::Create(&source, "surface colours");
    MStlCloner cloner(source, target);
    cloner.SetMergeSurfaceAndGraphs(true);
    cloner.CloneStl();
    EXPECT_EQ(target.GetMainFeature()->GetNumSurfaces(true), 1u);
    // The main surface must hold all triangles; a count of one surface alone would not show that
    // inner's triangle arrived.
    EXPECT_EQ(target.GetMainSurface()->GetNumTriangles(), source.GetNumTriangles());
    ASSERT_EQ(target.GetGraphsFeature()->GetNumGraphs(true), 1u);
    EXPECT_EQ(target.GetGraphsFeature()->GetGraph(0)->GetNumEdges(), 2u);
    EXPECT_EQ(target.GetMaskFactory().GetMask("surface colours"), nullptr);
}

TEST_F(ClonerFixture, MergeEqualGraphLinesReusesAnEdgeRunningTheOtherWay)
{
    MStlGraph* existing = target.GetGraphsFeature()->AddNewGraph();
    // Runs from (10, 10, 10) to (0, 0, 0), the reverse of the first fixture edge.
    auto* reverse =
        existing->GetEdgeList().AddEdge(target.AddPoint(10, 10, 10, false), target.AddPoint(0, 0, 0, false));
    MStlCloner cloner(source, target);
    // Point merging makes the ends of the source edge resolve to the two points the target holds
    // already, so both edges join the same points and can be recognised as equal.
    cloner.SetMergeEqualPoints(true);
    cloner.SetMergeEqualGraphLines(true);
    cloner.SetCloneMode(MStlCloner::eCloneAdd);
    cloner.CloneStl();
    EXPECT_EQ(cloner.GetTargetEdge(&graph->GetFirstEdge()->element), &reverse->element);
    // The existing graph gains nothing: the first source edge maps onto its edge, and the second
    // goes to another graph. Summed over all graphs that is 1 + 1 = 2.
    EXPECT_EQ(existing->GetNumEdges(), 1u);
    std::size_t edges = 0;
    for (MStlGraph* g : target.GetGraphsFeature()->GetGraphList()._GetItems())
        edges += g->GetNumEdges();
    EXPECT_EQ(edges, 2u); // the reused one and the second source edge
}

// A cloner can be found from its construction until its destruction, which the nested scopes make
// visible. A lookup must match both meshes and their order.
TEST(Cloner, RegistryFindsTheActiveClonerOfExactlyThePair)
{
    MStlBase a, b, c;
    EXPECT_EQ(MStlCloner::GetCloner(&a, &b), nullptr);
    {
        MStlCloner cloner(a, b);
        EXPECT_EQ(MStlCloner::GetCloner(&a, &b), &cloner);
        // The pair is directed: a cloner from a to b is not found as one from b to a.
        EXPECT_EQ(MStlCloner::GetCloner(&b, &a), nullptr);
        EXPECT_EQ(MStlCloner::GetCloner(&a, &c), nullptr);
        {
            // An active cloner for the pair is borrowed, not replaced. The check after this scope
            // makes sure that the end of the borrower leaves the borrowed cloner registered.
            MStlSharedCloner shared(&a, &b);
            EXPECT_EQ(shared.GetStlCloner(), &cloner);
            EXPECT_FALSE(shared.OwnsCloner());
        }
        EXPECT_EQ(MStlCloner::GetCloner(&a, &b), &cloner);
    }
    EXPECT_EQ(MStlCloner::GetCloner(&a, &b), nullptr);
    {
        // No cloner is active for this pair, so the shared one makes and owns its own. That one
        // can be found too, and disappears with its owner.
        MStlSharedCloner shared(&a, &c);
        EXPECT_TRUE(shared.OwnsCloner());
        EXPECT_EQ(MStlCloner::GetCloner(&a, &c), shared.GetStlCloner());
    }
    EXPECT_EQ(MStlCloner::GetCloner(&a, &c), nullptr);
}

// Eight threads make 200 cloners each, 1600 in all, every one over its own pair of meshes. Each
// must find exactly itself while the other threads register and unregister theirs.
TEST(Cloner, RegistryIsSafeFromManyThreads)
{
    std::vector<std::thread> threads;
    // Threads only count mismatches. The expectation runs once on the main thread, after every
    // join, when no thread can still touch the counter it holds by reference.
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&failures] {
            for (int i = 0; i < 200; ++i)
            {
                MStlBase a, b;
                MStlCloner cloner(a, b);
                if (MStlCloner::GetCloner(&a, &b) != &cloner)
                    ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// Listeners of the source find the cloner while it tells them about the copy (event 8) or the add (22).
TEST_F(ClonerFixture, ListenersFindTheClonerDuringTheirEvent)
{
    MeshTest::Recorder recorder(&source);
    recorder._EnableEvent(STL_EVENT_COPIED);
    recorder._EnableEvent(STL_EVENT_ADDED_TO_OTHER);
    MStlCloner* seen = nullptr;
    MStlTriangle* mapped = nullptr;
    // Runs inside the event, while the cloner is still registered. The receiving mesh is in m_stl
    // for the copied event but in m_stl2 for the added one, where m_stl holds the source.
    recorder.m_action = [&](MeshTest::Recorder& r, MStlCallBackEventID id) {
        auto const& p = r.m_events.back().parameters;
        MStlBase* to = id == STL_EVENT_COPIED ? p.m_stl : p.m_stl2;
        seen = MStlCloner::GetCloner(&source, to);
        mapped = seen != nullptr ? seen->GetTargetTriangle(First(inner)) : nullptr;
    };
    target.Copy(source);
    EXPECT_EQ(recorder.Count(STL_EVENT_COPIED), 1);
    // The pointer is only compared with null. The cloner belongs to the Copy call that has
    // returned, so it must not be dereferenced here.
    EXPECT_NE(seen, nullptr);
    EXPECT_NE(mapped, nullptr);
    MStlBase other;
    other.AddStl(source, false);
    EXPECT_EQ(recorder.Count(STL_EVENT_ADDED_TO_OTHER), 1);
    EXPECT_EQ(recorder.m_events.back().parameters.m_stl, &source);
    EXPECT_EQ(recorder.m_events.back().parameters.m_stl2, &other);
    // The action overwrites mapped at each event and sets it to null when no cloner is found, so
    // this value comes from the AddStl event and not from the earlier copy.
    EXPECT_NE(mapped, nullptr);
}

// Covers masks on points, triangles and surfaces. The values are set on source elements but read
// through the cloned ones, so the test also fails if a value lands on the wrong element.
TEST_F(ClonerFixture, NamedMasksComeAlongWithTheirValuesAndUnits)
{
    auto* pointColours = MStlColorMaskPoints::Create(&source, "point colours");
    auto* scalars = MStlScalarMaskTriangles::Create(&source, "thickness");
    auto* vectors = MStlVectorMaskPoints::Create(&source, "directions");
    auto* indices = MStlIndexMaskTriangles::Create(&source, "ids");
    auto* surfaceColours = MStlColorMaskSurfaces::Create(&source, "surface colours");
    scalars->SetUnitDimensions(MUnitDimensions(2));
    MStlPoint* corner = First(inner)->GetPoint(1);
    MStlColor red;
    red.SetRGB(0xFF0000);
    pointColours->SetInfo(*corner, red);
    scalars->SetInfo(*First(inner), 2.5f);
    vectors->SetInfo(*corner, MMPoint3d<float>(1.0f, 2.0f, 3.0f));
    indices->SetInfo(*First(inner), 42ul);
    surfaceColours->SetInfo(*inner, red);

    MStlCloner cloner(source, target);
    cloner.CloneStl();
    MStlTriangle* made = cloner.GetTargetTriangle(First(inner));
    MStlPoint* madeCorner = cloner.GetTargetVertex(corner);
    auto& factory = target.GetMaskFactory();
    EXPECT_EQ(dynamic_cast<MStlColorMaskPoints*>(factory.GetMask("point colours"))->GetInfo(*madeCorner),
              red);
    auto* madeScalars = dynamic_cast<MStlScalarMaskTriangles*>(factory.GetMask("thickness"));
    EXPECT_FLOAT_EQ(madeScalars->GetInfo(*made), 2.5f);
    EXPECT_EQ(madeScalars->GetUnitDimensions().GetDimensionMm(), 2);
    EXPECT_FLOAT_EQ(
        dynamic_cast<MStlVectorMaskPoints*>(factory.GetMask("directions"))->GetInfo(*madeCorner).y, 2.0f);
    EXPECT_EQ(dynamic_cast<MStlIndexMaskTriangles*>(factory.GetMask("ids"))->GetInfo(*made), 42ul);
    // The cloned surface is obtained from the tree copy, since this mask is read by surface and
    // not by triangle or point.
    EXPECT_EQ(dynamic_cast<MStlColorMaskSurfaces*>(factory.GetMask("surface colours"))
                  ->GetInfo(*cloner.GetTreeCopy()->GetDestination(inner, false)),
              red);
}

// The masks carry no values; only their presence under their names matters. Kinds that were not
// switched off must still arrive, which shows that the switches work independently.
TEST_F(ClonerFixture, MaskOptionsLeaveTheirKindsOut)
{
    MStlScalarMaskPoints::Create(&source, "scalar");
    MStlVectorMaskTriangles::Create(&source, "vector");
    MStlIndexMaskPoints::Create(&source, "index");
    MStlColorMaskPoints::Create(&source, "colour");
    MStlCloner cloner(source, target);
    cloner.SetCloneScalarMasks(false);
    cloner.SetCloneColorMasks(false);
    cloner.CloneStl();
    EXPECT_EQ(target.GetMaskFactory().GetMask("scalar"), nullptr);
    EXPECT_EQ(target.GetMaskFactory().GetMask("colour"), nullptr);
    EXPECT_NE(target.GetMaskFactory().GetMask("vector"), nullptr);
    EXPECT_NE(target.GetMaskFactory().GetMask("index"), nullptr);
    // The vector and index switches cover the masks of points and of triangles.
    MStlVectorMaskPoints::Create(&source, "point vectors");
    MStlIndexMaskTriangles::Create(&source, "triangle ids");
    // A fresh target is needed, because the first one already holds "vector" and "index" and would
    // hide the effect of the switches.
    MStlBase other;
    MStlCloner second(source, other);
    second.SetCloneVectorMasks(false);
    second.SetCloneIndexMasks(false);
    second.CloneStl();
    for (char const* name : {"vector", "index", "point vectors", "triangle ids"})
        EXPECT_EQ(other.GetMaskFactory().GetMask(name), nullptr) << name;
    EXPECT_NE(other.GetMaskFactory().GetMask("scalar"), nullptr);
    EXPECT_NE(other.GetMaskFactory().GetMask("colour"), nullptr);
}

// Adding a mesh with an index mask whose name the target uses already makes a second mask "name~1".
TEST(Cloner, AddedIndexMaskOfATakenNameGetsASuffix)
{
    MStlBase source, target;
    source.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, nullptr);
    target.AddTriangle(0, 0, 100, 10, 0, 100, 0, 10, 100, nullptr);
    auto* own = MStlIndexMaskTriangles::Create(&target, "ids");
    MStlTriangle* targetTriangle = First(target.GetSurface(0));
    own->SetInfo(*targetTriangle, 7ul);
    MStlIndexMaskTriangles::Create(&source, "ids")->SetInfo(*First(source.GetSurface(0)), 9ul);
    target.AddStl(source, false);
    auto* second = dynamic_cast<MStlIndexMaskTriangles*>(target.GetMaskFactory().GetMask("ids~1"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(own->GetInfo(*targetTriangle), 7ul);
    // The triangle that was in the target before the add has no value in the added mask, so it
    // must read as that mask's default, while its 7 stays in the original mask.
    EXPECT_EQ(second->GetInfo(*targetTriangle), second->GetDefault());
    std::vector<unsigned long> values;
    // AddStl returns no map to the caller here, so the test walks all triangles of the target and
    // looks for the 9 on one of them.
    target.ForEachTriangle(
        [&](DLIST_ELEMENT<MStlTriangle>* node) { values.push_back(second->GetInfo(node->element)); });
    EXPECT_NE(std::find(values.begin(), values.end(), 9ul), values.end());
}

// The copy must take over the compact state itself: 6 box sides with 2 triangles each give 12. The
// scalar mask is created before the switch, yet is expected to be absent from the copy.
TEST(Cloner, CompactSourceGivesACompactCopyWithoutMasks)
{
    MStlBase source;
    MeshBuild::AddBox(source, 0, 0, 0, 10, 20, 30);
    MStlScalarMaskPoints::Create(&source, "scalar");
    source.GetHybrid().SwitchTo(MStlHybrid::Compact);
    MStlBase target;
    target.Copy(source);
    EXPECT_EQ(target.GetHybrid().GetState(), MStlHybrid::Compact);
    EXPECT_EQ(target.GetHybrid().GetNumTriangles(), 12u);
    EXPECT_EQ(target.GetHybrid().GetNumVertices(), source.GetHybrid().GetNumVertices());
    EXPECT_EQ(target.GetMaskFactory().GetMask("scalar"), nullptr);
    // Both meshes go back to the standard state before their triangles are listed.
    target.GetHybrid().SwitchTo(MStlHybrid::Standard);
    source.GetHybrid().SwitchTo(MStlHybrid::Standard);
    std::vector<Corners> a = MeshBuild::Triangles(target), b = MeshBuild::Triangles(source);
    // Sorting both lists compares which triangles exist and ignores the order in which they are
    // stored.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
}

// The scopes for curves, curve sets and graphs depend on the fixture holding such items. The mask
// scope is expected although the fixture creates no mask. A changed scope name breaks this test.
TEST_F(ClonerFixture, ProgressScopesAreNamedAndNotCancellable)
{
    auto recorder = std::make_shared<ScopeRecorder>();
    MStlCloner cloner(source, target);
    cloner.CloneStl(recorder);
    for (char const* scope :
         {"CloneStl", "_CloneStandard", "_ClonePoints", "_CloneFeature", "_CloneFeature.1", "_CloneFeature.5",
          "_CloneSurface", "_CloneCurveSet", "_CloneCurveSet.1", "_CloneCurve", "_CloneGraph", "_CloneMasks"})
        EXPECT_EQ(recorder->scopes.count(std::string("TrevSDK.Triangles.Data.MStlCloner.") + scope), 1u)
            << scope;
    EXPECT_FALSE(recorder->cancellable);
}

// Resetting drops the counterpart of a surface but not that of a graph, so a later copy treats the
// two differently.
TEST_F(ClonerFixture, ResetForgetsItemsButKeepsGraphs)
{
    MStlCloner cloner(source, target);
    cloner.CloneStl();
    MStlGraph* graphBefore = cloner.GetTreeCopy()->GetDestination(graph, false);
    cloner.ResetTargetFeatureItems();
    EXPECT_EQ(cloner.GetTreeCopy()->GetDestination(inner, false), nullptr);
    EXPECT_EQ(cloner.GetTreeCopy()->GetDestination(graph, false), graphBefore);
    // A second copy reuses the mapped points and makes every triangle again.
    unsigned long const points = target.GetPointList().GetNumberOfPoints();
    cloner.CloneSurfaces();
    EXPECT_EQ(target.GetPointList().GetNumberOfPoints(), points);
    // The point map survived the reset, so no point was added, but every triangle was made again
    // beside the first copy. That is why the count doubles.
    EXPECT_EQ(target.GetNumTriangles(), 2 * source.GetNumTriangles());
}

// The parameter is the name of a mesh file. No mesh is built in code here; each case reads its
// own.
class ClonerFixtureFiles : public ::testing::TestWithParam<char const*>
{
};

// Every fixture mesh copies to the same triangles, points and surfaces.
TEST_P(ClonerFixtureFiles, CopyGivesTheSameMesh)
{
    MStlBase mesh;
    // Stops the case when the file can't be read; otherwise two empty meshes could compare as
    // equal.
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(
        &mesh, std::string(TREV_TESTDATA_DIR) + "/stl/" + GetParam()));
    // Exercises the copy constructor, so no cloner is visible to the test and only the resulting
    // mesh is compared.
    MStlBase copy(mesh);
    EXPECT_EQ(MeshBuild::Triangles(copy), MeshBuild::Triangles(mesh));
    EXPECT_EQ(MeshBuild::Coordinates(copy), MeshBuild::Coordinates(mesh));
    EXPECT_EQ(copy.GetNumSurfaces(), mesh.GetNumSurfaces());
    EXPECT_TRUE(copy.TestConsistency());
    EXPECT_TRUE(MeshTest::PointListIsSorted(copy));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ClonerFixtureFiles,
                         ::testing::Values("cube_ascii.stl", "sphere_binary.stl", "two_shells.stl",
                                           "open_box.stl", "colored_binary.stl",
                                           "openscad_example004_binary.stl"));

// An on-disk source gives an on-disk copy with its triangles and graph edges, and no named mask.
TEST_F(ClonerFixture, OnDiskSourceGivesAnOnDiskCopy)
{
    MStlScalarMaskPoints::Create(&source, "scalar");
    // Taken before the switch to disk, while the mesh is still in its initial state, and used
    // later as the expected result.
    auto const triangles = MeshBuild::Triangles(source);
    source.GetHybrid().SwitchTo(MStlHybrid::OnDisk);
    // Makes sure the source really is on disk; without this check the test could pass through the
    // ordinary copy.
    ASSERT_EQ(source.GetHybrid().GetState(), MStlHybrid::OnDisk);
    MStlCloner cloner(source, target);
    EXPECT_TRUE(cloner.CloneStl());
    EXPECT_EQ(target.GetHybrid().GetState(), MStlHybrid::OnDisk);
    EXPECT_EQ(target.GetHybrid().GetNumTriangles(), triangles.size());
    EXPECT_EQ(target.GetMaskFactory().GetMask("scalar"), nullptr);
    target.GetHybrid().SwitchTo(MStlHybrid::Standard);
    std::vector<Corners> back = MeshBuild::Triangles(target), expected = triangles;
    std::sort(back.begin(), back.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(back, expected);
    ASSERT_EQ(target.GetGraphsFeature()->GetNumGraphs(true), 1u);
    EXPECT_EQ(target.GetGraphsFeature()->GetGraph(0)->GetNumEdges(), 2u);
}

// A new transformation forgets the target points: the next copy makes moved points and new surfaces.
TEST(Cloner, SetTransformationStartsAfreshWithMovedPoints)
{
    MStlBase source, target;
    source.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, nullptr);
    MStlCloner cloner(source, target);
    cloner.CloneStl();
    MMTransformMatrix move;
    move.MakeTranslation(MMPoint3d<double>(0.0, 0.0, 100.0));
    MStlCloner::TransformationMMTransform up(&move);
    // Comes between two copies by the same cloner. Because the counterparts are forgotten, the
    // next call makes a second triangle in a second surface, so both counts go from 1 to 2.
    cloner.SetTransformation(&up, true);
    cloner.CloneSurfaces();
    EXPECT_EQ(target.GetNumTriangles(), 2u);
    EXPECT_EQ(target.GetMainFeature()->GetNumSurfaces(true), 2u);
    MStlPoint const* moved =
        cloner.GetTargetVertex(source.GetSurface(0)->GetTriangleList().GetHead()->element.GetPoint(1));
    // Corner 1 was at (10, 0, 0) and the move adds 100 to z. The lookup must now give the moved
    // point (10, 0, 100), not the one from the first copy.
    EXPECT_EQ(moved->GetX(), 10);
    EXPECT_EQ(moved->GetZ(), 100);
}
