// Placing parts on a platform, checked by python3-shapely on the footprints.
#include "OperationsFixture.h"

#include "app/operations/Autoplacement.h"
#include "app/operations/OperationStlImport.h"
#include "testsupport/Scratch.h"
#include "triangles/data/mesh/MStlBase.h"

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
    ApplyAutoplacement(result);
    // One voxel of the nester may be lost to rounding: 1 mm is far more than a voxel of these parts.
    CheckWithShapely(options.partDistance - 1.0, "15,15,185,185");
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
    };
    for (Row const& row : {Row{"no printer", PlatformInfo{}, 10, 15}, Row{"no room", {{0, 20, 0, 200, 0, 100}}, 10, 15},
                           Row{"negative distance", {{0, 200, 0, 200, 0, 100}}, -1, 15},
                           Row{"margin not a number", {{0, 200, 0, 200, 0, 100}}, 10, std::nan("")}})
    {
        platform = row.platform;
        options = AutoplacementOptions(row.distance, row.margin);
        auto const result = Place();
        EXPECT_FALSE(result.Ok()) << row.name;
        EXPECT_TRUE(result.moves.empty()) << row.name;
    }
    EXPECT_EQ(parts.GetAllParts()[0]->GetBoundingBox(), before);
}

TEST_F(Placement, APartTooLargeForThePlatformGoesBehindIt)
{
    ImportBoxes(1);
    platform = PlatformInfo{{0, 8, 0, 8, 0, 50}};
    options = AutoplacementOptions(2.0, 1.0);
    auto const before = parts.GetAllParts()[0]->GetBoundingBox();
    auto const result = Place();
    ASSERT_TRUE(result.Ok()) << result.error;
    ApplyAutoplacement(result);
    auto const box = parts.GetAllParts()[0]->GetBoundingBox();
    // The region behind the platform starts at its maximum y plus the margin.
    EXPECT_GE(box[1], 9.0 - 1e-6);
    EXPECT_NEAR(box[4] - box[1], before[4] - before[1], 1e-9) << "moved, not turned";
    EXPECT_NEAR(box[2], before[2], 1e-9);
}

} // namespace
