// Border utilities: type infos parked in points, the flag-change split, borders split into down- and
// up-skin pieces with passes, split borders rebuilt into loops, and contours into vector blocks.

#include "MedialAxisTestCalculator.h"
#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceStackPostProcessUtilities.h"
#include "slices/slicedata/M2DSliceDebugUtilities.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace slicetest;
using namespace M2DSliceStackPostProcessUtilities;
using M2DSliceStackPostProcess::MSkinfills;

namespace
{
// The pointers stay owned by the layer and come in its list order, so a test can index a piece and
// its neighbour. They are usable only while that layer lives and keeps its contours; an empty
// layer gives an empty vector.
std::vector<M2DSliceContour const*> Contours(M2DSliceContourLayer const& l)
{
    std::vector<M2DSliceContour const*> out;
    for (M2DSliceContour const* c = l.GetFirstContour(); c; c = c->GetNextContour())
        out.push_back(c);
    return out;
}

// Sums the straight edges from point to point. The points form a ring, so for a closed contour the
// last edge runs from the last point back to the first: four corners of a 1000 square give 4000
// when closed, but 3000 when open.
double OpenLength(M2DSliceContour const& c)
{
    double len = 0;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    std::uint64_t const n = c.GetNumPoints();
    // The count is unsigned, so n - 1 on an open contour without points would wrap to a huge
    // number and the loop would walk from a point that does not exist. Zero edges leaves p
    // untouched.
    std::uint64_t const edges = c.IsClosed() ? n : (n ? n - 1 : 0);
    for (std::uint64_t i = 0; i < edges; ++i, p = p->next)
        len += std::hypot(double(p->next->x - p->x), double(p->next->y - p->y));
    return len;
}

// Holds the inputs a split needs besides the border: the area info with the skin outlines and the
// skin settings. Tests change only what they probe and rely on the default for the rest, such as a
// SplitBorder that is off until set.
struct AreaFixture : ::testing::Test
{
    AreaFixture() { info.Init(); }
    void SetSkin(M2DSliceAreaInfo::EContourLayer kind, Poly const& p)
    {
        // Bound by reference, so the outline lands in the layer held by info, which is what the
        // split reads. The layer pointer is dereferenced without a check, hence the Init call in
        // the constructor.
        auto& l = info._AccessContourLayer(kind);
        // A second call for the same skin replaces its outline instead of adding another.
        l->Clear();
        AddContour(*l, p);
    }
    boost::shared_ptr<M2DSliceContourLayer> Border(Poly const& p, e2DSliceVectorType type = e2DSliceVectorTypeBorder)
    {
        auto b = boost::shared_ptr<M2DSliceContourLayer>(new M2DSliceContourLayer());
        // The type goes on the contour itself and not on the layer's default, so a test sees
        // whether the pieces keep it or take a new one.
        AddContour(*b, p)->SetTypeInfo(M2DSliceVectorTypeInfo(type));
        return b;
    }
    M2DSliceAreaInfo info;
    MSkinfills skins;
};

TEST(PointElements, StoreAndRetrieveFlags)
{
    M2DSliceContourLayer a;
    M2DSliceContour* c = AddContour(a, RectCW(0, 0, 10, 10));
    c->GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsBlockedPath, true);
    StoreVectorTypeInfoInPointElements(a);
    // The slot holds the address of the contour's own type info, not a copy. The contour must
    // therefore outlive the retrieval, which here reads through the slots of b into a.
    EXPECT_EQ(c->GetFirstPoint()->data, &c->GetTypeInfo());
    EXPECT_EQ(c->GetLastPoint()->data, &c->GetTypeInfo());
    M2DSliceContourLayer b;
    b.Add(a); // copies keep the data slots
    RetrieveVectorTypeInfoFromPointElements(b);
    M2DSliceContour const* d = b.GetFirstContour();
    EXPECT_TRUE(d->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsBlockedPath));
    EXPECT_FALSE(d->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsDownFacing));
    // Retrieval also empties the slots, on end points and inner points alike, so no pointer into
    // the other layer is left behind once the flags are taken over.
    EXPECT_EQ(d->GetFirstPoint()->data, nullptr);
    EXPECT_EQ(d->GetFirstPoint()->next->data, nullptr);
    EXPECT_EQ(d->GetLastPoint()->data, nullptr);
}

TEST(SplitPredicate, FirstPointAlwaysSplits)
{
    M2DSliceContourLayer a;
    M2DSliceContour* c = AddContour(a, RectCW(0, 0, 10, 10));
    // Only the first argument differs from the second predicate below. With true a change of the
    // blocked-path flag splits; with false the same two points do not.
    SplitContourPredicateReorderSplitBorder pred(true, true, true);
    pred.SetContour(c);
    // The start of the contour splits although no point carries a reference yet, while its
    // successor without one does not.
    EXPECT_TRUE(pred.IsSplitPoint(*c->GetFirstPoint()));
    EXPECT_FALSE(pred.IsSplitPoint(*c->GetFirstPoint()->next)); // no references
    M2DSliceVectorTypeInfo plain, blocked;
    blocked.SetFlag(e2DSliceVectorTypeFlagIsBlockedPath, true);
    // A split needs references to compare: the first point gets a plain type and the second a
    // blocked one, so the flag changes on arriving at the second. The points hold only addresses,
    // so both locals must live through the checks.
    c->GetFirstPoint()->data = &plain;
    c->GetFirstPoint()->next->data = &blocked;
    EXPECT_TRUE(pred.IsSplitPoint(*c->GetFirstPoint()->next));
    SplitContourPredicateReorderSplitBorder ignoring(false, true, true);
    ignoring.SetContour(c);
    EXPECT_FALSE(ignoring.IsSplitPoint(*c->GetFirstPoint()->next));
}

// The skin reaches 100 units past the border on all sides, so no piece may remain plain. Up
// splitting is on as well, but no up skin is set, and so no piece may face up.
TEST_F(AreaFixture, BorderInsideDownSkinBecomesOneDownPiece)
{
    skins.Down.SplitBorder = true;
    skins.Up.SplitBorder = true;
    SetSkin(M2DSliceAreaInfo::DownSkin, RectCW(-100, -100, 1100, 1100));
    auto border = Border(RectCW(0, 0, 1000, 1000));
    SplitUpBorderInDownAndUp(border, 0, &info, M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), skins, 0, 100, {});
    auto const cs = Contours(*border);
    // Without this the loop below would check nothing on an empty result.
    ASSERT_FALSE(cs.empty());
    double len = 0;
    for (auto const* c : cs)
    {
        EXPECT_EQ(c->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorderDown);
        EXPECT_TRUE(c->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsDownFacing));
        EXPECT_FALSE(c->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsUpFacing));
        len += OpenLength(*c);
    }
    // The number of pieces is left open; the summed length of 4 x 1000 shows that the split
    // neither lost nor doubled a stretch.
    EXPECT_NEAR(len, 4000.0, 1.0);
}

// Border and skin outline coincide, the case where rounding could decide either way. With
// compensation 0 the skin is first grown by 5 units, which puts its edge at -5 and 1005 and the
// border clearly inside.
TEST_F(AreaFixture, BorderOnTheSkinBoundaryCountsInsideWithoutCompensation)
{
    skins.Down.SplitBorder = true;
    SetSkin(M2DSliceAreaInfo::DownSkin, RectCW(0, 0, 1000, 1000));
    auto border = Border(RectCW(0, 0, 1000, 1000), e2DSliceVectorTypeBorderAdditional);
    SplitUpBorderInDownAndUp(border, 0, &info, M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorderAdditional), skins, 0,
                             100, {});
    double len = 0;
    for (auto const* c : Contours(*border))
    {
        // Another type than the plain border keeps its type; the flag marks the piece.
        EXPECT_EQ(c->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorderAdditional);
        EXPECT_TRUE(c->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsDownFacing));
        len += OpenLength(*c);
    }
    EXPECT_NEAR(len, 4000.0, 1.0);
}

TEST_F(AreaFixture, HalfInUpSkinSplitsByLength)
{
    skins.Up.SplitBorder = true;
    SetSkin(M2DSliceAreaInfo::UpSkin, RectCW(500, -100, 1100, 1100));
    auto border = Border(RectCW(0, 0, 1000, 1000));
    // The compensation of 7 only has to be non-zero here: it keeps the skin ungrown, so the cut
    // falls at x = 500. With the growth of 5 it would fall at 495 and give 2010 and 1990, outside
    // the tolerance of 1.
    SplitUpBorderInDownAndUp(border, 0, &info, M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), skins, 7, 100, {});
    double up = 0, rest = 0;
    for (auto const* c : Contours(*border))
    {
        if (c->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeBorderUp)
        {
            EXPECT_TRUE(c->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsUpFacing));
            up += OpenLength(*c);
        }
        else
        {
            EXPECT_EQ(c->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorder);
            rest += OpenLength(*c);
        }
    }
    // The right side gives 1000 and the top and bottom 500 each. The left half adds up to the same
    // 2000.
    EXPECT_NEAR(up, 2000.0, 1.0);
    EXPECT_NEAR(rest, 2000.0, 1.0);
}

// A skin whose split is off gives no pieces, even where its area holds the border.
TEST_F(AreaFixture, OnlyTheSkinsThatSplitTakePieces)
{
    skins.Up.SplitBorder = true;
    SetSkin(M2DSliceAreaInfo::UpSkin, RectCW(500, -100, 1100, 1100));
    // The down skin covers just the left half that the up skin leaves free. Were its switched-off
    // split ignored, that half would turn into down pieces and the rest would be 0 instead of
    // 2000.
    SetSkin(M2DSliceAreaInfo::DownSkin, RectCW(-100, -100, 500, 1100));
    auto border = Border(RectCW(0, 0, 1000, 1000));
    SplitUpBorderInDownAndUp(border, 0, &info, M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), skins, 7,
                             100, {});
    double up = 0, rest = 0;
    for (auto const* c : Contours(*border))
    {
        EXPECT_FALSE(c->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsDownFacing));
        (c->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeBorderUp ? up : rest) += OpenLength(*c);
    }
    EXPECT_NEAR(up, 2000.0, 1.0);
    EXPECT_NEAR(rest, 2000.0, 1.0);
}

// Without beam compensation the skin area grows by 5 units before the split, so a border just outside
// its edge still runs through the skin; with compensation, or farther out, it stays the rest.
struct SkinGrowthRow
{
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores and wants no duplicates.
    char const* name;
    std::int64_t margin; // how far the border lies outside the skin area
    std::int64_t beamCompensation;
    // Either the whole perimeter or 0, because the border keeps the same distance from the skin on
    // all four sides.
    double downLength;
};

// GoogleTest finds this through the namespace of its argument when it reports a parameter. Without
// it a failing row would be shown as raw bytes, so it must stay in the same namespace as the
// struct.
void PrintTo(SkinGrowthRow const& row, std::ostream* out)
{
    *out << row.name;
}

// The fixture derives from plain Test, so the parameter comes in through WithParamInterface rather
// than TestWithParam.
class SkinGrowth : public AreaFixture, public ::testing::WithParamInterface<SkinGrowthRow>
{
};

TEST_P(SkinGrowth, DecidesWhetherANearbyBorderIsADownPiece)
{
    SkinGrowthRow const& row = GetParam();
    skins.Down.SplitBorder = true;
    SetSkin(M2DSliceAreaInfo::DownSkin, RectCW(0, 0, 1000, 1000));
    std::int64_t const m = row.margin;
    auto border = Border(RectCW(-m, -m, 1000 + m, 1000 + m));
    SplitUpBorderInDownAndUp(border, 0, &info, M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), skins,
                             row.beamCompensation, 100, {});
    double down = 0, total = 0;
    for (auto const* c : Contours(*border))
    {
        bool const isDown = c->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeBorderDown;
        // Type and flag must agree on each piece, in both directions: a down type without the flag
        // fails just like a flagged plain piece.
        EXPECT_EQ(c->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsDownFacing), isDown);
        if (isDown)
            down += OpenLength(*c);
        total += OpenLength(*c);
    }
    EXPECT_NEAR(down, row.downLength, 1.0);
    // Checked in all rows, also where no down piece is expected, so a border that vanished cannot
    // pass as one that stayed the rest. For a margin of 3 the side is 1006 and the total 4024.
    EXPECT_NEAR(total, 4.0 * double(1000 + 2 * m), 1.0);
}

// Margins 3 and 4 lie within the growth of 5 and 8 lies beyond it. The second row repeats the
// first with compensation 1, which alone turns 4024 into 0.
INSTANTIATE_TEST_SUITE_P(Rows, SkinGrowth,
                         ::testing::Values(SkinGrowthRow{"ThreeOutsideUncompensated", 3, 0, 4024.0},
                                           SkinGrowthRow{"ThreeOutsideCompensated", 3, 1, 0.0},
                                           SkinGrowthRow{"FourOutsideUncompensated", 4, 0, 4032.0},
                                           SkinGrowthRow{"EightOutsideUncompensated", 8, 0, 0.0}),
                         [](auto const& info) { return std::string(info.param.name); });

class DownPasses : public AreaFixture, public ::testing::WithParamInterface<std::int64_t>
{
};

// A pass may consist of several contours, but its contours must follow each other, and the passes
// must come in rising order from 0.
TEST_P(DownPasses, OnePiecePerPass)
{
    skins.Down.SplitBorder = true;
    skins.Down.MultiplePasses = true;
    skins.Down.NumberOfPasses = GetParam();
    SetSkin(M2DSliceAreaInfo::DownSkin, RectCW(-100, -100, 1100, 1100));
    auto border = Border(RectCW(0, 0, 1000, 1000));
    SplitUpBorderInDownAndUp(border, 0, &info, M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), skins, 0, 100, {});
    std::vector<std::int64_t> passes;
    for (auto const* c : Contours(*border))
    {
        std::int64_t const p = c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexScanPass);
        // Collapses runs of equal passes: 0, 0, 1, 2, 2 is recorded as 0, 1, 2, while an
        // interleaved 0, 1, 0 stays as it is and fails the comparison.
        if (passes.empty() || passes.back() != p)
            passes.push_back(p);
    }
    std::vector<std::int64_t> expected;
    for (std::int64_t i = 0; i < GetParam(); ++i)
        expected.push_back(i);
    EXPECT_EQ(passes, expected);
}

// With 0 passes the expected list is empty, so the border, which lies wholly in the skin, must end
// up without contours.
INSTANTIATE_TEST_SUITE_P(Counts, DownPasses, ::testing::Values(0, 1, 3));

TEST(ReconstructSplitBorder, LoopCutWhereBlockedPathsChange)
{
    // A square as two open pieces, the right side a blocked path.
    auto border = boost::shared_ptr<M2DSliceContourLayer>(new M2DSliceContourLayer());
    // Runs down the right side and ends at (1000, 0), where the other piece starts; that one ends
    // where this begins. The shared end points are what lets the two be joined into one loop.
    AddContour(*border, {{1000, 1000}, {1000, 0}}, false)
        ->GetTypeInfo()
        .SetFlag(e2DSliceVectorTypeFlagIsBlockedPath, true);
    AddContour(*border, {{1000, 0}, {0, 0}, {0, 1000}, {1000, 1000}}, false);
    auto keep = border; // the references point into these contours until the call is done
    ReconstructSplitBorder(border, 0, 100, {});
    std::size_t blocked = 0, plain = 0;
    double len = 0;
    for (auto const* c : Contours(*border))
    {
        (c->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsBlockedPath) ? blocked : plain)++;
        len += OpenLength(*c);
        // The type infos parked in the points for the rebuild must be gone again, since they
        // belong to the contours that border held before the call.
        EXPECT_EQ(c->GetFirstPoint()->data, nullptr);
    }
    // The blocked side must come back as exactly one piece. The plain part may arrive in more than
    // one, so only its presence and the total length are fixed.
    EXPECT_EQ(blocked, 1u);
    EXPECT_GE(plain, 1u);
    EXPECT_NEAR(len, 4000.0, 1.0);
}

TEST(ReduceAndAddContours, EmptyLayerKeepsLastPoint)
{
    M2DSliceContourLayer layer;
    M2DSliceVectorLayer vectors;
    M2DSliceContourPoint last;
    // A marker value: an empty layer has no last point to report, so the caller's must survive,
    // and no empty block may be opened either.
    last.x = 42;
    M2DSliceStackPostProcess::Accuracy acc;
    ReduceAndAddContours(layer, vectors, {}, {}, last, 0, acc, false);
    EXPECT_EQ(last.x, 42);
    EXPECT_EQ(vectors.GetFirstBlock(), nullptr);

    // A square with a collinear extra point, reduced: four vectors, the last point its start.
    AddContour(layer, {{0, 0}, {0, 500}, {0, 1000}, {1000, 1000}, {1000, 0}});
    // (0, 500) lies on the line from (0, 0) to (0, 1000) and goes, leaving four corners. The
    // contour is closed, so they give four vectors, and the last one returns to (0, 0).
    acc.ReduceContours = true;
    ReduceAndAddContours(layer, vectors, {}, {}, last, 0, acc, true);
    ASSERT_NE(vectors.GetFirstBlock(), nullptr);
    EXPECT_EQ(vectors.GetNumVectorsTotal(), 4u);
    // last still held 42 before this call, so the 0 can only come from the converted contour.
    EXPECT_EQ(last.x, 0);
    EXPECT_EQ(last.y, 0);
}

// A calculator that starts every contour at its third point.
class ThirdPointStart : public M2DSliceUtilities::IContourStartingPointCalculator
{
public:
    // The result points into the given contour, as the caller needs one of its own points. For a
    // rectangle the third point is the corner opposite the first, so a start taken from here
    // cannot be confused with the default one.
    M2DSliceContourPoint const* FindOptimalStartingPoint(M2DSliceContour const& contour) override
    {
        M2DSliceContourPoint const* p = contour.GetFirstPoint();
        return p == nullptr ? nullptr : p->next->next;
    }
};

TEST(ReduceAndAddContours, BlocksPerContourStartPointAndOverlap)
{
    struct Row
    {
        char const* what;
        bool newBlockPerContour;
        bool calculator;
        std::int64_t overlap;
        std::uint64_t blocks;
        std::int64_t lastX, lastY; // the start of the last contour converted
    };
    for (Row const& row : {Row{"shared block, first points", false, false, 0, 1, 5000, 0},
                           Row{"a block per contour", true, false, 0, 2, 5000, 0},
                           Row{"calculated starts", false, true, 0, 1, 6000, 1000},
                           Row{"with an overlap", false, false, 300, 1, 5000, 0}})
    {
        // Layers and last point are made anew for each row, because blocks would otherwise add up
        // from row to row and spoil the counts.
        M2DSliceContourLayer layer;
        AddContour(layer, RectCW(0, 0, 1000, 1000));
        AddContour(layer, RectCW(5000, 0, 6000, 1000));
        M2DSliceVectorLayer vectors;
        M2DSliceContourPoint last;
        // No corner of either square has this x, so a last point that was never written shows up.
        last.x = -1;
        // Stays empty unless the row asks for a calculator; the contours then start at their first
        // points.
        boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator> starts;
        if (row.calculator)
            starts.reset(new ThirdPointStart);
        ReduceAndAddContours(layer, vectors, starts, {}, last, row.overlap,
                             M2DSliceStackPostProcess::Accuracy(), row.newBlockPerContour);
        EXPECT_EQ(vectors.GetNumBlocks(), row.blocks) << row.what;
        EXPECT_EQ(last.x, row.lastX) << row.what;
        EXPECT_EQ(last.y, row.lastY) << row.what;
        double length = 0;
        std::uint64_t count = 0;
        for (M2DSliceVectorBlock const* b = vectors.GetFirstBlock(); b; b = b->next)
            for (M2DSliceVector const& v : *b)
            {
                // Two squares of 4 x 1000 give 8000. An overlap of 300 is added once per contour,
                // which makes 8600.
                length += std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1));
                ++count;
            }
        // Each square's closing vector runs past its start by the overlap.
        EXPECT_NEAR(length, 8000.0 + 2 * row.overlap, 1.0) << row.what;
        // Two squares have eight sides. It is a lower bound, so a row may produce further vectors
        // as long as the length is right.
        EXPECT_GE(count, 8u) << row.what;
    }
}

// A border whose right side is a blocked path, split for an up skin over its right half: the pieces are
// joined into the loop again and cut where the flags change, so they follow each other round the loop.
TEST_F(AreaFixture, ASplitBorderWithABlockedPathIsRebuiltInLoopOrder)
{
    skins.Up.SplitBorder = true;
    SetSkin(M2DSliceAreaInfo::UpSkin, RectCW(500, -100, 1100, 1100));
    auto border = boost::shared_ptr<M2DSliceContourLayer>(new M2DSliceContourLayer());
    M2DSliceVectorTypeInfo blocked(e2DSliceVectorTypeBorder);
    blocked.SetFlag(e2DSliceVectorTypeFlagIsBlockedPath, true);
    // The two open pieces again share their end points, so they can be joined. Only this right
    // side, from y = 1000 down to 0, is blocked.
    AddContour(*border, {{1000, 1000}, {1000, 0}}, false)->SetTypeInfo(blocked);
    AddContour(*border, {{1000, 0}, {0, 0}, {0, 1000}, {1000, 1000}}, false)
        ->SetTypeInfo(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder));
    auto keep = border;
    SplitUpBorderInDownAndUp(border, 0, &info, M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), skins, 7,
                             100, {});
    auto const cs = Contours(*border);
    // The flags divide the loop into the blocked right side, the right halves of top and bottom,
    // which face up without being blocked, and the left rest. Merging any of these kinds into
    // another would lose a cut.
    ASSERT_GE(cs.size(), 3u);
    double len = 0, blockedLen = 0;
    for (std::size_t i = 0; i < cs.size(); ++i)
    {
        M2DSliceContour const& c = *cs[i];
        // The modulo compares the last piece with the first as well, so the chain of pieces must
        // close.
        M2DSliceContour const& next = *cs[(i + 1) % cs.size()];
        EXPECT_FALSE(c.IsClosed());
        // The points are linked in a ring even in an open contour, so the one before the first is
        // the last.
        M2DSliceContourPoint const* end = c.GetFirstPoint()->prev;
        EXPECT_EQ(end->x, next.GetFirstPoint()->x) << i;
        EXPECT_EQ(end->y, next.GetFirstPoint()->y) << i;
        M2DSliceVectorTypeInfo const& t = c.GetTypeInfo();
        if (t.GetFlag(e2DSliceVectorTypeFlagIsBlockedPath))
        {
            // The right side lies at x = 1000, inside the up skin, so the skin split must add its
            // flag without dropping the blocked one.
            EXPECT_TRUE(t.GetFlag(e2DSliceVectorTypeFlagIsUpFacing));
            blockedLen += OpenLength(c);
        }
        EXPECT_EQ(t.GetTypeID() == e2DSliceVectorTypeBorderUp, t.GetFlag(e2DSliceVectorTypeFlagIsUpFacing))
            << i;
        // Each piece lies wholly on its side of the skin's edge at x = 500.
        bool const up = t.GetFlag(e2DSliceVectorTypeFlagIsUpFacing);
        // A cut point at x = 500 belongs to the pieces on both sides of it, so both comparisons
        // let 500 itself pass. The non-zero compensation keeps the skin's edge at exactly that x.
        M2DSliceContourPoint const* q = c.GetFirstPoint();
        for (std::uint64_t k = 0; k < c.GetNumPoints(); ++k, q = q->next)
            EXPECT_TRUE(up ? q->x >= 500 : q->x <= 500) << i << ": x " << q->x;
        len += OpenLength(c);
    }
    EXPECT_NEAR(len, 4000.0, 1.0);
    // The whole right side stays blocked: the flag neither spreads to the neighbouring halves nor
    // gets lost on a part.
    EXPECT_NEAR(blockedLen, 1000.0, 1.0);
}
} // namespace

// The corrected border and each of its contours carry the type info they are given.
TEST(CorrectOffsetWithBlockedPaths, BorderAndContoursTakeTheGivenType)
{
    M2DSliceContourLayer reference, border;
    AddContour(reference, RectCW(0, 0, 200000, 200000));
    // Starts out as hatching, so the type found afterwards must have come from the call.
    AddContour(border, RectCW(0, 0, 200000, 200000))->SetTypeInfo(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching));
    M2DSliceVectorTypeInfo type(e2DSliceVectorTypeBorderAdditional);
    // The index shows that the full type info is handed on and not just its ID.
    type.SetIndex(e2DSliceVectorTypeIndexBorder, 2);
    boost::shared_ptr<M2DSliceContourLayer> unused;
    CorrectOffsetWithBlockedPaths(nullptr, border, reference, 0, M2DSliceStackPostProcess::OffsetCorrection(), type,
                                  unused, false, nullptr);
    EXPECT_EQ(border.GetDefaultTypeInfo().GetTypeID(), e2DSliceVectorTypeBorderAdditional);
    EXPECT_EQ(border.GetDefaultTypeInfo().GetIndex(e2DSliceVectorTypeIndexBorder), 2);
    // The loop that follows would pass on an empty border, so the correction has to leave
    // something to check.
    ASSERT_FALSE(Contours(border).empty());
    for (M2DSliceContour const* c : Contours(border))
        EXPECT_EQ(c->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorderAdditional);
}

namespace
{
// A calculator that finds no centre line: enough for the corrector to run.
class NoAxisCalculator : public M2DSliceMedialAxis::ICalculator
{
public:
    // Returning true reports success, while the output stays as it was passed in: a run that
    // worked but found nothing.
    bool CalculateMedialAxis(M2DSliceContourLayer const&, M2DSliceContourLayer&) override { return true; }
    bool CalculateMedialAxis(M2DSliceContourLayer const&, M2DSliceMedialAxis::MedialAxisInfo&) override
    {
        return true;
    }
};

// Keeps the first project and scene the corrector announces.
class FirstRecordExport : public M2DSliceDebugUtilities::IDebugExport
{
public:
    // The corrector may announce more than one project or scene; the filled optional keeps a later
    // one from replacing the first.
    void SetCurrentProject(std::string const& name, std::int64_t number) override
    {
        if (!project)
            project = {name, number};
    }
    void SetCurrentScene(std::string const& name, std::int64_t number) override
    {
        if (!scene)
            scene = {name, number};
    }
    void Add(M2DSliceContourLayer const&, std::string const&) override {}
    void Add(M2DSliceContour const&, std::string const&) override {}
    void Add(M2DSliceVectorLayer const&, std::string const&) override {}
    void Add(M2DSliceVectorBlock const&, std::string const&) override {}
    void Flush(bool) override {}
    // An empty optional means never announced. A plain number could not tell that apart from scene
    // 0, which is the first border's.
    std::optional<std::pair<std::string, std::int64_t>> project, scene;
};

struct DebugRecordRow
{
    char const* name;
    bool firstBorder;
    std::int64_t borderIndex; // -1: the type info has no border index
    char const* scene;        // nullptr: no scene is announced
    std::int64_t sceneNumber;
};

void PrintTo(DebugRecordRow const& row, std::ostream* out)
{
    *out << row.name;
}

class CorrectionDebugRecord : public ::testing::TestWithParam<DebugRecordRow>
{
};
} // namespace

// The correction announces its debug record under the z of the layer's input slice and the number of
// the border: 0 for the first one, else the border index of its type.
TEST_P(CorrectionDebugRecord, CarriesTheLayersZAndTheBorderNumber)
{
    DebugRecordRow const& row = GetParam();
    M2DSliceAreaInfo info;
    info.Init();
    auto slice = boost::shared_ptr<M2DSlice>(new M2DSlice());
    // The expected project number. It differs from the numbers used for offset and border index,
    // so a mix-up would show.
    slice->GetZArea().z = 4200;
    info._SetInputSlice(slice);
    M2DSliceContourLayer reference, border;
    AddContour(reference, RectCW(0, 0, 200000, 200000));
    // Lies 1000 inside the reference on each side, in line with the offset of 1000 passed below.
    AddContour(border, RectCW(1000, 1000, 199000, 199000));
    M2DSliceVectorTypeInfo type(e2DSliceVectorTypeBorderAdditional);
    if (row.borderIndex >= 0)
        type.SetIndex(e2DSliceVectorTypeIndexBorder, row.borderIndex);
    boost::shared_ptr<M2DSliceContourLayer> unused;
    // It is not passed to the call; that it exists is enough for the announcements to reach it. It
    // must therefore be created before the correction and live until it returns.
    FirstRecordExport recorder;
    CorrectOffsetWithBlockedPaths(&info, border, reference, 1000, M2DSliceStackPostProcess::OffsetCorrection(), type,
                                  unused, row.firstBorder,
                                  boost::shared_ptr<M2DSliceMedialAxis::ICalculator>(new NoAxisCalculator()));
    ASSERT_TRUE(recorder.project.has_value());
    EXPECT_EQ(recorder.project->first, "DebugOffsetCorrector");
    EXPECT_EQ(recorder.project->second, 4200);
    if (row.scene == nullptr)
        EXPECT_FALSE(recorder.scene.has_value());
    else
    {
        ASSERT_TRUE(recorder.scene.has_value());
        EXPECT_EQ(recorder.scene->first, row.scene);
        EXPECT_EQ(recorder.scene->second, row.sceneNumber);
    }
}

// The first row has border index 2 and still expects scene 0, so being the first border takes
// precedence over the index. The last row has neither to go by, so no scene may be announced.
INSTANTIATE_TEST_SUITE_P(Rows, CorrectionDebugRecord,
                         ::testing::Values(DebugRecordRow{"FirstBorderIsNumberZero", true, 2, "Scene_0", 0},
                                           DebugRecordRow{"FurtherBorderTakesItsIndex", false, 2, "Scene_2", 2},
                                           DebugRecordRow{"FurtherBorderWithoutIndexHasNoScene", false, -1,
                                                          nullptr, 0}),
                         [](auto const& info) { return std::string(info.param.name); });

namespace
{
// Records each border starting-point calculator asked for; the contours keep their own starting points.
class RecordingStartingPoints : public IStartingPointCalculatorFactory
{
public:
    boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator> CreateBorderStartingPointCalculator(
        Context const& context) override
    {
        // Stores a copy, because the argument is only a reference and the test reads the entry
        // after the call has returned.
        asked.push_back(context);
        return {};
    }
    std::vector<Context> asked;
};
} // namespace

// Starting points are asked for, with the layer's index and thickness, only when every rebuilt contour is
// closed.
TEST(ReconstructSplitBorder, AsksForStartingPointsOnlyForAClosedResult)
{
    struct Row
    {
        char const* what;
        bool closed;
    };
    for (Row const& row : {Row{"the pieces close a square", true}, Row{"a lone open piece", false}})
    {
        auto border = boost::shared_ptr<M2DSliceContourLayer>(new M2DSliceContourLayer());
        // Three sides of the square. Alone they rebuild to an open contour; the blocked fourth
        // side, added for the first row, closes the loop.
        AddContour(*border, {{1000, 0}, {0, 0}, {0, 1000}, {1000, 1000}}, false);
        if (row.closed)
            AddContour(*border, {{1000, 1000}, {1000, 0}}, false)
                ->GetTypeInfo()
                .SetFlag(e2DSliceVectorTypeFlagIsBlockedPath, true);
        auto keep = border;
        auto factory = boost::make_shared<RecordingStartingPoints>();
        // Index 7 and thickness 250 differ, so swapped arguments would not go unnoticed in the
        // recorded context.
        ReconstructSplitBorder(border, 7, 250, factory);
        // One request serves the whole closed result, however it is cut afterwards. The assertion
        // must stop the test on a wrong count, since the first entry is read next.
        ASSERT_EQ(factory->asked.size(), row.closed ? 1u : 0u) << row.what;
        if (row.closed)
        {
            EXPECT_EQ(factory->asked[0].layerIndex, 7u);
            EXPECT_EQ(factory->asked[0].layerThickness, 250);
        }
    }
}

// The first border is corrected without trimming its centre-line paths but with the first border's
// extra offset; a further border is trimmed and takes no extra offset. A 0.3 mm wall offset by 0.2 mm
// is lost and leaves its centre-line path, which the trim threshold of 0.16 mm removes.
TEST(CorrectOffsetWithBlockedPaths, FirstAndFurtherBordersTakeTheirOwnCorrection)
{
    struct Row
    {
        char const* what;
        bool firstBorder;
        bool trim;
        std::int64_t extra;
        std::size_t contours; // of the corrected border
        std::int64_t width;   // its extent across the wall: 0 for the bare path, 2000 for its band
    };
    // Rows one and two differ only in firstBorder, and so do three and four: the first border
    // ignores the trim and takes the extra offset, a further one does the opposite.
    for (Row const& row :
         {Row{"first, trim asked", true, true, 0, 1, 0}, Row{"further, trimmed", false, true, 0, 0, 0},
          Row{"first, extra offset", true, false, 1000, 1, 2000},
          Row{"further, no extra offset", false, false, 1000, 1, 0}})
    {
        M2DSliceContourLayer reference, border;
        // The wall is 3000 units high. An offset of 2000 from both long sides would need more than
        // 4000, so nothing of the area remains and only the path along y = 1500 can be left. The
        // border itself starts empty.
        AddContour(reference, RectCW(0, 0, 100000, 3000))->SetOuter(true);
        M2DSliceStackPostProcess::OffsetCorrection p;
        p.Enabled = true;
        p.TrimBlockedPath = row.trim;
        p.TrimThreshold = 1600;
        // Widens the bare path by 1000 to either side, which gives the band of 2000 the third row
        // expects.
        p.FirstBorderExtraOffset = row.extra;
        boost::shared_ptr<M2DSliceContourLayer> unused;
        CorrectOffsetWithBlockedPaths(
            nullptr, border, reference, 2000, p, M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), unused,
            row.firstBorder,
            boost::shared_ptr<M2DSliceMedialAxis::ICalculator>(new slicetest::VoronoiCalculator));
        // Seeded with the middle of the wall, so a border without contours measures 0. The bare
        // path measures 0 too, which is why the number of contours is checked as well.
        std::int64_t yMin = 1500, yMax = 1500;
        for (M2DSliceContour const* c : Contours(border))
            for (Pt const& q : Points(*c))
                yMin = std::min(yMin, q.y), yMax = std::max(yMax, q.y);
        EXPECT_EQ(Contours(border).size(), row.contours) << row.what;
        EXPECT_NEAR(double(yMax - yMin), double(row.width), 20.0) << row.what;
    }
}
