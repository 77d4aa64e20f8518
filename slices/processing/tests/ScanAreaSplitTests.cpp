// Scan-area splitting: single cuts (on, touching and crossing the line, both directions, points), the
// grid of slots with their IndexScanArea numbers, overlap, refused short output lists, and each slot's
// vectors against Clipper's open-path intersection of the input vectors with the slot's rectangle.

#include "slices/processing/M2DSliceOperatorSplitScanArea.h"
#include "slices/processing/M2DSliceOperatorSplitScanAreas.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <polyclipping/clipper.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using V = M2DSliceVector;

// Each call appends one new block with a single type, so calling it twice gives a slice with
// blocks of different types. The update object u lives until the function returns, and the block
// pointer b is used only while it exists.
void AddBlock(M2DSlice& s, std::vector<V> const& vectors,
              e2DSliceVectorType type = e2DSliceVectorTypeHatching)
{
    auto u = s.GetVectorsUpdate();
    M2DSliceVectorBlock* b = u->AddNewBlock();
    b->GetTypeInfo().SetType(type);
    for (V const& v : vectors)
        b->push_back(v);
}

// Joins the blocks in list order and keeps each vector's start and end as stored. A comparison
// with an expected list therefore also checks order and direction: {40, 0, 0, 0} does not equal
// {0, 0, 40, 0}.
std::vector<V> All(M2DSlice const& s)
{
    std::vector<V> out;
    for (M2DSliceVectorBlock const* b = s.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        out.insert(out.end(), b->begin(), b->end());
    return out;
}

// Sums the Euclidean lengths. The result does not depend on direction or on how the vectors are
// spread over blocks, which lets the Clipper test compare whole slots.
double Length(std::vector<V> const& vs)
{
    double s = 0;
    for (V const& v : vs)
        s += std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1));
    return s;
}

// One input vector and the pieces expected on each side of a split line. With alongX set the line
// is x = e, otherwise it is y = e; an empty list means that side must receive nothing.
struct CutRow
{
    V in;
    std::int64_t e;
    bool alongX;
    std::vector<V> lower, upper;
    char const* what;
};

class SingleScanAreaCut : public ::testing::TestWithParam<CutRow>
{
};
} // namespace

TEST_P(SingleScanAreaCut, SendsPiecesToTheirSide)
{
    CutRow const& r = GetParam();
    M2DSlice in(std::int64_t(0)), lo(std::int64_t(0)), up(std::int64_t(0));
    AddBlock(in, {r.in});
    M2DSliceOperatorSplitScanArea op;
    op.SetInputSlice(&in);
    op.SetOutputSlices(&lo, &up);
    op.splitCoordinate = r.e;
    op.splitAlongX = r.alongX;
    // The two numbers differ from each other and from zero, so swapped indices or an index left at
    // zero would fail the checks below.
    op.lowerScanArea = 3;
    op.upperScanArea = 4;
    ASSERT_TRUE(op.Operate());
    EXPECT_EQ(All(lo), r.lower) << r.what;
    EXPECT_EQ(All(up), r.upper) << r.what;
    // no empty block is left behind
    EXPECT_EQ(lo.GetVectors().GetNumBlocks(), r.lower.empty() ? 0u : 1u) << r.what;
    EXPECT_EQ(up.GetVectors().GetNumBlocks(), r.upper.empty() ? 0u : 1u) << r.what;
    // A side that received nothing has no first block, so its type information may be read only
    // when pieces are expected there.
    if (!r.lower.empty())
        EXPECT_EQ(lo.GetVectors().GetFirstBlock()->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexScanArea),
                  3);
    if (!r.upper.empty())
    {
        M2DSliceVectorTypeInfo const& t = up.GetVectors().GetFirstBlock()->GetTypeInfo();
        EXPECT_EQ(t.GetIndex(e2DSliceVectorTypeIndexScanArea), 4);
        EXPECT_EQ(t.GetTypeID(), e2DSliceVectorTypeHatching);
    }
}

// The slanted row shows the interpolation: at x = 40 the vector from (0, 0) to (100, 10) has y =
// 10 * 40 / 100 = 4, and both pieces share the point (40, 4). Only a vector lying wholly on the
// line goes to the lower side. One that merely touches the line from above stays whole in the
// upper side, without a zero-length piece below.
INSTANTIATE_TEST_SUITE_P(
    Rows, SingleScanAreaCut,
    ::testing::Values(
        CutRow{{40, 0, 40, 50}, 40, true, {{40, 0, 40, 50}}, {}, "on the line: lower"},
        CutRow{{40, 0, 90, 5}, 40, true, {}, {{40, 0, 90, 5}}, "touching from above: upper, uncut"},
        CutRow{{90, 5, 40, 0}, 40, true, {}, {{90, 5, 40, 0}}, "ending on the line from above: upper, uncut"},
        CutRow{{0, 0, 100, 0}, 40, true, {{0, 0, 40, 0}}, {{40, 0, 100, 0}}, "crossing"},
        CutRow{{100, 0, 0, 0}, 40, true, {{40, 0, 0, 0}}, {{100, 0, 40, 0}}, "reversed keeps direction"},
        CutRow{{0, 0, 100, 10}, 40, true, {{0, 0, 40, 4}}, {{40, 4, 100, 10}}, "slanted"},
        CutRow{{0, 3, 0, -7}, 0, false, {{0, 0, 0, -7}}, {{0, 3, 0, 0}}, "along y"},
        CutRow{{5, 1, 9, 3}, 4, true, {}, {{5, 1, 9, 3}}, "all above"}));

// A point on the line goes to the lower side; a point block wholly on one side leaves no block on the
// other, and each new block keeps the input's type.
TEST(SplitScanArea, PointsOnTheLineGoLower)
{
    M2DSlice in(std::int64_t(0)), lo(std::int64_t(0)), up(std::int64_t(0));
    {
        auto p = in.GetPointsUpdate();
        M2DSlicePointBlock* both = p->AddNewBlock();
        both->GetTypeInfo().SetType(e2DSliceVectorTypeBorderUp);
        both->Append({5, 39});
        both->Append({5, 40});
        both->Append({5, 41});
        // This block lies wholly below the line at y = 40, so it must show up in the lower output
        // only. That is why two point blocks are expected there and one in the upper output.
        M2DSlicePointBlock* below = p->AddNewBlock();
        below->Append({7, -3});
    }
    // The default type differs from the type set on the first block. The checks can thus tell a
    // type taken from the block, BorderUp, from the slice's default, HatchingBorder.
    M2DSliceUtilities::SetDefaultTypeInfo(in, M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatchingBorder));
    M2DSliceOperatorSplitScanArea op;
    op.SetInputSlice(&in);
    op.SetOutputSlices(&lo, &up);
    op.splitCoordinate = 40;
    op.splitAlongX = false;
    op.lowerScanArea = 0;
    op.upperScanArea = 1;
    ASSERT_TRUE(op.Operate());
    ASSERT_EQ(lo.GetPoints().GetNumBlocks(), 2u);
    ASSERT_EQ(up.GetPoints().GetNumBlocks(), 1u);
    M2DSlicePointBlock const* first = lo.GetPoints().GetFirstBlock();
    ASSERT_EQ(first->size(), 2u);
    EXPECT_EQ((*first)[0].y, 39);
    EXPECT_EQ((*first)[1].y, 40);
    EXPECT_EQ(first->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorderUp);
    // The second lower block is the one holding (7, -3), so the blocks keep their input order.
    EXPECT_EQ(first->next->size(), 1u);
    M2DSlicePointBlock const* upper = up.GetPoints().GetFirstBlock();
    ASSERT_EQ(upper->size(), 1u);
    EXPECT_EQ((*upper)[0].y, 41);
    EXPECT_EQ(upper->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorderUp);
    EXPECT_EQ(upper->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexScanArea), 1);
    // both sides take the input's default type
    for (M2DSlice const* side : {&lo, &up})
        EXPECT_EQ(side->GetPoints().GetDefaultTypeInfo().GetTypeID(), e2DSliceVectorTypeHatchingBorder);
}

TEST(SplitScanAreas, GridOfFourSlotsNumbersEveryBlock)
{
    M2DSlice in(std::int64_t(7));
    // The diagonal passes exactly through the crossing of the two split lines at (1000, 1000). It
    // is cut once there, and slots 1 and 2 must get no vector, not even one of zero length.
    AddBlock(in, {{0, 0, 2000, 2000}});
    {
        auto p = in.GetPointsUpdate();
        M2DSlicePointBlock* b = p->AddNewBlock();
        b->Append({100, 100});
        b->Append({1500, 100});
        b->Append({100, 1500});
        b->Append({1500, 1500});
    }
    in.GetBorderUpdate()->AddNewContour()->AppendPoint(1, 1);
    std::vector<M2DSlice> slots(4, M2DSlice(std::int64_t(7)));
    std::vector<M2DSlice*> outs{&slots[0], &slots[1], &slots[2], &slots[3]};
    ParametersScanAreas p;
    // The first number is the position of the line and the second the overlap. The overlap counts
    // only when SetParameters gets true as its second argument: with false the line lies at 1000,
    // with true at 1000 + 50 = 1050.
    p.ScanAreas.SplitX.push_back({1000, 50});
    p.ScanAreas.SplitY.push_back({1000, 50});
    M2DSliceOperatorSplitScanAreas op;
    op.SetInputSlice(&in);
    op.SetOutputSlices(&outs);
    op.SetParameters(p, false);
    ASSERT_TRUE(op.Operate()) << op.GetLastError();
    // A successful split empties the input slice, so a caller that still needs its contents must
    // copy them first.
    EXPECT_TRUE(in.IsEmpty());
    std::vector<V> const expected[4] = {{{0, 0, 1000, 1000}}, {}, {}, {{1000, 1000, 2000, 2000}}};
    for (std::size_t s = 0; s < 4; ++s)
    {
        EXPECT_EQ(All(slots[s]), expected[s]) << s;
        EXPECT_EQ(slots[s].GetBorder().GetNumContours(), 0u) << s; // contours are not carried by a split
        ASSERT_EQ(slots[s].GetPoints().GetNumBlocks(), 1u) << s;
        M2DSlicePointBlock const* b = slots[s].GetPoints().GetFirstBlock();
        ASSERT_EQ(b->size(), 1u) << s;
        // Slots are numbered row by row: slot = column + 2 * row. The point (100, 1500) has column
        // 0 and row 1 and belongs in slot 2, where 2 % 2 = 0 and 2 / 2 = 1.
        EXPECT_EQ((*b)[0].x < 1000 ? 0 : 1, int(s % 2)) << s; // 0 lower left ... 3 upper right
        EXPECT_EQ((*b)[0].y < 1000 ? 0 : 1, int(s / 2)) << s;
        EXPECT_EQ(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexScanArea), std::int64_t(s));
        for (M2DSliceVectorBlock const* v = slots[s].GetVectors().GetFirstBlock(); v != nullptr; v = v->next)
            EXPECT_EQ(v->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexScanArea), std::int64_t(s));
        EXPECT_EQ(slots[s].GetZArea().z, 7);
    }
    // with the overlap added, the lines lie at 1050
    M2DSlice again(std::int64_t(0));
    // At y = 10 the vector stays below the horizontal line with or without the overlap, so only
    // the vertical line cuts it and only slots 0 and 1 receive a piece.
    AddBlock(again, {{0, 10, 2000, 10}});
    std::vector<M2DSlice> more(4, M2DSlice(std::int64_t(0)));
    std::vector<M2DSlice*> outs2{&more[0], &more[1], &more[2], &more[3]};
    // The same operator object is used again; a second run needs a filled input, since the first
    // one was emptied, and its own output list.
    op.SetInputSlice(&again);
    op.SetOutputSlices(&outs2);
    op.SetParameters(p, true);
    ASSERT_TRUE(op.Operate());
    EXPECT_EQ(All(more[0]), (std::vector<V>{{0, 10, 1050, 10}}));
    EXPECT_EQ(All(more[1]), (std::vector<V>{{1050, 10, 2000, 10}}));
}

// Without split lines the grid is a single slot and one output is enough. The border contour
// arrives in the output here, whereas a real split drops it.
TEST(SplitScanAreas, NoSplitLinesKeepTheWholeSliceInSlotZero)
{
    M2DSlice in(std::int64_t(0)), out(std::int64_t(0));
    AddBlock(in, {{0, 0, 5, 5}});
    in.GetBorderUpdate()->AddNewContour()->AppendPoint(1, 1);
    std::vector<M2DSlice*> outs{&out};
    M2DSliceOperatorSplitScanAreas op;
    op.SetInputSlice(&in);
    op.SetOutputSlices(&outs);
    op.SetParameters(ParametersScanAreas(), false);
    ASSERT_TRUE(op.Operate());
    EXPECT_EQ(out.GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(All(out).size(), 1u);
}

TEST(SplitScanAreas, ShortOrIncompleteOutputListsChangeNothing)
{
    M2DSlice in(std::int64_t(0)), a(std::int64_t(0)), b(std::int64_t(0));
    AddBlock(in, {{0, 0, 2000, 0}});
    ParametersScanAreas p;
    // One line in each direction makes (1 + 1) * (1 + 1) = 4 slots, which is the number the error
    // text has to name.
    p.ScanAreas.SplitX.push_back({1000, 0});
    p.ScanAreas.SplitY.push_back({1000, 0});
    M2DSliceOperatorSplitScanAreas op;
    op.SetInputSlice(&in);
    op.SetParameters(p, false);
    std::vector<M2DSlice*> two{&a, &b};
    op.SetOutputSlices(&two);
    EXPECT_FALSE(op.Operate());
    EXPECT_NE(op.GetLastError().find("2 output slices for 4 scan areas"), std::string::npos)
        << op.GetLastError();
    // The length is right this time, but one entry is null. The call must be refused as a whole
    // before anything is moved, which the checks on the input and on a confirm.
    std::vector<M2DSlice*> holes{&a, nullptr, &b, &b};
    op.SetOutputSlices(&holes);
    EXPECT_FALSE(op.Operate());
    EXPECT_EQ(All(in).size(), 1u); // nothing lost
    EXPECT_TRUE(a.IsEmpty());
}

TEST(SplitScanAreas, SlotsMatchClipperOpenPathIntersection)
{
    // split lines at even coordinates, vector ends at odd ones: no vector lies on a line
    std::int64_t const xs[2] = {4000, 7000}, ys[1] = {5000};
    std::mt19937 rng(119);
    std::uniform_int_distribution<std::int64_t> u(0, 5000);
    std::vector<V> vectors;
    // Doubling and adding one turns 0 to 5000 into the odd numbers from 1 to 10001. The fixed seed
    // repeats the same vectors from run to run with a given standard library.
    for (int i = 0; i < 400; ++i)
        vectors.push_back({2 * u(rng) + 1, 2 * u(rng) + 1, 2 * u(rng) + 1, 2 * u(rng) + 1});
    M2DSlice in(std::int64_t(0));
    AddBlock(in, std::vector<V>(vectors.begin(), vectors.begin() + 200));
    AddBlock(in, std::vector<V>(vectors.begin() + 200, vectors.end()), e2DSliceVectorTypeBorder);
    std::vector<M2DSlice> slots(6, M2DSlice(std::int64_t(0)));
    std::vector<M2DSlice*> outs;
    // The pointers stay valid because slots has its final size already; adding to that vector
    // later could move the slices and leave outs dangling.
    for (M2DSlice& s : slots)
        outs.push_back(&s);
    ParametersScanAreas p;
    p.ScanAreas.SplitX = {{xs[0], 0}, {xs[1], 0}};
    p.ScanAreas.SplitY = {{ys[0], 0}};
    M2DSliceOperatorSplitScanAreas op;
    op.SetInputSlice(&in);
    op.SetOutputSlices(&outs);
    op.SetParameters(p, false);
    ASSERT_TRUE(op.Operate());

    double total = 0;
    // The outer bounds -1 and 20002 lie beyond the coordinates in use, so the rectangles at the
    // rim clip nothing on their outer sides, like the unbounded outer slots.
    std::int64_t const bx[4] = {-1, xs[0], xs[1], 20002}, by[3] = {-1, ys[0], 20002};
    for (std::size_t s = 0; s < 6; ++s)
    {
        // There are three columns and two rows. Slot 4 gives i = 1 and j = 1, the rectangle from x
        // = 4000 to 7000 and from y = 5000 to 20002.
        std::size_t const i = s % 3, j = s / 3;
        ClipperLib::Clipper c;
        for (V const& v : vectors)
            c.AddPath({{v.x1, v.y1}, {v.x2, v.y2}}, ClipperLib::ptSubject, false);
        c.AddPath({{bx[i], by[j]}, {bx[i + 1], by[j]}, {bx[i + 1], by[j + 1]}, {bx[i], by[j + 1]}},
                  ClipperLib::ptClip, true);
        // Clipper accepts open paths only as subjects and needs a PolyTree as the result when they
        // are present; executing into a plain list of paths would throw.
        ClipperLib::PolyTree tree;
        ASSERT_TRUE(c.Execute(ClipperLib::ctIntersection, tree));
        ClipperLib::Paths open;
        ClipperLib::OpenPathsFromPolyTree(tree, open);
        std::vector<V> const ours = All(slots[s]);
        total += Length(ours);
        ASSERT_EQ(ours.size(), open.size()) << "slot " << s;
        double clipperLength = 0;
        for (ClipperLib::Path const& q : open)
            for (std::size_t k = 1; k < q.size(); ++k)
                clipperLength += std::hypot(double(q[k].X - q[k - 1].X), double(q[k].Y - q[k - 1].Y));
        // the cut points are truncated towards zero, Clipper rounds: up to a unit or two per piece
        EXPECT_NEAR(Length(ours), clipperLength, 2.0 * double(ours.size())) << "slot " << s;
        // every piece of ours has a Clipper piece with the same ends: within a unit of truncation, or a few
        // where a vector crossing both lines was cut twice (the second cut starts from a truncated point)
        std::vector<bool> used(open.size(), false);
        // A matched Clipper piece is marked as used, so two of our pieces cannot both claim it. As
        // the counts are equal, finding a match for each of ours pairs the two sets one to one.
        for (V const& v : ours)
        {
            bool found = false;
            for (std::size_t k = 0; k < open.size() && !found; ++k)
            {
                if (used[k] || open[k].size() != 2)
                    continue;
                ClipperLib::IntPoint const& a = open[k][0];
                ClipperLib::IntPoint const& b = open[k][1];
                auto near = [](std::int64_t x, std::int64_t y, ClipperLib::IntPoint const& q) {
                    return std::llabs(x - q.X) <= 8 && std::llabs(y - q.Y) <= 8;
                };
                // Both orders of the ends are accepted, so this comparison does not test
                // direction; the single-cut rows do that.
                if ((near(v.x1, v.y1, a) && near(v.x2, v.y2, b)) ||
                    (near(v.x1, v.y1, b) && near(v.x2, v.y2, a)))
                    found = used[k] = true;
            }
            EXPECT_TRUE(found) << "slot " << s << ": " << v.x1 << "," << v.y1 << " -> " << v.x2 << ","
                               << v.y2;
        }
    }
    // This bound is much tighter than the one per slot. The two pieces of a cut share the
    // truncated point, so what one loses the other gains, and only the slight bend at the cut
    // remains. At a total of 2000000 units the slack is 2 units.
    EXPECT_NEAR(total, Length(vectors), 1e-6 * Length(vectors)); // the total length is kept
}
