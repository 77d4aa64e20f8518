/*
 * Compares two independent ways to the world extents of a rotated and shifted part instance: the
 * box computed from the instance, and the one an external tool reads from an STL file. The file is
 * written while a guard has the mesh itself transformed, so the vertices are recorded before and
 * compared after the guard's scope.
 */
#include "QRXDatabaseTestSupport.h"

#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "testsupport/Admesh.h"
#include "testsupport/Scratch.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace TrevAM;

// The mesh written while a guard holds it in world coordinates: admesh, which nobody here wrote, reads the
// same extents as the exact world box; after the guard the mesh is as it was.
TEST(WorldStl, AdmeshExtentsOfTheWorldMeshEqualTheExactWorldBox)
{
    if (!TrevTest::HaveTool("admesh"))
        GTEST_SKIP() << "admesh is not installed";
    MStlBase mesh;
    QRXDatabaseTest::AddBox(mesh, 0, 0, 0, 200000, 100000, 50000);
    Platform platform;
    PartInstance* instance = platform.AddPartInstance(&mesh);
    // Turning about all three axes leaves no box edge parallel to a world axis, so an error in any
    // one rotation would show in the extents.
    instance->Rotate(10, 20, 30, MMPoint3dIntegerTypes<long>(0, 0, 0));
    MMTransformMatrix shift;
    shift.MakeTranslation(MMPoint3d<double>(1000000, 500000, 20000));
    instance->TransForm(&shift, false);

    std::vector<std::array<long, 3>> before;
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        before.push_back({(*it).GetX(), (*it).GetY(), (*it).GetZ()});

    long box[6];
    instance->CalculateBoundingBoxInWorld(box[0], box[1], box[2], box[3], box[4], box[5], true, false);
    std::string const path = TrevTest::ScratchPath("world.stl");
    {
        // Writing must happen inside this scope, as the guard's destructor puts the mesh back.
        PartInstanceTransformToWorld guard(instance, true);
        ASSERT_TRUE(guard.IsStarted());
        ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::WriteStlMM(&mesh, path));
    }
    std::string report;
    TrevTest::RunAdmesh(path, &report);
    TrevTest::AdmeshReport const figures = TrevTest::ParseAdmeshReport(report);
    ASSERT_TRUE(figures.hasExtents) << report;
    for (int a = 0; a < 3; ++a)
    {
        // The array holds three minima, then three maxima. Internal units are 1/10000 mm, so
        // 1000000 becomes 100 mm, and the tolerance of 0.001 mm is 10 units.
        EXPECT_NEAR(figures.min[a], box[a] / 10000.0, 0.001) << a;
        EXPECT_NEAR(figures.max[a], box[a + 3] / 10000.0, 0.001) << a;
    }

    std::vector<std::array<long, 3>> after;
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        after.push_back({(*it).GetX(), (*it).GetY(), (*it).GetZ()});
    // The integers must match exactly; a restore that was off by one unit through rounding would
    // fail.
    EXPECT_EQ(after, before);
}
