// Placing parts on a platform, checked by python3-shapely on the footprints.
#include "OperationsFixture.h"

#include "app/operations/Autoplacement.h"
#include "app/operations/AutoplacementData.h"
#include "app/operations/OperationStlImport.h"
#include "testsupport/Scratch.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

namespace
{

using OperationsTest::Fixture;

struct Placement : OperationsTest::OperationsFixture
{
    PlatformInfo platform{{0, 200, 0, 200, 0, 180}};
    AutoplacementOptions options{10.0, 15.0};

    void ImportBoxes(int count)
    {
        StlImporter importer(parts, operations, logger, false);
        for (int i = 0; i < count; ++i)
            importer.ImportStl(Fixture(i % 2 == 0 ? "cube_ascii.stl" : "two_shells.stl"));
        RunAll();
    }

    AutoplacementResult Place()
    {
        auto const all = parts.GetAllParts();
        std::vector<LockedResource<MStlBase>> locks;
        std::vector<MStlBase const*> meshes;
        for (auto const& part : all)
        {
            locks.push_back(part->GetLockedStlBase());
            meshes.push_back(locks.back().Get());
        }
        return ComputeAutoplacement(all, meshes, platform, options, logger);
    }

    /// The footprints (x0 y0 x1 y1 per line) checked by shapely: pairwise apart by at least `distance`,
    /// all inside the rectangle `inside`.
    void CheckWithShapely(double distance, std::string const& inside)
    {
        std::string const boxes = TrevTest::ScratchPath("boxes.txt");
        std::ofstream out(boxes);
        for (auto const& part : parts.GetAllParts())
        {
            auto const b = part->GetBoundingBox();
            out << b[0] << ' ' << b[1] << ' ' << b[3] << ' ' << b[4] << '\n';
        }
        out.close();
        std::string const script = TrevTest::ScratchPath("check.py");
        std::ofstream(script) << "import sys\n"
                                 "from shapely.geometry import box\n"
                                 "rects = [box(*map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]\n"
                                 "area = box(*map(float, sys.argv[3].split(',')))\n"
                                 "d = float(sys.argv[2])\n"
                                 "for i, a in enumerate(rects):\n"
                                 "    assert area.contains(a), ('outside', i, a.bounds)\n"
                                 "    for j in range(i + 1, len(rects)):\n"
                                 "        b = rects[j]\n"
                                 "        assert not a.intersection(b).area > 0, ('overlap', i, j)\n"
                                 "        assert a.distance(b) >= d - 1e-6, ('close', i, j, a.distance(b))\n"
                                 "print('ok', len(rects))\n";
        auto const run = TrevTest::RunTool(std::string(TREV_PYTHON3) + " '" + script + "' '" + boxes + "' " +
                                           std::to_string(distance) + " " + inside);
        EXPECT_EQ(run.status, 0) << run.output;
    }
};

TEST_F(Placement, FootprintsKeepTheirDistanceInsideTheMargins)
{
    ImportBoxes(8);
    auto const result = Place();
    ASSERT_TRUE(result.Ok()) << result.error;
    ASSERT_EQ(result.moves.size(), 8u);
    for (auto const& part : parts.GetAllParts())
        EXPECT_EQ(part->GetBoundingBox()[0], 0.0) << "nothing moves before the result is applied";
    EXPECT_TRUE(result.oversized.empty()) << "every part fits the build volume";
    ApplyAutoplacement(result);
    // One voxel of the nester may be lost to rounding: 1 mm is far more than a voxel of these parts.
    CheckWithShapely(options.partDistance - 1.0, "15,15,185,185");
}

// The parts gather round the platform's centre, wherever the platform lies and whatever its margin: one
// 10 mm cube lands with its footprint's middle on the platform's middle.
TEST_F(Placement, ALonePartLandsAtThePlatformsCentre)
{
    ImportBoxes(1);
    struct Row
    {
        char const* name;
        PlatformInfo platform;
        double margin;
    };
    for (Row const& row : {Row{"at the origin", {{0, 200, 0, 200, 0, 180}}, 15},
                           Row{"round the origin", {{-100, 100, -60, 60, 0, 180}}, 15},
                           Row{"far away, wide margin", {{1000, 1100, 2000, 2080, 10, 180}}, 30}})
    {
        SCOPED_TRACE(row.name);
        platform = row.platform;
        options = AutoplacementOptions(10.0, row.margin);
        auto const result = Place();
        ASSERT_TRUE(result.Ok()) << result.error;
        ASSERT_TRUE(result.behind.empty());
        ApplyAutoplacement(result);
        auto const box = parts.GetAllParts()[0]->GetBoundingBox();
        // one voxel of the nester may be lost to rounding
        EXPECT_NEAR((box[0] + box[3]) / 2, (row.platform.values[0] + row.platform.values[1]) / 2, 1.0);
        EXPECT_NEAR((box[1] + box[4]) / 2, (row.platform.values[2] + row.platform.values[3]) / 2, 1.0);
    }
}

// A part whose file is still being read has no mesh: it is left where it is, neither moved nor named.
TEST_F(Placement, APartWithoutAMeshIsLeftOut)
{
    ImportBoxes(2);
    parts.AddPart(std::make_shared<Part>("no mesh yet"));
    auto const result = Place();
    ASSERT_TRUE(result.Ok()) << result.error;
    ASSERT_EQ(result.moves.size(), 2u);
    for (auto const& move : result.moves)
        EXPECT_NE(move.part->GetName(), "no mesh yet");
    EXPECT_TRUE(result.behind.empty());
    EXPECT_TRUE(result.oversized.empty());
}

TEST_F(Placement, NothingMovesWithoutPrinterRoomOrSensibleOptions)
{
    ImportBoxes(2);
    auto const before = parts.GetAllParts()[0]->GetBoundingBox();
    struct Row
    {
        char const* name;
        PlatformInfo platform;
        double distance;
        double margin;
        char const* error;
    };
    char const* const noRoom = "The platform has no room inside its margin.";
    char const* const badOptions =
        "The part distance and the platform margin must be numbers of at least 0 mm.";
    for (Row const& row :
         {Row{"no printer", PlatformInfo{}, 10, 15, "No printer is selected."},
          Row{"no room", {{0, 20, 0, 200, 0, 100}}, 10, 15, noRoom},
          Row{"exactly no room across", {{0, 30, 0, 200, 0, 100}}, 10, 15, noRoom},
          Row{"exactly no room in depth", {{0, 200, -15, 15, 0, 100}}, 10, 15, noRoom},
          Row{"no height", {{0, 200, 0, 200, 50, 50}}, 10, 15, noRoom},
          Row{"negative distance", {{0, 200, 0, 200, 0, 100}}, -1, 15, badOptions},
          Row{"margin not a number", {{0, 200, 0, 200, 0, 100}}, 10, std::nan(""), badOptions}})
    {
        platform = row.platform;
        options = AutoplacementOptions(row.distance, row.margin);
        auto const result = Place();
        EXPECT_FALSE(result.Ok()) << row.name;
        EXPECT_EQ(result.error, row.error) << row.name;
        EXPECT_TRUE(result.moves.empty()) << row.name;
    }
    EXPECT_EQ(parts.GetAllParts()[0]->GetBoundingBox(), before);
}

/// A part too large for the printer, one that finds no room on the platform, and one exactly as tall as the
/// printer, which fits it, raised above the platform or not: where it ends and what the user is told. The
/// 10 mm cube of the fixture is scaled to each row's size.
TEST_F(Placement, WhereAPartEndsAndWhatTheUserIsTold)
{
    enum class Where
    {
        Centred,    ///< its footprint's middle on the platform's middle
        Behind,     ///< laid out behind the platform
        OnPlatform, ///< placed on the platform inside its margins, like any part that fits
    };
    struct Row
    {
        char const* name;
        std::array<double, 3> size; ///< mm
        double raisedBy;            ///< mm above the platform's level before the placement
        PlatformInfo platform;
        AutoplacementOptions options;
        Where where;
        char const* told; ///< the sentence about the part's size; empty when it fits the build volume
    };
    Row const rows[] = {
        {"footprint fits, too tall for the printer",
         {240, 239, 280},
         0,
         {{0, 240, 0, 245, 0, 235}},
         {10, 15},
         Where::Centred,
         "Part \"cube_ascii\" is larger than the build volume: 280 mm tall, 45 mm more than the printer's "
         "235 mm."},
        {"too wide and too deep, raised",
         {400, 400, 50},
         30,
         {{0, 240, 0, 245, 0, 235}},
         {10, 15},
         Where::Centred,
         "Part \"cube_ascii\" is larger than the build volume: 400 mm wide, 160 mm more than the printer's "
         "240 mm; "
         "400 mm deep, 155 mm more than the printer's 245 mm."},
        {"fits the printer but not inside the margins, on a platform above 0",
         {239.5, 200, 100},
         12.5,
         {{0, 240, 0, 245, 2, 237}},
         {10, 15},
         Where::Behind,
         ""},
        {"far larger than the printer, on a platform off the origin, raised",
         {1000, 1000, 10},
         20,
         {{-4, 4, 10, 18, 0, 50}},
         {2, 1},
         Where::Centred,
         "Part \"cube_ascii\" is larger than the build volume: 1000 mm wide, 992 mm more than the printer's "
         "8 mm; "
         "1000 mm deep, 992 mm more than the printer's 8 mm."},
        {"as tall as the printer, at the origin",
         {50, 50, 180},
         0,
         {{0, 200, 0, 200, 0, 180}},
         {10, 15},
         Where::OnPlatform,
         ""},
        {"as tall as the printer, round the origin, raised",
         {40, 30, 180},
         20,
         {{-100, 100, -60, 60, 0, 180}},
         {10, 15},
         Where::OnPlatform,
         ""},
        {"as tall as a printer taller than wide, wide margin",
         {30, 20, 250},
         0,
         {{0, 100, 0, 100, 0, 250}},
         {10, 20},
         Where::OnPlatform,
         ""},
        {"as tall as the printer, on a platform above z 0",
         {50, 50, 180},
         0,
         {{0, 200, 0, 200, 2, 182}},
         {10, 15},
         Where::OnPlatform,
         ""},
        {"as tall as the printer, on a platform below z 0, raised",
         {50, 50, 180},
         5,
         {{0, 200, 0, 200, -3, 177}},
         {10, 15},
         Where::OnPlatform,
         ""},
    };
    ImportBoxes(1);
    std::shared_ptr<Part> const part = parts.GetAllParts()[0];
    for (Row const& row : rows)
    {
        MMTransformMatrix start;
        start.MakeScale3D(row.size[0] / 10.0, row.size[1] / 10.0, row.size[2] / 10.0);
        start.AddTranslation(MMPoint3d<double>(300.0, -200.0, row.platform.values[4] + row.raisedBy));
        part->SetTransformToWorld(start);
        platform = row.platform;
        options = row.options;
        auto const result = Place();
        ASSERT_TRUE(result.Ok()) << row.name << ": " << result.error;
        ApplyAutoplacement(result);
        auto const box = part->GetBoundingBox();
        // The voxel nester's solution may lift a part by a few internal units (0.001 mm here), and the box of
        // a part it moved is kept in internal units (0.0001 mm), each side rounded on its own.
        bool const nested = row.where == Where::OnPlatform;
        EXPECT_NEAR(box[2], row.platform.values[4], nested ? 0.01 : 1e-6)
            << row.name << ": its bottom on the platform's level";
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(box[axis + 3] - box[axis], row.size[axis], nested ? 2e-4 : 1e-6)
                << row.name << ": moved, not turned or scaled";
        std::string const detail = DescribeUnplaced(result);
        if (nested)
        {
            double const margin = row.options.platformMargin;
            EXPECT_GE(box[0], row.platform.values[0] + margin - 1e-6) << row.name;
            EXPECT_LE(box[3], row.platform.values[1] - margin + 1e-6) << row.name;
            EXPECT_GE(box[1], row.platform.values[2] + margin - 1e-6) << row.name;
            EXPECT_LE(box[4], row.platform.values[3] - margin + 1e-6) << row.name;
            EXPECT_TRUE(result.behind.empty()) << row.name;
            EXPECT_EQ(detail, "") << row.name;
        }
        else if (row.where == Where::Behind)
        {
            // The region behind the platform starts at its maximum y plus the margin, and the nester keeps
            // the margin inside the region too: the lone part lies in its corner, twice the margin behind.
            EXPECT_NEAR(box[0], row.platform.values[0] + row.options.platformMargin, 1e-6) << row.name;
            EXPECT_NEAR(box[1], row.platform.values[3] + 2 * row.options.platformMargin, 1e-6) << row.name;
            EXPECT_EQ(result.behind, std::vector<std::string>{"cube_ascii"}) << row.name;
            EXPECT_EQ(detail, "Part \"cube_ascii\" found no room on the platform and lies behind it.")
                << row.name;
        }
        else
        {
            EXPECT_NEAR((box[0] + box[3]) / 2, (row.platform.values[0] + row.platform.values[1]) / 2, 1e-6)
                << row.name << ": in the middle of the platform's width";
            EXPECT_NEAR((box[1] + box[4]) / 2, (row.platform.values[2] + row.platform.values[3]) / 2, 1e-6)
                << row.name << ": in the middle of the platform's depth";
            EXPECT_TRUE(result.behind.empty()) << row.name;
            EXPECT_EQ(
                detail,
                std::string(row.told) +
                    " It stands at the platform's centre: scale it down to fit the printer to print it.")
                << row.name;
        }
        if (*row.told == '\0')
            EXPECT_TRUE(result.oversized.empty()) << row.name << ": " << result.oversized.front();
        else
            EXPECT_EQ(result.oversized, std::vector<std::string>{row.told}) << row.name;
    }
}

/// Three parts exactly as tall as the printer: the first, 120 mm square, takes the platform, and the other
/// two, 80 mm by 100 mm, find no room beside it wherever it stands (the platform has 170 mm inside its
/// margins). Both are laid out behind the platform, on its level, kept apart and inside the margins, with no
/// height to spare.
TEST_F(Placement, PartsAsTallAsThePrinterWithoutRoomLieBehindItSideBySide)
{
    StlImporter importer(parts, operations, logger, false);
    for (int i = 0; i < 3; ++i)
        importer.ImportStl(Fixture("cube_ascii.stl"));
    RunAll();
    auto const all = parts.GetAllParts();
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        MMTransformMatrix tall;
        if (i == 0)
            tall.MakeScale3D(12.0, 12.0, 18.0);
        else
            tall.MakeScale3D(8.0, 10.0, 18.0);
        all[i]->SetTransformToWorld(tall);
    }
    auto const result = Place();
    ASSERT_TRUE(result.Ok()) << result.error;
    ApplyAutoplacement(result);
    auto const large = all[0]->GetBoundingBox();
    EXPECT_GE(large[0], 15 - 1e-6);
    EXPECT_LE(large[3], 185 + 1e-6);
    EXPECT_GE(large[1], 15 - 1e-6);
    EXPECT_LE(large[4], 185 + 1e-6) << "the large part stays on the platform";
    // Behind the platform (its maximum y and the margin), the nester keeps the margin too: both fit in one
    // row there, 10 mm apart, on the platform's level.
    std::vector<std::vector<double>> boxes;
    for (std::size_t i = 1; i < all.size(); ++i)
    {
        std::vector<double> box = all[i]->GetBoundingBox();
        for (double& v : box)
            v = std::round(v * 1000.0) / 1000.0;
        boxes.push_back(box);
    }
    std::sort(boxes.begin(), boxes.end());
    EXPECT_EQ(boxes,
              std::vector<std::vector<double>>({{15, 230, 0, 95, 330, 180}, {105, 230, 0, 185, 330, 180}}));
    EXPECT_EQ(result.behind, std::vector<std::string>({"cube_ascii", "cube_ascii"}));
    EXPECT_TRUE(result.oversized.empty());
}

/// Two parts that fit and one too large for the printer: the warning names the large one first and only.
TEST_F(Placement, TheWarningNamesOnlyThePartsWithoutTheirPlace)
{
    ImportBoxes(3);
    auto const all = parts.GetAllParts();
    MMTransformMatrix large;
    large.MakeScale3D(30.0, 1.0, 1.0);
    all[2]->SetTransformToWorld(large);
    auto const result = Place();
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(
        DescribeUnplaced(result),
        "Part \"" + all[2]->GetName() +
            "\" is larger than the build volume: 300 mm wide, 100 mm more than the printer's 200 mm. It "
            "stands at the platform's centre: scale it down to fit the printer to print it.");
    EXPECT_TRUE(result.behind.empty());
}

/// The page's road: which parts move, and what is said, by the four values and the platform. The fourth
/// part has no mesh, as a part whose file is still being read.
TEST_F(Placement, TheChosenPartsMoveAndTheTraceFollowsTheOutcome)
{
    ImportBoxes(3);
    auto const meshed = parts.GetAllParts();
    parts.AddPart(std::make_shared<Part>("no mesh yet"));
    auto const all = parts.GetAllParts();
    struct Row
    {
        char const* name;
        bool allParts;
        std::array<bool, 4> selected;
        std::array<bool, 4> visible;
        PlatformInfo platform;
        double margin;
        AutoplaceOutcome outcome;
        std::array<bool, 3> moved;
    };
    PlatformInfo const bed{{-100, 100, -100, 100, 0, 180}};
    using O = AutoplaceOutcome;
    Row const rows[] = {
        {"all visible parts", true, {0, 1, 0, 1}, {1, 1, 0, 0}, bed, 15, O::Placed, {1, 1, 0}},
        {"selected parts only", false, {0, 1, 1, 0}, {1, 1, 1, 1}, bed, 15, O::Placed, {0, 1, 1}},
        {"nothing selected", false, {0, 0, 0, 0}, {1, 1, 1, 1}, bed, 15, O::Placed, {0, 0, 0}},
        {"a chosen part has no mesh yet", true, {0, 0, 0, 0}, {1, 1, 1, 1}, bed, 15, O::PartBusy, {0, 0, 0}},
        {"a selected part has no mesh yet", false, {1, 0, 0, 1}, {1, 1, 1, 1}, bed, 15, O::PartBusy, {0, 0, 0}},
        {"no printer", true, {1, 1, 1, 0}, {1, 1, 1, 0}, PlatformInfo{}, 15, O::NotPlaced, {0, 0, 0}},
        {"no room inside the margin", true, {1, 1, 1, 0}, {1, 1, 1, 0}, bed, 100, O::NotPlaced, {0, 0, 0}},
        {"margin not a number", false, {1, 1, 1, 0}, {1, 1, 1, 1}, bed, std::nan(""), O::NotPlaced, {0, 0, 0}},
    };
    for (Row const& row : rows)
    {
        for (std::size_t i = 0; i < all.size(); ++i)
        {
            all[i]->SetIsSelected(row.selected[i]);
            all[i]->SetIsVisible(row.visible[i]);
        }
        // Each row starts from the meshed parts far off the bed, apart from each other.
        std::vector<std::vector<double>> before;
        for (std::size_t i = 0; i < meshed.size(); ++i)
        {
            MMTransformMatrix start;
            start.FillInTranslation(MMPoint3d<double>(500.0 + 100.0 * static_cast<double>(i), 500.0, 0.0));
            meshed[i]->SetTransformToWorld(start);
            before.push_back(meshed[i]->GetBoundingBox());
        }
        std::size_t const traces = logger.Count("trace: Autoplacement completed.");
        std::size_t const warnings = logger.Count("warning: ");

        AutoplacementData data;
        data.SetAutoplacementOptions(true, row.allParts, 10.0, row.margin);
        EXPECT_EQ(data.Autoplace(parts, row.platform, logger), row.outcome) << row.name;

        bool const placed = row.outcome == O::Placed;
        EXPECT_EQ(logger.Count("trace: Autoplacement completed."), traces + (placed ? 1 : 0)) << row.name;
        EXPECT_EQ(logger.Count("warning: "), warnings + (row.outcome == O::NotPlaced ? 1 : 0)) << row.name;
        for (std::size_t i = 0; i < meshed.size(); ++i)
        {
            auto const b = meshed[i]->GetBoundingBox();
            EXPECT_EQ(b != before[i], row.moved[i]) << row.name << ", part " << i;
            if (row.moved[i])
            {
                EXPECT_GE(b[0], -100 + row.margin - 1e-6) << row.name << ", part " << i;
                EXPECT_LE(b[4], 100 - row.margin + 1e-6) << row.name << ", part " << i;
                // The voxel nester's solution may lift a part by a few internal units (0.001 mm here).
                EXPECT_NEAR(b[2], before[i][2], 0.01) << row.name << ": moved on the bed, not lifted";
            }
        }
        for (auto const& part : meshed)
            EXPECT_NE(nullptr, part->TryGetLockedStlBase()) << row.name << ": the meshes were let go";
    }
}

TEST_F(Placement, APageDoesNotWaitForAMeshAnotherThreadHolds)
{
    ImportBoxes(2);
    auto const all = parts.GetAllParts();
    auto const before = all[0]->GetBoundingBox();
    AutoplacementData data;
    data.SetAutoplacementOptions(true, true, 10.0, 15.0);
    {
        LockedResource<MStlBase> const held = all[1]->GetLockedStlBase();
        EXPECT_EQ(data.Autoplace(parts, platform, logger), AutoplaceOutcome::PartBusy);
        EXPECT_EQ(all[0]->GetBoundingBox(), before) << "nothing moves while a chosen mesh is busy";
        EXPECT_EQ(logger.Count("trace: Autoplacement completed."), 0u);
    }
    EXPECT_EQ(data.Autoplace(parts, platform, logger), AutoplaceOutcome::Placed);
    EXPECT_NE(all[0]->GetBoundingBox(), before);
    EXPECT_NE(nullptr, all[1]->TryGetLockedStlBase()) << "the placement let the meshes go";
}

} // namespace
