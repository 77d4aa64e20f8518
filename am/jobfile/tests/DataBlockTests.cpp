// Data block records: geometry encodings, the coordinate form, summaries, and reading a record back.

#include "JobFileTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace JobFileTest;

namespace
{
// Writes one block into a fresh file and answers the bytes of its tag 2124 content.
struct WrittenBlock
{
    std::string path;
    boost::shared_ptr<BinaryFile> file{new BinaryFile()};
    std::string bytes;
    bool written = false;

    WrittenBlock(std::string p, DataBlock& block) : path(std::move(p))
    {
        file->Name = "b.bin";
        file->Path = path;
        file->StartWriteRun();
        EXPECT_TRUE(file->OpenWrite());
        written = DataBlockBinaryWrite(&block).WriteBinary(file.get());
        file->Close();
        bytes = TrevTest::ReadBytes(path);
    }
    // Reads the block at Pos 0 back into `slice` through `block`: empty, or why it failed.
    std::string ReadBack(DataBlock& block, M2DSlice& slice) const
    {
        block.BinaryRef.Pos = 0;
        if (!file->OpenRead())
            return "the file did not open";
        DataBlockBinaryRead reader(&block, file, slice);
        return reader.ReadBinaryBlock() ? std::string() : "not read: " + reader.GetError();
    }
    // Content of the geometry tag of the block at Pos 0.
    std::string Geometry() const
    {
        std::size_t at = 8 + 9 + 36;
        if (At<std::uint32_t>(bytes, at) != eTagGeometry)
            return "<no 2124>";
        return bytes.substr(at + 8, At<std::uint32_t>(bytes, at + 4));
    }
};

std::string Floats(std::vector<float> const& values)
{
    return std::string(reinterpret_cast<char const*>(values.data()), values.size() * 4);
}

std::string Count(std::uint32_t n)
{
    return std::string(reinterpret_cast<char const*>(&n), 4);
}

DataBlock BlockOf(M2DSliceVectorBlock const* vectors, int mode)
{
    M2DSliceConstDataItem item;
    item.SetVectorBlock(vectors);
    DataBlock block(item);
    block.VectorMode = mode;
    return block;
}
} // namespace

TEST(DataBlock, ChainsJoinVectorsThatMeetExactly)
{
    M2DSlice slice;
    // A->B, B->C, D->E with A=(0,0) B=(10000,0) C=(10000,10000) D=(20000,0) E=(30000,0)
    M2DSliceVectorBlock* v =
        AddVectors(slice, {{0, 0, 10000, 0}, {10000, 0, 10000, 10000}, {20000, 0, 30000, 0}});
    DataBlock block = BlockOf(v, 1);
    WrittenBlock written(TrevTest::ScratchPath("chains.bin"), block);
    ASSERT_TRUE(written.written);
    EXPECT_EQ(written.bytes[16], char(eBinaryChains));
    EXPECT_EQ(written.Geometry(),
              Count(3) + Floats({0, 0, 1, 0, 1, 1}) + Count(2) + Floats({2, 0, 3, 0}) + Count(0));

    M2DSliceVectorBlock const empty;
    DataBlock none = BlockOf(&empty, 1);
    WrittenBlock nothing(TrevTest::ScratchPath("nochains.bin"), none);
    EXPECT_EQ(nothing.Geometry(), Count(0));
    DataBlock back = BlockOf(nullptr, 1);
    M2DSlice slice2;
    ASSERT_EQ(nothing.ReadBack(back, slice2), "");
    ASSERT_EQ(slice2.GetVectors().GetNumBlocks(), 1u);
    EXPECT_TRUE(slice2.GetVectors().GetFirstBlock()->empty());
}

TEST(DataBlock, ChainsOfEveryLengthComeBackWholeAcrossTheReadBuffer)
{
    // Single hatches, short chains and one chain of 5,000 vectors: the chain counts fall on every word
    // position of the reader's 4,096-word pieces, and the long chain spans several of them.
    std::vector<M2DSliceVector> vectors;
    long x = 0;
    for (int run = 0; run < 3000; ++run)
    {
        int const length = run == 1500 ? 5000 : 1 + run % 4;
        long y = 10 * run;
        for (int k = 0; k < length; ++k, x += 7)
        {
            vectors.emplace_back(x, y, x + 7, y + 3);
            y += 3;
        }
        x += 1000; // the next run starts apart
    }
    M2DSlice slice;
    M2DSliceVectorBlock* v = AddVectors(slice, vectors);
    DataBlock block = BlockOf(v, 1);
    WrittenBlock written(TrevTest::ScratchPath("longchains.bin"), block);
    ASSERT_TRUE(written.written);
    // The count of each chain, one point more than its vectors, and the end mark.
    EXPECT_EQ(written.Geometry().size(), 4u + 12u * 3000u + 8u * vectors.size());

    M2DSlice back;
    ASSERT_EQ(written.ReadBack(block, back), "");
    ASSERT_EQ(back.GetVectors().GetNumBlocks(), 1u);
    M2DSliceVectorBlock const& read = *back.GetVectors().GetFirstBlock();
    ASSERT_EQ(read.size(), vectors.size());
    for (std::size_t i = 0; i < vectors.size(); ++i)
        ASSERT_EQ(read[i], vectors[i]) << i;
}

TEST(DataBlock, VectorsComeBackWholeAcrossTheReadBufferAndStopAtTheFirstBadCoordinate)
{
    // The reader takes 4,096 words at a time: counts up to and past one piece, and a coordinate made
    // infinite on either side of a piece's edge, where the reader changes between decoding from its
    // piece and reading a vector that starts a new one. `bad` is the coordinate's word, -1 for none.
    struct Row
    {
        std::size_t count;
        long bad;
    };
    Row const rows[] = {{1, -1},      {1023, -1},   {1024, -1},   {1025, -1},   {3000, -1},
                        {3000, 0},    {3000, 5},    {3000, 4095}, {3000, 4096}, {3000, 4099},
                        {3000, 4100}, {3000, 8191}, {3000, 8192}, {3000, 11999}};
    for (Row const& row : rows)
    {
        SCOPED_TRACE("count " + std::to_string(row.count) + ", bad word " + std::to_string(row.bad));
        std::vector<M2DSliceVector> vectors;
        for (std::size_t i = 0; i < row.count; ++i)
        {
            long const x = 10 * long(i);
            vectors.emplace_back(x, 3 * x, x + 5000, 3 * x + 7);
        }
        M2DSlice slice;
        DataBlock block = BlockOf(AddVectors(slice, vectors), 0);
        WrittenBlock written(TrevTest::ScratchPath("vectors.bin"), block);
        ASSERT_TRUE(written.written);
        ASSERT_EQ(written.Geometry().size(), 16 * row.count);
        if (row.bad >= 0)
        {
            std::string bytes = written.bytes;
            std::uint32_t const infinity = 0x7f800000u;
            std::memcpy(&bytes[8 + 9 + 36 + 8 + 4 * std::size_t(row.bad)], &infinity, 4);
            TrevTest::WriteBytes(written.path, bytes);
        }
        M2DSlice back;
        std::string const error = written.ReadBack(block, back);
        ASSERT_EQ(back.GetVectors().GetNumBlocks(), 1u);
        M2DSliceVectorBlock const& read = *back.GetVectors().GetFirstBlock();
        std::size_t const kept = row.bad < 0 ? row.count : std::size_t(row.bad) / 4;
        if (row.bad < 0)
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find("not finite"), std::string::npos) << error;
        ASSERT_EQ(read.size(), kept);
        for (std::size_t i = 0; i < kept; ++i)
            ASSERT_EQ(read[i], vectors[i]) << i;
    }
}

// A chain whose point holds an infinite coordinate fails the read with its reason; the vectors before that
// point stay.
TEST(DataBlock, AChainStopsAtItsFirstBadPoint)
{
    for (std::size_t bad : {std::size_t(0), std::size_t(1), std::size_t(5), std::size_t(10)})
    {
        SCOPED_TRACE("bad point " + std::to_string(bad));
        std::vector<M2DSliceVector> vectors;
        for (long i = 0; i < 10; ++i)
            vectors.emplace_back(100 * i, 0, 100 * (i + 1), 0);
        M2DSlice slice;
        DataBlock block = BlockOf(AddVectors(slice, vectors), 1);
        WrittenBlock written(TrevTest::ScratchPath("badchain.bin"), block);
        ASSERT_TRUE(written.written);
        ASSERT_EQ(written.Geometry().size(), 4u + 8u * 11u + 4u);
        std::string bytes = written.bytes;
        std::uint32_t const infinity = 0x7f800000u;
        std::memcpy(&bytes[8 + 9 + 36 + 8 + 4 + 8 * bad + 4], &infinity, 4); // the point's y
        TrevTest::WriteBytes(written.path, bytes);
        M2DSlice back;
        std::string const error = written.ReadBack(block, back);
        EXPECT_NE(error.find("not finite"), std::string::npos) << error;
        ASSERT_EQ(back.GetVectors().GetNumBlocks(), 1u);
        M2DSliceVectorBlock const& read = *back.GetVectors().GetFirstBlock();
        std::size_t const kept = bad == 0 ? 0 : bad - 1;
        ASSERT_EQ(read.size(), kept);
        for (std::size_t i = 0; i < kept; ++i)
            EXPECT_EQ(read[i], vectors[i]) << i;
    }
}

TEST(DataBlock, PolygonIsItsPointsWithoutTheClosingOne)
{
    M2DSlice slice;
    M2DSliceConstDataItem item;
    item.SetContour(AddContour(slice, Square(0, 0, 10000)));
    DataBlock block(item);
    WrittenBlock written(TrevTest::ScratchPath("poly.bin"), block);
    EXPECT_EQ(written.Geometry(), Floats({0, 0, 1, 0, 1, 1, 0, 1}));

    M2DSlice back;
    ASSERT_EQ(written.ReadBack(block, back), "");
    ASSERT_EQ(back.GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(PointsOf(*back.GetBorder().GetFirstContour()), Square(0, 0, 10000));
    EXPECT_EQ(block.GetContour(), back.GetBorder().GetFirstContour());
}

TEST(DataBlock, CoordinatesRoundHalfAwayFromZero)
{
    struct Row
    {
        float stored;
        std::int64_t expected;
    } const rows[] = {{1.2345f, 12345},
                      {std::nextafter(0.00025f, 1.0f), 3},   // just past half a unit
                      {-std::nextafter(0.00025f, 1.0f), -3}, // and below zero
                      {0.0f, 0},
                      {-1.2345f, -12345}};
    for (Row const& row : rows)
    {
        std::int64_t value = 0;
        ASSERT_TRUE(DecodeCoordinate(row.stored, value));
        EXPECT_EQ(value, row.expected) << row.stored;
    }
    float stored = 0;
    ASSERT_TRUE(EncodeCoordinate(12345, stored));
    EXPECT_EQ(stored, 1.2345f);
    EXPECT_FALSE(EncodeCoordinate(std::int64_t(1) << 31, stored));
    EXPECT_FALSE(EncodeCoordinate(-(std::int64_t(1) << 31) - 1, stored));
    EXPECT_TRUE(EncodeCoordinate(std::numeric_limits<std::int32_t>::max(), stored));
    EXPECT_TRUE(EncodeCoordinate(std::numeric_limits<std::int32_t>::min(), stored));
    std::int64_t value = 0;
    EXPECT_FALSE(DecodeCoordinate(std::numeric_limits<float>::infinity(), value));
    EXPECT_FALSE(DecodeCoordinate(std::nanf(""), value));
    EXPECT_FALSE(DecodeCoordinate(3e5f, value)); // 3e9 units
}

// Whichever encoding carries it: loose vectors, a chain that fits the write buffer, and a chain longer
// than the buffer, which goes point by point.
TEST(DataBlock, ACoordinateBeyondTheStoredFormFailsTheWrite)
{
    struct Row
    {
        char const* what;
        int mode;
        std::size_t links; // vectors before the one that ends far away
    };
    for (Row const& row : {Row{"vectors", 0, 0}, Row{"short chain", 1, 3}, Row{"long chain", 1, 2100}})
    {
        std::vector<M2DSliceVector> vectors;
        for (std::size_t i = 0; i < row.links; ++i)
            vectors.emplace_back(std::int64_t(i) * 10, 0, std::int64_t(i + 1) * 10, 0);
        std::int64_t const from = std::int64_t(row.links) * 10;
        vectors.emplace_back(from, 0, from, std::int64_t(3) << 31);
        M2DSlice slice;
        DataBlock data = BlockOf(AddVectors(slice, vectors), row.mode);
        WrittenBlock written(TrevTest::ScratchPath(std::string("far-") + row.what + ".bin"), data);
        EXPECT_FALSE(written.written) << row.what;
        EXPECT_EQ(data.BinaryRef.Pos, -1) << row.what;
        EXPECT_NE(written.file->GetError().find("does not fit the 32-bit form"), std::string::npos)
            << row.what << ": " << written.file->GetError();
    }
}

// The least and the greatest 32-bit coordinates are still written.
TEST(DataBlock, CoordinatesAtTheEndsOfThe32BitFormAreWritten)
{
    std::int64_t const least = std::numeric_limits<std::int32_t>::min();
    std::int64_t const greatest = std::numeric_limits<std::int32_t>::max();
    for (int mode : {0, 1})
    {
        M2DSlice slice;
        DataBlock data = BlockOf(AddVectors(slice, {M2DSliceVector(least, greatest, greatest, least)}), mode);
        WrittenBlock written(TrevTest::ScratchPath("ends.bin"), data);
        EXPECT_TRUE(written.written) << mode << ": " << written.file->GetError();
        EXPECT_EQ(data.BinaryRef.Pos, 0) << mode;
    }
}

TEST(DataBlock, SummaryCountsMarksAndJumps)
{
    M2DSlice slice;
    M2DSliceVectorBlock* v = AddVectors(slice, {{0, 0, 30, 40}, {33, 40, 33, 50}, {33, 50, 0, 50}});
    DataBlock block = BlockOf(v, 0);
    block.CalculateSummary();
    EXPECT_EQ(block.BlockSummary.NumMarkSegments, 3u);
    EXPECT_DOUBLE_EQ(block.BlockSummary.MarkDistance, 50 + 10 + 33);
    EXPECT_EQ(block.BlockSummary.NumJumpSegments, 1u);
    EXPECT_DOUBLE_EQ(block.BlockSummary.JumpDistance, 3);
    EXPECT_EQ(block.BlockSummary.XMin, 0);
    EXPECT_EQ(block.BlockSummary.XMax, 33);
    EXPECT_EQ(block.BlockSummary.YMax, 50);

    M2DSliceConstDataItem item;
    item.SetPointBlock(AddPoints(slice, {{5, 5}}));
    DataBlock points(item);
    points.CalculateSummary();
    EXPECT_EQ(points.BlockSummary.XMin, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(points.BlockSummary.MarkDistance, 0);
    EXPECT_EQ(points.GetBinaryType(), eBinaryPoints);
}

TEST(DataBlock, ReadingNeedsATagTwelveAtTheRecordedPosition)
{
    M2DSlice slice;
    M2DSliceVectorBlock* v = AddVectors(slice, {{0, 0, 100, 100}, {100, 100, 200, 0}});
    DataBlock block = BlockOf(v, 1);
    WrittenBlock written(TrevTest::ScratchPath("pos.bin"), block);
    ASSERT_TRUE(written.written);
    ASSERT_TRUE(written.file->OpenRead());
    struct Row
    {
        std::int64_t pos;
        char const* reason;
    } const rows[] = {{8, "no data block"}, {-1, "outside"}, {std::int64_t(written.bytes.size()), "outside"}};
    for (Row const& row : rows)
    {
        DataBlock probe = BlockOf(nullptr, 1);
        probe.BinaryRef.Pos = row.pos;
        M2DSlice back;
        DataBlockBinaryRead reader(&probe, written.file, back);
        EXPECT_FALSE(reader.ReadBinaryBlock());
        EXPECT_NE(reader.GetError().find(row.reason), std::string::npos) << reader.GetError();
    }
    DataBlock good = BlockOf(nullptr, 1);
    good.BinaryRef.Pos = 0;
    M2DSlice back;
    DataBlockBinaryRead reader(&good, written.file, back);
    ASSERT_TRUE(reader.ReadBinaryBlock()) << reader.GetError();
    ASSERT_EQ(back.GetVectors().GetNumBlocks(), 1u);
    EXPECT_EQ(*back.GetVectors().GetFirstBlock(), *v);
}

// A block's type info is its geometry's own for each kind, and none for an empty block or a kind without
// geometry; the same answers as the item's own search through the classes.
TEST(DataBlock, TypeInfoIsTheGeometrysOwnForEachKind)
{
    M2DSliceContour contour;
    contour.GetTypeInfo().SetType(e2DSliceVectorTypeBorder);
    M2DSliceVectorBlock vectors;
    vectors.GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
    M2DSlicePointBlock points;
    points.GetTypeInfo().SetType(e2DSliceVectorTypeGeneral);
    struct Row
    {
        char const* name;
        std::function<void(DataBlock&)> set;
        M2DSliceVectorTypeInfo const* expected;
    };
    Row const rows[] = {
        {"contour", [&](DataBlock& b) { b.SetContour(&contour); }, &contour.GetTypeInfo()},
        {"vectors", [&](DataBlock& b) { b.SetVectorBlock(&vectors); }, &vectors.GetTypeInfo()},
        {"points", [&](DataBlock& b) { b.SetPointBlock(&points); }, &points.GetTypeInfo()},
        {"empty", [](DataBlock&) {}, nullptr},
        {"vectors to come", [](DataBlock& b) { b.SetVectorBlock(nullptr); }, nullptr},
        {"reset",
         [&](DataBlock& b) {
             b.SetContour(&contour);
             b.Reset();
         },
         nullptr},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        DataBlock block;
        row.set(block);
        EXPECT_EQ(block.GetVectorTypeInfo(), row.expected);
        EXPECT_EQ(block.GetVectorTypeInfo(),
                  static_cast<M2DSliceConstDataItem const&>(block).GetVectorTypeInfo());
        DataBlock const copy(block);
        EXPECT_EQ(copy.GetVectorTypeInfo(), row.expected);
    }
}

// The record's leading tags: the binary type byte and the low 32 bits of part, component and process,
// for each kind of block. A vector block in a mode other than 0 and 1 is written as single vectors but
// reads back as an empty block; a block without geometry has no geometry tag and reads back as nothing.
TEST(DataBlock, RecordHeaderAndGeometryOfEveryKind)
{
    M2DSlice slice;
    M2DSliceVectorBlock* vectors = AddVectors(slice, {{0, 0, 10000, 0}, {10000, 0, 10000, 10000}});
    M2DSlicePointBlock* points = AddPoints(slice, {{10000, 20000}, {-5000, 0}, {3, 4}});
    struct Row
    {
        char const* name;
        std::function<DataBlock()> make;
        EBinaryType type;
        std::string geometry;
        std::size_t vectorBlocks, pointBlocks;
    };
    Row const rows[] = {
        {"mode 2", [&] { return BlockOf(vectors, 2); }, eBinaryVectors, Floats({0, 0, 1, 0, 1, 0, 1, 1}), 0,
         0},
        {"mode -1", [&] { return BlockOf(vectors, -1); }, eBinaryVectors, Floats({0, 0, 1, 0, 1, 0, 1, 1}), 0,
         0},
        {"points",
         [&] {
             M2DSliceConstDataItem item;
             item.SetPointBlock(points);
             return DataBlock(item);
         },
         eBinaryPoints, Floats({1, 2, -0.5f, 0, 0.0003f, 0.0004f}), 0, 1},
        {"no geometry", [] { return DataBlock(); }, eBinaryOther, "<no 2124>", 0, 0},
        {"chains without a vector block", [] { return BlockOf(nullptr, 1); }, eBinaryChains, Count(0), 1, 0},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        DataBlock block = row.make();
        block.Refs.Part = 7;
        block.Refs.Component = -1;
        block.Refs.Process = (std::int64_t(1) << 32) + 5; // only the low 32 bits are stored
        WrittenBlock written(TrevTest::ScratchPath("kinds.bin"), block);
        ASSERT_TRUE(written.written);
        EXPECT_EQ(block.BinaryRef.Pos, 0);
        std::string const& b = written.bytes;
        EXPECT_EQ(At<std::uint32_t>(b, 0), 212u);
        EXPECT_EQ(At<std::uint32_t>(b, 4), b.size() - 8);
        EXPECT_EQ(At<std::uint32_t>(b, 8), 2120u);
        EXPECT_EQ(At<std::uint32_t>(b, 12), 1u);
        EXPECT_EQ(b[16], char(row.type));
        std::uint32_t const ids[] = {2121, 2122, 2123};
        std::int32_t const values[] = {7, -1, 5};
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(At<std::uint32_t>(b, 17 + 12 * k), ids[k]);
            EXPECT_EQ(At<std::uint32_t>(b, 21 + 12 * k), 4u);
            EXPECT_EQ(At<std::int32_t>(b, 25 + 12 * k), values[k]);
        }
        EXPECT_EQ(written.Geometry(), row.geometry);

        M2DSlice back;
        ASSERT_EQ(written.ReadBack(block, back), "");
        EXPECT_EQ(back.GetVectors().GetNumBlocks(), row.vectorBlocks);
        ASSERT_EQ(back.GetPoints().GetNumBlocks(), row.pointBlocks);
        EXPECT_EQ(back.GetBorder().GetNumContours(), 0u);
        if (row.pointBlocks == 1)
        {
            M2DSlicePointBlock const& read = *back.GetPoints().GetFirstBlock();
            ASSERT_EQ(read.size(), 3u);
            EXPECT_EQ(read[0].x, 10000);
            EXPECT_EQ(read[0].y, 20000);
            EXPECT_EQ(read[1].x, -5000);
            EXPECT_EQ(read[2].x, 3);
            EXPECT_EQ(read[2].y, 4);
            EXPECT_EQ(block.GetPointBlock(), back.GetPoints().GetFirstBlock());
        }
    }
}

// A timing rule is written only when it has an effect: a delay that is not 0 (a NaN is not 0) or a
// dependency.
TEST(DataBlock, TimingTakesEffectWithADelayOrADependency)
{
    struct Row
    {
        double start, end;
        bool dependency, effect;
    } const rows[] = {{0, 0, false, false}, {-0.0, 0, false, false},        {0.5, 0, false, true},
                      {0, -1, false, true}, {std::nan(""), 0, false, true}, {0, std::nan(""), false, true},
                      {0, 0, true, true}};
    for (Row const& row : rows)
    {
        DataBlockTiming timing;
        timing.StartDelay = row.start;
        timing.EndDelay = row.end;
        if (row.dependency)
            timing.Dependencies.emplace_back(7, DataBlockTiming::eStart);
        EXPECT_EQ(timing.HasEffect(), row.effect) << row.start << " " << row.end << " " << row.dependency;
    }
}

// A geometry tag whose size is not a whole number of its records (from another writer or a damaged
// file) fails the read with its reason instead of reading a partial record.
TEST(DataBlock, GeometryOfABrokenSizeFailsTheRead)
{
    M2DSlice slice;
    M2DSliceConstDataItem contourItem, pointItem;
    contourItem.SetContour(AddContour(slice, Square(0, 0, 10000)));
    pointItem.SetPointBlock(AddPoints(slice, {{1, 2}, {3, 4}}));
    M2DSliceVectorBlock* vectors = AddVectors(slice, {{0, 0, 10, 0}, {20, 0, 30, 0}});
    struct Row
    {
        char const* name;
        std::function<DataBlock()> make;
        std::uint32_t cut; // bytes taken off the geometry
        char const* reason;
    } const rows[] = {
        {"polygon", [&] { return DataBlock(contourItem); }, 4, "not a whole number of points"},
        {"points", [&] { return DataBlock(pointItem); }, 4, "not a whole number of points"},
        {"vectors", [&] { return BlockOf(vectors, 0); }, 8, "not a whole number of vectors"},
        {"chains", [&] { return BlockOf(vectors, 1); }, 2, "not a whole number of words"},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        DataBlock block = row.make();
        WrittenBlock written(TrevTest::ScratchPath("broken.bin"), block);
        ASSERT_TRUE(written.written);
        std::string bytes = written.bytes;
        std::uint32_t const record = At<std::uint32_t>(bytes, 4) - row.cut;
        std::uint32_t const geometry = At<std::uint32_t>(bytes, 57) - row.cut;
        std::memcpy(&bytes[4], &record, 4);
        std::memcpy(&bytes[57], &geometry, 4);
        bytes.resize(bytes.size() - row.cut);
        TrevTest::WriteBytes(written.path, bytes);
        M2DSlice back;
        std::string const error = written.ReadBack(block, back);
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
}

// The extremes take both ends of every vector, and a jump is counted when the next start moves in x or
// in y alone.
TEST(DataBlock, SummaryTakesBothEndsAndAJumpInOneAxis)
{
    M2DSlice slice;
    // (30,40)->(0,0), then from (0,60) to (-10,10): a jump of 60 in y only; the least x is an end.
    M2DSliceVectorBlock* v = AddVectors(slice, {{30, 40, 0, 0}, {0, 60, -10, 10}});
    DataBlock block = BlockOf(v, 0);
    block.CalculateSummary();
    EXPECT_EQ(block.BlockSummary.NumMarkSegments, 2u);
    EXPECT_DOUBLE_EQ(block.BlockSummary.MarkDistance, 50 + std::sqrt(10.0 * 10 + 50.0 * 50));
    EXPECT_EQ(block.BlockSummary.NumJumpSegments, 1u);
    EXPECT_DOUBLE_EQ(block.BlockSummary.JumpDistance, 60);
    EXPECT_EQ(block.BlockSummary.XMin, -10);
    EXPECT_EQ(block.BlockSummary.XMax, 30);
    EXPECT_EQ(block.BlockSummary.YMin, 0);
    EXPECT_EQ(block.BlockSummary.YMax, 60);

    // Distances and jumps add to what the summary holds; the counts of marks and the extremes do not.
    block.CalculateSummary();
    EXPECT_EQ(block.BlockSummary.NumMarkSegments, 2u);
    EXPECT_DOUBLE_EQ(block.BlockSummary.MarkDistance, 2 * (50 + std::sqrt(10.0 * 10 + 50.0 * 50)));
    EXPECT_EQ(block.BlockSummary.NumJumpSegments, 2u);
    EXPECT_DOUBLE_EQ(block.BlockSummary.JumpDistance, 120);
    EXPECT_EQ(block.BlockSummary.XMin, -10);
}
