#include "analysis/nesting/MUserOperatorAutoplacement.h"
#include "testsupport/BoxMesh.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using Op = MUserOperatorAutoplacement;

namespace
{
// Centre of a 10 mm cube's footprint once placed alone in a 100 mm volume of the given container type.
std::array<double, 2> PlacedCentre(int type, long sweetX = 0, long sweetY = 0)
{
    MStlBase mesh;
    TrevTest::AddBox(mesh, 0, 0, 0, 100000, 100000, 100000);
    Op op;
    Op::ContainerParams c;
    c.sizeX = c.sizeY = c.sizeZ = 1000000;
    op.SetContainerParams(c);
    Op::AutoplacementParams a;
    a.containerType = type;
    a.partModel = 0;
    a.sweetSpotX = sweetX;
    a.sweetSpotY = sweetY;
    op.SetAutoplacementParams(a);
    Op::StopCriteriaParams stop;
    stop.iterations = 20;
    op.SetStopCriteriaParams(stop);
    Op::InputPart p(0, 0, Op::Free);
    p.AddStl(mesh, MMTransformMatrix());
    op.AddPart(p);
    EXPECT_EQ(op.Operate(), 0) << "type " << type;
    Op::Solution s;
    if (!op.GetSolution(s) || s.parts.size() != 1)
    {
        ADD_FAILURE() << "type " << type << ": no placement";
        return {-1e9, -1e9};
    }
    MMPoint3d<double> const centre = s.parts[0].transform(MMPoint3d<double>(50000, 50000, 50000), false);
    return {centre.x, centre.y};
}
} // namespace

TEST(VoxelAutoplacementContainers, EachTypeGathersThePartAtItsSweetSpot)
{
    // With a spacing distance of 0 the voxel is 1 mm; a part lands within about two voxels of its spot.
    struct Row
    {
        int type;
        double x, y; // where the footprint's centre is drawn to
    };
    Row const rows[] = {{0, 50000, 50000}, {1, 50000, 50000},   {2, 950000, 950000}, {3, 950000, 950000},
                        {4, 50000, 50000}, {5, 700000, 300000}, {7, 500000, 500000}, {8, 50000, 50000}};
    for (Row const& row : rows)
    {
        auto const c = PlacedCentre(row.type, 700000, 300000);
        EXPECT_NEAR(c[0], row.x, 25000) << "type " << row.type;
        EXPECT_NEAR(c[1], row.y, 25000) << "type " << row.type;
    }
}
