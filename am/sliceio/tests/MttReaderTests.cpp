/*
 * Builds MTT layer files as byte strings, reads them through the slice container reader and checks
 * the resulting stack. The first test edits copies of one plain image, or fills a new one, and
 * passes each through a helper that writes a scratch file, reads it and flattens the slices into
 * plain values for comparison. The second test reads its file directly because it needs the model
 * index of each block, which the flattened form does not hold. The last test needs no file and
 * checks the mapping from build style ID to vector type alone.
 */
#include "MttTestSupport.h"

#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceIO_mtt.h"

#include "slices/slicedata/M2DSliceBlocks.h"

#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

using namespace MttTest;

namespace
{
// Plain values copied out of the stack, so they stay valid after the stack local to Read is gone.
// The outer vectors run in parallel, with one entry per slice.
struct ReadBack
{
    std::vector<long> z;
    std::vector<std::vector<std::size_t>> blocks; // vector counts per block, per layer
    std::vector<std::vector<std::int32_t>> types;
    // Stays 0 when the first layer has no block or its first block is empty.
    std::int64_t firstX2 = 0; // x2 of the first vector of the first layer
};

// Appends to out without clearing it, so each call needs a fresh ReadBack. On failure out is left
// as it was, and only the return value and error tell what happened.
bool Read(std::string const& bytes, ReadBack& out, std::string* error = nullptr)
{
    std::string const path = TrevTest::ScratchPath("reader.mtt");
    TrevTest::WriteBytes(path, bytes);
    // The pointer is kept here as well as given to io, because the error text is fetched from the
    // format object after the read.
    auto format = boost::shared_ptr<I2DSliceIO>(new M2DSliceIO_mtt());
    M2DSliceContainerIO io(format);
    auto stack = NewStack();
    bool const ok = io.ReadContainer(*stack, path, true);
    if (error != nullptr)
        *error = format->GetLastError();
    for (unsigned long i = 0; ok && i < stack->GetNumSlices(); ++i)
    {
        out.z.push_back(long(stack->GetSliceZPosition(i)));
        auto const slice = stack->GetSlice(i);
        out.blocks.emplace_back();
        out.types.emplace_back();
        for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        {
            if (i == 0 && b == slice->GetVectors().GetFirstBlock() && !b->empty())
                out.firstX2 = (*b)[0].x2;
            // An empty block is recorded as 0, which keeps a block without vectors distinct from a
            // slice without blocks.
            out.blocks.back().push_back(b->size());
            out.types.back().push_back(b->GetTypeInfo().GetTypeID());
        }
    }
    return ok;
}
} // namespace

// Hand-built files the writer never makes read as the reader's rules say.
TEST(MttReader, HandBuiltFiles)
{
    // Each point after the first ends one vector, so these five points give four; the last repeats
    // the first to close the ring. The first vector ends at x = 1, which reads back as 10000.
    std::string const square = Piece(true, 1, 3, {0, 0, 1, 0, 1, 1, 0, 1, 0, 0});
    struct Case
    {
        char const* name;
        Image image;
        std::vector<long> z;
        std::vector<std::vector<std::size_t>> blocks;
        std::int64_t firstX2;
    };
    Image plain;
    // A hatch takes four floats per vector, so eight floats give two and the layer reads as {4,
    // 2}. The layer with empty content must still come back as a slice at z 200, with no blocks.
    plain.layers = {{square + Piece(false, 1, 8, {0, 0, 2, 0, 0, 1, 2, 1}), 100}, {"", 200}};
    Image slm = plain;
    slm.text = "SLM-Layerfile";
    Image unknown = plain;
    unknown.extraHeaderItems = Section(40, "abc") + Section(0x20, LF(7));
    Image leading = plain;
    leading.leadingHeaderItems = Section(40, "abc");
    Image leadingZero = plain;
    leadingZero.leadingHeaderItems = Section(0, "abc");
    Image seekItem = plain;
    seekItem.extraSeekTableItem = Section(30, "x");
    // The unknown item 31 lies between items 14 and 25 of the nested section, so skipping has to
    // work inside a build style as well as at model level.
    Image inModel = plain;
    inModel.extraModelItems =
        Section(30, "x") + Section(13, Section(14, LF(3)) + Section(31, "unknown") + Section(25, LF(70)));
    Image order = plain;
    order.entryOrder2423 = true;
    order.extraEntryItem = Section(30, "x");
    Image zUnit = plain;
    zUnit.zUnit = 1000; // z in micrometres: 100 -> 1000 internal units
    // A single point has no end point, so the polygon adds no block at all. The hatch gets one
    // vector from its first four floats, and the last two (9, 9) are dropped, which leaves {1}.
    Image shortPieces;
    shortPieces.layers = {{Piece(true, 9, 3, {5, 5}) + Piece(false, 9, 8, {0, 0, 0.5f, 0, 9, 9}) +
                               Section(33, "skipped inside the layer"),
                           100}};
    // Each piece starts from model 0, style 0 and no coordinates, whatever the piece before it held.
    std::vector<float> const edge{0, 0, 0.5f, 0};
    // The content of item 20 is 18 bytes: 16 make the one vector, and the two left over are too
    // few for a float and must not fail the read.
    Image oddBytes;
    oddBytes.layers = {{Section(12, Section(18, LF(1) + LF(8)) + Section(20, F32s(edge) + "xy")), 100}};
    Image noIndices;
    noIndices.layers = {{Piece(false, 0, 10, edge) + Section(12, Section(20, F32s(edge))), 100}};
    // These polygons carry items 33 and 14 in place of item 18. The second has two points and so
    // one vector, giving {4, 1}.
    Image noModel;
    noModel.layers = {{Section(11, Section(33, LF(1)) + Section(14, LF(3)) +
                                       Section(19, F32s({0, 0, 1, 0, 1, 1, 0, 1, 0, 0}))) +
                           Section(11, Section(14, LF(3)) + Section(19, F32s(edge))),
                       100}};
    // The second hatch must read as an empty block, hence {1, 0}; a count of 1 there would mean
    // the coordinates of the first were reused.
    Image noCoordinates;
    noCoordinates.layers = {{Piece(false, 0, 8, edge) + Section(12, Section(18, LF(0) + LF(10))), 100}};
    // The images are copied into the table here, so a change to one of them has to come before
    // this point.
    std::vector<Case> const cases{
        {"plain", plain, {100, 200}, {{4, 2}, {}}, 10000},
        {"SLM text", slm, {100, 200}, {{4, 2}, {}}, 10000},
        {"unknown header items", unknown, {100, 200}, {{4, 2}, {}}, 10000},
        {"an item before the identification", leading, {100, 200}, {{4, 2}, {}}, 10000},
        {"an item of ID 0 before the identification", leadingZero, {100, 200}, {{4, 2}, {}}, 10000},
        {"an unknown item in the seek table", seekItem, {100, 200}, {{4, 2}, {}}, 10000},
        {"unknown items in a model and its build style", inModel, {100, 200}, {{4, 2}, {}}, 10000},
        {"entry items 24, x, 23", order, {100, 200}, {{4, 2}, {}}, 10000},
        {"z unit 1000", zUnit, {1000, 2000}, {{4, 2}, {}}, 10000},
        {"one-point polygon, six-float hatch", shortPieces, {100}, {{1}}, 5000},
        {"a hatch item of four floats and two bytes", oddBytes, {100}, {{1}}, 5000},
        {"a hatch without item 18 after one with it", noIndices, {100}, {{1, 1}}, 5000},
        {"a blocked polygon without item 33 after one with it", noModel, {100}, {{4, 1}}, 10000},
        {"a hatch without item 20 after one with it", noCoordinates, {100}, {{1, 0}}, 5000},
    };
    for (Case const& c : cases)
    {
        ReadBack back;
        std::string error;
        // A failed read ends the whole test, since there would be nothing to compare, while the
        // checks below let the remaining cases run.
        ASSERT_TRUE(Read(c.image.Build(), back, &error)) << c.name << ": " << error;
        EXPECT_EQ(back.z, c.z) << c.name;
        EXPECT_EQ(back.blocks, c.blocks) << c.name;
        EXPECT_EQ(back.firstX2, c.firstX2) << c.name;
    }
}

// The header declares model 1 only: a piece naming model 9 is read with model 0, one naming model 1 keeps it.
TEST(MttReader, APieceOfAnUndeclaredModelReadsAsModelZero)
{
    Image image;
    // The undeclared model comes first, so the second piece also shows that the fallback to 0 does
    // not carry over.
    image.layers = {{Piece(true, 9, 3, {0, 0, 1, 0, 1, 1}) + Piece(true, 1, 3, {0, 0, 1, 0, 1, 1}), 100}};
    std::string const path = TrevTest::ScratchPath("models.mtt");
    TrevTest::WriteBytes(path, image.Build());
    auto format = boost::shared_ptr<I2DSliceIO>(new M2DSliceIO_mtt());
    M2DSliceContainerIO io(format);
    auto stack = NewStack();
    ASSERT_TRUE(io.ReadContainer(*stack, path, true)) << format->GetLastError();
    ASSERT_EQ(stack->GetNumSlices(), 1u);
    std::vector<std::int64_t> models;
    for (M2DSliceVectorBlock const* b = stack->GetSlice(0)->GetVectors().GetFirstBlock(); b != nullptr;
         b = b->next)
        models.push_back(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel));
    EXPECT_EQ(models, (std::vector<std::int64_t>{0, 1}));
}

TEST(MttReader, BuildStyleIdsGiveVectorTypes)
{
    // Several IDs can share a type: 3 and 19 both give the border type, 17 and 999 both plain
    // hatching.
    std::vector<std::pair<long, e2DSliceVectorType>> const table{{3, e2DSliceVectorTypeBorder},
                                                                 {19, e2DSliceVectorTypeBorder},
                                                                 {4, e2DSliceVectorTypeBorderDown},
                                                                 {73, e2DSliceVectorTypeBorderAdditional},
                                                                 {17, e2DSliceVectorTypeHatching},
                                                                 {78, e2DSliceVectorTypeHatchingDown},
                                                                 {24, e2DSliceVectorTypeHatchingUp},
                                                                 {42, e2DSliceVectorTypeHatchingBorder},
                                                                 {77, e2DSliceVectorTypeHatchingDownBorder},
                                                                 {999, e2DSliceVectorTypeHatching}};
    for (auto const& [id, type] : table)
        EXPECT_EQ(M2DSliceIO_mtt::_GetVectorTypeFromBuildStyleId(id), type) << id;
}
