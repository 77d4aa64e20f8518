// OpenSCAD solids, voxelized: a torus thins to a ring and has its tunnel filled (Euler number 1 by
// scikit-image), and two linked rings stay stuck in the interlocking check while apart they come out.

#include "MorphologyTestSupport.h"
#include "VoxelMorphologyDetail.h"

#include "analysis/nesting/UserOperatorUtils.h"
#include "analysis/nesting/voxel/VoxelBasedInterlockingChecker.h"
#include "analysis/nesting/voxel/VoxelMorphology.h"

#include "testsupport/Command.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

using namespace MorphologyTest;
using NesterImpl::VoxelObject;

namespace
{
// Internal units per millimetre: the grid origin of -20 mm is passed as -200000 and the 1 mm voxel
// as 10000.
constexpr long kMm = 10000;

// Renders the OpenSCAD text to an STL and voxelizes it with 1 mm voxels on a grid whose cell (0, 0, 0)
// lies at (-20, -20, -20) mm; false when OpenSCAD is missing or fails.
bool Voxelize(VoxelObject& out, std::string const& name, std::string const& scad)
{
    if (!TrevTest::HaveTool("openscad"))
        return false;
    std::string const source = TrevTest::ScratchPath(name + ".scad");
    std::string const stl = TrevTest::ScratchPath(name + ".stl");
    TrevTest::WriteBytes(source, scad);
    // The tool's output is discarded, so a failed run shows only in its exit status, which the
    // tests turn into a skip.
    if (TrevTest::RunCommand("openscad -o '" + stl + "' '" + source + "' >/dev/null 2>&1") != 0)
        return false;
    MStlBase mesh;
    if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, stl))
        return false;
    UserOperatorUtils::InputPartBase part(0);
    part.AddStl(mesh, MMTransformMatrix());
    NesterImpl::VoxelizedPart voxels;
    // A fixed origin gives separately voxelized parts one common cell numbering: x = 8.5 mm falls
    // in cell 28 for each of them. The interlocking test relies on this when it places its objects
    // at offset zero.
    UserOperatorUtils::VoxelizeInputPart(voxels, part, MMPoint3dIntegerTypes<long>(-20 * kMm, -20 * kMm, -20 * kMm), 0,
                                         static_cast<int>(kMm));
    out = voxels.GetVoxelObject();
    // A mesh that marks no voxel counts as a failure too, so Dense gets an object with a real
    // bounding box.
    return out.GetVolume() > 0;
}

// Ring radius 8 and tube radius 3: the solid spans -11 to 11 mm in x and y and -3 to 3 mm in z,
// around a hole of radius about 5.
char const* const kTorus = "rotate_extrude($fn = 48) translate([8, 0, 0]) circle(r = 3, $fn = 24);\n";

// The object's cells as a dense grid over its bounding box.
Grid Dense(VoxelObject const& o)
{
    // Bounds are min, max pairs per axis with the max exclusive, so b[1] - b[0] is the cell count
    // in x. Subtracting the minima moves the object's lowest corner to grid cell (0, 0, 0).
    auto const b = o.GetBoundingBox();
    Grid g({b[1] - b[0], b[3] - b[2], b[5] - b[4]});
    for (auto const& box : o)
        for (long z = box[4]; z < box[5]; ++z)
            for (long y = box[2]; y < box[3]; ++y)
                for (long x = box[0]; x < box[1]; ++x)
                    g.At(x - b[0], y - b[2], z - b[4]) = 1;
    return g;
}

TEST(OpenScadMorphology, TorusThinsToARingAndIsFilled)
{
    VoxelObject torus;
    if (!Voxelize(torus, "torus", kTorus))
        GTEST_SKIP() << "openscad is not available";
    Grid const before = Dense(torus);
    // A solid torus is one piece with one tunnel, so its Euler number is 1 - 1 = 0. Closing the
    // tunnel raises it to 1, the value given in the last check.
    ExpectChecked("euler", "torus", before.Head() + " 0 1\n" + before.Flags());
    Grid kernel = before;
    NesterImpl::MakeSkeletonization(kernel.cells, kernel.size);
    // An empty kernel would pass the loop below without a single check.
    ASSERT_GT(kernel.Count(), 8);
    for (long z = 0; z < kernel.size.z; ++z)
        for (long y = 0; y < kernel.size.y; ++y)
            for (long x = 0; x < kernel.size.x; ++x)
            {
                if (kernel.Get(x, y, z) == 0)
                    continue;
                int n = 0;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dz = -1; dz <= 1; ++dz)
                            n += (dx != 0 || dy != 0 || dz != 0) && kernel.Get(x + dx, y + dy, z + dz) != 0;
                // On a closed curve one voxel thick each cell touches exactly two of its 26
                // neighbours. An open end would have 1, a branch 3 or more.
                EXPECT_EQ(n, 2) << x << " " << y << " " << z;
            }
    VoxelObject filled;
    ASSERT_TRUE(NesterImpl::FillTunnels(filled, torus, NesterImpl::EFillingMode::FillTunnelsOnly));
    EXPECT_EQ(filled.GetBoundingBox()[0], torus.GetBoundingBox()[0]);
    Grid const after = Dense(filled);
    ExpectChecked("euler", "filled torus", after.Head() + " 1 1\n" + after.Flags());
}

TEST(OpenScadMorphology, LinkedRingsStayStuckAndSeparateOnesComeOut)
{
    VoxelObject a, b, c;
    // OpenSCAD applies the rightmost transform first. Ring b is stood upright, then moved 8 mm in
    // x, so its tube passes through the middle of ring a's hole with about 2 mm to spare. Ring c
    // spans 13 to 19 mm in z, clear above ring a.
    if (!Voxelize(a, "ring-a", kTorus) ||
        !Voxelize(b, "ring-b", std::string("translate([8, 0, 0]) rotate([90, 0, 0]) ") + kTorus) ||
        !Voxelize(c, "ring-c", std::string("translate([0, 0, 16]) ") + kTorus))
        GTEST_SKIP() << "openscad is not available";
    auto const& identity = NesterImpl::GetOrientations().Identity();
    for (int run = 0; run < 2; ++run)
    {
        NesterImpl::VoxelBasedInterlockingChecker linked;
        std::vector<bool> answers;
        linked.AddVoxelObjectWithPlacing(a, {0, 0, 0}, identity, false);
        linked.AddVoxelObjectWithPlacing(b, {0, 0, 0}, identity, false);
        // Operate reports through this vector, so it is registered first and must outlive the
        // call. It gets one flag per object, true when the object comes out.
        linked.SetFlagVector(answers);
        ASSERT_EQ(linked.Operate(), 0);
        EXPECT_EQ(answers, (std::vector<bool>{false, false})) << run;
    }
    NesterImpl::VoxelBasedInterlockingChecker stacked;
    std::vector<bool> answers;
    stacked.AddVoxelObjectWithPlacing(a, {0, 0, 0}, identity, false);
    stacked.AddVoxelObjectWithPlacing(c, {0, 0, 0}, identity, false);
    stacked.SetFlagVector(answers);
    ASSERT_EQ(stacked.Operate(), 0);
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
}
} // namespace
