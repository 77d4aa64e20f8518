/*
 * Exercises the feature tree of a mesh: default names and acceptance flags, sorting, moves and
 * copies of items, splitting and growing surfaces by angle, and the iterators that walk the tree.
 * A typical test builds its own mesh, fills it through AddMesh, AddCube or a local helper,
 * performs an operation and reads counts, pointers, corners or normals back. Identity matters: an
 * item moved within one mesh keeps its address, while a copy into another mesh is a new item, so
 * many checks compare pointers. Coordinates are integers, 10000 to the millimetre. Once an item
 * has been removed or merged away, its pointer is not used again, an order to keep when adding
 * steps.
 */
#include "TopologyTestSupport.h"

#include "triangles/data/topology/MStlFeatureItemCurve.h"
#include "triangles/data/topology/MStlTopologyIterators.h"

#include <cmath>
#include <string>

using namespace TopologyTest;

// A feature without a name of its own derives one from its flags. With sub-features off and just
// one of surfaces, curves and graphs on, it gets the matching "Set" name; the mixed and the empty
// combinations in the table give "Feature". The mesh's own three features have list names instead.
TEST(FeatureTree, DefaultNamesFollowRoleAndFlags)
{
    MStlBase mesh;
    EXPECT_STREQ(mesh.GetMainFeature()->GetName(), "Surface List");
    EXPECT_STREQ(mesh.GetCurvesFeature()->GetName(), "Curve List");
    EXPECT_STREQ(mesh.GetGraphsFeature()->GetName(), "Graph List");
    EXPECT_STREQ(mesh.GetMainFeature()->AddNewFeature()->GetName(), "Surface Set");
    struct Row
    {
        bool features, surfaces, curves, graphs;
        char const* name;
    };
    Row const rows[] = {{false, true, true, false, "Feature"},    {false, true, false, false, "Surface Set"},
                        {true, false, true, false, "Feature"},    {false, false, true, false, "Curve Set"},
                        {false, false, false, true, "Graph Set"}, {false, false, false, false, "Feature"}};
    for (Row const& r : rows)
    {
        MStlFeature f(&mesh, r.features, r.surfaces, r.curves, r.graphs);
        // The flag combination differs from row to row, so streaming it into the message tells
        // which row failed.
        EXPECT_STREQ(f.GetName(), r.name) << r.features << r.surfaces << r.curves << r.graphs;
    }
    // With all four flags off the derived name would be "Feature", as in the last row, so this
    // shows that a name that was set wins over the derived one.
    MStlFeature named(&mesh, false, false, false, false);
    named.SetName("Mine");
    EXPECT_STREQ(named.GetName(), "Mine");
}

// The curves feature holds curves and curve sets only.
TEST(FeatureTree, CurvesFeatureTakesCurvesOnly)
{
    MStlBase mesh;
    MStlFeature* curves = mesh.GetCurvesFeature();
    EXPECT_FALSE(curves->AcceptsFeatures());
    EXPECT_FALSE(curves->AcceptsSurfaces());
    EXPECT_TRUE(curves->AcceptsCurves());
    EXPECT_FALSE(curves->AcceptsGraphs());
    // A refused add returns null, so callers have to test the pointer before using it. The
    // recursive count at the end confirms that no sub-feature was left behind by the refusal.
    EXPECT_EQ(curves->AddNewFeature(), nullptr);
    EXPECT_EQ(curves->AddNewSurface(nullptr), nullptr);
    EXPECT_NE(curves->AddNewCurve(), nullptr);
    EXPECT_EQ(curves->GetNumFeatures(true), 0u);
}

// These features are constructed directly on the mesh, not through AddNewFeature. Locals are
// destroyed in reverse order, so they go while the mesh handed to their constructor still exists;
// declare such features after their mesh.
TEST(FeatureTree, FlagsRefuseAndCannotBeDroppedWhileHolding)
{
    MStlBase mesh;
    MStlFeature none(&mesh, false, false, false, false);
    EXPECT_EQ(none.AddNewSurface(), nullptr);
    EXPECT_EQ(none.AddNewFeature(), nullptr);
    EXPECT_EQ(none.AddNewSurfaceAfter(nullptr), nullptr);
    MStlFeature f(&mesh, true, true, false, false);
    MStlSurface* s = f.AddNewSurface();
    // While a surface is held the setter leaves the flag on and returns no error here. Code that
    // needs the flag off has to read it back or empty the feature first, as the next steps do.
    f.SetAcceptsSurfaces(false);
    EXPECT_TRUE(f.AcceptsSurfaces());
    f.RemoveSurface(s);
    f.SetAcceptsSurfaces(false);
    EXPECT_FALSE(f.AcceptsSurfaces());
}

TEST(FeatureTree, InsertAfterCountsAndEmptyFeatures)
{
    MStlBase mesh;
    MStlFeature* main = mesh.GetMainFeature();
    MStlSurface* a = main->AddNewSurface();
    // A null predecessor means the front of the list. The order grows from a to front, a and then,
    // with mid placed directly after front, to front, mid, a.
    MStlSurface* front = main->AddNewSurfaceAfter(nullptr);
    MStlSurface* mid = main->AddNewSurfaceAfter(front);
    EXPECT_EQ(main->GetSurface(0), front);
    EXPECT_EQ(main->GetSurface(1), mid);
    EXPECT_EQ(main->GetSurface(2), a);
    MStlFeature* sub = main->AddNewFeature();
    sub->AddNewSurface();
    MStlFeature* empty = sub->AddNewFeature();
    empty->AddNewFeature();
    EXPECT_EQ(main->GetNumSurfaces(false), 3u);
    EXPECT_EQ(main->GetNumSurfaces(true), 4u);
    EXPECT_EQ(main->GetNumFeatures(true), 3u);
    // Three features lie below main at this point: sub, empty and the one inside empty. A feature
    // that holds nothing but an empty feature counts as empty too, so the last two go. Only sub
    // stays, because of its surface, and the recursive count drops from 3 to 1.
    main->ClearEmptyFeatures();
    EXPECT_EQ(main->GetNumFeatures(true), 1u);
    EXPECT_FALSE(sub->IsEmpty());
}

TEST(FeatureTree, SortingByNameCaseAndReverse)
{
    MStlBase mesh;
    MStlFeature* main = mesh.GetMainFeature();
    // Two surfaces share the name "Cat", so the expected orders also pin down ties. The forward
    // sorts keep s[0] before s[2]; the reversed one gives s[2], s[0], s[1], s[3], the exact mirror
    // of s[3], s[1], s[0], s[2].
    char const* names[] = {"Cat", "bat", "Cat", "apple"};
    std::vector<MStlSurface*> s;
    for (char const* n : names)
    {
        s.push_back(main->AddNewSurface());
        s.back()->SetName(n);
    }
    // Reads the list anew at each call and returns addresses rather than names, since the two
    // surfaces named "Cat" could not be told apart by name.
    auto order = [&]() {
        std::vector<MStlSurface*> out;
        for (unsigned long i = 0; i < main->GetNumSurfaces(false); ++i)
            out.push_back(main->GetSurface(i));
        return out;
    };
    main->GetSurfaceList().Sort(eSortName, false); // byte order: upper case first
    EXPECT_EQ(order(), (std::vector<MStlSurface*>{s[0], s[2], s[3], s[1]}));
    main->GetSurfaceList().Sort(eSortNameNoCase, false);
    EXPECT_EQ(order(), (std::vector<MStlSurface*>{s[3], s[1], s[0], s[2]}));
    main->GetSurfaceList().Sort(eSortNameNoCase, true); // equal names in reversed order
    EXPECT_EQ(order(), (std::vector<MStlSurface*>{s[2], s[0], s[1], s[3]}));
}

namespace
{
// Adds `count` right triangles with legs `leg` to the surface, each on points of its own.
void AddTriangles(MStlBase& mesh, MStlSurface* surface, int count, long leg)
{
    // The offset is static, so it carries on from call to call and from mesh to mesh: a call for 2
    // triangles after the first uses x = 0 and 1000, and the next call starts at 2000. The step of
    // 1000 is larger than the longest leg used in these tests, 100, so the triangles stay apart
    // along x.
    static long x = 0;
    for (int i = 0; i < count; ++i, x += 1000)
    {
        MStlPointList& list = mesh.GetPointList();
        MStlPoint* a = list.AddPoint(x, 0, 0, true);
        MStlPoint* b = list.AddPoint(x + leg, 0, 0, true);
        MStlPoint* c = list.AddPoint(x, leg, 0, true);
        mesh.AddTriangle(a, b, c, surface);
    }
}

// Works for any list type with GetNumItems and GetItem whose items have GetName, which is how one
// helper serves surfaces, sub-features, curves and curve sets. The names are copied into strings,
// so they are compared by content and not by pointer.
template <class List> std::vector<std::string> Names(List& list)
{
    std::vector<std::string> names;
    for (unsigned long i = 0; i < list.GetNumItems(); ++i)
        names.push_back(list.GetItem(i)->GetName());
    return names;
}

using Names_ = std::vector<std::string>;
} // namespace

// Each list sorts by the key its type number gives: counts and areas for surfaces and sub-features (the
// whole subtree), edges and lengths for curves, edges for curve sets; another number keeps the order, and
// reverse turns the whole order round.
TEST(FeatureTree, SortKeysOfEveryList)
{
    MStlBase mesh;
    MStlFeature* main = mesh.GetMainFeature();
    // Surfaces: x has 2 triangles of area 50, y 3 of area 0.5, z 1 of area 5000.
    struct SurfaceRow
    {
        char const* name;
        int count;
        long leg;
    };
    for (SurfaceRow const& r : {SurfaceRow{"x", 2, 10}, SurfaceRow{"y", 3, 1}, SurfaceRow{"z", 1, 100}})
    {
        MStlSurface* s = main->AddNewSurface();
        s->SetName(r.name);
        AddTriangles(mesh, s, r.count, r.leg);
    }
    MStlFeatureSurfaceList& surfaces = main->GetSurfaceList();
    // The two keys rank the surfaces differently, which shows that the right one is used. By count
    // the order is z with 1, x with 2, y with 3; by total area it is y with 3 * 0.5 = 1.5, x with
    // 2 * 50 = 100, z with 5000.
    surfaces.Sort(eSortNumTriangles, false);
    EXPECT_EQ(Names(surfaces), (Names_{"z", "x", "y"}));
    surfaces.Sort(eSortArea, false);
    EXPECT_EQ(Names(surfaces), (Names_{"y", "x", "z"}));
    // Without a key the order left by the area sort must stay as it is, y, x, z. With reverse set,
    // that same order is turned round, so the reversal does not depend on there being a key.
    surfaces.Sort(eSortNone, false);
    EXPECT_EQ(Names(surfaces), (Names_{"y", "x", "z"}));
    surfaces.Sort(eSortNone, true);
    EXPECT_EQ(Names(surfaces), (Names_{"z", "x", "y"}));

    // Sub-features: "b" holds 3 triangles of area 50, "A" 4 of area 0.5, "c" 1 of area 0.5 and, in a
    // feature of its own below it, 4 of area 5000.
    MStlFeature* holder = main->AddNewFeature();
    MStlFeature* b = holder->AddNewFeature();
    b->SetName("b");
    AddTriangles(mesh, b->AddNewSurface(), 3, 10);
    MStlFeature* a = holder->AddNewFeature();
    a->SetName("A");
    AddTriangles(mesh, a->AddNewSurface(), 4, 1);
    MStlFeature* c = holder->AddNewFeature();
    c->SetName("c");
    AddTriangles(mesh, c->AddNewSurface(), 1, 1);
    AddTriangles(mesh, c->AddNewFeature()->AddNewSurface(), 4, 100);
    // The subtree totals are b with 3 triangles and area 150, A with 4 and area 2, and c with 1 +
    // 4 = 5 and area 0.5 + 20000. Had only c's own surface been counted, with its 1 triangle of
    // area 0.5, c would come first in both the count and the area sort instead of last.
    MStlFeatureFeatureList& features = holder->GetFeatureList();
    features.Sort(eSortName, false);
    EXPECT_EQ(Names(features), (Names_{"A", "b", "c"}));
    features.Sort(eSortNameNoCase, true);
    EXPECT_EQ(Names(features), (Names_{"c", "b", "A"}));
    features.Sort(eSortNumTriangles, false);
    EXPECT_EQ(Names(features), (Names_{"b", "A", "c"}));
    features.Sort(eSortArea, false);
    EXPECT_EQ(Names(features), (Names_{"A", "b", "c"}));

    // Curves: "p" open over 4 points (3 edges, length 30), "q" closed over 3 points (3 edges, length
    // 10 + 10 + 14.1), "r" open over 2 points (1 edge, length 100).
    MStlPointList& list = mesh.GetPointList();
    MStlFeature* curves = mesh.GetCurvesFeature();
    // Builds one named curve from x and y pairs. The third coordinate is the same for each point,
    // so lengths follow from x and y alone. An open curve has one edge fewer than it has points;
    // closing it adds the edge from the last point back to the first, which is why q has 3 edges
    // on 3 points.
    auto curve = [&](char const* name, bool closed, std::vector<std::array<long, 2>> const& at) {
        MStlFeatureItemCurve* k = curves->AddNewCurve();
        k->SetName(name);
        for (auto const& xy : at)
            k->InsertPointAtEnd(list.AddPoint(xy[0], xy[1], 777, true));
        k->SetIsClosed(closed);
    };
    curve("r", false, {{0, 0}, {100, 0}});
    curve("p", false, {{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    curve("q", true, {{0, 0}, {10, 0}, {0, 10}});
    MStlFeatureCurveList& curveList = curves->GetCurveList();
    curveList.Sort(eSortName, false);
    EXPECT_EQ(Names(curveList), (Names_{"p", "q", "r"}));
    // The type is cast from a plain number because its meaning depends on the list. Here 2 sorts
    // by edges: ascending that is r with 1, then p and q with 3 each in their former order, and
    // reversing the whole gives q, p, r. A sort by name would have reversed to r, q, p.
    curveList.Sort(static_cast<eSortType>(2), true); // edges, descending; ties by descending index
    EXPECT_EQ(Names(curveList), (Names_{"q", "p", "r"}));
    curveList.Sort(static_cast<eSortType>(3), false); // length
    EXPECT_EQ(Names(curveList), (Names_{"p", "q", "r"}));
    curveList.Sort(static_cast<eSortType>(4), true); // no key for curves: the order reversed
    EXPECT_EQ(Names(curveList), (Names_{"r", "q", "p"}));

    // Curve sets: "two" holds two copies of r (2 edges on 4 points), "one" a copy of q (3 edges on 3 points).
    MStlFeatureItemCurveSet* two = curves->AddNewCurveSet();
    two->SetName("two");
    // The indices rely on the sort just above, which left the curves as r, q, p: index 0 is r and
    // index 1 is q. Changing that sort changes what the sets contain.
    two->AddCurve(curves->GetCurve(0));
    two->AddCurve(curves->GetCurve(0));
    MStlFeatureItemCurveSet* one = curves->AddNewCurveSet();
    one->SetName("one");
    one->AddCurve(curves->GetCurve(1));
    MStlFeatureCurveSetList& sets = curves->GetCurveSetList();
    // Edges and points would rank the sets differently: by edges "two" comes first with 2 against
    // 3, while by points "one" would come first with 3 against 4.
    sets.Sort(static_cast<eSortType>(2), false);
    EXPECT_EQ(Names(sets), (Names_{"two", "one"}));
    sets.Sort(eSortName, false);
    EXPECT_EQ(Names(sets), (Names_{"one", "two"}));
}

// Moving within one mesh changes the parent and keeps the item; a copy from the same mesh is a move; a
// feature never moves below itself.
TEST(FeatureTree, MovesWithinOneMesh)
{
    MStlBase mesh;
    MStlFeature* main = mesh.GetMainFeature();
    MStlSurface* surface = main->AddNewSurface();
    AddTriangles(mesh, surface, 2, 10);
    surface->SetSurfaceID(42);
    MStlFeature* outer = main->AddNewFeature();
    MStlFeature* inner = outer->AddNewFeature();

    // The surface leaves main and lands two levels down. Counts without recursion no longer see it
    // in main, whereas the triangle count of outer and the search by identifier from main still
    // reach it through inner.
    inner->MoveSurface(surface);
    EXPECT_EQ(surface->GetParentFeature(), inner);
    EXPECT_EQ(main->GetNumSurfaces(false), 0u);
    EXPECT_EQ(outer->GetNumTriangles(), 2u);
    EXPECT_EQ(main->FindSurfaceWithID(42), surface);
    EXPECT_EQ(inner->FindSurfaceWithID(41), nullptr);
    // Source and destination belong to the same mesh, so the same address comes back and the
    // surface has merely changed its parent from inner to main.
    EXPECT_EQ(main->CopySurface(surface, false, false), surface);
    EXPECT_EQ(surface->GetParentFeature(), main);

    // The guard matters because inner lies below outer: putting outer under inner would make a
    // ring cut off from main. The request is dropped and outer keeps its parent.
    inner->MoveFeature(outer); // below itself: nothing
    EXPECT_EQ(outer->GetParentFeature(), main);
    // The opposite direction is allowed. Moving inner up to main takes it out of outer, which is
    // left with no sub-features, and main now holds outer and inner side by side.
    EXPECT_EQ(main->CopyFeature(inner, false, false), inner);
    EXPECT_EQ(inner->GetParentFeature(), main);
    EXPECT_EQ(outer->GetNumFeatures(false), 0u);
    EXPECT_EQ(main->GetNumFeatures(false), 2u);

    MStlFeature* curves = mesh.GetCurvesFeature();
    MStlFeatureItemCurveSet* set = curves->AddNewCurveSet();
    // AddContour returns a more general type, so the downcast is valid only because a curve set
    // creates its contours as MStlFeatureItemCurve. Use the cast on contours of such a set, not on
    // those of a surface border.
    auto* inSet = static_cast<MStlFeatureItemCurve*>(set->AddContour(nullptr));
    // Dereferencing the iterator and taking the address turns it into a point pointer. This needs
    // a mesh that has points, which AddTriangles provided at the start of the test.
    inSet->InsertPointAtEnd(&*mesh.BeginPoint());
    ASSERT_EQ(set->GetNumContours(), 1u);
    // A curve of a set leaves the set for the feature.
    curves->MoveCurve(inSet);
    // The set has lost its only contour but is itself still an item of the feature. It is moved on
    // as an empty set below, so a set is not dropped merely because its last curve leaves.
    EXPECT_EQ(set->GetNumContours(), 0u);
    EXPECT_EQ(curves->GetNumCurves(false), 1u);
    EXPECT_EQ(curves->GetCurve(0), inSet);
    MStlFeature other(&mesh, false, false, true, false);
    other.MoveCurve(inSet);
    other.MoveCurveSet(set);
    // Both items must leave their old parent as well as arrive in the new one. Checking the
    // addresses in other shows that they were handed over and not duplicated.
    EXPECT_EQ(curves->GetNumCurves(false), 0u);
    EXPECT_EQ(curves->GetNumCurveSets(false), 0u);
    EXPECT_EQ(other.GetCurve(0), inSet);
    EXPECT_EQ(other.GetCurveSet(0), set);
    outer->MoveCurve(inSet); // a surface set takes no curves
    // A refused move leaves the item where it was, so the curve still names other as its parent
    // and does not end up without one.
    EXPECT_EQ(inSet->GetParentFeature(), &other);
    // The second argument asks for the source to be removed. Within one mesh the source and the
    // result are the same object, so acting on that request would destroy the very item being
    // returned.
    EXPECT_EQ(curves->CopyCurve(inSet, true), inSet); // a move: nothing is removed
    EXPECT_EQ(curves->CopyCurveSet(set, true), set);
    EXPECT_EQ(curves->GetNumCurves(false), 1u);
    EXPECT_EQ(curves->GetNumCurveSets(false), 1u);
    curves->RemoveCurve(inSet);
    curves->RemoveCurveSet(set);
    EXPECT_TRUE(curves->IsEmpty());
}

// Copies into another mesh: curves and curve sets are copied with their names and points' places, and with
// remove the sources go.
TEST(FeatureTree, CurveCopiesBetweenMeshes)
{
    MStlBase source;
    MStlFeature* from = source.GetCurvesFeature();
    MStlFeatureItemCurve* curve = from->AddNewCurve();
    curve->SetName("rim");
    curve->InsertPointAtEnd(source.GetPointList().AddPoint(1, 2, 3, true));
    curve->InsertPointAtEnd(source.GetPointList().AddPoint(4, 5, 6, true));
    MStlFeatureItemCurveSet* set = from->AddNewCurveSet();
    set->SetName("rims");
    // The set takes a copy of the curve, so the set and the curve can be removed from the source
    // independently. The steps below depend on that: the set goes first, and the curve is still
    // copied after it.
    set->AddCurve(curve);

    MStlBase target;
    MStlFeature* to = target.GetCurvesFeature();
    MStlFeatureItemCurve* copied = to->CopyCurve(curve, false);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, curve);
    EXPECT_STREQ(copied->GetName(), "rim");
    EXPECT_EQ(copied->GetNumPoints(), 2u);
    // With remove set, the source set leaves its feature once it has been copied, so the pointer
    // to it is not used after this call.
    MStlFeatureItemCurveSet* copiedSet = to->CopyCurveSet(set, true);
    ASSERT_NE(copiedSet, nullptr);
    EXPECT_STREQ(copiedSet->GetName(), "rims");
    EXPECT_EQ(copiedSet->GetNumContours(), 1u);
    EXPECT_EQ(from->GetNumCurveSets(false), 0u);
    // Despite its name this is a new curve in the target, placed after the first copy, while the
    // original disappears from the source. The target then has 2 curves; the curve inside the
    // copied set is not counted among them.
    MStlFeatureItemCurve* const moved = to->CopyCurve(curve, true);
    EXPECT_EQ(from->GetNumCurves(false), 0u);
    ASSERT_EQ(to->GetNumCurves(false), 2u);
    EXPECT_EQ(to->GetCurve(1), moved);
    EXPECT_STREQ(moved->GetName(), "rim");
    MStlFeature none(&target, false, false, false, false);
    EXPECT_EQ(none.CopyCurve(copied, false), nullptr);
    EXPECT_EQ(none.CopyCurveSet(copiedSet, false), nullptr);
}

// The assigned feature is built on another mesh with all its flags off, yet it ends up with the
// source's 12 triangles. Assignment therefore has to bring the content across whatever the target
// accepted before.
TEST(FeatureTree, AssignmentAndCopyBetweenMeshes)
{
    MStlBase source;
    MStlFeature* set = source.GetMainFeature()->AddNewFeature();
    AddCube(source, 10000);
    set->MoveSurface(source.GetSurface(0));
    EXPECT_EQ(source.GetMainFeature()->GetNumSurfaces(false), 0u);
    EXPECT_EQ(set->GetNumTriangles(), 12u);

    MStlBase target;
    MStlFeature copy(&target, false, false, false, false);
    copy = *set;
    EXPECT_STREQ(copy.GetName(), "Surface Set");
    // The source's name was a derived one, but the copy holds it as a name of its own.
    EXPECT_TRUE(copy.HasOwnName());
    EXPECT_EQ(copy.GetNumTriangles(), 12u);
    // The source is kept because the second argument is false, which the comparison of normals
    // below needs: it reads the first triangle of both features.
    MStlFeature* copied = target.GetMainFeature()->CopyFeature(set, false, true);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetNumTriangles(), 12u);
    // The inverted copy faces the other way: its first triangle's normal is the source's negated.
    float const* n0 = set->GetSurface(0)->GetBeginTriangle()->element.GetNormal();
    float const* n1 = copied->GetSurface(0)->GetBeginTriangle()->element.GetNormal();
    EXPECT_FLOAT_EQ(n0[2], -n1[2]);
}

// The surface is checked empty first and then filled: AddCube puts its triangles into surface 0 of
// the mesh, which is this one. A cube of 10 mm has 6 faces of 100 square millimetres, so the area
// is reported in square millimetres, 600 in total.
TEST(Surfaces, FreshSurfaceAndClosedFormAreas)
{
    MStlBase mesh;
    MStlSurface* s = mesh.AddNewSurface();
    EXPECT_EQ(s->GetSurfaceID(), 0u);
    EXPECT_EQ(s->GetCADLink(), nullptr);
    EXPECT_EQ(s->GetBeginTriangle(), nullptr);
    EXPECT_EQ(s->SurfaceArea(), 0.0);
    EXPECT_STREQ(s->GetName(), "Surface");
    AddCube(mesh, 100000); // 10 mm
    EXPECT_NEAR(s->SurfaceArea(), 600.0, 1e-9);
    EXPECT_TRUE(mesh.GetMainFeature()->CheckTrianglePositions());
}

TEST(Surfaces, SphereAreaApproachesItsClosedForm)
{
    // A UV sphere of radius 5 mm: its faceted area lies a little below 4 pi r^2.
    MStlBase mesh;
    long const r = 50000;
    int const seg = 32, rings = 16;
    std::vector<Corner> pts;
    std::vector<std::array<int, 3>> tris;
    // The poles are single points outside the ring loop. At angle 0 or pi a ring would shrink to
    // 32 points in one place. In all there are 1 + 15 * 32 + 1 = 482 points.
    pts.push_back({0, 0, r});
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < seg; ++j)
        {
            double const th = M_PI * i / rings, ph = 2 * M_PI * j / seg;
            // Corners hold integers, so the computed positions are rounded to the nearest unit.
            // One unit is a ten-thousandth of a millimetre, tiny beside the margin of 2 percent
            // allowed for the area.
            pts.push_back({std::lround(r * std::sin(th) * std::cos(ph)),
                           std::lround(r * std::sin(th) * std::sin(ph)), std::lround(r * std::cos(th))});
        }
    pts.push_back({0, 0, -r});
    // Turns ring i, counted from 1, and segment j into a point index, with index 0 left for the
    // north pole. The remainder closes the seam: at(1, 32) is 1 + 0 + 0 = 1, the same point as
    // at(1, 0), so the last strip shares its edge with the first.
    auto at = [&](int i, int j) { return 1 + (i - 1) * seg + (j % seg); };
    int const south = static_cast<int>(pts.size()) - 1;
    // Each segment gives a cap triangle at either pole and 2 triangles in each of the 14 bands
    // between rings, 30 in all and 960 for the sphere. The corners run counter-clockwise seen from
    // outside, so neighbouring triangles hold their common edge in opposite directions.
    for (int j = 0; j < seg; ++j)
    {
        tris.push_back({0, at(1, j), at(1, j + 1)});
        tris.push_back({south, at(rings - 1, j + 1), at(rings - 1, j)});
        for (int i = 1; i < rings - 1; ++i)
        {
            tris.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            tris.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    AddMesh(mesh, pts, tris);
    // The closed form is 100 pi, about 314.16 square millimetres, so the faceted area has to lie
    // between about 307.9 and that. The empty border of bad edges afterwards shows that the seam
    // and both poles are closed.
    double const exact = 4 * M_PI * 25.0;
    double const area = mesh.GetSurface(0)->SurfaceArea();
    EXPECT_LT(area, exact);
    EXPECT_GT(area, 0.98 * exact);
    EXPECT_EQ(mesh.GetBorderBadEdges(true)->GetNumPoints(), 0u);
}

// The two triangles of a face are coplanar and stay together, while faces meet at 90 degrees and
// are cut apart. There are 12 / 2 = 6 surfaces and no seventh, so the undivided surface does not
// remain as an empty one. Each part takes over the name of the surface it came from.
TEST(Surfaces, DivideByAngleSplitsACubeIntoItsFaces)
{
    MStlBase mesh;
    AddCube(mesh, 10000);
    mesh.GetSurface(0)->SetName("Box");
    DivideStlInSurfaces(&mesh, false, 1.0f);
    MStlSurfaceList* main = mesh.GetMainFeature();
    ASSERT_EQ(main->GetNumSurfaces(false), 6u);
    for (unsigned long i = 0; i < 6; ++i)
    {
        EXPECT_EQ(main->GetSurface(i)->GetNumTriangles(), 2u);
        EXPECT_STREQ(main->GetSurface(i)->GetName(), "Box");
    }
    EXPECT_TRUE(main->CheckTrianglePositions());
    EXPECT_EQ(mesh.GetNumTriangles(), 12u);
    // Growing takes triangles of the source only, across edges up to the angle.
    MStlBase other;
    AddCube(other, 10000);
    MStlSurface* face = other.GetMainFeature()->AddNewSurface();
    // At 89 degrees growth crosses the diagonal inside one face but not the edges of the cube, so
    // it takes 2 triangles out of the source. At 91 it crosses those edges too and takes the
    // remaining 12 - 2 = 10. The source is left empty but stays in the mesh.
    face->CreateBasedOnAngle(other.GetSurface(0), 89.0);
    EXPECT_EQ(face->GetNumTriangles(), 2u);
    MStlSurface* all = other.GetMainFeature()->AddNewSurface();
    all->CreateBasedOnAngle(other.GetSurface(0), 91.0);
    EXPECT_EQ(all->GetNumTriangles(), 10u);
    EXPECT_EQ(other.GetSurface(0)->GetNumTriangles(), 0u);
}

TEST(Surfaces, AddSurfaceOfTheSameMeshMovesAndDeletesTheSource)
{
    MStlBase mesh;
    AddCube(mesh, 10000);
    MStlSurface* target = mesh.GetMainFeature()->AddNewSurface();
    mesh.GetMainSurface();
    // The second argument is false, yet the source surface disappears: within one mesh its
    // triangles are handed over and the emptied surface is deleted. The target therefore moves up
    // to index 0.
    target->AddSurface(mesh.GetSurface(0), false, false);
    EXPECT_EQ(mesh.GetMainFeature()->GetNumSurfaces(false), 1u);
    EXPECT_EQ(mesh.GetSurface(0), target);
    EXPECT_EQ(target->GetNumTriangles(), 12u);
}

namespace
{
/// Steps `it` back `count` times and gives the surfaces it passed, the last one first.
std::vector<MStlSurface*> StepSurfacesBack(MStlIteratorFeatureSurface& it, std::size_t count)
{
    std::vector<MStlSurface*> passed;
    for (std::size_t i = 0; i < count; ++i)
    {
        // The step comes before the read, so an iterator at the end, where there is nothing to
        // read, may be passed in. It is taken by reference and is left on the last surface passed.
        // A count larger than the number of surfaces would repeat the first one.
        --it;
        passed.push_back(*it);
    }
    return passed;
}
} // namespace

TEST(Iterators, SurfacesInTreeOrderForwardAndBack)
{
    MStlBase mesh;
    MStlFeature root(&mesh, true, true, false, false);
    MStlSurface* s0 = root.AddNewSurface();
    MStlSurface* s1 = root.AddNewSurface();
    MStlFeature* f = root.AddNewFeature();
    f->AddNewFeature(); // no surfaces: skipped
    MStlSurface* t0 = f->AddNewSurface();
    MStlSurface* t1 = f->AddNewSurface();
    for (bool recursive : {true, false})
    {
        std::vector<MStlSurface*> seen;
        // The end is made with the same root and recursion flag as the beginning, since the two
        // describe different walks otherwise: without recursion the end comes after s1, with it
        // after t1.
        auto end = MStlIteratorFeatureSurface::End(&root, recursive);
        for (auto it = MStlIteratorFeatureSurface::Begin(&root, recursive); it != end; ++it)
            seen.push_back(*it);
        std::vector<MStlSurface*> expected =
            recursive ? std::vector<MStlSurface*>{s0, s1, t0, t1} : std::vector<MStlSurface*>{s0, s1};
        EXPECT_EQ(seen, expected);
        auto it = end;
        std::vector<MStlSurface*> const back = StepSurfacesBack(it, expected.size());
        EXPECT_EQ(back, std::vector<MStlSurface*>(expected.rbegin(), expected.rend()));
        --it;
        EXPECT_EQ(*it, s0); // stepping back from the first stays there
    }
    MStlFeature bare(&mesh, true, true, false, false);
    // Neither the root nor its direct child has a surface of its own, so the beginning has to
    // descend two levels before there is anything to point at.
    MStlFeature* deep = bare.AddNewFeature()->AddNewFeature();
    MStlSurface* only = deep->AddNewSurface();
    EXPECT_EQ(*MStlIteratorFeatureSurface::Begin(&bare, true), only);
    MStlFeature nothing(&mesh, true, true, false, false);
    EXPECT_TRUE(MStlIteratorFeatureSurface::Begin(&nothing, true) ==
                MStlIteratorFeatureSurface::End(&nothing, true));
}

TEST(Iterators, SurfacesStepBackOverFeaturesWithoutSurfaces)
{
    // Pre-order: a (none), a1 (T0), b (none), b1 (none), c (U0, U1). With own surfaces S0 the root comes
    // first; without, the walk begins at T0 and stepping back from there stays there.
    MStlBase mesh;
    for (bool own : {true, false})
    {
        SCOPED_TRACE(own);
        MStlFeature root(&mesh, true, true, false, false);
        MStlSurface* s0 = own ? root.AddNewSurface() : nullptr;
        MStlFeature* a = root.AddNewFeature();
        MStlSurface* t0 = a->AddNewFeature()->AddNewSurface();
        root.AddNewFeature()->AddNewFeature();
        MStlFeature* c = root.AddNewFeature();
        MStlSurface* u0 = c->AddNewSurface();
        MStlSurface* u1 = c->AddNewSurface();
        std::vector<MStlSurface*> expected{t0, u0, u1};
        if (own)
            expected.insert(expected.begin(), s0);
        auto const begin = MStlIteratorFeatureSurface::Begin(&root, true);
        auto const end = MStlIteratorFeatureSurface::End(&root, true);
        std::vector<MStlSurface*> forward;
        // The limit of 10 is well above the 4 surfaces expected at most. A walk that missed its
        // end would stop there and fail the comparison instead of running on.
        for (auto it = begin; it != end && forward.size() < 10; ++it)
            forward.push_back(*it);
        EXPECT_EQ(forward, expected);
        auto it = end;
        // From u0 the way back leads over b1 and b, which have nothing to give, to t0 in a1. With
        // own surfaces the next step passes a, also without surfaces, and reaches s0 in the root.
        std::vector<MStlSurface*> const back = StepSurfacesBack(it, expected.size());
        EXPECT_EQ(back, std::vector<MStlSurface*>(expected.rbegin(), expected.rend()));
        EXPECT_TRUE(it == begin);
        // One step too many must leave the iterator equal to the beginning and still readable.
        --it;
        EXPECT_TRUE(it == begin);
        EXPECT_EQ(*it, expected.front());
    }
}

TEST(Iterators, TrianglesSkipEmptySurfacesAndPostIncrementReturnsOld)
{
    MStlBase mesh;
    AddCube(mesh, 10000, 0);
    mesh.AddNewSurface(); // empty
    // The last argument selects the surface, and the empty surface in between has index 1. The
    // walk must cross it without stopping, giving 12 + 0 + 12 = 24 triangles.
    AddCube(mesh, 20000, 2);
    unsigned long n = 0;
    auto end = MStlIteratorStlTriangle::End(mesh.GetMainFeature());
    for (auto it = MStlIteratorStlTriangle::Begin(mesh.GetMainFeature()); it != end; ++it)
        ++n;
    EXPECT_EQ(n, 24u);
    auto it = MStlIteratorStlTriangle::Begin(mesh.GetMainFeature());
    // The old value has to be an independent copy: it still gives the first triangle after the
    // iterator itself has gone on to the second.
    auto old = it++;
    EXPECT_EQ(*old, mesh.GetSurface(0)->GetBeginTriangle());
    EXPECT_EQ(*it, mesh.GetSurface(0)->GetBeginTriangle()->next);
    // The 12 triangles have 36 corners but share the 8 corner points of the cube, so each point is
    // listed once.
    MStlContainerSurfacePoint points(mesh.GetSurface(0));
    EXPECT_EQ(points.size(), 8u);
}

TEST(Iterators, SurfacePointsInOrderOfFirstAppearanceAndEmptyTrees)
{
    MStlBase mesh;
    // The second triangle repeats two points and adds one; the third repeats three and adds nothing.
    std::vector<MStlPoint*> p = AddMesh(mesh, {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}},
                                        {{2, 0, 1}, {0, 2, 3}, {3, 1, 2}});
    MStlContainerSurfacePoint const points(mesh.GetSurface(0));
    EXPECT_EQ(points.size(), 4u);
    // The first triangle starts with point 2, so the order of first appearance, 2, 0, 1, 3,
    // differs from the order in which the points were added to the mesh.
    EXPECT_EQ(std::vector<MStlPoint*>(points.begin(), points.end()),
              (std::vector<MStlPoint*>{p[2], p[0], p[1], p[3]}));
    MStlContainerSurfacePoint const none(mesh.AddNewSurface());
    EXPECT_EQ(none.size(), 0u);

    // A tree without any surface: the triangle iterator begins at its end; a walker over a root without
    // sub-features stays at its end when stepped back.
    MStlFeature bare(&mesh, true, true, false, false);
    bare.AddNewFeature()->AddNewFeature();
    EXPECT_TRUE(MStlIteratorStlTriangle::Begin(&bare) == MStlIteratorStlTriangle::End(&bare));
    MStlFeature leaf(&mesh, true, true, false, false);
    auto walker = MStlIteratorFeatureFeatureConst::Begin(&leaf, true);
    EXPECT_TRUE(walker.IsEnd());
    walker._Decrement();
    EXPECT_TRUE(walker.IsEnd());
}

TEST(Iterators, MeshFeatureWalkEndsWithTheCurvesFeature)
{
    MStlBase mesh;
    MStlFeature* a = mesh.GetMainFeature()->AddNewFeature();
    MStlFeature* aa = a->AddNewFeature();
    MStlFeature* b = mesh.GetMainFeature()->AddNewFeature();
    std::vector<MStlFeature*> seen;
    // Walks main's subtree with parents before their children and then goes on to the curves
    // feature. The graphs feature is not part of this walk, although the mesh has one.
    for (MStlIteratorStlFeature it(&mesh); !it.IsEnd(); it._Increment())
        seen.push_back(*it);
    EXPECT_EQ(seen, (std::vector<MStlFeature*>{mesh.GetMainFeature(), a, aa, b, mesh.GetCurvesFeature()}));
    MStlFeature root(&mesh, true, true, false, false);
    // A walk over sub-features leaves out the root itself, so a root without any is at its end
    // from the start.
    EXPECT_TRUE(MStlIteratorFeatureFeatureConst::Begin(&root, true).IsEnd());
}

// Stepping back from b has to lead to ab, the last feature inside a, and not to a itself, because
// a was visited before its children. The forward loop leaves the walker at the end, and that is
// where the backward steps start.
TEST(Iterators, SubFeatureWalkerStepsBackInReversePreOrder)
{
    MStlBase mesh;
    MStlFeature root(&mesh, true, true, false, false);
    MStlFeature* a = root.AddNewFeature();
    MStlFeature* aa = a->AddNewFeature();
    MStlFeature* ab = a->AddNewFeature();
    MStlFeature* b = root.AddNewFeature();
    std::vector<MStlFeature const*> forward;
    auto it = MStlIteratorFeatureFeatureConst::Begin(&root, true);
    for (; !it.IsEnd(); it._Increment())
        forward.push_back(it.GetFeature());
    EXPECT_EQ(forward, (std::vector<MStlFeature const*>{a, aa, ab, b}));
    std::vector<MStlFeature const*> backward;
    for (int i = 0; i < 4; ++i)
    {
        it._Decrement();
        backward.push_back(it.GetFeature());
    }
    EXPECT_EQ(backward, (std::vector<MStlFeature const*>{b, ab, aa, a}));
    it._Decrement();
    EXPECT_EQ(it.GetFeature(), a); // stepping back from the first stays there
    std::vector<MStlFeature const*> flat;
    for (auto w = MStlIteratorFeatureFeatureConst::Begin(&root, false); !w.IsEnd(); w._Increment())
        flat.push_back(w.GetFeature());
    EXPECT_EQ(flat, (std::vector<MStlFeature const*>{a, b}));
}

namespace
{
using CornerTriple = std::array<Corner, 3>;

// Copies the corner coordinates in list order, so surfaces of different meshes can be compared
// although their points are different objects. The order within a triangle counts as well: the
// same triangle started at another corner compares as different.
std::vector<CornerTriple> SurfaceCorners(MStlSurface const* s)
{
    std::vector<CornerTriple> out;
    for (auto const* node = s->GetBeginTriangleConst(); node != nullptr; node = node->next)
    {
        CornerTriple t;
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint const* p = node->element.GetPoint(k);
            t[k] = {p->GetX(), p->GetY(), p->GetZ()};
        }
        out.push_back(t);
    }
    return out;
}

// Two triangles of a square, the first red and marked.
MStlSurface* AddColouredSquare(MStlBase& mesh)
{
    AddMesh(mesh, {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}}, {{0, 1, 2}, {0, 2, 3}});
    MStlSurface* s = mesh.GetSurface(0);
    // Only the first triangle gets a colour and a mark, so a copy that lost them, or took the
    // triangles in another order, shows up when the first triangle is checked.
    MStlTriangle& first = s->GetBeginTriangle()->element;
    MStlColor red;
    red.SetRGB(0x0000FFu);
    first.SetColor(red);
    first.SetMarkByte(2);
    return s;
}
} // namespace

TEST(Surfaces, CopiesFromAnotherMeshKeepStateAndInvertByTheFirstTwoCorners)
{
    CornerTriple const a{{{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}}};
    CornerTriple const b{{{0, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}}};
    // Exchanging two corners reverses the sense of rotation and so the normal. Triangle a becomes
    // (1000, 0, 0), (0, 0, 0), (1000, 1000, 0). The argument is taken by value, so the expected
    // originals stay unchanged for the other rows.
    auto inverted = [](CornerTriple t) {
        std::swap(t[0], t[1]);
        return t;
    };
    struct Row
    {
        char const* what;
        int form; // 0 const copy, 1 const inverted copy, 2 (source, remove, invert)
        bool remove, invert;
    };
    for (Row const& row :
         {Row{"copy", 0, false, false}, Row{"inverted copy", 1, false, true},
          Row{"kept source", 2, false, false}, Row{"removed source, inverted", 2, true, true}})
    {
        // Both meshes are made anew for each row, because a row that removes its source would
        // leave nothing for the next.
        MStlBase source;
        MStlSurface* from = AddColouredSquare(source);
        MStlBase target;
        MStlSurface* into = target.AddNewSurface();
        if (row.form == 0)
            into->AddSurface(static_cast<MStlSurface const*>(from));
        else if (row.form == 1)
            into->AddSurfaceInverted(from);
        else
            into->AddSurface(from, row.remove, row.invert);

        std::vector<CornerTriple> const expected = row.invert
                                                       ? std::vector<CornerTriple>{inverted(a), inverted(b)}
                                                       : std::vector<CornerTriple>{a, b};
        EXPECT_EQ(SurfaceCorners(into), expected) << row.what;
        MStlTriangle const& first = into->GetBeginTriangle()->element;
        EXPECT_EQ(first.GetRGB(), 0x0000FFu) << row.what;
        EXPECT_EQ(first.GetMarkByte(), 2) << row.what;
        // The points must belong to the target mesh. A triangle still pointing at the source's
        // points would depend on a mesh that may be gone or, in the last row, has given up its
        // surface.
        EXPECT_EQ(first.GetPoint(0)->GetStl(), &target) << row.what;
        EXPECT_EQ(source.GetMainFeature()->GetNumSurfaces(false), row.remove ? 0u : 1u) << row.what;
        EXPECT_EQ(source.GetNumTriangles(), row.remove ? 0u : 2u) << row.what;
    }
}

TEST(Surfaces, AddingASurfaceOfTheSameMeshInvertedTurnsEachTriangle)
{
    MStlBase mesh;
    MStlSurface* from = AddColouredSquare(mesh);
    MStlSurface* into = mesh.GetMainFeature()->AddNewSurface();
    MValidityBit bit(&into->GetValidityField());
    // The surface's validity bit is set by hand so that the change is visible: taking over
    // triangles has to clear it, or results computed for the former triangles would still pass as
    // current.
    bit.SetValidated();
    into->AddSurface(from, false, true);
    EXPECT_FALSE(bit.IsValid());
    // The source surface is gone and the target has taken index 0, although removal was not asked
    // for. The pointer to the source is not used from here on.
    ASSERT_EQ(mesh.GetMainFeature()->GetNumSurfaces(false), 1u);
    EXPECT_EQ(mesh.GetSurface(0), into);
    std::vector<CornerTriple> const corners = SurfaceCorners(into);
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_EQ(corners[0], (CornerTriple{{{1000, 0, 0}, {0, 0, 0}, {1000, 1000, 0}}}));
    EXPECT_LT(into->GetBeginTriangle()->element.GetNormal()[2], 0.0f);
    EXPECT_EQ(into->GetBeginTriangle()->element.GetMarkByte(), 2); // moved, not copied
    EXPECT_TRUE(mesh.GetMainFeature()->CheckTrianglePositions());
}

TEST(Surfaces, GrowthAtAngleZeroTakesOnlyParallelNeighbours)
{
    MStlBase mesh;
    // A flat square and a triangle beside it tilted by a small angle.
    AddMesh(mesh, {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}, {2000, 500, 10}},
            {{0, 1, 2}, {0, 2, 3}, {1, 4, 2}});
    MStlSurface* source = mesh.GetSurface(0);
    MStlSurface* grown = mesh.GetMainFeature()->AddNewSurface();
    // The point at x = 2000 lies 10 units up over a distance of 1000, a tilt of about 0.6 degrees,
    // which is enough to keep it out at angle 0. The coplanar neighbour is still taken, and the
    // triangle left in the source is known by that point.
    grown->CreateBasedOnAngle(source, 0.0);
    EXPECT_EQ(grown->GetNumTriangles(), 2u);
    ASSERT_EQ(source->GetNumTriangles(), 1u);
    EXPECT_EQ(source->GetBeginTriangle()->element.GetPoint(1)->GetX(), 2000);
    // Growing again starts afresh: the triangles the surface held are removed from the mesh.
    grown->CreateBasedOnAngle(source, 10.0);
    // The 2 triangles held before are gone from the mesh, and the tilted one left in the source
    // becomes the start of the new growth: 3 - 2 = 1 triangle remains, all of it in the grown
    // surface.
    EXPECT_EQ(grown->GetNumTriangles(), 1u);
    EXPECT_EQ(source->GetNumTriangles(), 0u);
    EXPECT_EQ(mesh.GetNumTriangles(), 1u);
}

// Switching the sub-feature or curve flag off is refused while the feature holds such an item (for curves,
// a curve set alone is enough).
TEST(FeatureTree, FeatureAndCurveFlagsCannotBeDroppedWhileHolding)
{
    MStlBase mesh;
    MStlFeature f(&mesh, true, true, false, false);
    MStlFeature* sub = f.AddNewFeature();
    f.SetAcceptsFeatures(false);
    EXPECT_TRUE(f.AcceptsFeatures());
    f.RemoveFeature(sub);
    f.SetAcceptsFeatures(false);
    EXPECT_FALSE(f.AcceptsFeatures());

    MStlFeature c(&mesh, false, false, true, false);
    MStlFeatureItemCurveSet* set = c.AddNewCurveSet();
    c.SetAcceptsCurves(false);
    EXPECT_TRUE(c.AcceptsCurves());
    c.RemoveCurveSet(set);
    c.SetAcceptsCurves(false);
    EXPECT_FALSE(c.AcceptsCurves());
}

// A new surface takes its template's identifier, and nothing without one; a new sub-feature goes directly
// after the one given (first when none).
TEST(FeatureTree, NewSurfacesTakeTheTemplatesIdentifierAndFeaturesGoAfterTheGivenOne)
{
    MStlBase mesh;
    MStlFeature* main = mesh.GetMainFeature();
    MStlSurface* model = main->AddNewSurface();
    model->SetSurfaceID(42);
    EXPECT_EQ(main->AddNewSurface(model)->GetSurfaceID(), 42u);
    EXPECT_EQ(main->AddNewSurface(nullptr)->GetSurfaceID(), 0u);

    MStlFeature* a = main->AddNewFeature();
    MStlFeature* b = main->AddNewFeature();
    // After a and b the order is a, b; placing one after a gives a, afterA, b, and the one without
    // a predecessor goes in front of them.
    MStlFeature* afterA = main->AddNewFeatureAfter(a);
    MStlFeature* front = main->AddNewFeatureAfter(nullptr);
    ASSERT_EQ(main->GetNumFeatures(false), 4u);
    EXPECT_EQ(main->GetFeature(0), front);
    EXPECT_EQ(main->GetFeature(1), a);
    EXPECT_EQ(main->GetFeature(2), afterA);
    EXPECT_EQ(main->GetFeature(3), b);
}

// Sort type 2 compares the names lower-cased by the C library ('_' lies between the upper and the lower
// case letters), type 1 the names as they are; sub-features sort by their names as surfaces do.
TEST(FeatureTree, NameSortsOfSurfacesAndSubFeatures)
{
    MStlBase mesh;
    MStlFeature* main = mesh.GetMainFeature();
    MStlSurface* apple = main->AddNewSurface();
    apple->SetName("Apple");
    MStlSurface* under = main->AddNewSurface();
    under->SetName("_x");
    // In ASCII 'A' is 65, '_' is 95 and 'a' is 97. Lower-cased, "_x" comes before "apple";
    // compared as they stand, "Apple" comes first. Folding to upper case instead would keep
    // "Apple" first in both sorts, so the choice of case matters for such names.
    main->GetSurfaceList().Sort(eSortNameNoCase, false);
    EXPECT_EQ(main->GetSurface(0), under);
    main->GetSurfaceList().Sort(eSortName, false);
    EXPECT_EQ(main->GetSurface(0), apple);

    MStlFeature* bat = main->AddNewFeature();
    bat->SetName("bat");
    MStlFeature* cat = main->AddNewFeature();
    cat->SetName("Cat");
    MStlFeature* low = main->AddNewFeature();
    low->SetName("_x");
    auto order = [main]() {
        std::vector<MStlFeature*> out;
        for (unsigned long i = 0; i < main->GetNumFeatures(false); ++i)
            out.push_back(main->GetFeature(i));
        return out;
    };
    // The first characters are 'C' with 67, '_' with 95 and 'b' with 98, giving cat, low, bat.
    // Lower-cased, 'c' is 99 and moves behind 'b', giving low, bat, cat.
    main->GetFeatureList().Sort(eSortName, false);
    EXPECT_EQ(order(), (std::vector<MStlFeature*>{cat, low, bat}));
    main->GetFeatureList().Sort(eSortNameNoCase, false);
    EXPECT_EQ(order(), (std::vector<MStlFeature*>{low, bat, cat}));
}

// Copies from another mesh: a surface keeps its name and is inverted on request; a feature passes the
// inversion to its sub-features, and with removeSource its source leaves its parent, or, for a root
// feature, gives up the curve sets copied from it.
TEST(FeatureTree, CopiesFromAnotherMeshInvertAndRemoveTheirSources)
{
    MStlBase source;
    MStlFeature* outer = source.GetMainFeature()->AddNewFeature();
    MStlFeature* inner = outer->AddNewFeature();
    AddCube(source, 10000);
    MStlSurface* lid = source.GetSurface(0);
    lid->SetName("Lid");
    float const up = lid->GetBeginTriangle()->element.GetNormal()[2];
    // A normal component of zero equals its own negation, so the sign checks below would hold
    // without any inversion. The test stops here if that is the case.
    ASSERT_NE(up, 0.0f);

    MStlBase target;
    MStlSurface* copy = target.GetMainFeature()->CopySurface(lid, false, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "Lid");
    EXPECT_FLOAT_EQ(copy->GetBeginTriangle()->element.GetNormal()[2], -up);

    // The first copy kept its source, so the same surface can now be put two levels deep. The copy
    // of outer then shows that inversion and content reach the sub-feature and not just the
    // feature that was named.
    inner->MoveSurface(lid);
    MStlFeature* copied = target.GetMainFeature()->CopyFeature(outer, true, true);
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->GetNumFeatures(false), 1u);
    MStlFeature const* copiedInner = copied->GetFeature(0);
    ASSERT_EQ(copiedInner->GetNumSurfaces(false), 1u);
    EXPECT_FLOAT_EQ(copiedInner->GetSurface(0)->GetBeginTriangle()->element.GetNormal()[2], -up);
    EXPECT_EQ(source.GetMainFeature()->GetNumFeatures(false), 0u);

    MStlFeatureItemCurveSet* set = source.GetCurvesFeature()->AddNewCurveSet();
    set->SetName("Rims");
    MStlFeature curves(&target, true, true, true, false);
    // The curves feature belongs to the mesh and is still asked for its count afterwards, so
    // removal takes its content and leaves the feature itself in place.
    MStlFeature* copiedCurves = curves.CopyFeature(source.GetCurvesFeature(), true, false);
    ASSERT_NE(copiedCurves, nullptr);
    ASSERT_EQ(copiedCurves->GetNumCurveSets(false), 1u);
    EXPECT_STREQ(copiedCurves->GetCurveSet(0)->GetName(), "Rims");
    EXPECT_EQ(source.GetCurvesFeature()->GetNumCurveSets(false), 0u);
}

// Searches by identifier walk the subtree as the surface iterator does: own surfaces, then each sub-feature
// in order with its own sub-features before the next; inverting turns the sub-features' triangles too.
TEST(FeatureTree, SubtreeSearchesInPreOrderAndInversionReachesSubFeatures)
{
    MStlBase mesh;
    MStlFeature* main = mesh.GetMainFeature();
    MStlFeature* a = main->AddNewFeature();
    MStlFeature* a1 = a->AddNewFeature();
    MStlFeature* a2 = a->AddNewFeature();
    MStlFeature* b = main->AddNewFeature();
    // The surfaces are created in the reverse of their tree order, b, a2, a1, so a search by age
    // would find the one in b. With identifier 5 on all three the search gives the one in a1, and
    // once that has become 6, the one in a2.
    MStlSurface* inB = b->AddNewSurface();
    MStlSurface* inA2 = a2->AddNewSurface();
    MStlSurface* inA1 = a1->AddNewSurface();
    for (MStlSurface* s : {inB, inA2, inA1})
        s->SetSurfaceID(5);
    EXPECT_EQ(main->FindSurfaceWithID(5), inA1);
    inA1->SetSurfaceID(6);
    EXPECT_EQ(main->FindSurfaceWithID(5), inA2);
    EXPECT_EQ(a->FindSurfaceWithID(6), inA1);

    AddMesh(mesh, {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}}, {{0, 1, 2}});
    MStlSurface* flat = mesh.GetSurface(0);
    // The triangle sits two levels below main, so a single call on main has to pass through a to
    // reach it.
    a2->MoveSurface(flat);
    ASSERT_GT(flat->GetBeginTriangle()->element.GetNormal()[2], 0.0f);
    main->InvertTriangles();
    EXPECT_LT(flat->GetBeginTriangle()->element.GetNormal()[2], 0.0f);
}

// A copy into another mesh takes colour, mark and state, but not the source's visibility.
TEST(Surfaces, CopiesFromAnotherMeshAreVisibleWhateverTheirSource)
{
    MStlBase source;
    MStlSurface* from = AddColouredSquare(source);
    // Visibility is changed on the source's first triangle only, and the copy's first triangle is
    // the one checked, since copies keep the order of the triangles.
    from->GetBeginTriangle()->element.MakeInvisible();
    ASSERT_FALSE(from->GetBeginTriangle()->element.IsVisible());
    MStlBase target;
    MStlSurface* into = target.AddNewSurface();
    into->AddSurface(static_cast<MStlSurface const*>(from));
    ASSERT_NE(into->GetBeginTriangle(), nullptr);
    EXPECT_TRUE(into->GetBeginTriangle()->element.IsVisible());
}

// Growth takes a neighbour whose normal turns by less than the angle given in degrees (here 59.79 degrees
// against 60 and 59), and never one that holds the shared edge in the same direction.
TEST(Surfaces, GrowthByAngleInDegreesTakesOnlyConsistentNeighbours)
{
    for (double const angle : {60.0, 59.0})
    {
        MStlBase mesh;
        // The second triangle folds about the x axis. The tangent of the turn is 8643 / 5030,
        // about 1.718, which lies between tan 59 = 1.664 and tan 60 = 1.732. An angle of 60
        // therefore takes it, and 59 leaves the grown surface with its first triangle alone.
        AddMesh(mesh, {{0, 0, 0}, {10000, 0, 0}, {5000, 10000, 0}, {5000, -5030, 8643}},
                {{0, 1, 2}, {1, 0, 3}});
        MStlSurface* grown = mesh.GetMainFeature()->AddNewSurface();
        grown->CreateBasedOnAngle(mesh.GetSurface(0), angle);
        EXPECT_EQ(grown->GetNumTriangles(), angle == 60.0 ? 2u : 1u) << angle;
    }
    MStlBase mesh;
    // The second triangle holds the edge 0 -> 1 as the first does.
    AddMesh(mesh, {{0, 0, 0}, {10000, 0, 0}, {5000, 10000, 0}, {5000, -10000, 0}}, {{0, 1, 2}, {0, 1, 3}});
    MStlSurface* grown = mesh.GetMainFeature()->AddNewSurface();
    grown->CreateBasedOnAngle(mesh.GetSurface(0), 90.0);
    EXPECT_EQ(grown->GetNumTriangles(), 1u);
    EXPECT_EQ(mesh.GetSurface(0)->GetNumTriangles(), 1u);
}

// Climbing back from the last feature of a branch that is its parent's last: the walk ends there.
TEST(Iterators, SubFeatureWalkerEndsAfterTheLastBranchOfTheLastFeature)
{
    MStlBase mesh;
    MStlFeature root(&mesh, true, true, false, false);
    MStlFeature* a = root.AddNewFeature();
    MStlFeature* aa = a->AddNewFeature();
    MStlFeature* aaa = aa->AddNewFeature();
    std::vector<MStlFeature const*> forward;
    // Each feature in this chain is the last child of its parent, so after aaa the walk climbs
    // past aa and a without finding a next sibling and must stop at the root. The limit of 10
    // keeps the loop finite if it does not.
    for (auto it = MStlIteratorFeatureFeatureConst::Begin(&root, true); !it.IsEnd() && forward.size() < 10;
         it._Increment())
        forward.push_back(it.GetFeature());
    EXPECT_EQ(forward, (std::vector<MStlFeature const*>{a, aa, aaa}));
}
