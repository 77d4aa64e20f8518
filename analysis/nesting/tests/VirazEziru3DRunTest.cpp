#include "VirazEziru3DSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace VirazTest;

namespace
{
MMPoint3d<double> const kOrigin(-20.0 * kMm, 10.0 * kMm, 3.0 * kMm);

// Where the first solution put the 12 mm cube (part 1) beside the fixed part 0 of the given safety level,
// in a 40 x 40 mm container of the given height at kOrigin.
struct CubePlacement
{
    bool placed = false;
    std::array<double, 6> box{};
    long notPlaced = 0;
};

CubePlacement PlaceTheCubeBesideAFixedPart(Boxes& boxes, Op::EInterlockingSafetyLevel level, double heightMm)
{
    boxes.Add({12 * kMm, 12 * kMm, 10 * kMm}, Translation(300.0 * kMm, 0, 0));
    Op op;
    op.AddPart(boxes.Part(0, 0, 0.0, Op::Fixed, level));
    op.AddPart(boxes.Part(1, 0, 0.0, Op::VerticalAxisKept));
    Recorder r;
    r.untilFirstSolution = true;
    op.SetProgressController(r);
    op.SetContainerParams(
        Op::ContainerParams(MMPoint3d<double>(40.0 * kMm, 40.0 * kMm, heightMm * kMm), false, kOrigin));
    Op::NestingParams n;
    n.solutionMode = Op::FixedBox;
    n.checkInterlocking = false;
    op.SetNestingParams(n);
    CubePlacement result;
    EXPECT_EQ(op.Operate(), 0);
    if (r.solutions.empty())
    {
        ADD_FAILURE() << "no solution";
        return result;
    }
    Op::Solution const& s = r.solutions.back();
    for (auto const& info : s.parts)
        if (info.partIndex == 1)
        {
            result.placed = true;
            result.box = boxes.Placed(1, info.transform);
        }
    result.notPlaced = std::count(s.notPlacedParts.begin(), s.notPlacedParts.end(), 1u);
    return result;
}

/// A mesh of boxes, each {x0, x1, y0, y1, z0, z1} in steps of `unit`.
std::unique_ptr<MStlBase> BoxesMesh(long unit, std::vector<std::array<long, 6>> const& boxes)
{
    auto mesh = std::make_unique<MStlBase>();
    for (auto const& b : boxes)
        TrevTest::AddBox(*mesh, b[0] * unit, b[2] * unit, b[4] * unit, b[1] * unit, b[3] * unit, b[5] * unit);
    return mesh;
}

/// Adds the meshes as parts fixed where they stand, 10, 10 and 4 mm beyond kOrigin, reporting to `r`, in an
/// 80 x 80 x 60 mm box at kOrigin, with the interlocking check on.
void FixWhereTheyStandAndCheckInterlocking(Op& op, Recorder& r, std::initializer_list<MStlBase const*> meshes)
{
    MMTransformMatrix const place =
        Translation(kOrigin.x + 10.0 * kMm, kOrigin.y + 10.0 * kMm, kOrigin.z + 4.0 * kMm);
    for (MStlBase const* mesh : meshes)
    {
        Op::InputPart p(0, 0.0, Op::Fixed, Op::NoSafety);
        p.AddStl(*mesh, place);
        op.AddPart(p);
    }
    op.SetProgressController(r);
    op.SetContainerParams(
        Op::ContainerParams(MMPoint3d<double>(80.0 * kMm, 80.0 * kMm, 60.0 * kMm), false, kOrigin));
    Op::NestingParams n;
    n.checkInterlocking = true;
    op.SetNestingParams(n);
}
} // namespace

TEST(VirazEziru3DRun, PlacesInsideBoxesAndCylinderApartAndOnLayers)
{
    Boxes boxes;
    for (int i = 0; i < 5; ++i)
        boxes.Add({(8 + 2 * i) * kMm, 10 * kMm, (6 + i) * kMm}, Translation(i * 300.0 * kMm, -40.0 * kMm, 0));
    struct Case
    {
        Op::ESolutionMode mode;
        bool cylinder;
    } const cases[] = {{Op::HeightInBox, false},
                       {Op::FixedBox, false},
                       {Op::HeightInBox, true},
                       {Op::SliceDistributionInBox, true}};
    long const layer = 2500;
    for (auto const& c : cases)
    {
        Op op;
        for (std::size_t i = 0; i < boxes.sizes.size(); ++i)
            op.AddPart(boxes.Part(i, 0, 4.0 * kMm, Op::AnyOrientation));
        Recorder r;
        r.untilFirstSolution = true;
        r.wantParts = boxes.sizes.size();
        op.SetProgressController(r);
        op.SetContainerParams(
            Op::ContainerParams(MMPoint3d<double>(80.0 * kMm, 80.0 * kMm, 60.0 * kMm), c.cylinder, kOrigin));
        Op::NestingParams n;
        n.solutionMode = c.mode;
        n.zMinAlignLayerThickness = static_cast<double>(layer);
        op.SetNestingParams(n);
        ASSERT_EQ(op.Operate(), 0) << c.mode;
        ASSERT_FALSE(r.solutions.empty()) << c.mode;
        Op::Solution const& s = r.solutions.back();
        EXPECT_EQ(s.parts.size(), boxes.sizes.size()) << c.mode << " " << c.cylinder;
        std::vector<std::array<double, 6>> placed;
        std::vector<std::pair<std::size_t, MMTransformMatrix>> turned;
        for (auto const& info : s.parts)
        {
            turned.emplace_back(info.partIndex, info.transform);
            auto const b = boxes.Placed(info.partIndex, info.transform);
            double const zmin = b[4] - kOrigin.z;
            EXPECT_NEAR(zmin, std::round(zmin / layer) * layer, 2.0) << "lowest point on a layer";
            // The alignment moves a part by at most half a layer from its voxel place in the volume.
            double const slack = layer / 2.0 + 1.0;
            EXPECT_GE(b[4], kOrigin.z - slack);
            EXPECT_LE(b[5], kOrigin.z + 60.0 * kMm + slack);
            if (c.cylinder)
            {
                for (int k = 0; k < 4; ++k)
                {
                    double const x = b[k & 1 ? 1 : 0] - (kOrigin.x + 40.0 * kMm),
                                 y = b[k & 2 ? 3 : 2] - (kOrigin.y + 40.0 * kMm);
                    EXPECT_LE(std::hypot(x, y), 40.0 * kMm + 1.0) << "corner outside the cylinder";
                }
            }
            else
            {
                for (int a = 0; a < 2; ++a)
                {
                    EXPECT_GE(b[2 * a], (a == 0 ? kOrigin.x : kOrigin.y) - 1.0);
                    EXPECT_LE(b[2 * a + 1], (a == 0 ? kOrigin.x : kOrigin.y) + 80.0 * kMm + 1.0);
                }
            }
            placed.push_back(b);
        }
        for (std::size_t a = 0; a < placed.size(); ++a)
            for (std::size_t b = a + 1; b < placed.size(); ++b)
            {
                // Turned boxes stand further apart than their axis-aligned boxes do.
                double const gap = std::max(Gap(placed[a], placed[b]),
                                            boxes.SurfaceDistance(turned[a].first, turned[a].second,
                                                                  turned[b].first, turned[b].second));
                EXPECT_GE(gap, 4.0 * kMm - 1.0) << c.mode << " parts " << a << " " << b;
            }
    }
}

TEST(VirazEziru3DRun, InterlockingResultsAndAvoidance)
{
    Boxes boxes;
    for (int i = 0; i < 3; ++i)
        boxes.Add({10 * kMm, 10 * kMm, 10 * kMm}, Translation(i * 300.0 * kMm, 0, 0));
    for (bool check : {false, true})
    {
        Op op;
        Recorder r;
        r.untilFirstSolution = true;
        r.wantParts = 3;
        op.SetProgressController(r);
        EXPECT_EQ(op.AvoidInterlocking(), 1) << "nothing prepared yet";
        for (std::size_t i = 0; i < 3; ++i)
            op.AddPart(boxes.Part(i, static_cast<int>(i) * 6, 4.0 * kMm, Op::AnyOrientation));
        op.SetContainerParams(
            Op::ContainerParams(MMPoint3d<double>(80.0 * kMm, 80.0 * kMm, 60.0 * kMm), false, kOrigin));
        Op::NestingParams n;
        n.checkInterlocking = check;
        op.SetNestingParams(n);
        ASSERT_EQ(op.Operate(), 0);
        auto const& results = op.GetInterlockingCheckResults().results;
        EXPECT_EQ(results.size(), check ? 3u : 0u);
        for (auto const& res : results)
            EXPECT_TRUE(res.canBeRemoved) << res.partIndex;
        if (check)
        {
            ASSERT_FALSE(r.checkProgress.empty());
            EXPECT_EQ(r.checkProgress.back(), 1.0) << "every placed part taken out";
        }
        r.solutions.clear();
        r.Restart();
        EXPECT_EQ(op.AvoidInterlocking(), 0);
        ASSERT_FALSE(r.solutions.empty());
        EXPECT_EQ(r.solutions.back().parts.size(), 3u);
    }
}

TEST(VirazEziru3DRun, OverlappingFixedPartsAreNamedByInputIndex)
{
    Boxes boxes;
    boxes.Add({100 * kMm, 5 * kMm, 5 * kMm}, Translation(0, 0, 0)); // set aside
    boxes.Add({10 * kMm, 10 * kMm, 10 * kMm},
              Translation(kOrigin.x + 20.0 * kMm, kOrigin.y + 20.0 * kMm, kOrigin.z));
    boxes.Add({10 * kMm, 10 * kMm, 10 * kMm},
              Translation(kOrigin.x + 25.0 * kMm, kOrigin.y + 20.0 * kMm, kOrigin.z));
    Op op;
    op.AddPart(boxes.Part(0, 0, 4.0 * kMm, Op::AnyOrientation));
    op.AddPart(boxes.Part(1, 0, 4.0 * kMm, Op::Fixed));
    op.AddPart(boxes.Part(2, 0, 4.0 * kMm, Op::Fixed));
    Recorder r;
    op.SetProgressController(r);
    op.SetContainerParams(
        Op::ContainerParams(MMPoint3d<double>(100.0 * kMm, 100.0 * kMm, 60.0 * kMm), false, kOrigin));
    op.SetNestingParams(Op::NestingParams());
    op.Operate();
    ASSERT_FALSE(r.intersecting.empty());
    for (auto const& list : r.intersecting)
        for (auto i : list)
            EXPECT_TRUE(i == 1 || i == 2) << i;
}

// A fixed frame around a through hole fills the volume but for the hole. With a safety level its tunnel
// is filled before the nesting, so the cube that only fits into the hole finds no place.
TEST(VirazEziru3DRun, ASafetyLevelFillsThePartsTunnelsBeforeTheNesting)
{
    struct Row
    {
        Op::EInterlockingSafetyLevel level;
        bool cubePlaced;
    };
    for (Row const row :
         {Row{Op::NoSafety, true}, Row{Op::FillAlways, false}, Row{Op::FillTunnelsOnly, false}})
    {
        SCOPED_TRACE(row.level);
        Boxes boxes;
        // A 40 x 40 x 10 mm frame around a 20 x 20 mm hole, as one mesh of four bars.
        boxes.Add({40 * kMm, 10 * kMm, 10 * kMm}, Translation(kOrigin.x, kOrigin.y, kOrigin.z));
        TrevTest::AddBox(*boxes.meshes[0], 0, 30 * kMm, 0, 40 * kMm, 40 * kMm, 10 * kMm);
        TrevTest::AddBox(*boxes.meshes[0], 0, 10 * kMm, 0, 10 * kMm, 30 * kMm, 10 * kMm);
        TrevTest::AddBox(*boxes.meshes[0], 30 * kMm, 10 * kMm, 0, 40 * kMm, 30 * kMm, 10 * kMm);
        CubePlacement const c = PlaceTheCubeBesideAFixedPart(boxes, row.level, 15.0);
        if (c.placed)
        {
            auto const& b = c.box;
            EXPECT_GE(b[0], kOrigin.x + 10.0 * kMm - 1.0) << "inside the hole";
            EXPECT_LE(b[1], kOrigin.x + 30.0 * kMm + 1.0);
            EXPECT_GE(b[2], kOrigin.y + 10.0 * kMm - 1.0);
            EXPECT_LE(b[3], kOrigin.y + 30.0 * kMm + 1.0);
        }
        EXPECT_EQ(c.placed, row.cubePlaced);
        EXPECT_EQ(c.notPlaced, row.cubePlaced ? 0 : 1);
    }
}

// A fixed cup, a 20 x 20 x 10 mm pocket open at the top, has no tunnel: the first safety level closes the
// part whatever its shape and fills the pocket, the second fills tunnels only and leaves the pocket to the
// cube.
TEST(VirazEziru3DRun, OnlyTheFirstSafetyLevelFillsAPartWithoutTunnels)
{
    struct Row
    {
        Op::EInterlockingSafetyLevel level;
        bool cubePlaced;
    };
    for (Row const row :
         {Row{Op::NoSafety, true}, Row{Op::FillAlways, false}, Row{Op::FillTunnelsOnly, true}})
    {
        SCOPED_TRACE(row.level);
        Boxes boxes;
        // The floor, 40 x 40 x 2 mm, and four walls 10 mm high on it, as one mesh.
        boxes.Add({40 * kMm, 40 * kMm, 2 * kMm}, Translation(kOrigin.x, kOrigin.y, kOrigin.z));
        TrevTest::AddBox(*boxes.meshes[0], 0, 0, 2 * kMm, 40 * kMm, 10 * kMm, 12 * kMm);
        TrevTest::AddBox(*boxes.meshes[0], 0, 30 * kMm, 2 * kMm, 40 * kMm, 40 * kMm, 12 * kMm);
        TrevTest::AddBox(*boxes.meshes[0], 0, 10 * kMm, 2 * kMm, 10 * kMm, 30 * kMm, 12 * kMm);
        TrevTest::AddBox(*boxes.meshes[0], 30 * kMm, 10 * kMm, 2 * kMm, 40 * kMm, 30 * kMm, 12 * kMm);
        CubePlacement const c = PlaceTheCubeBesideAFixedPart(boxes, row.level, 20.0);
        if (c.placed)
        {
            auto const& b = c.box;
            EXPECT_GE(b[0], kOrigin.x + 10.0 * kMm - 1.0) << "inside the pocket";
            EXPECT_LE(b[1], kOrigin.x + 30.0 * kMm + 1.0);
            EXPECT_GE(b[2], kOrigin.y + 10.0 * kMm - 1.0);
            EXPECT_LE(b[3], kOrigin.y + 30.0 * kMm + 1.0);
            EXPECT_GE(b[4], kOrigin.z + 2.0 * kMm - 1.0);
        }
        EXPECT_EQ(c.placed, row.cubePlaced);
    }
}

// Two square rings linked through each other, both fixed where they stand: neither can be taken out while
// the other is in place. Avoiding the interlocking fills the tunnels of both before the nester runs again.
TEST(VirazEziru3DRun, LinkedRingsAreReportedStuckAndRunAgainWithTheirTunnelsFilled)
{
    auto const ring = [](std::vector<std::array<long, 6>> const& bars) { return BoxesMesh(4 * kMm, bars); };
    // A in the xy plane around a hole x, y in [2, 8); B in the xz plane through that hole, around A's bar
    // x in [8, 10).
    auto const a = ring({{0, 10, 0, 2, 4, 6}, {0, 10, 8, 10, 4, 6}, {0, 2, 2, 8, 4, 6}, {8, 10, 2, 8, 4, 6}});
    auto const b =
        ring({{5, 13, 4, 6, 0, 2}, {5, 13, 4, 6, 8, 10}, {5, 7, 4, 6, 2, 8}, {11, 13, 4, 6, 2, 8}});
    Op op;
    Recorder r;
    r.untilFirstSolution = true;
    FixWhereTheyStandAndCheckInterlocking(op, r, {a.get(), b.get()});
    ASSERT_EQ(op.Operate(), 0);
    ASSERT_FALSE(r.solutions.empty());
    EXPECT_EQ(r.solutions.back().parts.size(), 2u);
    auto results = op.GetInterlockingCheckResults().results;
    ASSERT_EQ(results.size(), 2u);
    for (auto const& res : results)
        EXPECT_FALSE(res.canBeRemoved) << res.partIndex;

    r.progress.clear();
    r.solutions.clear();
    r.Restart();
    EXPECT_EQ(op.AvoidInterlocking(), 0);
    // Both stuck rings were made safer: the progress counts two of two.
    ASSERT_FALSE(r.progress.empty());
    EXPECT_EQ(r.progress.back(), 1.0);
    ASSERT_FALSE(r.solutions.empty());
    EXPECT_EQ(r.solutions.back().parts.size(), 2u);
    results = op.GetInterlockingCheckResults().results;
    ASSERT_EQ(results.size(), 2u);
    for (auto const& res : results)
        EXPECT_TRUE(res.canBeRemoved) << res.partIndex << ": filled, neither ring holds the other";
}

TEST(VirazEziru3DRun, TheHeightIsThePartsLayersInAHeightContainerOnly)
{
    // A 10 mm cube lies on 6 layers of 2 mm. With spacing s its voxels get c = ceil(s / 2 / 2 mm) more layers
    // below and above, and the voxelised container reaches c layers under the floor; the height, the voxel
    // size times the nester's height less twice that reach, is the cube's 12 mm at every spacing. A fixed
    // container keeps the nester's height at 0, so only twice the reach is taken off.
    struct Case
    {
        Op::ESolutionMode mode;
        bool cylinder;
        double spacingMm;
        double heightMm;
    } const cases[] = {{Op::HeightInBox, false, 0.0, 12.0},
                       {Op::HeightInBox, false, 2.0, 12.0},
                       {Op::HeightInBox, false, 4.0, 12.0},
                       {Op::HeightInBox, false, 6.0, 12.0},
                       {Op::HeightInBox, true, 4.0, 12.0},
                       {Op::SliceDistributionInBox, false, 4.0, 12.0},
                       {Op::SliceDistributionInBox, true, 4.0, 12.0},
                       {Op::FixedBox, false, 4.0, -4.0},
                       {Op::FixedBox, false, 6.0, -8.0},
                       {Op::FixedBox, true, 4.0, -4.0},
                       {Op::SliceDistribution, false, 4.0, -4.0},
                       {Op::SliceDistribution, true, 4.0, -4.0}};
    for (auto const& c : cases)
    {
        Boxes boxes;
        boxes.Add({10 * kMm, 10 * kMm, 10 * kMm}, Translation(0, 0, 0));
        Op op;
        op.AddPart(boxes.Part(0, 0, c.spacingMm * kMm, Op::VerticalAxisKept));
        Recorder r;
        r.untilFirstSolution = true;
        r.wantHeightAtMost = 12.0 * kMm;
        op.SetProgressController(r);
        op.SetContainerParams(
            Op::ContainerParams(MMPoint3d<double>(40.0 * kMm, 40.0 * kMm, 40.0 * kMm), c.cylinder, kOrigin));
        Op::NestingParams n;
        n.solutionMode = c.mode;
        op.SetNestingParams(n);
        ASSERT_EQ(op.Operate(), 0);
        ASSERT_FALSE(r.solutions.empty());
        EXPECT_EQ(r.solutions.back().height, c.heightMm * kMm)
            << "mode " << c.mode << " cylinder " << c.cylinder << " spacing " << c.spacingMm;
    }
}

// Six boxes in a fixed container, where the nester ends by itself once every part is added. Running again
// to avoid interlocking starts every part from the place the first run found, and the adding order shows
// the priorities it runs with: 1 to 9 become 9 and every negative one -1, so within each of those groups
// the larger part now comes first.
TEST(VirazEziru3DRun, TheRunAgainStartsFromTheFoundPlacesWithRaisedPriorities)
{
    struct Row
    {
        int priority;
        std::array<long, 3> sizeMm;
    } const rows[] = {{10, {8, 6, 4}},   {2, {14, 10, 8}},   {8, {10, 8, 6}},
                      {0, {16, 12, 10}}, {-3, {18, 12, 10}}, {-1, {8, 6, 2}}};
    Boxes boxes;
    Op op;
    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        auto const& s = rows[i].sizeMm;
        boxes.Add({s[0] * kMm, s[1] * kMm, s[2] * kMm}, Translation(i * 300.0 * kMm, 0, 0));
        op.AddPart(boxes.Part(i, rows[i].priority, 0.0, Op::AnyOrientation));
    }
    Recorder r(std::numeric_limits<double>::infinity()); // never stops: the fixed box ends the run
    op.SetProgressController(r);
    op.SetContainerParams(
        Op::ContainerParams(MMPoint3d<double>(80.0 * kMm, 80.0 * kMm, 60.0 * kMm), false, kOrigin));
    Op::NestingParams n;
    n.solutionMode = Op::FixedBox;
    op.SetNestingParams(n);
    auto const order = [](Op::Solution const& s) {
        std::vector<std::size_t> out;
        for (auto const& info : s.parts)
            out.push_back(info.partIndex);
        return out;
    };
    ASSERT_EQ(op.Operate(), 0);
    ASSERT_FALSE(r.solutions.empty());
    Op::Solution const first = r.solutions.back();
    EXPECT_EQ(order(first), (std::vector<std::size_t>{0, 2, 1, 3, 5, 4}));

    r.solutions.clear();
    ASSERT_EQ(op.AvoidInterlocking(), 0);
    ASSERT_FALSE(r.solutions.empty());
    Op::Solution const again = r.solutions.back();
    EXPECT_EQ(order(again), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
    for (auto const& a : again.parts)
        for (auto const& f : first.parts)
            if (f.partIndex == a.partIndex)
            {
                auto const was = boxes.Frame(f.partIndex, f.transform);
                auto const now = boxes.Frame(a.partIndex, a.transform);
                for (std::size_t k = 0; k < was.size(); ++k)
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(now[k][c], was[k][c], 1.0) << "part " << a.partIndex << " point " << k;
            }
}

// A bottle, a closed box with a narrow mouth in its top, and a mushroom whose head is inside it and whose
// stem leaves through the mouth, both fixed where they stand: neither can be taken out while the other is
// in place, yet neither has a tunnel. Avoiding the interlocking closes both whole (the first filling
// mode), so in the run again they share cells and nothing stays stuck.
TEST(VirazEziru3DRun, StuckPartsWithoutTunnelsAreClosedWholeForTheRunAgain)
{
    auto const part = [](std::vector<std::array<long, 6>> const& bars) { return BoxesMesh(2 * kMm, bars); };
    // The bottle's hollow is x, y in [1, 13), z in [1, 11); its mouth x, y in [4, 10) in the top layer.
    auto const bottle = part({{0, 14, 0, 14, 0, 1},
                              {0, 1, 0, 14, 1, 12},
                              {13, 14, 0, 14, 1, 12},
                              {1, 13, 0, 1, 1, 12},
                              {1, 13, 13, 14, 1, 12},
                              {1, 13, 1, 4, 11, 12},
                              {1, 13, 10, 13, 11, 12},
                              {1, 4, 4, 10, 11, 12},
                              {10, 13, 4, 10, 11, 12}});
    auto const mushroom = part({{3, 11, 3, 11, 3, 6}, {6, 8, 6, 8, 6, 16}});
    Op op;
    // Never stops: with fixed parts only nothing is searched.
    Recorder r(std::numeric_limits<double>::infinity());
    FixWhereTheyStandAndCheckInterlocking(op, r, {bottle.get(), mushroom.get()});
    ASSERT_EQ(op.Operate(), 0);
    // Each run reports its overlapping fixed parts once: none here.
    EXPECT_EQ(r.intersecting, std::vector<std::vector<std::size_t>>(1));
    auto results = op.GetInterlockingCheckResults().results;
    ASSERT_EQ(results.size(), 2u);
    for (auto const& res : results)
        EXPECT_FALSE(res.canBeRemoved) << res.partIndex;

    EXPECT_EQ(op.AvoidInterlocking(), 0);
    ASSERT_EQ(r.intersecting.size(), 2u);
    EXPECT_EQ(r.intersecting[1], (std::vector<std::size_t>{0, 1}))
        << "the closed bottle holds the mushroom's head";
    results = op.GetInterlockingCheckResults().results;
    ASSERT_EQ(results.size(), 2u);
    for (auto const& res : results)
        EXPECT_TRUE(res.canBeRemoved) << res.partIndex << ": closed, they only share cells";
}

namespace
{
// Keeps, with every solution, how often the operator had asked whether to stop by then; answers stop
// once asked `stopAfter` times after the solution numbered `countFrom`. No clock is read.
struct PollingRecorder : Recorder
{
    PollingRecorder() : Recorder(std::numeric_limits<double>::infinity()) {}
    void OnSolutionUpdated(Op::Solution const& s) override
    {
        Recorder::OnSolutionUpdated(s);
        questionsAt.push_back(stopQuestions);
    }
    bool IsStopped() override
    {
        Recorder::IsStopped();
        return questionsAt.size() >= countFrom && stopQuestions - questionsAt[countFrom - 1] >= stopAfter;
    }
    std::vector<int> questionsAt;
    std::size_t countFrom = 4;
    int stopAfter = 3000;
};
} // namespace

// Two 8 mm cubes and a 6 mm one, added in this order, in a 12 x 12 x 20 mm volume: two of them stand one on
// the other, and the third finds no room (the 6 mm cube; in the slice-distribution modes, which turn the
// parts, the second 8 mm cube, when the 6 mm one then fits on the first). Adding the part that finds no
// room thoroughly (15 attempts with repair budgets growing from 5 by 5) asks at least 15 + 600 times
// whether to stop, 2 attempts ask far fewer. No lower height fits the two, so with limited height-step
// attempts the run ends by itself; unlimited, it goes on until stopped. Height minimisation alone adds
// thoroughly and tries without limit; every other mode does neither.
TEST(VirazEziru3DRun, EachSolutionModeAddsAndLowersWithItsOwnEffort)
{
    struct Row
    {
        Op::ESolutionMode mode;
        std::size_t left;
        bool thorough;
        bool limited;
    } const rows[] = {{Op::HeightInBox, 2, true, false},
                      {Op::FixedBox, 2, false, true},
                      {Op::SliceDistribution, 1, false, true},
                      {Op::SliceDistributionInBox, 1, false, true}};
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.mode);
        Boxes boxes;
        for (long const mm : {8, 8, 6})
            boxes.Add({mm * kMm, mm * kMm, mm * kMm}, Translation(boxes.sizes.size() * 300.0 * kMm, 0, 0));
        Op op;
        for (std::size_t i = 0; i < 3; ++i)
            op.AddPart(boxes.Part(i, 2 - static_cast<int>(i), 0.0, Op::AnyOrientation));
        PollingRecorder r;
        op.SetProgressController(r);
        op.SetContainerParams(
            Op::ContainerParams(MMPoint3d<double>(12.0 * kMm, 12.0 * kMm, 20.0 * kMm), false, kOrigin));
        Op::NestingParams n;
        n.solutionMode = row.mode;
        op.SetNestingParams(n);
        ASSERT_EQ(op.Operate(), 0);
        // One solution after each part and one after the adding.
        ASSERT_GE(r.solutions.size(), 4u);
        EXPECT_EQ(r.solutions.back().parts.size(), 2u) << "one cube stands on the other";
        ASSERT_EQ(r.solutions.back().notPlacedParts, std::vector<std::size_t>{row.left});
        int const adding = r.questionsAt[row.left] - r.questionsAt[row.left - 1];
        if (row.thorough)
            EXPECT_GE(adding, 615);
        else
            EXPECT_LT(adding, 615);
        int const after = r.stopQuestions - r.questionsAt[3];
        if (row.limited)
            EXPECT_LT(after, r.stopAfter) << "ended by itself";
        else
            EXPECT_GE(after, r.stopAfter) << "went on until stopped";
    }
}

// Two boxes of 8 x 6 x 4 mm in a 40 mm wide volume, seen right after the adding.
// In the fixed volume the slice distribution is weighed while adding. Kept upright, each box has the same
// area in every layer, so the total is even, the metric 0, only where the second box lies on the first
// one's layers or right on top of it: the weighed adding finds such a place; the fixed volume itself
// prefers no place. In the volume of least height it is switched off while adding: boxes free to turn, which
// the operator first turns for the distribution, go as low as a free place allows, both on the floor.
TEST(VirazEziru3DRun, TheSliceDistributionWeighsWhileAddingInTheFixedVolumeOnly)
{
    struct Row
    {
        Op::ESolutionMode mode;
        Op::EFreedomRestrictions restriction;
        double heightMm;
    } const rows[] = {{Op::SliceDistribution, Op::VerticalAxisKept, 20.0},
                      {Op::SliceDistributionInBox, Op::AnyOrientation, 40.0}};
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.mode);
        Boxes boxes;
        for (int i = 0; i < 2; ++i)
            boxes.Add({8 * kMm, 6 * kMm, 4 * kMm}, Translation(i * 300.0 * kMm, 0, 0));
        Op op;
        op.AddPart(boxes.Part(0, 1, 0.0, row.restriction));
        op.AddPart(boxes.Part(1, 0, 0.0, row.restriction));
        PollingRecorder r;
        r.countFrom = 2; // stops once both are added
        r.stopAfter = 0;
        op.SetProgressController(r);
        op.SetContainerParams(Op::ContainerParams(
            MMPoint3d<double>(40.0 * kMm, 40.0 * kMm, row.heightMm * kMm), false, kOrigin));
        Op::NestingParams n;
        n.solutionMode = row.mode;
        op.SetNestingParams(n);
        ASSERT_EQ(op.Operate(), 0);
        ASSERT_GE(r.solutions.size(), 2u);
        Op::Solution const& added = r.solutions[1];
        ASSERT_EQ(added.parts.size(), 2u);
        if (row.mode == Op::SliceDistribution)
        {
            EXPECT_EQ(added.secondaryMetric, 0.0) << "an even total";
        }
        else
        {
            EXPECT_NEAR(boxes.Placed(0, added.parts[0].transform)[4], kOrigin.z, 1.0 * kMm) << "on the floor";
            EXPECT_NEAR(boxes.Placed(1, added.parts[1].transform)[4], kOrigin.z, 1.0 * kMm) << "on the floor";
        }
    }
}

// In the volume of least height the slice distribution is weighed in the height phase: a height step that
// makes it worse is undone. A 10 x 10 x 4 mm box with a 10 x 10 x 2 mm box right on top of it, both kept
// upright and started from where they stand: 100 mm² in every layer. The step that puts the small box
// beside the large one (a volume 6 mm high) makes the layers uneven, 200 then 100 mm², and is undone in the
// nester, though it was reported. The run again starts from the nester's solution: the stacked boxes.
TEST(VirazEziru3DRun, AHeightStepThatSpoilsTheSliceDistributionIsUndoneInTheVolumeOfLeastHeight)
{
    Boxes boxes;
    // Just off the 2 mm voxel lines, so that the boxes take neighbouring voxel layers.
    MMPoint3d<double> const at(kOrigin.x + 0.5 * kMm, kOrigin.y + 0.5 * kMm, kOrigin.z + 1.99 * kMm);
    boxes.Add({10 * kMm, 10 * kMm, 4 * kMm}, Translation(at.x, at.y, at.z));
    boxes.Add({10 * kMm, 10 * kMm, 2 * kMm}, Translation(at.x, at.y, at.z + 4.02 * kMm));
    Op op;
    op.AddPart(boxes.Part(0, 0, 0.0, Op::VerticalAxisKept));
    op.AddPart(boxes.Part(1, 0, 0.0, Op::VerticalAxisKept));
    Recorder r(std::numeric_limits<double>::infinity()); // never stops: the limited height steps end the run
    op.SetProgressController(r);
    op.SetContainerParams(
        Op::ContainerParams(MMPoint3d<double>(40.0 * kMm, 40.0 * kMm, 40.0 * kMm), false, kOrigin));
    Op::NestingParams n;
    n.solutionMode = Op::SliceDistributionInBox;
    n.startFromCurrent = true;
    op.SetNestingParams(n);
    ASSERT_EQ(op.Operate(), 0);
    ASSERT_GE(r.solutions.size(), 4u);
    Op::Solution const& lowered = r.solutions.back();
    EXPECT_NEAR(r.solutions[2].height, 10.0 * kMm, 1.0) << "the stacked boxes after the adding";
    EXPECT_NEAR(lowered.height, 6.0 * kMm, 1.0) << "the step reported";
    EXPECT_GT(lowered.secondaryMetric, r.solutions[2].secondaryMetric) << "and the distribution it spoils";

    r.solutions.clear();
    ASSERT_EQ(op.AvoidInterlocking(), 0);
    ASSERT_GE(r.solutions.size(), 2u);
    Op::Solution const& again = r.solutions[1];
    ASSERT_EQ(again.parts.size(), 2u);
    std::array<double, 6> placed[2];
    for (auto const& info : again.parts)
        placed[info.partIndex] = boxes.Placed(info.partIndex, info.transform);
    EXPECT_NEAR(placed[1][4], placed[0][5], 0.1 * kMm) << "the small box on the large one";
    EXPECT_NEAR(placed[1][0], placed[0][0], 0.1 * kMm);
    EXPECT_NEAR(placed[1][2], placed[0][2], 0.1 * kMm);
}
