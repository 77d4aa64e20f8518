#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "BooleanTestHelpers.h"
#include "slices/boolean/AUBoolean.h"
#include "slices/boolean/M2dBoolean.h"
#include "slices/boolean/M2dOffsetter.h"

using namespace booltest;

namespace
{
const long S = 100000, D = 2000;

struct OffsetCase
{
    const char* what;
    std::vector<Poly> in;
    long d;
    bool rounded;
    double area;
    double tolerance;
    size_t contours;
    bool keepFlags = false; // leave every contour flagged outer
};

class SquareOffsets : public ::testing::TestWithParam<OffsetCase>
{
};

TEST_P(SquareOffsets, AreaAndContours)
{
    const OffsetCase& t = GetParam();
    MLongBorder in = MakeBorder(t.in), out;
    // Callers pass oriented borders: the outer flag follows the orientation.
    if (!t.keepFlags)
        for (MLongBorderContour* c = in.GetFirstContour(); c; c = c->GetNextContour())
            c->SetOuter(MaterialArea(*c) > 0);
    AU::M2dOffsetParameters p;
    p.rounded = t.rounded;
    p.roundingTolerance = 20;
    AU::OffsetBorder2D(in, out, t.d, &p);
    EXPECT_NEAR(MaterialArea(out), t.area, t.tolerance) << t.what;
    EXPECT_EQ(out.GetNumContours(), t.contours) << t.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SquareOffsets,
    ::testing::Values(
        OffsetCase{
            "grow with mitres", {RectCW(0, 0, S, S)}, -D, false, double(S + 2 * D) * (S + 2 * D), 1, 1},
        OffsetCase{"shrink", {RectCW(0, 0, S, S)}, D, false, double(S - 2 * D) * (S - 2 * D), 1, 1},
        OffsetCase{"grow rounded",
                   {RectCW(0, 0, S, S)},
                   -D,
                   true,
                   double(S) * S + 4.0 * S* D + M_PI* D* D,
                   4 * 20.0 * 2 * M_PI* D / 4,
                   1},
        OffsetCase{"zero offset unites",
                   {RectCW(0, 0, S, S), RectCW(S / 2, 0, 2 * S, S)},
                   0,
                   false,
                   2.0 * S* S,
                   1,
                   1},
        OffsetCase{"small square filtered", {RectCW(0, 0, 2 * D, 2 * D)}, D, false, 0.0, 0, 0},
        OffsetCase{"wrongly oriented outer filtered", {RectCCW(0, 0, S, S)}, D, false, 0.0, 0, 0, true},
        OffsetCase{"hole widens",
                   {RectCW(0, 0, S, S), RectCCW(S / 4, S / 4, 3 * S / 4, 3 * S / 4)},
                   D,
                   false,
                   double(S - 2 * D) * (S - 2 * D) - double(S / 2 + 2 * D) * (S / 2 + 2 * D),
                   1,
                   2},
        OffsetCase{"thin hole closes on growth",
                   {RectCW(0, 0, S, S), RectCCW(S / 4, S / 4, S / 4 + 3 * D / 2, 3 * S / 4)},
                   -D,
                   false,
                   double(S + 2 * D) * (S + 2 * D),
                   1,
                   1}));

TEST(Offsetter, SmallAreaOuterIsFilteredEvenWhenWide)
{
    // Wider and higher than 2d, but a thin diagonal sliver of area below pi d^2.
    M2dOffsetter o;
    MLongBorder in = MakeBorder({{{0, 0}, {5 * D, 5 * D}, {5 * D + 100, 5 * D - 100}, {100, -100}}});
    o.SetInputBorder(&in);
    o.CreateOffset(D);
    EXPECT_EQ(o.input.GetNumContours(), 0u);
    EXPECT_EQ(o.result->GetNumContours(), 0u);
}

// With per-point distances no contour is filtered by the running distance: a square smaller than twice
// it grows by its points' own distances.
TEST(Offsetter, PerPointDistancesFilterNothing)
{
    M2dOffsetter o;
    MLongBorder in = MakeBorder({RectCW(0, 0, 10000, 10000)});
    MLongBorderPoint* p = in.GetFirstContour()->GetFirstPoint();
    for (int i = 0; i < 4; ++i, p = p->next)
        p->data = reinterpret_cast<void*>(intptr_t(-2000));
    o.SetInputBorder(&in);
    o.perPointDistances = true;
    o.CreateOffset(20000);
    ASSERT_EQ(o.result->GetNumContours(), 1u);
    EXPECT_DOUBLE_EQ(MaterialArea(*o.result), 14000.0 * 14000.0);
}

// The result is tidied: a sliver triangle whose middle point lies half a unit off the chord of the
// others is reduced to two points and deleted.
TEST(Offsetter, AResultContourReducedToTwoPointsIsDeleted)
{
    M2dOffsetter o;
    MLongBorder in;
    AddContour(in, {{0, 0}, {2000, 1}, {1000, 0}});
    o.SetInputBorder(&in);
    o.CreateOffset(0);
    EXPECT_EQ(o.result->GetNumContours(), 0u);
}

// Which input contours the filter takes out before offsetting (the others stay in `input`, offset in
// place), by its size and area limits 2d and pi d^2, the sign of the distance, the contour's flag and
// orientation, and the marks.
struct FilterCase
{
    const char* what;
    std::vector<std::pair<Poly, bool>> in; // points, outer flag
    long d;
    bool markedOnly;
    int64_t mark; // every point's mark
    size_t inputLeft;
};

class OffsetFilter : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(OffsetFilter, KeepsTheContoursTheOffsetLeaves)
{
    const FilterCase& t = GetParam();
    MLongBorder in;
    for (const auto& [poly, outer] : t.in)
    {
        MLongBorderContour* c = AddContour(in, poly);
        c->SetOuter(outer);
        MLongBorderPoint* p = c->GetFirstPoint();
        for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            p->value = t.mark;
    }
    M2dOffsetter o;
    o.SetInputBorder(&in);
    o.markedOnly = t.markedOnly;
    o.CreateOffset(t.d);
    EXPECT_EQ(o.input.GetNumContours(), t.inputLeft) << t.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OffsetFilter,
    ::testing::Values(
        FilterCase{"narrower than 2d", {{RectCW(0, 0, 3 * D / 2, 50 * D), true}}, D, false, 0, 0},
        FilterCase{"as high as 2d", {{RectCW(0, 0, 50 * D, 2 * D), true}}, D, false, 0, 0},
        FilterCase{"a little higher than 2d", {{RectCW(0, 0, 50 * D, 2 * D + 1), true}}, D, false, 0, 1},
        // Wide and high, an area of 2 d^2 (between half of pi d^2 and pi d^2).
        FilterCase{"area below pi d^2",
                   {{{{0, 0}, {5 * D, 5 * D}, {5 * D + D / 5, 5 * D - D / 5}, {D / 5, -D / 5}}, true}},
                   D,
                   false,
                   0,
                   0},
        FilterCase{
            "flagged outer but counter-clockwise", {{RectCCW(0, 0, 50 * D, 50 * D), true}}, D, false, 0, 0},
        FilterCase{"all points marked", {{RectCW(0, 0, D, D), true}}, D, true, 1, 0},
        FilterCase{"an unmarked point keeps it", {{RectCW(0, 0, D, D), true}}, D, true, 0, 1},
        // Growing: a zero-area contour flagged a hole is flagged outer and put back when no small hole covers
        // it,
        FilterCase{"a lone zero-area contour", {{{{0, 0}, {0, 5 * D}}, false}}, -D, false, 0, 1},
        // and deleted with a thin hole whose boundary it touches.
        FilterCase{"a zero-area contour on a thin hole's side",
                   {{RectCCW(0, 0, D, 10 * D), false}, {{{0, 5 * D}, {0, 6 * D}}, false}},
                   -D,
                   false,
                   0,
                   0}));

TEST(Offsetter, ThinHoleAndDegenerateContourRemovedBeforeGrowth)
{
    M2dOffsetter o;
    MLongBorder in = MakeBorder({RectCW(0, 0, S, S),
                                 RectCCW(S / 4, S / 4, S / 4 + D, 3 * S / 4),
                                 {{S / 4 + D / 2, S / 2}, {S / 4 + D / 2, S / 2 + 100}}});
    MLongBorderContour* hole = in.GetFirstContour()->GetNextContour();
    hole->SetOuter(false);
    hole->GetNextContour()->SetOuter(false);
    o.SetInputBorder(&in);
    o.CreateOffset(-D);
    EXPECT_EQ(o.result->GetNumContours(), 1u);
}

TEST(Offsetter, OpenPolylineOffsetsAlone)
{
    M2dOffsetter o;
    MLongBorder in;
    AddContour(in, {{0, 0}, {S, 0}, {S, S}}, false);
    o.SetInputBorder(&in);
    o.CreateOffset(D);
    EXPECT_TRUE(o.intermediateNeeded);
    EXPECT_TRUE(o.openContours);
    ASSERT_GE(o.result->GetNumContours(), 1u);
    // Every result point lies on the offset: at distance D, or at the mitre of the corner.
    for (const MLongBorderContour* c = o.result->GetFirstContour(); c; c = c->GetNextContour())
    {
        const MLongBorderPoint* p = c->GetFirstPoint();
        for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            const double dist = DistanceToEdges(in, double(p->x), double(p->y));
            EXPECT_TRUE(std::fabs(dist - D) < 2 || std::fabs(dist - std::sqrt(2.0) * D) < 2) << dist;
            EXPECT_TRUE(p->y < 0 || p->x > S) << "on the right of the polyline";
        }
    }
}

// With an open contour in the border every contour is unified on its own; the
// closed ones keep their sense: an outer contour stays clockwise and a hole
// counter-clockwise, so the material lies where it lay.
TEST(Offsetter, ClosedContoursBesideAnOpenOneKeepTheirSense)
{
    M2dOffsetter o;
    MLongBorder in;
    AddContour(in, RectCW(0, 0, S, S))->SetOuter(true);
    AddContour(in, RectCCW(S / 4, S / 4, 3 * S / 4, 3 * S / 4))->SetOuter(false);
    AddContour(in, {{10 * S, 0}, {11 * S, 0}}, false);
    o.SetInputBorder(&in);
    o.CreateOffset(D);
    ASSERT_TRUE(o.openContours);
    struct Probe
    {
        const char* where;
        double x, y;
        int coverage;
    };
    const Probe probes[] = {
        {"in the shrunk outer contour", 2.0 * D, S / 2.0, 1},
        {"in the band the outer contour lost", D / 2.0, S / 2.0, 0},
        {"in the band the hole gained", S / 4.0 - D / 2.0, S / 2.0, 0},
        {"between hole and outer contour", S / 4.0 - 2.0 * D, S / 2.0, 1},
        {"in the hole", S / 2.0, S / 2.0, 0},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(Coverage(*o.result, p.x, p.y), p.coverage) << p.where;
}

// Offsetting both sides turns a closed contour's line into a band; an open contour beside it is
// still offset on its own, by the distance as given.
TEST(Offsetter, DoubleSidedKeepsTheOpenContoursOffset)
{
    M2dOffsetter o;
    MLongBorder in;
    AddContour(in, RectCW(0, 0, S, S))->SetOuter(true);
    AddContour(in, {{10 * S, 0}, {11 * S, 0}}, false);
    o.SetInputBorder(&in);
    o.doubleSided = true;
    o.CreateOffset(D);
    struct Probe
    {
        const char* where;
        double x, y;
        int coverage;
    };
    const Probe probes[] = {
        {"inside the square's line", D / 2.0, S / 2.0, 1},
        {"outside the square's line", -D / 2.0, S / 2.0, 1},
        {"in the square, off its line", S / 2.0, S / 2.0, 0},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(Coverage(*o.result, p.x, p.y), p.coverage) << p.where;
    // The open line's offset: the line moved by D to its right.
    std::vector<std::pair<long, long>> open;
    for (const MLongBorderContour* c = o.result->GetFirstContour(); c; c = c->GetNextContour())
        if (!c->IsClosed())
        {
            const MLongBorderPoint* p = c->GetFirstPoint();
            for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
                open.emplace_back(long(p->x), long(p->y));
        }
    EXPECT_EQ(open, (std::vector<std::pair<long, long>>{{10 * S, -D}, {11 * S, -D}}));
}

// A limb width left unset takes the maximal distance fraction: the bevel at the tip of a spike that
// runs out and back is the same as with that value given as the limb width.
TEST(Offsetter, AnUnsetLimbWidthIsTheMaximalDistanceFraction)
{
    MLongBorder in;
    AddContour(in, {{0, 0}, {0, S}, {S / 2, S}, {S / 2, 2 * S}, {S / 2, S}, {S, S}, {S, 0}})->SetOuter(true);
    auto offset = [&](double limbWidth) {
        AU::M2dOffsetParameters p;
        p.rounded = false;
        p.maxDistanceFraction = 2.0;
        p.limbWidth = limbWidth;
        MLongBorder out;
        AU::OffsetBorder2D(in, out, -D, &p);
        std::vector<std::pair<long, long>> points;
        for (const MLongBorderContour* c = out.GetFirstContour(); c; c = c->GetNextContour())
        {
            const MLongBorderPoint* q = c->GetFirstPoint();
            for (uint64_t i = 0; i < c->GetNumPoints(); ++i, q = q->next)
                points.emplace_back(long(q->x), long(q->y));
        }
        return points;
    };
    const auto unset = offset(2.2250738585072014e-308);
    EXPECT_EQ(unset, offset(2.0));
    EXPECT_NE(unset, offset(0.5));
}

TEST(Offsetter, PairWithInputMakesARing)
{
    M2dOffsetter o;
    MLongBorder in = MakeBorder({RectCW(0, 0, S, S)});
    o.SetInputBorder(&in);
    o.pairWithInput = true;
    o.CreateOffset(D);
    EXPECT_NEAR(MaterialArea(*o.result), double(S) * S - double(S - 2 * D) * (S - 2 * D), 1.0);
}

TEST(Offsetter, RoundedCornersByRounder)
{
    const long r = 10000;
    M2dRounder o;
    MLongBorder in = MakeBorder({RectCW(0, 0, S, S)});
    o.SetInputBorder(&in);
    o.Round(r);
    // Four quarter circles replace the corners: area loses (4 - pi) r^2, chords lose a little more.
    const double expected = double(S) * S - (4 - M_PI) * r * r;
    EXPECT_NEAR(MaterialArea(*o.result), expected, 4 * 1000.0 * 2 * r);
    EXPECT_LT(MaterialArea(*o.result), double(S) * S);
    EXPECT_GT(o.result->GetFirstContour()->GetNumPoints(), 8u);
}

TEST(Offsetter, DebugDumpRoundTrips)
{
    const std::string path =
        ::testing::TempDir() + "booleans-offset-dump-" + std::to_string(::getpid()) + ".txt";
    M2dOffsetter o;
    MLongBorder in = MakeBorder({RectCW(0, 0, S, S), RectCCW(10, 10, 20, 20)});
    in.GetFirstContour()->GetNextContour()->SetOuter(false);
    AddContour(in, {{1, 2}, {3, -4}}, false);
    o.SetInputBorder(&in);
    o._WriteInput(path.c_str());
    M2dOffsetter back;
    ASSERT_TRUE(back._ReadInput(path.c_str()));
    ASSERT_EQ(back.input.GetNumContours(), 3u);
    const MLongBorderContour* a = in.GetFirstContour();
    const MLongBorderContour* b = back.input.GetFirstContour();
    for (; a; a = a->GetNextContour(), b = b->GetNextContour())
    {
        EXPECT_EQ(a->GetNumPoints(), b->GetNumPoints());
        EXPECT_EQ(a->IsOuter(), b->IsOuter());
        EXPECT_EQ(a->IsClosed(), b->IsClosed());
        const MLongBorderPoint *p = a->GetFirstPoint(), *q = b->GetFirstPoint();
        for (uint64_t i = 0; i < a->GetNumPoints(); ++i, p = p->next, q = q->next)
        {
            EXPECT_EQ(p->x, q->x);
            EXPECT_EQ(p->y, q->y);
            EXPECT_EQ(q->data, nullptr);
        }
    }
    // A truncated file is refused and leaves the input as it was.
    {
        FILE* f = std::fopen(path.c_str(), "wt");
        std::fputs("2\n4\n1\n1\n0 0 \n", f);
        std::fclose(f);
    }
    EXPECT_FALSE(back._ReadInput(path.c_str()));
    EXPECT_EQ(back.input.GetNumContours(), 3u);
    EXPECT_FALSE(back._ReadInput("/nonexistent/folder/dump.txt"));
    // A flag reads as set only when it is 1.
    {
        FILE* f = std::fopen(path.c_str(), "wt");
        std::fputs("1\n3\n2\n2\n0 0 \n0 10 \n10 10 \n", f);
        std::fclose(f);
    }
    ASSERT_TRUE(back._ReadInput(path.c_str()));
    ASSERT_EQ(back.input.GetNumContours(), 1u);
    EXPECT_FALSE(back.input.GetFirstContour()->IsOuter());
    EXPECT_FALSE(back.input.GetFirstContour()->IsClosed());
    std::filesystem::remove(path);
}

TEST(Offsetter, ExternalBooleanReceivesTheGraph)
{
    M2dBoolean b;
    M2dOffsetter o;
    MLongBorder in = MakeBorder({RectCW(0, 0, S, S)});
    o.SetInputBorder(&in);
    o.externalBoolean = &b;
    o.CreateOffset(-D);
    EXPECT_GT(b.GetLines().GetCount(), 0u);
    EXPECT_EQ(o.result->GetNumContours(), 0u);
}

// Rounded offsets of random simple polygons against the distance to the polygon.
TEST(Offsetter, RoundedOffsetMatchesDistanceReference)
{
    std::mt19937 rng(4242);
    const long tol = 200;
    for (int iter = 0; iter < 60; ++iter)
    {
        MLongBorder in = MakeBorder({RandomStar(rng, 40000, 40000, 8000, 30000, 5 + iter % 12)});
        const long d = (iter % 2 ? -1 : 1) * (1000 + long(rng() % 4000));
        MLongBorder out;
        AU::M2dOffsetParameters p;
        p.rounded = true;
        p.roundingTolerance = tol;
        AU::OffsetBorder2D(in, out, d, &p);
        const double band = 0.06 * std::abs(d) + tol + 5;
        for (long sy = -8000; sy < 90000; sy += 1777)
            for (long sx = -8000; sx < 90000; sx += 1811)
            {
                const double px = sx + 0.5, py = sy + 0.5;
                const bool inPoly = Coverage(in, px, py) == 1;
                const double dist = DistanceToEdges(in, px, py);
                if (std::fabs(dist - std::abs(d)) < band)
                    continue;
                const bool expected = d < 0 ? (inPoly || dist < -d) : (inPoly && dist > d);
                ASSERT_EQ(Coverage(out, px, py), expected ? 1 : 0)
                    << "iter " << iter << " d " << d << " at " << sx << "," << sy;
            }
    }
}
} // namespace

// OffsetBorder2D hands closed contours to the boolean straight from their positions; an offsetter
// that rewrites its input first must give the same border, point by point, infos included.
struct SameAsRewritingCase
{
    const char* what;
    std::vector<Poly> in;
    long d;
    bool rounded;
    bool dropInfo;
    double maxDistanceFraction;
};

class OffsetBorderSameAsRewriting : public ::testing::TestWithParam<SameAsRewritingCase>
{
};

TEST_P(OffsetBorderSameAsRewriting, PointsAndInfos)
{
    const SameAsRewritingCase& t = GetParam();
    MLongBorder in = MakeBorder(t.in);
    intptr_t tag = 1000;
    for (MLongBorderContour* c = in.GetFirstContour(); c; c = c->GetNextContour())
    {
        c->SetOuter(MaterialArea(*c) > 0);
        MLongBorderPoint* p = c->GetFirstPoint();
        for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            p->data = reinterpret_cast<void*>(tag++);
    }
    AU::M2dOffsetParameters p;
    p.rounded = t.rounded;
    p.roundingTolerance = 50;
    p.dropInfo = t.dropInfo;
    p.maxDistanceFraction = t.maxDistanceFraction;
    MLongBorder direct;
    AU::OffsetBorder2D(in, direct, t.d, &p);

    // The settings OffsetBorder2D gives its offsetter, on one that rewrites its input.
    M2dOffsetter o;
    o.SetInputBorder(&in);
    o.SetLimbWidth(p.limbWidth == 2.2250738585072014e-308 ? p.maxDistanceFraction : p.limbWidth);
    o.dropInfo = p.dropInfo;
    o.rounded = p.rounded;
    o.roundingTolerance = p.rounded ? p.roundingTolerance : 1000;
    if (!p.rounded)
        o.maxDistanceFraction = p.maxDistanceFraction;
    MLongBorder rewritten;
    o.result = &rewritten;
    o.CreateOffset(t.d);

    ASSERT_EQ(direct.GetNumContours(), rewritten.GetNumContours()) << t.what;
    ASSERT_GT(direct.GetNumContours(), 0u) << t.what;
    size_t withInfo = 0;
    const MLongBorderContour* b = rewritten.GetFirstContour();
    for (const MLongBorderContour* a = direct.GetFirstContour(); a;
         a = a->GetNextContour(), b = b->GetNextContour())
    {
        ASSERT_EQ(a->GetNumPoints(), b->GetNumPoints()) << t.what;
        EXPECT_EQ(a->IsOuter(), b->IsOuter()) << t.what;
        const MLongBorderPoint* pa = a->GetFirstPoint();
        const MLongBorderPoint* pb = b->GetFirstPoint();
        for (uint64_t i = 0; i < a->GetNumPoints(); ++i, pa = pa->next, pb = pb->next)
        {
            EXPECT_EQ(pa->x, pb->x) << t.what << " point " << i;
            EXPECT_EQ(pa->y, pb->y) << t.what << " point " << i;
            EXPECT_EQ(pa->data, pb->data) << t.what << " point " << i;
            withInfo += pa->data != nullptr;
        }
    }
    // The infos of the input reach the result.
    EXPECT_GT(withInfo, 0u) << t.what;
}

// A clockwise star with spikes (bevels, arcs and inside corners), and a square with a hole.
const Poly kSpiky = {{2000, 39000},  {30000, 40000}, {0, 80000},    {40000, 78000}, {80000, 80000},
                     {78000, 40000}, {80000, 0},     {40000, 2000}, {0, 0}};

INSTANTIATE_TEST_SUITE_P(
    Cases, OffsetBorderSameAsRewriting,
    ::testing::Values(
        SameAsRewritingCase{"spiky grow", {kSpiky}, -3000, false, false, 2.0},
        SameAsRewritingCase{"spiky grow rounded", {kSpiky}, -3000, true, false, 2.0},
        SameAsRewritingCase{"spiky grow without infos", {kSpiky}, -3000, false, true, 1.2},
        SameAsRewritingCase{"spiky grow rounded without infos", {kSpiky}, -3000, true, true, 2.0},
        SameAsRewritingCase{"spiky shrink", {kSpiky}, 1500, false, false, 2.0},
        SameAsRewritingCase{"spiky shrink rounded without infos", {kSpiky}, 1500, true, true, 2.0},
        SameAsRewritingCase{"square with hole grow",
                            {RectCW(0, 0, S, S), RectCCW(S / 4, S / 4, 3 * S / 4, 3 * S / 4)},
                            -D,
                            false,
                            false,
                            2.0},
        SameAsRewritingCase{"square with hole shrink rounded",
                            {RectCW(0, 0, S, S), RectCCW(S / 4, S / 4, 3 * S / 4, 3 * S / 4)},
                            D,
                            true,
                            false,
                            2.0}));

// Small offsets one after the other on a thread reuse its input contour and the memory of its points:
// every call must give what an offsetter of its own gives, whichever inputs came before (long and
// short contours, several contours, ones the offset drops).
TEST(OffsetBorderRepeated, SameAsAFreshOffsetterEveryTime)
{
    std::mt19937 rng(57);
    std::vector<MLongBorder> inputs;
    inputs.push_back(MakeBorder({kSpiky}));
    inputs.push_back(MakeBorder({RectCW(0, 0, S, S), RectCCW(S / 4, S / 4, 3 * S / 4, 3 * S / 4)}));
    inputs.push_back(MakeBorder({RandomStar(rng, 0, 0, 30000, 50000, 300)}));
    inputs.push_back(MakeBorder({RectCW(0, 0, 1000, 1000), RectCW(5000, 0, 9000, 40000)}));
    inputs.push_back(MakeBorder({RandomStar(rng, 7000, -3000, 20000, 40000, 12)}));
    for (MLongBorder& in : inputs)
        for (MLongBorderContour* c = in.GetFirstContour(); c; c = c->GetNextContour())
            c->SetOuter(MaterialArea(*c) > 0);
    const long distances[] = {-2000, 1500};
    for (int round = 0; round < 40; ++round)
    {
        const MLongBorder& in = inputs[size_t(round * 3 % 5)];
        const long d = distances[round % 2];
        SCOPED_TRACE(testing::Message() << "round " << round);
        MLongBorder direct, alone;
        AU::OffsetBorder2D(in, direct, d);
        M2dOffsetter o;
        o.SetInputBorder(&in);
        o.result = &alone;
        o.CreateOffset(d);
        ASSERT_EQ(direct.GetNumContours(), alone.GetNumContours());
        const MLongBorderContour* b = alone.GetFirstContour();
        for (const MLongBorderContour* a = direct.GetFirstContour(); a;
             a = a->GetNextContour(), b = b->GetNextContour())
        {
            ASSERT_EQ(a->GetNumPoints(), b->GetNumPoints());
            EXPECT_EQ(a->IsOuter(), b->IsOuter());
            const MLongBorderPoint* pa = a->GetFirstPoint();
            const MLongBorderPoint* pb = b->GetFirstPoint();
            for (uint64_t i = 0; i < a->GetNumPoints(); ++i, pa = pa->next, pb = pb->next)
            {
                EXPECT_EQ(pa->x, pb->x) << "point " << i;
                EXPECT_EQ(pa->y, pb->y) << "point " << i;
            }
        }
    }
}
