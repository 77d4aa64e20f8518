/*
 * Checks the program text that M2DSliceIO_insstek writes for slice stacks. Most tests build a
 * stack, send it through the container framework with Write and compare the text, whole or in
 * part, with lines put together from the shared header and path constants. Coordinates go in as
 * 1/10000 mm and come out as millimetres with three decimals, so 10000 reads 1.000. Further tests
 * call single writer operations through a probe, let a Python script measure the moves, or cut the
 * file size short in a child process.
 */
#include "LayerFormatTestSupport.h"

#include "am/sliceio/M2DSliceIO_insstek.h"
#include "testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

namespace
{
using Info = M2DSliceIO_insstek::AdditionalSliceInfo;

// Result of one write. It shares ownership of the writer, so a test can still ask for its layer
// counter or height after the container object in Write is gone.
struct Program
{
    bool ok = false;
    std::string text;
    std::string path;
    boost::shared_ptr<I2DSliceIO> writer;
};

// Writes the stack as container 0 (with its settings, when given) through the framework.
Program Write(M2DSliceStack const& stack, std::map<unsigned long, Info> const& infos = {},
              std::int64_t offsetZ = 0, std::string const& name = "program.txt")
{
    // The typed pointer is needed for the calls that I2DSliceIO is not used for here; p.writer
    // takes ownership below, before the container shares it.
    auto* insstek = new M2DSliceIO_insstek();
    for (auto const& [index, info] : infos)
        insstek->AddAdditionalSliceInfo(index, info);
    GCodeProfile profile;
    // The offset is in the same 1/10000 mm as the slices: 10000 moves by 1 mm.
    profile.positionOffset = {0, 0, offsetZ};
    insstek->SetGCodeProfile(profile);
    Program p;
    p.writer.reset(insstek);
    M2DSliceContainerIO io(p.writer);
    std::string const path = TrevTest::ScratchPath(name);
    p.path = path;
    p.ok = io.WriteContainersWithPriority({{0ul, {&stack}}}, path, 10000, 1);
    p.text = ReadAll(path);
    return p;
}

// This block and PathStart end in one more bare \r after the last line end, so the next command
// follows it directly. PathEnd has none.
char const* const Header = "M82\r\nG90\r\nM71\r\nM73\r\nM75\r\nG4 P1000\r\nF0.85\r\n\r";
char const* const PathStart = "M61\r\nM93\r\nG4 P3500\r\nM63\r\n\r";
char const* const PathEnd = "M60\r\nM62\r\nM99\r\n";
} // namespace

TEST(Insstek, OneContainerWithRotationAndOnePath)
{
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(1000), {{0, 0, 10000, 0}, {10000, 0, 10000, 10000}});
    // The two angles come out as the C and A lines, in that order, ahead of any layer.
    Program const p = Write(*stack, {{0, Info(90.0, 45.0, true, 0, Info::Relative)}});
    ASSERT_TRUE(p.ok);
    // Slice position 1000 gives Z0.100, written before and after the travel to the first point.
    // The vectors touch, so each adds only its end point. The closing lift is 1 mm above the last
    // layer: 0.100 + 1.000 = 1.100.
    EXPECT_EQ(p.text, std::string(Header) + "G0 C90.000\r\nG0 A45.000\r\n" +
                          "G0 Z0.100\r\nG1 X0.000 Y0.000\r\n" + "G0 Z0.100\r\n" + PathStart +
                          "G1 X1.000 Y0.000\r\nG1 X1.000 Y1.000\r\n" + PathEnd +
                          "G0 Z1.100\r\nG1 X0.000 Y0.000\r\nM79\r\nE\r\n\r");
}

TEST(Insstek, LayerWithoutBlocksWritesNothing)
{
    auto stack = NewStack();
    AddContour(*stack->AddSlicePosition(1000), SquarePoints(0, 0, 1000));
    AddBlock(*stack->AddSlicePosition(2000), {}); // a block without vectors is skipped
    Program const p = Write(*stack);
    ASSERT_TRUE(p.ok);
    auto const* insstek = dynamic_cast<M2DSliceIO_insstek const*>(p.writer.get());
    // A layer is counted and sets the height only once it has vectors to write. With the height
    // still Unset, the closing lift comes out as plain 1.000.
    EXPECT_EQ(insstek->GetCurrentZ(), M2DSliceIO_insstek::Unset);
    EXPECT_EQ(insstek->GetLayerCounter(), 0u);
    EXPECT_EQ(p.text, std::string(Header) + "G0 Z1.000\r\nG1 X0.000 Y0.000\r\nM79\r\nE\r\n\r");
}

struct JumpRow
{
    char const* what;
    bool withInfo;
    Info info;
    // Position offset along z in 1/10000 mm, handed to the profile by Write.
    std::int64_t offsetZ;
    char const* jump; // the travel height line
};

class InsstekJump : public ::testing::TestWithParam<JumpRow>
{
};

// Two vectors that do not touch close the path, travel at the jump height and open a new path.
TEST_P(InsstekJump, TravelHeight)
{
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(2000), {{0, 0, 10000, 0}, {20000, 0, 30000, 0}});
    std::map<unsigned long, Info> infos;
    // Without settings the map stays empty, which is a different case from passing a default Info.
    if (GetParam().withInfo)
        infos[0] = GetParam().info;
    Program const p = Write(*stack, infos, GetParam().offsetZ);
    ASSERT_TRUE(p.ok);
    // The searched piece runs from the end of the first vector to the end of the second. The
    // return to Z0.200 is the same in every row, so the position offset changes the travel height
    // but not the layer's.
    std::string const travel = std::string("G1 X1.000 Y0.000\r\n") + PathEnd + GetParam().jump +
                               "G1 X2.000 Y0.000\r\nG0 Z0.200\r\n" + PathStart + "G1 X3.000 Y0.000\r\n";
    EXPECT_NE(p.text.find(travel), std::string::npos) << GetParam().what << "\n" << p.text;
}

// The layer lies at 0.2 mm. A relative jump of 50000 adds 5 mm to it and gives 5.200; an absolute
// one ignores the layer and adds the 1 mm offset instead, 5 + 1 = 6.000.
INSTANTIATE_TEST_SUITE_P(
    Rows, InsstekJump,
    ::testing::Values(JumpRow{"no settings: the layer height", false, Info(), 0, "G0 Z0.200\r\n"},
                      JumpRow{"relative: 5 mm above", true, Info(0, 0, false, 50000, Info::Relative), 0,
                              "G0 Z5.200\r\n"},
                      JumpRow{"absolute with the position offset", true,
                              Info(0, 0, false, 50000, Info::Absolute), 10000, "G0 Z6.000\r\n"}));

TEST(Insstek, BlocksAfterTheFirstStartWithAJump)
{
    auto stack = NewStack();
    M2DSlice& s = *stack->AddSlicePosition(1000);
    AddBlock(s, {{0, 0, 10000, 0}});
    AddBlock(s, {{0, 10000, 10000, 10000}});
    Program const p = Write(*stack);
    ASSERT_TRUE(p.ok);
    // No settings are given, so the travel height equals the layer height and Z0.100 appears on
    // both sides of the move.
    EXPECT_NE(p.text.find(std::string(PathEnd) + "G0 Z0.100\r\nG1 X0.000 Y1.000\r\nG0 Z0.100\r\n" +
                          PathStart + "G1 X1.000 Y1.000\r\n"),
              std::string::npos);
}

// Python checks the line ends and adds up the moves inside paths: they are the vectors' length / 10000.
TEST(InsstekOutsideCheck, LineEndsAndPathLengths)
{
    auto stack = NewStack();
    std::mt19937 random(54);
    std::uniform_int_distribution<long> coordinate(0, 500000);
    double expected = 0;
    std::size_t paths = 0;
    for (int layer = 0; layer < 5; ++layer)
    {
        M2DSlice& s = *stack->AddSlicePosition(1000 * (layer + 1));
        for (int block = 0; block < 3; ++block)
        {
            std::vector<Seg> segs;
            long x = coordinate(random), y = coordinate(random);
            for (int i = 0; i < 40; ++i)
            {
                bool const jump = i > 0 && i % 7 == 0;
                if (jump)
                {
                    x = coordinate(random);
                    y = coordinate(random);
                }
                // A path opens at each block's first vector and at i = 7, 14, 21, 28 and 35, so 6
                // per block and 90 over the 15 blocks.
                paths += i == 0 || jump ? 1 : 0;
                long const nx = coordinate(random), ny = coordinate(random);
                segs.push_back({x, y, nx, ny});
                // Only the drawn vectors are summed; the travel moves between paths are left out,
                // as the script must leave them out too.
                expected += std::hypot(double(nx - x), double(ny - y)) / 10000.0;
                x = nx;
                y = ny;
            }
            AddBlock(s, segs);
        }
    }
    Program const p = Write(*stack, {}, 0, "outside.txt");
    ASSERT_TRUE(p.ok);
    std::string const& path = p.path;
    TrevTest::CommandResult const r = TrevTest::RunTool(
        std::string(TrevTestPython3()) + " " + SLICEIO_TEST_DIR + "/scripts/check_insstek.py " + path);
    ASSERT_EQ(r.status, 0) << r.output;
    double length = 0;
    std::size_t counted = 0;
    // Both numbers must be read; otherwise the zeros set above would be compared as if they were
    // measured.
    ASSERT_EQ(std::sscanf(r.output.c_str(), "%lf %zu", &length, &counted), 2) << r.output;
    EXPECT_EQ(counted, paths);
    // Each move is printed to 0.001 mm.
    EXPECT_NEAR(length, expected, 0.001 * 600);
    // The 600 vectors lie in a 50 mm square and are at most about 70.7 mm long, so the sum stays
    // below 42,430 mm and this bound below 0.43 mm, tighter than the 0.6 mm above.
    EXPECT_NEAR(length, expected, expected * 1e-5);
}

TEST(InsstekOutsideCheck, FailedWritesFailTheFile)
{
    std::string const path = TrevTest::ScratchPath("limited.txt");
    int const status = TrevTest::RunInLimitedChild(RLIMIT_FSIZE, 16 * 1024, [] {
        auto stack = NewStack();
        for (int layer = 0; layer < 20; ++layer)
        {
            std::vector<Seg> segs;
            // No vector starts where the one before ended, so each needs its own path. The 4000
            // drawing moves alone take at least 19 bytes each, 76,000 in all, far beyond the 16
            // KiB limit.
            for (long i = 0; i < 200; ++i)
                segs.push_back({i * 1000, 0, i * 1000 + 500, 100000});
            AddBlock(*stack->AddSlicePosition(1000 * (layer + 1)), segs);
        }
        // The child's result is inverted against the usual sense: 0 means the write reported
        // failure, which is what the test wants. The name must match path, because the parent
        // reads that file afterwards.
        return Write(*stack, {}, 0, "limited.txt").ok ? 1 : 0;
    });
    // Values from 100 up carry a signal number, so they are sorted out before the result is
    // judged.
    ASSERT_LT(status, 100) << "the child died of signal " << status - 100;
    EXPECT_EQ(status, 0) << "the write did not report failure";
    EXPECT_TRUE(ReadAll(path).empty());
}

namespace
{
// Makes the writer's inner operations public, so tests can call them on a file they open and close
// themselves.
class InsstekProbe : public M2DSliceIO_insstek
{
public:
    using M2DSliceIO_insstek::_CalculateAndWriteZValue;
    using M2DSliceIO_insstek::_GetJumpLength;
    using M2DSliceIO_insstek::_WriteContour;
    using M2DSliceIO_insstek::_WriteLayerNumber;
    using M2DSliceIO_insstek::_WriteMoveTo;
};
} // namespace

// The helpers outside the writing sequence: moves without path sequences, jumps only between gaps.
TEST(Insstek, ContourWithoutPathSequences)
{
    InsstekProbe probe;
    std::string const path = TrevTest::ScratchPath("probe.txt");
    ASSERT_TRUE(probe.OpenFile(path, I2DSliceIO::Write));
    M2DSliceVectorBlock block;
    block.emplace_back(0, 0, 10000, 0);
    block.emplace_back(10000, 0, 10000, 10000);
    block.emplace_back(0, 30000, 40000, 0);
    // Sets the height that _WriteContour repeats around its travel moves, so it has to come first;
    // this call also accounts for the first of the two leading z lines.
    ASSERT_TRUE(probe._CalculateAndWriteZValue(0.5f));
    ASSERT_TRUE(probe._WriteContour(block));
    // The distance is taken from the current position, the last vector's end at (4, 0): 3 across
    // and 4 up give 5. Called before _WriteContour it would measure from elsewhere.
    EXPECT_FLOAT_EQ(probe._GetJumpLength(7.0f, 4.0f), 5.0f);
    ASSERT_TRUE(probe.CloseFile());
    std::string const z = "G0 Z0.500\r\n";
    EXPECT_EQ(ReadAll(path), z + z + "G1 X0.000 Y0.000\r\n" + z + "G1 X1.000 Y0.000\r\nG1 X1.000 Y1.000\r\n" +
                                 z + "G1 X0.000 Y3.000\r\n" + z + "G1 X4.000 Y0.000\r\n");
}

// The layer comment and the move with an extrusion value, which the writing sequence does not use.
TEST(Insstek, LayerNumberAndExtrudingMoveLines)
{
    InsstekProbe probe;
    std::string const path = TrevTest::ScratchPath("probe-lines.txt");
    ASSERT_TRUE(probe.OpenFile(path, I2DSliceIO::Write));
    ASSERT_TRUE(probe._WriteLayerNumber(12));
    // With an extrusion value the numbers take general notation with six digits: 1.5 has no
    // trailing zeros and 123.4567 rounds to 123.457.
    ASSERT_TRUE(probe._WriteMoveTo(1.5f, 0.25f, 123.4567f));
    ASSERT_TRUE(probe._WriteMoveTo(2.0f, 3.0f)); // the plain move keeps its fixed notation
    ASSERT_TRUE(probe.CloseFile());
    EXPECT_EQ(ReadAll(path), "; LAYER_NO 12\r\nG1 X1.5 Y0.25 E123.457\r\nG1 X2.000 Y3.000\r\n");
}

// The settings of the container being written apply, the last ones given for it: a second container's own
// lift, without rotation when it asks for none; every layer is counted; a vector that starts beside the end
// of the one before in y only is a path of its own.
TEST(Insstek, TheSecondContainerTravelsByItsOwnSettings)
{
    auto a = NewStack(), b = NewStack();
    AddBlock(*a->AddSlicePosition(1000), {{0, 0, 10000, 0}});
    // The second vector starts at the same x but 0.5 mm further in y, so a test for touching that
    // looked at x alone would miss the gap.
    AddBlock(*b->AddSlicePosition(2000), {{0, 0, 10000, 0}, {10000, 5000, 20000, 5000}});
    auto* insstek = new M2DSliceIO_insstek();
    insstek->AddAdditionalSliceInfo(1, Info(30.0, 20.0, true, 0, Info::Relative));
    insstek->AddAdditionalSliceInfo(1, Info(30.0, 20.0, false, 50000, Info::Relative)); // replaces the first
    boost::shared_ptr<I2DSliceIO> writer(insstek);
    M2DSliceContainerIO io(writer);
    std::string const path = TrevTest::ScratchPath("two-containers.txt");
    ASSERT_TRUE(io.WriteContainersWithPriority({{0ul, {a.get()}}, {1ul, {b.get()}}}, path, 10000, 1));
    std::string const text = ReadAll(path);
    // The whole text is searched: container 0 has no settings and container 1's last ones switch
    // rotation off, so neither angle may appear anywhere.
    EXPECT_EQ(text.find("G0 C"), std::string::npos) << text;
    EXPECT_EQ(text.find("G0 A"), std::string::npos) << text;
    // Container 1's relative lift applies: 0.200 + 5.000 = 5.200.
    std::string const travel = std::string("G1 X1.000 Y0.000\r\n") + PathEnd + "G0 Z5.200\r\n" +
                               "G1 X1.000 Y0.500\r\nG0 Z0.200\r\n" + PathStart + "G1 X2.000 Y0.500\r\n";
    EXPECT_NE(text.find(travel), std::string::npos) << text;
    // The count runs on across containers, one layer from each stack.
    EXPECT_EQ(insstek->GetLayerCounter(), 2u);
}
