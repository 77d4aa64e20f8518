#include "MeshBuildSupport.h"
#include "MeshBuilding.h"
#include "MeshTestSupport.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr long Mm = 10000; // internal units per millimetre (default)

struct Cube10 : ::testing::Test
{
    MStlBase mesh;
    void SetUp() override { MeshBuild::AddCube(mesh, 0, 0, 0, 10 * Mm); }
};

TEST_F(Cube10, VolumeAndAreasInEveryUnit)
{
    MStlBaseProperties::GeomProperties g;
    mesh.GetProperties().CalculateGeomProperties(g, MStlBaseProperties::InternalUnits, nullptr);
    EXPECT_NEAR(1e15, g.m_volume, 1.0);
    mesh.GetProperties().CalculateGeomProperties(g, MStlBaseProperties::Millimetres, nullptr);
    EXPECT_NEAR(1000.0, g.m_volume, 1e-9);
    EXPECT_NEAR(600.0, g.m_area, 1e-9);
    EXPECT_NEAR(200.0, g.m_areaXY, 1e-9);
    EXPECT_NEAR(400.0, g.m_areaZ, 1e-9);
    mesh.GetProperties().CalculateGeomProperties(g, MStlBaseProperties::Inches, nullptr);
    EXPECT_NEAR(1000.0 / (25.4 * 25.4 * 25.4), g.m_volume, 1e-9);
    EXPECT_NEAR(1000.0, mesh.Volume(), 1e-9);
    EXPECT_NEAR(600.0, mesh.SurfaceArea(), 1e-9);
}

TEST_F(Cube10, MovingAPointRecomputesExtremesAndVolume)
{
    EXPECT_EQ(10 * Mm, mesh.GetXMax());
    double const before = mesh.Volume();
    MStlPoint* p = mesh.GetPoint(10 * Mm, 10 * Mm, 10 * Mm);
    mesh.ChangePointCoordinates(p, 20 * Mm, 10 * Mm, 10 * Mm, false);
    EXPECT_EQ(20 * Mm, mesh.GetXMax());
    EXPECT_GT(mesh.Volume(), before);
}

TEST_F(Cube10, CalculateExtremesUsesCacheOnlyForIdentityWithExtended)
{
    MStlBaseProperties::Extremes r, e;
    mesh.GetProperties().CalculateExtremes(r, nullptr, nullptr);
    EXPECT_EQ(0, r[0]);
    EXPECT_EQ(10 * Mm, r[5]);
    MMTransformMatrix shift;
    shift.AddTranslation(MMPoint3d<double>(5.0 * Mm, 0, 0));
    mesh.GetProperties().CalculateExtremes(r, &e, &shift);
    EXPECT_EQ(5 * Mm, r[0]);
    EXPECT_EQ(15 * Mm, e[1]);
    EXPECT_EQ(0, mesh.GetXMin()); // the cache stays untransformed
}

struct SupportCase
{
    char const* probes;
    long base;
    double height, area, volume; // mm, mm^2, mm^3
};

class CubeSupport : public Cube10, public ::testing::WithParamInterface<SupportCase>
{
};

TEST_P(CubeSupport, BottomFaceNeedsSupport)
{
    double h = 0, a = 0, v = 0;
    mesh.GetProperties().GetSupportProperties(h, a, v, GetParam().base, 45.f, MStlBaseProperties::Millimetres,
                                              nullptr);
    EXPECT_NEAR(GetParam().height, h, 1e-9) << GetParam().probes;
    EXPECT_NEAR(GetParam().area, a, 1e-9) << GetParam().probes;
    EXPECT_NEAR(GetParam().volume, v, 1e-9) << GetParam().probes;
}

INSTANTIATE_TEST_SUITE_P(Bases, CubeSupport,
                         ::testing::Values(SupportCase{"base at the bottom", 0, 0.0, 100.0, 0.0},
                                           SupportCase{"base 5 mm lower", -5 * Mm, 5.0, 100.0, 500.0}));

// Only faces strictly within the angle of straight down count: with angle 0 even the bottom face does not.
TEST_F(Cube10, SupportAngleIsAStrictBound)
{
    double h = 0, a = 0, v = 0;
    mesh.GetProperties().GetSupportProperties(h, a, v, 0, 0.f, MStlBaseProperties::Millimetres, nullptr);
    EXPECT_EQ(0.0, a);
    EXPECT_EQ(0.0, v);
}

// A face looking down 20 mm above the base raises the height to its own mean height.
TEST_F(Cube10, OverhangAboveTheBottomSetsTheHeight)
{
    auto& points = mesh.GetPointList();
    mesh.AddTriangle(points.AddPoint(0, 0, 20 * Mm, false), points.AddPoint(0, 10 * Mm, 20 * Mm, false),
                     points.AddPoint(10 * Mm, 0, 20 * Mm, false));
    double h = 0, a = 0, v = 0;
    mesh.GetProperties().GetSupportProperties(h, a, v, 0, 45.f, MStlBaseProperties::Millimetres, nullptr);
    EXPECT_NEAR(20.0, h, 1e-9);
    EXPECT_NEAR(150.0, a, 1e-9);
    EXPECT_NEAR(1000.0, v, 1e-9);
}

// With a conversion factor of 25.4 mm per user unit, user units are inches.
TEST_F(Cube10, UserUnitsFollowTheConversionFactor)
{
    struct FactorGuard
    {
        FactorGuard() { TrevSDK::Common::MInternalUnits::GetInstance()->SetConversionFactor(25.4); }
        ~FactorGuard() { TrevSDK::Common::MInternalUnits::GetInstance()->SetConversionFactor(1.0); }
    } const guard;
    MStlBaseProperties::GeomProperties g;
    mesh.GetProperties().CalculateGeomProperties(g, MStlBaseProperties::UserUnits, nullptr);
    EXPECT_NEAR(600.0 / (25.4 * 25.4), g.m_area, 1e-9);
    EXPECT_NEAR(1000.0 / (25.4 * 25.4 * 25.4), g.m_volume, 1e-9);
}

// An open mesh's volume is the prism down to its own lowest point: a single level face has none.
TEST(MeshProperties, VolumeIsMeasuredFromTheLowestPoint)
{
    MStlBase mesh;
    auto& points = mesh.GetPointList();
    mesh.AddTriangle(points.AddPoint(0, 0, 10 * Mm, false), points.AddPoint(10 * Mm, 0, 10 * Mm, false),
                     points.AddPoint(0, 10 * Mm, 10 * Mm, false));
    MStlBaseProperties::GeomProperties g;
    mesh.GetProperties().CalculateGeomProperties(g, MStlBaseProperties::Millimetres, nullptr);
    EXPECT_NEAR(0.0, g.m_volume, 1e-9);
    EXPECT_NEAR(50.0, g.m_area, 1e-9);
}

// Volume, areas, extremes and the support estimate asked under a transform are those of the moved mesh; the
// cached values stay those of the mesh itself.
TEST(MeshProperties, ValuesUnderATransformAreThoseOfTheMovedMesh)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10 * Mm, 20 * Mm, 30 * Mm);
    MStlBaseProperties& properties = mesh.GetProperties();
    // A quarter turn about x: (x, y, z) goes to (x, -z, y); the faces that looked along y now look down and
    // up.
    MMTransformMatrix turn;
    turn.MakeRotationXYZ(90.0, 0, 0); // degrees
    MStlBaseProperties::Extremes r, e;
    properties.CalculateExtremes(r, &e, &turn);
    EXPECT_NEAR(r[0], 0, 1);
    EXPECT_NEAR(r[1], 10 * Mm, 1);
    EXPECT_NEAR(r[2], -30 * Mm, 1);
    EXPECT_NEAR(r[3], 0, 1);
    EXPECT_NEAR(r[4], 0, 1);
    EXPECT_NEAR(r[5], 20 * Mm, 1);

    MMTransformMatrix twice;
    twice.MakeScale1D(2.0);
    struct Row
    {
        char const* what;
        MMTransform const* transform;
        double volume, area, areaXY, areaZ;
    };
    for (Row const& row :
         {Row{"none", nullptr, 6000, 2200, 400, 1800}, Row{"turned", &turn, 6000, 2200, 600, 1600},
          Row{"scaled", &twice, 48000, 8800, 1600, 7200}})
    {
        MStlBaseProperties::GeomProperties g;
        properties.CalculateGeomProperties(g, MStlBaseProperties::Millimetres, row.transform);
        EXPECT_NEAR(g.m_volume, row.volume, 1e-6) << row.what;
        EXPECT_NEAR(g.m_area, row.area, 1e-6) << row.what;
        EXPECT_NEAR(g.m_areaXY, row.areaXY, 1e-6) << row.what;
        EXPECT_NEAR(g.m_areaZ, row.areaZ, 1e-6) << row.what;
    }
    // User units are millimetres by default.
    MStlBaseProperties::GeomProperties user;
    properties.CalculateGeomProperties(user, MStlBaseProperties::UserUnits, &twice);
    EXPECT_NEAR(user.m_volume, 48000, 1e-6);

    // Turned, the face that looked along -y is the one facing down: 300 mm^2, 5 mm above a base 5 mm below.
    double h = 0, a = 0, v = 0;
    properties.GetSupportProperties(h, a, v, -5 * Mm, 45.f, MStlBaseProperties::Millimetres, &turn);
    EXPECT_NEAR(h, 5.0, 1e-6);
    EXPECT_NEAR(a, 300.0, 1e-6);
    EXPECT_NEAR(v, 1500.0, 1e-6);

    EXPECT_EQ(mesh.GetYMin(), 0);
    EXPECT_EQ(mesh.GetZMax(), 30 * Mm);
    EXPECT_NEAR(mesh.Volume(), 6000.0, 1e-6);
}

TEST_F(Cube10, HiddenTrianglesFollowVisibility)
{
    EXPECT_EQ(0u, mesh.GetProperties().GetNumInvisibleTriangles());
    MStlTriangle& t = mesh.GetMainSurface()->GetTriangleList().GetHead()->element;
    t.SetVisibleFlag(true);
    mesh.InvalidateField(MStlValidity::Visibility);
    unsigned long const hiddenAll = mesh.GetProperties().GetNumInvisibleTriangles();
    t.SetVisibleFlag(false);
    mesh.InvalidateField(MStlValidity::Visibility);
    EXPECT_EQ(hiddenAll + 1, mesh.GetProperties().GetNumInvisibleTriangles());
}

TEST_F(Cube10, BadEdgesCountOpenAndNonManifoldEdges)
{
    EXPECT_EQ(0u, mesh.GetProperties().GetNumBadEdges());
    mesh.RemoveTriangle(mesh.GetMainSurface()->GetTriangleList().GetHead());
    EXPECT_EQ(3u, mesh.GetProperties().GetNumBadEdges());
    EXPECT_EQ(1u, mesh.GetProperties().GetNumBadEdgeContours());
    EXPECT_EQ(11u, mesh.GetProperties().GetNumTriangles());
}

// Damaged cubes whose bad edges are counted twice: from the points' triangle lists and, with the lists
// switched off, by sorting every edge. Both must give the same edges and contours.
struct BadEdgeCase
{
    char const* name;
    void (*damage)(MStlBase&);
    unsigned long edges, contours;
};

DLIST_ELEMENT<MStlTriangle>* FirstTriangle(MStlBase& mesh)
{
    return mesh.GetMainSurface()->GetTriangleList().GetHead();
}

BadEdgeCase const BadEdgeCases[] = {
    {"clean", [](MStlBase&) {}, 0, 0},
    {"oneMissing", [](MStlBase& m) { m.RemoveTriangle(FirstTriangle(m)); }, 3, 1},
    {"oneFlipped",
     [](MStlBase& m) {
         MStlTriangle const& t = FirstTriangle(m)->element;
         MStlPoint *a = t.GetPoint(0), *b = t.GetPoint(1), *c = t.GetPoint(2);
         m.RemoveTriangle(FirstTriangle(m));
         m.AddTriangle(a, c, b, nullptr);
     },
     6, 1},
    {"oneRepeated",
     [](MStlBase& m) {
         MStlTriangle const& t = FirstTriangle(m)->element;
         m.AddTriangle(t.GetPoint(0), t.GetPoint(1), t.GetPoint(2), nullptr);
     },
     9, 1},
    {"bottomAndTopMissing",
     [](MStlBase& m) {
         m.RemoveTriangle(FirstTriangle(m));
         DLIST_ELEMENT<MStlTriangle>* top = FirstTriangle(m)->next;
         m.RemoveTriangle(top);
     },
     6, 2},
};

TEST(MeshProperties, BadEdgesFromTriangleListsMatchTheSortedCount)
{
    for (BadEdgeCase const& c : BadEdgeCases)
        for (bool lists : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (lists ? " with triangle lists" : " by sorting"));
            MStlBase mesh;
            MeshBuild::AddCube(mesh, 0, 0, 0, 10 * Mm);
            c.damage(mesh);
            mesh.SetKeepNeighbourInfo(lists);
            EXPECT_EQ(c.edges, mesh.GetProperties().GetNumBadEdges());
            EXPECT_EQ(c.contours, mesh.GetProperties().GetNumBadEdgeContours());
        }
}

TEST(MeshProperties, EmptyMeshHasEmptyValues)
{
    MStlBase mesh;
    EXPECT_EQ(2147483647L, mesh.GetYMin());
    EXPECT_EQ(-2147483648L, mesh.GetZMax());
    EXPECT_EQ(0.0, mesh.Volume());
    EXPECT_EQ(0u, mesh.GetProperties().GetNumBadEdges());
    EXPECT_EQ(0u, mesh.GetProperties().GetNumSurfaces());
}

// A dependency that contributes a box of its own to the extended extremes.
class BoxDependency : public IStlDependency
{
public:
    explicit BoxDependency(MStlBase* mesh) : IStlDependency(mesh) {}
    void UpdateBoundingBox(long&, long& xMax, long&, long&, long&, long&, MMTransform const*) const override
    {
        xMax = std::max(xMax, 99 * Mm);
    }
};

TEST_F(Cube10, ExtendedExtremesIncludeDependencies)
{
    auto const slot = GetDepTypeIndex<BoxDependency>(&mesh);
    ASSERT_NE(nullptr, mesh.GetDependencies().GetStlDependency<BoxDependency>(slot, true));
    mesh.GetProperties().InvalidateExtremes();
    EXPECT_EQ(99 * Mm, mesh.GetProperties().GetExtendedExtremes()[1]);
    EXPECT_EQ(10 * Mm, mesh.GetXMax());
}
} // namespace

namespace
{
// A long sorted point list, some points moved afterwards (out of their sorted place) and some removed:
// the extremes are those of a plain look at every point.
TEST(MeshProperties, ExtremesOfALongPointListCoverEveryPoint)
{
    MStlBase mesh;
    MStlPointList& list = mesh.GetPointList();
    std::vector<MStlPoint*> points;
    unsigned long state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ul + 1442695040888963407ul;
        return static_cast<long>((state >> 33) % 2000001) - 1000000;
    };
    for (int i = 0; i < 5000; ++i)
        points.push_back(list.AddPoint(next(), next(), next(), false));
    for (int i = 0; i < 5000; i += 97)
        points[i]->Set(next() * 3, next() * 3, next() * 3);
    for (int i = 50; i < 5000; i += 501)
        list.RemovePoint(points[i]);
    long expected[6] = {2147483647L, -2147483648L, 2147483647L, -2147483648L, 2147483647L, -2147483648L};
    unsigned long seen = 0;
    for (auto it = list.Begin(); it != list.End(); ++it, ++seen)
    {
        long const v[3] = {it->GetX(), it->GetY(), it->GetZ()};
        for (int a = 0; a < 3; ++a)
        {
            expected[2 * a] = std::min(expected[2 * a], v[a]);
            expected[2 * a + 1] = std::max(expected[2 * a + 1], v[a]);
        }
    }
    ASSERT_EQ(seen, list.GetNumberOfPoints());
    long const got[6] = {mesh.GetXMin(), mesh.GetXMax(), mesh.GetYMin(),
                         mesh.GetYMax(), mesh.GetZMin(), mesh.GetZMax()};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(got[k], expected[k]) << k;
}
} // namespace
