#include <gtest/gtest.h>

#include "BooleanTestHelpers.h"
#include "slices/boolean/AUBoolean.h"
#include "slices/boolean/M2dBoolContourOrientator.h"

using namespace booltest;

namespace
{
struct OrientCase
{
    const char* what;
    std::vector<Poly> contours;
    std::vector<uint8_t> clockwise;
    std::vector<uint8_t> outer;
};

class Orientation : public ::testing::TestWithParam<OrientCase>
{
};

TEST_P(Orientation, DecidesOuterAndReverses)
{
    const OrientCase& t = GetParam();
    MLongBorder b = MakeBorder(t.contours);
    M2dBoolContourOrientator o;
    o.SetBorder(&b);
    o.Operate();
    EXPECT_EQ(o.clockwise, t.clockwise) << t.what;
    EXPECT_EQ(o.outer, t.outer) << t.what;

    // The same decision for the contours given as rings of points (the form of the slice layers).
    std::vector<MMPoint2d<long>> points;
    std::vector<size_t> starts{0};
    for (const Poly& contour : t.contours)
    {
        for (const auto& q : contour)
            points.push_back(MMPoint2d<long>{q.x, q.y});
        starts.push_back(points.size());
    }
    std::vector<uint8_t> clockwise, outer;
    AU::DetermineRingOrientations(points, starts, clockwise, outer);
    EXPECT_EQ(clockwise, t.clockwise) << t.what;
    EXPECT_EQ(outer, t.outer) << t.what;

    std::unique_ptr<bool[]> reversed(new bool[t.contours.size()]);
    AU::OrientBorder2D(b, reversed.get());
    size_t i = 0;
    for (const MLongBorderContour* c = b.GetFirstContour(); c; c = c->GetNextContour(), ++i)
    {
        EXPECT_EQ(reversed[i], t.clockwise[i] != t.outer[i]) << t.what << " contour " << i;
        EXPECT_EQ(c->IsOuter(), t.outer[i] != 0) << t.what;
        EXPECT_EQ(MaterialArea(*c) > 0, t.outer[i] != 0) << t.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Orientation,
    ::testing::Values(
        OrientCase{"one clockwise square", {RectCW(0, 0, 10, 10)}, {1}, {1}},
        OrientCase{"square with hole", {RectCW(0, 0, 30, 30), RectCCW(10, 10, 20, 20)}, {1, 0}, {1, 0}},
        OrientCase{"hole given clockwise", {RectCW(0, 0, 30, 30), RectCW(10, 10, 20, 20)}, {1, 1}, {1, 0}},
        OrientCase{"three nested squares",
                   {RectCCW(0, 0, 50, 50), RectCCW(10, 10, 40, 40), RectCCW(20, 20, 30, 30)},
                   {0, 0, 0},
                   {1, 0, 1}},
        OrientCase{"lone counter-clockwise square", {RectCCW(0, 0, 10, 10)}, {0}, {1}},
        OrientCase{"two crossing squares decided by longer pieces",
                   {RectCW(0, 0, 100, 100), RectCW(10, 10, 110, 90)},
                   {1, 1},
                   {1, 0}},
        // The narrow one's long sides lie inside the other: its pieces vote with their squared lengths,
        // along both axes.
        OrientCase{"tall narrow square across another",
                   {RectCW(0, 0, 100, 100), RectCW(40, -10, 60, 110)},
                   {1, 1},
                   {1, 0}},
        OrientCase{"wide flat square across another",
                   {RectCW(0, 0, 100, 100), RectCW(-10, 40, 110, 60)},
                   {1, 1},
                   {1, 0}},
        // All its points on one graph point: no piece votes, so it is a hole (and of zero area, not
        // clockwise).
        OrientCase{"contour collapsed to a point",
                   {RectCW(0, 0, 10, 10), {{50, 50}, {50, 50}, {50, 50}}},
                   {1, 0},
                   {1, 0}}));

// An open contour is closed by its closing edge for the decision and reversed in place as an open one: its
// former last point comes first.
TEST(Orientation, OpenContourIsReversedAsAnOpenOne)
{
    MLongBorder b;
    AddContour(b, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false); // counter-clockwise once closed
    bool reversed = false;
    AU::OrientBorder2D(b, &reversed);
    EXPECT_TRUE(reversed);
    const MLongBorderContour* c = b.GetFirstContour();
    EXPECT_FALSE(c->IsClosed());
    EXPECT_TRUE(c->IsOuter());
    std::vector<std::pair<long, long>> got;
    const MLongBorderPoint* q = c->GetFirstPoint();
    for (uint64_t k = 0; k < c->GetNumPoints(); ++k, q = q->next)
        got.emplace_back(q->x, q->y);
    EXPECT_EQ(got, (std::vector<std::pair<long, long>>{{0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    EXPECT_EQ(c->GetLastPoint()->x, 0);
    EXPECT_EQ(c->GetLastPoint()->y, 0);
}

TEST(Orientation, EmptyBorder)
{
    MLongBorder b;
    M2dBoolContourOrientator o;
    o.SetBorder(&b);
    EXPECT_TRUE(o.Operate());
    EXPECT_TRUE(o.outer.empty());
}

struct ReduceCase
{
    const char* what;
    Poly in;
    bool closed;
    size_t expectedCount;
};

class Reduce : public ::testing::TestWithParam<ReduceCase>
{
};

TEST_P(Reduce, RemovesNeedlessPoints)
{
    const ReduceCase& t = GetParam();
    MLongBorder b;
    MLongBorderContour* c = AddContour(b, t.in, t.closed);
    const long firstX = c->GetFirstPoint()->x, lastX = c->GetLastPoint()->x;
    EXPECT_TRUE(AU::ReduceContour(*c, -1));
    EXPECT_EQ(c->GetNumPoints(), t.expectedCount) << t.what;
    if (!t.closed)
    {
        EXPECT_EQ(c->GetFirstPoint()->x, firstX);
        EXPECT_EQ(c->GetLastPoint()->x, lastX);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reduce,
    ::testing::Values(
        ReduceCase{"mid-side point", {{0, 0}, {0, 1000}, {500, 1000}, {1000, 1000}, {1000, 0}}, true, 4},
        ReduceCase{"repeated point", {{0, 0}, {0, 1000}, {0, 1000}, {1000, 1000}, {1000, 0}}, true, 4},
        ReduceCase{"open polyline keeps its ends", {{0, 0}, {500, 0}, {1000, 0}}, false, 2},
        ReduceCase{"open with repeated start", {{0, 0}, {0, 0}, {1000, 0}, {1000, 500}}, false, 3},
        ReduceCase{"far off point stays", {{0, 0}, {0, 1000}, {500, 1100}, {1000, 1000}, {1000, 0}}, true, 5},
        ReduceCase{"three units off is removed at the end",
                   {{0, 0}, {0, 100000}, {50000, 100003}, {100000, 100000}, {100000, 0}},
                   true,
                   4},
        ReduceCase{"triangle untouched", {{0, 0}, {0, 10}, {10, 0}}, true, 3},
        // (0, 3) projects onto its predecessor, not between it and (1000, 0), and stays; (1000, 0), 1.5
        // off the chord from (0, 3), is held back and goes at the end.
        ReduceCase{"projecting onto its predecessor stays", {{0, 0}, {0, 3}, {1000, 0}, {2000, 0}}, false, 3},
        // The tolerance is 5 units (0.0005 mm): a point off the chord by less goes, one off by more
        // stays, whether it is off by less than twice the tolerance or by more.
        ReduceCase{"four units off goes",
                   {{0, 0}, {0, 100000}, {50000, 100004}, {100000, 100000}, {100000, 0}},
                   true,
                   4},
        ReduceCase{"six units off stays",
                   {{0, 0}, {0, 100000}, {50000, 100006}, {100000, 100000}, {100000, 0}},
                   true,
                   5},
        ReduceCase{"nine units off stays",
                   {{0, 0}, {0, 100000}, {50000, 100009}, {100000, 100000}, {100000, 0}},
                   true,
                   5},
        ReduceCase{"eleven units off stays",
                   {{0, 0}, {0, 100000}, {50000, 100011}, {100000, 100000}, {100000, 0}},
                   true,
                   5},
        ReduceCase{"one unit off a long side goes",
                   {{0, 0}, {0, 10000000}, {3000000, 10000001}, {10000000, 10000000}, {10000000, 0}},
                   true,
                   4},
        ReduceCase{"six units off a long side stays",
                   {{0, 0}, {0, 10000000}, {3000000, 9999994}, {10000000, 10000000}, {10000000, 0}},
                   true,
                   5}));

// Which points a walk over a closed ring leaves, where the count alone does not tell.
TEST(Reduce, LeavesThePointsTheWalkKeeps)
{
    struct Row
    {
        const char* what;
        Poly in;
        std::vector<std::pair<long, long>> kept;
    };
    const Row rows[] = {
        // (100, 3) projects exactly onto the end of its chord and is no candidate; (100, 0), 0.15 off
        // the chord from (100, 3), goes.
        {"projecting onto the chord's end stays",
         {{0, 0}, {100, 3}, {100, 0}, {50, -1000}},
         {{0, 0}, {100, 3}, {50, -1000}}},
        // (1000, 0), 1.5 off its chord, is held back; (1000, 1), 0.5 off, goes; with three points
        // left the held-back point stays.
        {"a point held back keeps a sliver of three",
         {{0, 3}, {1000, 0}, {2000, 0}, {1000, 1}},
         {{0, 3}, {1000, 0}, {2000, 0}}},
        // The first point, 1.5 off its chord, is held back; the last point, 1 off the chord to the
        // held-back point, is passed over, and the held-back point goes at the end.
        {"the point before the held-back one stays",
         {{1000, 0}, {2000, 0}, {2000, 2000}, {-2000, 6}, {0, 3}},
         {{2000, 0}, {2000, 2000}, {-2000, 6}, {0, 3}}},
    };
    for (const Row& r : rows)
    {
        MLongBorder b;
        MLongBorderContour* c = AddContour(b, r.in, true);
        EXPECT_TRUE(AU::ReduceContour(*c, -1));
        std::vector<std::pair<long, long>> got;
        const MLongBorderPoint* q = c->GetFirstPoint();
        for (uint64_t k = 0; k < c->GetNumPoints(); ++k, q = q->next)
            got.emplace_back(q->x, q->y);
        EXPECT_EQ(got, r.kept) << r.what;
    }
}
} // namespace
