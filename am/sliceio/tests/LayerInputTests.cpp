/*
 * Drives the layer inputs of the slice I/O with contours, vectors and points and checks what comes
 * out: the blocks and contours a reader puts into a slice, and the extent, length and area that
 * reader and scanner write into the scan info they are given. Several tests send the same calls to
 * both and require equal measures, so the scanner can stand in for the reader where only the
 * measures matter. Inputs mostly live in an inner scope, because their destruction completes the
 * open contour and the gathered vectors; results are read after it. Two further groups test
 * contour reduction and reversal directly on a contour, without an input.
 */
#include "LayerFileSupport.h"
#include "SliceIOTestSupport.h"

#include "am/sliceio/AUReduceContour.h"
#include "am/sliceio/I2DSliceIOLayerInput.h"
#include "testsupport/RowName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using Info = I2DSliceIO::M2DSliceContainerScanInfo;
using Pts = std::vector<std::pair<long, long>>;

namespace
{
// Feeds one contour to a layer input.
void Feed(I2DSliceIO::MLayerInput& input, Pts const& points, bool closed, bool outer)
{
    // The contour has to be opened first, as the marks and points go to the contour opened last.
    // Nothing is closed here: the next contour, Finalize or the input's destruction does that, so
    // measures read straight after Feed may lack this contour.
    input.AddNewContour(e2DSliceVectorTypeBorder);
    input.SetIsClosedContour(closed);
    input.SetIsOuterContour(outer);
    for (auto const& [x, y] : points)
        input.AddContourPoint(x, y);
}

// Expects the extent of `got` to be that of `expected`.
void ExpectSameExtent(Info const& got, Info const& expected, char const* what = "")
{
    // Non-fatal checks, so one failing run reports every side that differs.
    EXPECT_EQ(got.xMin, expected.xMin) << what;
    EXPECT_EQ(got.xMax, expected.xMax) << what;
    EXPECT_EQ(got.yMin, expected.yMin) << what;
    EXPECT_EQ(got.yMax, expected.yMax) << what;
}

Pts SquarePts(long side, bool clockwise)
{
    // Listed clockwise with y pointing up: up the left side, along the top, down the right.
    // Reversing the whole list moves the start too, so the counter-clockwise square begins at
    // (side, 0) and not at the origin; the reader test below relies on that head point.
    Pts p{{0, 0}, {0, side}, {side, side}, {side, 0}};
    if (!clockwise)
        std::reverse(p.begin(), p.end());
    return p;
}
} // namespace

// One layer for the scanner: its contours in the order they are fed, and the two measures expected
// over all of them together.
struct ScanRow
{
    char const* what;
    std::vector<std::tuple<Pts, bool, bool>> contours; // points, closed, outer
    // Summed over all contours, holes included, and with the way back to the first point even for
    // an open polyline: (0,0), (10,0) gives 10 out and 10 back, 20 in all.
    double length;
    // Outer contours add and inner ones subtract, whatever their direction. An open contour adds
    // nothing, even when its points go round three sides of a square.
    double area;
};

class LayerScanner : public ::testing::TestWithParam<ScanRow>
{
};

TEST_P(LayerScanner, MeasuresLengthAndNetArea)
{
    // The height and position are set beforehand to show that the scanner leaves these two fields
    // of the caller's info alone while it writes the measures.
    Info info;
    info.z = 77;
    info.position = 5;
    {
        I2DSliceIO::MLayerScanner scanner(info);
        for (auto const& [pts, closed, outer] : GetParam().contours)
            Feed(scanner, pts, closed, outer);
    } // destruction closes the last contour
    EXPECT_DOUBLE_EQ(info.length, GetParam().length);
    EXPECT_DOUBLE_EQ(info.area, GetParam().area);
    EXPECT_EQ(info.z, 77);
    EXPECT_EQ(info.position, 5);
}

// The first two rows differ only in direction and expect the same area, so the sign cannot come
// from the winding. In the third both squares are clockwise and the outer mark alone decides:
// 1.0e10 - 2.5e9 = 7.5e9, while the lengths add to 400000 + 200000.
INSTANTIATE_TEST_SUITE_P(
    Layers, LayerScanner,
    ::testing::Values(ScanRow{"outer square cw", {{SquarePts(100000, true), true, true}}, 400000, 1.0e10},
                      ScanRow{"outer square ccw", {{SquarePts(100000, false), true, true}}, 400000, 1.0e10},
                      ScanRow{"square with inner square",
                              {{SquarePts(100000, true), true, true}, {SquarePts(50000, true), true, false}},
                              600000,
                              7.5e9},
                      ScanRow{"open polyline", {{Pts{{0, 0}, {10, 0}}, false, true}}, 20, 0},
                      ScanRow{"open polyline around three sides",
                              {{Pts{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false, true}},
                              40,
                              0}),
    TrevTest::RowName());

TEST(LayerScanner, WidensTheExtentByVectorsAndPoints)
{
    // The info is read while the scanner still exists and without Finalize, so AddVector and
    // AddPoint must widen the extent at once. The vector supplies xMin -5, xMax 7 and yMax 9; the
    // point lies inside it in x and only lowers yMin from 3 to -4.
    Info info;
    I2DSliceIO::MLayerScanner scanner(info);
    M2DSliceVector v(-5, 3, 7, 9);
    scanner.AddVector(v);
    scanner.AddPoint(2, -4);
    EXPECT_EQ(info.xMin, -5);
    EXPECT_EQ(info.xMax, 7);
    EXPECT_EQ(info.yMin, -4);
    EXPECT_EQ(info.yMax, 9);
}

TEST(LayerReader, BuildsTheLayerAndOrientsByTheOuterMark)
{
    M2DSlice slice(100);
    Info info;
    {
        I2DSliceIO::MLayerReader reader(info, slice);
        // FixOrientation works on the contour added last, so it follows each contour's points and
        // comes before the next contour is opened. Both squares here run counter-clockwise, and
        // only the mark tells which one is turned.
        Feed(reader, SquarePts(100000, false), true, true); // counter-clockwise outer: reversed
        reader.FixOrientation();
        Feed(reader, SquarePts(50000, false), true, false); // counter-clockwise hole: kept
        reader.FixOrientation();
        // Set after the hole's points and its orientation; the index must still arrive at the hole
        // in the slice, which is checked below.
        reader.GetLastContourTypeInfo().SetIndex(e2DSliceVectorTypeIndexModel, 4);
        reader.AddNewVectorBlock(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching));
        M2DSliceVector v(1, 2, 3, 4);
        reader.AddVector(v);
        reader.AddNewVectorBlock(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching)); // equal type: reused
        reader.AddVector(v);
        // This block never gets a vector, so the removal takes it away again and the slice ends
        // with the one hatch block. Without the removal the block count below could be 2.
        reader.AddNewVectorBlock(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder));
        reader.RemoveLastVectorBlockIfEmpty(true);
        reader.AddNewPointBlock(M2DSliceVectorTypeInfo());
        // The contours start at 0 and the vectors at 1, so this point alone can bring xMin to -1.
        reader.AddPoint(-1, -1);
        // Finalize is followed by the reader's destruction, which completes contours as well. The
        // sums below hold only if the last contour is not counted a second time.
        reader.Finalize();
    }
    // The same figures as in the scanner's row with an inner square: turning a contour changes
    // neither its length nor its share of the area.
    EXPECT_DOUBLE_EQ(info.area, 7.5e9);
    EXPECT_DOUBLE_EQ(info.length, 600000);
    EXPECT_EQ(info.xMin, -1);
    auto const& border = slice.GetBorder();
    // Fatal on purpose: the lines below follow the pointers to both contours without checking
    // them.
    ASSERT_EQ(border.GetNumContours(), 2u);
    M2DSliceContour const* outer = border.GetFirstContour();
    // Given as (side,0), (side,side), (0,side), (0,0); reversed in place: (side,0), (0,0), (0,side), ...
    EXPECT_EQ(outer->GetFirstPoint()->x, 100000);
    EXPECT_EQ(outer->GetFirstPoint()->next->x, 0);
    EXPECT_EQ(outer->GetFirstPoint()->next->y, 0);
    M2DSliceContour const* hole = outer->GetNextContour();
    EXPECT_FALSE(hole->IsOuter());
    EXPECT_EQ(hole->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), 4);
    // Fatal as well, since the first block is dereferenced next. One block of two vectors proves
    // that the second hatch request went on with the first block.
    ASSERT_EQ(slice.GetVectors().GetNumBlocks(), 1u);
    EXPECT_EQ(slice.GetVectors().GetFirstBlock()->size(), 2u);
    EXPECT_EQ(slice.GetPoints().GetNumBlocks(), 1u);
}

TEST(LayerReader, PointBlocksAndLastTypeInfosFollowTheBlockRules)
{
    M2DSlice slice(100);
    Info info;
    {
        I2DSliceIO::MLayerReader reader(info, slice);
        M2DSliceVectorTypeInfo const support(e2DSliceVectorTypeHatching);
        reader.AddNewPointBlock(support);
        for (long i = 0; i < 1025; ++i)
            reader.AddPoint(i, -i); // the 1025th point begins a second chunk
        reader.AddNewPointBlock(support); // an equal type: the block goes on
        reader.AddPoint(5000, 7);
        // The index is changed after points were added and has to reach the block in the slice. It
        // also makes the block's type differ from the one it was opened with.
        reader.GetLastPointBlockTypeInfo().SetIndex(e2DSliceVectorTypeIndexModel, 3);
        reader.AddNewPointBlock(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder));
        reader.RemoveLastPointBlockIfEmpty();
        reader.RemoveLastPointBlockIfEmpty(); // the block with points stays
        reader.AddNewVectorBlock(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder));
        M2DSliceVector v(1, 2, 3, 4);
        reader.AddVector(v);
        // Set between the vector and Finalize: a reader that holds vectors back before writing
        // them must still give the block this later type info.
        reader.GetLastVectorBlockTypeInfo().SetIndex(e2DSliceVectorTypeIndexModel, 6);
        reader.Finalize();
    }
    EXPECT_EQ(slice.GetVectors().GetFirstBlock()->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), 6);
    auto const& points = slice.GetPoints();
    M2DSlicePointBlock const& block = *points.GetFirstBlock();
    EXPECT_EQ(block.GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), 3);
    EXPECT_EQ(points.GetNumBlocks(), 1u);
    // 1025 points from the loop and one from the second request make 1026. The assertion is fatal
    // because indexes 1024 and 1025 are read next: 1024 is the first point of the second chunk,
    // (1024, -1024), and 1025 the one added after the repeated block request.
    ASSERT_EQ(block.size(), 1026u);
    EXPECT_EQ(block[1024].x, 1024);
    EXPECT_EQ(block[1024].y, -1024);
    EXPECT_EQ(block[1025].x, 5000);
    EXPECT_EQ(info.xMax, 5000);
    EXPECT_EQ(info.yMin, -1024);
}

// A contour before and after reduction. The expected points are compared in order and include the
// head, so a result that starts at another point of the same ring would fail.
struct ReduceRow
{
    char const* what;
    Pts points;
    bool closed;
    Pts expected;
};

class ReduceSliceContour : public ::testing::TestWithParam<ReduceRow>
{
};

TEST_P(ReduceSliceContour, KeepsTheShapePoints)
{
    M2DSliceContour contour;
    contour.SetClosed(GetParam().closed);
    for (auto const& [x, y] : GetParam().points)
        contour.AppendPoint(x, y);
    // True is expected in the rows where no point is dropped too, such as the kept triangle, so
    // the result does not tell whether the contour changed.
    EXPECT_TRUE(AU::ReduceContour(contour, -1));
    Pts got;
    // The point count ends the walk, not a null link, so it works whether or not the last point
    // links back to the first. It also checks that the count was lowered along with the removed
    // points.
    M2DSliceContourPoint const* p = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
        got.emplace_back(p->x, p->y);
    EXPECT_EQ(got, GetParam().expected);
}

// At 10000 units per millimetre, 3 units off the chord are 0.3 micrometre and the point goes,
// while 5 units are 0.5 micrometre and it stays. A duplicate is dropped from a contour of four
// points, but a contour of two equal points is returned as given. In the last row (500, 0) lies on
// the line from (0, 0) to (1000, 0) and stays only because the polyline is open.
INSTANTIATE_TEST_SUITE_P(
    Contours, ReduceSliceContour,
    ::testing::Values(
        ReduceRow{"square with point on edge",
                  {{0, 0}, {50000, 0}, {100000, 0}, {100000, 100000}, {0, 100000}},
                  true,
                  {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}},
        ReduceRow{"triangle kept", {{0, 0}, {1000, 0}, {0, 1000}}, true, {{0, 0}, {1000, 0}, {0, 1000}}},
        ReduceRow{"two points not walked", {{0, 0}, {0, 0}}, true, {{0, 0}, {0, 0}}},
        ReduceRow{"duplicate point",
                  {{0, 0}, {1000, 0}, {1000, 0}, {0, 1000}},
                  true,
                  {{0, 0}, {1000, 0}, {0, 1000}}},
        ReduceRow{"open collinear", {{0, 0}, {500, 0}, {1000, 0}}, false, {{0, 0}, {1000, 0}}},
        ReduceRow{"pending point removed at the end",
                  {{0, 0}, {50000, 3}, {100000, 0}, {100000, 100000}, {50000, 150000}, {0, 100000}},
                  true,
                  {{0, 0}, {100000, 0}, {100000, 100000}, {50000, 150000}, {0, 100000}}},
        // 0.5 micrometre off its chord is not below the tolerance
        ReduceRow{"a point the tolerance off stays",
                  {{0, 0}, {50000, 5}, {100000, 0}, {100000, 100000}, {0, 100000}},
                  true,
                  {{0, 0}, {50000, 5}, {100000, 0}, {100000, 100000}, {0, 100000}}},
        // one internal unit off goes at once, even where no fourth point is left for a held one
        ReduceRow{
            "one unit off goes at once", {{0, 0}, {50000, 1}, {100000, 0}}, true, {{0, 0}, {100000, 0}}},
        // the end points of an open polyline are not examined, even where the closing chord passes them
        ReduceRow{"open end points stay",
                  {{500, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}},
                  false,
                  {{500, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}}),
    TrevTest::RowName());

// The reversal the reader applies to a contour whose flag is set: an open polyline starts at its old last
// point, a closed ring keeps its head.
TEST(LayerReader, ReversalOfOpenAndClosedContours)
{
    struct Row
    {
        bool closed;
        Pts expected;
    };
    Pts const abcd{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (Row const& row :
         {Row{false, {{0, 10}, {10, 10}, {10, 0}, {0, 0}}}, Row{true, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}}})
    {
        M2DSlice slice(100);
        auto border = slice.GetBorderUpdate();
        M2DSliceContour* c = border->AddNewContour();
        for (auto const& [x, y] : abcd)
            c->AppendPoint(x, y);
        // The flag must be set before Reverse, which reads it to choose the new head: (0, 10) for
        // the open polyline, (0, 0) for the ring.
        c->SetClosed(row.closed);
        c->Reverse();
        Pts got;
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            got.emplace_back(long(p->x), long(p->y));
        EXPECT_EQ(got, row.expected) << row.closed;
    }
}

// Vectors filled in place give what AddVectors gives, for the builder and the scanner alike: the block's
// vectors and the extent; the room not kept, or all of it when none is kept, leaves no trace.
TEST(LayerInput, VectorsPlacedInTheBlockEqualVectorsAdded)
{
    // Some of these vectors run backwards, such as (100, 50) to (-20, 60), so an extent that took
    // the start as the minimum and the end as the maximum would be wrong.
    std::vector<M2DSliceVector> const first{{5, -3, 9, 12}, {-7, 4, 2, 2}};
    std::vector<M2DSliceVector> const second{{100, 50, -20, 60}, {1, 1, 1, 1}, {8, -90, 30, 0}};
    M2DSliceVectorTypeInfo const hatch(e2DSliceVectorTypeHatching);
    auto place = [](I2DSliceIO::MLayerInput& input, std::vector<M2DSliceVector> const& vectors,
                    std::size_t room, std::size_t kept) {
        // Every slot of the room is written before KeepPlacedVectors is called. Slots beyond the
        // given vectors get corners at -1000 and 1000, far outside all other coordinates here, so
        // a dropped slot that was still measured would show in the extent.
        M2DSliceVector* const out = input.PlaceVectors(room);
        for (std::size_t k = 0; k < room; ++k)
            out[k] = k < vectors.size() ? vectors[k] : M2DSliceVector(-1000, -1000, 1000, 1000);
        // Completes the placement begun by PlaceVectors: the first `kept` slots count and the rest
        // are dropped. The two calls belong together, with `kept` no greater than the room.
        input.KeepPlacedVectors(kept);
    };
    Info addedInfo, placedInfo, scannedInfo;
    M2DSlice added, placed;
    {
        I2DSliceIO::MLayerReader reader(addedInfo, added);
        reader.AddNewVectorBlock(hatch);
        reader.AddVectors(first.data(), first.size());
        reader.AddVectors(second.data(), second.size());
    }
    {
        I2DSliceIO::MLayerReader reader(placedInfo, placed);
        reader.AddNewVectorBlock(hatch);
        place(reader, first, 4, first.size());   // two of the room dropped
        place(reader, second, 3, 0);             // refused: all dropped
        place(reader, second, 3, second.size()); // taken whole
    }
    {
        // No block is opened for the scanner: it stores no vectors, and placing them must work
        // without one.
        I2DSliceIO::MLayerScanner scanner(scannedInfo);
        place(scanner, first, 4, first.size());
        place(scanner, second, 3, 0);
        place(scanner, second, 3, second.size());
    }
    // Neither reader was finalized explicitly, so its destruction alone must have brought the
    // vectors into these blocks.
    M2DSliceVectorBlock const* a = added.GetVectorsComponent().GetData().GetLastBlock();
    M2DSliceVectorBlock const* b = placed.GetVectorsComponent().GetData().GetLastBlock();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Copied into plain vectors to compare values and order in one step. The five are two from the
    // first run, none from the refused one and three from the last.
    EXPECT_EQ(std::vector<M2DSliceVector>(*b), std::vector<M2DSliceVector>(*a));
    EXPECT_EQ(b->size(), 5u);
    for (Info const* info : {&placedInfo, &scannedInfo})
    {
        ExpectSameExtent(*info, addedInfo);
    }
    // Fixed numbers, so that the comparison above cannot pass with extents that are equal but
    // wrong. Both come from the end point of (100, 50, -20, 60).
    EXPECT_EQ(addedInfo.xMin, -20);
    EXPECT_EQ(addedInfo.yMax, 60);
}

namespace
{
using Vectors = std::vector<M2DSliceVector>;
// One step of a builder's use: a block of a type, vectors added one at a time, in a run or placed (with
// `kept` of them kept), or the last block removed when empty.
struct Step
{
    enum Kind
    {
        Block,
        One,
        Run,
        Place,
        RemoveIfEmpty
    } kind;
    // A step written as {Step::Block} takes this default and opens a hatch block. Rows that write
    // {} in this place get the enum's zero value instead, which does no harm because Apply reads
    // the type for Block steps only.
    e2DSliceVectorType type = e2DSliceVectorTypeHatching;
    Vectors vectors = {};
    // Read for Place steps only, where it may be less than the number of vectors; the ones at the
    // end are then dropped.
    std::size_t kept = 0;
};

struct GatherRow
{
    char const* what;
    Vectors before; // the vectors of a hatch block the slice holds already
    std::vector<Step> steps;
    std::vector<std::pair<e2DSliceVectorType, Vectors>> blocks; // the slice's blocks afterwards
};

void Apply(I2DSliceIO::MLayerInput& input, Step const& step)
{
    switch (step.kind)
    {
    case Step::Block:
        input.AddNewVectorBlock(M2DSliceVectorTypeInfo(step.type));
        break;
    case Step::One:
        for (M2DSliceVector v : step.vectors)
            input.AddVector(v);
        break;
    case Step::Run:
        input.AddVectors(step.vectors.data(), step.vectors.size());
        break;
    case Step::Place:
    {
        // The room is exactly as large as the step's vectors, so dropping is done through `kept`
        // alone: V(1), V(2), V(9) with 2 kept leaves V(9) out.
        M2DSliceVector* const out = input.PlaceVectors(step.vectors.size());
        std::copy(step.vectors.begin(), step.vectors.end(), out);
        input.KeepPlacedVectors(step.kept);
        break;
    }
    case Step::RemoveIfEmpty:
        input.RemoveLastVectorBlockIfEmpty(true);
        break;
    }
}

// Gives a different vector for each k, for example V(3) = (3, -3, 4, 6), so a vector that is lost,
// repeated or out of order shows in the comparison.
M2DSliceVector V(std::int64_t k)
{
    return M2DSliceVector(k, -k, k + 1, 2 * k);
}
} // namespace

class LayerReaderGathers : public testing::TestWithParam<GatherRow>
{
};

// The vectors a builder gathers reach the blocks they were given to, in order, whatever mix of calls brought
// them, and the extent is that of the vectors kept; a room shared by the readers of many layers carries
// nothing from one to the next.
TEST_P(LayerReaderGathers, EveryBlockGetsItsVectorsInOrder)
{
    GatherRow const& row = GetParam();
    // Declared outside the loop so that both readers use the same buffer. The second layer meets
    // whatever the first left in it and must still give the same blocks.
    std::vector<M2DSliceVector> room;
    for (int layer = 0; layer < 2; ++layer)
    {
        M2DSlice slice;
        // Filled before the reader exists. A hatch request must then continue this block, but its
        // vectors are not measured: the scanner never sees them, and the extents have to agree.
        // With V(1) and V(2) held and V(3) to V(5) added, xMin is 3, not 1.
        if (!row.before.empty())
        {
            auto vectors = slice.GetVectorsUpdate();
            M2DSliceVectorBlock* b = vectors->AddNewBlock();
            b->SetTypeInfo(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching));
            b->assign(row.before.begin(), row.before.end());
        }
        Info info, scanned;
        {
            I2DSliceIO::MLayerReader reader(info, slice, &room);
            I2DSliceIO::MLayerScanner scanner(scanned);
            for (Step const& step : row.steps)
            {
                Apply(reader, step);
                Apply(scanner, step);
            }
        }
        // Lists all blocks with type and content, so a block left over, missing or in the wrong
        // place fails as surely as a wrong vector.
        std::vector<std::pair<e2DSliceVectorType, Vectors>> got;
        for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
            got.emplace_back(e2DSliceVectorType(b->GetTypeInfo().GetTypeID()), Vectors(b->begin(), b->end()));
        EXPECT_EQ(got, row.blocks) << row.what << " layer " << layer;
        ExpectSameExtent(info, scanned, row.what);
    }
}

// In the mixed row V(8) is placed with none kept, and V(6) must follow V(5) without a gap. In the
// last row the border block keeps V(1), so its removal request does nothing; the hatch block lost
// both of its vectors and goes, and V(4) arrives in a hatch block requested anew.
INSTANTIATE_TEST_SUITE_P(
    Rows, LayerReaderGathers,
    testing::Values(
        GatherRow{"two blocks, each placed",
                  {},
                  {{Step::Block, e2DSliceVectorTypeBorder}, {Step::Place, {}, {V(1), V(2)}, 2},
                   {Step::Block, e2DSliceVectorTypeHatching}, {Step::Place, {}, {V(3)}, 1}},
                  {{e2DSliceVectorTypeBorder, {V(1), V(2)}}, {e2DSliceVectorTypeHatching, {V(3)}}}},
        GatherRow{"the same type twice is one block",
                  {},
                  {{Step::Block, e2DSliceVectorTypeBorder}, {Step::Place, {}, {V(1), V(2), V(9)}, 2},
                   {Step::Block, e2DSliceVectorTypeBorder}, {Step::Place, {}, {V(3)}, 1}},
                  {{e2DSliceVectorTypeBorder, {V(1), V(2), V(3)}}}},
        GatherRow{"one at a time, runs and placed vectors mixed",
                  {},
                  {{Step::Block}, {Step::One, {}, {V(1)}}, {Step::Place, {}, {V(2), V(3)}, 2},
                   {Step::Run, {}, {V(4), V(5)}}, {Step::Place, {}, {V(8)}, 0}, {Step::One, {}, {V(6)}}},
                  {{e2DSliceVectorTypeHatching, {V(1), V(2), V(3), V(4), V(5), V(6)}}}},
        GatherRow{"vectors without a block go to a new one",
                  {},
                  {{Step::Place, {}, {V(1)}, 1}, {Step::Run, {}, {V(2)}}},
                  {{e2DSliceVectorTypeGeneral, {V(1), V(2)}}}},
        GatherRow{"appended to the block the slice holds",
                  {V(1), V(2)},
                  {{Step::Block}, {Step::Place, {}, {V(3), V(4)}, 2}, {Step::Block, e2DSliceVectorTypeBorder},
                   {Step::One, {}, {V(5)}}},
                  {{e2DSliceVectorTypeHatching, {V(1), V(2), V(3), V(4)}}, {e2DSliceVectorTypeBorder, {V(5)}}}},
        GatherRow{"a block whose vectors were all dropped is removed, one that kept some is not",
                  {},
                  {{Step::Block, e2DSliceVectorTypeBorder}, {Step::Place, {}, {V(1)}, 1}, {Step::RemoveIfEmpty},
                   {Step::Block, e2DSliceVectorTypeHatching}, {Step::Place, {}, {V(2), V(3)}, 0},
                   {Step::RemoveIfEmpty}, {Step::Block, e2DSliceVectorTypeHatching}, {Step::Run, {}, {V(4)}}},
                  {{e2DSliceVectorTypeBorder, {V(1)}}, {e2DSliceVectorTypeHatching, {V(4)}}}}),
    TrevTest::RowName());

namespace
{
// A builder that takes file vectors the way every input does by default: placed, converted and kept.
class PlainInput : public I2DSliceIO::MLayerReader
{
public:
    using MLayerReader::MLayerReader;
    bool AddFileVectors(float const* c, std::size_t count, std::size_t step, double scale,
                        M2DSliceVector const* after) override
    {
        // The qualified name calls the base class version directly, whatever MLayerReader does in
        // its place, while the placing inside it still ends in this reader's slice. The test can
        // so hold the general path against the reader's own.
        return MLayerInput::AddFileVectors(c, count, step, scale, after);
    }
};

struct FileVectorRow
{
    char const* what;
    // Vector k takes the four floats from k * step on. A step of 4 gives separate vectors; with 2
    // each vector starts at the end of the one before, so neighbours share a point.
    std::size_t count, step;
    // Whether a further vector, already in internal units, is handed over to follow the converted
    // ones.
    bool after;
    std::size_t refused; // the vector with a value that is not a number; count for none
};
} // namespace

class LayerInputFileVectors : public testing::TestWithParam<FileVectorRow>
{
};

// File coordinates handed over whole give the vectors of the conversion of each value, then the vector
// after them, across the chunks the builder converts at a time; a refused value anywhere leaves none of
// them and the extent as it was, for the builder and the scanner alike.
TEST_P(LayerInputFileVectors, GiveTheConvertedVectorsOrNone)
{
    FileVectorRow const& row = GetParam();
    double const scale = 1000.0;
    // The last vector of a chain reaches two floats beyond count * step, which the extra 4 cover.
    // They also keep the array from being empty when the count is 0.
    std::vector<float> c(row.count * row.step + 4);
    // A repeatable pattern between about -370 and 370, hence within about 370000 internal units at
    // this scale.
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = float(int((i * 7919) % 2001) - 1000) * 0.37f;
    if (row.refused < row.count)
        c[row.refused * row.step + 1] = std::numeric_limits<float>::quiet_NaN();
    // Lies far outside the pattern's range, so it alone sets xMin to -5000000 and yMax to 7000000.
    // An extent that missed it, or kept it after a refusal, is easy to tell.
    M2DSliceVector const after(-5000000, 7000000, 3, 4);
    Vectors expected;
    for (std::size_t k = 0; k < row.count; ++k)
    {
        std::int64_t v[4] = {};
        // The result is dropped because a row with a refused value never uses this list: it is
        // added to `whole` only when the call should succeed.
        for (int i = 0; i < 4; ++i)
            static_cast<void>(LayerFileSupport::ToInternal(double(c[k * row.step + i]), scale, v[i]));
        expected.emplace_back(v[0], v[1], v[2], v[3]);
    }
    if (row.after)
        expected.push_back(after);
    bool const ok = row.refused >= row.count;
    Info built, scanned, placed;
    M2DSlice slice, placedSlice;
    // Given to each input before the file vectors, so a refusal has something to preserve: the
    // block must then hold just this vector, and the extent must still be x 1 to 3 and y 2 to 4.
    M2DSliceVector const first(1, 2, 3, 4);
    {
        I2DSliceIO::MLayerReader reader(built, slice);
        I2DSliceIO::MLayerScanner scanner(scanned);
        PlainInput plain(placed, placedSlice);
        // The casts give the list one element type, and the calls go through the common interface
        // as they would in a file reader.
        for (I2DSliceIO::MLayerInput* input : {static_cast<I2DSliceIO::MLayerInput*>(&reader),
                                               static_cast<I2DSliceIO::MLayerInput*>(&scanner),
                                               static_cast<I2DSliceIO::MLayerInput*>(&plain)})
        {
            input->AddNewVectorBlock(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching));
            M2DSliceVector v = first;
            input->AddVector(v);
            EXPECT_EQ(input->AddFileVectors(c.data(), row.count, row.step, scale, row.after ? &after : nullptr),
                      ok)
                << row.what;
        }
    }
    Vectors whole{first};
    if (ok)
        whole.insert(whole.end(), expected.begin(), expected.end());
    for (M2DSlice const* s : {&slice, &placedSlice})
    {
        M2DSliceVectorBlock const* b = s->GetVectors().GetFirstBlock();
        ASSERT_NE(b, nullptr) << row.what;
        EXPECT_EQ(Vectors(b->begin(), b->end()), whole) << row.what;
    }
    // Starts inverted so that the first vector sets all four sides. `whole` holds at least that
    // one, so the limits themselves never remain as expected values.
    std::int64_t extent[4] = {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
                              std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()};
    for (M2DSliceVector const& v : whole)
    {
        extent[0] = std::min({extent[0], v.x1, v.x2});
        extent[1] = std::max({extent[1], v.x1, v.x2});
        extent[2] = std::min({extent[2], v.y1, v.y2});
        extent[3] = std::max({extent[3], v.y1, v.y2});
    }
    for (Info const* info : {&built, &scanned, &placed})
    {
        EXPECT_EQ(info->xMin, extent[0]) << row.what;
        EXPECT_EQ(info->xMax, extent[1]) << row.what;
        EXPECT_EQ(info->yMin, extent[2]) << row.what;
        EXPECT_EQ(info->yMax, extent[3]) << row.what;
    }
}

// The counts lie around multiples of 32, the chunk the row names refer to: 65 is two full chunks
// and one vector. With vector 69 of 70 or 64 of 96 refused, two whole chunks come before the bad
// value, and their vectors and extent must not remain.
INSTANTIATE_TEST_SUITE_P(Rows, LayerInputFileVectors,
                         testing::Values(FileVectorRow{"none", 0, 4, false, 0},
                                         FileVectorRow{"only the one after", 0, 4, true, 0},
                                         FileVectorRow{"one short of a chunk", 31, 4, false, 31},
                                         FileVectorRow{"a chunk and the one after", 32, 4, true, 32},
                                         FileVectorRow{"a chain over three chunks", 65, 2, true, 65},
                                         FileVectorRow{"refused in the first chunk", 40, 4, false, 3},
                                         FileVectorRow{"refused in the last chunk", 70, 2, true, 69},
                                         FileVectorRow{"refused at a chunk's start", 96, 4, false, 64}),
                         TrevTest::RowName());

namespace
{
// File vectors for the reader and the scanner alike. There is no expected result in the row: the
// test derives acceptance from the single conversions and takes the extent from the reader.
struct ScanExtentRow
{
    char const* what;
    std::size_t count, step;
    bool after;
    double scale;
    std::vector<std::pair<std::size_t, float>> values; // placed over the pattern: index, value
};
} // namespace

class LayerScannerFileVectors : public testing::TestWithParam<ScanExtentRow>
{
};

// The scanner, which measures file vectors without converting each value, refuses what the builder refuses
// and measures the extent the builder's vectors have: values that round either way, at the range's edge,
// beyond it, not numbers, just past the last vector, and scales of either sign.
TEST_P(LayerScannerFileVectors, MeasureAndRefuseAsTheBuilder)
{
    ScanExtentRow const& row = GetParam();
    // The 8 spare floats leave room for rows that put a value just behind the last one used, such
    // as index 160 for 40 separate vectors.
    std::vector<float> c(row.count * row.step + 8);
    // Multiples of 0.25 from -500 to 500, which a float holds exactly. Halves therefore stay exact
    // at a scale of 1, and placed values beyond 500 become the extremes.
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = float(int((i * 104729) % 4001) - 2000) * 0.25f;
    for (auto const& [at, value] : row.values)
        c[at] = value;
    // What the builder must refuse: any value a vector takes that does not convert on its own.
    bool expected = true;
    // The number of leading floats the vectors read. 40 chained vectors use 2 * 39 + 4 = 82, so a
    // bad value at index 81 must be refused and one at 82 must not matter. The test for 0 keeps
    // the unsigned count - 1 from wrapping round.
    std::size_t const taken = row.count == 0 ? 0 : row.step * (row.count - 1) + 4;
    for (std::size_t i = 0; i < taken; ++i)
    {
        std::int64_t ignored = 0;
        expected = expected && LayerFileSupport::ToInternal(double(c[i]), row.scale, ignored);
    }
    M2DSliceVector const after(-5000000, 7000000, 3, 4);
    Info built, scanned;
    M2DSlice slice;
    bool builtOk = false, scannedOk = false;
    {
        I2DSliceIO::MLayerReader reader(built, slice);
        I2DSliceIO::MLayerScanner scanner(scanned);
        reader.AddNewVectorBlock(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching));
        builtOk =
            reader.AddFileVectors(c.data(), row.count, row.step, row.scale, row.after ? &after : nullptr);
        scannedOk =
            scanner.AddFileVectors(c.data(), row.count, row.step, row.scale, row.after ? &after : nullptr);
    }
    // Each result is compared with the expectation and not with the other, so both inputs making
    // the same wrong decision is noticed.
    EXPECT_EQ(builtOk, expected) << row.what;
    EXPECT_EQ(scannedOk, expected) << row.what;
    // Checked for refused rows too: there both infos must be as their new inputs left them,
    // without the vector after.
    ExpectSameExtent(scanned, built, row.what);
}

// In the row of halves 700.5, -700.5 and 802.5 are the outermost values and become 701, -701 and
// 803, so a scanner that rounds its extremes differently would disagree. A negative scale turns
// the largest file value into the smallest coordinate, which a scanner working on unconverted
// values has to allow for.
INSTANTIATE_TEST_SUITE_P(
    Rows, LayerScannerFileVectors,
    testing::Values(ScanExtentRow{"none", 0, 4, false, 1000.0, {}},
                    ScanExtentRow{"only the one after", 0, 2, true, 1000.0, {}},
                    ScanExtentRow{"one chain vector", 1, 2, false, 1000.0, {}},
                    ScanExtentRow{"halves at the extremes round away from zero",
                                  9,
                                  4,
                                  false,
                                  1.0,
                                  {{4, 700.5f}, {9, -700.5f}, {14, -2.5f}, {19, 802.5f}}},
                    ScanExtentRow{"the largest usable value", 20, 4, true, 1e9, {{6, 4.0e9f}, {11, -4.0e9f}}},
                    ScanExtentRow{"just past the range in y", 20, 4, false, 1e9, {{11, -4.0000005e9f}}},
                    ScanExtentRow{
                        "infinity in x", 33, 2, true, 1000.0, {{30, std::numeric_limits<float>::infinity()}}},
                    ScanExtentRow{"not a number at the chain's last point",
                                  40,
                                  2,
                                  false,
                                  1000.0,
                                  {{81, std::numeric_limits<float>::quiet_NaN()}}},
                    ScanExtentRow{"not a number just past the chain",
                                  40,
                                  2,
                                  true,
                                  1000.0,
                                  {{82, std::numeric_limits<float>::quiet_NaN()}}},
                    ScanExtentRow{"not a number just past the vectors",
                                  40,
                                  4,
                                  false,
                                  1000.0,
                                  {{160, std::numeric_limits<float>::quiet_NaN()}}},
                    ScanExtentRow{"a negative scale", 50, 4, true, -1000.0, {{17, 0.0005f}}},
                    ScanExtentRow{"a chain at a negative scale", 50, 2, false, -3.5, {{3, -0.0f}}},
                    ScanExtentRow{"a scale of 0", 10, 4, false, 0.0, {}}),
    TrevTest::RowName());

// A new scanner clears the length and area; a contour counts as closed and outer until it is marked
// otherwise, every new contour again; its area takes the way back from the last point to the first.
TEST(LayerScanner, EveryContourStartsClosedAndIsClosedByTheWayBack)
{
    Info info;
    info.length = 1000; // a new scanner starts the measures from nothing
    info.area = 7;
    {
        I2DSliceIO::MLayerScanner scanner(info);
        // Two equal triangles without any marks. Were the second one taken as a hole, the areas
        // would cancel to 0 instead of adding up.
        for (int k = 0; k < 2; ++k)
        {
            scanner.AddNewContour(e2DSliceVectorTypeBorder);
            // The triangle stays off the origin so that the closing side matters: the cross
            // products of the two given sides are -100 and 100 and cancel, and only the way back
            // from (10, 20) to (0, 10) brings the 100 that makes an area of 50.
            scanner.AddContourPoint(0, 10);
            scanner.AddContourPoint(10, 10);
            scanner.AddContourPoint(10, 20);
        }
        scanner.Finalize();
    }
    EXPECT_DOUBLE_EQ(info.area, 100.0);
    // Each triangle has two sides of 10 and a way back of sqrt(200). The preset 1000 must not be
    // in the sum, nor may the destruction after Finalize add the last triangle again.
    EXPECT_DOUBLE_EQ(info.length, 2 * (20 + std::sqrt(200.0)));
}
