#include "MeshBuilding.h"

#include "triangles/data/attributes/MStlBasePosition.h"
#include "triangles/data/attributes/MStlBaseProperties.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/storage/MStlOnDisk.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/MStlReadResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using TrevSDK::Triangles::IO::MStlBaseFileUtilities;
using Point = std::array<long, 3>;
using Corners = std::array<Point, 3>;

std::string Fixture(char const* name)
{
    return std::string(TREV_TESTDATA_DIR) + "/stl/" + name;
}

// What an on-disk mesh holds, as every reader of the storage sees it.
struct Content
{
    std::vector<Corners> triangles; // corners through the transformation to world, sorted
    unsigned long numTriangles;     // cached count
    std::array<long, 6> extremes;   // cached extremes
    double volume;                  // cached volume
};

Content ReadContent(MStlBase& mesh)
{
    Content content{{}, mesh.GetProperties().GetNumTriangles(), {}, 0.0};
    for (int i = 0; i < 6; ++i)
        content.extremes[i] = mesh.GetProperties().GetExtremes()[i];
    content.volume = mesh.GetProperties().GetGeomProperties().m_volume;
    MStlHybrid& hybrid = mesh.GetHybrid();
    EXPECT_TRUE(hybrid.OpenRead()) << hybrid.GetOnDisk().GetError();
    for (unsigned long t = 0; t < hybrid.GetNumTriangles(); ++t)
    {
        unsigned long v[3];
        EXPECT_TRUE(hybrid.GetTriangle(t, v[0], v[1], v[2]));
        Corners corners{};
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(hybrid.GetVertex(v[k], corners[k][0], corners[k][1], corners[k][2]));
        content.triangles.push_back(corners);
    }
    EXPECT_TRUE(hybrid.Close()) << hybrid.GetOnDisk().GetError();
    std::sort(content.triangles.begin(), content.triangles.end());
    return content;
}

void ExpectSameContent(Content const& got, Content const& want, char const* what)
{
    EXPECT_EQ(got.triangles, want.triangles) << what;
    EXPECT_EQ(got.numTriangles, want.numTriangles) << what;
    EXPECT_EQ(got.extremes, want.extremes) << what;
    EXPECT_DOUBLE_EQ(got.volume, want.volume) << what;
}

// An on-disk mesh holding the sphere fixture, moved once so that a transformation waits in its
// transformation to world.
void OnDiskSphere(MStlBase& mesh)
{
    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(MStlHybrid::OnDisk));
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, Fixture("sphere_binary.stl")));
    mesh.Translate(1000, 2000, 3000);
    ASSERT_FALSE(mesh.GetPosition().GetTransformationToWorld().IsIdentity());
}

// How a read into an on-disk mesh is made to fail part-way: the files it writes are broken first.
struct FailureCase
{
    char const* what;
    void (*damage)(MStlOnDisk const&);
    bool needsDevFull;
};

FailureCase const Failures[] = {
    {"spare vertex file cannot be created",
     [](MStlOnDisk const& d) { fs::create_directory(d.GetSpareFileName(0)); }, false},
    {"spare triangle file cannot be created",
     [](MStlOnDisk const& d) { fs::create_directory(d.GetSpareFileName(1)); }, false},
    {"disk full while the vertices are written",
     [](MStlOnDisk const& d) { fs::create_symlink("/dev/full", d.GetSpareFileName(0)); }, true},
    {"disk full while the colours are written",
     [](MStlOnDisk const& d) { fs::create_symlink("/dev/full", d.GetSpareFileName(2)); }, true},
};
} // namespace

// A read into an on-disk mesh that fails while the storage takes the triangles leaves the mesh as it
// was: its triangles, the transformation waiting for them, its cached values and its files.
TEST(OnDiskReplace, FailedReadKeepsTheMesh)
{
    for (FailureCase const& c : Failures)
    {
        if (c.needsDevFull && !fs::exists("/dev/full"))
            continue;
        MStlBase mesh;
        OnDiskSphere(mesh);
        Content const before = ReadContent(mesh);
        ASSERT_FALSE(before.triangles.empty());
        MStlOnDisk& disk = mesh.GetHybrid().GetOnDisk();
        std::string const vertexFile = disk.GetVertexFileName();
        std::string const spare[3] = {disk.GetSpareFileName(0), disk.GetSpareFileName(1),
                                      disk.GetSpareFileName(2)};
        c.damage(disk);

        MStlReadResults results;
        EXPECT_FALSE(MStlBaseFileUtilities::ReadStlMM(&mesh, Fixture("colored_binary.stl"), &results))
            << c.what;
        EXPECT_NE(results.error.find("storage"), std::string::npos) << c.what << ": " << results.error;
        EXPECT_EQ(mesh.GetHybrid().GetState(), MStlHybrid::OnDisk) << c.what;
        EXPECT_EQ(disk.GetVertexFileName(), vertexFile) << c.what;
        EXPECT_FALSE(mesh.GetPosition().GetTransformationToWorld().IsIdentity()) << c.what;
        ExpectSameContent(ReadContent(mesh), before, c.what);
        // Computed afresh, the cached values still describe the kept triangles.
        for (int field = 0; field < MStlValidity::NumFields; ++field)
            mesh.InvalidateField(field);
        ExpectSameContent(ReadContent(mesh), before, c.what);

        for (std::string const& name : spare)
        {
            std::error_code ignored;
            fs::remove(name, ignored);
        }
        // With the damage gone the next read succeeds.
        EXPECT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, Fixture("colored_binary.stl"))) << c.what;
        EXPECT_EQ(mesh.GetHybrid().GetNumTriangles(), 12u) << c.what;
    }
}

// A read that succeeds replaces the content: the new triangles stand where the file puts them, the cached
// values describe them and the files of the old content are gone.
TEST(OnDiskReplace, SuccessfulReadReplacesTheContentAndItsFiles)
{
    MStlBase mesh;
    OnDiskSphere(mesh);
    std::string const oldVertexFile = mesh.GetHybrid().GetOnDisk().GetVertexFileName();

    MStlBase expected;
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&expected, Fixture("two_shells.stl")));
    std::array<long, 6> const wantExtremes = {expected.GetXMin(), expected.GetXMax(), expected.GetYMin(),
                                              expected.GetYMax(), expected.GetZMin(), expected.GetZMax()};

    ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(&mesh, Fixture("two_shells.stl")));
    EXPECT_TRUE(mesh.GetPosition().GetTransformationToWorld().IsIdentity());
    EXPECT_FALSE(fs::exists(oldVertexFile));
    Content const after = ReadContent(mesh);
    EXPECT_EQ(after.numTriangles, expected.GetProperties().GetNumTriangles());
    EXPECT_EQ(after.triangles.size(), after.numTriangles);
    EXPECT_EQ(after.extremes, wantExtremes);
    EXPECT_NEAR(after.volume, expected.GetProperties().GetGeomProperties().m_volume,
                1e-9 * std::abs(after.volume));
}
