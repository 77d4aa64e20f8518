#include "MeshBuilding.h"

#include "common/shared/MInternalUnits.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlTempTransformation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Vertex = std::array<std::int64_t, 3>;

std::vector<Vertex> CompactVertices(MStlBase& mesh)
{
    std::vector<Vertex> result;
    MStlCompact const& compact = mesh.GetHybrid().GetCompact();
    for (unsigned long i = 0; i < compact.GetNumVertices(); ++i)
        result.push_back({compact.GetVertex(i).x, compact.GetVertex(i).y, compact.GetVertex(i).z});
    return result;
}

// A box in compact storage with corners off the axes, so that a rotation rounds.
struct CompactMesh : ::testing::Test
{
    MStlBase mesh;
    std::vector<Vertex> start;
    void SetUp() override
    {
        MeshBuild::AddBox(mesh, 3, 7, 11, 1003, 2017, 3031);
        mesh.GetHybrid().SwitchTo(MStlHybrid::Compact);
        ASSERT_EQ(MStlHybrid::Compact, mesh.GetHybrid().GetState());
        start = CompactVertices(mesh);
        ASSERT_EQ(8u, start.size());
    }
};

// 30 degrees about z and a shift of (1, 2, 3) mm: truncation makes the inverse inexact.
std::array<double, 16> Turn30AndShift()
{
    double const c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    return {c, -s, 0, 1, s, c, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
}

TEST_F(CompactMesh, MatrixFormMovesCompactVerticesAndRestoresThemExactly)
{
    auto const m = Turn30AndShift();
    double const unitsPerMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    {
        MStlTempTransformation t(mesh, m.data());
        ASSERT_TRUE(t.IsActive());
        auto const moved = CompactVertices(mesh);
        for (std::size_t i = 0; i < start.size(); ++i)
        {
            double const x = static_cast<double>(start[i][0]), y = static_cast<double>(start[i][1]);
            EXPECT_EQ(static_cast<std::int64_t>(m[0] * x + m[1] * y + std::round(unitsPerMm)), moved[i][0]);
            EXPECT_EQ(static_cast<std::int64_t>(m[4] * x + m[5] * y + std::round(2 * unitsPerMm)),
                      moved[i][1]);
            EXPECT_EQ(start[i][2] + static_cast<std::int64_t>(std::round(3 * unitsPerMm)), moved[i][2]);
        }
        // The compact box follows the moved vertices.
        EXPECT_EQ(start[0][2] + static_cast<std::int64_t>(std::round(3 * unitsPerMm)),
                  mesh.GetHybrid().GetCompact().GetBoundingBox()[2]);
    }
    EXPECT_EQ(start, CompactVertices(mesh));
    mesh.GetHybrid().SwitchTo(MStlHybrid::Standard);
    EXPECT_EQ(8u, mesh.GetPointList().GetNumberOfPoints());
    EXPECT_EQ(3031, mesh.GetZMax());
}

// With vertex sharing on, the compact form finds a vertex at the place a transformation moved it to: adding
// a vertex there gives that vertex back instead of a second one, and the old places are free.
TEST_F(CompactMesh, SharedVerticesAreFoundWhereTheTransformationPutThem)
{
    MStlCompact& compact = mesh.GetHybrid().GetCompact();
    compact.EnableVertexSharing(true);
    auto const m = Turn30AndShift();
    MStlTempTransformation t(mesh, m.data());
    auto const moved = CompactVertices(mesh);
    for (unsigned long i = 0; i < moved.size(); ++i)
        EXPECT_EQ(compact.AddVertex(moved[i][0], moved[i][1], moved[i][2]), i) << "vertex " << i;
    EXPECT_EQ(compact.GetNumVertices(), start.size());
    EXPECT_EQ(compact.AddVertex(start[0][0], start[0][1], start[0][2]), start.size());
}

TEST_F(CompactMesh, TransformFormRestoresExactlyAndMapsMovedVerticesBack)
{
    MMTransformMatrix shift;
    shift.MakeTranslation(MMPoint3d<double>(100.0, -50.0, 25.0));
    {
        MStlTempTransformation t(mesh, shift, false);
        auto const moved = CompactVertices(mesh);
        EXPECT_EQ(start[5][0] + 100, moved[5][0]);
        EXPECT_EQ(start[5][1] - 50, moved[5][1]);
        // Somebody moves vertex 2 while the transformation is in force: it is mapped back by the inverse.
        mesh.GetHybrid().GetCompact()._SetVertex(2, moved[2][0] + 9, moved[2][1], moved[2][2]);
        // And vertex 3 only along z: it is mapped back by the inverse as well.
        mesh.GetHybrid().GetCompact()._SetVertex(3, moved[3][0], moved[3][1], moved[3][2] + 9);
    }
    auto const back = CompactVertices(mesh);
    for (std::size_t i = 0; i < start.size(); ++i)
    {
        if (i == 2 || i == 3)
            continue;
        EXPECT_EQ(start[i], back[i]) << "vertex " << i;
    }
    EXPECT_EQ((Vertex{start[2][0] + 9, start[2][1], start[2][2]}), back[2]);
    EXPECT_EQ((Vertex{start[3][0], start[3][1], start[3][2] + 9}), back[3]);
}

TEST_F(CompactMesh, DeferredFormMapsEveryVertexBackByTheInverse)
{
    MMTransformMatrix shift;
    shift.MakeTranslation(MMPoint3d<double>(10.0, 0.0, 0.0));
    {
        MStlTempTransformation t(mesh, shift, true);
        EXPECT_EQ(start, CompactVertices(mesh)) << "a deferred transformation moves nothing itself";
        MStlCompact& compact = mesh.GetHybrid().GetCompact();
        for (unsigned long i = 0; i < compact.GetNumVertices(); ++i)
            compact._SetVertex(i, start[i][0] + 10, start[i][1], start[i][2]);
        compact._OnVerticesMoved();
    }
    EXPECT_EQ(start, CompactVertices(mesh));
}

TEST(TempTransformationStandard, StandardStorageKeepsNoCompactCopy)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 20, 30);
    auto const coordinates = MeshBuild::Coordinates(mesh);
    double const shift[16] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    {
        MStlTempTransformation t(mesh, shift);
        EXPECT_EQ(0u, mesh.GetHybrid().GetCompact().GetNumVertices());
    }
    EXPECT_EQ(coordinates, MeshBuild::Coordinates(mesh));
}
} // namespace
