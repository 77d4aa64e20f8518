#include "MeshBuilding.h"

#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/attributes/MStlBasePosition.h"
#include "triangles/data/attributes/MStlBaseProperties.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/storage/MStlOnDisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>

namespace
{
using Extremes = std::array<long, 6>;

Extremes CachedExtremes(MStlBase& mesh)
{
    return {mesh.GetXMin(), mesh.GetXMax(), mesh.GetYMin(), mesh.GetYMax(), mesh.GetZMin(), mesh.GetZMax()};
}

MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

MMTransformMatrix Scale(double f)
{
    MMTransformMatrix m;
    m.MakeScale3D(f, f, f);
    return m;
}

// A move of the whole mesh whose result is exact in integers, so that every storage gives the same
// coordinates whatever its rounding.
struct MoveCase
{
    char const* name;
    void (*move)(MStlBase&);
};

MoveCase const Moves[] = {
    {"Translate", [](MStlBase& m) { m.Translate(500, -600, 700); }},
    {"TransformTranslation", [](MStlBase& m) { m.Transform(Translation(5000, -2000, 300)); }},
    {"TransformScale", [](MStlBase& m) { m.Transform(Scale(3)); }},
    {"InverseTransformTranslation", [](MStlBase& m) { m.InverseTransform(Translation(5000, -2000, 300)); }},
    {"InverseTransformScale", [](MStlBase& m) { m.InverseTransform(Scale(2)); }},
    {"Rescale", [](MStlBase& m) { m.Rescale(2.0f, 2.0f, 2.0f, MMPoint3dIntegerTypes<long>(100, 200, 300)); }},
};

class StorageMove : public ::testing::TestWithParam<std::tuple<MoveCase, MStlHybrid::MState>>
{
};

std::string MoveName(::testing::TestParamInfo<std::tuple<MoveCase, MStlHybrid::MState>> const& info)
{
    MStlHybrid::MState const state = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name) + (state == MStlHybrid::Compact ? "Compact" : "OnDisk");
}
} // namespace

// A mesh moved while in compact or on-disk storage answers the extremes and volume of the moved mesh at
// once (the cache of the unmoved one is not kept or merely widened), and comes back to standard storage
// with the moved coordinates.
TEST_P(StorageMove, CachedValuesFollowTheMove)
{
    auto const [move, state] = GetParam();
    MStlBase expected;
    MeshBuild::AddBox(expected, 0, 0, 0, 1000, 2000, 4000);
    move.move(expected);
    Extremes const wantExtremes = CachedExtremes(expected);
    double const wantVolume = expected.GetProperties().GetGeomProperties().m_volume;
    auto wantPoints = MeshBuild::Coordinates(expected);
    std::sort(wantPoints.begin(), wantPoints.end());

    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 2000, 4000);
    // The cached values of the unmoved mesh are valid when the move comes.
    EXPECT_EQ(mesh.GetXMax(), 1000);
    EXPECT_GT(mesh.GetProperties().GetGeomProperties().m_volume, 0.0);
    MStlHybrid& hybrid = mesh.GetHybrid();
    ASSERT_TRUE(hybrid.SwitchTo(state)) << hybrid.GetLastError();
    EXPECT_EQ(mesh.GetZMax(), 4000);
    move.move(mesh);
    EXPECT_EQ(CachedExtremes(mesh), wantExtremes);
    EXPECT_DOUBLE_EQ(mesh.GetProperties().GetGeomProperties().m_volume, wantVolume);

    ASSERT_TRUE(hybrid.SwitchTo(MStlHybrid::Standard)) << hybrid.GetLastError();
    auto points = MeshBuild::Coordinates(mesh);
    std::sort(points.begin(), points.end());
    EXPECT_EQ(points, wantPoints);
    EXPECT_EQ(CachedExtremes(mesh), wantExtremes);
}

INSTANTIATE_TEST_SUITE_P(Moves, StorageMove,
                         ::testing::Combine(::testing::ValuesIn(Moves),
                                            ::testing::Values(MStlHybrid::Compact, MStlHybrid::OnDisk)),
                         MoveName);

namespace
{
// Reading the extremes of an on-disk mesh takes the storage's box and leaves its files alone, so a reader
// in the middle of the surface triangles goes on undisturbed.
TEST(StorageMoveOnDisk, ExtremesDoNotDisturbAReaderOfTheFiles)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, -10, -20, -30, 10, 20, 30);
    MStlHybrid& hybrid = mesh.GetHybrid();
    ASSERT_TRUE(hybrid.SwitchTo(MStlHybrid::OnDisk));
    MStlSurface* surface = mesh.GetMainSurface();
    ASSERT_TRUE(hybrid.OpenRead());
    unsigned long const n = hybrid.StartGettingSurfaceTriangles(surface);
    ASSERT_EQ(n, 12u);
    unsigned long a, b, c;
    ASSERT_TRUE(hybrid.GetSurfaceTriangle(0, surface, a, b, c));
    mesh.GetProperties().InvalidateExtremes();
    EXPECT_EQ(CachedExtremes(mesh), (Extremes{-10, 10, -20, 20, -30, 30}));
    for (unsigned long i = 1; i < n; ++i)
        EXPECT_TRUE(hybrid.GetSurfaceTriangle(i, surface, a, b, c)) << i;
    EXPECT_TRUE(hybrid.Close()) << hybrid.GetOnDisk().GetError();
}

// With a transformation waiting in the transformation to world, the extremes are those of the moved
// vertices, also when computed afresh.
TEST(StorageMoveOnDisk, RecalculatedExtremesReadThroughTheTransformationToWorld)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 100, 100, 100);
    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(MStlHybrid::OnDisk));
    mesh.Transform(Scale(-1));
    EXPECT_FALSE(mesh.GetPosition().GetTransformationToWorld().IsIdentity());
    for (int field = 0; field < MStlValidity::NumFields; ++field)
        mesh.InvalidateField(field);
    EXPECT_EQ(CachedExtremes(mesh), (Extremes{-100, 0, -100, 0, -100, 0}));
}
} // namespace
