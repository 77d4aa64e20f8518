#include "TopologyTestSupport.h"

#include "triangles/data/topology/MStlTopologyIterators.h"

#include <cmath>
#include <string>

using namespace TopologyTest;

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
        EXPECT_STREQ(f.GetName(), r.name) << r.features << r.surfaces << r.curves << r.graphs;
    }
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
    EXPECT_EQ(curves->AddNewFeature(), nullptr);
    EXPECT_EQ(curves->AddNewSurface(nullptr), nullptr);
    EXPECT_NE(curves->AddNewCurve(), nullptr);
    EXPECT_EQ(curves->GetNumFeatures(true), 0u);
}

TEST(FeatureTree, FlagsRefuseAndCannotBeDroppedWhileHolding)
{
    MStlBase mesh;
    MStlFeature none(&mesh, false, false, false, false);
    EXPECT_EQ(none.AddNewSurface(), nullptr);
    EXPECT_EQ(none.AddNewFeature(), nullptr);
    EXPECT_EQ(none.AddNewSurfaceAfter(nullptr), nullptr);
    MStlFeature f(&mesh, true, true, false, false);
    MStlSurface* s = f.AddNewSurface();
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
    main->ClearEmptyFeatures();
    EXPECT_EQ(main->GetNumFeatures(true), 1u);
    EXPECT_FALSE(sub->IsEmpty());
}

TEST(FeatureTree, SortingByNameCaseAndReverse)
{
    MStlBase mesh;
    MStlFeature* main = mesh.GetMainFeature();
    char const* names[] = {"Cat", "bat", "Cat", "apple"};
    std::vector<MStlSurface*> s;
    for (char const* n : names)
    {
        s.push_back(main->AddNewSurface());
        s.back()->SetName(n);
    }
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
    EXPECT_TRUE(copy.HasOwnName());
    EXPECT_EQ(copy.GetNumTriangles(), 12u);
    MStlFeature* copied = target.GetMainFeature()->CopyFeature(set, false, true);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetNumTriangles(), 12u);
    // The inverted copy faces the other way: its first triangle's normal is the source's negated.
    float const* n0 = set->GetSurface(0)->GetBeginTriangle()->element.GetNormal();
    float const* n1 = copied->GetSurface(0)->GetBeginTriangle()->element.GetNormal();
    EXPECT_FLOAT_EQ(n0[2], -n1[2]);
}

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
    pts.push_back({0, 0, r});
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < seg; ++j)
        {
            double const th = M_PI * i / rings, ph = 2 * M_PI * j / seg;
            pts.push_back({std::lround(r * std::sin(th) * std::cos(ph)),
                           std::lround(r * std::sin(th) * std::sin(ph)), std::lround(r * std::cos(th))});
        }
    pts.push_back({0, 0, -r});
    auto at = [&](int i, int j) { return 1 + (i - 1) * seg + (j % seg); };
    int const south = static_cast<int>(pts.size()) - 1;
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
    double const exact = 4 * M_PI * 25.0;
    double const area = mesh.GetSurface(0)->SurfaceArea();
    EXPECT_LT(area, exact);
    EXPECT_GT(area, 0.98 * exact);
    EXPECT_EQ(mesh.GetBorderBadEdges(true)->GetNumPoints(), 0u);
}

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
    target->AddSurface(mesh.GetSurface(0), false, false);
    EXPECT_EQ(mesh.GetMainFeature()->GetNumSurfaces(false), 1u);
    EXPECT_EQ(mesh.GetSurface(0), target);
    EXPECT_EQ(target->GetNumTriangles(), 12u);
}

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
        auto end = MStlIteratorFeatureSurface::End(&root, recursive);
        for (auto it = MStlIteratorFeatureSurface::Begin(&root, recursive); it != end; ++it)
            seen.push_back(*it);
        std::vector<MStlSurface*> expected =
            recursive ? std::vector<MStlSurface*>{s0, s1, t0, t1} : std::vector<MStlSurface*>{s0, s1};
        EXPECT_EQ(seen, expected);
        std::vector<MStlSurface*> back;
        auto it = end;
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            --it;
            back.push_back(*it);
        }
        EXPECT_EQ(back, std::vector<MStlSurface*>(expected.rbegin(), expected.rend()));
        --it;
        EXPECT_EQ(*it, s0); // stepping back from the first stays there
    }
    MStlFeature bare(&mesh, true, true, false, false);
    MStlFeature* deep = bare.AddNewFeature()->AddNewFeature();
    MStlSurface* only = deep->AddNewSurface();
    EXPECT_EQ(*MStlIteratorFeatureSurface::Begin(&bare, true), only);
    MStlFeature nothing(&mesh, true, true, false, false);
    EXPECT_TRUE(MStlIteratorFeatureSurface::Begin(&nothing, true) ==
                MStlIteratorFeatureSurface::End(&nothing, true));
}

TEST(Iterators, TrianglesSkipEmptySurfacesAndPostIncrementReturnsOld)
{
    MStlBase mesh;
    AddCube(mesh, 10000, 0);
    mesh.AddNewSurface(); // empty
    AddCube(mesh, 20000, 2);
    unsigned long n = 0;
    auto end = MStlIteratorStlTriangle::End(mesh.GetMainFeature());
    for (auto it = MStlIteratorStlTriangle::Begin(mesh.GetMainFeature()); it != end; ++it)
        ++n;
    EXPECT_EQ(n, 24u);
    auto it = MStlIteratorStlTriangle::Begin(mesh.GetMainFeature());
    auto old = it++;
    EXPECT_EQ(*old, mesh.GetSurface(0)->GetBeginTriangle());
    EXPECT_EQ(*it, mesh.GetSurface(0)->GetBeginTriangle()->next);
    MStlContainerSurfacePoint points(mesh.GetSurface(0));
    EXPECT_EQ(points.size(), 8u);
}

TEST(Iterators, MeshFeatureWalkEndsWithTheCurvesFeature)
{
    MStlBase mesh;
    MStlFeature* a = mesh.GetMainFeature()->AddNewFeature();
    MStlFeature* aa = a->AddNewFeature();
    MStlFeature* b = mesh.GetMainFeature()->AddNewFeature();
    std::vector<MStlFeature*> seen;
    for (MStlIteratorStlFeature it(&mesh); !it.IsEnd(); it._Increment())
        seen.push_back(*it);
    EXPECT_EQ(seen, (std::vector<MStlFeature*>{mesh.GetMainFeature(), a, aa, b, mesh.GetCurvesFeature()}));
    MStlFeature root(&mesh, true, true, false, false);
    EXPECT_TRUE(MStlIteratorFeatureFeatureConst::Begin(&root, true).IsEnd());
}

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
