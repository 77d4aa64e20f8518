/*
 * Tests how raw triangles travel from a source to a target. A source fills in a context when
 * started, then hands out triangles one at a time or in batches; a target is started with a
 * context and takes them. The tests cover the plain conversion loop, the chain that joins several
 * sources, two targets that measure or count, and batches checked against record-by-record reading
 * of the same bytes. BoxSource and BinaryRecords supply input whose counts, corners and attribute
 * words are known in advance.
 */
#include "StlTestSupport.h"

#include "triangles/io/MStlRawTriangleSourceStlFile.h"
#include "triangles/io/MStlRawTriangleSourceVector.h"
#include "triangles/io/MStlRawTriangleTargets.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

using namespace StlTest;

TEST(StlPipeline, ConvertRawTrianglesDrainsSourceIntoTarget)
{
    auto memory = std::make_shared<MemorySource>(Cube(0, 0, 0, 10));
    auto recorder = std::make_shared<RecordingTarget>();
    std::shared_ptr<IStlRawTriangleSource> source = memory;
    std::shared_ptr<IStlRawTriangleTarget> target = recorder;
    ConvertRawTriangles(source, target);
    EXPECT_EQ(1, memory->starts);
    EXPECT_EQ(1, memory->stops);
    EXPECT_EQ(1, recorder->starts);
    EXPECT_EQ(1, recorder->stops);
    ASSERT_EQ(12u, recorder->raw.size());
    EXPECT_EQ(Cube(0, 0, 0, 10)[5].corners[2], recorder->raw[5].corners[2]);
    EXPECT_TRUE(recorder->surfaces.empty());
    EXPECT_TRUE(recorder->context.countKnown);
    EXPECT_EQ(12u, recorder->context.numberOfTriangles);
}

TEST(StlPipeline, SourceVectorOverNothing)
{
    std::vector<std::shared_ptr<IStlRawTriangleSource>> none;
    // With nothing to join, the start still succeeds and the context comes back with a known count
    // and a valid box. Both flags ask that every source agrees, which is true of an empty list.
    MStlRawTriangleSourceVector vector(none);
    MStlRawTrianglesContext context;
    EXPECT_TRUE(vector.StartGeneratingTriangles(context));
    MStlRawTriangle raw;
    MStlFileTriangle file;
    EXPECT_FALSE(vector.GenerateTriangle(raw, file));
    EXPECT_TRUE(context.countKnown);
    EXPECT_TRUE(context.box.valid);
}

// A source that reports a box and a count of its own, and no triangle.
class BoxSource : public IStlRawTriangleSource
{
public:
    BoxSource(bool countKnown, bool valid, long lo, long hi)
        : _countKnown(countKnown), _valid(valid), _lo(lo), _hi(hi)
    {
    }
    bool StartGeneratingTriangles(MStlRawTrianglesContext& c) override
    {
        c.countKnown = _countKnown;
        // A count of 5 is reported although no triangle follows, so a test can tell the sum of the
        // reported counts from the triangles really handed out.
        c.numberOfTriangles = 5;
        c.withColors = false;
        c.box.valid = _valid;
        for (int a = 0; a < 3; ++a)
        {
            c.box.min[a] = _lo;
            c.box.max[a] = _hi;
        }
        return true;
    }
    // Ends at once, so a chain has to go on to its next source instead of taking the first false
    // for its own end.
    bool GenerateTriangle(MStlRawTriangle&, MStlFileTriangle&) override { return false; }
    void StopGeneratingTriangles() override { ++stops; }
    int stops = 0;

private:
    bool _countKnown, _valid;
    long _lo, _hi;
};

TEST(StlPipeline, SourceVectorMergesContextsAndChainsSources)
{
    auto a = std::make_shared<MemorySource>(Cube(0, 0, 0, 10));
    // The lower bound lies below -2^31, so it shows that the merged box is kept in more than 32
    // bits. Sitting between two cubes, this source also tests the step over an empty link.
    auto b = std::make_shared<BoxSource>(true, true, -5000000000L, 7);
    auto c = std::make_shared<MemorySource>(Cube(100, 0, 0, 1));
    std::vector<std::shared_ptr<IStlRawTriangleSource>> sources{a, b, c};
    auto vector = std::make_shared<MStlRawTriangleSourceVector>(sources);
    MStlRawTrianglesContext context;
    // Cleared first, so that the true expected below has to come from the merge.
    context.withColors = false;
    ASSERT_TRUE(vector->StartGeneratingTriangles(context));
    EXPECT_TRUE(context.countKnown);
    // The reported counts add up to 12 + 5 + 12 = 29, although only the 24 triangles of the two
    // cubes follow.
    EXPECT_EQ(29u, context.numberOfTriangles);
    EXPECT_TRUE(context.withColors); // the memory sources keep the default true
    EXPECT_FALSE(context.box.valid); // the memory sources have no valid box
    EXPECT_EQ(-5000000000L, context.box.min[0]);
    EXPECT_EQ(7, context.box.max[0]); // the signed maximum over the -2^31 defaults

    MStlRawTriangle raw;
    MStlFileTriangle file;
    std::size_t n = 0;
    while (vector->GenerateTriangle(raw, file))
        ++n;
    EXPECT_EQ(24u, n);
    vector->StopGeneratingTriangles();
    EXPECT_EQ(1, b->stops);
    EXPECT_EQ(1, a->starts);
    EXPECT_EQ(1, a->stops);
}

// One source of unknown count makes the count of the chain unknown; a second run starts again at the first
// source.
TEST(StlPipeline, SourceVectorCountKnownOnlyWhenEverySourceKnowsItAndRunsAgainFromTheStart)
{
    auto a = std::make_shared<MemorySource>(Cube(0, 0, 0, 10));
    auto b = std::make_shared<MemorySource>(Cube(100, 0, 0, 1), false);
    std::vector<std::shared_ptr<IStlRawTriangleSource>> sources{a, b};
    MStlRawTriangleSourceVector vector(sources);
    for (int run = 0; run < 2; ++run)
    {
        MStlRawTrianglesContext context;
        ASSERT_TRUE(vector.StartGeneratingTriangles(context));
        EXPECT_FALSE(context.countKnown) << run;
        MStlRawTriangle raw;
        MStlFileTriangle file;
        std::size_t n = 0;
        while (vector.GenerateTriangle(raw, file))
            ++n;
        EXPECT_EQ(24u, n) << run;
        vector.StopGeneratingTriangles();
    }
}

TEST(StlPipeline, BoundingBoxTargetMeasuresFileCorners)
{
    MStlRawTriangleTargetBoundingBox box;
    MStlRawTrianglesContext context;
    box.StartAddingTriangles(context);
    // Before any corner arrives the box is inverted, with each minimum at the largest double and
    // each maximum at its negative, so the first corner replaces both.
    double const big = std::numeric_limits<double>::max();
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_EQ(big, box.GetBoundingBox().GetMin(a));
        EXPECT_EQ(-big, box.GetBoundingBox().GetMax(a));
    }
    MStlFileTriangle t;
    t.corners[0].Set(-1, 2, 3);
    t.corners[1].Set(4, -5, 6);
    t.corners[2].Set(0.5, 0, -7);
    MStlRawTriangle raw; // ignored: the box is in file units
    raw.corners[0].Set(1000, 1000, 1000);
    EXPECT_TRUE(box.AddTriangle(raw, t));
    EXPECT_EQ(-1, box.GetBoundingBox().GetMin(0));
    EXPECT_EQ(-5, box.GetBoundingBox().GetMin(1));
    EXPECT_EQ(-7, box.GetBoundingBox().GetMin(2));
    EXPECT_EQ(4, box.GetBoundingBox().GetMax(0));
    EXPECT_EQ(6, box.GetBoundingBox().GetMax(2));
    // A new run forgets the corners of the one before.
    box.StartAddingTriangles(context);
    MStlFileTriangle small;
    // The corners not set here count as (0, 0, 0), which gives a minimum of 0 and a maximum of 1.
    // Corners left over from the first run would give -7 and 4.
    small.corners[1].Set(1, 1, 1);
    EXPECT_TRUE(box.AddTriangle(raw, small));
    EXPECT_EQ(0, box.GetBoundingBox().GetMin(2));
    EXPECT_EQ(1, box.GetBoundingBox().GetMax(0));
}

TEST(StlPipeline, CountingTargetAnswersBelowLimit)
{
    // The answer is whether the count, after adding, is still below the limit: with 2, the first
    // call gives 1 < 2 and the second 2 < 2. The count itself goes on past the limit, to 3.
    MStlRawTriangleTargetNumberOfTrianglesEstimate counter(2);
    MStlRawTrianglesContext context;
    counter.StartAddingTriangles(context);
    MStlRawTriangle raw;
    MStlFileTriangle file;
    EXPECT_TRUE(counter.AddTriangle(raw, file));
    EXPECT_FALSE(counter.AddTriangle(raw, file));
    EXPECT_FALSE(counter.AddTriangle(raw, file));
    EXPECT_EQ(3u, counter.GetNumberOfTrianglesEstimate());
    counter.StartAddingTriangles(context);
    EXPECT_EQ(0u, counter.GetNumberOfTrianglesEstimate());
}

// A source without batches of its own hands out its triangles one by one into the batch, each raw
// triangle with its file triangle.
TEST(StlPipeline, BatchesOfASourceWithoutBatchesOfItsOwn)
{
    std::vector<MStlRawTriangle> const cube = Cube(0, 0, 0, 10);
    MemorySource source(cube);
    MStlRawTrianglesContext context;
    ASSERT_TRUE(source.StartGeneratingTriangles(context));
    MStlRawTriangleBatch batch;
    source.GenerateTriangles(batch, 5);
    ASSERT_EQ(5u, batch.Size());
    ASSERT_EQ(5u, batch.file.size());
    RecordingTarget target;
    target.StartAddingTriangles(context);
    target.AddTriangles(batch);
    // The same batch is filled again. It must end with the 7 triangles left of the 12, without the
    // 5 from before and without empty places for the 13 attempts that find nothing.
    source.GenerateTriangles(batch, 20); // more attempts than triangles are left
    EXPECT_EQ(7u, batch.Size());
    EXPECT_EQ(7u, batch.file.size());
    target.AddTriangles(batch);
    target.StopAddingTriangles();
    ASSERT_EQ(12u, target.raw.size());
    ASSERT_EQ(12u, target.file.size());
    for (std::size_t i = 0; i < cube.size(); ++i)
        EXPECT_EQ(cube[i].corners[1], target.raw[i].corners[1]) << i;
}

namespace
{
// A binary file of `count` records with distinct corners and attribute words; the records at `bad`
// have a corner coordinate that is not finite.
std::string BinaryRecords(std::uint32_t count, std::vector<std::uint32_t> const& bad)
{
    // A header of 80 bytes, a 4-byte count, then 50 bytes a record: twelve floats and a 2-byte
    // attribute. The numbers are copied in the host's byte order, and binary STL is little-endian.
    std::string bytes(80, '\0');
    bytes.append(reinterpret_cast<char const*>(&count), 4);
    for (std::uint32_t k = 0; k < count; ++k)
    {
        // The first three floats are the normal (0, 0, 1); the corners fill 3 to 11. Record 1234
        // begins its corners with 234 + 0.75 + 1 = 235.75, and such multiples of a quarter are
        // exact in a float.
        float values[12] = {0, 0, 1};
        for (int i = 3; i < 12; ++i)
            values[i] = static_cast<float>(k % 1000) + static_cast<float>(i) * 0.25f + static_cast<float>(k / 1000);
        // Index 7 is the y of the second corner. One bad coordinate is enough to spoil the record,
        // while its 50 bytes stay in place for the records behind it.
        for (std::uint32_t b : bad)
            if (b == k)
                values[7] = std::numeric_limits<float>::quiet_NaN();
        // 7919 is odd, so the low 16 bits differ for the first 65536 records and a shifted record
        // shows in its attribute. Record 9 gives 71271 - 65536 = 5735.
        std::uint16_t const attribute = static_cast<std::uint16_t>(k * 7919u);
        bytes.append(reinterpret_cast<char const*>(values), sizeof(values));
        bytes.append(reinterpret_cast<char const*>(&attribute), 2);
    }
    return bytes;
}
} // namespace

// A corner outside the internal range is reported record by record as in batches.
TEST(StlPipeline, BinaryRecordOutsideTheRangeIsReportedRecordByRecordAndInBatches)
{
    std::string bytes = BinaryRecords(3, {});
    // At scale 1000 this becomes about 1e20, beyond the roughly 9.22e18 that a 64-bit integer
    // holds.
    float const far = 1e17f;
    std::memcpy(&bytes[84 + 50 + 12 + 4], &far, 4); // record 1, corner 1, y
    MStlReadOptions const options(1000.0, false, MStlReadOptions::eKeepCoordinates, MMPoint3d<double>());
    std::string const expected = "triangle 1: a corner coordinate does not fit the internal coordinate range";
    {
        std::istringstream in(bytes);
        MStlRawTriangleSourceBinaryStlStream single(&in, options);
        MStlRawTrianglesContext context;
        ASSERT_TRUE(single.StartGeneratingTriangles(context));
        MStlRawTriangle raw;
        MStlFileTriangle file;
        EXPECT_TRUE(single.GenerateTriangle(raw, file));
        EXPECT_FALSE(single.GetResults().overflow);
        // The record is still handed out and the trouble shows only in the results. A caller that
        // looks at the return value alone would miss it.
        EXPECT_TRUE(single.GenerateTriangle(raw, file));
        EXPECT_TRUE(single.GetResults().overflow);
        EXPECT_EQ(expected, single.GetResults().error);
        single.StopGeneratingTriangles();
    }
    std::istringstream in(bytes);
    MStlRawTriangleSourceBinaryStlStream batches(&in, options);
    MStlRawTrianglesContext context;
    ASSERT_TRUE(batches.StartGeneratingTriangles(context));
    MStlRawTriangleBatch batch;
    batches.GenerateTriangles(batch, 3);
    EXPECT_TRUE(batches.GetResults().overflow);
    EXPECT_EQ(expected, batches.GetResults().error);
    batches.StopGeneratingTriangles();
}

TEST(StlPipeline, BinaryBatchesReusedGiveWhatRecordByRecordGives)
{
    // A batch handed back again keeps its earlier (larger or smaller) size until it is refilled: it holds
    // exactly the triangles of the call each time, as record-by-record reading gives them.
    struct Case
    {
        std::uint32_t count;
        std::vector<std::uint32_t> bad;
        std::vector<std::size_t> attempts; // of the calls, one after another
    };
    // The rows put bad records at both ends of the file and inside a later call, and let the batch
    // shrink, or grow from 500 to 20000 and shrink again. The last row asks for 12000 of 10000
    // records.
    Case const cases[] = {
        {20000, {}, {9000, 9000, 2000}},
        {20000, {9001, 9002, 15000}, {9000, 9000, 2000}},
        {20000, {0, 5, 19999}, {12000, 3000, 5000}},
        {30000, {100, 29000}, {500, 20000, 9500}},
        {10000, {}, {6000, 6000}}, // the last call asks for more than is left
    };
    MStlReadOptions const options(1000.0, false, MStlReadOptions::eKeepCoordinates, MMPoint3d<double>());
    for (Case const& c : cases)
    {
        std::istringstream one(BinaryRecords(c.count, c.bad)), batched(BinaryRecords(c.count, c.bad));
        MStlRawTriangleSourceBinaryStlStream single(&one, options), batches(&batched, options);
        MStlRawTrianglesContext a, b;
        ASSERT_TRUE(single.StartGeneratingTriangles(a));
        ASSERT_TRUE(batches.StartGeneratingTriangles(b));
        MStlRawTriangleBatch batch;
        for (std::size_t attempts : c.attempts)
        {
            batches.GenerateTriangles(batch, attempts);
            ASSERT_EQ(batch.raw.size(), batch.file.size());
            std::size_t at = 0;
            for (std::size_t k = 0; k < attempts; ++k)
            {
                MStlRawTriangle raw;
                MStlFileTriangle file;
                // A false answer uses up an attempt without giving a triangle, so the loop goes
                // on, and "at" counts only the triangles gained.
                if (!single.GenerateTriangle(raw, file))
                    continue;
                ASSERT_LT(at, batch.Size()) << c.count << " records, call of " << attempts;
                for (int i = 0; i < 3; ++i)
                {
                    EXPECT_EQ(raw.corners[i], batch.raw[at].corners[i]);
                    EXPECT_EQ(file.corners[i].x, batch.file[at].corners[i].x);
                    EXPECT_EQ(file.corners[i].z, batch.file[at].corners[i].z);
                }
                EXPECT_EQ(raw.color, batch.raw[at].color);
                EXPECT_EQ(file.attribute, batch.file[at].attribute);
                ++at;
            }
            // The loop shows only that the triangles gained are there; equal sizes rule out stale
            // ones behind them.
            EXPECT_EQ(at, batch.Size()) << c.count << " records, call of " << attempts;
        }
        EXPECT_EQ(single.GetResults().error, batches.GetResults().error);
        single.StopGeneratingTriangles();
        batches.StopGeneratingTriangles();
    }
}
