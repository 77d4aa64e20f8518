#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "BooleanTestHelpers.h"
#include "slices/boolean/M2dBoolean.h"

using namespace booltest;

namespace
{
TEST(BooleanEngine, OppositePairPlusThirdLeavesOneLine)
{
    M2dBoolean b;
    M2dGraphPoint* A = b.AddPoint(0, 0);
    M2dGraphPoint* B = b.AddPoint(10, 0);
    b.GetLines().AddLine(A, B, false);
    b.GetLines().AddLine(B, A, false);
    b.GetLines().AddLine(A, B, false);
    b.AvoidDoubleSegments(false);
    ASSERT_EQ(b.GetLines().GetCount(), 1u);
    EXPECT_EQ(b.GetLines().GetHead()->start, A);
}

// Split cancels opposite lines that come to join the same two points, also
// where they are pieces of longer lines that overlap, and only there.
struct SplitDoublesCase
{
    const char* what;
    std::vector<std::array<long, 4>> lines;
    uint64_t linesLeft;
};

class SplitDoubles : public ::testing::TestWithParam<SplitDoublesCase>
{
};

TEST_P(SplitDoubles, LeavesLines)
{
    const SplitDoublesCase& c = GetParam();
    M2dBoolean b;
    for (const std::array<long, 4>& l : c.lines)
        b.GetLines().AddLine(b.AddPoint(l[0], l[1]), b.AddPoint(l[2], l[3]), false);
    b.Split();
    EXPECT_EQ(b.GetLines().GetCount(), c.linesLeft) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitDoubles,
    ::testing::Values(SplitDoublesCase{"opposite pair", {{0, 0, 10, 0}, {10, 0, 0, 0}}, 0},
                      SplitDoublesCase{"opposite overlap", {{0, 0, 10, 0}, {20, 0, 5, 0}}, 2},
                      SplitDoublesCase{"opposite inside", {{0, 0, 0, 30}, {0, 20, 0, 10}}, 2},
                      SplitDoublesCase{"opposite from a shared end", {{0, 0, 30, 30}, {20, 20, 0, 0}}, 1},
                      SplitDoublesCase{"same direction pair", {{0, 0, 10, 5}, {0, 0, 10, 5}}, 2},
                      SplitDoublesCase{"collinear end to end", {{0, 0, 10, 0}, {20, 0, 10, 0}}, 2},
                      SplitDoublesCase{"collinear apart", {{0, 0, 10, 0}, {30, 0, 20, 0}}, 2},
                      SplitDoublesCase{"crossing", {{0, 0, 10, 10}, {0, 10, 10, 0}}, 4},
                      SplitDoublesCase{"opposite pair far out",
                                       {{-2000000000L, 0, 2000000000L, 0}, {2000000000L, 0, -2000000000L, 0}},
                                       0}));

TEST(BooleanEngine, CrossingAtRationalPositionIsShared)
{
    M2dBoolean b;
    b.GetLines().AddLine(b.AddPoint(0, 0), b.AddPoint(3, 1), false);
    b.GetLines().AddLine(b.AddPoint(0, 1), b.AddPoint(3, 0), false);
    b.Split();
    EXPECT_EQ(b.GetLines().GetCount(), 4u);
    M2dGraphPoint key;
    key.x = 1;
    key.y = 0;
    key.xNumerator = 1;
    key.yNumerator = 1;
    key.denominator = 2;
    M2dGraphPoint* x = b.AddPoint(key);
    EXPECT_EQ(x->lines.size(), 4u);
}

TEST(BooleanEngine, MirrorLineFilteredByCoverage)
{
    const long K = 10000;
    for (short mirrorClass : {short(0), short(1)})
    {
        M2dBoolean b;
        MLongBorder sq = MakeBorder({RectCW(0, 0, 2 * K, 2 * K)});
        MLongBorder line;
        AddContour(line, {{-K, K}, {3 * K, K}}, false);
        b.AddBorderLines(line, false, true, false);
        b.AddBorderLines(sq, false, false, true);
        b.SplitClassifyAndFilter(M2dBoolean::NoClass, mirrorClass);
        double len = 0;
        for (M2dGraphLineElement* l = b.GetLines().GetHead(); l; l = l->next)
        {
            EXPECT_TRUE(l->IsMirror());
            len += std::abs(double(l->end->x - l->start->x));
        }
        EXPECT_DOUBLE_EQ(len, 2.0 * K) << mirrorClass;
    }
}

TEST(BooleanEngine, HoleWithConnectingLinesGetsSlits)
{
    const long K = 10000;
    MLongBorder b = MakeBorder({RectCW(0, 0, 4 * K, 4 * K), RectCCW(K, K, 3 * K, 3 * K)});
    M2dBoolean e;
    e.keepConnectingLines = true;
    e.AddBorderLines(b, false, false, true);
    e.SplitClassifyAndFilter(0, M2dBoolean::NoClass);
    MLongBorder r;
    e.MAKE_BORDER(r, false, true);
    EXPECT_DOUBLE_EQ(MaterialArea(r), 12.0 * K * K);
    // The hole is joined to the outer boundary: no counter-clockwise contour remains on its own.
    for (const MLongBorderContour* c = r.GetFirstContour(); c; c = c->GetNextContour())
        EXPECT_GE(MaterialArea(*c), 0.0);

    M2dBoolean plain;
    plain.AddBorderLines(b, false, false, true);
    plain.SplitClassifyAndFilter(0, M2dBoolean::NoClass);
    plain.MAKE_BORDER(r, false, true);
    ASSERT_EQ(r.GetNumContours(), 2u);
    EXPECT_TRUE(r.GetFirstContour()->IsOuter() != r.GetFirstContour()->GetNextContour()->IsOuter());
}

TEST(BooleanEngine, CountsIntersectionsWithoutChangingLines)
{
    M2dBoolean b;
    b.GetLines().AddLine(b.AddPoint(0, 0), b.AddPoint(10, 10), false);
    b.GetLines().AddLine(b.AddPoint(0, 10), b.AddPoint(10, 0), false);
    b.GetLines().AddLine(b.AddPoint(20, 0), b.AddPoint(30, 0), false);
    unsigned long n = 0;
    EXPECT_TRUE(b.HasIntersections(&n));
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(b.GetLines().GetCount(), 3u);
}

TEST(BooleanEngine, ClosedAndShellsOf)
{
    M2dBoolean b;
    MLongBorder sq = MakeBorder({RectCW(0, 0, 10, 10), RectCW(20, 5, 30, 40)});
    b.AddBorderLines(sq, false, false, false);
    EXPECT_TRUE(b.GetIsClosed());
    b.AddShellsOf(b);
    ASSERT_EQ(b.GetShells().size(), 2u);
    EXPECT_EQ(b.GetShells()[1].yMin, 5);
    EXPECT_EQ(b.GetShells()[1].yMax, 40);
    {
        // A part whose first point in point order is not its lowest.
        M2dBoolean t;
        t.AddBorderLines(MakeBorder({{{0, 10}, {10, 20}, {5, 0}}}), false, false, false);
        t.AddShellsOf(t);
        ASSERT_EQ(t.GetShells().size(), 1u);
        EXPECT_EQ(t.GetShells()[0].yMin, 0);
        EXPECT_EQ(t.GetShells()[0].yMax, 20);
    }
    b.GetLines().AddLine(b.AddPoint(50, 50), b.AddPoint(60, 60), false);
    EXPECT_FALSE(b.GetIsClosed());
}

TEST(BooleanEngine, ResetAllowsASecondPass)
{
    M2dBoolean b;
    MLongBorder sq = MakeBorder({RectCW(0, 0, 10, 10), RectCW(5, 5, 15, 15)});
    b.AddBorderLines(sq, false, false, true);
    b.SplitClassifyAndFilter(0, M2dBoolean::NoClass);
    b.ResetForNewCalculation();
    b.SplitClassifyAndFilter(0, M2dBoolean::NoClass);
    MLongBorder r;
    b.MAKE_BORDER(r, false, true);
    EXPECT_DOUBLE_EQ(MaterialArea(r), 175.0);
}

// Clear forgets the shells with the lines: the next use lays no comb for the shells of the last.
TEST(BooleanEngine, ClearForgetsTheShells)
{
    M2dBoolean b;
    b.keepConnectingLines = true;
    b.AddBorderLines(MakeBorder({RectCW(0, 0, 10, 10), RectCW(20, 0, 30, 10)}), false, false, true);
    b.SplitClassifyAndFilter(0, M2dBoolean::NoClass);
    b.Clear();
    EXPECT_TRUE(b.GetShells().empty());
    b.AddBorderLines(MakeBorder({RectCW(0, 0, 10, 10)}), false, false, true);
    b.SplitClassifyAndFilter(0, M2dBoolean::NoClass);
    MLongBorder r;
    b.MAKE_BORDER(r, false, true);
    ASSERT_EQ(r.GetNumContours(), 1u);
    EXPECT_EQ(r.GetFirstContour()->GetNumPoints(), 4u);
}

// Two squares sharing an edge: the opposite pair along it becomes one neutral connecting line, which the
// classification removes with the comb; no mirror line is left for a filter that keeps mirror lines.
TEST(BooleanEngine, ASharedEdgeLeavesNoMirrorLineAfterClassifying)
{
    M2dBoolean b;
    b.AddBorderLines(MakeBorder({RectCW(0, 0, 10, 10), RectCW(10, 0, 20, 10)}), false, false, true);
    b.SplitAndClassify();
    b.FilterLines(M2dBoolean::NoClass, 1);
    EXPECT_EQ(b.GetLines().GetCount(), 0u);
}

// A reset graph can be split again: every line is its own parent and unclassified.
TEST(BooleanEngine, ResetMakesEveryLineItsOwnUnclassifiedParent)
{
    M2dBoolean b;
    b.AddBorderLines(MakeBorder({RectCW(0, 0, 10, 10), RectCW(5, 5, 15, 15)}), false, false, true);
    b.SplitClassifyAndFilter(0, M2dBoolean::NoClass);
    bool cut = false;
    for (const M2dGraphLineElement* l = b.GetLines().GetHead(); l; l = l->next)
        cut = cut || l->parent != l;
    ASSERT_TRUE(cut);
    b.ResetForNewCalculation();
    ASSERT_GT(b.GetLines().GetCount(), 0u);
    for (const M2dGraphLineElement* l = b.GetLines().GetHead(); l; l = l->next)
    {
        EXPECT_EQ(l->parent, l);
        EXPECT_FALSE(l->IsClassified());
    }
}

// The extraction's switches: the double border takes no open chain; the integer one orders the lines
// around their points when asked and keeps the target's contours unless told to clear them.
TEST(BooleanEngine, ExtractionSwitches)
{
    {
        M2dBoolean b;
        b.GetLines().AddLine(b.AddPoint(0, 0), b.AddPoint(10, 0), false);
        MDoubleBorder d;
        b.MakeBorder(d, 0);
        EXPECT_EQ(d.GetNumContours(), 0u);
    }
    // Two clockwise squares touching at (10, 10), their lines added so that no point's lines are in order.
    M2dBoolean b;
    auto line = [&](long x0, long y0, long x1, long y1) {
        b.GetLines().AddLine(b.AddPoint(x0, y0), b.AddPoint(x1, y1), false);
    };
    line(10, 10, 10, 0);
    line(20, 10, 10, 10);
    line(0, 10, 10, 10);
    line(10, 10, 10, 20);
    line(10, 0, 0, 0);
    line(0, 0, 0, 10);
    line(20, 20, 20, 10);
    line(10, 20, 20, 20);
    MLongBorder r;
    AddContour(r, RectCW(100, 100, 110, 110));
    b.MAKE_BORDER(r, true, false);
    ASSERT_EQ(r.GetNumContours(), 3u);
    for (const MLongBorderContour* c = r.GetFirstContour(); c; c = c->GetNextContour())
    {
        EXPECT_TRUE(c->IsClosed());
        EXPECT_EQ(c->GetNumPoints(), 4u);
        EXPECT_DOUBLE_EQ(MaterialArea(*c), 100.0);
    }
}

// Open chains: walked back from their first line in the list and written from their start, each point
// with its line's info and the end point with 0; a straight one has no material on its right; a chain
// that runs into a loop ends open where it meets the loop again.
TEST(BooleanEngine, OpenChainsComeOutInWalkingOrder)
{
    {
        M2dBoolean b;
        auto line = [&](long x0, long x1) {
            b.GetLines().AddLine(b.AddPoint(x0, 0), b.AddPoint(x1, 0), false)->info = 5;
        };
        line(30, 40);
        line(20, 30);
        line(10, 20);
        line(0, 10);
        MLongBorder r;
        b.MAKE_BORDER(r, true, true);
        ASSERT_EQ(r.GetNumContours(), 1u);
        const MLongBorderContour* c = r.GetFirstContour();
        EXPECT_FALSE(c->IsClosed());
        EXPECT_FALSE(c->IsOuter());
        ASSERT_EQ(c->GetNumPoints(), 5u);
        const MLongBorderPoint* p = c->GetFirstPoint();
        for (long i = 0; i < 5; ++i, p = p->next)
        {
            EXPECT_EQ(p->x, 10 * i);
            EXPECT_EQ(reinterpret_cast<intptr_t>(p->data), i < 4 ? 5 : 0);
        }
    }
    {
        M2dBoolean b;
        auto line = [&](long x0, long y0, long x1, long y1) {
            b.GetLines().AddLine(b.AddPoint(x0, y0), b.AddPoint(x1, y1), false);
        };
        line(0, -10, 0, 0);
        line(0, 0, 0, 10);
        line(0, 10, 10, 10);
        line(10, 10, 10, 0);
        line(10, 0, 0, 0);
        MLongBorder r;
        b.MAKE_BORDER(r, true, true);
        ASSERT_EQ(r.GetNumContours(), 1u);
        EXPECT_FALSE(r.GetFirstContour()->IsClosed());
        EXPECT_EQ(r.GetFirstContour()->GetNumPoints(), 6u);
    }
}

// Extraction takes the lines of the one classification asked for: of two overlapping squares classified
// but not filtered, the lines of class 1 bound their common square.
TEST(BooleanEngine, ExtractionTakesOneClassification)
{
    M2dBoolean b;
    b.AddBorderLines(MakeBorder({RectCW(0, 0, 10, 10), RectCW(5, 5, 15, 15)}), false, false, true);
    b.SplitAndClassify();
    MDoubleBorder d;
    b.MakeBorder(d, 1);
    ASSERT_EQ(d.GetNumContours(), 1u);
    const MDoubleBorderContour* c = d.GetFirstContour();
    ASSERT_EQ(c->GetNumPoints(), 4u);
    const MDoubleBorderPoint* p = c->GetFirstPoint();
    for (int i = 0; i < 4; ++i, p = p->next)
    {
        EXPECT_GE(p->x, 5.0);
        EXPECT_LE(p->x, 10.0);
        EXPECT_GE(p->y, 5.0);
        EXPECT_LE(p->y, 10.0);
    }
}

TEST(BooleanEngine, DoubleExtractionGivesExactPoints)
{
    M2dBoolean b;
    MLongBorder tri = MakeBorder({{{0, 0}, {0, 3}, {3, 1}}, {{0, 1}, {0, 2}, {3, 0}}});
    b.AddBorderLines(tri, false, false, true);
    b.SplitClassifyAndFilter(1, M2dBoolean::NoClass);
    MDoubleBorder d;
    b.MakeBorder(d, 1);
    bool rational = false;
    for (const MDoubleBorderContour* c = d.GetFirstContour(); c; c = c->GetNextContour())
    {
        const MDoubleBorderPoint* p = c->GetFirstPoint();
        for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            rational = rational || p->x != std::floor(p->x);
    }
    EXPECT_TRUE(rational);
}
} // namespace

namespace
{
// Without shells there is no connecting comb: every part is classified by a ray.
TEST(BooleanEngine, PartsWithoutShellsAreClassifiedByRays)
{
    struct Row
    {
        const char* what;
        std::vector<Poly> polys;
        short level;
        double area;
    } rows[] = {
        {"disjoint", {RectCW(0, 0, 10, 10), RectCW(20, 0, 30, 10)}, 0, 200},
        {"nested hole", {RectCW(0, 0, 30, 30), RectCCW(10, 10, 20, 20)}, 0, 800},
        {"nested island in hole",
         {RectCW(0, 0, 50, 50), RectCCW(10, 10, 40, 40), RectCW(20, 20, 30, 30)},
         0,
         1700},
        {"double covered inner", {RectCW(0, 0, 30, 30), RectCW(10, 10, 20, 20)}, 1, 100},
        {"touching along an edge",
         {RectCW(0, 0, 10, 10), RectCW(10, 0, 20, 10), RectCW(40, 0, 50, 10)},
         0,
         300},
    };
    for (const Row& r : rows)
    {
        M2dBoolean b;
        b.AddBorderLines(MakeBorder(r.polys), false, false, false);
        b.SplitClassifyAndFilter(r.level, M2dBoolean::NoClass);
        MLongBorder out;
        b.MAKE_BORDER(out, false, true);
        EXPECT_DOUBLE_EQ(MaterialArea(out), r.area) << r.what;
    }
}
} // namespace

namespace
{
// The full comb of two teeth has as many pieces per tooth as maximal lengths fit across the box and 10
// units on either side: up to 2^20 pieces in all it fits, one more maximal length does not, and the
// refusal names the span. Many teeth reach the bound at a shorter span. Shells and lines stay as they are.
TEST(BooleanEngine, KeptCombFitsUpToItsBound)
{
    constexpr long step = 50000;
    const struct Row
    {
        const char* what;
        long width;
        int teeth;
        bool fits;
    } rows[] = {
        {"2^19 lengths", (1L << 19) * step - 20, 2, true},
        {"one unit more", (1L << 19) * step - 19, 2, false},
        {"one shell", 1L << 40, 1, true},
        {"1024 teeth of 1024 lengths", 1024 * step - 20, 1024, true},
        {"1025 teeth of 1024 lengths", 1024 * step - 20, 1025, false},
    };
    for (const Row& r : rows)
    {
        std::vector<Poly> polys{{{0, 0}, {0, 10}, {10, 0}}};
        for (int k = 1; k < r.teeth; ++k)
            polys.push_back({{r.width - 10, 100L * k}, {r.width - 10, 100L * k + 10}, {r.width, 100L * k}});
        if (r.teeth == 1)
            polys[0] = {{0, 0}, {0, 10}, {r.width, 0}};
        M2dBoolean b;
        b.AddBorderLines(MakeBorder(polys), false, false, true);
        const uint64_t lines = b.GetLines().GetCount();
        std::string why;
        EXPECT_EQ(b.KeptCombFits(why), r.fits) << r.what;
        EXPECT_EQ(why.empty(), r.fits) << r.what;
        if (!r.fits)
        {
            EXPECT_NE(why.find("span of"), std::string::npos) << why;
        }
        EXPECT_EQ(b.GetLines().GetCount(), lines) << r.what;
        for (const M2dBoolean::MShell& s : b.GetShells())
            EXPECT_EQ(s.done, 0) << r.what;
    }
}

// Leaving points of two lines unordered after the classification (as the
// two-border operations, unify and trim do) changes neither the lines left
// nor the contours: random pairs of stars and of self-crossing polygons,
// squares with long edges, squares sharing an edge or a corner, and an open
// chain among closed contours, each united, intersected and trimmed.
TEST(BooleanEngine, TwoLinePointsLeftUnorderedGiveTheSameContours)
{
    std::mt19937 rng(11);
    std::vector<std::pair<MLongBorder, MLongBorder>> cases;
    for (int i = 0; i < 40; ++i)
        cases.emplace_back(MakeBorder({RandomStar(rng, 0, 0, 2000, 9000, 12)}),
                           MakeBorder({RandomStar(rng, 3000, 1000, 2000, 9000, 12)}));
    for (int i = 0; i < 20; ++i)
        cases.emplace_back(MakeBorder({RandomPolygon(rng, 0, 100, 9)}),
                           MakeBorder({RandomPolygon(rng, 0, 100, 9)}));
    // Edges longer than the longest line are cut in pieces of one ID but of no common parent.
    cases.emplace_back(MakeBorder({RectCW(-20000, -20000, 80000, 80000)}),
                       MakeBorder({RectCW(30000, 30000, 130000, 130000)}));
    cases.emplace_back(MakeBorder({RectCW(0, 0, 90000, 90000), RectCCW(20000, 20000, 70000, 70000)}),
                       MakeBorder({RectCW(45000, -10000, 150000, 40000)}));
    cases.emplace_back(MakeBorder({RectCW(0, 0, 10, 10)}), MakeBorder({RectCW(10, 0, 20, 10)}));
    cases.emplace_back(MakeBorder({RectCW(0, 0, 10, 10)}), MakeBorder({RectCW(10, 10, 20, 20)}));
    {
        MLongBorder open = MakeBorder({RectCW(0, 0, 50, 50)});
        AddContour(open, {{-10, 20}, {30, 25}, {70, 10}}, false);
        cases.emplace_back(std::move(open), MakeBorder({RandomStar(rng, 40, 40, 10, 40, 10)}));
    }
    // Class 2 trims the first border's contours, taken as lines, by the second.
    auto run = [](const MLongBorder& a, const MLongBorder& b, short normalClass, bool ordered) {
        M2dBoolean g;
        g.keepPointsOrdered = ordered;
        const bool trim = normalClass == 2;
        g.AddBorderLines(a, false, trim, !trim);
        g.AddBorderLines(b, false, false, true);
        MLongBorder result;
        if (trim)
            g.SplitClassifyAndFilter(M2dBoolean::NoClass, 1);
        else
            g.SplitClassifyAndFilter(normalClass, M2dBoolean::NoClass);
        // The lines left, in list order: which piece of a merge stays shows
        // in its place, mask slot and parent.
        std::vector<long> flat;
        for (const M2dGraphLineElement* l = g.GetLines().GetHead(); l; l = l->next)
            for (const long v : {long(l->start->x), long(l->start->y), long(l->end->x), long(l->end->y),
                                 long(l->maskIndex), long(l->parent->start->x), long(l->parent->end->y)})
                flat.push_back(v);
        if (trim)
            g.MakeBorder(result, true, true);
        else
            g.MAKE_BORDER(result, false, true);
        for (const MLongBorderContour* c = result.GetFirstContour(); c; c = c->GetNextContour())
        {
            flat.push_back(long(c->GetNumPoints()) * (c->IsClosed() ? 1 : -1));
            const MLongBorderPoint* p = c->GetFirstPoint();
            for (uint64_t k = 0; k < c->GetNumPoints(); ++k, p = p->next)
            {
                flat.push_back(p->x);
                flat.push_back(p->y);
            }
        }
        return flat;
    };
    for (size_t i = 0; i < cases.size(); ++i)
        for (const short normalClass : {short(0), short(1), short(2)})
            EXPECT_EQ(run(cases[i].first, cases[i].second, normalClass, false),
                      run(cases[i].first, cases[i].second, normalClass, true))
                << "case " << i << ", class " << normalClass;
}
} // namespace
