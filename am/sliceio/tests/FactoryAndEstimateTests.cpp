/*
 * Pins the numeric codes to the formats the factory builds for them, and checks how a format
 * estimates file sizes when layers are split over several files. The factory is asked in both of
 * its ways: for a raw pointer, which the test takes over, and for a smart pointer. The estimates
 * run on generated stacks through TestFormat, whose layer size the test sets, so each expected
 * size is 240 header bytes plus the bytes of the layers.
 */
#include "SliceIOTestSupport.h"
#include "TestFormat.h"

#include "am/sliceio/M2DSliceIOFactory.h"
#include "am/sliceio/M2DSliceIO_bltlc.h"
#include "am/sliceio/M2DSliceIO_clf.h"
#include "am/sliceio/M2DSliceIO_cli.h"
#include "am/sliceio/M2DSliceIO_gcode.h"
#include "am/sliceio/M2DSliceIO_lmf.h"
#include "am/sliceio/M2DSliceIO_slc.h"
#include "am/sliceio/M2DSliceIO_sli_3ds.h"
#include "am/sliceio/M2DSliceIO_slm.h"
#include "am/sliceio/M2DSliceIO_wza.h"

#include <gtest/gtest.h>

class FactoryCode : public ::testing::TestWithParam<short>
{
};

// Codes of formats this library does not hold give no object, as every unknown code does.
TEST_P(FactoryCode, GivesNoObject)
{
    EXPECT_EQ(M2DSliceIOFactory::CreateSliceIO(GetParam()), nullptr);
    EXPECT_FALSE(M2DSliceIOFactory::GetSliceIO(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Unknown, FactoryCode,
                         ::testing::Values(short(1), short(2), short(5), short(6), short(7), short(10),
                                           short(34), short(37), short(43), short(52), short(55), short(-1),
                                           short(32767)));

// Every code of the table gives its own format; the two SLM codes differ in the compression only, and
// the MTT code gives the uncompressed file. The code is not stored by the factory.
TEST(Factory, EveryKnownCodeGivesItsFormat)
{
    struct Row
    {
        short code;
        char const* format;
    };
    // The first cast that matches gives the name, so a class derived from one tested earlier would
    // take that one's name. A null pointer fails every cast and ends as "none"; an object of a
    // class not tested here ends as "other", which no row expects.
    auto nameOf = [](I2DSliceIO const* io) -> std::string {
        if (dynamic_cast<M2DSliceIO_cli const*>(io))
            return "cli";
        if (dynamic_cast<M2DSliceIO_sli_3ds const*>(io))
            return "sli";
        if (dynamic_cast<M2DSliceIO_slc const*>(io))
            return "slc";
        if (dynamic_cast<M2DSliceIO_lmf const*>(io))
            return "lmf";
        if (auto const* slm = dynamic_cast<M2DSliceIO_slm const*>(io))
            return slm->IsCompressed() ? "slm compressed" : "slm";
        if (auto const* mtt = dynamic_cast<M2DSliceIO_mtt const*>(io))
            return mtt->IsCompressed() ? "mtt compressed" : "mtt";
        if (dynamic_cast<M2DSliceIO_clf const*>(io))
            return "clf";
        if (dynamic_cast<M2DSliceIO_gcode const*>(io))
            return "gcode";
        if (dynamic_cast<M2DSliceIO_bltlc const*>(io))
            return "bltlc";
        if (dynamic_cast<M2DSliceIO_wza const*>(io))
            return "wza";
        return io == nullptr ? "none" : "other";
    };
    // Several codes share a format: 0, 8, 9, 35 and 36 give cli, and 44 to 46 give lmf.
    for (Row const& row : {Row{0, "cli"}, Row{3, "sli"}, Row{4, "slc"}, Row{8, "cli"}, Row{9, "cli"},
                           Row{35, "cli"}, Row{36, "cli"}, Row{44, "lmf"}, Row{45, "lmf"}, Row{46, "lmf"},
                           Row{47, "slm"}, Row{48, "slm compressed"}, Row{49, "clf"}, Row{50, "gcode"},
                           Row{51, "mtt"}, Row{53, "bltlc"}, Row{54, "wza"}})
    {
        std::unique_ptr<I2DSliceIO> io(M2DSliceIOFactory::CreateSliceIO(row.code));
        EXPECT_EQ(nameOf(io.get()), row.format) << row.code;
        if (io)
            EXPECT_EQ(io->GetFileType(), 0) << row.code;
        EXPECT_EQ(nameOf(M2DSliceIOFactory::GetSliceIO(row.code).get()), row.format) << row.code;
    }
}

TEST(Factory, Code50IsTheGCodeWriterThatCannotRead)
{
    std::unique_ptr<I2DSliceIO> io(M2DSliceIOFactory::CreateSliceIO(50));
    ASSERT_NE(dynamic_cast<M2DSliceIO_gcode*>(io.get()), nullptr);
    std::string const path = TrevTest::ScratchPath("in.gcode");
    // The file exists and opens for reading, so the refusals below come from the format and not
    // from a missing file. Closing still succeeds after them.
    TrevTest::WriteBytes(path, "G1 X1\n");
    ASSERT_TRUE(io->OpenFile(path, I2DSliceIO::Read));
    M2DSlice slice;
    I2DSliceIO::M2DSliceContainerScanInfo info;
    EXPECT_FALSE(io->ReadHeader(nullptr));
    EXPECT_FALSE(io->ReadLayer(slice, nullptr, false));
    EXPECT_FALSE(io->ScanLayer(info, nullptr, false));
    EXPECT_FALSE(io->ReadFooter(nullptr));
    EXPECT_TRUE(io->CloseFile());
}

namespace
{
// Layer i lies at z 100 * (i + 1), so three layers lie at 100, 200 and 300; n of 0 gives a stack
// without layers.
std::unique_ptr<M2DSliceStack> LayersAt(int n)
{
    auto stack = NewStack();
    for (int i = 0; i < n; ++i)
        AddBlock(*stack->AddSlicePosition(100 * (i + 1)), {{0, 0, 10, 0}});
    return stack;
}
} // namespace

// A layer size and count, with the split expected under the limit of 1000 that the test sets.
struct RangeRow
{
    long long layerBytes;
    int layers;
    std::vector<std::int64_t> counts; // layers per range
};

class EstimateRanges : public ::testing::TestWithParam<RangeRow>
{
};

// Each file counts the header once; a range is closed before the layer that would push it over the limit.
TEST_P(EstimateRanges, CutsBeforeTheLimit)
{
    TestFormat format;
    format.layerBytes = GetParam().layerBytes;
    format.SetOptions({true, 1000});
    auto stack = LayersAt(GetParam().layers);
    std::vector<I2DSliceIOFileSizeEstimate::EstimatedRange> ranges;
    ASSERT_TRUE(format.EstimateFileRanges(*stack, ranges));
    std::vector<std::int64_t> counts;
    for (auto const& r : ranges)
    {
        counts.push_back(r.count);
        EXPECT_EQ(r.size, 240 + r.count * GetParam().layerBytes);
    }
    EXPECT_EQ(counts, GetParam().counts);
}

// At 300 bytes a layer, 240 + 2 * 300 is 840 and a third layer would make 1140, so five layers
// split into 2, 2 and 1. A layer of 2000 is over the limit alone and still gets its own range. No
// layers give one range holding the header only.
INSTANTIATE_TEST_SUITE_P(Limits, EstimateRanges,
                         ::testing::Values(RangeRow{300, 5, {2, 2, 1}}, RangeRow{400, 3, {1, 1, 1}},
                                           RangeRow{2000, 2, {1, 1}}, RangeRow{10, 0, {0}}));

TEST(EstimateRanges, SplitOffGivesNoRangeAndTotalAddsAll)
{
    TestFormat format;
    auto stack = LayersAt(3);
    // The two entries put in beforehand show that the call empties the vector when splitting is
    // off.
    std::vector<I2DSliceIOFileSizeEstimate::EstimatedRange> ranges(2);
    EXPECT_TRUE(format.EstimateFileRanges(*stack, ranges));
    EXPECT_TRUE(ranges.empty());
    I2DSliceIOFileSizeEstimate::EstimatedRange total;
    EXPECT_TRUE(format.EsimateTotalFileSize(*stack, total));
    EXPECT_EQ(total.size, 240 + 3 * 100);
    EXPECT_EQ(total.zFirst, 100);
    EXPECT_EQ(total.zLast, 300);
    // An unfilled estimate starts with zFirst above zLast, at the two ends of the 32-bit range.
    I2DSliceIOFileSizeEstimate::EstimatedRange fresh;
    EXPECT_EQ(fresh.zFirst, 2147483647);
    EXPECT_EQ(fresh.zLast, -2147483648LL);
}
