// The preview's layer model: pieces, their walk, slices turned into layers and the layer selection.
#include "app/scene/PrintPreviewModel.h"
#include "app/scene/Scene3D.h"
#include "app/scene/SlicesFromTrevQRX.h"

#include "PrintPreviewTestSupport.h"
#include "SceneTestDoubles.h"

#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using namespace PreviewTest;

// A piece from a to b with its expected length and unit direction d.
struct PieceCase
{
    float ax, ay, bx, by;
    float length, dx, dy;
};

TEST(SliceModelVector, LengthAndDirection)
{
    // The largest case spans 2 * big in x, half the float maximum. Its square does not fit in a
    // float, but the length, big * sqrt(5), is only about 0.56 of the maximum. Squaring the
    // differences directly would turn it into infinity.
    float const big = std::numeric_limits<float>::max() / 4.0f; // dx*dx alone would overflow
    PieceCase const cases[] = {
        {0, 0, 3, 4, 5, 0.6f, 0.8f},
        {1, 1, 1, -1, 2, 0, -1},
        {2, 3, 2, 3, 0, 0, 0}, // no length: the zero difference stays the direction
        {-big, 0, big, big, big * std::sqrt(5.0f), 2 / std::sqrt(5.0f), 1 / std::sqrt(5.0f)}, // no overflow
    };
    for (PieceCase const& c : cases)
    {
        SliceModel::Vector const v(MMPoint2d<float>(c.ax, c.ay), MMPoint2d<float>(c.bx, c.by));
        EXPECT_FLOAT_EQ(v.length, c.length) << c.ax << "," << c.ay << " to " << c.bx << "," << c.by;
        EXPECT_NEAR(v.directionX, c.dx, 1e-6);
        EXPECT_NEAR(v.directionY, c.dy, 1e-6);
        EXPECT_TRUE(std::isfinite(v.GetEnd().x));
    }
}

// Makes one block per entry, with that many pieces of length 1 along the x axis. Each block starts
// again at x = 0, so only the block and piece indexes tell its pieces apart from those of other
// blocks. An entry of 0 gives an empty block.
SliceModel ModelOfBlocks(std::vector<int> const& sizes)
{
    SliceModel model;
    for (int size : sizes)
    {
        SliceModel::VectorBlock block;
        for (int i = 0; i < size; ++i)
            block.vectors.emplace_back(MMPoint2d<float>(float(i), 0), MMPoint2d<float>(float(i + 1), 0));
        model.blocks.push_back(std::move(block));
    }
    // The pieces were added directly to the blocks, so the total has to be brought up to date
    // before anyone asks for it.
    model.UpdateTotal();
    return model;
}

TEST(SliceModelIterator, GoToAndNextWalkBlockByBlock)
{
    SliceModel const model = ModelOfBlocks({2, 3});
    ASSERT_EQ(model.GetTotalVectors(), 5u);
    struct GoToCase
    {
        // Here n counts pieces over all blocks, and upTo is the number of pieces up to the end of
        // the block reached. With blocks of 2 and 3, piece 4 is the third of block 1, index 2, and
        // upTo is 2 + 3 = 5.
        std::uint64_t n, upTo;
        std::size_t block, vector;
    };
    // Past the end the piece index becomes 0 and the block stays where the walk was.
    GoToCase const cases[] = {{0, 2, 0, 0}, {1, 2, 0, 1}, {2, 5, 1, 0},
                              {4, 5, 1, 2}, {5, 5, 1, 0}, {99, 5, 1, 0}};
    // One iterator serves all cases on purpose: going to 5 or 99 leaves the block unchanged, and
    // it is 1 only because the case before went to piece 4. Reordering the cases changes the
    // expected block.
    SliceModel::Iterator it(model);
    for (GoToCase const& c : cases)
    {
        EXPECT_EQ(it.GoTo(c.n), c.upTo) << c.n;
        EXPECT_EQ(it.GetBlockIndex(), c.block) << c.n;
        EXPECT_EQ(it.GetVectorIndex(), c.vector) << c.n;
    }

    SliceModel::Iterator walk(model);
    // A new iterator already stands on the first piece, so that piece is noted before the first
    // call of Next; otherwise it would be missed.
    std::vector<std::pair<std::size_t, std::size_t>> seen{{walk.GetBlockIndex(), walk.GetVectorIndex()}};
    std::vector<bool> lasts{walk.IsLastInBlock()};
    while (walk.Next())
    {
        seen.emplace_back(walk.GetBlockIndex(), walk.GetVectorIndex());
        lasts.push_back(walk.IsLastInBlock());
    }
    EXPECT_EQ(seen,
              (std::vector<std::pair<std::size_t, std::size_t>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}}));
    EXPECT_EQ(lasts, (std::vector<bool>{false, true, false, false, true}));
    EXPECT_EQ(walk.GetBlockIndex(), 1u);
    // When Next returns false it has reset the piece index to 0 but kept the last block, the same
    // state GoTo leaves past the end.
    EXPECT_EQ(walk.GetVectorIndex(), 0u);
}

MMTransformMatrix Identity()
{
    return MMTransformMatrix();
}

// Slice coordinates are in 1/10000 mm, so 10000 is 1 mm. A ring has as many edges as points, the
// closing one included, and edges without length are dropped. Four points with one repeated give 3
// pieces; a single point has only an edge to itself and gives no block at all.
TEST(SlicesFromTrevQRX, ContoursBecomeRingsWithoutZeroPieces)
{
    struct Case
    {
        char const* name;
        std::vector<Point> points;
        std::size_t pieces;
    };
    Case const cases[] = {
        {"square", Square(0, 0, 10000), 4},
        {"repeated point", {{0, 0}, {10000, 0}, {10000, 0}, {10000, 10000}}, 3},
        {"single point", {{5, 5}}, 0},
    };
    for (Case const& c : cases)
    {
        M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
        M2DSlice* slice = stack.AddSlicePosition(2000);
        AddContour(*slice, c.points);
        SliceModel model;
        SlicesFromTrevQRX::AddSlice(model, *slice, true, Identity());
        if (c.pieces == 0)
        {
            EXPECT_TRUE(model.blocks.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(model.blocks.size(), 1u) << c.name;
        SliceModel::VectorBlock const& block = model.blocks[0];
        EXPECT_EQ(block.type, SliceModel::SliceBorder) << c.name;
        EXPECT_EQ(block.vectors.size(), c.pieces) << c.name;
        // In a ring the counter equals the number of pieces, whereas an open chain of three pieces
        // gives 2.
        EXPECT_EQ(block.counter, c.pieces) << c.name;
        EXPECT_EQ(model.GetTotalVectors(), c.pieces) << c.name;
        // The last piece closes the ring back to the first point, in millimetres.
        MMPoint2d<float> const end = block.vectors.back().GetEnd();
        // Expecting the origin works because both contours that get this far start at (0, 0).
        EXPECT_NEAR(end.x, 0.0f, 1e-5) << c.name;
        EXPECT_NEAR(end.y, 0.0f, 1e-5) << c.name;
    }
}

TEST(SlicesFromTrevQRX, VectorBlocksAreTypedChainedAndFiltered)
{
    struct Case
    {
        char const* name;
        e2DSliceVectorType type;
        bool support;
        std::vector<Segment> segments;
        // When false, only border vectors are taken over; infill is left out and makes no block.
        bool all;
        int blocks;
        SliceModel::EVectorType expected;
        std::size_t pieces;
        // Follows how the segments connect: three in a chain give 2, and two that do not meet give
        // 0. Dropping the segment without length from the middle of a chain still gives 2, though
        // only two pieces remain.
        std::uint64_t counter;
    };
    // Three sides of a 1 mm square, each starting where the last ended; the fourth side is
    // missing, so the chain stays open.
    std::vector<Segment> const chain = {{0, 0, 10000, 0}, {10000, 0, 10000, 10000}, {10000, 10000, 0, 10000}};
    Case const cases[] = {
        {"chained infill", e2DSliceVectorTypeHatching, false, chain, true, 1, SliceModel::VolumeHatch, 3, 2},
        {"broken chain",
         e2DSliceVectorTypeHatching,
         false,
         {{0, 0, 1, 0}, {5, 5, 6, 5}},
         true,
         1,
         SliceModel::VolumeHatch,
         2,
         0},
        // A piece of no length is dropped but still ends the chain it belongs to.
        {"zero piece in chain",
         e2DSliceVectorTypeBorder,
         false,
         {{0, 0, 10000, 0}, {10000, 0, 10000, 0}, {10000, 0, 0, 0}},
         true,
         1,
         SliceModel::SliceBorder,
         2,
         2},
        {"support wins over its type", e2DSliceVectorTypeHatching, true, chain, true, 1, SliceModel::Support,
         3, 2},
        {"general", e2DSliceVectorTypeGeneral, false, chain, true, 1, SliceModel::Other, 3, 2},
        {"last known type", e2DSliceVectorTypeHatchingUpBorder, false, chain, true, 1,
         SliceModel::UpSkinHatchBorder, 3, 2},
        // A piece that starts at the last one's x but at another y begins a new chain.
        {"broken in y only",
         e2DSliceVectorTypeHatching,
         false,
         {{0, 0, 10000, 0}, {10000, 5000, 20000, 5000}},
         true,
         1,
         SliceModel::VolumeHatch,
         2,
         0},
        {"only borders kept", e2DSliceVectorTypeHatching, false, chain, false, 0, SliceModel::Other, 0, 0},
        {"border kept", e2DSliceVectorTypeBorder, false, chain, false, 1, SliceModel::SliceBorder, 3, 2},
        {"all of no length",
         e2DSliceVectorTypeBorder,
         false,
         {{3, 3, 3, 3}},
         true,
         0,
         SliceModel::Other,
         0,
         0},
    };
    for (Case const& c : cases)
    {
        M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
        M2DSlice* slice = stack.AddSlicePosition(2000);
        AddBlock(*slice, c.segments, c.type, c.support);
        SliceModel model;
        SlicesFromTrevQRX::AddSlice(model, *slice, c.all, Identity());
        // Fatal, because the checks below read blocks[0]. The total is compared before leaving the
        // loop early, so cases without blocks are checked to have no pieces either.
        ASSERT_EQ(model.blocks.size(), std::size_t(c.blocks)) << c.name;
        EXPECT_EQ(model.GetTotalVectors(), c.pieces) << c.name;
        if (c.blocks == 0)
            continue;
        EXPECT_EQ(model.blocks[0].type, c.expected) << c.name;
        EXPECT_EQ(model.blocks[0].vectors.size(), c.pieces) << c.name;
        EXPECT_EQ(model.blocks[0].counter, c.counter) << c.name;
    }
}

// The translation is in slice units, so it has to be applied before scaling: x = (10000 + 50000) /
// 10000 = 6 mm and y = (20000 - 10000) / 10000 = 1 mm. Scaling first would put x at 50001. The
// shift in z does not affect the piece.
TEST(SlicesFromTrevQRX, PointsAreTransformedThenTurnedIntoMillimetres)
{
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    M2DSlice* slice = stack.AddSlicePosition(2000);
    AddBlock(*slice, {{10000, 20000, 30000, 20000}}, e2DSliceVectorTypeHatching);
    MMTransformMatrix move;
    move.MakeTranslation(MMPoint3d<double>(50000, -10000, 70000));
    SliceModel model;
    SlicesFromTrevQRX::AddSlice(model, *slice, true, move);
    ASSERT_EQ(model.GetTotalVectors(), 1u);
    SliceModel::Vector const& v = model.blocks[0].vectors[0];
    EXPECT_FLOAT_EQ(v.startX, 6.0f);
    EXPECT_FLOAT_EQ(v.startY, 1.0f);
    EXPECT_FLOAT_EQ(v.length, 2.0f);
    EXPECT_FLOAT_EQ(v.directionX, 1.0f);
}

// Only the height 4000 occurs in both parts, so three layers are expected from four slices. The
// parts lie on different platforms, and an instance with an empty stack and one with no stack come
// before the second part; neither may stop the walk or add a layer.
TEST(SlicesFromTrevQRX, EqualHeightsOfAllInstancesShareOneLayer)
{
    TrevAM::Database database;
    auto first = database.AddUniquePart();
    first->SetSliceStack(SquareStack({2000, 4000}, 0, 0, 100000), true);
    auto second = database.AddUniquePart();
    second->SetSliceStack(SquareStack({4000, 6000}, 200000, 0, 50000), true);
    auto empty = database.AddUniquePart();
    empty->SetSliceStack(new M2DSliceStack(e2DSliceStackCachingNoTempFiles), true);
    database.AddPlatform()->AddPartInstance(first);
    auto platform = database.AddPlatform();
    platform->AddPartInstance(empty);
    platform->AddPartInstance(database.AddUniquePart()); // no slices at all
    platform->AddPartInstance(second);

    std::vector<SliceModel> layers;
    BoundingBox box;
    SlicesFromTrevQRX::ExtractPrintPreview(layers, box, database);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].z, 2000);
    EXPECT_EQ(layers[1].z, 4000);
    EXPECT_EQ(layers[2].z, 6000);
    // Each stack gives a contour block and an infill block per slice; the first part's come first.
    std::vector<std::size_t> const blocks{layers[0].blocks.size(), layers[1].blocks.size(),
                                          layers[2].blocks.size()};
    EXPECT_EQ(blocks, (std::vector<std::size_t>{2, 4, 2}));
    EXPECT_FLOAT_EQ(layers[1].blocks[0].vectors[1].startX, 10.0f);
    // Block 2 is the second part's contour, after the two blocks of the first part. Its second
    // piece starts at (200000 + 50000) / 10000 = 25 mm.
    EXPECT_FLOAT_EQ(layers[1].blocks[2].vectors[1].startX, 25.0f);
    // Two parts, each with 4 contour pieces and 2 infill pieces.
    EXPECT_EQ(layers[1].GetTotalVectors(), 12u);
    EXPECT_NEAR(box.minX, 0.0, 1e-6);
    EXPECT_NEAR(box.maxX, 25.0, 1e-5);
    // The first square, 10 mm wide, sets the y extent, while the second one, further out, sets the
    // x extent of 25 mm.
    EXPECT_NEAR(box.maxY, 10.0, 1e-5);
    EXPECT_NEAR(box.minZ, 0.2, 1e-6);
    EXPECT_NEAR(box.maxZ, 0.6, 1e-6);

    // An empty database adds nothing and leaves the box as it was.
    TrevAM::Database none;
    // Given the filled list and box again, so that clearing or overwriting either would show.
    SlicesFromTrevQRX::ExtractPrintPreview(layers, box, none);
    EXPECT_EQ(layers.size(), 3u);
    EXPECT_NEAR(box.maxX, 25.0, 1e-5);
}

struct ModelFixture : ::testing::Test
{
    ModelFixture() : scene(CreateScene3D(logger)), model(*scene)
    {
        for (int pieces : {3, 5})
        {
            SliceModel layer = ModelOfBlocks({pieces});
            // The list's size before the push gives the heights 2000 and 4000 in turn.
            layer.z = 2000 * (long(model.layers.size()) + 1);
            model.layers.push_back(std::move(layer));
        }
        // Counts change events; the tests compare the count before and after a call to see whether
        // it was accepted.
        model.Event_Changed().AddHandler([this] { ++events; });
    }
    SceneTest::TestLogger logger;
    std::unique_ptr<IScene3D> scene;
    PrintPreviewModel model;
    int events = 0;
};

// The steps share one model, so a refused value must leave the selection of the step before. A
// layer index has to be below the number of layers, but the piece value is a count and may equal
// the total: 5 of 5 is accepted, 6 is not. Choosing a layer also selects all its pieces.
TEST_F(ModelFixture, SelectionSettersAcceptOnlyIndexesInRange)
{
    struct Step
    {
        char const* name;
        bool slice; // else vector
        std::uint64_t value;
        bool accepted;
        std::uint64_t sliceIndex, vectorIndex, vectorTotal;
    };
    Step const steps[] = {
        {"one past the last layer", true, 2, false, 0, 0, 0},
        {"second layer", true, 1, true, 1, 5, 5},
        {"fewer pieces", false, 2, true, 1, 2, 5},
        {"more pieces than the layer has", false, 6, false, 1, 2, 5},
        {"all pieces", false, 5, true, 1, 5, 5},
        {"first layer", true, 0, true, 0, 3, 3},
        {"no piece", false, 0, true, 0, 0, 3},
    };
    for (Step const& s : steps)
    {
        int const before = events;
        // Called only to use up a request left by an earlier step, so that one seen below comes
        // from this step.
        scene->IsRedrawRequested();
        if (s.slice)
            model.SetSliceIndexCurrent(s.value);
        else
            model.SetVectorIndexCurrent(s.value);
        EXPECT_EQ(events - before, s.accepted ? 1 : 0) << s.name;
        ISliceStackModel::Info const info = model.GetInfo();
        EXPECT_EQ(info.sliceIndexCurrent, s.sliceIndex) << s.name;
        EXPECT_EQ(info.vectorIndexCurrent, s.vectorIndex) << s.name;
        EXPECT_EQ(info.vectorTotal, s.vectorTotal) << s.name;
        if (s.accepted)
        {
            EXPECT_EQ(info.sliceTotal, 2u) << s.name;
            EXPECT_TRUE(scene->IsRedrawRequested()) << s.name;
        }
    }
    // The last layer chosen was the first one, at 2000 units, which is 0.2 mm.
    EXPECT_NEAR(model.GetInfo().z, 0.2, 1e-9);
}

// After Reset the layer index still says 1 although there are no layers, so code that uses it has
// to check it against the list first.
TEST_F(ModelFixture, ResetDropsTheLayersAndTheBoxButKeepsTheSelection)
{
    model.box.minX = 1;
    model.box.maxX = 2;
    model.SetSliceIndexCurrent(1);
    int const before = events;
    model.Reset();
    EXPECT_EQ(events, before);
    EXPECT_TRUE(model.layers.empty());
    EXPECT_TRUE(model.GetBoundingBox().IsEmpty());
    EXPECT_EQ(model.GetInfo().sliceIndexCurrent, 1u);
    // A count of 0 is valid for any layer, so the refusal can only come from the missing layer.
    model.SetVectorIndexCurrent(0);
    EXPECT_EQ(events, before) << "no layer to select in";
    ISliceStackModel::Info unchanged;
    // A marker value: finding 77 again shows that a failed call leaves the caller's info
    // untouched.
    unchanged.sliceTotal = 77;
    EXPECT_FALSE(model.TryGetCurrentSlice(unchanged));
    EXPECT_EQ(unchanged.sliceTotal, 77u);
}

} // namespace
