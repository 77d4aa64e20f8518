// Written G-code checked by Printrun's gcoder beside a small reader of the check script's own.

#include "GCodeTestSupport.h"
#include "testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

namespace
{
std::string Python()
{
    return TrevTestPython3();
}

std::string CheckScript()
{
    return std::string(SLICEIO_TEST_DIR) + "/scripts/check_gcode.py";
}

bool HaveGcoder()
{
    return TrevTest::RunTool(Python() + " -c 'import printrun.gcoder'").status == 0;
}

// The measures the checks compare with: extruding z levels, the box and the length of every vector that
// extrudes (not ghost), in millimetres.
struct Expected
{
    std::set<long> zs;
    double xMin = 1e300, xMax = -1e300, yMin = 1e300, yMax = -1e300;
    double length = 0;

    void Add(M2DSlice const& slice)
    {
        for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        {
            if (b->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsGhostPath) || b->empty())
                continue;
            zs.insert(long(slice.GetZArea().z));
            for (M2DSliceVector const& v : *b)
            {
                for (auto [x, y] : {std::pair{v.x1, v.y1}, std::pair{v.x2, v.y2}})
                {
                    xMin = std::min(xMin, x / 10000.0);
                    xMax = std::max(xMax, x / 10000.0);
                    yMin = std::min(yMin, y / 10000.0);
                    yMax = std::max(yMax, y / 10000.0);
                }
                length += std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1)) / 10000.0;
            }
        }
    }
    std::string Arguments() const
    {
        std::ostringstream out;
        out.precision(10);
        out << " --zs ";
        char const* sep = "";
        for (long z : zs)
        {
            out << sep << z / 10000.0;
            sep = ",";
        }
        out << " --box " << xMin << "," << xMax << "," << yMin << "," << yMax << " --length " << length;
        return out.str();
    }
};

boost::shared_ptr<M2DSlice> Ring(long z, long x, long side)
{
    auto s = boost::make_shared<M2DSlice>(z);
    AddBlock(*s, Square(x, x, side));
    return s;
}

// The fixture: tube contours, infill, support on the second nozzle, a ghost block, a raft of three entries
// with an empty one, skirt and brim; retraction on.
struct Fixture
{
    GCodeProfile profile = PlainProfile();
    std::unique_ptr<M2DSliceStack> stack = NewStack();
    Expected expected;

    Fixture()
    {
        profile.postLayerLines[0].emplace_back(eGCodeCommand::ResetExtruder, std::string());
        profile.retractionEnabled.fill(true);
        profile.skirtEnabled = profile.brimEnabled = profile.raftEnabled = true;
        auto skirt = Ring(2000, 0, 800000);
        auto brim = Ring(2000, 50000, 700000);
        auto raft1 = Ring(2000, 100000, 600000);
        auto raft3 = Ring(4000, 100000, 600000);
        AddBlock(*raft1, {{100000, 200000, 700000, 200000}, {700000, 300000, 100000, 300000}});
        profile.skirtSlice = skirt;
        profile.brimSlice = brim;
        profile.raftSlices = {raft1, boost::shared_ptr<M2DSlice const>(), raft3};
        for (auto const& s : {skirt, brim, raft1, raft3})
            expected.Add(*s);
        for (int layer = 0; layer < 4; ++layer)
        {
            M2DSlice& slice = *stack->AddSlicePosition(6000 + 2000 * layer);
            AddBlock(slice, Square(200000, 200000, 400000)); // outer wall of the tube
            AddBlock(slice, Square(300000, 300000, 200000)); // inner wall
            BlockType infill;
            infill.type = e2DSliceVectorTypeHatching;
            std::vector<Seg> lines;
            for (long y = 210000; y < 300000; y += 20000)
                lines.push_back({210000, y, 590000, y});
            AddBlock(slice, lines, infill);
            BlockType support;
            support.type = e2DSliceVectorTypeHatching;
            support.support = true;
            support.nozzle = 1;
            AddBlock(slice, {{650000, 200000, 650000, 600000}, {670000, 600000, 670000, 200000}}, support);
            BlockType ghost;
            ghost.ghost = true;
            AddBlock(slice, {{200000, 200000, 250000, 250000}}, ghost);
            expected.Add(slice);
        }
    }
};
} // namespace

TEST(GCodeOutsideCheck, GcoderAndOwnReaderAgreeWithTheClosedForms)
{
    if (!HaveGcoder())
        FAIL() << "python3 printrun.gcoder is not installed (bench/references/run.sh installs printcore)";
    Fixture f;
    std::string const path = TrevTest::ScratchPath("fixture.gcode");
    ASSERT_TRUE(WriteGCode(*f.stack, f.profile, path));
    // E = factor * w * h * L / (pi (d/2)^2): 0.332601 mm of filament per 10 mm of wire at the defaults;
    // the first tool selection primes by the restart length.
    std::ostringstream perMm;
    perMm.precision(12);
    perMm << 1.0 * 0.4 * 0.2 / (M_PI * 0.875 * 0.875);
    std::string const command = Python() + " " + CheckScript() + " " + path + f.expected.Arguments() +
                                " --per-mm " + perMm.str() + " --prime 2";
    TrevTest::CommandResult const result = TrevTest::RunTool(command);
    std::cout << result.output;
    EXPECT_EQ(result.status, 0) << command << "\n" << result.output;
}

// A one-layer file slowed by the minimal layer time (the layer of 0.133 minutes becomes 0.5 minutes).
TEST(GCodeOutsideCheck, GcoderTimeOfASlowedLayerIsAtLeastTheMinimalTime)
{
    if (!HaveGcoder())
        FAIL() << "python3 printrun.gcoder is not installed (bench/references/run.sh installs printcore)";
    GCodeProfile p = PlainProfile();
    p.layerPrintingTime.minimalLayerPrintingTime = 0.5;
    p.layerPrintingTime.minimalSpeed = 100;
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(2000), Square(0, 0, 500000));
    std::string const path = TrevTest::ScratchPath("slow.gcode");
    ASSERT_TRUE(WriteGCode(*stack, p, path));
    std::string const command = Python() + " " + CheckScript() + " " + path + " --duration-at-least 30";
    TrevTest::CommandResult const result = TrevTest::RunTool(command);
    std::cout << result.output;
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(TrevTest::ReadBytes(path).find("G1 F400\n"), std::string::npos);
}
