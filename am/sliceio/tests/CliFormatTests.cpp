/*
 * Checks the CLI slice format from both ends: what the writer puts into a file byte by byte, and
 * what the reader accepts or refuses. Writer tests build a stack in memory, write it to a scratch
 * file and compare raw bytes at computed offsets, often reading the file back as well. Reader
 * tests mostly assemble a file by hand from a short header and binary commands, so that one detail
 * can be wrong at a time. Where a test drives M2DSliceIO_cli directly, it opens the file, handles
 * the header, then the layers, and closes last. Stack coordinates count 10000 to the millimetre.
 */
#include "LayerFormatTestSupport.h"

#include "am/sliceio/I2DSliceIOLayerInput.h"
#include "am/sliceio/M2DSliceIOFactory.h"
#include "am/sliceio/M2DSliceIO_cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

namespace
{
// Offset of the first layer command in a file the writer made. Headers built by CliHeader are
// shorter, so tests on hand-made files append their data instead of using this offset.
constexpr std::size_t HeaderSize = 240;

// The square has its corner at the origin and sides of 10000 units, 1 mm. No coordinate is
// negative, so the short form can hold it too.
std::unique_ptr<M2DSliceStack> OneSquareAt(long z)
{
    auto stack = NewStack();
    AddContour(*stack->AddSlicePosition(z), SquarePoints(0, 0, 10000));
    return stack;
}

// Only the keywords that the accepting reader tests need, without label, date, layer count or
// dimension. With units "1" it is 58 bytes long, so the reader has to find the end by its keyword
// and not by a fixed size. No line feed follows, because the binary data must start at the next
// byte.
std::string CliHeader(std::string const& units)
{
    return "$$HEADERSTART\n$$BINARY\n$$UNITS/" + units + "\n$$VERSION/200\n$$HEADEREND";
}
} // namespace

TEST(CliFactory, LongAndShortFormsByCode)
{
    // Of these codes only 35 selects the short form, with binaryFormat 0; the other four give the
    // long form.
    for (short code : {0, 8, 9, 36, 35})
    {
        std::unique_ptr<I2DSliceIO> io(M2DSliceIOFactory::CreateSliceIO(code));
        auto* cli = dynamic_cast<M2DSliceIO_cli*>(io.get());
        // An assertion and not an expectation: the next lines dereference the pointer, so a failed
        // cast has to end the test here.
        ASSERT_NE(cli, nullptr) << code;
        EXPECT_EQ(cli->binaryFormat, code == 35 ? 0 : 1) << code;
        EXPECT_FALSE(cli->labelsByVectorType);
    }
}

TEST(CliWriter, HeaderCarriesUnitsAndPatchedLayerCount)
{
    auto stack = NewStack();
    // Three layers at 0.1, 0.2 and 0.3 mm, each a 1 mm square from (1, 2) to (2, 3) mm. These are
    // the numbers looked for in the dimension line below.
    for (long z : {1000, 2000, 3000})
        AddContour(*stack->AddSlicePosition(z), SquarePoints(10000, 20000, 10000));
    std::string const path = TrevTest::ScratchPath("header.cli");
    // Resolution 1 makes a step one millimetre long, which the header states as units of 1.
    ASSERT_TRUE(WriteStack(0, *stack, path, 1));
    std::string const bytes = ReadAll(path);
    std::string const header = bytes.substr(0, HeaderSize);
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    // The text stops at the date, whose digits change from day to day.
    EXPECT_EQ(
        header.rfind(
            "$$HEADERSTART\n$$BINARY\n$$UNITS/1.000000000000000\n$$VERSION/200\n$$LABEL/1,part1\n$$DATE/", 0),
        0u);
    // The count takes six digits with leading zeros, so its length does not depend on the number
    // of layers and the bytes behind it stay in place.
    EXPECT_NE(header.find("$$LAYERS/000003\n$$HEADEREND"), std::string::npos);
    // The order is smallest x, y, z, then largest x, y, z, in millimetres: 10000 / 10000 = 1 for x
    // and 1000 / 10000 = 0.1 for the lowest layer.
    EXPECT_NE(
        header.find("$$DIMENSION/1.000000000000000,2.000000000000000,0.100000000000000,2.000000000000000,"
                    "3.000000000000000,0.300000000000000\n"),
        std::string::npos);
    // The closing keyword is 11 characters long and must fill the last bytes up to 240; otherwise
    // the offsets used by the other writer tests would not meet the first command.
    EXPECT_EQ(header.substr(HeaderSize - 11), "$$HEADEREND");
}

// The label set follows the writer's choice, and the date is today's, day, month and year within the
// century, two digits each.
TEST(CliWriter, HeaderLabelsAndDate)
{
    // Gives the whole date line with its line feed, 7 + 6 + 1 = 14 characters, from local time.
    auto today = [] {
        std::time_t const now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char text[16];
        std::strftime(text, sizeof text, "%d%m%y", &local);
        return std::string("$$DATE/") + text + "\n";
    };
    for (bool byType : {false, true})
    {
        std::string const path = TrevTest::ScratchPath("labels.cli");
        M2DSliceContainerIO io(0);
        // The choice is made on the format object inside io, so the same io has to be handed to
        // WriteStack for it to reach the written file.
        static_cast<M2DSliceIO_cli&>(*io.format).labelsByVectorType = byType;
        // The day is taken before and after the write, and either is accepted below, so a run
        // across midnight does not fail.
        std::string const before = today();
        ASSERT_TRUE(WriteStack(0, *OneSquareAt(1000), path, 1, &io));
        std::string const after = today();
        std::string const bytes = ReadAll(path);
        std::string const labels =
            byType ? "$$LABEL/1,Hatchings\n$$LABEL/2,DownSkinFills\n$$LABEL/3,UpSkinFills\n"
                   : "$$LABEL/1,part1\n";
        // Finding version, labels and the start of the date as one piece also proves that no other
        // label stands between them.
        std::size_t const at = bytes.find("$$VERSION/200\n" + labels + "$$DATE/");
        ASSERT_NE(at, std::string::npos) << byType;
        // The search starts at the place found above, and the length of the expected line cuts out
        // the date with its line feed.
        std::string const date = bytes.substr(bytes.find("$$DATE/", at), before.size());
        EXPECT_TRUE(date == before || date == after) << date;
        EXPECT_NE(bytes.find(date + "$$DIMENSION/"), std::string::npos);
    }
}

// One row for each binary form: the format code to write with, the layer command expected in the
// file, and the width of the height behind it.
struct FormRow
{
    short code;
    unsigned short layerCode;
    std::size_t zBytes;
};

class CliLayerCommand : public ::testing::TestWithParam<FormRow>
{
};

// z = 0.2 mm at 10000 units and resolution 1000 is 200 steps in either form.
TEST_P(CliLayerCommand, WritesZInSteps)
{
    auto stack = OneSquareAt(2000);
    std::string const path = TrevTest::ScratchPath("z.cli");
    ASSERT_TRUE(WriteStack(GetParam().code, *stack, path, 1000));
    std::string const bytes = ReadAll(path);
    EXPECT_EQ(At<unsigned short>(bytes, HeaderSize), GetParam().layerCode);
    // The width decides how the height is read: four bytes hold a float, two an unsigned short.
    // Reading with the wrong type would compare unrelated bits.
    if (GetParam().zBytes == 4)
    {
        EXPECT_EQ(At<float>(bytes, HeaderSize + 2), 200.0f);
    }
    else
    {
        EXPECT_EQ(At<unsigned short>(bytes, HeaderSize + 2), 200);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, CliLayerCommand, ::testing::Values(FormRow{0, 127, 4}, FormRow{35, 128, 2}));

TEST(CliWriter, ClosedOuterSquareRepeatsItsFirstPoint)
{
    auto stack = OneSquareAt(1000);
    std::string const path = TrevTest::ScratchPath("square.cli");
    ASSERT_TRUE(WriteStack(0, *stack, path, 1000));
    std::string const bytes = ReadAll(path);
    // Skips the long layer command, 2 bytes of code and 4 of height, and lands on the polyline
    // command.
    std::size_t const o = HeaderSize + 6;
    EXPECT_EQ(At<unsigned short>(bytes, o), 130);
    EXPECT_EQ(At<int>(bytes, o + 2), 0);  // id: the slice's index
    EXPECT_EQ(At<int>(bytes, o + 6), 1);  // outer
    EXPECT_EQ(At<int>(bytes, o + 10), 5); // four points and the first again
    // Point i lies at o + 14 + i * 8: 2 bytes of code, three ints, then two floats a point. Index
    // 4 is the fifth point, whose x is back at 0.
    EXPECT_EQ(At<float>(bytes, o + 14 + 4 * 8), 0.0f);
    // The second corner is at 10000 units, 1 mm, which is 1000 steps at resolution 1000.
    EXPECT_EQ(At<float>(bytes, o + 14 + 1 * 8), 1000.0f);
    // The file ends right behind the fifth point, so nothing trails the last layer.
    EXPECT_EQ(bytes.size(), o + 14 + 5 * 8);
}

// Contours without points and vector blocks without vectors write no command: the layer of a square beside
// them is the layer command and the square's polyline alone, and reads back as that square.
TEST(CliWriter, EmptyContoursAndBlocksWriteNothing)
{
    auto stack = NewStack();
    M2DSlice& s = *stack->AddSlicePosition(1000);
    AddContour(s, {});
    AddContour(s, SquarePoints(0, 0, 10000));
    AddBlock(s, {}, BlockType{e2DSliceVectorTypeHatching});
    std::string const path = TrevTest::ScratchPath("empty-items.cli");
    ASSERT_TRUE(WriteStack(0, *stack, path, 1000));
    std::string const bytes = ReadAll(path);
    // 240 + 6 for the layer command + 14 for the polyline's head + 40 for five points = 300. A
    // command for an empty contour or block would make the file longer.
    EXPECT_EQ(bytes.size(), HeaderSize + 6 + 2 + 3 * 4 + 5 * 8);
    EXPECT_EQ(At<unsigned short>(bytes, HeaderSize + 6), 130);
    auto back = ReadStack(0, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetNumSlices(), 1u);
    EXPECT_EQ(back->GetSlice(0ul)->GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(CountVectors(*back->GetSlice(0ul)), 0u);
}

TEST(CliWriter, ShortFormSplitsLongHatchRuns)
{
    auto stack = NewStack();
    std::vector<Seg> hatches;
    // 70000 hatches exceed what a 16-bit count can hold. The modulo keeps x between 0 and 504, so
    // the count is the only thing that does not fit and no coordinate leaves the range.
    for (long i = 0; i < 70000; ++i)
        hatches.push_back({i % 500, 10, i % 500 + 5, 20});
    AddBlock(*stack->AddSlicePosition(1000), hatches, BlockType{e2DSliceVectorTypeHatching});
    std::string const path = TrevTest::ScratchPath("hatch.cli");
    // With resolution 10000 one step equals one stack unit, so hatches as short as these keep
    // their exact coordinates.
    ASSERT_TRUE(WriteStack(35, *stack, path, 10000));
    std::string const bytes = ReadAll(path);
    // The short layer command takes 4 bytes: a code and a height of 2 bytes each.
    std::size_t o = HeaderSize + 4;
    EXPECT_EQ(At<unsigned short>(bytes, o), 131);
    EXPECT_EQ(At<unsigned short>(bytes, o + 4), 65535);
    // Passes the first command's head, three 16-bit values, and its 65535 hatches of four 16-bit
    // coordinates each. The second command must start exactly there.
    o += 6 + 65535 * 8;
    EXPECT_EQ(At<unsigned short>(bytes, o), 131);
    // The remainder of the run: 70000 - 65535 = 4465.
    EXPECT_EQ(At<unsigned short>(bytes, o + 4), 4465);
    EXPECT_EQ(bytes.size(), o + 6 + 4465 * 8);

    auto back = ReadStack(35, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetNumSlices(), 1u);
    // The split exists only in the file; no vector may be lost or doubled where the two commands
    // meet.
    EXPECT_EQ(CountVectors(*back->GetSlice(0ul)), 70000u);
}

TEST(CliWriter, ShortFormRefusesValuesItCannotHoldAndKeepsNoFile)
{
    auto stack = NewStack();
    // The square's left edge lies at -20000 units, which is -2000 steps at resolution 1000. The
    // short form stores unsigned 16-bit values, so it has no way to express that.
    AddContour(*stack->AddSlicePosition(1000), SquarePoints(-20000, 0, 10000));
    std::string const path = TrevTest::ScratchPath("negative.cli");
    // The container object is kept in the test because the reason for the refusal is read from its
    // format after the write has failed.
    M2DSliceContainerIO io(35);
    EXPECT_FALSE(io.WriteContainer(*stack, path, 10000, 1000, nullptr));
    EXPECT_NE(io.format->GetLastError().find("short CLI form"), std::string::npos);
    EXPECT_TRUE(ReadAll(path).empty());
}

// One point out of the short form's range is enough to refuse the layer, wherever it lies.
TEST(CliWriter, ShortFormRefusesASinglePointOutOfRange)
{
    struct Row
    {
        char const* name;
        std::vector<Pt> contour;
        Seg vector;
    };
    // Lies within the range, so in the first two rows only the contour can cause the refusal.
    Seg const inside{0, 0, 10000, 0};
    // The bad value sits in the first point, in the last point, or in a vector's second end behind
    // a valid contour. A check that looks only at first points or only at contours would miss one
    // of the rows.
    for (Row const& row :
         {Row{"first contour point", {{-5000, 0}, {5000, 0}, {5000, 5000}, {0, 5000}}, inside},
          Row{"last contour point", {{0, 0}, {5000, 0}, {5000, 5000}, {0, -5000}}, inside},
          Row{"second end of a vector", SquarePoints(0, 0, 5000), {0, 0, 10000, -3000}}})
    {
        auto stack = NewStack();
        M2DSlice& slice = *stack->AddSlicePosition(1000);
        AddContour(slice, row.contour);
        AddBlock(slice, {row.vector});
        std::string const path = TrevTest::ScratchPath("one-point-out.cli");
        M2DSliceContainerIO io(35);
        EXPECT_FALSE(io.WriteContainer(*stack, path, 10000, 1000, nullptr)) << row.name;
        EXPECT_TRUE(ReadAll(path).empty()) << row.name;
    }
}

// Layers 0.04 mm apart in a short-form file of 1 mm steps round to the same height; the file would hold two
// layers that no reader takes, so the write fails and leaves no file. Finer steps tell them apart.
TEST(CliWriter, LayersTheResolutionCannotTellApartFailTheWrite)
{
    struct Row
    {
        long resolution;
        bool written;
    };
    // The layers lie at 0.1 and 0.14 mm. Resolution 1 puts both on step 0 and resolution 10 both
    // on step 1, while 100 gives 10 and 14, and 10000 gives 1000 and 1400.
    for (Row const row : {Row{1, false}, Row{10, false}, Row{100, true}, Row{10000, true}})
    {
        auto stack = NewStack();
        AddContour(*stack->AddSlicePosition(1000), SquarePoints(0, 0, 10000));
        AddContour(*stack->AddSlicePosition(1400), SquarePoints(0, 0, 10000));
        std::string const path = TrevTest::ScratchPath("close-layers.cli");
        M2DSliceContainerIO io(35);
        EXPECT_EQ(io.WriteContainer(*stack, path, 10000, row.resolution, nullptr), row.written)
            << row.resolution;
        if (row.written)
        {
            auto back = ReadStack(35, path);
            ASSERT_TRUE(back) << row.resolution;
            EXPECT_EQ(back->GetNumSlices(), 2u) << row.resolution;
        }
        else
        {
            // The message is checked too, so that a write failing for another reason does not pass
            // as this case.
            EXPECT_NE(io.format->GetLastError().find("resolution can tell apart"), std::string::npos)
                << io.format->GetLastError();
            EXPECT_TRUE(ReadAll(path).empty()) << row.resolution;
        }
    }
}

TEST(CliEstimate, EqualsTheWrittenSize)
{
    // The estimate's own example: one layer with one closed contour of 4 points is 300 bytes.
    for (short code : {0, 35})
    {
        // A fresh stack and format for each code, so the estimate is made before anything has been
        // written with them.
        auto stack = OneSquareAt(1000);
        std::string const path = TrevTest::ScratchPath("estimate.cli");
        M2DSliceContainerIO io(code);
        auto* estimate = dynamic_cast<I2DSliceIOFileSizeEstimate*>(io.format.get());
        ASSERT_NE(estimate, nullptr);
        I2DSliceIOFileSizeEstimate::EstimatedRange total;
        ASSERT_TRUE(estimate->EsimateTotalFileSize(*stack, total));
        if (code == 0)
        {
            // 240 for the header, 6 for the layer command, 14 for the polyline's head and 5 * 8
            // for its points, the first one counted twice. The short form is smaller, so this
            // number holds for code 0 alone.
            EXPECT_EQ(total.size, 300);
        }
        ASSERT_TRUE(io.WriteContainer(*stack, path, 10000, 1000, nullptr));
        EXPECT_EQ(std::int64_t(ReadAll(path).size()), total.size) << code;
    }
    // Several slices, open polylines and hatches (no run split).
    auto stack = NewStack();
    // The two layers mix a closed contour, which repeats its first point, with an open one and
    // with hatches, so each kind has to be counted by its own rule.
    for (long z : {1000, 2000})
    {
        M2DSlice& s = *stack->AddSlicePosition(z);
        AddContour(s, SquarePoints(0, 0, 30000));
        AddContour(s, {{5000, 5000}, {6000, 9000}, {7000, 5000}}, false, false);
        AddBlock(s, {{0, 0, 100, 100}, {200, 0, 300, 100}}, BlockType{e2DSliceVectorTypeHatching});
    }
    for (short code : {0, 35})
    {
        std::string const path = TrevTest::ScratchPath("estimate2.cli");
        M2DSliceContainerIO io(code);
        I2DSliceIOFileSizeEstimate::EstimatedRange total;
        // The estimate is taken with the same format object that then writes, so both work from
        // the same settings.
        dynamic_cast<I2DSliceIOFileSizeEstimate*>(io.format.get())->EsimateTotalFileSize(*stack, total);
        ASSERT_TRUE(io.WriteContainer(*stack, path, 10000, 1000, nullptr));
        EXPECT_EQ(std::int64_t(ReadAll(path).size()), total.size) << code;
    }
}

// The header of three labels is counted in the estimate as it is written.
TEST(CliEstimate, CountsTheLabelsByTypeHeader)
{
    auto stack = OneSquareAt(1000);
    std::string const path = TrevTest::ScratchPath("estimate-labels.cli");
    M2DSliceContainerIO io(0);
    // Has to be set before the estimate as well as before the write, since both depend on the
    // label choice.
    static_cast<M2DSliceIO_cli&>(*io.format).labelsByVectorType = true;
    I2DSliceIOFileSizeEstimate::EstimatedRange total;
    ASSERT_TRUE(dynamic_cast<I2DSliceIOFileSizeEstimate&>(*io.format).EsimateTotalFileSize(*stack, total));
    ASSERT_TRUE(io.WriteContainer(*stack, path, 10000, 1000, nullptr));
    EXPECT_EQ(std::int64_t(ReadAll(path).size()), total.size);
}

// Everything of a layer's second slice carries id 1; an inner closed contour has dir 0.
TEST(CliWriter, SecondSliceIdAndInnerDirection)
{
    auto a = NewStack(), b = NewStack();
    AddContour(*a->AddSlicePosition(1000), SquarePoints(0, 0, 10000));
    // Closed but not outer. It lies inside the first stack's square and at the same height, so
    // both stacks contribute to one layer.
    AddContour(*b->AddSlicePosition(1000), SquarePoints(2000, 2000, 1000), true, false);
    std::string const path = TrevTest::ScratchPath("two-slices.cli");
    M2DSliceContainerIO io(0);
    // The order of the list sets the ids: the first stack's contour gets 0, the second's gets 1.
    ASSERT_TRUE(io.WriteContainers({a.get(), b.get()}, path, 10000, 1000, nullptr));
    std::string const bytes = ReadAll(path);
    std::size_t const first = HeaderSize + 6;
    std::size_t const second = first + 14 + 5 * 8;
    // One layer command and two polylines of five points each account for the whole file: 246 + 54
    // + 54 = 354 bytes. A layer command for each stack would add 6 more.
    ASSERT_EQ(bytes.size(), second + 14 + 5 * 8);
    EXPECT_EQ(At<int>(bytes, first + 2), 0);
    EXPECT_EQ(At<int>(bytes, first + 6), 1);
    EXPECT_EQ(At<unsigned short>(bytes, second), 130);
    EXPECT_EQ(At<int>(bytes, second + 2), 1);
    EXPECT_EQ(At<int>(bytes, second + 6), 0);
}

// The header counts layers in six places: a millionth layer fails the close and keeps no file.
TEST(CliWriter, AMillionLayersDoNotFitTheHeader)
{
    auto stack = OneSquareAt(1000);
    std::string const path = TrevTest::ScratchPath("million.cli");
    M2DSliceIO_cli cli;
    ASSERT_TRUE(cli.OpenFile(path, I2DSliceIO::Write));
    ASSERT_TRUE(cli.WriteHeader({stack.get()}, 10000, 1000));
    I2DSliceIO::M2DSliceContainerIOProperties properties = cli.GetIoProperties();
    // As if 999999 layers 1 unit apart had been written, the last at z 999: the next one is the millionth.
    properties.layerCount = 999999;
    // 999999 layers one unit apart span 999998 units, so the first lies at -998999. The stack's
    // layer at 1000 then follows the last one by exactly one thickness.
    properties.zFirst = 999 - 999998;
    properties.zLast = 999;
    properties.layerThickness = 1;
    cli.SetIoProperties(properties);
    M2DSliceConstDataItems items;
    stack->GetSliceItems(items, 0);
    // Layer and footer must still succeed; the count is refused only when the file is closed, so a
    // caller has to check the result of CloseFile too.
    ASSERT_TRUE(cli.WriteLayer({stack.get()}, items));
    ASSERT_TRUE(cli.WriteFooter({stack.get()}));
    EXPECT_FALSE(cli.CloseFile());
    EXPECT_NE(cli.GetLastError().find("more layers than the CLI header can count"), std::string::npos)
        << cli.GetLastError();
    EXPECT_TRUE(ReadAll(path).empty());
}

// An open polyline continues the one before only when it starts at that one's end in x and in y.
TEST(CliReader, APolylineStartingBesideTheLastEndIsAContourOfItsOwn)
{
    auto stack = NewStack();
    M2DSlice& s = *stack->AddSlicePosition(1000);
    AddContour(s, {{0, 0}, {10000, 0}}, false, false);
    // Starts at the x where the first polyline ended but 5000 units off in y. A comparison of x
    // alone would join the two into one contour.
    AddContour(s, {{10000, 5000}, {20000, 5000}}, false, false);
    std::string const path = TrevTest::ScratchPath("beside.cli");
    ASSERT_TRUE(WriteStack(0, *stack, path, 1000));
    auto back = ReadStack(0, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetNumSlices(), 1u);
    M2DSliceContourLayer const& border = back->GetSlice(0ul)->GetBorder();
    ASSERT_EQ(border.GetNumContours(), 2u);
    for (M2DSliceContour const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        // Both must come back open and with their own two points; the count of contours alone
        // would not show a point moved from one to the other.
        EXPECT_FALSE(c->IsClosed());
        EXPECT_EQ(c->GetNumPoints(), 2u);
    }
}

TEST(CliReader, OpenPolylinesChainAndCloseOnTheirStart)
{
    auto stack = NewStack();
    M2DSlice& s = *stack->AddSlicePosition(1000);
    AddContour(s, {{0, 0}, {10000, 0}}, false, false);
    AddContour(s, {{10000, 0}, {10000, 10000}}, false, false); // continues the first
    AddContour(s, {{10000, 10000}, {0, 0}}, false, false);     // returns to the chain's start
    // Starts away from the end of the chain, so it must stay apart, and it never returns to its
    // start, so it must stay open.
    AddContour(s, {{50000, 0}, {60000, 5000}, {70000, 0}}, false, false);
    std::string const path = TrevTest::ScratchPath("chain.cli");
    ASSERT_TRUE(WriteStack(0, *stack, path, 1000));
    auto back = ReadStack(0, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetNumSlices(), 1u);
    M2DSliceContourLayer const& border = back->GetSlice(0ul)->GetBorder();
    ASSERT_EQ(border.GetNumContours(), 2u);
    int closed = 0, open = 0;
    for (M2DSliceContour const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        if (c->IsClosed())
        {
            ++closed;
            // The three pieces hold six end points. The two joints are kept once each and the
            // return to (0, 0) is dropped, leaving (0, 0), (10000, 0) and (10000, 10000).
            EXPECT_EQ(c->GetNumPoints(), 3u);
        }
        else
        {
            ++open;
            EXPECT_EQ(PointsOf(*c), (std::vector<Pt>{{50000, 0}, {60000, 5000}, {70000, 0}}));
        }
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(open, 1);
}

TEST(CliReader, FlagFalseSkipsHatchesAndKeepsContours)
{
    auto stack = NewStack();
    for (long z : {1000, 2000})
    {
        M2DSlice& s = *stack->AddSlicePosition(z);
        AddContour(s, SquarePoints(0, 0, 10000));
        AddBlock(s, {{0, 0, 5000, 5000}}, BlockType{e2DSliceVectorTypeHatching});
    }
    for (short code : {0, 35})
    {
        std::string const path = TrevTest::ScratchPath("flag.cli");
        ASSERT_TRUE(WriteStack(code, *stack, path, 1000));
        for (bool flag : {true, false})
        {
            // With the flag false the hatches are passed over, yet the reader still has to step
            // across their bytes to reach the next layer.
            auto back = ReadStack(code, path, flag);
            ASSERT_TRUE(back);
            ASSERT_EQ(back->GetNumSlices(), 2u);
            // Looks at the second layer on purpose: its height and contour are right only if the
            // hatches of the first were skipped by their exact length.
            EXPECT_EQ(back->GetSliceZPosition(1), 2000);
            M2DSlice const& slice = *back->GetSlice(1ul);
            EXPECT_EQ(slice.GetBorder().GetNumContours(), 1u);
            EXPECT_EQ(CountVectors(slice), flag ? 1u : 0u);
            if (flag)
            {
                EXPECT_EQ(slice.GetVectors().GetFirstBlock()->GetTypeInfo().GetTypeID(),
                          e2DSliceVectorTypeHatching);
            }
        }
    }
}

// The binary layers start right behind "$$HEADEREND": a line feed there is a damaged first command, not a
// file without layers.
TEST(CliReader, LineFeedAfterHeaderEndFailsTheRead)
{
    // The line feed shifts the data by one byte, so the first command code is read from the bytes
    // 0A 7F instead of 7F 00 and no longer is 127.
    std::string bytes = CliHeader("1") + "\n";
    Append<unsigned short>(bytes, 127);
    Append<float>(bytes, 1.0f);
    std::string const path = TrevTest::ScratchPath("lf.cli");
    TrevTest::WriteBytes(path, bytes);
    M2DSliceContainerIO io(0);
    auto target = NewStack();
    EXPECT_FALSE(io.ReadContainer(*target, path, true));
    // The failed read leaves the target without slices.
    EXPECT_EQ(target->GetNumSlices(), 0u);
    // The message must begin with the number of the layer and its byte position, which is what a
    // user needs to find the damage.
    EXPECT_EQ(io.format->GetLastError().rfind("layer 1 at byte ", 0), 0u) << io.format->GetLastError();
}

// A units text, whether the header is accepted with it, and the resolution expected then. The
// resolution is not looked at in refused rows.
struct UnitsRow
{
    char const* units;
    bool accepted;
    long resolution;
};

class CliUnits : public ::testing::TestWithParam<UnitsRow>
{
};

// Every length is divided by the resolution: a units value that rounds to none per unit is refused.
TEST_P(CliUnits, HeaderResolution)
{
    std::string const path = TrevTest::ScratchPath("units.cli");
    // The file ends with the header; reading the header alone needs no layer behind it.
    TrevTest::WriteBytes(path, CliHeader(GetParam().units));
    M2DSliceIO_cli cli;
    ASSERT_TRUE(cli.OpenFile(path, I2DSliceIO::Read));
    EXPECT_EQ(cli.ReadHeader(nullptr), GetParam().accepted);
    if (GetParam().accepted)
    {
        EXPECT_EQ(cli.GetIoProperties().resolution, GetParam().resolution);
    }
    cli.CloseFile();
}

// The resolution is one divided by the units, rounded: 0.005 gives 200, while 1000 gives 0.001,
// which rounds to 0 and is refused. A decimal comma and leading blanks are accepted; a sign,
// trailing letters or a second point are not.
INSTANTIATE_TEST_SUITE_P(Values, CliUnits,
                         ::testing::Values(UnitsRow{"0,005", true, 200}, UnitsRow{"1.0", true, 1},
                                           UnitsRow{"0", false, 0}, UnitsRow{"1000", false, 0},
                                           UnitsRow{"x", false, 0}, UnitsRow{"-0.005", false, 0},
                                           UnitsRow{"+0.005", false, 0}, UnitsRow{"0.005abc", false, 0},
                                           UnitsRow{"0.0.5", false, 0}, UnitsRow{"   0.001", true, 1000}));

// A command may follow the start of the header without white space between them.
TEST(CliReader, ACommandRightAfterTheHeaderStartIsFound)
{
    std::string const path = TrevTest::ScratchPath("compact.cli");
    // Units of 0.01 give a resolution of 100, so the check below shows that the lines behind the
    // joined keywords were read as well.
    TrevTest::WriteBytes(path, "$$HEADERSTART$$BINARY\n$$UNITS/0.01\n$$VERSION/200\n$$HEADEREND");
    M2DSliceIO_cli cli;
    ASSERT_TRUE(cli.OpenFile(path, I2DSliceIO::Read));
    EXPECT_TRUE(cli.ReadHeader(nullptr));
    EXPECT_EQ(cli.GetIoProperties().resolution, 100);
    cli.CloseFile();
}

TEST(CliReader, HeaderWithoutItsKeywordsIsRefused)
{
    // The first four texts each lack one keyword: the end, the start, the binary mark and the
    // version. In the last the binary mark occurs only inside a label, where it is text and does
    // not count as a command.
    for (std::string const& text : {std::string("$$HEADERSTART\n$$BINARY\n$$UNITS/1\n$$VERSION/200\n"),
                                    std::string("$$BINARY\n$$UNITS/1\n$$VERSION/200\n$$HEADEREND"),
                                    std::string("$$HEADERSTART\n$$UNITS/1\n$$VERSION/200\n$$HEADEREND"),
                                    std::string("$$HEADERSTART\n$$BINARY\n$$UNITS/1\n$$HEADEREND"),
                                    // an ASCII file whose label text holds the letters of the command
                                    std::string("$$HEADERSTART\n$$UNITS/1\n$$VERSION/200\n"
                                                "$$LABEL/1,part$$BINARY\n$$HEADEREND")})
    {
        std::string const path = TrevTest::ScratchPath("keywords.cli");
        TrevTest::WriteBytes(path, text);
        M2DSliceIO_cli cli;
        ASSERT_TRUE(cli.OpenFile(path, I2DSliceIO::Read));
        EXPECT_FALSE(cli.ReadHeader(nullptr)) << text;
        cli.CloseFile();
    }
}

struct DamageRow
{
    char const* what;
    std::string layer; // the bytes after the layer command
};

class CliDamagedLayer : public ::testing::TestWithParam<DamageRow>
{
};

// Head of a long-form polyline without its points. In the file the id comes before the direction,
// unlike in the parameter list. The count is written as given, so a caller can claim more points
// than it appends.
std::string LongPolyline(int dir, int n, int id = 0)
{
    std::string b;
    Append<unsigned short>(b, 130);
    Append<int>(b, id);
    Append<int>(b, dir);
    Append<int>(b, n);
    return b;
}

// Head of a long-form hatch command: it has no direction, and each hatch it announces takes two
// points, 16 bytes.
std::string LongHatches(int n, int id = 0)
{
    std::string b;
    Append<unsigned short>(b, 132);
    Append<int>(b, id);
    Append<int>(b, n);
    return b;
}

// Counts beyond the rest of the file, bad directions, unknown codes and unusable numbers fail the layer
// without reading past the data or allocating for it.
TEST_P(CliDamagedLayer, FailsTheLayer)
{
    // Header and layer command are valid, so the failure can come only from the row's bytes behind
    // them.
    std::string bytes = CliHeader("1");
    Append<unsigned short>(bytes, 127);
    Append<float>(bytes, 1.0f);
    bytes += GetParam().layer;
    std::string const path = TrevTest::ScratchPath("damaged.cli");
    TrevTest::WriteBytes(path, bytes);
    // Reading and scanning must both refuse the damage. Each pass opens the file anew, so the
    // second does not start where the first one stopped.
    for (bool scan : {false, true})
    {
        M2DSliceIO_cli cli;
        ASSERT_TRUE(cli.OpenFile(path, I2DSliceIO::Read));
        ASSERT_TRUE(cli.ReadHeader(nullptr));
        M2DSlice slice;
        I2DSliceIO::M2DSliceContainerScanInfo info;
        EXPECT_FALSE(scan ? cli.ScanLayer(info, nullptr, true) : cli.ReadLayer(slice, nullptr, true))
            << GetParam().what;
        cli.CloseFile();
    }
}

// Takes the bytes by value and returns them longer, so calls can be nested to add several points.
std::string WithPoint(std::string b, float x, float y)
{
    Append<float>(b, x);
    Append<float>(b, y);
    return b;
}

// The huge counts also guard the size arithmetic: 1000000000 points of 8 bytes, or 2147483647
// hatches of 16, overflow 32 bits and could look small. The rows with a bad direction or number
// carry exactly the point they announce, so the length is not what fails. The raw bytes of the
// last two rows are little-endian: code 130 with a single byte behind it, and code 200.
INSTANTIATE_TEST_SUITE_P(
    Rows, CliDamagedLayer,
    ::testing::Values(DamageRow{"negative point count", LongPolyline(1, -5)},
                      DamageRow{"point count beyond the file", LongPolyline(1, 1000000000)},
                      DamageRow{"open polyline count beyond the file", LongPolyline(2, 3)},
                      DamageRow{"negative hatch count", LongHatches(-1)},
                      DamageRow{"hatch count of 2^31-1", LongHatches(2147483647)},
                      DamageRow{"unknown direction", WithPoint(LongPolyline(7, 1), 1, 1)},
                      DamageRow{"not a number", WithPoint(LongPolyline(1, 1), std::nanf(""), 1)},
                      DamageRow{"infinite",
                                WithPoint(LongPolyline(1, 1), 1, std::numeric_limits<float>::infinity())},
                      DamageRow{"truncated parameters", std::string("\x82\x00\x00", 3)},
                      DamageRow{"unknown command", std::string("\xc8\x00", 2)}));

// The id of a command is the model index of what it reads; dir 1 marks an outer contour, 0 an inner one,
// which a scan takes off; hatches are of the hatching type.
TEST(CliReader, IdsBecomeModelIndexesAndDirectionsOuterMarks)
{
    std::string bytes = CliHeader("1");
    Append<unsigned short>(bytes, 127);
    Append<float>(bytes, 1.0f);
    auto square = [](std::string b, float from, float to) {
        for (auto const& [x, y] :
             std::vector<std::pair<float, float>>{{from, from}, {to, from}, {to, to}, {from, to}})
            b = WithPoint(b, x, y);
        return b;
    };
    // The inner square comes first in the file, so neither the outer marks nor the scanned area
    // may rely on the outer contour being read before it.
    bytes += square(LongPolyline(0, 4, 3), 2, 8) + square(LongPolyline(1, 4, 5), 0, 10);
    bytes += WithPoint(WithPoint(LongHatches(1, 7), 1, 1), 9, 1);
    std::string const path = TrevTest::ScratchPath("ids.cli");
    TrevTest::WriteBytes(path, bytes);
    auto back = ReadStack(0, path);
    ASSERT_TRUE(back);
    M2DSlice const& slice = *back->GetSlice(0ul);
    std::vector<std::pair<long, bool>> contours; // model index, outer
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr;
         c = c->GetNextContour())
        contours.emplace_back(c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), c->IsOuter());
    // Sorted by model index, so the test does not depend on the order in which the border keeps
    // its contours.
    std::sort(contours.begin(), contours.end());
    EXPECT_EQ(contours, (std::vector<std::pair<long, bool>>{{3, false}, {5, true}}));
    M2DSliceVectorBlock const* block = slice.GetVectors().GetFirstBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeHatching);
    EXPECT_EQ(block->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), 7);
    // Units of 1 make a step one millimetre, 10000 stack units, so the hatch from (1, 1) to (9, 1)
    // comes back multiplied by 10000.
    EXPECT_EQ(block->front(), M2DSliceVector(10000, 10000, 90000, 10000));
    // A scan takes the inner square's area off the outer one's.
    M2DSliceIO_cli cli;
    ASSERT_TRUE(cli.OpenFile(path, I2DSliceIO::Read));
    ASSERT_TRUE(cli.ReadHeader(nullptr));
    I2DSliceIO::M2DSliceContainerScanInfo info;
    ASSERT_TRUE(cli.ScanLayer(info, nullptr, true));
    // The squares have sides of 10 and 8 - 2 = 6 mm, leaving 100 - 36 = 64 square millimetres. One
    // of these is 10000 * 10000 = 1e8 square units.
    EXPECT_DOUBLE_EQ(info.area, (100.0 - 36.0) * 1e8);
    cli.CloseFile();
}

// Empty layers come back at their heights, whatever the steps between them and wherever layers with data
// break their runs, and the stack makes no slice for them.
TEST(CliReader, EmptyLayersKeepTheirHeightsAroundLayersWithData)
{
    // The steps change inside a run of empty layers, as from 3000 to 3500, and also right behind a
    // filled one, as from 4000 to 5000 to 7000. A reader that assumed one thickness for a run
    // would place some of them wrongly.
    std::vector<long> const heights = {1000, 2000, 3000, 3500, 4000, 5000, 7000, 8000, 9000, 12000, 13000};
    std::vector<long> const filled = {4000, 12000};
    for (unsigned short code : {36, 35})
    {
        auto stack = NewStack();
        for (long z : heights)
        {
            M2DSlice* slice = stack->AddSlicePosition(z);
            // The square starts at x = z, so its first point tells later which layer the contour
            // came from.
            if (std::find(filled.begin(), filled.end(), z) != filled.end())
                AddContour(*slice, SquarePoints(z, 0, 10000));
        }
        std::string const path = TrevTest::ScratchPath("empty-runs.cli");
        // Resolution 10000 keeps heights exact to the unit, and the largest, 13000, still fits the
        // 16 bits of the short form.
        ASSERT_TRUE(WriteStack(code, *stack, path, 10000)) << code;
        M2DSliceContainerIO io(code);
        auto back = NewStack();
        ASSERT_TRUE(io.ReadContainer(*back, path, true)) << code << ": " << io.format->GetLastError();
        ASSERT_EQ(back->GetNumSlices(), heights.size()) << code;
        // Checked before slices are fetched below. All 11 heights are known by now, but only the
        // two filled layers may have a slice behind them.
        EXPECT_EQ(back->_GetNumMadeSlices(), filled.size()) << code;
        for (unsigned long i = 0; i < heights.size(); ++i)
            EXPECT_EQ(back->GetSliceZPosition(i), heights[i]) << code << " layer " << i;
        for (long z : filled)
        {
            M2DSlice const* slice = back->GetSliceAtPosition(z);
            ASSERT_NE(slice, nullptr) << code;
            ASSERT_NE(slice->GetBorder().GetFirstContour(), nullptr) << code << " at " << z;
            // Shows that the contour returned to its own layer: the one at 4000 must start at x
            // 4000 and the one at 12000 at x 12000.
            EXPECT_EQ(PointsOf(*slice->GetBorder().GetFirstContour()).front().first, z) << code;
        }
    }
}
