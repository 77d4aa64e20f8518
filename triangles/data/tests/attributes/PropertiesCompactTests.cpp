/*
 * Measures a mesh in standard storage, switches it to compact or on-disk storage and checks that
 * counts, extremes, volume, areas, bad edges and support estimates still agree. The parameterised
 * test takes both readings through Read, which puts the cached values out of date so that they are
 * worked out in the storage then in force. The later tests hold the same comparison for edges left
 * open by a removed triangle and for the support estimate, with expected numbers that can be
 * checked by hand.
 */
#include "MeshBuilding.h"

#include "triangles/data/attributes/MStlBaseProperties.h"
#include "triangles/data/attributes/MStlBaseTagBox.h"

#include <gtest/gtest.h>

namespace
{
// What the cached properties answer, read fresh (every cached value out of date first).
struct Snapshot
{
    unsigned long points, triangles, surfaces;
    MStlBaseProperties::Extremes extremes;
    MStlBaseProperties::GeomProperties geometry;
};

Snapshot Read(MStlBase& mesh)
{
    // Without this loop the reading after a storage switch could be answered from values cached
    // before it, and the comparison would prove nothing.
    for (int field = 0; field < MStlValidity::NumFields; ++field)
        mesh.InvalidateField(field);
    MStlBaseProperties& p = mesh.GetProperties();
    return {p.GetNumPoints(), p.GetNumTriangles(), p.GetNumSurfaces(), p.GetExtremes(),
            p.GetGeomProperties()};
}

// A box in the main surface and a second box in a surface of its own.
void TwoBoxes(MStlBase& mesh)
{
    MeshBuild::AddBox(mesh, -5, 0, 2, 10, 20, 30);
    MStlSurface* second = mesh.AddNewSurface();
    MStlPoint* p[8];
    // Bit 0 of i picks x, bit 1 picks y and bit 2 picks z, so i = 5 gives the corner (140, 100,
    // 90).
    for (int i = 0; i < 8; ++i)
        p[i] = mesh.AddPoint(i & 1 ? 140 : 100, i & 2 ? 170 : 100, i & 4 ? 90 : 50, false);
    // Corners run so that each face looks outward; reversing one row would take its share off the
    // volume. Each quad is cut along its first and third corner: 0, 2, 3, 1 becomes 0, 2, 3 and 0,
    // 3, 1.
    int const faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto const& f : faces)
    {
        mesh.AddTriangle(p[f[0]], p[f[1]], p[f[2]], second);
        mesh.AddTriangle(p[f[0]], p[f[2]], p[f[3]], second);
    }
}

class PropertiesInOtherStorage : public ::testing::TestWithParam<MStlHybrid::MState>
{
};

TEST_P(PropertiesInOtherStorage, AgreeWithStandardStorage)
{
    MStlBase mesh;
    TwoBoxes(mesh);
    Snapshot const standard = Read(mesh);
    // Two separate boxes of 8 points and 12 triangles each; no point is shared.
    EXPECT_EQ(16u, standard.points);
    EXPECT_EQ(24u, standard.triangles);
    EXPECT_EQ(2u, standard.surfaces);
    mesh.GetHybrid().SwitchTo(GetParam());
    ASSERT_EQ(GetParam(), mesh.GetHybrid().GetState());
    Snapshot const other = Read(mesh);
    EXPECT_EQ(standard.points, other.points);
    EXPECT_EQ(standard.triangles, other.triangles);
    EXPECT_EQ(standard.surfaces, other.surfaces);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(standard.extremes[i], other.extremes[i]) << "extreme " << i;
    EXPECT_DOUBLE_EQ(standard.geometry.m_volume, other.geometry.m_volume);
    EXPECT_DOUBLE_EQ(standard.geometry.m_area, other.geometry.m_area);
    EXPECT_DOUBLE_EQ(standard.geometry.m_areaXY, other.geometry.m_areaXY);
    EXPECT_DOUBLE_EQ(standard.geometry.m_areaZ, other.geometry.m_areaZ);
    // The tag box reads the same vertices.
    mesh.EnableTagBox();
    MStlBaseTagBox* box = mesh.GetTagBox(true);
    // The minimum comes from the first box and the maxima from the second, so the tag box must
    // span both surfaces.
    EXPECT_EQ(-5, box->GetCorner(0).x);
    EXPECT_EQ(170, box->GetCorner(7).y);
    EXPECT_EQ(90, box->GetCorner(7).z);
    // Extremes computed in the other storage stay right after the way back.
    mesh.GetHybrid().SwitchTo(MStlHybrid::Standard);
    EXPECT_EQ(-5, mesh.GetXMin());
    EXPECT_EQ(170, mesh.GetYMax());
}

INSTANTIATE_TEST_SUITE_P(States, PropertiesInOtherStorage,
                         ::testing::Values(MStlHybrid::Compact, MStlHybrid::OnDisk),
                         [](::testing::TestParamInfo<MStlHybrid::MState> const& info) {
                             // Test names must differ within a suite, so a further state added to
                             // the values needs a name of its own here.
                             return std::string(info.param == MStlHybrid::Compact ? "Compact" : "OnDisk");
                         });
} // namespace

namespace
{
TEST(PropertiesInCompactStorage, BadEdgesComeFromTheCompactTrace)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    mesh.RemoveTriangle(mesh.GetMainSurface()->GetBeginTriangle());
    // The removed triangle leaves its three edges with one neighbour each.
    EXPECT_EQ(3u, mesh.GetProperties().GetNumBadEdges());
    mesh.GetHybrid().SwitchTo(MStlHybrid::Compact);
    ASSERT_EQ(MStlHybrid::Compact, mesh.GetHybrid().GetState());
    mesh.InvalidateField(MStlValidity::Topology);
    mesh.InvalidateField(MStlValidity::Geometry);
    EXPECT_EQ(3u, mesh.GetProperties().GetNumBadEdges());
    EXPECT_EQ(0u, mesh.GetProperties().GetNumBadEdgeContours()) << "not kept in compact storage";
}
} // namespace

namespace
{
TEST(PropertiesInCompactStorage, SupportEstimateReadsTheCompactNormals)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 100, 10, 20, 130);
    double height = 0, area = 0, volume = 0;
    mesh.GetProperties().GetSupportProperties(height, area, volume, 0, 45.0f,
                                              MStlBaseProperties::InternalUnits, nullptr);
    EXPECT_DOUBLE_EQ(200.0, area) << "the bottom face";
    // The bottom face lies at z = 100, so a column of area 200 below it holds 20000.
    EXPECT_DOUBLE_EQ(100.0 * 200.0, volume);
    mesh.GetHybrid().SwitchTo(MStlHybrid::Compact);
    ASSERT_EQ(MStlHybrid::Compact, mesh.GetHybrid().GetState());
    double h2 = 0, a2 = 0, v2 = 0;
    mesh.GetProperties().GetSupportProperties(h2, a2, v2, 0, 45.0f, MStlBaseProperties::InternalUnits,
                                              nullptr);
    EXPECT_DOUBLE_EQ(height, h2);
    EXPECT_DOUBLE_EQ(area, a2);
    EXPECT_DOUBLE_EQ(volume, v2);
}
} // namespace
