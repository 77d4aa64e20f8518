#include "analysis/nesting/MUserOperatorAutoplacement.h"
#include "analysis/nesting/UserOperatorUtils.h"
#include "slices/slicedata/M2DSliceBasicContainer.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "testsupport/BoxMesh.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlHybrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

using Op = MUserOperatorAutoplacement;
using P = MMPoint3dIntegerTypes<long>;

namespace
{
// Ends the search after the given number of iterations.
void StopAfter(Op& op, int iterations)
{
    Op::StopCriteriaParams stop;
    stop.iterations = iterations;
    op.SetStopCriteriaParams(stop);
}

// Sets the operator up for a container of type 5 (parts drawn to the sweet spot) of the given size, the
// given part model and sweet spot, stopping after the given number of iterations; returns the container.
Op::ContainerParams SetUpContainer(Op& op, long x, long y, long z, int iterations, int partModel = 0,
                                   long spotX = 0, long spotY = 0)
{
    Op::ContainerParams c;
    c.sizeX = x;
    c.sizeY = y;
    c.sizeZ = z;
    op.SetContainerParams(c);
    Op::AutoplacementParams a;
    a.containerType = 5;
    a.partModel = partModel;
    a.sweetSpotX = spotX;
    a.sweetSpotY = spotY;
    op.SetAutoplacementParams(a);
    StopAfter(op, iterations);
    return c;
}

MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

// The box of a mesh box [0, s] after the part's transform and then the solution's.
std::array<double, 6> PlacedBox(std::array<long, 3> const& s, MMTransformMatrix const& own, MMTransformMatrix const& placed)
{
    std::array<double, 6> b{1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
    for (int i = 0; i < 8; ++i)
    {
        MMPoint3d<double> p((i & 1) ? s[0] : 0, (i & 2) ? s[1] : 0, (i & 4) ? s[2] : 0);
        p = placed(own(p, false), false);
        for (int k = 0; k < 3; ++k)
        {
            b[2 * k] = std::min(b[2 * k], p[k]);
            b[2 * k + 1] = std::max(b[2 * k + 1], p[k]);
        }
    }
    return b;
}

// The xy gap between two boxes (0 when their footprints overlap).
double Gap(std::array<double, 6> const& a, std::array<double, 6> const& b)
{
    double const gx = std::max(a[0] - b[1], b[0] - a[1]);
    double const gy = std::max(a[2] - b[3], b[2] - a[3]);
    return std::max({gx, gy, 0.0});
}
// Square slices of side `side` from z = 0 up to below `top`, one every `step` units.
void AddSquareSlices(M2DSliceStack& stack, long side, long top, long step)
{
    for (long z = 0; z < top; z += step)
    {
        M2DSlice* slice = stack.AddSlicePosition(z);
        auto border = slice->GetBorderUpdate();
        M2DSliceContour* contour = border->AddNewContour();
        for (auto const& p : std::vector<std::array<long, 2>>{{0, 0}, {side, 0}, {side, side}, {0, side}})
            contour->AppendPoint(p[0], p[1]);
        contour->SetClosed(true);
    }
}
} // namespace

// A mesh is read in the storage it is in: compact and on-disk meshes give the triangles and points of the
// same mesh in standard storage (in their own order), transformed and truncated alike, and stay as they are.
TEST(UserOperatorUtils, CompactAndOnDiskMeshesGiveTheGeometryOfStandardStorage)
{
    auto sorted = [](auto v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    auto corners = [](std::vector<UserOperatorUtils::Triangle> const& tris) {
        // Each triangle as its corners turned to start at the smallest, so the storages' orders compare.
        std::vector<std::array<std::array<long, 3>, 3>> out;
        for (auto const& t : tris)
        {
            std::array<std::array<long, 3>, 3> c;
            for (int k = 0; k < 3; ++k)
                c[std::size_t(k)] = {t[k].x, t[k].y, t[k].z};
            std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
            out.push_back(c);
        }
        return out;
    };
    auto xyz = [](std::vector<P> const& points) {
        std::vector<std::array<long, 3>> out;
        for (auto const& p : points)
            out.push_back({p.x, p.y, p.z});
        return out;
    };
    MMTransformMatrix const place = Translation(2.9, -2.9, 7.5);
    MStlBase standard;
    TrevTest::AddBox(standard, 0, 0, 0, 10, 20, 30);
    TrevTest::AddBox(standard, 40, 0, 0, 45, 5, 5);
    std::vector<UserOperatorUtils::Triangle> expectedTriangles;
    UserOperatorUtils::GetStlTriangles(expectedTriangles, standard, place);
    std::vector<P> expectedPoints;
    UserOperatorUtils::GetStlPoints(expectedPoints, standard, place);
    ASSERT_EQ(expectedTriangles.size(), 24u);
    ASSERT_EQ(expectedPoints.size(), 16u);
    for (auto const state : {MStlHybrid::Compact, MStlHybrid::OnDisk})
    {
        SCOPED_TRACE(state);
        MStlBase mesh;
        TrevTest::AddBox(mesh, 0, 0, 0, 10, 20, 30);
        TrevTest::AddBox(mesh, 40, 0, 0, 45, 5, 5);
        ASSERT_TRUE(mesh.GetHybrid().SwitchTo(state)) << mesh.GetHybrid().GetLastError();
        std::vector<UserOperatorUtils::Triangle> triangles(3); // replaced, not appended to
        UserOperatorUtils::GetStlTriangles(triangles, mesh, place);
        EXPECT_EQ(sorted(corners(triangles)), sorted(corners(expectedTriangles)));
        std::vector<P> points(5);
        UserOperatorUtils::GetStlPoints(points, mesh, place);
        EXPECT_EQ(sorted(xyz(points)), sorted(xyz(expectedPoints)));
        EXPECT_EQ(mesh.GetHybrid().GetState(), state) << "the mesh is read where it is";

        UserOperatorUtils::InputPartBase part(0);
        part.AddStl(mesh, place);
        M3DBoundingBox<long> box;
        UserOperatorUtils::GetBoundingBox(box, part);
        EXPECT_EQ(box[0], 2);
        EXPECT_EQ(box[1], 47);
        EXPECT_EQ(box[2], -2);
        EXPECT_EQ(box[3], 17);
        EXPECT_EQ(box[4], 7);
        EXPECT_EQ(box[5], 37);
    }
}

TEST(UserOperatorUtils, TransformedGeometry)
{
    MStlBase mesh;
    TrevTest::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    UserOperatorUtils::InputPartBase part(0);
    part.AddStl(mesh, Translation(2.9, -2.9, 0.0));
    std::vector<UserOperatorUtils::Triangle> tris(1);
    UserOperatorUtils::GetPartTriangles(tris, part);
    EXPECT_EQ(tris.size(), 13u); // appended to the one already there
    std::vector<P> points;
    UserOperatorUtils::GetPartPoints(points, part);
    ASSERT_EQ(points.size(), 8u);
    M3DBoundingBox<long> box;
    UserOperatorUtils::GetBoundingBox(box, part);
    EXPECT_EQ(box[0], 2);  // 2.9 truncated
    EXPECT_EQ(box[1], 12);
    EXPECT_EQ(box[2], -2); // -2.9 truncated toward zero
    EXPECT_EQ(box[3], 7);

    UserOperatorUtils::InputPartBase empty(0);
    UserOperatorUtils::GetBoundingBox(box, empty);
    EXPECT_GT(box[0], box[1]);

    UserOperatorUtils::InputPartBase far(0);
    far.AddStl(mesh, Translation(1e30, 0, 0));
    EXPECT_THROW(UserOperatorUtils::GetPartPoints(points, far), std::range_error);
    // 2^63 itself does not fit; -2^63 does (the box's corners all round to it in double).
    UserOperatorUtils::InputPartBase edge(0);
    edge.AddStl(mesh, Translation(9223372036854775808.0, 0, 0));
    EXPECT_THROW(UserOperatorUtils::GetPartPoints(points, edge), std::range_error);
    UserOperatorUtils::InputPartBase lowest(0);
    lowest.AddStl(mesh, Translation(-9223372036854775808.0, 0, 0));
    points.clear();
    EXPECT_NO_THROW(UserOperatorUtils::GetPartPoints(points, lowest));
    ASSERT_EQ(points.size(), 8u);
    EXPECT_EQ(points[0].x, LONG_MIN);

    EXPECT_EQ(UserOperatorUtils::GetPartsBoxDimensions({}, {}).x, 0);

    NesterImpl::VoxelizedPart vp;
    EXPECT_FALSE(UserOperatorUtils::VoxelizeInputPart(vp, part, boost::none, 0, 5));
    EXPECT_GT(vp.GetVoxelObject().GetVolume(), 0);
    unsigned long thickness = 77;
    EXPECT_FALSE(UserOperatorUtils::GetMaximalSliceThickness(thickness, part));
    EXPECT_EQ(thickness, 77u);
}

// The penalties lie row after row: column c of row r is the entry c + r * columns. A cell outside the
// grid is not set.
TEST(VoxelAutoplacement, APenaltyGridKeepsEachValueInItsCell)
{
    Op::PenaltyGrid grid(3, 2);
    grid.SetPenalty(2, 1, 7);
    grid.SetPenalty(0, 1, 4);
    grid.SetPenalty(1, 0, 5);
    grid.SetPenalty(3, 0, 9);
    grid.SetPenalty(0, 2, 9);
    long const expected[2][3] = {{0, 5, 0}, {4, 0, 7}};
    for (unsigned long r = 0; r < 2; ++r)
        for (unsigned long c = 0; c < 3; ++c)
            EXPECT_EQ(grid.GetPenalty(c, r), expected[r][c]) << c << " " << r;
}

TEST(VoxelAutoplacement, BadParametersAndVoxelSize)
{
    MStlBase mesh;
    TrevTest::AddBox(mesh, 0, 0, 0, 100000, 100000, 100000);
    Op op;
    EXPECT_EQ(op.Operate(), 1); // nothing set
    Op::ContainerParams c;
    c.sizeX = c.sizeY = c.sizeZ = 1000000;
    op.SetContainerParams(c);
    Op::AutoplacementParams a;
    a.containerType = 5;
    a.partModel = 0;
    op.SetAutoplacementParams(a);
    EXPECT_EQ(op.Operate(), 1); // no parts
    for (int d : {3000, 5000})
    {
        Op::InputPart p(0, d, Op::Free);
        p.AddStl(mesh, MMTransformMatrix());
        op.AddPart(p);
    }
    StopAfter(op, 20);
    ASSERT_EQ(op.Operate(), 0);
    EXPECT_EQ(op.GetVoxelSize(), 2500);
    ASSERT_EQ(op.Operate(), 0);
    EXPECT_EQ(op.GetVoxelSize(), 2500);
    EXPECT_EQ(op.GetFittingParts().size(), 2u);

    for (int bad : {-1, 9})
    {
        a.containerType = bad;
        op.SetAutoplacementParams(a);
        EXPECT_EQ(op.Operate(), 1);
    }
    a.containerType = 6;
    op.SetAutoplacementParams(a);
    EXPECT_EQ(op.Operate(), 1); // no penalty grid
    a.containerType = 5;
    op.SetAutoplacementParams(a);
    c.sizeX = 0;
    op.SetContainerParams(c);
    EXPECT_EQ(op.Operate(), 1);
    Op::Solution s;
    EXPECT_TRUE(op.GetSolution(s)); // the earlier solution stays
    EXPECT_EQ(s.parts.size(), 2u);

    Op small;
    c.sizeX = c.sizeY = c.sizeZ = 200000;
    small.SetContainerParams(c);
    small.SetAutoplacementParams(a);
    StopAfter(small, 20);
    Op::InputPart p(0, 1, Op::Free);
    p.AddStl(mesh, MMTransformMatrix());
    small.AddPart(p);
    ASSERT_EQ(small.Operate(), 0);
    EXPECT_EQ(small.GetVoxelSize(), 10000); // half distance 0: one millimetre
}

// Each part the search adds is a solution update; once the updates reach the iteration count the search
// stops, and the parts it has not added yet are left out of the solution. The larger parts go first.
TEST(VoxelAutoplacement, TheSearchStopsOnceTheSolutionUpdatesReachTheIterationCount)
{
    std::vector<std::unique_ptr<MStlBase>> meshes;
    for (long side : {100000, 200000, 150000})
    {
        meshes.push_back(std::make_unique<MStlBase>());
        TrevTest::AddBox(*meshes.back(), 0, 0, 0, side, side, 50000);
    }
    struct Row
    {
        int iterations;
        std::vector<unsigned long> placed; // in solution order
    } const rows[] = {{0, {}}, {1, {1}}, {2, {1, 2}}, {3, {1, 2, 0}}, {4, {1, 2, 0}}};
    for (Row const& row : rows)
    {
        Op op;
        SetUpContainer(op, 1000000, 1000000, 1000000, row.iterations);
        for (auto const& mesh : meshes)
        {
            Op::InputPart p(0, 2000, Op::MovedNotTurned);
            p.AddStl(*mesh, MMTransformMatrix());
            op.AddPart(p);
        }
        ASSERT_EQ(op.Operate(), 0) << row.iterations;
        Op::Solution s;
        ASSERT_TRUE(op.GetSolution(s));
        std::vector<unsigned long> placed;
        for (auto const& e : s.parts)
            placed.push_back(e.partIndex);
        EXPECT_EQ(placed, row.placed) << row.iterations << " iterations";
    }
}

TEST(VoxelAutoplacement, AFootprintIsGrownByHalfTheDistanceAndTenUnits)
{
    // Distance 2000: voxels of 1000, and the footprint box grows by 1000 + 10 on every side. A box from
    // x, y = 100000 then starts its slab at 98990, which the grid origin (-1000) places 10 units past a
    // voxel border: wherever the part goes, it moves by a whole number of voxels plus 10.
    MStlBase mesh;
    TrevTest::AddBox(mesh, 100000, 100000, 0, 110000, 110000, 10000);
    Op op;
    SetUpContainer(op, 300000, 300000, 300000, 10);
    Op::InputPart p(0, 2000, Op::MovedNotTurned);
    p.AddStl(mesh, MMTransformMatrix());
    op.AddPart(p);
    ASSERT_EQ(op.Operate(), 0);
    ASSERT_EQ(op.GetVoxelSize(), 1000);
    Op::Solution s;
    ASSERT_TRUE(op.GetSolution(s));
    ASSERT_EQ(s.parts.size(), 1u);
    MMPoint3d<double> const moved = s.parts[0].transform(MMPoint3d<double>(0, 0, 0), false);
    auto const rest = [](double v) { return ((std::lround(v) % 1000) + 1000) % 1000; };
    EXPECT_EQ(rest(moved.x), 10) << moved.x;
    EXPECT_EQ(rest(moved.y), 10) << moved.y;
}

TEST(VoxelAutoplacement, ClassificationAndEmptySliceStack)
{
    MStlBase exact, shorter;
    TrevTest::AddBox(exact, 0, 0, 0, 500000, 10000, 10000);
    TrevTest::AddBox(shorter, 0, 0, 0, 499999, 10000, 10000);
    Op op;
    SetUpContainer(op, 300000, 500000, 100000, 10);
    Op::InputPart p1(0, 2000, Op::Free), p2(0, 2000, Op::Free);
    p1.AddStl(exact, MMTransformMatrix());
    p2.AddStl(shorter, MMTransformMatrix());
    op.AddPart(p1);
    op.AddPart(p2);
    ASSERT_EQ(op.Operate(), 0);
    EXPECT_EQ(op.GetOversizedParts(), (std::vector<unsigned long>{0}));
    EXPECT_EQ(op.GetFittingParts(), (std::vector<unsigned long>{1}));
    Op::Solution s;
    ASSERT_TRUE(op.GetSolution(s));
    ASSERT_EQ(s.parts.size(), 2u);
    EXPECT_EQ(s.parts[1].partIndex, 0u); // oversized: reported, not moved

    // A slice stack without slices has nothing to place: it is reported unmoved like an oversized part.
    M2DSliceBasicContainer stack;
    Op::InputPart sliced(0, 2000, Op::Free);
    sliced.AddSliceStack(stack, MMTransformMatrix());
    op.AddPart(sliced);
    EXPECT_EQ(op.Operate(), 0);
    EXPECT_EQ(op.GetOversizedParts(), (std::vector<unsigned long>{0, 2}));
    ASSERT_TRUE(op.GetSolution(s));
    EXPECT_EQ(s.parts.size(), 3u);
}

TEST(VoxelAutoplacement, ApplicationCaseKeepsDistanceAndLockedAreas)
{
    // Type 5, footprints, 100 iterations, on a 250 x 210 mm platform: boxes placed apart by the part
    // distance less one voxel, none on the locked area.
    std::vector<std::array<long, 3>> const sizes{{400000, 300000, 200000}, {300000, 300000, 100000},
                                                 {200000, 500000, 300000}, {250000, 250000, 250000},
                                                 {600000, 200000, 100000}, {150000, 150000, 400000}};
    std::vector<std::unique_ptr<MStlBase>> meshes;
    Op op;
    Op::ContainerParams const c = SetUpContainer(op, 2500000, 2100000, 2000000, 100, 0, 1250000, 1050000);
    long const distance = 50000; // 5 mm
    std::vector<MMTransformMatrix> own;
    for (std::size_t i = 0; i < sizes.size(); ++i)
    {
        meshes.push_back(std::make_unique<MStlBase>());
        TrevTest::AddBox(*meshes.back(), 0, 0, 0, sizes[i][0], sizes[i][1], sizes[i][2]);
        Op::InputPart p(0, static_cast<int>(distance), Op::Free);
        own.push_back(Translation(100000.0 * static_cast<double>(i), 0, 0));
        p.AddStl(*meshes.back(), own.back());
        EXPECT_EQ(op.AddPart(p), i);
    }
    MStlBase locked;
    TrevTest::AddBox(locked, 1000000, 800000, 0, 1500000, 1300000, 10000);
    op.AddLockedArea(Op::LockedArea(locked, MMTransformMatrix()));
    ASSERT_EQ(op.Operate(), 0);
    Op::Solution s;
    ASSERT_TRUE(op.GetSolution(s));
    ASSERT_EQ(s.parts.size(), sizes.size());
    long const voxel = op.GetVoxelSize();
    std::vector<std::array<double, 6>> boxes;
    for (auto const& e : s.parts)
    {
        ASSERT_LT(e.partIndex, sizes.size()); // the locked area is never in the solution
        auto const b = PlacedBox(sizes[e.partIndex], own[e.partIndex], e.transform);
        EXPECT_GE(b[0], -voxel);
        EXPECT_LE(b[1], c.sizeX + voxel);
        EXPECT_GE(b[2], -voxel);
        EXPECT_LE(b[3], c.sizeY + voxel);
        EXPECT_NEAR(b[4], 0.0, 20.0); // footprint parts stay on the platform (up to the 10-unit footprint margin)
        boxes.push_back(b);
    }
    std::array<double, 6> const lockedBox{1000000, 1500000, 800000, 1300000, 0, 10000};
    for (std::size_t i = 0; i < boxes.size(); ++i)
    {
        EXPECT_GT(Gap(boxes[i], lockedBox), 0.0) << i << ": " << boxes[i][0] << " " << boxes[i][1] << " " << boxes[i][2] << " " << boxes[i][3];
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GE(Gap(boxes[i], boxes[j]), static_cast<double>(distance - voxel)) << i << " " << j;
    }
}

TEST(VoxelAutoplacement, SliceStackPartPlacedBesideMeshPart)
{
    // A 10 x 10 x 5 mm box as a mesh and the same box as a stack of 0.1 mm slices, both drawn to the
    // platform's middle: footprints and 3-D voxels alike keep them apart and inside the platform.
    MStlBase mesh;
    TrevTest::AddBox(mesh, 0, 0, 0, 100000, 100000, 50000);
    M2DSliceStack stack;
    AddSquareSlices(stack, 100000, 50000, 1000);
    for (int model : {0, 2})
    {
        Op op;
        Op::ContainerParams const c = SetUpContainer(op, 300000, 300000, 100000, 10, model, 150000, 150000);
        Op::InputPart meshPart(0, 2000, Op::Free), slicePart(0, 2000, Op::Free);
        meshPart.AddStl(mesh, MMTransformMatrix());
        slicePart.AddSliceStack(stack, MMTransformMatrix());
        op.AddPart(meshPart);
        op.AddPart(slicePart);
        ASSERT_EQ(op.Operate(), 0) << model;
        ASSERT_GE(op.GetVoxelSize(), 1000) << model; // the slices are no thicker than a voxel
        Op::Solution s;
        ASSERT_TRUE(op.GetSolution(s));
        ASSERT_EQ(s.parts.size(), 2u) << model;
        EXPECT_TRUE(op.GetOversizedParts().empty()) << model;
        std::vector<std::array<double, 6>> boxes;
        for (auto const& e : s.parts)
        {
            auto const b = PlacedBox({100000, 100000, 50000}, MMTransformMatrix(), e.transform);
            long const voxel = op.GetVoxelSize();
            EXPECT_GE(b[0], -voxel) << model;
            EXPECT_LE(b[1], c.sizeX + voxel) << model;
            EXPECT_GE(b[2], -voxel) << model;
            EXPECT_LE(b[3], c.sizeY + voxel) << model;
            boxes.push_back(b);
        }
        EXPECT_GT(Gap(boxes[0], boxes[1]), 0.0) << model; // footprints apart, not merely touching
        // each part grown by half the spacing distance: apart by the distance less one voxel
        EXPECT_GE(Gap(boxes[0], boxes[1]), 2000.0 - static_cast<double>(op.GetVoxelSize())) << model;
    }
}

// Each part is grown by half its own spacing distance, so two parts drawn together keep the sum of their
// halves apart, less a voxel: 4000 + 1000 - 1000 units for distances of 8000 and 2000 (voxels of 1000,
// half the smaller distance), with footprints and with 3-D voxels.
TEST(VoxelAutoplacement, EachPartKeepsHalfItsOwnSpacingDistance)
{
    MStlBase mesh;
    TrevTest::AddBox(mesh, 0, 0, 0, 100000, 100000, 50000);
    for (int model : {0, 2})
    {
        Op op;
        SetUpContainer(op, 300000, 300000, 100000, 10, model, 150000, 150000);
        Op::InputPart wide(0, 8000, Op::Free), narrow(0, 2000, Op::Free);
        wide.AddStl(mesh, MMTransformMatrix());
        narrow.AddStl(mesh, MMTransformMatrix());
        op.AddPart(wide);
        op.AddPart(narrow);
        ASSERT_EQ(op.Operate(), 0) << model;
        ASSERT_EQ(op.GetVoxelSize(), 1000) << model;
        Op::Solution s;
        ASSERT_TRUE(op.GetSolution(s));
        ASSERT_EQ(s.parts.size(), 2u) << model;
        auto const a = PlacedBox({100000, 100000, 50000}, MMTransformMatrix(), s.parts[0].transform);
        auto const b = PlacedBox({100000, 100000, 50000}, MMTransformMatrix(), s.parts[1].transform);
        EXPECT_GE(Gap(a, b), 4000.0) << model;
    }
}

TEST(VoxelAutoplacement, ThickSlicesRaiseTheVoxelSize)
{
    // Spacing 4000 gives voxels of 2000 units; slices 3000 units apart would then not be voxelized, so
    // the voxel size grows to the slice thickness and the stack is placed.
    M2DSliceStack stack;
    AddSquareSlices(stack, 100000, 30000, 3000);
    Op op;
    SetUpContainer(op, 300000, 300000, 100000, 5, 2, 150000, 150000); // 3-D voxels
    Op::InputPart part(0, 4000, Op::Free);
    part.AddSliceStack(stack, MMTransformMatrix());
    op.AddPart(part);
    ASSERT_EQ(op.Operate(), 0);
    EXPECT_EQ(op.GetVoxelSize(), 3000);
    Op::Solution s;
    ASSERT_TRUE(op.GetSolution(s));
    ASSERT_EQ(s.parts.size(), 1u);
    auto const b = PlacedBox({100000, 100000, 30000}, MMTransformMatrix(), s.parts[0].transform);
    EXPECT_GE(b[0], -3000.0);
    EXPECT_LE(b[1], 303000.0);
    EXPECT_GE(b[2], -3000.0);
    EXPECT_LE(b[3], 303000.0);
}
