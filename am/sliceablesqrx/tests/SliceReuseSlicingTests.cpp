// A platform copied for slice reuse slices as the source does, and its baked meshes are the placed source
// meshes by admesh's figures.
#include "SliceablesTestSupport.h"

#include "am/qrxdatabase/OperationPlatformAdjustPartForSliceReuse.h"
#include "am/sliceablesqrx/SliceablePlatform.h"
#include "testsupport/Admesh.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace TrevAM;
using namespace SliceablesTest;

namespace
{
std::string Scratch(std::string const& name)
{
    char const* dir = std::getenv("TEST_TMPDIR");
    std::filesystem::path const base = dir != nullptr ? dir : std::filesystem::temp_directory_path();
    return (base / name).string();
}

MMTransformMatrix Placement(double x, double y, double z, double rotX, double rotZ)
{
    MMTransformMatrix r;
    r.MakeRotationXYZ(rotX, 0, rotZ);
    return Moved(x, y, z) * r;
}

// One mesh placed three ways: at the origin, moved and turned about z (shares), and tilted (baked).
struct ReuseScene
{
    ReuseScene()
    {
        AddBox(mesh, 0, 0, 0, 100000, 200000, 50000);
        source.AddPartInstance(&mesh, 3);
        source.GetPartInstanceList()[1]->SetPosition(Placement(400000, 100000, 0, 0, 90));
        source.GetPartInstanceList()[2]->SetPosition(Placement(-300000, 0, 100000, 30, 0));
        OperationPlatformAdjustPartForSliceReuse op(&source, &target);
        op.Operate();
    }
    MStlBase mesh;
    Platform source;
    Platform target;
};

TEST(SliceReuse, TheTargetSlicesToTheSourceWorldContours)
{
    ReuseScene scene;
    SliceablePlatform const before(&scene.source, ITrevAMSliceable::Options());
    SliceablePlatform const after(&scene.target, ITrevAMSliceable::Options());
    Box const a = Extremes(before), b = Extremes(after);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(a[i], b[i], 1) << "bound " << i;
    for (std::int64_t z : {20000, 120000, 180000})
    {
        DirectSlice x(z), y(z);
        ASSERT_TRUE(before.SliceContext(x.context));
        ASSERT_TRUE(after.SliceContext(y.context));
        ASSERT_EQ(NumContours(x.slice), NumContours(y.slice)) << "z " << z;
        std::array<std::int64_t, 4> const bx = BorderBox(x.slice), by = BorderBox(y.slice);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(bx[i], by[i], 1) << "z " << z << " bound " << i;
        double perimeterUnits = 2.0 * ((bx[1] - bx[0]) + (bx[3] - bx[2]));
        EXPECT_NEAR(EnclosedArea(x.slice.GetBorder()), EnclosedArea(y.slice.GetBorder()), perimeterUnits) << "z " << z;
    }
}

TEST(SliceReuse, BakedMeshesHaveTheAdmeshFiguresOfThePlacedSourceMesh)
{
    if (!TrevTest::HaveTool("admesh"))
        GTEST_SKIP() << "admesh is not installed";
    ReuseScene scene;
    PartInstance const& tilted = *scene.target.GetPartInstanceList()[2];
    ASSERT_NE(tilted.GetStl(), &scene.mesh);
    MStlBase placed(scene.mesh);
    placed.Transform(scene.source.GetPartInstanceList()[2]->GetPosition());
    std::string const bakedPath = Scratch("reuse-baked.stl"), placedPath = Scratch("reuse-placed.stl");
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::WriteStlMM(tilted.GetStl(), bakedPath));
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::WriteStlMM(&placed, placedPath));
    std::string bakedText, placedText;
    ASSERT_EQ(TrevTest::RunAdmesh(bakedPath, &bakedText), 0);
    ASSERT_EQ(TrevTest::RunAdmesh(placedPath, &placedText), 0);
    TrevTest::AdmeshReport const baked = TrevTest::ParseAdmeshReport(bakedText);
    TrevTest::AdmeshReport const reference = TrevTest::ParseAdmeshReport(placedText);
    ASSERT_TRUE(baked.hasExtents && reference.hasExtents);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(baked.min[i], reference.min[i], 1e-3) << "axis " << i;
        EXPECT_NEAR(baked.max[i], reference.max[i], 1e-3) << "axis " << i;
    }
    EXPECT_EQ(baked.facets, reference.facets);
    EXPECT_EQ(baked.parts, 1);
    ASSERT_TRUE(baked.hasVolume && reference.hasVolume);
    EXPECT_NEAR(baked.volume, reference.volume, 1e-3 * reference.volume);
    EXPECT_NEAR(baked.volume, 10.0 * 20.0 * 5.0, 0.01);
}
} // namespace
