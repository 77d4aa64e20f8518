// Offset rings: ring counts and areas of a square against the closed form and Clipper's offsets, the ring
// order, chains (about holes and across a level that splits), the groups of outlines and holes, ring
// correction, start points, a ring distance of 0 and the distance of two contours.

#include "MedialAxisTestCalculator.h"
#include "PostProcessHatchingSupport.h"

#include "slices/processing/M2DSliceOffset.h"

#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <limits>

using namespace hatchtest;
using slicetest::RectCW;

namespace
{
// Signed area of a closed block of vectors (clockwise positive).
double BlockArea(Block const& b)
{
    double s = 0;
    for (auto const& v : b.vectors)
        s += double(v.x2 - v.x1) * double(v.y1 + v.y2);
    return s / 2;
}

struct RingFixture : ::testing::Test
{
    std::shared_ptr<Parameters> p = MakeParameters();
    M2DSlice Rings(std::vector<Poly> const& polys, std::int64_t d, bool connect, bool insideOut)
    {
        p->Hatching.SpiralHatching.StartAtClosestNeighbor = false;
        HatchingContext c;
        c.parameters = p.get();
        HatchingSteps steps(c);
        HatchAreas areas(1);
        areas[0].Area = Layer(polys);
        M2DSlice out(std::int64_t(0));
        steps._MakeOffsetHatch(areas, d, connect, insideOut,
                               M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 0, out);
        return out;
    }
};
} // namespace

struct RingRow
{
    char const* name;
    std::int64_t side, d;
};

class SquareRings : public RingFixture, public ::testing::WithParamInterface<RingRow>
{
};

TEST_P(SquareRings, CountAndAreasMatchClosedFormAndClipper)
{
    RingRow const& r = GetParam();
    M2DSlice const s = Rings({RectCW(0, 0, r.side, r.side)}, r.d, false, false);
    std::vector<Block> const blocks = Blocks(s);
    // Ring k (from 1) lies o_k = 10 + (k - 1) d inside; it exists while s - 2 o_k > 0 and k does not pass
    // the bound trunc(s / d x pi/4).
    auto const bound = static_cast<std::int64_t>(double(r.side) / double(r.d) * 0.7853981633974483);
    std::vector<std::int64_t> offsets;
    for (std::int64_t k = 1; k <= bound && r.side - 2 * (10 + (k - 1) * r.d) > 0; ++k)
        offsets.push_back(10 + (k - 1) * r.d);
    ASSERT_EQ(blocks.size(), offsets.size()) << r.name;
    ClipperLib::Path const square{{0, 0}, {r.side, 0}, {r.side, r.side}, {0, r.side}};
    for (std::size_t k = 0; k < offsets.size(); ++k)
    {
        double const closed = double(r.side - 2 * offsets[k]) * double(r.side - 2 * offsets[k]);
        EXPECT_DOUBLE_EQ(BlockArea(blocks[k]), closed) << r.name << " ring " << k + 1;
        ClipperLib::ClipperOffset co(2.0, 0.25);
        co.AddPath(square, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        co.Execute(out, -double(offsets[k]));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_DOUBLE_EQ(BlockArea(blocks[k]), std::fabs(ClipperLib::Area(out[0])))
            << r.name << " ring " << k + 1;
    }
    RecordProperty(std::string("rings_") + r.name, std::to_string(blocks.size()));
}

INSTANTIATE_TEST_SUITE_P(Rows, SquareRings,
                         ::testing::Values(RingRow{"side20mm_d1mm", 200000, 10000},
                                           RingRow{"side20mm_d2500", 200000, 2500},
                                           RingRow{"side20mm_d0_45mm", 200000, 4500},
                                           RingRow{"side10mm_d2500", 100000, 2500}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST_F(RingFixture, ARingDistanceOfZeroOrLessMakesNoRings)
{
    for (std::int64_t d : {0, -5})
        EXPECT_TRUE(Rings({RectCW(0, 0, 20000, 20000)}, d, false, false).IsEmpty()) << d;
}

TEST_F(RingFixture, SmallAreasMakeNoRings)
{
    // (1.27 d)^2 and below: the bound trunc(sqrt(A) / d x pi/4) is 0.
    EXPECT_TRUE(Rings({RectCW(0, 0, 3000, 3000)}, 2500, false, false).IsEmpty());
}

TEST_F(RingFixture, TheRingCountTakesEveryEdgeWhereverTheOutlineStarts)
{
    // The same 20000 square, once from its lower left corner and once from its upper right one (its top
    // edge closes the outline): two rings (at 10 and 5010) either way.
    EXPECT_EQ(Blocks(Rings({RectCW(0, 0, 20000, 20000)}, 5000, false, false)).size(), 2u);
    Poly const fromTheTop{{20000, 20000}, {20000, 0}, {0, 0}, {0, 20000}};
    EXPECT_EQ(Blocks(Rings({fromTheTop}, 5000, false, false)).size(), 2u);
}

TEST_F(RingFixture, WithAHatchingOffsetTheFirstRingIsTheOutline)
{
    p->Hatching.Offset = 500;
    std::vector<Block> const b = Blocks(Rings({RectCW(0, 0, 20000, 20000)}, 5000, false, false));
    ASSERT_FALSE(b.empty());
    EXPECT_DOUBLE_EQ(BlockArea(b[0]), 4e8);
}

TEST_F(RingFixture, InsideOutScansFromTheInnermostRing)
{
    std::vector<Block> const b = Blocks(Rings({RectCW(0, 0, 20000, 20000)}, 5000, false, true));
    ASSERT_GE(b.size(), 2u);
    EXPECT_LT(BlockArea(b.front()), BlockArea(b.back()));
}

TEST_F(RingFixture, ConnectedRingsFormOneOpenPathEachRingClosed)
{
    std::vector<Block> const b = Blocks(Rings({RectCW(0, 0, 20000, 20000)}, 5000, true, false));
    ASSERT_EQ(b.size(), 1u);
    // Rings at 10, 5010 (sides 19980, 9980): each goes round once (4 vectors) back to its start, plus the
    // step between them.
    EXPECT_EQ(b[0].vectors.size(), 4u + 1u + 4u);
    EXPECT_EQ(b[0].vectors.front().x1, b[0].vectors[3].x2);
}

TEST_F(RingFixture, HolesGrowOutwardIntoTheGroup)
{
    std::vector<Block> const b = Blocks(Rings(
        {RectCW(0, 0, 30000, 30000), slicetest::RectCCW(10000, 10000, 20000, 20000)}, 2000, false, false));
    EXPECT_FALSE(b.empty());
    double outward = 0;
    for (auto const& bl : b)
        outward += BlockArea(bl) < 0 ? 1 : 0; // rings about the hole run as holes
    EXPECT_GT(outward, 0);
}

TEST(ContourDistance, MidpointsOfTheClosingSegments)
{
    auto a = Layer({RectCW(0, 0, 10, 10)});
    auto b = Layer({RectCW(100, 0, 110, 10)});
    // First (0,0), last (10,0): midpoint (5,0); the other's (105,0).
    EXPECT_DOUBLE_EQ(HatchingSteps::_ContourDistance(*a->GetFirstContour(), *b->GetFirstContour()), 10000.0);
    M2DSliceContourLayer empty;
    M2DSliceContour* none = empty.AddNewContour();
    EXPECT_EQ(HatchingSteps::_ContourDistance(*none, *a->GetFirstContour()), 1.7976931348623157e308);
}

namespace
{
bool IsClosed(Block const& b)
{
    return !b.vectors.empty() && b.vectors.front().x1 == b.vectors.back().x2 &&
           b.vectors.front().y1 == b.vectors.back().y2;
}

std::int64_t Height(Block const& b)
{
    std::int64_t y0 = std::numeric_limits<std::int64_t>::max(), y1 = std::numeric_limits<std::int64_t>::min();
    for (auto const& v : b.vectors)
    {
        y0 = std::min({y0, v.y1, v.y2});
        y1 = std::max({y1, v.y1, v.y2});
    }
    return y1 - y0;
}

bool SameVectors(Block const& a, Block const& b)
{
    if (a.vectors.size() != b.vectors.size())
        return false;
    for (std::size_t i = 0; i < a.vectors.size(); ++i)
        if (a.vectors[i].x1 != b.vectors[i].x1 || a.vectors[i].y1 != b.vectors[i].y1 ||
            a.vectors[i].x2 != b.vectors[i].x2 || a.vectors[i].y2 != b.vectors[i].y2)
            return false;
    return true;
}

// Rings of 2500 in a 20 mm square with an arm 3 mm wide and 20 mm long: the first ring runs into the arm,
// the second no longer does, the fourth (7510 inside) is a square 4980 wide.
struct CorrectedRings : ::testing::Test
{
    std::vector<Block> Rings(bool correct, std::int32_t thinAreaMode, std::int64_t distanceX = 2500,
                             bool blockPerContour = false, Poly const* outline = nullptr)
    {
        auto p = MakeParameters();
        p->Hatching.DistanceX = distanceX;
        p->VectorSorting.VectorBlockGrouping.NewVectorBlockPerContour = blockPerContour;
        auto& sp = p->Hatching.SpiralHatching;
        sp.StartAtClosestNeighbor = false;
        sp.CorrectRings = correct;
        sp.ThinAreaMode = thinAreaMode;
        sp.ThinAreaWidth = 4000;
        HatchingContext c;
        c.parameters = p.get();
        c.medialAxis.reset(new slicetest::VoronoiCalculator);
        HatchingSteps steps(c);
        HatchAreas areas(1);
        if (outline != nullptr)
            areas[0].Area = Layer({*outline});
        else
        areas[0].Area = Layer({{{0, 0},
                                {0, 20000},
                                {20000, 20000},
                                {20000, 11500},
                                {40000, 11500},
                                {40000, 8500},
                                {20000, 8500},
                                {20000, 0}}});
        M2DSlice out(std::int64_t(0));
        steps._MakeOffsetHatch(areas, 2500, false, false, M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching),
                               0, out);
        return Blocks(out);
    }
};
} // namespace

TEST_F(CorrectedRings, RingsAfterTheFirstAreCorrectedAgainstTheRingBefore)
{
    std::vector<Block> const plain = Rings(false, 0);
    ASSERT_EQ(plain.size(), 4u);
    for (Block const& b : plain)
        EXPECT_TRUE(IsClosed(b));
    for (std::int32_t mode : {0, 1, 2})
    {
        std::vector<Block> const corrected = Rings(true, mode);
        ASSERT_EQ(corrected.size(), 4u) << mode;
        // The first ring is the offset outline, never corrected nor cleared of thin parts.
        EXPECT_TRUE(SameVectors(corrected[0], plain[0])) << mode;
        // The second lost the arm that the first still holds: the correction leads a path into it.
        EXPECT_FALSE(IsClosed(corrected[1])) << mode;
        EXPECT_FALSE(SameVectors(corrected[1], plain[1])) << mode;
    }
}

// The largest x any vector of a block reaches.
std::int64_t RightEnd(Block const& b)
{
    std::int64_t x = std::numeric_limits<std::int64_t>::min();
    for (auto const& v : b.vectors)
        x = std::max({x, v.x1, v.x2});
    return x;
}

// The path the correction leads from the second ring towards the arm is trimmed where it comes nearer
// than 0.8 hatch distances (2000) to the first ring: along the arm's middle (y = 10000) that is at
// x = 20000 - sqrt(2010^2 - 1500^2) = 18662, 2000 from the first ring's rounded corner of radius 10 about
// (20000, 11500), give or take the chords of the offset's arcs (100). The corrector measures with the hatch distance, not the ring distance: with a hatch
// distance of 2 mm under rings 2.5 mm apart, offsetting the third ring back falls short of the second at
// the bulge round the arm's base, and the third ring gets a path there too; measured with 2.5 mm it stays
// closed.
TEST_F(CorrectedRings, PathsAreTrimmedAndMeasuredWithTheHatchDistance)
{
    std::vector<Block> const same = Rings(true, 0);
    ASSERT_EQ(same.size(), 4u);
    EXPECT_FALSE(IsClosed(same[1]));
    EXPECT_GT(RightEnd(same[1]), 17490) << "the path leads out of the second ring";
    EXPECT_NEAR(double(RightEnd(same[1])), 18662.0, 100.0) << "and ends 2000 from the first ring";
    EXPECT_TRUE(IsClosed(same[2]));
    std::vector<Block> const shorter = Rings(true, 0, 2000);
    ASSERT_EQ(shorter.size(), 4u);
    EXPECT_FALSE(IsClosed(shorter[2]));
    EXPECT_GT(RightEnd(shorter[2]), RightEnd(same[2]));
}

// A thin triangle's rings lose their sharp tip from ring to ring; the correction leaves corners alone,
// so every ring stays as the plain offset made it.
TEST_F(CorrectedRings, SharpCornersAreNotCorrected)
{
    Poly const triangle{{0, 0}, {0, 20000}, {40000, 0}};
    std::vector<Block> const plain = Rings(false, 0, 2500, false, &triangle);
    std::vector<Block> const corrected = Rings(true, 0, 2500, false, &triangle);
    ASSERT_EQ(plain.size(), 4u);
    ASSERT_EQ(corrected.size(), 4u);
    for (std::size_t k = 0; k < plain.size(); ++k)
    {
        EXPECT_TRUE(IsClosed(corrected[k])) << k;
        EXPECT_TRUE(SameVectors(corrected[k], plain[k])) << k;
    }
}

TEST_F(CorrectedRings, ThinRingsGoContourByContourOrAsAWhole)
{
    std::vector<Block> const none = Rings(true, 0);
    std::vector<Block> const byContour = Rings(true, 1);
    std::vector<Block> const whole = Rings(true, 2);
    for (auto const* rings : {&none, &byContour, &whole})
        ASSERT_EQ(rings->size(), 4u);
    // Without thin-part removal the innermost ring stays, 4980 high and corrected.
    EXPECT_GE(Height(none[3]), 4980);
    // Thinner than the width, it goes in both modes: what is left is the correction's path along its middle.
    EXPECT_LT(Height(byContour[3]), 4000);
    EXPECT_FALSE(IsClosed(byContour[3]));
    EXPECT_TRUE(SameVectors(byContour[3], whole[3]));
    // A contour that is not thin is kept as it was contour by contour, but replaced by the cleared form
    // (its corners rounded) when the whole ring is cleared.
    EXPECT_TRUE(SameVectors(byContour[2], none[2]));
    EXPECT_FALSE(SameVectors(whole[2], none[2]));
}

TEST_F(RingFixture, RingsAfterTheFirstStartNearestToWhereTheLastOneStarted)
{
    // Inside out without holes: the first ring layer emitted is an empty A layer, so every ring that follows,
    // the innermost first, starts at its point nearest to the last start, from (0, 0) on: the lower right
    // corner of a square left of the origin.
    for (bool closest : {true, false})
    {
        HatchingContext c;
        c.parameters = p.get();
        p->Hatching.SpiralHatching.StartAtClosestNeighbor = closest;
        HatchingSteps steps(c);
        HatchAreas areas(1);
        areas[0].Area = Layer({RectCW(-20000, 0, 0, 20000)});
        M2DSlice out(std::int64_t(0));
        steps._MakeOffsetHatch(areas, 2500, false, true, M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching),
                               0, out);
        std::vector<Block> const b = Blocks(out);
        ASSERT_EQ(b.size(), 4u);
        std::int64_t const inside[] = {7510, 5010, 2510, 10};
        for (std::size_t k = 0; k < b.size(); ++k)
        {
            bool const lowerRight =
                b[k].vectors.front().x1 == -inside[k] && b[k].vectors.front().y1 == inside[k];
            if (closest)
                EXPECT_TRUE(lowerRight) << "ring " << k;
            else if (!lowerRight)
                break;
            if (!closest && k + 1 == b.size())
                ADD_FAILURE()
                    << "the fixture cannot tell: every ring starts at its lower right corner anyway";
        }
    }
}

TEST_F(RingFixture, ConnectedRingsInsideOutRunFromTheInnermostRingOutward)
{
    std::vector<Block> const b = Blocks(Rings({RectCW(0, 0, 20000, 20000)}, 5000, true, true));
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(b[0].vectors.size(), 4u + 1u + 4u);
    // The inner ring (5010 inside) first, around once, then the step out and the ring 10 inside.
    auto const onRing = [](std::int64_t x, std::int64_t y, std::int64_t inset) {
        std::int64_t const far = 20000 - inset;
        bool const inside = x >= inset && x <= far && y >= inset && y <= far;
        return inside && (x == inset || x == far || y == inset || y == far);
    };
    EXPECT_TRUE(onRing(b[0].vectors.front().x1, b[0].vectors.front().y1, 5010));
    EXPECT_TRUE(onRing(b[0].vectors[3].x2, b[0].vectors[3].y2, 5010));
    EXPECT_TRUE(onRing(b[0].vectors.back().x2, b[0].vectors.back().y2, 10));
}

TEST_F(RingFixture, AreasNotToHatchAreSkippedAndTransformationsPlaceTheRings)
{
    p->Hatching.SpiralHatching.StartAtClosestNeighbor = false;
    for (bool connect : {false, true})
    {
        HatchingContext c;
        c.parameters = p.get();
        HatchingSteps steps(c);
        HatchAreas areas(2);
        areas[0].Area = Layer({RectCW(0, 0, 20000, 20000)});
        areas[0].Hatch = false;
        areas[1].Area = Layer({RectCW(0, 0, 20000, 20000)});
        auto shift = boost::shared_ptr<M2DSliceUtilities::TransformationMatrix>(
            new M2DSliceUtilities::TransformationMatrix());
        shift->MakeTranslation(100000, 0);
        areas[1].Transformation = shift;
        areas[1].CoreIndex = 4;
        M2DSlice out(std::int64_t(0));
        steps._MakeOffsetHatch(areas, 5000, connect, false,
                               M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 0, out);
        std::vector<Block> const b = Blocks(out);
        ASSERT_EQ(b.size(), connect ? 1u : 2u) << "the rings of the second area alone";
        for (Block const& block : b)
        {
            EXPECT_EQ(block.info.GetIndex(e2DSliceVectorTypeIndexCore3D), 4) << connect;
            for (auto const& v : block.vectors)
            {
                EXPECT_GE(std::min(v.x1, v.x2), 100010) << connect;
                EXPECT_LE(std::max(v.x1, v.x2), 119990) << connect;
            }
        }
    }
}

namespace
{
struct Box
{
    std::int64_t x0, y0, x1, y1;
    bool operator==(Box const& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

std::ostream& operator<<(std::ostream& out, Box const& b)
{
    return out << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
}

// The rings a chain goes round, as their bounding boxes in path order: each ring runs from its start
// back to it, and one step leads on to the next ring's start.
std::vector<Box> ChainRings(Block const& b)
{
    std::vector<Box> rings;
    std::size_t i = 0;
    while (i < b.vectors.size())
    {
        std::int64_t const sx = b.vectors[i].x1, sy = b.vectors[i].y1;
        Box box{sx, sy, sx, sy};
        bool closed = false;
        for (; i < b.vectors.size() && !closed; ++i)
        {
            auto const& v = b.vectors[i];
            box = {std::min(box.x0, v.x2), std::min(box.y0, v.y2), std::max(box.x1, v.x2),
                   std::max(box.y1, v.y2)};
            closed = v.x2 == sx && v.y2 == sy;
        }
        EXPECT_TRUE(closed) << "a ring of the chain ends where it began";
        rings.push_back(box);
        ++i; // the step to the next ring
    }
    return rings;
}

// The closed contours of a block of ring layers, as their bounding boxes: a contour ends where a vector
// does not start where the one before ended.
std::vector<Box> LayerRings(Block const& b)
{
    std::vector<Box> rings;
    for (std::size_t i = 0; i < b.vectors.size(); ++i)
    {
        auto const& v = b.vectors[i];
        if (i == 0 || v.x1 != b.vectors[i - 1].x2 || v.y1 != b.vectors[i - 1].y2)
            rings.push_back({v.x1, v.y1, v.x1, v.y1});
        Box& box = rings.back();
        box = {std::min(box.x0, v.x2), std::min(box.y0, v.y2), std::max(box.x1, v.x2),
               std::max(box.y1, v.y2)};
    }
    return rings;
}

std::vector<std::vector<Box>> Chains(M2DSlice const& slice)
{
    std::vector<std::vector<Box>> chains;
    for (Block const& b : Blocks(slice))
        chains.push_back(ChainRings(b));
    return chains;
}

// A ring of a square shrunk by `inset` (negative: a ring grown around a hole).
Box Inset(Box const& square, std::int64_t inset)
{
    return {square.x0 + inset, square.y0 + inset, square.x1 - inset, square.y1 - inset};
}
} // namespace

// A 30 mm square with a 10 mm square hole, rings 2 mm apart: three levels of two rings each, one about
// the outline and one about the hole. The outline's rings form one chain inward; the hole's rings, none
// of them inside the ring before, form the other chain, which runs outward from the hole.
TEST_F(RingFixture, ConnectedRingsAboutAHoleFormOneChainRunningOutward)
{
    Box const outline{0, 0, 30000, 30000}, hole{10000, 10000, 20000, 20000};
    std::vector<Box> const outer{Inset(outline, 10), Inset(outline, 2010), Inset(outline, 4010)};
    std::vector<Box> const about{Inset(hole, -10), Inset(hole, -2010), Inset(hole, -4010)};
    for (bool insideOut : {false, true})
    {
        std::vector<std::vector<Box>> const chains =
            Chains(Rings({RectCW(0, 0, 30000, 30000), slicetest::RectCCW(10000, 10000, 20000, 20000)}, 2000,
                         true, insideOut));
        ASSERT_EQ(chains.size(), 2u) << "one chain per side of the area, inside out " << insideOut;
        // With the order switch the path runs each chain backward: from the last ring taken to the first.
        auto ordered = [&](std::vector<Box> rings) {
            if (insideOut)
                std::reverse(rings.begin(), rings.end());
            return rings;
        };
        EXPECT_EQ(chains[0], ordered(outer)) << "inside out " << insideOut;
        EXPECT_EQ(chains[1], ordered(about)) << "inside out " << insideOut;
    }
}

// Two 20 mm squares joined by a bar 4 mm wide: the first ring runs round the whole outline, the second
// level has lost the bar and holds one ring per square. The chain goes on into the square nearest to its
// start; the other square's rings, which no chain took, form a chain of their own.
TEST_F(RingFixture, ALevelThatSplitsEndsTheChainInOnePartAndStartsOneInTheOther)
{
    Poly const dumbbell{{0, 0},         {0, 20000},     {20000, 20000}, {20000, 12000},
                        {30000, 12000}, {30000, 20000}, {50000, 20000}, {50000, 0},
                        {30000, 0},     {30000, 8000},  {20000, 8000},  {20000, 0}};
    std::vector<std::vector<Box>> const chains = Chains(Rings({dumbbell}, 2500, true, false));
    ASSERT_EQ(chains.size(), 2u);
    ASSERT_EQ(chains[0].size(), 4u);
    EXPECT_EQ(chains[0][0], (Box{10, 10, 49990, 19990})) << "the first ring goes round both squares";
    for (std::size_t k = 1; k < chains[0].size(); ++k)
        EXPECT_LT(chains[0][k].x1, 20000) << "ring " << k << " of the left square";
    ASSERT_EQ(chains[1].size(), 3u);
    for (Box const& ring : chains[1])
        EXPECT_GT(ring.x0, 30000) << ring << " of the right square";
    // Both squares' rings nest level by level.
    for (auto const& chain : chains)
        for (std::size_t k = 1; k < chain.size(); ++k)
            EXPECT_TRUE(chain[k].x0 > chain[k - 1].x0 && chain[k].x1 < chain[k - 1].x1) << k;
}

// A 50 mm square with a 40 mm hole that holds an island with a hole of its own. Bounding boxes alone
// decide the groups: the island's hole also belongs to the outline's group and counts against its
// area, which leaves that group almost none and so a ring count of 1; without the island the frame
// between outline and hole holds three ring levels. The island's own group rings it as usual.
TEST_F(RingFixture, TheHoleOfAnIslandInAHoleCountsInTheEnclosingOutlinesGroup)
{
    auto frameRings = [](std::vector<Block> const& blocks) {
        std::vector<Box> found;
        for (Block const& b : blocks)
            for (Box const& ring : LayerRings(b))
                if (ring.x0 < 6000) // the island lies from 6000 to 44000
                    found.push_back(ring);
        std::sort(found.begin(), found.end(), [](Box const& a, Box const& b) { return a.x0 < b.x0; });
        return found;
    };
    Box const outline{0, 0, 50000, 50000}, hole{5000, 5000, 45000, 45000};
    std::vector<Poly> area{RectCW(0, 0, 50000, 50000), slicetest::RectCCW(5000, 5000, 45000, 45000)};
    EXPECT_EQ(frameRings(Blocks(Rings(area, 1000, false, false))),
              (std::vector<Box>{Inset(outline, 10), Inset(outline, 1010), Inset(outline, 2010),
                                Inset(hole, -2010), Inset(hole, -1010), Inset(hole, -10)}))
        << "the frame alone";
    // The island's hole is 32 mm x 28 mm: 2.5e9 - 1.6e9 - 8.96e8 = 4e6 left, sqrt / d x pi/4 = 1.57.
    area.push_back(RectCW(6000, 6000, 44000, 44000));
    area.push_back(slicetest::RectCCW(9000, 11000, 41000, 39000));
    std::vector<Block> const withIsland = Blocks(Rings(area, 1000, false, false));
    EXPECT_EQ(frameRings(withIsland), (std::vector<Box>{Inset(outline, 10), Inset(hole, -10)}));
    bool islandRinged = false;
    for (Block const& b : withIsland)
        for (Box const& ring : LayerRings(b))
            islandRinged = islandRinged || ring == Inset(Box{6000, 6000, 44000, 44000}, 10);
    EXPECT_TRUE(islandRinged);
}

// Three squares in an L, joined by bridges narrower than a ring step: from the second level on, each level
// rings the three squares apart. The rings of a level run along the shortest open path, so the corner
// square's ring, next to both others, comes between them.
TEST_F(RingFixture, TheRingsOfALevelRunAlongTheShortestPath)
{
    Poly const ell{{0, 0},         {0, 20000},     {8000, 20000},  {8000, 30000},  {0, 30000},
                   {0, 50000},     {20000, 50000}, {20000, 30000}, {12000, 30000}, {12000, 20000},
                   {20000, 20000}, {20000, 12000}, {30000, 12000}, {30000, 20000}, {50000, 20000},
                   {50000, 0},     {30000, 0},     {30000, 8000},  {20000, 8000},  {20000, 0}};
    std::size_t levels = 0;
    for (Block const& block : Blocks(Rings({ell}, 2500, false, false)))
    {
        std::vector<Box> const rings = LayerRings(block);
        if (rings.size() != 3)
            continue;
        ++levels;
        EXPECT_TRUE(rings[1].x1 < 20000 && rings[1].y1 < 20000) << rings[1] << " is not the corner square's";
    }
    EXPECT_EQ(levels, 3u);
}

namespace
{
// Starts every contour at its leftmost point (the lowest of them).
class LeftmostStart : public M2DSliceUtilities::IContourStartingPointCalculator
{
public:
    M2DSliceContourPoint const* FindOptimalStartingPoint(M2DSliceContour const& contour) override
    {
        M2DSliceContourPoint const* best = contour.GetFirstPoint();
        M2DSliceContourPoint const* p = best;
        for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
            if (p->x < best->x || (p->x == best->x && p->y < best->y))
                best = p;
        return best;
    }
};

class LeftmostStarts : public IStartingPointCalculatorFactory
{
public:
    boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator> CreateBorderStartingPointCalculator(
        Context const&) override
    {
        return boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator>(new LeftmostStart);
    }
};
} // namespace

// A 40 mm square with a 40 mm arm, 4 mm wide, to its left; rings 2.5 mm apart. The first ring goes round
// both and starts at the arm's far end; the arm is gone from the second ring on, whose nearest point lies
// 42.5 mm away, beyond 15 ring distances: the chain ends with the first ring and the square's rings form
// a chain of their own.
TEST_F(RingFixture, ARingFartherThanFifteenRingDistancesStartsANewChain)
{
    Poly const arm{{0, 18000},     {0, 22000}, {40000, 22000}, {40000, 40000},
                   {80000, 40000}, {80000, 0}, {40000, 0},     {40000, 18000}};
    HatchingContext c;
    c.parameters = p.get();
    c.startingPoints = boost::shared_ptr<IStartingPointCalculatorFactory>(new LeftmostStarts);
    HatchingSteps steps(c);
    HatchAreas areas(1);
    areas[0].Area = Layer({arm});
    M2DSlice out(std::int64_t(0));
    steps._MakeOffsetHatch(areas, 2500, true, false, M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 0,
                           out);
    std::vector<std::vector<Box>> const chains = Chains(out);
    ASSERT_EQ(chains.size(), 2u);
    ASSERT_EQ(chains[0].size(), 1u);
    EXPECT_EQ(chains[0][0], (Box{10, 10, 79990, 39990}));
    ASSERT_EQ(chains[1].size(), 7u);
    EXPECT_GT(chains[1][0].x0, 40000) << chains[1][0] << " lies in the square";
}

namespace
{
// Starts every contour at its point nearest to (22500, 8000).
class NearPointStart : public M2DSliceUtilities::IContourStartingPointCalculator
{
public:
    M2DSliceContourPoint const* FindOptimalStartingPoint(M2DSliceContour const& contour) override
    {
        M2DSliceContourPoint const* best = contour.GetFirstPoint();
        M2DSliceContourPoint const* p = best;
        auto d = [](M2DSliceContourPoint const* q) {
            return std::hypot(double(q->x - 22500), double(q->y - 8000));
        };
        for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
            if (d(p) < d(best))
                best = p;
        return best;
    }
};

class NearPointStarts : public IStartingPointCalculatorFactory
{
public:
    boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator> CreateBorderStartingPointCalculator(
        Context const&) override
    {
        return boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator>(new NearPointStart);
    }
};
} // namespace

// Two 20 mm squares 4 mm apart, joined by a bridge 4 mm wide, rings 4 mm apart; a chain's first ring
// starts at its point nearest to (22500, 8000), here the bridge's corner (24000, 8010). The second level
// rings each square apart and lists the left one first: a point of it lies within two ring distances of
// that start, which ends the search, though the right square's ring holds a nearer point (27391, 9999).
TEST_F(RingFixture, TheFirstRingWithinTwoRingDistancesContinuesTheChain)
{
    Poly const dumbbell{{0, 0},         {0, 20000},     {20000, 20000}, {20000, 12000},
                        {24000, 12000}, {24000, 20000}, {44000, 20000}, {44000, 0},
                        {24000, 0},     {24000, 8000},  {20000, 8000},  {20000, 0}};
    HatchingContext c;
    c.parameters = p.get();
    c.startingPoints = boost::shared_ptr<IStartingPointCalculatorFactory>(new NearPointStarts);
    HatchingSteps steps(c);
    HatchAreas areas(1);
    areas[0].Area = Layer({dumbbell});
    M2DSlice out(std::int64_t(0));
    steps._MakeOffsetHatch(areas, 4000, true, false, M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 0,
                           out);
    std::vector<std::vector<Box>> const chains = Chains(out);
    ASSERT_EQ(chains.size(), 2u);
    ASSERT_GE(chains[0].size(), 2u);
    EXPECT_LT(chains[0][1].x1, 20000) << chains[0][1] << " is not the left square's ring";
    ASSERT_FALSE(chains[1].empty());
    EXPECT_GT(chains[1][0].x0, 24000) << chains[1][0] << " is not the right square's ring";
}

// Rings about holes of one level: with the outline's rings first (InsideOut clear) they close the scan in
// the reverse of the order in which they lead it with InsideOut set.
TEST_F(RingFixture, HoleRingsOfALevelRunInReverseWhenTheyCloseTheScan)
{
    Box const h1{5000, 5000, 10000, 10000}, h2{20000, 20000, 25000, 25000};
    std::vector<Poly> const area{RectCW(0, 0, 30000, 30000), slicetest::RectCCW(h1.x0, h1.y0, h1.x1, h1.y1),
                                 slicetest::RectCCW(h2.x0, h2.y0, h2.x1, h2.y1)};
    auto firstHoleRings = [&](bool insideOut) {
        std::vector<Box> found;
        for (Block const& block : Blocks(Rings(area, 2000, false, insideOut)))
            for (Box const& r : LayerRings(block))
                if (r == Inset(h1, -10) || r == Inset(h2, -10))
                    found.push_back(r);
        return found;
    };
    std::vector<Box> const leading = firstHoleRings(true);
    std::vector<Box> closing = firstHoleRings(false);
    ASSERT_EQ(leading.size(), 2u);
    std::reverse(closing.begin(), closing.end());
    EXPECT_EQ(closing, leading);
}

namespace
{
// Starts every contour at its point nearest to a given place (the first of equals).
class NearestTo : public IStartingPointCalculatorFactory
{
public:
    NearestTo(std::int64_t x, std::int64_t y) : m_x(x), m_y(y) {}
    boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator> CreateBorderStartingPointCalculator(
        Context const&) override
    {
        return boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator>(new Calculator(m_x, m_y));
    }

private:
    class Calculator : public M2DSliceUtilities::IContourStartingPointCalculator
    {
    public:
        Calculator(std::int64_t x, std::int64_t y) : m_x(x), m_y(y) {}
        M2DSliceContourPoint const* FindOptimalStartingPoint(M2DSliceContour const& contour) override
        {
            M2DSliceContourPoint const* best = contour.GetFirstPoint();
            M2DSliceContourPoint const* p = best;
            auto d = [this](M2DSliceContourPoint const* q) { return std::hypot(double(q->x - m_x), double(q->y - m_y)); };
            for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
                if (d(p) < d(best))
                    best = p;
            return best;
        }

    private:
        std::int64_t m_x, m_y;
    };
    std::int64_t m_x, m_y;
};

M2DSlice ChainedRings(std::shared_ptr<Parameters> const& p, Poly const& outline, std::int64_t d,
                      std::int64_t startX, std::int64_t startY)
{
    HatchingContext c;
    c.parameters = p.get();
    c.startingPoints = boost::shared_ptr<IStartingPointCalculatorFactory>(new NearestTo(startX, startY));
    HatchingSteps steps(c);
    HatchAreas areas(1);
    areas[0].Area = Layer({outline});
    M2DSlice out(std::int64_t(0));
    steps._MakeOffsetHatch(areas, d, true, false, M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 0, out);
    return out;
}
} // namespace

// A 40 mm square with an arm 2.5 mm wide along its lower side to its left, rings 2.5 mm apart, the first
// being the outline itself (a hatching offset). The chain starts at the arm's upper left corner; the
// second ring, which has lost the arm, has its nearest point at its corner (42500, 2500): from an arm
// 35 mm long exactly 15 ring distances away, which is beyond reach, from one a unit shorter within it.
TEST_F(RingFixture, ARingExactlyFifteenRingDistancesAwayIsBeyondReach)
{
    p->Hatching.Offset = 500;
    for (std::int64_t tip : {5000, 5001})
    {
        Poly const arm{{tip, 0}, {tip, 2500}, {40000, 2500}, {40000, 40000}, {80000, 40000}, {80000, 0}};
        std::vector<std::vector<Box>> const chains = Chains(ChainedRings(p, arm, 2500, 0, 2500));
        ASSERT_FALSE(chains.empty()) << tip;
        ASSERT_FALSE(chains[0].empty()) << tip;
        EXPECT_EQ(chains[0][0], (Box{tip, 0, 80000, 40000})) << tip;
        if (tip == 5000)
        {
            EXPECT_EQ(chains.size(), 2u) << "the square's rings form a chain of their own";
            EXPECT_EQ(chains[0].size(), 1u);
        }
        else
        {
            EXPECT_EQ(chains.size(), 1u);
            EXPECT_EQ(chains[0].size(), 8u) << "the chain goes on through the square's rings";
        }
    }
}

// A 40 mm square whose left side has a middle point, where the chain starts (the ring distance 2.5 mm,
// the first ring the outline). The second ring's corners (42500, 2500) and (42500, 37500) lie equally
// near that start: the chain enters the second ring at the one that comes first in its points.
TEST_F(RingFixture, OfEquallyNearPointsTheChainEntersAtTheFirst)
{
    p->Hatching.Offset = 500;
    Poly const square{{40000, 0}, {40000, 20000}, {40000, 40000}, {80000, 40000}, {80000, 0}};
    std::vector<Block> const blocks = Blocks(ChainedRings(p, square, 2500, 0, 20000));
    ASSERT_EQ(blocks.size(), 1u);
    // The first ring goes round the outline's five points from the middle one; the sixth vector steps
    // into the second ring.
    ASSERT_GT(blocks[0].vectors.size(), 5u);
    EXPECT_EQ(blocks[0].vectors[0].x1, 40000);
    EXPECT_EQ(blocks[0].vectors[0].y1, 20000);
    slicetest::Pt const entry{blocks[0].vectors[5].x2, blocks[0].vectors[5].y2};
    // The second ring as the offset lists it: of the two corners, the one it lists first.
    M2DSliceContourLayer ring;
    AddContour(ring, square);
    auto const rounded = M2DSliceUtilities::GetDefaultOffsetParametersRounded();
    M2DSliceUtilities::Offset2D(ring, 2500, &rounded);
    ASSERT_EQ(ring.GetNumContours(), 1u);
    slicetest::Pt first{0, 0};
    for (slicetest::Pt const& q : slicetest::Points(*ring.GetFirstContour()))
        if (q.x == 42500 && (q.y == 2500 || q.y == 37500))
        {
            first = q;
            break;
        }
    ASSERT_EQ(first.x, 42500) << "the second ring has both corners";
    EXPECT_EQ(entry.x, first.x);
    EXPECT_EQ(entry.y, first.y);
}

// Without the order switch the outline's first ring is emitted first: it takes the border starting
// point (here the point nearest to (100000, 100000), its upper right corner), also when later rings start
// nearest to the start before; the second ring then starts at its own upper right corner, nearest to it.
TEST_F(RingFixture, TheFirstRingLayerTakesTheBorderStartingPoint)
{
    HatchingContext c;
    c.parameters = p.get();
    p->Hatching.SpiralHatching.StartAtClosestNeighbor = true;
    c.startingPoints = boost::shared_ptr<IStartingPointCalculatorFactory>(new NearestTo(100000, 100000));
    HatchingSteps steps(c);
    HatchAreas areas(1);
    areas[0].Area = Layer({RectCW(0, 0, 20000, 20000)});
    M2DSlice out(std::int64_t(0));
    steps._MakeOffsetHatch(areas, 2500, false, false, M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 0,
                           out);
    std::vector<Block> const b = Blocks(out);
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[0].vectors.front().x1, 19990);
    EXPECT_EQ(b[0].vectors.front().y1, 19990);
    EXPECT_EQ(b[1].vectors.front().x1, 17490);
    EXPECT_EQ(b[1].vectors.front().y1, 17490);
}

namespace
{
// A diamond of half-diagonal r about (cx, cy), counter-clockwise: a hole.
Poly DiamondHole(std::int64_t cx, std::int64_t cy, std::int64_t r)
{
    return {{cx - r, cy}, {cx, cy - r}, {cx + r, cy}, {cx, cy + r}};
}
} // namespace

// A hole whose bounding box reaches the outline's own on one side (a corner touching the outline) lies
// not strictly inside it: it forms no group with the outline, whose rings are those of the outline alone.
TEST_F(RingFixture, AHoleReachingTheOutlinesBoxIsNotInItsGroup)
{
    p->Hatching.SpiralHatching.StartAtClosestNeighbor = false;
    Poly const outline = RectCW(0, 0, 30000, 30000);
    std::vector<Block> const alone = Blocks(Rings({outline}, 2000, false, false));
    ASSERT_FALSE(alone.empty());
    for (Poly const& hole : {DiamondHole(8000, 15000, 8000), DiamondHole(22000, 15000, 8000),
                             DiamondHole(15000, 8000, 8000), DiamondHole(15000, 22000, 8000)})
    {
        std::vector<Block> const with = Blocks(Rings({outline, hole}, 2000, false, false));
        ASSERT_EQ(with.size(), alone.size()) << hole[0].x << " " << hole[0].y;
        for (std::size_t k = 0; k < with.size(); ++k)
            EXPECT_TRUE(SameVectors(with[k], alone[k])) << hole[0].x << " " << hole[0].y << " ring " << k;
    }
}

// A 40 mm square with a 6 mm hole near its left side and, outside that side, a finger 1 mm wide that runs
// down beside it from its top; rings 2 mm apart. The chain starts at the finger's tip; the second level has
// lost the finger, and of its rings the hole's is the nearer: the outline's chain turns into the hole's
// rings. The hole's first ring is left alone: the outline's second ring surrounds it, but rings about a
// hole only go on outward into rings about a hole, so the outline's second ring starts a chain of its own.
TEST_F(RingFixture, AHoleRingGoesOnOnlyIntoRingsAboutAHole)
{
    Poly const outline{{0, 0},         {0, 37000}, {-2000, 37000}, {-2000, 20000}, {-3000, 20000},
                       {-3000, 38000}, {0, 38000}, {0, 40000},     {40000, 40000}, {40000, 0}};
    Box const hole{10000, 17000, 16000, 23000};
    HatchingContext c;
    c.parameters = p.get();
    c.startingPoints = boost::shared_ptr<IStartingPointCalculatorFactory>(new NearestTo(-2500, 19000));
    HatchingSteps steps(c);
    HatchAreas areas(1);
    areas[0].Area = Layer({outline, slicetest::RectCCW(hole.x0, hole.y0, hole.x1, hole.y1)});
    M2DSlice out(std::int64_t(0));
    steps._MakeOffsetHatch(areas, 2000, true, false, M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 0,
                           out);
    std::vector<std::vector<Box>> const chains = Chains(out);
    ASSERT_GE(chains.size(), 3u);
    ASSERT_GE(chains[0].size(), 2u);
    EXPECT_EQ(chains[0][0], (Box{-2990, 10, 39990, 39990}));
    EXPECT_EQ(chains[0][1], Inset(hole, -2010)) << "the outline's chain goes on round the hole";
    EXPECT_EQ(chains[1], std::vector<Box>{Inset(hole, -10)}) << "the hole's first ring alone";
    ASSERT_FALSE(chains[2].empty());
    // (its arcs about the finger's base reach to 1909)
    EXPECT_EQ(chains[2][0], (Box{1909, 2010, 37990, 37990})) << "the outline's second ring";
}

// A 60 mm square, chain starting at the middle point of its left side, rings 2 mm apart, the first the
// outline itself. Its hole, 12 by 40 mm, holds a 6 mm block joined to the hole's right side by a neck
// 2 mm wide. The second level has lost the neck: the block is an island in the hole, and its ring is the
// nearest, so the outline's chain goes into it. The island is gone at the third level, where only the
// hole's ring surrounds it; an outline's ring goes on only into rings inside it, never outward into a
// ring about a hole, so the chain ends there and the hole's rings form their own chain.
TEST_F(RingFixture, AnOutlinesRingNeverGoesOnIntoAHoleRingAroundIt)
{
    p->Hatching.Offset = 500;
    Poly const outline{{0, 0}, {0, 30000}, {0, 60000}, {60000, 60000}, {60000, 0}};
    Poly const hole{{10000, 10000}, {22000, 10000}, {22000, 29000}, {19000, 29000},
                    {19000, 27000}, {13000, 27000}, {13000, 33000}, {19000, 33000},
                    {19000, 31000}, {22000, 31000}, {22000, 50000}, {10000, 50000}};
    HatchingContext c;
    c.parameters = p.get();
    c.startingPoints = boost::shared_ptr<IStartingPointCalculatorFactory>(new NearestTo(0, 30000));
    HatchingSteps steps(c);
    HatchAreas areas(1);
    areas[0].Area = Layer({outline, hole});
    M2DSlice out(std::int64_t(0));
    steps._MakeOffsetHatch(areas, 2000, true, false, M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 0,
                           out);
    std::vector<std::vector<Box>> const chains = Chains(out);
    ASSERT_EQ(chains.size(), 3u);
    ASSERT_EQ(chains[0].size(), 2u) << "the outline's ring and the island's";
    EXPECT_EQ(chains[0][0], (Box{0, 0, 60000, 60000}));
    Box const island = chains[0][1];
    EXPECT_EQ(island.x0, 15000);
    EXPECT_EQ(island.y0, 29000);
    EXPECT_EQ(island.y1, 31000);
    EXPECT_LT(island.x1, 19000) << "the block's ring, the neck gone";
    Box const hull{10000, 10000, 22000, 50000};
    EXPECT_EQ(chains[1], (std::vector<Box>{hull, Inset(hull, -2000), Inset(hull, -4000)}))
        << "the hole's rings, outward";
    ASSERT_FALSE(chains[2].empty());
    EXPECT_EQ(chains[2][0], (Box{2000, 2000, 58000, 58000})) << "the outline's second ring";
}
