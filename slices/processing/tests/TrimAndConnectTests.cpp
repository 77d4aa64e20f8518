// Trim-and-connect: pieces of a first layer inside a second one, joined through the second layer's
// outline.

#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceOperatorTrimAndConnect.h"

#include <gtest/gtest.h>

using namespace slicetest;

namespace
{
M2DSliceContourLayer Layer(std::vector<Poly> const& polys)
{
    M2DSliceContourLayer layer;
    AddPolys(layer, polys);
    return layer;
}

// Trims the first layer by the second into the result.
bool TrimAndConnect(M2DSliceOperatorTrimAndConnect& op, M2DSliceContourLayer& first,
                    M2DSliceContourLayer& second, M2DSliceContourLayer& result)
{
    op.firstLayer = &first;
    op.secondLayer = &second;
    op.resultLayer = &result;
    return op.Operate();
}

TEST(TrimAndConnect, PiecesMeetingOnTheClipOutlineAreJoinedWithoutDuplicates)
{
    M2DSliceContourLayer first = Layer({RectCW(0, 0, 3000, 1000)});
    M2DSliceContourLayer second = Layer({RectCW(1000, -1000, 2000, 2000)});
    M2DSliceContourLayer result = Layer({RectCW(0, 0, 1, 1)}); // emptied
    M2DSliceOperatorTrimAndConnect op;
    ASSERT_TRUE(TrimAndConnect(op, first, second, result));
    ASSERT_EQ(result.GetNumContours(), 1u);
    // The bottom piece comes first, runs on up the left side and along the top piece.
    EXPECT_EQ(Points(*result.GetFirstContour()), (Poly{{2000, 0}, {1000, 0}, {1000, 1000}, {2000, 1000}}));
    EXPECT_FALSE(result.GetFirstContour()->IsClosed());
    // Left: the right side inside the first layer and the two outside pieces of the second layer.
    EXPECT_EQ(op.GetConnectorLayer().GetNumContours(), 3u);
}

TEST(TrimAndConnect, SecondLayerCoveringTheFirstLeavesItsOutlinesUnjoined)
{
    M2DSliceContourLayer first = Layer({RectCW(0, 0, 1000, 1000), RectCW(2000, 0, 3000, 1000)});
    M2DSliceContourLayer second = Layer({RectCW(-5000, -5000, 8000, 8000)});
    M2DSliceContourLayer result;
    M2DSliceOperatorTrimAndConnect op;
    ASSERT_TRUE(TrimAndConnect(op, first, second, result));
    ASSERT_EQ(result.GetNumContours(), 2u);
    EXPECT_TRUE(result.GetFirstContour()->IsClosed());
    EXPECT_DOUBLE_EQ(MaterialArea(result), 2e6);
}

// The joining steps on contours of a test's own: the contour C and a later contour D, joined through a
// piece P.
class JoinProbe : public M2DSliceOperatorTrimAndConnect
{
public:
    using M2DSliceOperatorTrimAndConnect::_Connect;
    using M2DSliceOperatorTrimAndConnect::_FindOtherContour;
};

struct JoinRow
{
    char const* what;
    bool atEnd, sameDirection;
    Poly c, piece, d;
    Poly joined; // C afterwards
};

class TrimAndConnectJoin : public ::testing::TestWithParam<JoinRow>
{
};

TEST_P(TrimAndConnectJoin, FindsTheLaterContourAndMovesThePointsOntoTheContour)
{
    JoinRow const& row = GetParam();
    M2DSliceContourLayer results;
    M2DSliceContour* c = AddContour(results, row.c, false);
    AddContour(results, {{90, 90}, {91, 91}}, false); // meets nothing
    M2DSliceContour* d = AddContour(results, row.d, false);
    M2DSliceContourLayer pieces;
    M2DSliceContour* piece = AddContour(pieces, row.piece, false);
    JoinProbe probe;
    M2DSliceOperatorTrimAndConnect::Connector connector;
    connector.contour = c;
    connector.piece = piece;
    connector.atEnd = row.atEnd;
    connector.sameDirection = row.sameDirection;
    ASSERT_TRUE(probe._FindOtherContour(connector));
    EXPECT_EQ(connector.otherContour, d);
    probe._Connect(connector);
    EXPECT_EQ(Points(*c), row.joined);
    EXPECT_EQ(piece->GetNumPoints(), 0u);
    EXPECT_EQ(d->GetNumPoints(), 0u);

    // The same piece does not lead back to a contour before C.
    M2DSliceContourLayer reversed;
    AddContour(reversed, row.d, false);
    M2DSliceContour* late = AddContour(reversed, row.c, false);
    connector.contour = late;
    connector.otherContour = nullptr;
    EXPECT_FALSE(probe._FindOtherContour(connector));
}

INSTANTIATE_TEST_SUITE_P(Forms, TrimAndConnectJoin,
                         ::testing::Values(JoinRow{"at the end, same direction",
                                                   true,
                                                   true,
                                                   {{0, 0}, {10, 0}},
                                                   {{10, 0}, {10, 5}, {10, 10}},
                                                   {{10, 10}, {0, 10}},
                                                   {{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}},
                                           JoinRow{"at the end, reversed",
                                                   true,
                                                   false,
                                                   {{0, 0}, {10, 0}},
                                                   {{10, 10}, {10, 5}, {10, 0}},
                                                   {{10, 10}, {0, 10}},
                                                   {{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}},
                                           JoinRow{"at the start, same direction",
                                                   false,
                                                   true,
                                                   {{0, 0}, {10, 0}},
                                                   {{0, 10}, {0, 5}, {0, 0}},
                                                   {{10, 10}, {0, 10}},
                                                   {{10, 10}, {0, 10}, {0, 5}, {0, 0}, {10, 0}}},
                                           JoinRow{"at the start, reversed",
                                                   false,
                                                   false,
                                                   {{0, 0}, {10, 0}},
                                                   {{0, 0}, {0, 5}, {0, 10}},
                                                   {{10, 10}, {0, 10}},
                                                   {{10, 10}, {0, 10}, {0, 5}, {0, 0}, {10, 0}}}),
                         [](auto const& info) {
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (ch == ' ' || ch == ',')
                                     ch = '_';
                             return name;
                         });

// Four bars across a tall window: the grown contour joins again and again, up the window's left side (a piece
// in its own direction) and down its right side (a piece run backwards), into one snake through all bars.
TEST(TrimAndConnect, JoinsChainThroughEveryPieceThatMeetsTheGrownContour)
{
    M2DSliceContourLayer first = Layer({RectCW(0, 0, 3000, 1000), RectCW(0, 1500, 3000, 2500),
                                        RectCW(0, -2500, 3000, -1500), RectCW(0, -5000, 3000, -4000)});
    M2DSliceContourLayer second = Layer({RectCW(1000, -6000, 2000, 3000)});
    M2DSliceContourLayer result;
    M2DSliceOperatorTrimAndConnect op;
    ASSERT_TRUE(TrimAndConnect(op, first, second, result));
    ASSERT_EQ(result.GetNumContours(), 1u);
    EXPECT_EQ(Points(*result.GetFirstContour()), (Poly{{2000, -5000},
                                                       {1000, -5000},
                                                       {1000, -4000},
                                                       {2000, -4000},
                                                       {2000, -2500},
                                                       {1000, -2500},
                                                       {1000, -1500},
                                                       {2000, -1500},
                                                       {2000, 0},
                                                       {1000, 0},
                                                       {1000, 1000},
                                                       {2000, 1000},
                                                       {2000, 1500},
                                                       {1000, 1500},
                                                       {1000, 2500},
                                                       {2000, 2500}}));
    EXPECT_FALSE(result.GetFirstContour()->IsClosed());
}

// After each join the next piece is looked for from the first candidate when the join ran a piece backwards,
// from the last when it ran one in its own direction; both fixtures offer the grown contour two pieces that
// lead to a later contour, so the other order yields another contour.
struct SearchRow
{
    char const* what;
    std::vector<Poly> first, second;
    Poly joined;
};

void PrintTo(SearchRow const& row, std::ostream* os)
{
    *os << row.what;
}

class TrimAndConnectSearch : public ::testing::TestWithParam<SearchRow>
{
};

TEST_P(TrimAndConnectSearch, NextJoinSearchesInTheOrderTheLastJoinLeft)
{
    SearchRow const& row = GetParam();
    M2DSliceContourLayer first = Layer(row.first);
    M2DSliceContourLayer second = Layer(row.second);
    M2DSliceContourLayer result;
    M2DSliceOperatorTrimAndConnect op;
    ASSERT_TRUE(TrimAndConnect(op, first, second, result));
    ASSERT_EQ(result.GetNumContours(), 1u);
    EXPECT_EQ(Points(*result.GetFirstContour()), row.joined);
}

// A plus sign cut by a window inside its arms: four corner pieces, joined through the window's sides inside
// the arms, all in their own direction. After the first join (the lower left corner taking the upper left at
// its end) both the lower right corner (at the start) and the upper right one (at the end) are in reach; the
// search from the last candidate puts the lower right one in front, then the upper right one.
SearchRow const PlusInWindow{"after_a_same_direction_join_the_last_candidate_first",
                             {{{2000, 0},
                               {2000, 2000},
                               {0, 2000},
                               {0, 3000},
                               {2000, 3000},
                               {2000, 5000},
                               {3000, 5000},
                               {3000, 3000},
                               {5000, 3000},
                               {5000, 2000},
                               {3000, 2000},
                               {3000, 0}}},
                             {RectCW(1000, 1000, 4000, 4000)},
                             {{3000, 4000},
                              {3000, 3000},
                              {4000, 3000},
                              {4000, 2000},
                              {3000, 2000},
                              {3000, 1000},
                              {2000, 1000},
                              {2000, 2000},
                              {1000, 2000},
                              {1000, 3000},
                              {2000, 3000},
                              {2000, 4000}}};

// Two short bars ending inside a window and a long bar across its top. The lower bar's piece first takes the
// long bar's at its end, through the window's outline outside the bars run backwards; then the middle bar's
// piece is in reach at the start (the gap between the short bars) and at the end (the gap below the long
// bar), and the search from the first candidate puts it in front.
SearchRow const BarsInWindow{
    "after_a_reversed_join_the_first_candidate_first",
    {RectCW(0, 0, 1000, 1000), RectCW(0, 2000, 1000, 3000), RectCW(0, 4000, 3000, 5000)},
    {RectCW(500, -500, 1500, 4500)},
    {{500, 3000},
     {1000, 3000},
     {1000, 2000},
     {500, 2000},
     {500, 1000},
     {1000, 1000},
     {1000, 0},
     {500, 0},
     {500, -500},
     {1500, -500},
     {1500, 4000},
     {500, 4000}}};

INSTANTIATE_TEST_SUITE_P(AfterAJoin, TrimAndConnectSearch, ::testing::Values(PlusInWindow, BarsInWindow),
                         [](auto const& info) { return std::string(info.param.what); });

TEST(TrimAndConnect, MissingLayerRefuses)
{
    M2DSliceOperatorTrimAndConnect op;
    EXPECT_FALSE(op.Operate());
}
} // namespace
