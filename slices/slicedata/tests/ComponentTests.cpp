/*
 * Checks how slice layers move between memory and temporary files, and how those files behave. A
 * typical test fills a layer through an update guard, calls ValidateDiskState with a temporary
 * file so that the layer is written and dropped from memory, then reads it back through a const
 * getter such as GetBorder and compares it with points kept aside. The file's InitForWriting
 * returns the position where the next record would start, so comparing two of its results shows
 * whether anything was written. An update guard makes the component doubt its record until
 * ValidateDiskState has compared the two, which several tests rely on. The tests on temporary
 * files cover the limit of 20 open files, the file's length, the cache folder and the shared
 * instance; limits, locations and thread settings reach beyond one test, so they are put back.
 */
#include "SliceTestSupport.h"

#include "slices/slicedata/M2DSliceTempFile.h"

#include "common/filesystem/MFile.h"
#include "common/memory/MSharedMemoryBlockPool.h"
#include "testsupport/ThreadSettings.h"

#include <boost/filesystem.hpp>

#include <sys/resource.h>

#include <csignal>

#include <fstream>
#include <functional>
#include <random>

namespace
{
using FilePtr = boost::shared_ptr<M2DSliceTempFile>;

// The bytes of a file from an offset.
std::vector<char> FileBytes(std::string const& path)
{
    // Opened by path as a second, independent stream, so it sees only what has already left the
    // writer's buffer; callers flush the temporary file first. A path that cannot be opened yields
    // an empty vector.
    std::ifstream in(path, std::ios::binary);
    // The empty braces make the end-of-stream iterator, so the copy runs from the first byte to
    // the last. The unformatted stream buffer iterator keeps bytes that look like white space.
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Copies a record out of a temporary file into a file of its own for the outside check.
std::string RecordFile(FilePtr const& file, long long start, long long length)
{
    // Without the flush the last part of a record could still sit in the file object's buffer and
    // be absent from the bytes read by path.
    file->GetFile().FLUSH();
    std::vector<char> bytes = FileBytes(file->GetPath());
    std::string path = TempPath(".rec");
    std::ofstream out(path, std::ios::binary);
    // Copies straight out of the buffer, so start + length must lie within the file's current
    // length.
    out.write(bytes.data() + start, length);
    // The stream is closed when the function returns, so the copy is complete on disk before a
    // caller hands the path to another process.
    return path;
}

// Parses a contour record with python3's struct: tag, z and every (x, y).
std::string ParseWithStruct(std::string const& path, int tagLength, int values)
{
    // The record is decoded without any of the slice code: '<i' reads little-endian 32-bit
    // integers with no padding. The number of values follows from the length: a 52-byte record
    // with an 8-byte tag leaves (52 - 8 - 4) / 4 = 10 values. The length is printed first, so a
    // record with extra bytes changes the line too.
    std::string script = "import struct,sys\n"
                         "d=open(sys.argv[1],'rb').read()\n"
                         "n=" + std::to_string(tagLength) + "\n"
                         "tag=d[:n].decode(); z=struct.unpack_from('<i',d,n)[0]\n"
                         "v=struct.unpack_from('<%di'%((len(d)-n-4)//4),d,n+4)\n"
                         "print(len(d),tag,z,' '.join(map(str,v)))\n";
    (void)values;
    std::string scriptPath = TempPath(".py");
    // The unnamed stream is destroyed at the end of this statement, which writes the script out
    // and closes it before python3 starts.
    std::ofstream(scriptPath) << script;
    return RunCommand("python3 '" + scriptPath + "' '" + path + "'").second;
}


// A layer large enough for its contours to be compared, gathered and read on several threads: contours
// of 0 to 700 points (across pool blocks), open and closed, outer and inner, of two types; 20 of them
// (about 8,600 points, one piece of the record) times `copies` (three copies are read in pieces).
void AddLargeLayer(M2DSliceContourLayer& layer, std::vector<Points>& expected, int copies = 1)
{
    // The sizes add up to 7525 points, so one copy makes a record of 12 + 8 * 7525 = 60212 bytes.
    // Tests depend on some entries: contour 5 has 650 points for the extent checks, and contours
    // 0, 9 and 19 have at least three points so that their third can be changed.
    int const sizes[] = {500, 0, 73, 700, 1, 650, 146, 520, 0, 610, 430, 505, 333, 600, 2, 480, 700, 560, 75, 640};
    int const count = int(std::size(sizes));
    for (int c = 0; c < copies * count; ++c)
    {
        Points points;
        // x carries the contour's number and the point's place in it, so a point read into the
        // wrong contour or in the wrong order shows up in a comparison. Contour 5, for example,
        // runs from x = -200000 to 500000 + 649 * 13 - 700000 = -191563.
        for (int k = 0; k < sizes[c % count]; ++k)
            points.emplace_back(c * 100000 + k * 13 - 700000, (k % 7) * 1000 - c * 31 + k);
        // The closed flag, the outer flag and the type change with periods of 3, 2 and 4 contours,
        // so they do not move in step and a mix-up of one with another is noticed.
        M2DSliceContour* contour = AddContour(layer, points, c % 3 != 0);
        contour->SetOuter(c % 2 == 0);
        if (c % 4 == 1)
            contour->GetTypeInfo().SetType(e2DSliceVectorTypeHatchingBorder);
        // The expected points are stored apart from the layer, since the layer's own points leave
        // memory when it is written.
        expected.push_back(points);
    }
}

// The properties of a contour that its coordinates do not show. The defaulted comparison goes
// member by member, which lets two whole vectors of flags be compared with one check.
struct ContourFlags
{
    bool closed, outer;
    std::string type;
    bool operator==(ContourFlags const&) const = default;
};
std::vector<ContourFlags> FlagsOf(M2DSliceContourLayer const& layer)
{
    // Walks the contour list in order, so the position in the result is the contour's index.
    // Calling this on a layer obtained from GetBorder loads it first if it is only on disk.
    std::vector<ContourFlags> out;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        out.push_back({c->IsClosed(), c->IsOuter(), c->GetTypeInfo().GetTypeName()});
    return out;
}

// The bytes of the record a layer was last written to.
std::vector<char> RecordBytes(FilePtr const& file, long long start, long long end)
{
    file->GetFile().FLUSH();
    std::vector<char> bytes = FileBytes(file->GetPath());
    // The range is half open: start is the record's first byte and end the first byte after it, as
    // InitForWriting returns it once the record is written.
    return std::vector<char>(bytes.begin() + start, bytes.begin() + end);
}
} // namespace

// With no contours there is nothing to write: the call reports false and the layer still counts as
// valid in memory. A false result therefore does not always mean that a write failed.
TEST(SliceComponents, EmptyLayerStaysInMemory)
{
    M2DSlice slice(0);
    FilePtr file(new M2DSliceTempFile());
    EXPECT_FALSE(slice.GetBorderComponent().ValidateDiskState(file));
    EXPECT_TRUE(slice.GetBorderComponent().IsDataValid());
}

// The record is an 8-byte tag, a 4-byte z and 8 bytes for a point, with no counts or flags in
// between. How the values divide into contours, and which contours are closed, is answered from
// what the component keeps in memory beside the record.
TEST(SliceComponents, ContourRecordLayoutAndStructCheck)
{
    M2DSlice slice(123456);
    AddContour(*slice.GetBorderUpdate(), {{1, 2}, {3, 4}, {5, 6}});
    AddContour(*slice.GetBorderUpdate(), {{-7, 8}, {9, -10}}, false);
    FilePtr file(new M2DSliceTempFile());
    auto& component = slice.GetBorderComponent();
    ASSERT_TRUE(component.ValidateDiskState(file));
    // A successful write gives up the copy in memory; from here to the end of the index reads the
    // answers have to come without bringing the layer back.
    EXPECT_FALSE(component.IsDataValid());
    long long const start = component.GetRecordPosition();
    auto const& records = component.GetInfoOnDisk().records;
    ASSERT_EQ(records.size(), 2u);
    // The second contour begins after the tag, z and three points: 8 + 4 + 3 * 8 = 36. Its two
    // points add 16, which makes the whole record 52 bytes.
    EXPECT_EQ(records[1].position - start, 36);
    EXPECT_EQ(file->InitForWriting() - start, 52);
    // Answers without loading.
    EXPECT_EQ(component.GetNumContours(), 2u);
    EXPECT_EQ(component.GetNumPoints(1), 2u);
    EXPECT_FALSE(component.GetIsClosed(1));
    // Asked for the layer as a whole, the answer is false as well, since the second contour is
    // open.
    EXPECT_FALSE(component.GetIsClosed());
    M2DSliceXYArea box;
    component.GetBoundingBox(1, box);
    EXPECT_EQ(box.minX, -7);
    EXPECT_EQ(box.maxY, 8);
    std::int64_t x, y;
    component.GetContourPoint(0, 2, x, y); // any j
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    // Indexes count from 0, so 3 is one past the last point of a three-point contour and 2 is one
    // past the last contour. The bounds have to be checked against the kept counts, because the
    // bytes at such a position may belong to something else in the file.
    EXPECT_THROW(component.GetContourPoint(0, 3, x, y), std::out_of_range);
    EXPECT_THROW(component.GetContourPoint(2, 0, x, y), std::out_of_range);
    EXPECT_THROW(component.GetTypeInfo(2), std::out_of_range);
    // Neither the answers nor the failed index reads may have loaded the layer as a side effect.
    EXPECT_FALSE(component.IsDataValid());

    // Skipping returns from the test at once, so the outside check stands last, after the checks
    // that need no python3.
    if (!HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(ParseWithStruct(RecordFile(file, start, 52), 8, 10), "52 Contours 123456 1 2 3 4 5 6 -7 8 9 -10\n");
}

// Four records go into one file in turn so that the start of each tells where the one before it
// ended. Large means 64 KiB or more here; only such a record is filled up to the next multiple of
// 4096.
TEST(SliceComponents, LargeContourRecordsEndOnAPageAndSmallRecordsFollowAsTheyAre)
{
    FilePtr file(new M2DSliceTempFile());
    M2DSlice vectors(-3);
    vectors.GetVectorsUpdate()->AddNewBlock()->emplace_back(1, 2, 3, 4);
    ASSERT_TRUE(vectors.GetVectorsComponent().ValidateDiskState(file));
    // The tag 'Vectors' has 7 bytes, z takes 4 and one vector 16, together 27. The odd length
    // keeps the following records off page boundaries.
    ASSERT_EQ(file->InitForWriting(), 27);

    // Just below the size from which records are padded: it ends where its bytes do.
    M2DSlice below(5);
    std::vector<Points> expectedBelow;
    AddLargeLayer(*below.GetBorderUpdate(), expectedBelow);
    long long const belowBytes = 12 + 8 * static_cast<long long>(below.GetBorder().GetNumPointsTotal());
    // 60212 bytes stay below the limit of 65536. The assertion guards the premise: if the sizes in
    // AddLargeLayer grew, this layer would no longer test the unpadded case.
    ASSERT_LT(belowBytes, 64 * 1024);
    ASSERT_TRUE(below.GetBorderComponent().ValidateDiskState(file));
    long long const large = file->InitForWriting();
    ASSERT_EQ(large, 27 + belowBytes); // so the large record starts inside a page

    M2DSlice big(7);
    std::vector<Points> expected;
    // Two copies hold 15050 points, so the record has 12 + 8 * 15050 = 120412 bytes and passes the
    // limit.
    AddLargeLayer(*big.GetBorderUpdate(), expected, 2);
    long long const bytes = 12 + 8 * static_cast<long long>(big.GetBorder().GetNumPointsTotal());
    ASSERT_GE(bytes, 64 * 1024);
    ASSERT_TRUE(big.GetBorderComponent().ValidateDiskState(file));
    EXPECT_EQ(big.GetBorderComponent().GetRecordPosition(), large);
    long long const small = file->InitForWriting();
    // Only the end is aligned, not the start. The record begins at 27 + 60212 = 60239 and its
    // bytes end at 180651; the next multiple of 4096 is 184320, which leaves 3669 bytes of
    // filling. The two bounds below ensure that the filling is less than one page and never cuts
    // into the record.
    EXPECT_EQ(small % 4096, 0);
    EXPECT_GE(small, large + bytes);
    EXPECT_LT(small, large + bytes + 4096);
    // The filling has to be zeros, so that the file's contents do not depend on what a buffer held
    // before.
    EXPECT_EQ(RecordBytes(file, large + bytes, small),
              std::vector<char>(std::size_t(small - large - bytes), 0));

    M2DSlice little(9);
    AddContour(*little.GetBorderUpdate(), {{1, 2}, {3, 4}, {5, 6}});
    ASSERT_TRUE(little.GetBorderComponent().ValidateDiskState(file));
    // The small record starts directly on the page boundary left by the large one and gets no
    // filling of its own: 12 + 3 * 8 = 36 bytes.
    EXPECT_EQ(little.GetBorderComponent().GetRecordPosition(), small);
    EXPECT_EQ(file->InitForWriting(), small + 36);
    // The length on disk equals the end of the last record, so no room reserved ahead may remain
    // visible in the file's size.
    EXPECT_EQ(boost::filesystem::file_size(file->GetPath()), static_cast<std::uintmax_t>(small + 36));

    // Read back only after the last record is in place, so a later record that overwrote an
    // earlier one would show here, as would filling taken for points.
    EXPECT_EQ(ContoursOf(big.GetBorder()), expected);
    EXPECT_EQ(ContoursOf(below.GetBorder()), expectedBelow);
    EXPECT_EQ(ContoursOf(little.GetBorder()), (std::vector<Points>{{{1, 2}, {3, 4}, {5, 6}}}));
    EXPECT_EQ(vectors.GetVectors().GetFirstBlock()->at(0), M2DSliceVector(1, 2, 3, 4));
}

TEST(SliceComponents, VectorRecordLayoutAndRoundTrip)
{
    // The negative z also checks that the height is stored as a signed value.
    M2DSlice slice(-3);
    slice.GetVectorsUpdate()->AddNewBlock()->emplace_back(1, 2, 3, 4);
    FilePtr file(new M2DSliceTempFile());
    auto& component = slice.GetVectorsComponent();
    ASSERT_TRUE(component.ValidateDiskState(file));
    long long const start = component.GetRecordPosition();
    EXPECT_EQ(file->InitForWriting() - start, 27);
    std::int64_t a, b, c, d;
    component.GetVector(0, 0, a, b, c, d);
    EXPECT_EQ((std::vector<std::int64_t>{a, b, c, d}), (std::vector<std::int64_t>{1, 2, 3, 4}));
    // The block holds a single vector, so index 1 is already past its end.
    EXPECT_THROW(component.GetVector(0, 1, a, b, c, d), std::out_of_range);
    if (HaveTool("python3"))
        EXPECT_EQ(ParseWithStruct(RecordFile(file, start, 27), 7, 4), "27 Vectors -3 1 2 3 4\n");
    EXPECT_EQ(slice.GetVectors().GetFirstBlock()->at(0), M2DSliceVector(1, 2, 3, 4));
}

TEST(SliceComponents, RandomLayerRoundTripsThroughDiskAndStruct)
{
    // The fixed seed gives the generator the same sequence on each run, so a failure can be
    // repeated.
    std::mt19937_64 random(29);
    // The bounds stay inside the signed 32-bit range, which ends at 2147483647; a wider value
    // would make the layer refuse to go to disk and the test would check something else.
    std::uniform_int_distribution<std::int64_t> coordinate(-2000000000LL, 2000000000LL);
    M2DSlice slice(777);
    std::vector<Points> expected;
    {
        // The guard lives only in this block, so the edit is finished before the extents are read
        // and the layer is written.
        auto guard = slice.GetBorderUpdate();
        for (int c = 0; c < 5; ++c)
        {
            Points points;
            // The five contours get 1, 8, 15, 22 and 29 points, 75 in all, which makes 12 + 75 * 8
            // = 612 bytes. They are too few to reach the size of a padded record, so the parsed
            // length and values match exactly.
            for (int k = 0; k < 1 + c * 7; ++k)
                points.emplace_back(coordinate(random), coordinate(random));
            AddContour(*guard, points, c % 2 == 0)->GetTypeInfo().SetType(e2DSliceVectorTypeBorderDown);
            expected.push_back(points);
        }
    }
    // Taken while the layer is in memory, to be compared with the extent that the component
    // reports after the layer has gone to disk.
    M2DSliceXYArea before = slice.GetXYArea();
    FilePtr file(new M2DSliceTempFile());
    ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(file));
    long long const start = slice.GetBorderComponent().GetRecordPosition();
    long long const end = file->InitForWriting();
    M2DSliceBaseInfoBorder info;
    slice.GetBaseInfoBorder(info);
    EXPECT_TRUE(info.extent == before);
    EXPECT_EQ(ContoursOf(slice.GetBorder()), expected);
    EXPECT_EQ(slice.GetBorder().GetFirstContour()->GetTypeInfo().GetTypeName(), "BorderDown");
    // The record has no place for a point's data pointer, so a reloaded point must start with null
    // and not with what its pool slot held earlier.
    EXPECT_EQ(slice.GetBorder().GetFirstContour()->GetFirstPoint()->data, nullptr);
    if (!HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    std::string text = "Contours 777";
    std::size_t values = 0;
    for (auto const& points : expected)
        for (auto const& [x, y] : points)
            text += " " + std::to_string(x) + " " + std::to_string(y), values += 2;
    // The whole printed line is compared, so the length, the tag, z, the order of the points and
    // their number are checked together.
    EXPECT_EQ(ParseWithStruct(RecordFile(file, start, end - start), 8, int(values)),
              std::to_string(end - start) + " " + text + "\n");
}

TEST(SliceComponents, UnchangedLayerIsNotWrittenTwice)
{
    M2DSlice slice(0);
    AddContour(*slice.GetBorderUpdate(), {{1, 1}, {2, 2}});
    FilePtr file(new M2DSliceTempFile());
    ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(file));
    long long const size = file->InitForWriting();
    {
        // Taking the guard loads the layer again and ends the validity of its disk state, whether
        // or not anything changes. x goes to 5 and back to 1 under the same guard, so only a
        // comparison with the record can tell that nothing is different.
        auto guard = slice.GetBorderUpdate();
        guard->GetFirstContour()->GetFirstPoint()->x = 5;
        guard->GetFirstContour()->GetFirstPoint()->x = 1;
    }
    EXPECT_FALSE(slice.GetBorderComponent().IsDiskStateValid());
    ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(file));
    // The call succeeds by recognising the old record, so the end of the file has not moved.
    EXPECT_EQ(file->InitForWriting(), size);
    // The guard is a temporary that ends with this statement, so the edit is complete before the
    // next call looks at the layer.
    slice.GetBorderUpdate()->GetFirstContour()->GetFirstPoint()->x = 3;
    ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(file));
    // The changed layer goes to the end of the file as a new record, so a rewrite always shows as
    // growth here.
    EXPECT_GT(file->InitForWriting(), size);
}

// Layers of many shapes go out and come back whole: every contour a ring of fresh points in order
// (across pool blocks, empty contours included), through a pending shift, and into a pool that still
// holds the points of a contour taken out of the layer. An untouched layer is then not written again; a
// change in its last point is.
TEST(SliceComponents, LayersOfManyShapesComeBackWhole)
{
    // One shape to try. sizes gives the number of points of each contour in order; shift asks for
    // a translation while the layer is on disk; keepOne takes a contour out of the layer before
    // the others are added and keeps it alive.
    struct Case
    {
        char const* name;
        std::vector<int> sizes;
        bool shift;
        bool keepOne;
    };
    Case const cases[] = {
        {"one short contour", {3}, false, false},
        {"empty contours between others", {0, 5, 0, 2, 0}, false, false},
        {"contours across pool blocks", {73, 1, 146, 300}, false, false},
        {"through a pending shift", {74, 0, 200}, true, false},
        {"pool shared with a contour kept outside", {10, 150}, false, true},
        {"kept contour and a shift", {80, 3}, true, true},
    };
    for (Case const& tc : cases)
    {
        SCOPED_TRACE(tc.name);
        M2DSlice slice(0);
        std::vector<Points> expected;
        std::vector<bool> closed;
        M2DSliceContour* kept = nullptr;
        {
            auto guard = slice.GetBorderUpdate();
            if (tc.keepOne)
            {
                AddContour(*guard, {{7, 7}, {8, 8}, {9, 9}});
                // The contour leaves the layer, but its three points go on occupying the pool that
                // the layer uses, so emptying the layer must not clear that pool as a whole.
                kept = guard->TakeFirstContour();
            }
            for (std::size_t c = 0; c < tc.sizes.size(); ++c)
            {
                Points points;
                for (int k = 0; k < tc.sizes[c]; ++k)
                    points.emplace_back(k * 3 + int(c), -k * 7 + int(c) * 1000);
                AddContour(*guard, points, c % 2 == 0);
                closed.push_back(c % 2 == 0);
                // The shift is added to the expected points only after the layer has received the
                // original ones. In the last case, point 2 of contour 1 goes in as (7, 986) and
                // has to come back as (12, 983).
                if (tc.shift)
                    for (auto& [x, y] : points)
                        x += 5, y -= 3;
                expected.push_back(points);
            }
        }
        // Takes over the contour that the layer gave up. It is declared after the slice, so it is
        // destroyed first.
        std::unique_ptr<M2DSliceContour> keptOwner(kept);
        FilePtr file(new M2DSliceTempFile());
        ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(file));
        if (tc.shift)
        {
            M2DSliceUtilities::TransformationMatrix shift;
            shift.MakeTranslation(5, -3);
            // The layer is only on disk at this moment, so the translation is remembered and
            // applied when the points are read. The record itself keeps the unshifted values.
            slice.GetBorderComponent().Transform(shift);
        }
        M2DSliceContourLayer const& layer = slice.GetBorder();
        EXPECT_EQ(ContoursOf(layer), expected);
        std::uint64_t total = 0;
        std::size_t c = 0;
        for (M2DSliceContour const* contour = layer.GetFirstContour(); contour != nullptr;
             contour = contour->GetNextContour(), ++c)
        {
            EXPECT_EQ(contour->IsClosed(), bool(closed[c]));
            EXPECT_EQ(contour->GetPool(), layer.GetPointPool());
            M2DSliceContourPoint const* p = contour->GetFirstPoint();
            // A contour without points has a null first point and no ring, so the loop below must
            // be bounded by the count and not by a search for the start.
            EXPECT_EQ(p == nullptr, contour->GetNumPoints() == 0);
            for (std::uint64_t k = 0; k < contour->GetNumPoints(); ++k, p = p->next)
            {
                // Checks the link back from the following point. For the last point the following
                // one is the first, so the closing link of the ring is covered too.
                EXPECT_EQ(p->next->prev, p);
                EXPECT_EQ(p->data, nullptr);
                EXPECT_EQ(p->value, 0);
                EXPECT_FALSE(p->free);
            }
            // After as many steps as there are points the walk is back at the start; for an empty
            // contour both sides are null.
            EXPECT_EQ(p, contour->GetFirstPoint()); // the ring closes after its last point
            total += contour->GetNumPoints();
        }
        // Counts points that are still taken in the pool. With the kept contour next to 10 and 150
        // points the count must be 10 + 150 + 3 = 163; a higher number would mean that points of
        // the layer's earlier stay in memory were never given back.
        EXPECT_EQ(layer.GetPointPool()->GetLiveCount(), total + (kept != nullptr ? kept->GetNumPoints() : 0));
        // The kept points must still hold their values, and without the shift, because the contour
        // no longer belongs to the transformed layer.
        if (kept != nullptr)
            EXPECT_EQ(PointsOf(*kept), (Points{{7, 7}, {8, 8}, {9, 9}}));

        long long const size = file->InitForWriting();
        // The returned guard is dropped at once, which is enough to make the component compare the
        // layer with its record. In the shifted cases the record still holds the old coordinates,
        // so the comparison has to go through the translation.
        slice.GetBorderUpdate(); // touched, not changed
        ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(file));
        EXPECT_EQ(file->InitForWriting(), size);
        // A last contour without points has no coordinate to change, so its closed flag is flipped
        // instead. Either way the difference sits at the very end, where a comparison that stopped
        // early would miss it.
        if (tc.sizes.back() > 0)
            slice.GetBorderUpdate()->GetLastContour()->GetLastPoint()->y += 1;
        else
            slice.GetBorderUpdate()->GetLastContour()->SetClosed(!closed.back());
        ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(file));
        EXPECT_GT(file->InitForWriting(), size);
    }
}

// A large layer goes out and comes back whole with one thread and with several: the same record bytes,
// the same points in the same order, flags and types; touched but unchanged it is not written again,
// and a change in any one of its contours (whichever thread compares it) is found and written.
TEST(SliceComponents, LargeLayersComeBackWholeOnAnyNumberOfThreads)
{
    for (int copies : {1, 3})
    {
        SCOPED_TRACE("copies " + std::to_string(copies));
        // Lives outside the loop over thread counts, so the record written with one thread is the
        // measure for 2, 4 and 16.
        std::vector<char> firstRecord;
        for (unsigned long threads : {1ul, 2ul, 4ul, 16ul})
        {
            SCOPED_TRACE("threads " + std::to_string(threads));
            // Set up before the slice exists and in force until the end of this round, so that
            // writing, comparing and reading run under the same setting.
            TrevTest::ThreadSettings limit(threads);
            M2DSlice slice(7);
            std::vector<Points> expected;
            AddLargeLayer(*slice.GetBorderUpdate(), expected, copies);
            std::vector<ContourFlags> const flags = FlagsOf(slice.GetBorder());
            FilePtr file(new M2DSliceTempFile());
            long long const start = file->InitForWriting();
            ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(file));
            long long const end = file->InitForWriting();
            // Includes any zeros that fill the record up to a page, as happens with three copies:
            // 12 + 8 * 22575 = 180612 bytes end at 184320.
            std::vector<char> const record = RecordBytes(file, start, end);
            if (firstRecord.empty())
                firstRecord = record;
            EXPECT_EQ(record, firstRecord);
            M2DSliceXYArea box;
            // Contour 5 has 650 points, so its largest x belongs to point 649. The layer is on
            // disk here, and the extent comes from what was gathered during the write.
            slice.GetBorderComponent().GetBoundingBox(5, box);
            EXPECT_EQ(box.minX, 500000 - 700000);
            EXPECT_EQ(box.maxX, 500000 + 649 * 13 - 700000);

            EXPECT_EQ(ContoursOf(slice.GetBorder()), expected);
            EXPECT_EQ(FlagsOf(slice.GetBorder()), flags);
            M2DSliceContourLayer const& layer = slice.GetBorder();
            for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
            {
                M2DSliceContourPoint const* p = c->GetFirstPoint();
                // The points may have been linked by different threads, so the links at the seams
                // between their shares need checking in both directions.
                for (std::uint64_t k = 0; k < c->GetNumPoints(); ++k, p = p->next)
                    ASSERT_EQ(p->next->prev, p);
            }

            slice.GetBorderUpdate(); // touched, not changed: the record still holds it
            ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(file));
            EXPECT_EQ(file->InitForWriting(), end);
            EXPECT_EQ(ContoursOf(slice.GetBorder()), expected);

            // The first contour, one from the middle and the last one: 0, 9 and 19 for one copy,
            // or 59 for three. They have 500, 610 and 640 points, so the third point changed below
            // exists.
            for (std::size_t changed : {std::size_t(0), std::size_t(9), std::size_t(20 * copies - 1)})
            {
                SCOPED_TRACE("changed contour " + std::to_string(changed));
                // Measured anew for each change, because the round before has already added a
                // record of its own.
                long long const before = file->InitForWriting();
                {
                    auto guard = slice.GetBorderUpdate();
                    M2DSliceContour* c = guard->GetFirstContour();
                    for (std::size_t i = 0; i < changed; ++i)
                        c = c->GetNextContour();
                    c->GetFirstPoint()->next->next->x += 1;
                    // The expected points are carried along from change to change, so the later
                    // rounds also check that earlier edits survived their rewrites.
                    expected[changed][2].first += 1;
                }
                ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(file));
                EXPECT_GT(file->InitForWriting(), before);
                EXPECT_EQ(ContoursOf(slice.GetBorder()), expected);
            }
        }
    }
}

// A coordinate outside 32 bits in a late contour of a large layer fails the write with nothing written
// and the layer in memory as it was, on any number of threads.
TEST(SliceComponents, WideCoordinateInALateContourWritesNothing)
{
    for (unsigned long threads : {1ul, 4ul})
    {
        SCOPED_TRACE("threads " + std::to_string(threads));
        TrevTest::ThreadSettings limit(threads);
        M2DSlice slice(0);
        std::vector<Points> expected;
        AddLargeLayer(*slice.GetBorderUpdate(), expected);
        // -5000000000 lies below the smallest 32-bit value, -2147483648. The contours before it
        // are fine, so the failure comes up only after most of the layer has been looked at, and
        // it must still prevent the write as a whole.
        slice.GetBorderUpdate()->GetLastContour()->GetLastPoint()->y = -5000000000LL;
        expected.back().back().second = -5000000000LL;
        FilePtr file(new M2DSliceTempFile());
        long long const size = file->InitForWriting();
        EXPECT_FALSE(slice.GetBorderComponent().ValidateDiskState(file));
        EXPECT_EQ(file->InitForWriting(), size);
        EXPECT_TRUE(slice.GetBorderComponent().IsDataValid());
        // The refused write leaves no record to rely on, so the memory copy is the only one and
        // must not be released.
        EXPECT_FALSE(slice.GetBorderComponent().IsDiskStateValid());
        EXPECT_EQ(ContoursOf(slice.GetBorder()), expected);
    }
}

// A large layer's record cut short: reading it back throws and leaves the layer empty, and a touched
// layer whose record cannot be read any more is written again, on any number of threads.
TEST(SliceComponents, ShortLargeRecordLeavesTheLayerEmpty)
{
    for (unsigned long threads : {1ul, 4ul})
    {
        SCOPED_TRACE("threads " + std::to_string(threads));
        TrevTest::ThreadSettings limit(threads);
        // The cut record is met in two ways: by a layer that has to be read from it, and by one
        // that is already in memory and is only compared with it.
        for (bool loaded : {false, true})
        {
            SCOPED_TRACE(loaded ? "compared with the record" : "read back");
            M2DSlice slice(0);
            std::vector<Points> expected;
            AddLargeLayer(*slice.GetBorderUpdate(), expected);
            FilePtr file(new M2DSliceTempFile());
            ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(file));
            if (loaded)
                slice.GetBorderUpdate(); // back in memory and touched
            file->GetFile().FLUSH();
            // At most 20 files stay open, so making 20 more closes this one as the least recently
            // used. While it stayed open, the later read might be served without going through a
            // reopened file. The vector keeps them alive.
            std::vector<FilePtr> others; // push the file out of the open set so that it is reopened
            for (int i = 0; i < 20; ++i)
                others.emplace_back(new M2DSliceTempFile());
            ASSERT_FALSE(file->IsOpen());
            // Leaves 9000 values, which is 4500 points. The contours up to number 12 need 4468 of
            // them, so the cut falls 32 points into contour 13, and the contours before it could
            // still be read whole.
            boost::filesystem::resize_file(file->GetPath(), 12 + 4 * 9000); // within a late contour
            if (!loaded)
            {
                // Taken directly before the read, after the extra files exist, so the comparison
                // below sees only the effect of the failed read.
                std::size_t const blocksBefore = MMemoryPool::GetGlobalSharedMemoryBlockPool().BlocksInUse();
                EXPECT_THROW(slice.GetBorder(), std::runtime_error);
                EXPECT_FALSE(slice.GetBorderComponent().IsDataValid());
                // GetData hands out the layer as it stands. GetBorder would try to read the record
                // again and throw once more.
                M2DSliceContourLayer const& layer = slice.GetBorderComponent().GetData();
                EXPECT_EQ(layer.GetNumContours(), 0u);
                // Nothing of the failed read stays taken: neither points made nor room taken for them.
                ASSERT_TRUE(layer.GetPointPool());
                EXPECT_EQ(layer.GetPointPool()->GetLiveCount(), 0u);
                EXPECT_EQ(layer.GetPointPool()->GetNumBlocks(), 0u);
                EXPECT_EQ(MMemoryPool::GetGlobalSharedMemoryBlockPool().BlocksInUse(), blocksBefore);
                continue;
            }
            // The layer in memory is complete, so an unreadable old record only means that nothing
            // can be recognised as unchanged. The layer is then written in full to the file given
            // now.
            FilePtr next(new M2DSliceTempFile());
            long long const size = next->InitForWriting();
            ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(next));
            EXPECT_GT(next->InitForWriting(), size);
            EXPECT_EQ(ContoursOf(slice.GetBorder()), expected);
        }
    }
}

TEST(SliceComponents, PendingTransformationsApplyToReadsAndExtents)
{
    M2DSlice slice(0);
    AddContour(*slice.GetBorderUpdate(), {{10, 10}, {20, 20}});
    slice.GetPointsUpdate()->AddNewBlock()->push_back({1, 1});
    FilePtr file(new M2DSliceTempFile());
    ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(file));
    ASSERT_TRUE(slice.GetPointsComponent().ValidateDiskState(file));
    M2DSliceUtilities::TransformationMatrix shift;
    // The halves show how results are rounded: (10, 10) becomes (10.5, -90.5) and is reported as
    // (10, -90). Both signs are cut toward zero; rounding down would give -91.
    shift.MakeTranslation(0.5, -100.5);
    slice.GetBorderComponent().Transform(shift);
    slice.GetPointsComponent().Transform(shift);
    M2DSliceXYArea box;
    slice.GetBorderComponent().GetBoundingBox(0, box);
    EXPECT_EQ(box.minX, 10);
    EXPECT_EQ(box.minY, -90);
    EXPECT_EQ(box.maxY, -80);
    // The slice's area covers its layers together, and the point layer reaches lower than the
    // border, whose smallest y is -90.
    EXPECT_EQ(slice.GetXYArea().minY, -99); // the point (1, 1) becomes (1, -99.5), truncated
    EXPECT_EQ(ContoursOf(slice.GetBorder()), (std::vector<Points>{{{10, -90}, {20, -80}}}));
    std::int64_t x, y;
    // Reading one point by index has to apply the same translation and rounding as loading the
    // layer.
    slice.GetPointsComponent().GetPoint(0, 0, x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, -99);
}

// A large layer transformed while on disk comes back through the transformation, on any number of
// threads, and its kept extents follow.
TEST(SliceComponents, LargeLayersComeBackThroughPendingTransformations)
{
    for (unsigned long threads : {1ul, 4ul})
    {
        SCOPED_TRACE("threads " + std::to_string(threads));
        TrevTest::ThreadSettings limit(threads);
        M2DSlice slice(0);
        std::vector<Points> expected;
        AddLargeLayer(*slice.GetBorderUpdate(), expected);
        FilePtr file(new M2DSliceTempFile());
        ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(file));
        M2DSliceUtilities::TransformationMatrix shift;
        // Whole-number shifts make the results exact, so the expected points can be moved with
        // integer arithmetic and no rounding enters the comparison.
        shift.MakeTranslation(3.0, -20.0);
        slice.GetBorderComponent().Transform(shift);
        for (Points& points : expected)
            for (auto& [x, y] : points)
                x += 3, y -= 20;
        EXPECT_EQ(ContoursOf(slice.GetBorder()), expected);
        M2DSliceXYArea box;
        slice.GetBorderComponent().GetBoundingBox(5, box);
        // -200000 before the shift, so -199997 after it: the extent kept for the contour has to
        // move along with its points.
        EXPECT_EQ(box.minX, 500000 - 700000 + 3);
    }
}

TEST(SliceComponents, TypeEditsOnDiskReachTheReloadedLayer)
{
    M2DSlice slice(0);
    AddContour(*slice.GetBorderUpdate(), {{1, 1}});
    FilePtr file(new M2DSliceTempFile());
    ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(file));
    // The record has no bytes for types or the outer flag, so these edits change only what the
    // component keeps in memory. They must be carried into the contours when the layer is built
    // again.
    slice.GetBorderComponent().GetTypeInfo(0).SetType(e2DSliceVectorTypeHatchingBorder);
    slice.GetBorderComponent().SetIsOuter(0, false);
    EXPECT_EQ(slice.GetBorder().GetFirstContour()->GetTypeInfo().GetTypeName(), "HatchingBorder");
    EXPECT_FALSE(slice.GetBorder().GetFirstContour()->IsOuter());
}

// A vector layer on disk answers its counts, types and extents without being loaded; type edits made
// while it is there reach the reloaded blocks, and with the layer in memory and on disk an edit keeps both
// copies in step.
TEST(SliceComponents, VectorBlocksOnDiskAnswerWithoutLoadingAndTakeTypeEdits)
{
    M2DSlice slice(0);
    {
        auto guard = slice.GetVectorsUpdate();
        M2DSliceVectorBlock* hatch = guard->AddNewBlock();
        hatch->GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
        hatch->emplace_back(1, 2, 3, 4);
        hatch->emplace_back(10, 20, 30, 40);
        M2DSliceVectorBlock* border = guard->AddNewBlock();
        border->GetTypeInfo().SetType(e2DSliceVectorTypeBorder);
        border->emplace_back(-5, -6, 7, 8);
    }
    FilePtr file(new M2DSliceTempFile());
    M2DSliceComponentVectors& component = slice.GetVectorsComponent();
    ASSERT_TRUE(component.ValidateDiskState(file));
    // The reads go through a const reference, so they can use only const members and cannot count
    // as edits.
    M2DSliceComponentVectors const& constant = component;
    EXPECT_EQ(constant.GetNumVectorBlocks(), 2u);
    EXPECT_EQ(constant.GetNumVectors(0), 2u);
    EXPECT_EQ(constant.GetTypeInfo(1).GetTypeName(), "Border");
    M2DSliceXYArea box;
    constant.GetBoundingBox(0, box);
    // The block's extent is the union of its vectors (1, 2)-(10, 20)-style corners taken over both
    // ends: the smallest values come from the first vector and the largest from the second.
    EXPECT_EQ((std::vector<std::int64_t>{box.minX, box.minY, box.maxX, box.maxY}),
              (std::vector<std::int64_t>{1, 2, 30, 40}));
    M2DSliceBaseInfoVectorBlock one;
    constant.GetBaseInfo(1, one);
    EXPECT_EQ(one.numVectors, 1u);
    EXPECT_EQ(one.typeInfo.GetTypeName(), "Border");
    EXPECT_EQ(one.extent.minX, -5);
    M2DSliceBaseInfoVectors all;
    constant.GetBaseInfo(all);
    ASSERT_EQ(all.blocks.size(), 2u);
    // The second block supplies the lower corner (-5, -6) and the first the upper corner (30, 40),
    // so neither block's extent alone would pass.
    EXPECT_EQ((std::vector<std::int64_t>{all.extent.minX, all.extent.minY, all.extent.maxX, all.extent.maxY}),
              (std::vector<std::int64_t>{-5, -6, 30, 40}));
    EXPECT_FALSE(component.IsDataValid()); // nothing above loaded the layer

    // Two routes for an edit are tried while the layer is on disk: through the reference that
    // GetTypeInfo returns, and through SetTypeInfo.
    component.GetTypeInfo(0).SetType(e2DSliceVectorTypeHatchingUp);
    M2DSliceVectorTypeInfo down(e2DSliceVectorTypeBorderDown);
    component.SetTypeInfo(1, down);
    M2DSliceVectorBlock const* first = slice.GetVectors().GetFirstBlock();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->GetTypeInfo().GetTypeName(), "HatchingUp");
    EXPECT_EQ(first->next->GetTypeInfo().GetTypeName(), "BorderDown");
    EXPECT_EQ(first->at(1), M2DSliceVector(10, 20, 30, 40));

    // Loading through the const getter leaves the record valid, so the layer now exists in both
    // places. This is the starting point that the next edit needs.
    ASSERT_TRUE(component.IsDataValid());
    ASSERT_TRUE(component.IsDiskStateValid());
    // The edit must reach the block in memory as well as the kept description. It touches no
    // coordinate, so the record remains valid and needs no rewrite.
    component.SetTypeInfo(0, down);
    EXPECT_EQ(slice.GetVectors().GetFirstBlock()->GetTypeInfo().GetTypeName(), "BorderDown");
    EXPECT_EQ(constant.GetTypeInfo(0).GetTypeName(), "BorderDown");
    EXPECT_TRUE(component.IsDiskStateValid());
}

// A vector or point layer brought back unchanged (or changed and changed back) is not written again; a
// changed one is.
TEST(SliceComponents, UnchangedBlockLayersAreNotWrittenTwice)
{
    for (bool vectors : {true, false})
    {
        SCOPED_TRACE(vectors ? "vectors" : "points");
        M2DSlice slice(0);
        if (vectors)
            slice.GetVectorsUpdate()->AddNewBlock()->emplace_back(1, 2, 3, 4);
        else
            slice.GetPointsUpdate()->AddNewBlock()->push_back({1, 2});
        // Both lambdas choose the layer by the loop's flag, so the same steps run for vectors and
        // for points. They capture by reference and must not outlive this round.
        auto go = [&](FilePtr& f) {
            return vectors ? slice.GetVectorsComponent().ValidateDiskState(f)
                           : slice.GetPointsComponent().ValidateDiskState(f);
        };
        // Each call takes its own guard, so the layer is brought back into memory if needed and
        // the edit ends before the call returns.
        auto setX = [&](std::int64_t x) {
            if (vectors)
                slice.GetVectorsUpdate()->GetFirstBlock()->at(0) = M2DSliceVector(x, 2, 3, 4);
            else
                (*slice.GetPointsUpdate()->GetFirstBlock())[0].x = x;
        };
        FilePtr file(new M2DSliceTempFile());
        ASSERT_TRUE(go(file));
        long long const size = file->InitForWriting();
        setX(5); // loads the layer, then changes it back
        setX(1);
        ASSERT_TRUE(go(file));
        EXPECT_EQ(file->InitForWriting(), size);
        setX(7);
        ASSERT_TRUE(go(file));
        EXPECT_GT(file->InitForWriting(), size);
    }
}

// A layer whose record no longer matches it is written again, whatever changed: an element less, an item
// more, a flag, a type or a single coordinate. A layer changed back to its record, through a pending
// transformation, is not.
TEST(SliceComponents, ChangedLayersAreWrittenAgain)
{
    using Contours = std::vector<Points>;
    struct ContourRow
    {
        char const* what;
        std::function<void(M2DSliceContourLayer&)> change;
    };
    // Each row makes one kind of difference on its own. In the first row the contour that remains
    // equals the first one of the record, so only the count gives the change away; the rows on
    // flags and the type leave the coordinates alone, so comparing bytes would not be enough.
    ContourRow const contourRows[] = {
        {"a contour less",
         [](M2DSliceContourLayer& l) {
             l.Clear();
             AddContour(l, {{1, 1}, {2, 2}});
         }},
        {"outer flag",
         [](M2DSliceContourLayer& l) { l.GetFirstContour()->SetOuter(!l.GetFirstContour()->IsOuter()); }},
        {"closed flag",
         [](M2DSliceContourLayer& l) { l.GetFirstContour()->SetClosed(!l.GetFirstContour()->IsClosed()); }},
        {"a y", [](M2DSliceContourLayer& l) { l.GetFirstContour()->GetFirstPoint()->y = 9; }},
        {"a type",
         [](M2DSliceContourLayer& l) {
             l.GetFirstContour()->GetTypeInfo().SetType(e2DSliceVectorTypeHatchingUpBorder);
         }},
    };
    for (ContourRow const& r : contourRows)
    {
        SCOPED_TRACE(r.what);
        M2DSlice slice(0);
        AddContour(*slice.GetBorderUpdate(), {{1, 1}, {2, 2}});
        AddContour(*slice.GetBorderUpdate(), {{3, 3}, {4, 4}});
        FilePtr file(new M2DSliceTempFile());
        ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(file));
        long long const size = file->InitForWriting();
        // The guard is a temporary that lasts until the change has run, and it is gone before the
        // layer is compared.
        r.change(*slice.GetBorderUpdate());
        ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(file));
        EXPECT_GT(file->InitForWriting(), size);
    }
    struct VectorRow
    {
        char const* what;
        std::function<void(M2DSliceVectorLayer&)> change;
    };
    // The same idea for vectors: one block fewer with the rest equal, one vector more at the end
    // of a block, and a single differing coordinate.
    VectorRow const vectorRows[] = {
        {"a block less",
         [](M2DSliceVectorLayer& l) {
             l.Clear();
             l.AddNewBlock()->emplace_back(1, 2, 3, 4);
         }},
        {"a vector more", [](M2DSliceVectorLayer& l) { l.GetFirstBlock()->emplace_back(5, 6, 7, 8); }},
        {"a y", [](M2DSliceVectorLayer& l) { l.GetFirstBlock()->at(0) = M2DSliceVector(1, 9, 3, 4); }},
    };
    for (VectorRow const& r : vectorRows)
    {
        SCOPED_TRACE(r.what);
        M2DSlice slice(0);
        slice.GetVectorsUpdate()->AddNewBlock()->emplace_back(1, 2, 3, 4);
        slice.GetVectorsUpdate()->AddNewBlock()->emplace_back(5, 6, 7, 8);
        FilePtr file(new M2DSliceTempFile());
        ASSERT_TRUE(slice.GetVectorsComponent().ValidateDiskState(file));
        long long const size = file->InitForWriting();
        r.change(*slice.GetVectorsUpdate());
        ASSERT_TRUE(slice.GetVectorsComponent().ValidateDiskState(file));
        EXPECT_GT(file->InitForWriting(), size);
    }
    {
        SCOPED_TRACE("changed back through a pending shift");
        M2DSlice slice(0);
        slice.GetVectorsUpdate()->AddNewBlock()->emplace_back(1, 2, 3, 4);
        FilePtr file(new M2DSliceTempFile());
        ASSERT_TRUE(slice.GetVectorsComponent().ValidateDiskState(file));
        M2DSliceUtilities::TransformationMatrix shift;
        shift.MakeTranslation(10, 0);
        slice.GetVectorsComponent().Transform(shift);
        long long const size = file->InitForWriting();
        slice.GetVectorsUpdate()->GetFirstBlock()->at(0) = M2DSliceVector(0, 0, 0, 0);
        // The record holds (1, 2, 3, 4) and the pending shift adds 10 to x, so (11, 2, 13, 4) is
        // the layer's unchanged state. Compared with the raw record it would look different and be
        // written for nothing.
        slice.GetVectorsUpdate()->GetFirstBlock()->at(0) = M2DSliceVector(11, 2, 13, 4);
        ASSERT_TRUE(slice.GetVectorsComponent().ValidateDiskState(file));
        EXPECT_EQ(file->InitForWriting(), size);
    }
}

TEST(SliceComponents, IndexReadsSeeEditsThroughGuards)
{
    M2DSlice slice(0);
    AddContour(*slice.GetBorderUpdate(), {{1, 1}, {2, 2}});
    EXPECT_EQ(slice.GetBorderComponent().GetNumPoints(0), 2u);
    std::int64_t x, y;
    slice.GetBorderComponent().GetContourPoint(0, 1, x, y);
    EXPECT_EQ(x, 2);
    // Added after an index read has already been answered, so anything the component remembers
    // from that lookup must not hide the new contour.
    AddContour(*slice.GetBorderUpdate(), {{5, 5}, {6, 6}, {7, 7}});
    EXPECT_EQ(slice.GetBorderComponent().GetNumPoints(1), 3u);
    slice.GetBorderComponent().GetContourPoint(1, 0, x, y);
    slice.GetBorderComponent().GetContourPoint(1, 1, x, y);
    slice.GetBorderComponent().GetContourPoint(1, 2, x, y);
    EXPECT_EQ(x, 7);
    // After going through the points in order the read steps back to the first, so a position
    // remembered for the next point must not be taken for the one asked for.
    slice.GetBorderComponent().GetContourPoint(1, 0, x, y);
    EXPECT_EQ(x, 5);
}

TEST(SliceComponents, WideCoordinatesStayInMemory)
{
    M2DSlice slice(0);
    // 5000000000 is above 2147483647, the largest value a 32-bit field can hold. The contour has
    // the wide value in x and the vector has it in its last coordinate.
    AddContour(*slice.GetBorderUpdate(), {{5000000000LL, 1}});
    slice.GetVectorsUpdate()->AddNewBlock()->emplace_back(1, 2, 3, -5000000000LL);
    FilePtr file(new M2DSliceTempFile());
    long long const size = file->InitForWriting();
    EXPECT_FALSE(slice.GetBorderComponent().ValidateDiskState(file));
    EXPECT_FALSE(slice.GetVectorsComponent().ValidateDiskState(file));
    // Equal positions mean that the refusal comes before any byte is written, so no partial record
    // is left for the next one to follow.
    EXPECT_EQ(file->InitForWriting(), size); // nothing of either record was written
    EXPECT_TRUE(slice.GetBorderComponent().IsDataValid());
    EXPECT_TRUE(slice.GetVectorsComponent().IsDataValid());
    EXPECT_EQ(slice.GetBorder().GetFirstContour()->GetFirstPoint()->x, 5000000000LL);
    EXPECT_EQ(slice.GetVectors().GetFirstBlock()->at(0).y2, -5000000000LL);
}

// A write the file refuses (here: past the process's file-size limit) keeps each kind of layer in
// memory, unchanged, and reports false.
TEST(SliceComponents, FailedWriteKeepsTheLayerInMemory)
{
    M2DSlice slice(0);
    Points points;
    // 2000 points need 12 + 16000 bytes, well over the limit of 4096 set below; the 1000 vectors
    // need 16011 bytes for the same reason.
    for (int k = 0; k < 2000; ++k)
        points.emplace_back(k, -k);
    AddContour(*slice.GetBorderUpdate(), points);
    auto* block = slice.GetVectorsUpdate()->AddNewBlock();
    auto* pointBlock = slice.GetPointsUpdate()->AddNewBlock();
    for (int k = 0; k < 1000; ++k)
    {
        block->emplace_back(k, k, -k, -k);
        pointBlock->push_back({k, 2 * k});
    }
    FilePtr file(new M2DSliceTempFile());
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 4096;
    // Passing the limit raises SIGXFSZ, which by default ends the process. With the signal ignored
    // the write fails with an error that the component can report.
    auto const handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The results are stored and checked later, so that no test output is written while the small
    // limit is in force, which applies to the whole process.
    bool const border = slice.GetBorderComponent().ValidateDiskState(file);
    bool const vectors = slice.GetVectorsComponent().ValidateDiskState(file);
    bool const pointsOut = slice.GetPointsComponent().ValidateDiskState(file);
    // The limit goes back before the signal handler does, so there is no moment in which an
    // oversized write could end the process.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(border);
    EXPECT_FALSE(vectors);
    EXPECT_FALSE(pointsOut);
    EXPECT_TRUE(slice.GetBorderComponent().IsDataValid());
    EXPECT_FALSE(slice.GetBorderComponent().IsDiskStateValid());
    EXPECT_EQ(ContoursOf(slice.GetBorder()), std::vector<Points>{points});
    EXPECT_EQ(slice.GetVectors().GetFirstBlock()->size(), 1000u);
    EXPECT_EQ((*slice.GetPoints().GetFirstBlock())[999].y, 1998);
}

TEST(SliceComponents, ShortRecordThrowsInsteadOfGivingAPartialLayer)
{
    M2DSlice slice(0);
    AddContour(*slice.GetBorderUpdate(), {{1, 1}, {2, 2}, {3, 3}});
    FilePtr file(new M2DSliceTempFile());
    ASSERT_TRUE(slice.GetBorderComponent().ValidateDiskState(file));
    file->GetFile().FLUSH();
    std::vector<FilePtr> others; // push the file out of the open set so that it is reopened
    for (int i = 0; i < 20; ++i)
        others.emplace_back(new M2DSliceTempFile());
    ASSERT_FALSE(file->IsOpen());
    // The full record has 12 + 3 * 8 = 36 bytes. 20 bytes leave the tag, z and exactly one whole
    // point, so the read could deliver something but has to throw.
    boost::filesystem::resize_file(file->GetPath(), 20);
    EXPECT_THROW(slice.GetBorder(), std::runtime_error);
    EXPECT_FALSE(slice.GetBorderComponent().IsDataValid());
    // The one readable point must not be left behind as part of a layer.
    EXPECT_EQ(slice.GetBorderComponent().GetData().GetNumContours(), 0u);
}

TEST(SliceComponents, PushIntoTheDiskCache)
{
    M2DSlice slice(0);
    FilePtr file(new M2DSliceTempFile());
    auto& contours = slice.GetBorderComponent();
    // From this call on, pushed contours go to the file and not into a layer in memory, so it has
    // to come before the first push. PushContour returns the new contour's index, and the points
    // that follow belong to that contour.
    contours.InitForOnDiskCaching(file);
    EXPECT_EQ(contours.PushContour(), 0u);
    contours.PushContourPoint(1, 5);
    contours.PushContourPoint(-3, 2);
    contours.PushContourPoint(4, 4);
    contours.SetIsClosed(0, false);
    M2DSliceBaseInfoContour info;
    contours.GetBaseInfo(0, info);
    EXPECT_EQ(info.numPoints, 3u);
    // The extent grows with the pushed points: -3 comes from the second and 5 from the first.
    EXPECT_EQ(info.extent.minX, -3);
    EXPECT_EQ(info.extent.maxY, 5);
    auto& vectors = slice.GetVectorsComponent();
    // This component was never started for disk caching, so the same kind of calls builds the
    // layer in memory.
    vectors.PushVectorBlock(); // in memory
    vectors.PushVector(1, 2, 3, 4);
    EXPECT_EQ(vectors.GetNumVectors(0), 1u);
    // A block pushed after the blocks were looked up by index is found by its index too.
    EXPECT_EQ(vectors.PushVectorBlock(), 1u);
    vectors.PushVector(5, 6, 7, 8);
    ASSERT_EQ(vectors.GetNumVectorBlocks(), 2u);
    ASSERT_EQ(vectors.GetNumVectors(1), 1u);
    std::int64_t x1, y1, x2, y2;
    vectors.GetVector(1, 0, x1, y1, x2, y2);
    EXPECT_EQ(x1, 5);
    EXPECT_EQ(y2, 8);
    EXPECT_EQ(ContoursOf(slice.GetBorder()), (std::vector<Points>{{{1, 5}, {-3, 2}, {4, 4}}}));
    EXPECT_FALSE(slice.GetBorder().GetFirstContour()->IsClosed());
    // Points pushed into the disk cache grow their block's extent; a second start forgets the first.
    auto& points = slice.GetPointsComponent();
    points.InitForOnDiskCaching(file);
    EXPECT_EQ(points.PushPointBlock(), 0u);
    points.PushPoint(7, -1);
    points.PushPoint(-2, 6);
    M2DSliceBaseInfoPointBlock block;
    points.GetBaseInfo(0, block);
    EXPECT_EQ(block.extent.minX, -2);
    EXPECT_EQ(block.extent.maxX, 7);
    EXPECT_EQ(block.extent.minY, -1);
    EXPECT_EQ(block.extent.maxY, 6);
    // Starting again discards the description of what was pushed before, so block indexes begin at
    // 0 again.
    points.InitForOnDiskCaching(file);
    EXPECT_EQ(points.GetNumPointBlocks(), 0u);
    EXPECT_EQ(points.PushPointBlock(), 0u);
}

// Contours pushed into one file by two components in turn lie apart in the file; each component reads
// back its own.
TEST(SliceComponents, InterleavedPushedRecordsReadBack)
{
    M2DSlice slice(4);
    FilePtr file(new M2DSliceTempFile());
    auto& border = slice.GetBorderComponent();
    auto& areas = slice.GetAreasComponent();
    // Both components append to the same file, so the position of a contour cannot be worked out
    // from the one before it and has to be kept for each.
    border.InitForOnDiskCaching(file);
    areas.InitForOnDiskCaching(file);
    border.PushContour();
    border.PushContourPoint(1, 1);
    border.PushContourPoint(2, 2);
    areas.PushContour();
    areas.PushContourPoint(7, 7);
    // The contour without points has no bytes in the file, but it keeps its place in the order;
    // dropping it would turn the third contour into the second.
    border.PushContour(); // empty
    border.PushContour();
    border.PushContourPoint(3, 3);
    areas.PushContour();
    areas.PushContourPoint(8, 8);
    // The bytes of the first area contour lie between the first and third border contours. Reading
    // the border as one continuous run would return (7, 7) in place of (3, 3).
    EXPECT_EQ(ContoursOf(slice.GetBorder()), (std::vector<Points>{{{1, 1}, {2, 2}}, {}, {{3, 3}}}));
    EXPECT_EQ(ContoursOf(slice.GetAreas()), (std::vector<Points>{{{7, 7}}, {{8, 8}}}));
}

TEST(SliceTempFiles, OpenFileLimitAndReopening)
{
    std::vector<FilePtr> files;
    // One more than the limit, so making the last file has to close the first. Closing releases
    // only the handle; the file stays on disk.
    for (int i = 0; i < 21; ++i)
        files.emplace_back(new M2DSliceTempFile());
    EXPECT_LE(M2DSliceTempFile::GetNumOpenFiles(), 20u);
    EXPECT_FALSE(files[0]->IsOpen());
    EXPECT_TRUE(boost::filesystem::exists(files[0]->GetPath()));
    EXPECT_TRUE(files[1]->IsOpen());
    // Preparing to read opens the file again, and to stay within the limit the one used longest
    // ago, now files[1], is closed.
    files[0]->InitForReading(0);
    EXPECT_TRUE(files[0]->IsOpen());
    EXPECT_FALSE(files[1]->IsOpen());
    // Using an open file makes it the newest: the next file closes the one used longest ago.
    files[2]->Open();
    files.emplace_back(new M2DSliceTempFile());
    EXPECT_TRUE(files[2]->IsOpen());
    EXPECT_FALSE(files[3]->IsOpen());
    std::string path = files[0]->GetPath();
    // Drops the last references, and with them the files are removed from disk.
    files.clear();
    EXPECT_FALSE(boost::filesystem::exists(path));
}

// Records follow each other from the file's end, and the file is exactly as long as they are, also while
// room is set aside ahead of them and after the open-file limit closed the file in between.
TEST(SliceTempFiles, RecordsFollowEachOtherAndTheFileEndsWithTheLast)
{
    FilePtr file(new M2DSliceTempFile());
    std::vector<unsigned char> record(80000);
    long long expected = 0;
    for (int i = 0; i < 40; ++i)
    {
        // Halfway through, 20 other files push this one out of the open set. They are gone at the
        // end of the block, but the file stays closed, so the next InitForWriting has to reopen it
        // and go on at the same end.
        if (i == 20)
        {
            std::vector<FilePtr> others;
            for (int k = 0; k < 20; ++k)
                others.emplace_back(new M2DSliceTempFile());
            ASSERT_FALSE(file->IsOpen());
        }
        ASSERT_EQ(file->InitForWriting(), expected);
        // The record is filled with its own number, so misplaced or overwritten bytes can be
        // traced to a record.
        std::fill(record.begin(), record.end(), static_cast<unsigned char>(i));
        ASSERT_EQ(file->GetFile().WRITE(record.data(), static_cast<unsigned long>(record.size())),
                  record.size());
        // The length is read by path below, so the buffered bytes must be out first.
        ASSERT_TRUE(file->GetFile().FLUSH());
        expected += static_cast<long long>(record.size());
        ASSERT_EQ(boost::filesystem::file_size(file->GetPath()), static_cast<std::uintmax_t>(expected));
    }
    // The first and last records, and the two on either side of the forced closing. Record 20, for
    // example, starts at 20 * 80000 = 1600000.
    for (int i : {0, 19, 20, 39})
    {
        file->InitForReading(static_cast<long long>(i) * 80000);
        std::vector<unsigned char> back(record.size());
        ASSERT_EQ(file->GetFile().READ(back.data(), static_cast<unsigned long>(back.size())), back.size());
        EXPECT_EQ(back, std::vector<unsigned char>(record.size(), static_cast<unsigned char>(i))) << i;
    }
}

// A location that exists takes the temporary files made after it; files already made stay where they are.
TEST(SliceTempFiles, FilesMadeAfterADiskCacheLocationIsSetLieUnderIt)
{
    std::string const before = M2DSliceUtilities::GetDiskCacheLocation();
    // Made before the location changes, to show below that it neither moves nor closes.
    FilePtr earlier(new M2DSliceTempFile());
    std::string const folder = TempPath(".cache");
    ASSERT_TRUE(boost::filesystem::create_directories(folder));
    ASSERT_TRUE(M2DSliceUtilities::SetDiskCacheLocation(folder));
    EXPECT_EQ(M2DSliceUtilities::GetDiskCacheLocation(), folder);
    std::string path;
    {
        FilePtr file(new M2DSliceTempFile());
        path = file->GetPath();
        // rfind with position 0 tests for a prefix only. The added slash keeps a neighbouring
        // folder whose name merely begins the same from matching.
        EXPECT_EQ(path.rfind(folder + "/", 0), 0u) << path;
        EXPECT_EQ(file->InitForWriting(), 0);
        ASSERT_EQ(file->GetFile().WRITE("abc", 3), 3u);
        file->InitForReading(0);
        EXPECT_TRUE(boost::filesystem::exists(path));
    }
    EXPECT_FALSE(boost::filesystem::exists(path)) << "the last holder removes the file";
    EXPECT_EQ(earlier->GetPath().rfind(folder + "/", 0), std::string::npos);
    EXPECT_TRUE(earlier->IsOpen());
    // An empty location cannot be set again; the default root is where it leads.
    ASSERT_TRUE(M2DSliceUtilities::SetDiskCacheLocation(
        before.empty() ? TrevSDK::FileIO::FileSystem::GetDefaultRoot() : before));
    boost::system::error_code ignored;
    // The overload with an error code does not throw, so a failed cleanup does not fail the test.
    boost::filesystem::remove_all(folder, ignored);
}

TEST(SliceTempFiles, DiskCacheLocationAndSharedFile)
{
    std::string before = M2DSliceUtilities::GetDiskCacheLocation();
    // A location that does not exist is refused and the previous one stays in force, so a caller
    // can go on after a false result.
    EXPECT_FALSE(M2DSliceUtilities::SetDiskCacheLocation("/does/not/exist/at/all"));
    EXPECT_EQ(M2DSliceUtilities::GetDiskCacheLocation(), before);
    FilePtr first = M2DSliceTempFile::GetInstance();
    // Calls to GetInstance hand out the same file as long as it is within the size limit. After
    // the ten bytes below, a limit of 5 is exceeded and the next call returns another file, while
    // the first stays alive through its own pointer.
    EXPECT_EQ(M2DSliceTempFile::GetInstance(), first);
    first->GetFile().WRITE("0123456789", 10);
    M2DSliceTempFile::SetMaxFileSize(5);
    EXPECT_NE(M2DSliceTempFile::GetInstance(), first);
    // The limit is static and outlives the test, so a large value is set again; with 5 bytes,
    // later users of the shared file would keep being moved to new ones.
    M2DSliceTempFile::SetMaxFileSize(200000000);
}
