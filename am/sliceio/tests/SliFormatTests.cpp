/*
 * Checks the SLI layer format from both sides, with the format object for 3 doing the writing and
 * reading. Writer tests save a stack, find the layers behind the end marker and walk the raw
 * records; reader tests assemble a header and layers by hand and inspect the slices, the header
 * properties or the error. Values in the file are 16-bit counts of steps, and at the usual 200
 * steps per millimetre one step is 10000 / 200 = 50 units in memory, which is the factor behind
 * most of the expected numbers. Parameterised tests cover the vector record types, bad headers and
 * bad layers.
 */
#include "LayerFormatTestSupport.h"

#include "am/sliceio/M2DSliceIO_sli_3ds.h"

#include "slices/slicedata/M2DSliceVectorTypes.h"

#include <gtest/gtest.h>

namespace
{
std::string const EndMarker("\x01\x02\x01\x02\x03\x04\x7f", 7);

// Offset of the first layer's start byte, for bytes that do contain the marker.
std::size_t LayersAt(std::string const& bytes)
{
    return bytes.find(EndMarker) + EndMarker.size();
}

// One record: type, count of 16-bit values, values.
struct RecordView
{
    unsigned char type;
    unsigned short count;
};

// Lists the records of the one layer that starts at `o`. A zero byte where a type is expected is
// the start byte of the next layer, so the walk ends there or at the end of the bytes.
std::vector<RecordView> Records(std::string const& bytes, std::size_t o)
{
    std::vector<RecordView> records;
    o += 3; // layer start byte and z
    while (o + 3 <= bytes.size() && bytes[o] != 0)
    {
        RecordView r{static_cast<unsigned char>(bytes[o]), At<unsigned short>(bytes, o + 1)};
        records.push_back(r);
        // The count is of 16-bit values and not of segments or bytes: a count of 16 means 32
        // bytes, or 4 segments of x1, y1, x2, y2.
        o += 3 + 2 * std::size_t(r.count);
    }
    return records;
}

std::string SliFile(std::string const& header, std::string const& layers)
{
    return header + "\r\n\x1a" + EndMarker + layers;
}

// With -RES 200, the 20 of -ZS stands for 20 * 50 = 1000 units and the 60 of -HX and -HY for 3000.
std::string const GoodHeader = "!SLICE= -VER 3.822 -RES 200 -ZS 20 -HX 60 -HY 60 -SLA 250";

// A zero start byte, z in steps, then each record as type, count and values. The count is taken
// from the values given, so a layer built here is consistent; inconsistent ones come from Raw.
std::string Layer(unsigned short z,
                  std::vector<std::pair<unsigned char, std::vector<unsigned short>>> const& records)
{
    std::string b(1, '\0');
    Append<unsigned short>(b, z);
    for (auto const& r : records)
    {
        b.push_back(char(r.first));
        Append<unsigned short>(b, static_cast<unsigned short>(r.second.size()));
        for (unsigned short v : r.second)
            Append<unsigned short>(b, v);
    }
    return b;
}
} // namespace

TEST(SliWriter, HeaderCarriesResolutionHatchDistancesAndPatchedThickness)
{
    auto stack = NewStack();
    for (long z : {1000, 2000, 3000})
        AddContour(*stack->AddSlicePosition(z), SquarePoints(1000, 1000, 10000));
    std::string const path = TrevTest::ScratchPath("header.sli");
    ASSERT_TRUE(WriteStack(3, *stack, path, 200));
    std::string const bytes = ReadAll(path);
    std::string const header = bytes.substr(0, LayersAt(bytes));
    // rfind with position 0 tests for a prefix. The layers are 1000 units apart, which gives the
    // 20 in -ZS, and the blanks behind that number belong to the expected text.
    EXPECT_EQ(
        header.rfind("!SLICE= -VER 3.822 -TF dummy.stl -B -SF dummy.sli -MF dummy.msg -RES 200 -SCL 1.000000 "
                     "-Z -ZS 20     -MSA 40 -CURE 0.100000 -DELTA 0.05 -HX 60 -HY 60 -HA 0 ",
                     0),
        0u);
    // Looked for separately because the fields between -HA and -ALT are not compared. The match
    // includes the CR, LF and 0x1A that end the text.
    EXPECT_NE(header.find("-ALT 1 -MM -SLA 250\r\n\x1a"), std::string::npos);

    auto back = ReadStack(3, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetNumSlices(), 3u);
    EXPECT_EQ(back->GetSliceZPosition(2), 3000);
}

TEST(SliWriter, ZTruncatesWhileCoordinatesRound)
{
    auto stack = NewStack();
    // 199 / 50 = 3.98 for both the z and the first x, so the same number shows the two ways of
    // converting.
    AddContour(*stack->AddSlicePosition(199), {{199, 0}, {5000, 0}, {5000, 5000}, {0, 5000}});
    std::string const path = TrevTest::ScratchPath("round.sli");
    ASSERT_TRUE(WriteStack(3, *stack, path, 200));
    std::string const bytes = ReadAll(path);
    std::size_t const o = LayersAt(bytes);
    EXPECT_EQ(bytes[o], 0);
    EXPECT_EQ(At<unsigned short>(bytes, o + 1), 3); // 3.98 truncated
    // The first x lies behind the start byte (1), z (2), record type (1) and count (2), that is at
    // o + 6.
    EXPECT_EQ(At<unsigned short>(bytes, o + 6), 4); // 3.98 rounded
}

TEST(SliWriter, RecordsOfContoursAndLongRuns)
{
    auto stack = NewStack();
    M2DSlice& s = *stack->AddSlicePosition(1000);
    AddContour(s, SquarePoints(0, 0, 10000), true);
    AddContour(s, SquarePoints(20000, 0, 10000), false);
    std::vector<Seg> run;
    // The x values repeat and many fall on the same step, but every vector is 100 units or 2 steps
    // long, so none shrinks to zero length.
    for (long i = 0; i < 20000; ++i)
        run.push_back({i % 1000, 0, i % 1000, 100});
    AddBlock(s, run, BlockType{e2DSliceVectorTypeHatching});
    std::string const path = TrevTest::ScratchPath("records.sli");
    ASSERT_TRUE(WriteStack(3, *stack, path, 200));
    std::string const bytes = ReadAll(path);
    std::vector<RecordView> const records = Records(bytes, LayersAt(bytes));
    // Two contour records come first. The 20000 vectors follow as 1206 records of 3 vectors, 3618
    // in all, and one last record with the other 16382.
    ASSERT_EQ(records.size(), 2u + 1206u + 1u);
    EXPECT_EQ(records[0].type, 1);
    // The closed square has 4 segments of 4 values, 16. The open one below has no closing segment
    // and stays at 12.
    EXPECT_EQ(records[0].count, 16);
    EXPECT_EQ(records[1].count, 12);
    for (std::size_t i = 2; i < 2 + 1206; ++i)
        ASSERT_EQ(records[i].count, 12) << i;
    // 4 * 16382 = 65528 values, which still fits the 16-bit count. All 80000 values in one record
    // would not.
    EXPECT_EQ(records.back().count, 4 * 16382);
    unsigned short const code =
        M2DSliceVectorTypes::ConvertToSliType(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching));
    // Type 1 is the contour record. Hatching written under it would be read back as border.
    EXPECT_NE(records.back().type, 1) << "hatching code " << code;

    auto back = ReadStack(3, path);
    ASSERT_TRUE(back);
    M2DSlice const& slice = *back->GetSlice(0ul);
    // The split into many records must not lose or add a vector, and the type must survive it.
    EXPECT_EQ(CountVectors(slice), 20000u);
    EXPECT_EQ(slice.GetVectors().GetFirstBlock()->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeHatching);
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 2u);
}

TEST(SliWriter, HatchDistancesMustBeSetAndAgree)
{
    auto a = NewStack();
    AddContour(*a->AddSlicePosition(1000), SquarePoints(0, 0, 10000));
    auto b = NewStack();
    AddContour(*b->AddSlicePosition(1000), SquarePoints(0, 0, 10000));
    M2DSliceIOParameters other;
    // Differs from the first stack in the x distance alone. The header has room for one pair of
    // distances, so stacks that disagree cannot share a file.
    other.m_spacingX = 5000;
    b->SetSliceIOParameters(other);
    std::string const path = TrevTest::ScratchPath("hatch.sli");
    M2DSliceContainerIO io(3);
    EXPECT_FALSE(io.WriteContainers({a.get(), b.get()}, path, 10000, 200, nullptr));
    M2DSliceIOParameters zero;
    // A distance of zero is refused even for a single stack.
    zero.m_spacingY = 0;
    a->SetSliceIOParameters(zero);
    EXPECT_FALSE(io.WriteContainer(*a, path, 10000, 200, nullptr));
    // Neither refused write may leave content at the path.
    EXPECT_TRUE(ReadAll(path).empty());
}

TEST(SliWriter, ValuesBeyondSixteenBitsFailTheFile)
{
    auto stack = NewStack();
    // The left edge at -5000 is -100 steps, which an unsigned 16-bit value cannot hold.
    AddContour(*stack->AddSlicePosition(1000), SquarePoints(-5000, 0, 10000));
    std::string const path = TrevTest::ScratchPath("range.sli");
    M2DSliceContainerIO io(3);
    EXPECT_FALSE(io.WriteContainer(*stack, path, 10000, 200, nullptr));
    EXPECT_NE(io.format->GetLastError().find("16-bit"), std::string::npos);
    // The header's "-RES" is read back as a 16-bit number too.
    auto inside = NewStack();
    // A square of one unit at the origin keeps coordinates and z small even at 65536 steps, so the
    // resolution, one above the largest 16-bit number, is the only value out of range.
    AddContour(*inside->AddSlicePosition(1000), SquarePoints(0, 0, 1));
    EXPECT_FALSE(io.WriteContainer(*inside, path, 10000, 65536, nullptr));
    EXPECT_NE(io.format->GetLastError().find("65535"), std::string::npos) << io.format->GetLastError();
    EXPECT_TRUE(ReadAll(path).empty());
}

// Each vector record type and the SLI vector type code of its blocks; the slice model gives several codes
// one vector type, so some record types are only read.
struct SliRecordRow
{
    unsigned char record;
    unsigned short code;
    bool written; // a block of the code's vector type carries that code
};

// Each row is tested in both directions where that is possible: written from a block of the type,
// and read from a hand-made record.
class SliVectorRecords : public ::testing::TestWithParam<SliRecordRow>
{
};

TEST_P(SliVectorRecords, BlocksOfTheCodeUseTheRecordType)
{
    SliRecordRow const row = GetParam();
    M2DSliceVectorTypeInfo const& type = M2DSliceVectorTypes::ConvertFromSliType(row.code);
    // Checks the row itself first. Converting the code to a vector type and back returns the same
    // code just for the rows marked as written.
    ASSERT_EQ(M2DSliceVectorTypes::ConvertToSliType(type) == row.code, row.written);
    if (row.written)
    {
        auto stack = NewStack();
        M2DSlice& s = *stack->AddSlicePosition(1000);
        AddBlock(s, {{0, 0, 5000, 0}, {0, 500, 5000, 500}})->SetTypeInfo(type);
        std::string const path = TrevTest::ScratchPath("record.sli");
        ASSERT_TRUE(WriteStack(3, *stack, path, 200));
        std::string const bytes = ReadAll(path);
        std::vector<RecordView> const records = Records(bytes, LayersAt(bytes));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].type, row.record);
        // Two vectors of 4 values each, in a single record.
        EXPECT_EQ(records[0].count, 8);
    }

    // A record of that type reads as a block of the code's vector type.
    std::string const hand = TrevTest::ScratchPath("record-hand.sli");
    // Done for every row, as a reader must accept the record types that are never written too.
    TrevTest::WriteBytes(hand, SliFile(GoodHeader, Layer(4, {{row.record, {5, 5, 10, 10}}})));
    auto back = ReadStack(3, hand);
    ASSERT_TRUE(back);
    M2DSliceVectorBlock const* read = back->GetSlice(0ul)->GetVectors().GetFirstBlock();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetTypeInfo().GetTypeID(), type.GetTypeID());
    EXPECT_EQ(read->size(), 1u);
    EXPECT_EQ(back->GetSlice(0ul)->GetBorder().GetNumContours(), 0u);
}

// Record type and code are different numberings that agree only for 2: record 3 goes with code 7,
// record 9 with code 5. Using one in place of the other fails the remaining rows.
INSTANTIATE_TEST_SUITE_P(Table, SliVectorRecords,
                         ::testing::Values(SliRecordRow{2, 2, true}, SliRecordRow{3, 7, false},
                                           SliRecordRow{5, 8, false}, SliRecordRow{6, 9, true},
                                           SliRecordRow{7, 10, false}, SliRecordRow{8, 11, false},
                                           SliRecordRow{9, 5, true}, SliRecordRow{11, 6, true},
                                           SliRecordRow{12, 3, true}, SliRecordRow{14, 4, true}));

TEST(SliReader, SegmentsChainIntoContours)
{
    // s = 50: the square of side 100 steps, a zero-length segment inside the chain, then an open line.
    std::string const layers = Layer(4, {{1, {0, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 100}},
                                         {1, {100, 100, 0, 100, 0, 100, 0, 0}},
                                         {2, {5, 5, 10, 10}},
                                         {1, {200, 0, 300, 0}}}) +
                               Layer(5, {});
    std::string const path = TrevTest::ScratchPath("chain.sli");
    TrevTest::WriteBytes(path, SliFile(GoodHeader, layers));
    // The flag chooses whether vector records are read. With false the record of type 2 is
    // skipped, but the contours must come out the same.
    for (bool flag : {true, false})
    {
        auto back = ReadStack(3, path, flag);
        ASSERT_TRUE(back);
        // The second layer has no records and still counts as a slice, at 5 * 50 = 250.
        ASSERT_EQ(back->GetNumSlices(), 2u);
        EXPECT_EQ(back->GetSliceZPosition(0), 200);
        EXPECT_EQ(back->GetSliceZPosition(1), 250);
        M2DSlice const& slice = *back->GetSlice(0ul);
        ASSERT_EQ(slice.GetBorder().GetNumContours(), 2u);
        M2DSliceContour const* c = slice.GetBorder().GetFirstContour();
        if (!c->IsClosed())
            c = c->GetNextContour();
        EXPECT_TRUE(c->IsClosed());
        // The square is spread over two records, so the chain has to continue from one to the
        // next. The zero-length segment adds no point and the end at (0, 0) closes it, leaving 4
        // points.
        EXPECT_EQ(c->GetNumPoints(), 4u);
        EXPECT_EQ(CountVectors(slice), flag ? 1u : 0u);
    }
}

// Read as vectors, every contour segment is a vector of the border type, the zero-length one too; the flag
// still skips only the vector records.
TEST(SliReader, ContoursAsVectorsTakesEverySegment)
{
    std::string const layers = Layer(
        4,
        {{1, {0, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 100}}, {2, {5, 5, 10, 10}}, {1, {200, 0, 300, 0}}});
    std::string const path = TrevTest::ScratchPath("asvectors.sli");
    TrevTest::WriteBytes(path, SliFile(GoodHeader, layers));
    I2DSliceIO::ReadOptions asVectors;
    asVectors.contoursAsVectors = true;
    for (bool flag : {true, false})
    {
        auto back = ReadStack(3, path, flag, asVectors);
        ASSERT_TRUE(back);
        M2DSlice const& slice = *back->GetSlice(0ul);
        EXPECT_EQ(slice.GetBorder().GetNumContours(), 0u);
        std::size_t border = 0, other = 0;
        for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
            (b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeBorder ? border : other) += b->size();
        // Three segments from the first record, the zero-length one among them, and one from the
        // last.
        EXPECT_EQ(border, 4u) << flag;
        EXPECT_EQ(other, flag ? 1u : 0u);
        ASSERT_NE(slice.GetVectors().GetFirstBlock(), nullptr);
        EXPECT_EQ(slice.GetVectors().GetFirstBlock()->front(), M2DSliceVector(0, 0, 5000, 0));
    }
}

TEST(SliReader, HeaderFieldsAreRead)
{
    std::string const path = TrevTest::ScratchPath("fields.sli");
    TrevTest::WriteBytes(path, SliFile(GoodHeader, Layer(1, {})));
    M2DSliceIO_sli_3ds sli;
    ASSERT_TRUE(sli.OpenFile(path, I2DSliceIO::Read));
    ASSERT_TRUE(sli.ReadHeader(nullptr));
    EXPECT_EQ(sli.GetIoProperties().resolution, 200);
    // 60 steps of 50 units. Properties are given in memory units, not as the steps that the header
    // states.
    EXPECT_EQ(sli.GetIoProperties().hatchDistanceX, 3000);
    EXPECT_EQ(sli.GetIoProperties().hatchDistanceY, 3000);
    EXPECT_EQ(sli.GetIoProperties().layerThickness, 1000);
    sli.CloseFile();
}

struct SliHeaderRow
{
    char const* what;
    std::string file;
};

// Opening the file must succeed for every row; it is ReadHeader that has to refuse it.
class SliBadHeader : public ::testing::TestWithParam<SliHeaderRow>
{
};

TEST_P(SliBadHeader, IsRefused)
{
    std::string const path = TrevTest::ScratchPath("bad.sli");
    TrevTest::WriteBytes(path, GetParam().file);
    M2DSliceIO_sli_3ds sli;
    ASSERT_TRUE(sli.OpenFile(path, I2DSliceIO::Read));
    EXPECT_FALSE(sli.ReadHeader(nullptr)) << GetParam().what;
    sli.CloseFile();
}

// Resolution, layer thickness and hatch distance are each left out in turn while the other two
// stay, so the refusal can be traced to that field. A resolution of 0 would leave no step size to
// convert with. The last row has good fields but nothing to show where the layers begin.
INSTANTIATE_TEST_SUITE_P(
    Rows, SliBadHeader,
    ::testing::Values(SliHeaderRow{"resolution 0", SliFile("!SLICE= -RES 0 -ZS 20 -HX 60 -HY 60", "")},
                      SliHeaderRow{"no resolution", SliFile("!SLICE= -ZS 20 -HX 60 -HY 60", "")},
                      SliHeaderRow{"no hatch distance", SliFile("!SLICE= -RES 200 -ZS 20 -HY 60", "")},
                      SliHeaderRow{"no layer thickness", SliFile("!SLICE= -RES 200 -HX 60 -HY 60", "")},
                      SliHeaderRow{"no end marker", GoodHeader}));

struct SliLayerRow
{
    char const* what;
    std::string layer;
};

class SliBadLayer : public ::testing::TestWithParam<SliLayerRow>
{
};

TEST_P(SliBadLayer, FailsTheLayer)
{
    std::string const path = TrevTest::ScratchPath("badlayer.sli");
    TrevTest::WriteBytes(path, SliFile(GoodHeader, GetParam().layer));
    M2DSliceIO_sli_3ds sli;
    ASSERT_TRUE(sli.OpenFile(path, I2DSliceIO::Read));
    ASSERT_TRUE(sli.ReadHeader(nullptr));
    M2DSlice slice;
    EXPECT_FALSE(sli.ReadLayer(slice, nullptr, true)) << GetParam().what;
    // A false result alone could also mean that there are no more layers. HasReadError tells
    // damage from a normal end.
    EXPECT_TRUE(sli.HasReadError()) << GetParam().what;
    // The message must begin with the place of the error, and layers are numbered from 1 in it.
    EXPECT_EQ(sli.GetLastError().rfind("layer 1 at byte ", 0), 0u) << sli.GetLastError();
    sli.CloseFile();
}

// A layer at z 1 whose record has a type and a count but no values, so the count is free to
// disagree with the file.
std::string Raw(unsigned char type, unsigned short count)
{
    std::string b(1, '\0');
    Append<unsigned short>(b, 1);
    b.push_back(char(type));
    Append<unsigned short>(b, count);
    return b;
}

// 60000 values would need 120000 bytes. The two unknown types have a count of 0, so that nothing
// but the type can be the reason for the failure. The last row starts with 1 where a layer must
// start with 0.
INSTANTIATE_TEST_SUITE_P(Rows, SliBadLayer,
                         ::testing::Values(SliLayerRow{"count beyond the file", Raw(1, 60000)},
                                           SliLayerRow{"unknown record type", Raw(4, 0)},
                                           SliLayerRow{"record type above 14", Raw(15, 0)},
                                           SliLayerRow{"not a layer start", std::string("\x01", 1)}));

// "-MM" marks a millimetre file only: an inch file goes without it.
TEST(SliWriter, AnInchFileHasNoMillimetreField)
{
    auto stack = NewStack();
    AddContour(*stack->AddSlicePosition(2540), SquarePoints(1000, 1000, 10000));
    std::string const path = TrevTest::ScratchPath("inch.sli");
    M2DSliceContainerIO io(3);
    ASSERT_TRUE(io.WriteContainer(*stack, path, 254000, 200, nullptr));
    std::string const bytes = ReadAll(path);
    // -ALT and -SLA stand directly beside each other, so the blank that belongs to the left-out
    // field is gone as well.
    EXPECT_NE(bytes.find("-ALT 1 -SLA 250\r\n\x1a"), std::string::npos);
    EXPECT_EQ(bytes.find("-MM"), std::string::npos);
}

// The two hatch distances of the header are read each from its own field.
TEST(SliReader, HatchDistancesOfTheirOwnFields)
{
    std::string const path = TrevTest::ScratchPath("hxhy.sli");
    // The distances differ here, 60 and 40 steps, because equal ones as in GoodHeader could not
    // show that the fields were mixed up.
    TrevTest::WriteBytes(path,
                         SliFile("!SLICE= -VER 3.822 -RES 200 -ZS 20 -HX 60 -HY 40 -SLA 250", Layer(1, {})));
    M2DSliceIO_sli_3ds sli;
    ASSERT_TRUE(sli.OpenFile(path, I2DSliceIO::Read));
    ASSERT_TRUE(sli.ReadHeader(nullptr));
    EXPECT_EQ(sli.GetIoProperties().hatchDistanceX, 3000);
    EXPECT_EQ(sli.GetIoProperties().hatchDistanceY, 2000);
    sli.CloseFile();
}

// A zero-length segment starts no contour, a segment that starts at the previous end's x but not its y starts
// a contour of its own, and a vector record of fewer than four values holds no segment and makes no block.
TEST(SliReader, SegmentsThatDoNotContinueAChain)
{
    std::string const layers =
        Layer(4, {{1, {50, 50, 50, 50}}, {1, {0, 0, 100, 0}}, {1, {100, 50, 100, 100}}, {2, {5, 5, 10}}});
    std::string const path = TrevTest::ScratchPath("no-chain.sli");
    TrevTest::WriteBytes(path, SliFile(GoodHeader, layers));
    auto back = ReadStack(3, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetNumSlices(), 1u);
    M2DSlice const& slice = *back->GetSlice(0ul);
    ASSERT_EQ(slice.GetBorder().GetNumContours(), 2u);
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr;
         c = c->GetNextContour())
    {
        EXPECT_FALSE(c->IsClosed());
        EXPECT_EQ(c->GetNumPoints(), 2u);
    }
    // The short record leaves no empty block behind, so the slice has no first block at all.
    EXPECT_EQ(slice.GetVectors().GetFirstBlock(), nullptr);
}
