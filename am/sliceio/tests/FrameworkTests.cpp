/*
 * Drives small test formats through the shared reading and writing steps and checks what the
 * framework itself adds around them. On the writing side a file is opened, given its header and
 * then its layers, and is either closed or abandoned; the tests look at the refusals, the running
 * layer properties and the file left on disk. On the reading side a layer built by the test goes
 * through the clean-up that follows each read. The conversions between numbers and text fields are
 * checked on their own. Properties live in the format object and outlast a file, so tests that
 * need fresh counts make a new format.
 */
#include "SliceIOTestSupport.h"
#include "TestFormat.h"

#include "slices/slicedata/M2DSliceSourceVector.h"
#include "testsupport/RowName.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace
{
// Writes one layer per z of a stack through the framework, as the container drives it.
struct LayerRun
{
    // One format serves every file the run opens, so its counts carry over from one Open to the
    // next.
    TestFormat format;
    std::unique_ptr<M2DSliceStack> stack = NewStack();
    std::string path = TrevTest::ScratchPath("layers.txt");

    // The file must be open before the header is written; if opening fails, the header is not
    // tried. The default units and resolution are a pair the header accepts.
    bool Open(long units = 10000, long resolution = 1)
    {
        std::vector<ISource2DSlices const*> sources{stack.get()};
        return format.OpenFile(path, I2DSliceIO::Write) && format.WriteHeader(sources, units, resolution);
    }
    // Takes the slices of position i from the stack and passes the same stack as the only source,
    // so slices and sources agree. Open must have succeeded first.
    bool Layer(unsigned long i)
    {
        M2DSliceConstDataItems items;
        stack->GetSliceItems(items, i);
        return format.WriteLayer({stack.get()}, items);
    }
};
} // namespace

// Arguments for one header and whether it is accepted.
struct UnitRow
{
    long units;
    long resolution;
    bool accepted;
};

class WriteHeaderUnits : public ::testing::TestWithParam<UnitRow>
{
};

// The header takes the millimetre and inch counts of internal units only, and a resolution above 0.
TEST_P(WriteHeaderUnits, AcceptsMillimetreAndInchOnly)
{
    LayerRun run;
    AddBlock(*run.stack->AddSlicePosition(100), {{0, 0, 10, 0}});
    EXPECT_EQ(run.Open(GetParam().units, GetParam().resolution), GetParam().accepted);
    // A refused header leaves the format's own header count at 0.
    EXPECT_EQ(run.format.headers, GetParam().accepted ? 1 : 0);
    // The file was opened even where the header was refused, so it is given up here in every case.
    run.format.AbandonFile();
}

// An inch is 25.4 mm, so 10000 units to the millimetre make 254000 to the inch. 25400 is neither
// count and is refused, though it looks close.
INSTANTIATE_TEST_SUITE_P(Units, WriteHeaderUnits,
                         ::testing::Values(UnitRow{10000, 1, true}, UnitRow{254000, 1, true},
                                           UnitRow{25400, 1, false}, UnitRow{1, 1, false},
                                           UnitRow{10000, 0, false}, UnitRow{10000, -3, false}));

TEST(WriteHeader, RefusesClosedFileAndEmptySources)
{
    TestFormat format;
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    EXPECT_FALSE(format.WriteHeader({&stack}, 10000, 1));
    ASSERT_TRUE(format.OpenFile(TrevTest::ScratchPath("empty.txt"), I2DSliceIO::Write));
    // The file is open now, so the empty source list is the reason for the refusal.
    EXPECT_FALSE(format.WriteHeader({}, 10000, 1));
    EXPECT_FALSE(format.OpenFile(TrevTest::ScratchPath("x.txt"), I2DSliceIO::MOpenMode(7)));
    // Neither reading nor writing: refused even where a file stands to be read.
    std::string const existing = TrevTest::ScratchPath("existing.txt");
    TrevTest::WriteBytes(existing, "H 0\nF\n");
    EXPECT_FALSE(format.OpenFile(existing, I2DSliceIO::MOpenMode(2)));
}

// The z of each layer in writing order, and the thickness they must give.
struct ThicknessRow
{
    std::vector<long> zs;
    long thickness;
};

class LayerThickness : public ::testing::TestWithParam<ThicknessRow>
{
};

// The layer thickness is the greatest common divisor of every z step written.
TEST_P(LayerThickness, IsGcdOfSteps)
{
    LayerRun run;
    for (long z : GetParam().zs)
        AddBlock(*run.stack->AddSlicePosition(z), {{0, 0, 10, 0}});
    ASSERT_TRUE(run.Open());
    for (unsigned long i = 0; i < run.stack->GetNumSlices(); ++i)
        ASSERT_TRUE(run.Layer(i));
    EXPECT_EQ(run.format.GetIoProperties().layerThickness, GetParam().thickness);
    EXPECT_EQ(run.format.GetIoProperties().layerCount, long(GetParam().zs.size()));
    EXPECT_EQ(run.format.GetIoProperties().zFirst, GetParam().zs.front());
    run.format.AbandonFile();
}

// The steps count, not the heights: 100, 250, 400, 500 has steps 150, 150 and 100, which gives 50.
// With 100 and 700 the only step is 600, so the first z takes no part. For 0, 60, 100, 190 the
// steps 60, 40 and 90 give 10.
INSTANTIATE_TEST_SUITE_P(Steps, LayerThickness,
                         ::testing::Values(ThicknessRow{{100, 300, 400}, 100},
                                           ThicknessRow{{100, 250, 400, 500}, 50},
                                           ThicknessRow{{100, 700}, 600},
                                           ThicknessRow{{0, 60, 100, 190}, 10}));

// Two layers at z 100 make a step of 0, and with no other step the divisor stays 0. Code that
// divides by the thickness must allow for that.
TEST(WriteLayer, SameZTwiceGivesThicknessZero)
{
    TestFormat format;
    auto a = NewStack(), b = NewStack();
    AddBlock(*a->AddSlicePosition(100), {{0, 0, 10, 0}});
    AddBlock(*b->AddSlicePosition(100), {{0, 0, 10, 0}});
    ASSERT_TRUE(format.OpenFile(TrevTest::ScratchPath("t.txt"), I2DSliceIO::Write));
    ASSERT_TRUE(format.WriteHeader({a.get()}, 10000, 1));
    for (auto* s : {a.get(), b.get()})
    {
        M2DSliceConstDataItems items;
        s->GetSliceItems(items, 0);
        ASSERT_TRUE(format.WriteLayer({s}, items));
    }
    EXPECT_EQ(format.GetIoProperties().layerThickness, 0);
    format.AbandonFile();
}

TEST(WriteLayer, ChecksSlicesAgainstSourcesAndSkipsUndefinedZ)
{
    TestFormat format;
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(100), {{5, 5, 10, 0}});
    ASSERT_TRUE(format.OpenFile(TrevTest::ScratchPath("t.txt"), I2DSliceIO::Write));
    ASSERT_TRUE(format.WriteHeader({stack.get()}, 10000, 1));

    // This slice is not part of the stack: the layer is written from the items passed in, while
    // the sources serve here for the count check.
    auto one = boost::make_shared<M2DSlice>(100);
    AddBlock(*one, {{0, 0, 10, 0}});
    M2DSliceConstDataItems two;
    two.m_slices = {one, one};
    // Two slices for three sources fail; one source with two slices is accepted.
    EXPECT_FALSE(format.WriteLayer({stack.get(), stack.get(), stack.get()}, two));
    EXPECT_TRUE(format.WriteLayer({stack.get()}, two));

    // A slice made without a z has none defined. Its layer is reported as a success but leaves the
    // layer count as it was.
    auto undefined = boost::make_shared<M2DSlice>();
    M2DSliceConstDataItems items;
    items.m_slices = {undefined};
    long const before = long(format.GetIoProperties().layerCount);
    EXPECT_TRUE(format.WriteLayer({stack.get()}, items));
    EXPECT_EQ(format.GetIoProperties().layerCount, before);

    // Slices of one layer at different z fail.
    auto other = boost::make_shared<M2DSlice>(200);
    AddBlock(*other, {{0, 0, 10, 0}});
    M2DSliceConstDataItems mixed;
    // The last slice sets the layer's z to 100, so the first one at 200 is the mismatch.
    mixed.m_slices = {other, one};
    EXPECT_FALSE(format.WriteLayer({stack.get(), stack.get()}, mixed));
    EXPECT_EQ(format.GetIoProperties().xMax, 10);
    format.AbandonFile();
}

// The extent of what was written takes every side from every layer.
TEST(WriteLayer, WidensTheExtentOnEverySide)
{
    LayerRun run;
    // No layer holds all the extremes. The second gives xMin 10 and yMax 60, the third xMax 50 and
    // yMin 20, so a box that was replaced, or widened on some sides only, would show.
    AddBlock(*run.stack->AddSlicePosition(100), {{20, 30, 40, 50}});
    AddBlock(*run.stack->AddSlicePosition(200), {{10, 40, 30, 60}});
    AddBlock(*run.stack->AddSlicePosition(300), {{25, 20, 50, 35}});
    ASSERT_TRUE(run.Open());
    for (unsigned long i = 0; i < 3; ++i)
        ASSERT_TRUE(run.Layer(i));
    I2DSliceIO::M2DSliceContainerIOProperties const& p = run.format.GetIoProperties();
    EXPECT_EQ(p.xMin, 10);
    EXPECT_EQ(p.xMax, 50);
    EXPECT_EQ(p.yMin, 20);
    EXPECT_EQ(p.yMax, 60);
    EXPECT_EQ(p.zFirst, 100);
    EXPECT_EQ(p.zLast, 300);
    run.format.AbandonFile();
}

// The layer's z is its last slice's: a last slice without a z skips the layer whatever the others hold.
// With empty layers written, an empty slice at another z fails the layer; otherwise it is passed over.
TEST(WriteLayer, TakesTheLastSlicesZAndChecksEmptySlicesOnlyWhenAsked)
{
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(100), {{0, 0, 10, 0}});
    auto full = boost::make_shared<M2DSlice>(100);
    AddBlock(*full, {{0, 0, 10, 0}});
    auto noZ = boost::make_shared<M2DSlice>();
    auto emptyElsewhere = boost::make_shared<M2DSlice>(50);
    // The same stack stands twice so that the number of sources equals the two slices of each
    // layer.
    std::vector<ISource2DSlices const*> const sources{stack.get(), stack.get()};
    for (bool writeEmpty : {false, true})
    {
        // A new format for each pass keeps the count and the recorded z values of the first pass
        // out of the second.
        TestFormat format;
        I2DSliceIO::WriteOptions options;
        options.writeEmptyLayers = writeEmpty;
        format.SetWriteOptions(options);
        ASSERT_TRUE(format.OpenFile(TrevTest::ScratchPath("last-z.txt"), I2DSliceIO::Write));
        ASSERT_TRUE(format.WriteHeader({stack.get()}, 10000, 1));
        M2DSliceConstDataItems skipped;
        // The first slice has a z and content, yet the layer is skipped because the slice without
        // a z comes last.
        skipped.m_slices = {full, noZ};
        EXPECT_TRUE(format.WriteLayer(sources, skipped)) << writeEmpty;
        EXPECT_EQ(format.GetIoProperties().layerCount, 0) << writeEmpty;
        EXPECT_TRUE(format.layerZs.empty()) << writeEmpty;

        M2DSliceConstDataItems withEmpty;
        // The full slice comes last and sets z to 100; the empty one at 50 disagrees. Without
        // empty layers the write succeeds and records 100, with them it fails and records nothing.
        withEmpty.m_slices = {emptyElsewhere, full};
        EXPECT_EQ(format.WriteLayer(sources, withEmpty), !writeEmpty) << writeEmpty;
        EXPECT_EQ(format.layerZs, writeEmpty ? std::vector<long>{} : std::vector<long>{100}) << writeEmpty;
        format.AbandonFile();
    }
}

// The width counts the characters of the number alone; the separator comes after it.
struct TextValueRow
{
    double value;
    unsigned long width;
    char const* expected;
};

class ConvertDoubleToTextValue : public ::testing::TestWithParam<TextValueRow>
{
};

TEST_P(ConvertDoubleToTextValue, FillsTheFieldExactly)
{
    TestFormat format;
    char out[64];
    // The buffer starts without any zero byte, so the string ends in the right place only if the
    // call writes the terminator itself.
    std::memset(out, '#', sizeof out);
    format._ConvertDoubleToTextValue(out, GetParam().value, GetParam().width, ",");
    EXPECT_EQ(std::string(out), std::string(GetParam().expected) + ",");
    EXPECT_EQ(std::strlen(out), GetParam().width + 1);
}

// A number too large for its field becomes nines: 1234 in 3 characters gives 999. When the whole
// part leaves no room for a decimal, the value is rounded and padded on the left, so 12.7 in 3
// gives a space and 13. Ties differ: 12.5 in 3 goes down to 12, while 1.25 in 3 goes up to 1.3.
// 9.996 in 4 would round to 10.00, which is five characters, so 9.99 is kept.
INSTANTIATE_TEST_SUITE_P(
    Fields, ConvertDoubleToTextValue,
    ::testing::Values(TextValueRow{25.4, 17, "25.40000000000000"},
                      TextValueRow{0.001, 17, "0.001000000000000"},
                      TextValueRow{-2.5, 17, "-2.50000000000000"}, TextValueRow{2.5, 17, "2.500000000000000"},
                      TextValueRow{0, 17, "0.000000000000000"}, TextValueRow{1234, 3, "999"},
                      TextValueRow{123.4, 3, "123"}, TextValueRow{0.3, 2, "0."}, TextValueRow{12.7, 3, " 13"},
                      TextValueRow{-12.7, 4, " -13"}, TextValueRow{12.5, 3, " 12"},
                      TextValueRow{1.25, 4, "1.25"}, TextValueRow{1.25, 3, "1.3"},
                      TextValueRow{1.236, 4, "1.24"},
                      // The rounding carries past the field: the field still holds exactly its width.
                      TextValueRow{9.996, 4, "9.99"}, TextValueRow{99.7, 2, "99"}));

// The value is compared only where a number is expected to be found.
struct ReadValueRow
{
    char const* text;
    bool found;
    float value;
};

class ReadTextValue : public ::testing::TestWithParam<ReadValueRow>
{
};

TEST_P(ReadTextValue, ReadsUnsignedDecimal)
{
    std::string const path = TrevTest::ScratchPath("value.txt");
    TrevTest::WriteBytes(path, GetParam().text);
    TestFormat format;
    ASSERT_TRUE(format.OpenFile(path, I2DSliceIO::Read));
    // No reading gives a negative number, so -1 cannot pass for a value that was read.
    float v = -1;
    EXPECT_EQ(format._ReadTextValue(v), GetParam().found);
    if (GetParam().found)
    {
        EXPECT_FLOAT_EQ(v, GetParam().value);
    }
    format.CloseFile();
}

// Everything before the first digit is passed over, so the sign of -3 is lost and 3 comes back. A
// comma counts as the decimal point: 0,005 reads as 0.005. A text without a digit gives no value.
INSTANTIATE_TEST_SUITE_P(Texts, ReadTextValue,
                         ::testing::Values(ReadValueRow{"$$LAYER/0,005\n", true, 0.005f},
                                           ReadValueRow{"-3", true, 3},
                                           ReadValueRow{"  12.25 x", true, 12.25f},
                                           ReadValueRow{"", false, 0}, ReadValueRow{"abc", false, 0}));

TEST(ReadLayer, RefusesAFileOpenForWritingAndKeepsTheSlice)
{
    TestFormat format;
    ASSERT_TRUE(format.OpenFile(TrevTest::ScratchPath("w.txt"), I2DSliceIO::Write));
    M2DSlice slice(100);
    // A read that goes ahead clears the slice first, so the content put in here shows that the
    // refusal comes before the clearing.
    AddBlock(slice, {{0, 0, 1, 1}});
    EXPECT_FALSE(format.ReadLayer(slice, nullptr, false));
    EXPECT_FALSE(slice.IsEmpty());
    I2DSliceIO::M2DSliceContainerScanInfo info;
    EXPECT_FALSE(format.ScanLayer(info, nullptr, false));
    EXPECT_FALSE(format.ReadHeader(nullptr));
    format.AbandonFile();
}

// A file being written goes to a temporary file beside the target; the target appears only when the
// close succeeds, and an abandoned or failed file keeps the earlier one.
TEST(AtomicSave, TargetAppearsOnlyOnSuccessfulClose)
{
    LayerRun run;
    AddBlock(*run.stack->AddSlicePosition(100), {{0, 0, 10, 0}});
    TrevTest::WriteBytes(run.path, "earlier");
    std::string const folder = FolderOf(run.path);
    // The temporary file is looked up by a dot, the target's name and another dot. For a target
    // layers.txt that is ".layers.txt.", which the target itself does not match.
    std::string const hidden = "." + BaseOf(run.path) + ".";

    ASSERT_TRUE(run.Open());
    ASSERT_TRUE(run.Layer(0));
    EXPECT_EQ(TrevTest::ReadBytes(run.path), "earlier");
    EXPECT_EQ(FilesIn(folder, hidden).size(), 1u);
    run.format.AbandonFile();
    EXPECT_EQ(TrevTest::ReadBytes(run.path), "earlier");
    EXPECT_TRUE(FilesIn(folder, hidden).empty());

    ASSERT_TRUE(run.Open());
    // The flag makes the format fail its layer with an error text. From then on the file counts as
    // failed, so closing it returns false and removes the temporary file.
    run.format.failLayerWithError = true;
    EXPECT_FALSE(run.Layer(0));
    EXPECT_TRUE(run.format.HasWriteError());
    EXPECT_EQ(run.format.GetLastError(), "refused by the test");
    EXPECT_FALSE(run.format.CloseFile());
    EXPECT_EQ(TrevTest::ReadBytes(run.path), "earlier");
    EXPECT_TRUE(FilesIn(folder, hidden).empty());

    run.format.failLayerWithError = false;
    // Opening again must also forget the earlier error, or the close below would fail. The header
    // is written here, after one abandoned and one refused layer, and both are in its count of 2.
    ASSERT_TRUE(run.Open());
    ASSERT_TRUE(run.Layer(0));
    ASSERT_TRUE(run.format.WriteFooter({run.stack.get()}));
    EXPECT_TRUE(run.format.CloseFile());
    // The property words carry over between files: this header announces the two layers counted before.
    EXPECT_EQ(TrevTest::ReadBytes(run.path), "H 2\nL 100 0 0 10 0\nF\n");
    EXPECT_TRUE(FilesIn(folder, hidden).empty());
}

// A writer destroyed before its file is closed takes its temporary file with it.
TEST(AtomicSave, ADestroyedWriterLeavesNoFile)
{
    // These outlive the block, because the folder is searched after the run has been destroyed.
    std::string path;
    std::string folder;
    std::string hidden;
    {
        LayerRun run;
        AddBlock(*run.stack->AddSlicePosition(100), {{0, 0, 10, 0}});
        path = run.path;
        folder = FolderOf(path);
        hidden = "." + BaseOf(path) + ".";
        // An earlier target would hide the result: with none there, the last check shows that
        // destruction does not put the unfinished file in place.
        std::remove(path.c_str());
        ASSERT_TRUE(run.Open());
        ASSERT_TRUE(run.Layer(0));
        // The temporary file must be seen here, or finding none after the block would prove
        // nothing.
        EXPECT_EQ(FilesIn(folder, hidden).size(), 1u);
    }
    EXPECT_TRUE(FilesIn(folder, hidden).empty());
    EXPECT_TRUE(FilesIn(folder, BaseOf(path)).empty());
}

// Writing fails at the opening already and not at the close, since the temporary file belongs in
// the target's folder.
TEST(AtomicSave, OpenFailsInAMissingFolder)
{
    TestFormat format;
    EXPECT_FALSE(format.OpenFile(TrevTest::ScratchPath("none") + "/sub/file.txt", I2DSliceIO::Write));
    EXPECT_FALSE(format.OpenFile(TrevTest::ScratchPath("missing.txt"), I2DSliceIO::Read));
}

namespace
{
// A format whose every layer is a set of contours given by the test, built into the slice as a parser
// would build them; the framework's clean-up after the layer is what is looked at.
class ContourLayerFormat : public TestFormat
{
public:
    struct Contour
    {
        std::vector<std::pair<long, long>> points;
        bool closed;
    };
    // Every layer read gets these same contours; nothing is taken from the file.
    std::vector<Contour> contours;

protected:
    bool _ReadLayer(M2DSlice& slice, ITarget2DSlices*, bool) override
    {
        {
            // The inner block ends the border update before the z is set and before the framework
            // goes over the finished contours.
            auto border = slice.GetBorderUpdate();
            for (Contour const& c : contours)
            {
                M2DSliceContour* contour = border->AddNewContour();
                for (auto const& [x, y] : c.points)
                    contour->AppendPoint(x, y);
                contour->SetClosed(c.closed);
                // Every contour is marked outer, holes too, so a correct mark after the read can
                // only come from the framework.
                contour->SetOuter(true);
            }
        }
        slice.GetZArea().SetZ(100);
        return true;
    }
};

// Contours given to one read, the option in force, and what must be left in the border and in the
// vectors.
struct CleanUpRow
{
    char const* what;
    bool openContoursToVectors;
    std::vector<ContourLayerFormat::Contour> contours;
    std::vector<std::size_t> pointsLeft; // points of every contour left in the border, in order
    std::size_t vectors;                 // vectors the layer holds afterwards
};

class ReadLayerCleanUp : public ::testing::TestWithParam<CleanUpRow>
{
};

using CleanUpPoints = std::vector<std::pair<long, long>>;
CleanUpPoints const CleanUpSquare{{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}};
// The point at 50000, 0 lies on the straight edge from 0, 0 to 100000, 0 and can go without
// changing the shape.
CleanUpPoints const CleanUpSquareWithEdgePoint{
    {0, 0}, {50000, 0}, {100000, 0}, {100000, 100000}, {0, 100000}};
// The middle point is off the line between the ends, so no point is needless. The whole line lies
// to the right of the square and does not touch it.
CleanUpPoints const CleanUpPolyline{{200000, 0}, {210000, 5000}, {220000, 0}};
// The middle point is needless, which leaves two points, too few for a closed contour.
CleanUpPoints const CleanUpCollinearRing{{0, 0}, {500, 0}, {1000, 0}};
} // namespace

// After a layer is read its contours lose their needless points, a closed contour left with two points or
// fewer goes, and with the option set a layer holding an open contour becomes vectors, its closed ones too.
TEST_P(ReadLayerCleanUp, ReducesDropsAndMovesContours)
{
    CleanUpRow const& row = GetParam();
    std::string const path = TrevTest::ScratchPath("contours.txt");
    // The file is there only so that opening for reading succeeds.
    TrevTest::WriteBytes(path, "");
    ContourLayerFormat format;
    format.contours = row.contours;
    I2DSliceIO::ReadOptions options;
    options.openContoursToVectors = row.openContoursToVectors;
    format.SetReadOptions(options);
    ASSERT_TRUE(format.OpenFile(path, I2DSliceIO::Read));
    M2DSlice slice(100);
    AddBlock(slice, {{7, 7, 9, 9}}); // cleared by the read
    ASSERT_TRUE(format.ReadLayer(slice, nullptr, false));
    std::vector<std::size_t> left;
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr;
         c = c->GetNextContour())
        left.push_back(std::size_t(c->GetNumPoints()));
    EXPECT_EQ(left, row.pointsLeft);
    // The vectors may be spread over several blocks, so their sizes are added up.
    std::size_t vectors = 0;
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        vectors += b->size();
    EXPECT_EQ(vectors, row.vectors);
    EXPECT_TRUE(format.CloseFile());
}

// When the layer moves to vectors, the open line of 3 points gives 2 and the closed square of 4
// points gives 4, its closing edge included, and the border is left empty. Without the option both
// contours stay, with 3 and 4 points in the order they were added.
INSTANTIATE_TEST_SUITE_P(
    Layers, ReadLayerCleanUp,
    ::testing::Values(
        CleanUpRow{"EdgePointRemoved", false, {{CleanUpSquareWithEdgePoint, true}}, {4}, 0},
        CleanUpRow{
            "TwoPointRingDropped", false, {{CleanUpCollinearRing, true}, {CleanUpSquare, true}}, {4}, 0},
        CleanUpRow{"OpenContourKeptWithoutTheOption",
                   false,
                   {{CleanUpPolyline, false}, {CleanUpSquare, true}},
                   {3, 4},
                   0},
        CleanUpRow{"OpenContourMovesTheLayerToVectors",
                   true,
                   {{CleanUpPolyline, false}, {CleanUpSquare, true}},
                   {},
                   2 + 4},
        CleanUpRow{"ClosedLayerStaysWithTheOption", true, {{CleanUpSquare, true}}, {4}, 0}),
    TrevTest::RowName());

// The contours read are oriented by their nesting: a ring inside another is no outer contour, whatever
// the format marked.
TEST(ReadLayerCleanUp, OrientsTheContoursByNesting)
{
    std::string const path = TrevTest::ScratchPath("nested.txt");
    TrevTest::WriteBytes(path, "");
    ContourLayerFormat format;
    // The second ring runs from 25000 to 75000 on both axes and so lies wholly inside the first,
    // which makes it a hole.
    format.contours = {{CleanUpSquare, true},
                       {{{25000, 25000}, {75000, 25000}, {75000, 75000}, {25000, 75000}}, true}};
    ASSERT_TRUE(format.OpenFile(path, I2DSliceIO::Read));
    M2DSlice slice;
    ASSERT_TRUE(format.ReadLayer(slice, nullptr, false));
    std::vector<bool> outer;
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr;
         c = c->GetNextContour())
        outer.push_back(c->IsOuter());
    EXPECT_EQ(outer, (std::vector<bool>{true, false}));
    EXPECT_TRUE(format.CloseFile());
}
