// Checks of written G-code by tools nobody here wrote: Printrun's gcoder (Debian printcore) and python3.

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
        GTEST_SKIP() << "python3 printrun.gcoder (Debian printcore) is not installed";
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
        GTEST_SKIP() << "python3 printrun.gcoder (Debian printcore) is not installed";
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

TEST(GCodeOutsideCheck, DateTagsMatchPythonsToday)
{
    GCodeProbe probe;
    probe.Begin(PlainProfile());
    probe._WriteLine(GCodeRichLine(std::string("; %%YYYY%%-%%MM%%-%%DD%% %%YY%%")), true);
    std::vector<std::string> const lines = probe.End();
    TrevTest::CommandResult const today = TrevTest::RunTool(
        Python() + " -c \"import datetime; print(datetime.date.today().strftime('; %Y-%m-%d %y'))\"");
    ASSERT_EQ(today.status, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0] + "\n", today.output);
}

namespace
{
// Writes a G-code file of about 1 MB in a child whose file-size limit is 64 KiB (SIGXFSZ ignored, so the
// writes fail with EFBIG); the child's exit status says whether the write reported failure.
// 60 layers of 500 vectors each: about 1 MB of G-code.
std::unique_ptr<M2DSliceStack> LargeStack()
{
    auto stack = NewStack();
    for (int layer = 0; layer < 60; ++layer)
    {
        std::vector<Seg> segs;
        for (long i = 0; i < 500; ++i)
            segs.push_back({i * 1000, 0, i * 1000, 100000 + layer});
        AddBlock(*stack->AddSlicePosition(2000 + 2000 * layer), segs);
    }
    return stack;
}

int WriteLargeFileUnderLimit(std::string const& path)
{
    return TrevTest::RunInLimitedChild(RLIMIT_FSIZE, 64 * 1024,
                                       [&] { return WriteGCode(*LargeStack(), PlainProfile(), path) ? 1 : 0; });
}
} // namespace

TEST(GCodeOutsideCheck, FileSizeLimitFailsTheWriteAndKeepsTheEarlierFile)
{
    std::string const path = TrevTest::ScratchPath("limited.gcode");
    std::string const folder = FolderOf(path);
    std::string const hidden = "." + BaseOf(path);

    EXPECT_EQ(WriteLargeFileUnderLimit(path), 0) << "the write did not report failure";
    EXPECT_TRUE(TrevTest::ReadBytes(path).empty());
    EXPECT_EQ(access(path.c_str(), F_OK), -1) << "a partial file was left at the target";

    TrevTest::WriteBytes(path, "; earlier file\n");
    EXPECT_EQ(WriteLargeFileUnderLimit(path), 0);
    EXPECT_EQ(TrevTest::ReadBytes(path), "; earlier file\n");
    EXPECT_TRUE(FilesIn(folder, hidden).empty());

    // Without the limit the same file is written, and is larger than 1 MB.
    ASSERT_TRUE(WriteGCode(*LargeStack(), PlainProfile(), path));
    EXPECT_GT(TrevTest::ReadBytes(path).size(), 1000000u);
}
