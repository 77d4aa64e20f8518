/*
 * Checks the SLC layer format from both sides. The writer tests save a small stack as format 4 and
 * then look at raw bytes at computed offsets, while the reader tests build a file by hand from a
 * header, boundary records and a terminating record and compare the slices that come back.
 * Coordinates in memory are whole numbers, 10000 to the millimetre or 254000 to the inch, and the
 * file holds floats in its own unit. Damaged input goes straight to the format object, header
 * first and then one layer, so that the failing step is known. The last test compares a size
 * estimate with the bytes written.
 */
#include "LayerFormatTestSupport.h"

#include "am/sliceio/M2DSliceIOFactory.h"
#include "am/sliceio/M2DSliceIO_slc.h"

#include <gtest/gtest.h>

namespace
{
constexpr std::size_t TextBytes = 163; // header text of a millimetre file
// After the text come three bytes (CR, LF, 0x1A) and a block of 256 bytes, so the table starts at
// 163 + 3 + 256 = 422.
constexpr std::size_t TableAt = TextBytes + 3 + 256;
// Holds for a table of one entry: a count byte and four floats, which puts the first layer at 422
// + 1 + 16 = 439. The writer tests that use it must therefore write millimetres and extents that
// print at the same width as in the first test.
constexpr std::size_t FirstLayerAt = TableAt + 1 + 16;

// Builds a whole file around `layers`. Its header text is shorter than what the writer produces,
// so TextBytes, TableAt and FirstLayerAt do not apply to it.
std::string SlcFile(std::string const& units, std::string const& layers, unsigned char tableEntries = 0)
{
    std::string b = "-SLCVER 2.0 -UNIT " + units + " -TYPE WEB -EXTENTS 0,0 0,0 0,0 \r\n\x1a";
    b.append(256, '\0');
    b.push_back(char(tableEntries));
    // Each entry is 16 bytes. Entry k starts at height 0.1 * k, so three entries hold 0, 0.1 and
    // 0.2 in their first floats.
    for (unsigned char k = 0; k < tableEntries; ++k)
        for (float v : {0.1f * float(k), 0.1f, 0.0f, 0.0f})
            Append<float>(b, v);
    return b + layers;
}

// One layer: z, the number of boundaries, then for each boundary its vertex count, a second count
// that is zero here, and the x, y pairs. A boundary thus takes 8 bytes plus 8 per vertex, the
// arithmetic behind the offsets in the writer tests.
std::string Record(float z, std::vector<std::vector<std::pair<float, float>>> const& boundaries)
{
    std::string b;
    Append<float>(b, z);
    Append<unsigned>(b, unsigned(boundaries.size()));
    for (auto const& vertices : boundaries)
    {
        Append<unsigned>(b, unsigned(vertices.size()));
        Append<unsigned>(b, 0u);
        for (auto const& v : vertices)
        {
            Append<float>(b, v.first);
            Append<float>(b, v.second);
        }
    }
    return b;
}

// A record whose boundary count is 0xFFFFFFFF ends the layers and is no layer itself. Its z of 9
// lies above the layers used here and must not turn up as a slice.
std::string Terminator()
{
    std::string b;
    Append<float>(b, 9.0f);
    Append<unsigned>(b, 0xFFFFFFFFu);
    return b;
}
} // namespace

TEST(SlcWriter, HeaderTableAndTerminatingRecord)
{
    auto stack = NewStack();
    AddContour(*stack->AddSlicePosition(1000), SquarePoints(0, 0, 10000));
    AddContour(*stack->AddSlicePosition(2000), SquarePoints(0, 0, 10000));
    std::string const path = TrevTest::ScratchPath("table.slc");
    ASSERT_TRUE(WriteStack(4, *stack, path, 1));
    std::string const bytes = ReadAll(path);
    EXPECT_EQ(bytes.substr(0, TextBytes),
              "-SLCVER 2.0 -UNIT MM -TYPE WEB -PACKAGE TREVALIS -EXTENTS 0.00000000000000, 1.00000000000000 "
              "0.00000000000000, 1.00000000000000 0.10000000000000, 0.20000000000000 ");
    EXPECT_EQ(bytes.substr(TextBytes, 3), "\r\n\x1a");
    EXPECT_EQ(bytes[TableAt], 1);
    // The entry begins with the lowest z, 1000 / 10000 = 0.1, followed by the step between the
    // layers, also 0.1.
    EXPECT_FLOAT_EQ(At<float>(bytes, TableAt + 1), 0.1f);
    EXPECT_FLOAT_EQ(At<float>(bytes, TableAt + 5), 0.1f);
    // The last 8 bytes are the terminating record: a z one step above the top layer, 0.2 + 0.1 =
    // 0.3, and the end mark.
    EXPECT_FLOAT_EQ(At<float>(bytes, bytes.size() - 8), 0.3f);
    EXPECT_EQ(At<unsigned>(bytes, bytes.size() - 4), 0xFFFFFFFFu);
}

TEST(SlcWriter, InchFilesSayInch)
{
    auto stack = NewStack();
    AddContour(*stack->AddSlicePosition(2540), SquarePoints(0, 0, 25400));
    std::string const path = TrevTest::ScratchPath("inch.slc");
    M2DSliceContainerIO io(4);
    // 254000 units to the file's unit is what selects inches. The layer at 2540 is stored as 0.01
    // and must come back as exactly 2540, although 0.01 has no exact float.
    ASSERT_TRUE(io.WriteContainer(*stack, path, 254000, 1, nullptr));
    std::string const bytes = ReadAll(path);
    EXPECT_EQ(bytes.rfind("-SLCVER 2.0 -UNIT INCH -TYPE WEB", 0), 0u);
    auto back = ReadStack(4, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetNumSlices(), 1u);
    EXPECT_EQ(back->GetSliceZPosition(0), 2540);
}

TEST(SlcWriter, OuterForwardInnerBackwards)
{
    auto stack = NewStack();
    M2DSlice& s = *stack->AddSlicePosition(1000);
    AddContour(s, SquarePoints(0, 0, 10000), true, true);
    AddContour(s, {{2000, 2000}, {2000, 8000}, {8000, 8000}, {8000, 2000}}, true, false);
    std::string const path = TrevTest::ScratchPath("order.slc");
    ASSERT_TRUE(WriteStack(4, *stack, path, 1));
    std::string const bytes = ReadAll(path);
    // Skips the z of the layer, so `o` is at the boundary count, o + 4 at the first vertex count,
    // o + 8 at the second count and o + 12 at the first vertex.
    std::size_t o = FirstLayerAt + 4;
    EXPECT_EQ(At<unsigned>(bytes, o), 2u);
    // Four points give five vertices, because a closed contour repeats its first vertex at the
    // end.
    EXPECT_EQ(At<unsigned>(bytes, o + 4), 5u);
    EXPECT_FLOAT_EQ(At<float>(bytes, o + 12 + 8), 1.0f);  // second vertex (1, 0)
    EXPECT_FLOAT_EQ(At<float>(bytes, o + 12 + 32), 0.0f); // the first again
    // Steps over the boundary count (4), the two counts of the first boundary (8) and its five
    // vertices (40). From here `o` is at the vertex count of the second boundary, whose vertices
    // start at o + 8.
    o += 4 + 8 + 5 * 8;
    EXPECT_EQ(At<unsigned>(bytes, o), 5u);
    // From the last point (0.8, 0.2) backwards.
    EXPECT_FLOAT_EQ(At<float>(bytes, o + 8), 0.8f);
    EXPECT_FLOAT_EQ(At<float>(bytes, o + 12), 0.2f);
    EXPECT_FLOAT_EQ(At<float>(bytes, o + 16), 0.8f);
    EXPECT_FLOAT_EQ(At<float>(bytes, o + 20), 0.8f);
    // The fifth vertex closes the boundary on the point it started from, which after the reversal
    // is the last stored point and not the first.
    EXPECT_FLOAT_EQ(At<float>(bytes, o + 8 + 32), 0.8f);
}

// A contour without points is a boundary of no vertices, closed or not, so the boundaries after it stay
// where a reader looks for them.
TEST(SlcWriter, AContourWithoutPointsIsABoundaryOfNoVertices)
{
    auto stack = NewStack();
    M2DSlice& s = *stack->AddSlicePosition(1000);
    AddContour(s, {}, true, true);
    AddContour(s, SquarePoints(0, 0, 10000), true, true);
    std::string const path = TrevTest::ScratchPath("empty-contour.slc");
    ASSERT_TRUE(WriteStack(4, *stack, path, 1));
    std::string const bytes = ReadAll(path);
    std::size_t const o = FirstLayerAt + 4;
    EXPECT_EQ(At<unsigned>(bytes, o), 2u);
    EXPECT_EQ(At<unsigned>(bytes, o + 4), 0u);
    EXPECT_EQ(At<unsigned>(bytes, o + 8), 0u);
    // The empty boundary takes just its two counts, 8 bytes, so the next vertex count follows at o
    // + 12. No closing vertex is added to it, since there is no first point to repeat.
    EXPECT_EQ(At<unsigned>(bytes, o + 12), 5u);
    auto back = ReadStack(4, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetNumSlices(), 1u);
    // Reading gives one contour: the boundary of no vertices is passed over, and the square after
    // it is still found.
    ASSERT_EQ(back->GetSlice(0ul)->GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(back->GetSlice(0ul)->GetBorder().GetFirstContour()->GetNumPoints(), 4u);
}

TEST(SlcWriter, JoinedVectorsFormOneBoundary)
{
    auto stack = NewStack();
    M2DSlice& s = *stack->AddSlicePosition(1000);
    // Each vector starts where the one before ends, so three vectors share their inner points and
    // become 4 vertices instead of 6.
    AddBlock(s, {{0, 0, 10000, 0}, {10000, 0, 10000, 10000}, {10000, 10000, 0, 10000}});
    // These two do not meet, and the first of them starts at y 20000 while the last block ended at
    // y 10000. Each becomes a boundary of 2 vertices, which makes 3 boundaries in the layer.
    AddBlock(s, {{0, 20000, 10000, 20000}, {0, 30000, 10000, 30000}});
    std::string const path = TrevTest::ScratchPath("chains.slc");
    ASSERT_TRUE(WriteStack(4, *stack, path, 1));
    std::string const bytes = ReadAll(path);
    std::size_t o = FirstLayerAt + 4;
    EXPECT_EQ(At<unsigned>(bytes, o), 3u);
    EXPECT_EQ(At<unsigned>(bytes, o + 4), 4u);
    o += 4 + 8 + 4 * 8;
    EXPECT_EQ(At<unsigned>(bytes, o), 2u);
    o += 8 + 2 * 8;
    EXPECT_EQ(At<unsigned>(bytes, o), 2u);
}

TEST(SlcReader, BoundariesBecomeContoursOrVectors)
{
    std::string const layers =
        Record(0.5f, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, // closed: the repeated vertex is dropped
                      {{3, 0}, {4, 0}},                         // two vertices: a vector
                      {{5, 0}, {6, 1}, {7, 0}},                 // open polyline
                      {{9, 9}}}) +                              // one vertex: skipped
        Terminator();
    std::string const path = TrevTest::ScratchPath("read.slc");
    TrevTest::WriteBytes(path, SlcFile("inch", layers));
    auto back = ReadStack(4, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetNumSlices(), 1u);
    long const inch = 254000;
    EXPECT_EQ(back->GetSliceZPosition(0), inch / 2); // "inch" in lower case selects inches
    M2DSlice const& slice = *back->GetSlice(0ul);
    ASSERT_EQ(slice.GetBorder().GetNumContours(), 2u);
    M2DSliceContour const* closed = slice.GetBorder().GetFirstContour();
    M2DSliceContour const* open = closed->GetNextContour();
    // The order in which the contours come back is not part of what is tested, so the two are told
    // apart by whether they are closed.
    if (!closed->IsClosed())
        std::swap(closed, open);
    EXPECT_TRUE(closed->IsClosed());
    EXPECT_EQ(closed->GetNumPoints(), 4u);
    // An open polyline keeps its last vertex.
    EXPECT_FALSE(open->IsClosed());
    ASSERT_EQ(open->GetNumPoints(), 3u);
    // The first and third x add up to 5 + 7 = 12 inches whichever way round the polyline is
    // stored.
    EXPECT_EQ(open->GetFirstPoint()->x + open->GetFirstPoint()->next->next->x, 12 * inch);
    ASSERT_EQ(CountVectors(slice), 1u);
    EXPECT_EQ(slice.GetVectors().GetFirstBlock()->front(), M2DSliceVector(3 * inch, 0, 4 * inch, 0));

    I2DSliceIO::ReadOptions asVectors;
    asVectors.contoursAsVectors = true;
    auto vectors = ReadStack(4, path, true, asVectors);
    ASSERT_TRUE(vectors);
    EXPECT_EQ(vectors->GetSlice(0ul)->GetBorder().GetNumContours(), 0u);
    // The closed boundary gives 4 vectors, the two-vertex one 1 and the open polyline 2. The
    // single vertex still gives nothing.
    EXPECT_EQ(CountVectors(*vectors->GetSlice(0ul)), 4u + 1u + 2u);
}

// A vector joins the one before only where it starts at that one's end in both x and y.
TEST(SlcWriter, VectorsMeetingInXOnlyAreTwoBoundaries)
{
    auto stack = NewStack();
    // The first vector ends at (10000, 0) and the second starts at (10000, 5000). A join that
    // compared x alone would write one boundary here.
    AddBlock(*stack->AddSlicePosition(1000), {{0, 0, 10000, 0}, {10000, 5000, 20000, 5000}});
    std::string const path = TrevTest::ScratchPath("x-only.slc");
    ASSERT_TRUE(WriteStack(4, *stack, path, 1));
    std::string const bytes = ReadAll(path);
    std::size_t const o = FirstLayerAt + 4;
    EXPECT_EQ(At<unsigned>(bytes, o), 2u);
    EXPECT_EQ(At<unsigned>(bytes, o + 4), 2u);
    EXPECT_EQ(At<unsigned>(bytes, o + 4 + 8 + 2 * 8), 2u);
}

// A boundary is closed only when its last vertex is its first in both x and y; a layer of contours only has
// no vector block.
TEST(SlcReader, ALastVertexBelowTheFirstLeavesTheBoundaryOpen)
{
    std::string const layers = Record(0.5f, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}) + Terminator();
    std::string const path = TrevTest::ScratchPath("u.slc");
    TrevTest::WriteBytes(path, SlcFile("MM", layers));
    auto back = ReadStack(4, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetNumSlices(), 1u);
    M2DSlice const& slice = *back->GetSlice(0ul);
    ASSERT_EQ(slice.GetBorder().GetNumContours(), 1u);
    EXPECT_FALSE(slice.GetBorder().GetFirstContour()->IsClosed());
    EXPECT_EQ(slice.GetBorder().GetFirstContour()->GetNumPoints(), 4u);
    EXPECT_EQ(slice.GetVectors().GetFirstBlock(), nullptr);
}

// Whatever the number of sampling-table entries, the layers start after them.
TEST(SlcReader, LayersFollowASamplingTableOfSeveralEntries)
{
    std::string const path = TrevTest::ScratchPath("table3.slc");
    // Three entries take 48 bytes. A reader that skipped just one would take the remaining 32
    // bytes of the table for a layer.
    TrevTest::WriteBytes(path, SlcFile("MM", Record(0.5f, {{{0, 0}, {1, 0}}}) + Terminator(), 3));
    auto back = ReadStack(4, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetNumSlices(), 1u);
    EXPECT_EQ(back->GetSliceZPosition(0), 5000);
    EXPECT_EQ(CountVectors(*back->GetSlice(0ul)), 1u);
}

TEST(SlcReader, RoundTripKeepsContoursAndZ)
{
    auto stack = NewStack();
    for (long z : {1000, 2000, 3000})
    {
        M2DSlice& s = *stack->AddSlicePosition(z);
        AddContour(s, SquarePoints(0, 0, 20000));
        AddContour(s, {{5000, 5000}, {5000, 15000}, {15000, 15000}, {15000, 5000}}, true, false);
    }
    std::string const path = TrevTest::ScratchPath("roundtrip.slc");
    ASSERT_TRUE(WriteStack(4, *stack, path, 1));
    auto back = ReadStack(4, path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetNumSlices(), 3u);
    for (unsigned long i = 0; i < 3; ++i)
    {
        EXPECT_EQ(back->GetSliceZPosition(i), long(1000 * (i + 1)));
        EXPECT_EQ(back->GetSlice(i)->GetBorder().GetNumContours(), 2u);
        // Asks the border as a whole, so the closing vertex must have been recognised for the
        // outer and the inner contour alike.
        EXPECT_TRUE(back->GetSlice(i)->GetBorder().GetIsClosed());
    }
}

struct SlcDamageRow
{
    char const* what;
    std::string layers;
};

// Runs the same steps for each row. The header is intact, so ReadHeader has to succeed and the
// failure must come from ReadLayer.
class SlcDamaged : public ::testing::TestWithParam<SlcDamageRow>
{
};

TEST_P(SlcDamaged, FailsTheLayer)
{
    std::string const path = TrevTest::ScratchPath("damaged.slc");
    TrevTest::WriteBytes(path, SlcFile("MM", GetParam().layers));
    M2DSliceIO_slc slc;
    ASSERT_TRUE(slc.OpenFile(path, I2DSliceIO::Read));
    ASSERT_TRUE(slc.ReadHeader(nullptr));
    M2DSlice slice;
    EXPECT_FALSE(slc.ReadLayer(slice, nullptr, false)) << GetParam().what;
    slc.CloseFile();
}

// A layer that announces boundaries and vertices but ends right after the counts of the first
// boundary. No vertex data follows unless a row appends some.
std::string Counts(float z, unsigned boundaries, unsigned vertices)
{
    std::string b;
    Append<float>(b, z);
    Append<unsigned>(b, boundaries);
    Append<unsigned>(b, vertices);
    Append<unsigned>(b, 0u);
    return b;
}

// At 8 bytes a vertex, 0x7FFFFFFF vertices come to about 17 GB, more than 32 bits can count. The
// third row announces 3 vertices, 24 bytes, and holds 8. The last two rows have no layer to give,
// which ReadLayer also reports as false.
INSTANTIATE_TEST_SUITE_P(
    Rows, SlcDamaged,
    ::testing::Values(SlcDamageRow{"boundary count beyond the file", Counts(1, 400000000, 3)},
                      SlcDamageRow{"vertex count beyond the file", Counts(1, 1, 0x7FFFFFFF)},
                      SlcDamageRow{"vertices missing", Counts(1, 1, 3) + std::string(8, '\0')},
                      SlcDamageRow{"terminating record only", Terminator()},
                      SlcDamageRow{"nothing", std::string()}));

// The text stops without the 0x1A byte, so the end of the header is never found and no layer
// position can be worked out.
TEST(SlcReader, HeaderWithoutTerminatorIsRefused)
{
    std::string const path = TrevTest::ScratchPath("noterm.slc");
    TrevTest::WriteBytes(path, "-SLCVER 2.0 -UNIT MM ");
    M2DSliceIO_slc slc;
    ASSERT_TRUE(slc.OpenFile(path, I2DSliceIO::Read));
    EXPECT_FALSE(slc.ReadHeader(nullptr));
    slc.CloseFile();
}

// The estimate counts 450 header bytes, 4 per layer and 4 per slice in it, 8 per contour and 8 per point (one
// more for a closed contour), and every vector as a boundary of its own; it is never below what is written.
TEST(SlcEstimate, CountsHeaderLayersContoursAndVectors)
{
    auto stack = NewStack();
    M2DSlice& first = *stack->AddSlicePosition(1000);
    AddContour(first, SquarePoints(0, 0, 10000));
    M2DSlice& second = *stack->AddSlicePosition(2000);
    AddContour(second, {{0, 0}, {5000, 5000}, {10000, 0}}, false, false);
    AddBlock(second, {{0, 0, 100, 100}, {100, 100, 300, 100}});
    M2DSliceContainerIO io(4);
    // The estimate is a separate interface that a format may implement, hence the cast and the
    // check before it is used.
    auto* estimate = dynamic_cast<I2DSliceIOFileSizeEstimate*>(io.format.get());
    ASSERT_NE(estimate, nullptr);
    I2DSliceIOFileSizeEstimate::EstimatedRange total;
    ASSERT_TRUE(estimate->EsimateTotalFileSize(*stack, total));
    // 450 + 56 + 88 = 594. The closed square counts 5 points and the open contour 3, and each
    // vector counts 8 + 2 * 8 = 24.
    EXPECT_EQ(total.size, 450 + (8 + 8 + 5 * 8) + (8 + 8 + 3 * 8 + 2 * 24));
    EXPECT_EQ(total.zFirst, 1000);
    EXPECT_EQ(total.zLast, 2000);
    std::string const path = TrevTest::ScratchPath("estimate.slc");
    ASSERT_TRUE(io.WriteContainer(*stack, path, 10000, 1, nullptr));
    // The two vectors meet at (100, 100), so they can be written as one boundary of 3 vertices, 32
    // bytes instead of the 48 estimated. That is why the comparison is not for equality.
    EXPECT_LE(std::int64_t(ReadAll(path).size()), total.size);
}
