// Offsetting inside a bound: cutting to the bound, which edges move, the
// answers for missing input, the line-halving guards, agreement with Clipper
// on grown regions cut to a bound, and the steps of the area construction
// (areas, joined connectors, doubles over the bound, tracing inside it).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <stdexcept>

#include "BooleanTestHelpers.h"
#include "slices/boolean/AUBoolean.h"
#include "slices/boolean/M2dOffsetterBounded.h"

#include <polyclipping/clipper.hpp>

using namespace booltest;

namespace
{
struct Box
{
    int64_t xMin = INT64_MAX, yMin = INT64_MAX, xMax = INT64_MIN, yMax = INT64_MIN;
};

Box BoxOf(const MLongBorder& b)
{
    Box r;
    for (const MLongBorderContour* c = b.GetFirstContour(); c; c = c->GetNextContour())
    {
        const MLongBorderPoint* p = c->GetFirstPoint();
        for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            r.xMin = std::min<int64_t>(r.xMin, p->x);
            r.yMin = std::min<int64_t>(r.yMin, p->y);
            r.xMax = std::max<int64_t>(r.xMax, p->x);
            r.yMax = std::max<int64_t>(r.yMax, p->y);
        }
    }
    return r;
}

// Runs a bounded offset of `in` inside `bound`.
struct BoundedRun
{
    BoundedRun(const std::vector<Poly>& in, const std::vector<Poly>& bound) : boundBorder(MakeBorder(bound))
    {
        MLongBorder input = MakeBorder(in);
        off.SetInputBorder(&input);
        off.boundary = &boundBorder;
    }
    MLongBorder boundBorder;
    M2dOffsetterBounded off;
};

TEST(BoundedOffset, InsideTheBoundEveryEdgeMoves)
{
    BoundedRun r({RectCW(0, 0, 100000, 100000)}, {RectCW(-50000, -50000, 150000, 150000)});
    ASSERT_TRUE(r.off.CreateBoundedOffset(-2000));
    MLongBorder plain;
    MLongBorder in = MakeBorder({RectCW(0, 0, 100000, 100000)});
    AU::OffsetBorder2D(in, plain, -2000);
    EXPECT_NEAR(MaterialArea(*r.off.result), MaterialArea(plain), 1.0);
    const Box b = BoxOf(*r.off.result);
    EXPECT_EQ(b.xMin, -2000);
    EXPECT_EQ(b.xMax, 102000);
    // The input was cut to the bound and the bound kept for the caller.
    EXPECT_EQ(r.off.intermediate.GetNumContours(), 1u);
}

TEST(BoundedOffset, EdgesOnTheBoundStayAndNothingLeavesIt)
{
    // The square shares its left side with the bound.
    BoundedRun r({RectCW(0, 0, 100000, 100000)}, {RectCW(0, -50000, 150000, 150000)});
    MLongBorder cut = MakeBorder({RectCW(900000, 900000, 900010, 900010)}); // emptied first
    r.off.intersectionOut = &cut;
    ASSERT_TRUE(r.off.CreateBoundedOffset(-2000));
    // The cut tells each edge's origin in its start's data, and the offsetter's input moves the
    // edges whose start has a value.
    for (const MLongBorder* border : {&cut, &r.off.input})
    {
        int onBound = 0, moving = 0;
        for (const MLongBorderContour* c = border->GetFirstContour(); c; c = c->GetNextContour())
        {
            const MLongBorderPoint* p = c->GetFirstPoint();
            for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            {
                const bool left = p->x == 0 && p->next->x == 0;
                const int64_t origin =
                    border == &cut ? int64_t(reinterpret_cast<intptr_t>(p->data)) : p->value;
                EXPECT_EQ(origin, left ? 0 : 1)
                    << (border == &cut ? "cut " : "input ") << p->x << "," << p->y;
                (left ? onBound : moving) += 1;
            }
        }
        EXPECT_EQ(onBound, 1);
        EXPECT_EQ(moving, 3);
    }
    const Box b = BoxOf(*r.off.result);
    EXPECT_EQ(b.xMin, 0);
    EXPECT_EQ(b.xMax, 102000);
    EXPECT_EQ(b.yMin, -2000);
    EXPECT_EQ(b.yMax, 102000);
    EXPECT_NEAR(MaterialArea(*r.off.result), 102000.0 * 104000.0, 104000.0 * 2000.0 * 0.25);
}

TEST(BoundedOffset, ThePartOutsideIsCutAwayFirst)
{
    BoundedRun r({RectCW(0, 0, 100000, 100000)}, {RectCW(50000, -50000, 150000, 150000)});
    MLongBorder cut;
    r.off.intersectionOut = &cut;
    ASSERT_TRUE(r.off.CreateBoundedOffset(-1000));
    EXPECT_NEAR(MaterialArea(cut), 50000.0 * 100000.0, 1.0);
    const Box b = BoxOf(*r.off.result);
    EXPECT_EQ(b.xMin, 50000);
    EXPECT_EQ(b.xMax, 101000);
}

struct CleaningCase
{
    const char* name;
    long offChord; ///< how far the extra point of the top side lies above it
    uint64_t points;
};

class BoundedOffsetCleaning : public ::testing::TestWithParam<CleaningCase>
{
};

TEST_P(BoundedOffsetCleaning, PointsNearTheChordGo)
{
    const CleaningCase& t = GetParam();
    const Poly square{{0, 0}, {0, 100000}, {40000, 100000 + t.offChord}, {100000, 100000}, {100000, 0}};
    BoundedRun r({square}, {RectCW(-50000, -50000, 150000, 150000)});
    MLongBorder cut;
    r.off.intersectionOut = &cut;
    // The offsetter's own simplification would take the point off the chord as well.
    r.off.noSimplification = true;
    ASSERT_TRUE(r.off.CreateBoundedOffset(-1000));
    // The caller's copy is the cut before the cleaning; the offsetter's input is cleaned.
    ASSERT_EQ(cut.GetNumContours(), 1u);
    EXPECT_EQ(cut.GetFirstContour()->GetNumPoints(), 5u);
    ASSERT_EQ(r.off.input.GetNumContours(), 1u);
    EXPECT_EQ(r.off.input.GetFirstContour()->GetNumPoints(), t.points);
}

// The tolerance is 0.0005 mm: 5 units at the default scale.
INSTANTIATE_TEST_SUITE_P(Cases, BoundedOffsetCleaning,
                         ::testing::Values(CleaningCase{"OnTheChord", 0, 4}, CleaningCase{"OneUnitOff", 1, 4},
                                           CleaningCase{"ThreeUnitsOff", 3, 4},
                                           CleaningCase{"BeyondTolerance", 40, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MissingCase
{
    const char* name;
    bool withBound;
    bool withInput;
    bool answer;
    bool emptyBound = false; ///< the bound is a border without contours
};

class BoundedOffsetMissing : public ::testing::TestWithParam<MissingCase>
{
};

TEST_P(BoundedOffsetMissing, EmptiesTheResult)
{
    const MissingCase& t = GetParam();
    MLongBorder bound = MakeBorder({RectCW(0, 0, 1000, 1000)});
    // An input far outside the bound vanishes in the cut.
    MLongBorder input = t.withInput ? MakeBorder({RectCW(5000, 5000, 6000, 6000)}) : MLongBorder();
    M2dOffsetterBounded off;
    off.SetInputBorder(&input);
    MLongBorder emptyBound;
    off.boundary = t.withBound ? (t.emptyBound ? &emptyBound : &bound) : nullptr;
    AddContour(*off.result, RectCW(0, 0, 10, 10)); // a result left from earlier
    EXPECT_EQ(off.CreateBoundedOffset(-100), t.answer);
    EXPECT_EQ(off.result->GetFirstContour(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundedOffsetMissing,
                         ::testing::Values(MissingCase{"NoBound", false, true, false},
                                           MissingCase{"NoInput", true, false, false},
                                           MissingCase{"InputVanishes", true, true, true},
                                           MissingCase{"EmptyBound", true, true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoundedOffset, ZeroDistanceGivesNoAreas)
{
    BoundedRun r({RectCW(0, 0, 1000, 1000)}, {RectCW(-5000, -5000, 5000, 5000)});
    EXPECT_TRUE(r.off.CreateBoundedOffset(0));
    EXPECT_EQ(r.off.result->GetFirstContour(), nullptr);
}

// Exposes the halving walk.
class SplitProbe : public M2dBooleanForBoundedOffset
{
public:
    using M2dBooleanForBoundedOffset::_SplitLinesToMaximalLength;
};

TEST(BoundedOffsetBoolean, HalvingRefusesTinyLengthsAndStopsAtEnds)
{
    SplitProbe b;
    b.GetLines().AddLine(b.AddPoint(0, 0), b.AddPoint(1, 1), false);
    EXPECT_THROW(b._SplitLinesToMaximalLength(0), std::invalid_argument);
    EXPECT_THROW(b._SplitLinesToMaximalLength(-5), std::invalid_argument);
    b._SplitLinesToMaximalLength(1); // the midpoint is the start: the line stays
    EXPECT_EQ(b.GetLines().GetCount(), 1u);
}

// Only a line longer than the limit is halved: 800 comes out as eight pieces of exactly 100, and a line
// 100 long (60 across, 80 up) stays whole.
TEST(BoundedOffsetBoolean, HalvingStopsAtPiecesOfExactlyTheLimit)
{
    SplitProbe b;
    b.GetLines().AddLine(b.AddPoint(0, 0), b.AddPoint(800, 0), false);
    b.GetLines().AddLine(b.AddPoint(0, 1000), b.AddPoint(60, 1080), false);
    b._SplitLinesToMaximalLength(100);
    EXPECT_EQ(b.GetLines().GetCount(), 8u + 1u);
}

TEST(BoundedOffsetBoolean, HalvingMarksEveryPieceAndDoesNotOverflow)
{
    SplitProbe b;
    const long big = INT64_MAX - 8;
    M2dGraphLineElement* far = b.GetLines().AddLine(b.AddPoint(big - 4096, big), b.AddPoint(big, big), false);
    M2dGraphLineElement* l = b.GetLines().AddLine(b.AddPoint(0, 0), b.AddPoint(1000, 0), false);
    b.GetLineArea().SetInfo(*l, 7);
    b.GetLineRole().Set(*l, M2dBooleanForBoundedOffset::RoleEndConnector);
    b.GetLineArea().SetInfo(*far, 3);
    b._SplitLinesToMaximalLength(100);
    uint64_t pieces = 0;
    for (M2dGraphLineElement* e = b.GetLines().GetHead(); e; e = e->next)
    {
        EXPECT_LE(std::abs(double(e->end->x - e->start->x)), 100.0);
        EXPECT_GE(e->end->x, e->start->x) << "a midpoint overflowed";
        if (e->start->x < 1000000)
        {
            ++pieces;
            EXPECT_EQ(b.GetLineArea().GetInfo(*e), 7);
            EXPECT_EQ(b.GetLineRole().Get(*e), M2dBooleanForBoundedOffset::RoleEndConnector);
        }
        else
            EXPECT_EQ(b.GetLineArea().GetInfo(*e), 3);
    }
    EXPECT_EQ(pieces, 16u);
}

TEST(BoundedOffsetBoolean, BackupListKeepsLinesAside)
{
    M2dBooleanForBoundedOffset b;
    MLongBorder bound = MakeBorder({RectCW(0, 0, 100, 100)});
    intptr_t tag = 11;
    for (MLongBorderPoint* p = bound.GetFirstContour()->GetFirstPoint(); tag < 15; p = p->next)
        p->data = reinterpret_cast<void*>(tag++);
    b.AddBoundaryBorderLines(bound);
    EXPECT_EQ(b.GetLines().GetCount(), 4u);
    // Each bound line carries its start point's value; the contour's y range is a shell.
    tag = 11;
    for (M2dGraphLineElement* e = b.GetLines().GetHead(); e; e = e->next)
        EXPECT_EQ(e->info, tag++);
    ASSERT_EQ(b.GetShells().size(), 1u);
    EXPECT_EQ(b.GetShells()[0].yMin, 0);
    EXPECT_EQ(b.GetShells()[0].yMax, 100);
    b.AddBoundaryBorderLines(bound); // no new point: straight to the backup list
    EXPECT_EQ(b.GetLines().GetCount(), 4u);
    EXPECT_EQ(b.GetBackup().GetCount(), 4u);
    EXPECT_EQ(b.GetShells().size(), 1u);
    b.CopyLowerIdedLinesToBackupList(2);
    EXPECT_EQ(b.GetBackup().GetCount(), 6u);
    // Whatever role a kept line had, it comes back as an inner line.
    for (M2dGraphLineElement* e = b.GetBackup().GetHead(); e; e = e->next)
        b.GetLineRole().Set(*e, M2dBooleanForBoundedOffset::RoleCoupled);
    b.SwitchToBackupList();
    EXPECT_EQ(b.GetBackup().GetCount(), 0u);
    EXPECT_EQ(b.GetLines().GetCount(), 6u);
    for (M2dGraphLineElement* e = b.GetLines().GetHead(); e; e = e->next)
    {
        EXPECT_EQ(b.GetLineRole().Get(*e), 0);
        EXPECT_EQ(b.GetLineArea().GetInfo(*e), -1);
    }
}

// Clipper's grown region (same join) cut to the bound has our area, and none
// of our points leaves the bound.
using ClipperLib::Path;
using ClipperLib::Paths;

Path ToClipperPath(const Poly& p)
{
    Path q;
    for (auto it = p.rbegin(); it != p.rend(); ++it)
        q.push_back(ClipperLib::IntPoint(it->x, it->y));
    return q;
}

Paths ToClipperPaths(const std::vector<Poly>& polys)
{
    Paths q;
    for (const Poly& p : polys)
        q.push_back(ToClipperPath(p));
    return q;
}

// Grows `in` by -d (d < 0) inside `bound` with round joins of tolerance
// `tol` and compares with Clipper; returns the relative area difference.
double CompareWithClipper(const std::vector<Poly>& in, const std::vector<Poly>& bound, long d, long tol,
                          int iter)
{
    BoundedRun r(in, bound);
    r.off.rounded = true;
    r.off.roundingTolerance = tol;
    EXPECT_TRUE(r.off.CreateBoundedOffset(d));

    ClipperLib::ClipperOffset co;
    co.ArcTolerance = double(tol);
    co.AddPaths(ToClipperPaths(in), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths grown, cut;
    co.Execute(grown, double(-d));
    ClipperLib::Clipper clip;
    clip.AddPaths(grown, ClipperLib::ptSubject, true);
    clip.AddPaths(ToClipperPaths(bound), ClipperLib::ptClip, true);
    clip.Execute(ClipperLib::ctIntersection, cut, ClipperLib::pftPositive, ClipperLib::pftPositive);
    double ref = 0;
    for (const Path& q : cut)
        ref += ClipperLib::Area(q);
    // Inside the bound: inside or on more of its outer contours than strictly
    // inside its holes.
    const Paths b = ToClipperPaths(bound);
    auto inside = [&](const ClipperLib::IntPoint& pt) {
        int count = 0;
        for (const Path& q : b)
        {
            const int at = ClipperLib::PointInPolygon(pt, q);
            count += ClipperLib::Orientation(q) ? (at != 0 ? 1 : 0) : (at == 1 ? -1 : 0);
        }
        return count >= 1;
    };
    double perimeter = 0;
    for (const MLongBorderContour* c = r.off.result->GetFirstContour(); c; c = c->GetNextContour())
    {
        const MLongBorderPoint* p = c->GetFirstPoint();
        for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            perimeter += std::hypot(double(p->next->x - p->x), double(p->next->y - p->y));
            EXPECT_TRUE(inside(ClipperLib::IntPoint(p->x, p->y)))
                << "iter " << iter << " leaves the bound at " << p->x << "," << p->y;
        }
    }
    const double ours = MaterialArea(*r.off.result);
    const double slack = (perimeter + 1) * (0.5 * tol + 2);
    EXPECT_NEAR(ours, ref, slack) << "iter " << iter << " d " << d;
    return std::fabs(ours - ref) / std::max(ref, 1.0);
}

TEST(BoundedOffsetClipper, GrownAreaIsClippersOffsetCutToTheBound)
{
    std::mt19937 rng(4242);
    double worst = 0;
    for (int iter = 0; iter < 60; ++iter)
    {
        // A star-shaped input around the origin and a convex bound cutting it.
        Poly in;
        const int n = 5 + int(rng() % 8);
        for (int i = 0; i < n; ++i)
        {
            const double a = -6.283185307179586 * i / n;
            const double rad = 20000 + double(rng() % 30000);
            in.push_back({long(rad * std::cos(a)), long(rad * std::sin(a))});
        }
        const long s = 15000 + long(rng() % 30000);
        const Poly bound = iter % 2 ? RectCW(-s, -s, s + long(rng() % 20000), s)
                                    : Poly{{-3 * s, -s}, {0, 2 * s}, {3 * s, -s}};
        const long d = -(500 + long(rng() % 4000));
        worst = std::max(worst, CompareWithClipper({in}, {bound}, d, 100, iter));
        if (HasFailure())
            return;
    }
    RecordProperty("worst_relative_area_difference", std::to_string(worst));
    std::printf("bounded offset vs Clipper: worst relative area difference %.3g over 60 cases\n", worst);
}

TEST(BoundedOffsetClipper, HolesInInputAndBound)
{
    // Stars with a star-shaped hole, grown inside a square bound that has a
    // square hole next to the star's outline (swallowed whole or cut).
    std::mt19937 rng(777);
    double worst = 0;
    for (int iter = 0; iter < 20; ++iter)
    {
        const Poly outer = RandomStar(rng, 0, 0, 25000, 40000, 6 + int(rng() % 6));
        Poly hole = RandomStar(rng, 0, 0, 6000, 12000, 5 + int(rng() % 4));
        std::reverse(hole.begin(), hole.end());
        const long h = 1000 + long(rng() % 3000);
        const long hx = 38000 + long(rng() % 8000);
        const std::vector<Poly> bound{RectCW(-60000, -60000, 60000, 60000), RectCCW(hx, -h, hx + 2 * h, h)};
        const long d = -(2000 + long(rng() % 6000));
        worst = std::max(worst, CompareWithClipper({outer, hole}, bound, d, 100, iter));
        if (HasFailure())
            return;
    }
    RecordProperty("worst_relative_area_difference", std::to_string(worst));
    std::printf("bounded offset with holes vs Clipper: worst relative area difference %.3g over 20 cases\n",
                worst);
}

struct ClipperCase
{
    const char* name;
    std::vector<Poly> in, bound;
    long distance;
};

void PrintTo(const ClipperCase& c, std::ostream* os)
{
    *os << c.name;
}

class BoundedOffsetClipperCases : public ::testing::TestWithParam<ClipperCase>
{
};

// Shapes whose traced loops come back to their start over a bound line lying
// on it, or touch themselves at a point where cut crossings were rounded.
TEST_P(BoundedOffsetClipperCases, AreaAndBound)
{
    const ClipperCase& t = GetParam();
    EXPECT_LT(CompareWithClipper(t.in, t.bound, t.distance, 100, 0), 0.002);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedOffsetClipperCases,
    ::testing::Values(
        ClipperCase{"NotchAlongABoundHole",
                    {{{32848, -16576}, {11167, -19129}, {-3262, -38079}, {-18940, -20021}, {-14136, -6674},
                      {-30309, 16737}, {-15976, 26332}, {2519, 39303}, {9735, 15087}, {38735, 8936}}},
                    {RectCW(-28716, -28716, 48716, 33716), RectCCW(34482, -1005, 36492, 1005)},
                    -2954},
        ClipperCase{"OverlappingStars",
                    {{{41456, -9831}, {20557, -17883}, {9881, -15024}, {638, -16055}, {-22092, -7278},
                      {-15463, 4503}, {-847, 14335}, {13031, 28293}, {21687, 21883}, {35198, 9379}},
                     {{71555, 8172}, {73259, 164}, {63444, -1270}, {50071, -16540}, {40662, -9212}, {37634, 2476},
                      {47405, 14090}, {49303, 23853}, {53697, 26769}, {64690, 28037}, {68077, 16953},
                      {81415, 18202}}},
                    {RectCW(-35427, -35427, 95427, 35427)},
                    -3413}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoundedOffsetClipper, SeveralContoursInInputAndBound)
{
    // Two stars that may overlap inside one bound, and two stars each in its
    // own part of a bound made of two rectangles with a gap wider than the
    // growth.
    std::mt19937 rng(31337);
    double worst = 0;
    for (int iter = 0; iter < 20; ++iter)
    {
        const long s = 15000 + long(rng() % 30000);
        std::vector<Poly> in, bound;
        long d = -(500 + long(rng() % 8000));
        if (iter % 2)
        {
            in = {RandomStar(rng, 0, 0, 15000, 40000, 5 + int(rng() % 8)),
                  RandomStar(rng, 60000, 10000, 10000, 30000, 5 + int(rng() % 8))};
            bound = {RectCW(-s, -s, s + 60000, s)};
        }
        else
        {
            in = {RandomStar(rng, 0, 0, 10000, 30000, 5 + int(rng() % 8)),
                  RandomStar(rng, 90000, 0, 10000, 30000, 5 + int(rng() % 8))};
            bound = {RectCW(-s, -s, 25000 + long(rng() % 10000), s), RectCW(55000 + long(rng() % 10000), -s, 120000, s)};
            d = std::max(d, -9000L);
        }
        worst = std::max(worst, CompareWithClipper(in, bound, d, 100, iter));
        if (HasFailure())
            return;
    }
    RecordProperty("worst_relative_area_difference", std::to_string(worst));
    std::printf("bounded offset of several contours vs Clipper: worst relative area difference %.3g over 20 cases\n",
                worst);
}
} // namespace

namespace
{
// A clockwise square (or another clockwise contour) with its offset records
// for `distance`, as the offsetter leaves them when the areas are built.
struct SquareWithRecords
{
    SquareWithRecords(long size, long distance) : SquareWithRecords(RectCW(0, 0, size, size), distance) {}
    SquareWithRecords(const Poly& contour, long distance) : border(MakeBorder({contour}))
    {
        MLongBorderContour& c = *border.GetFirstContour();
        for (MLongBorderPoint* p = c.GetFirstPoint(); p != c.GetLastPoint(); p = p->next)
            p->value = 1;
        c.GetLastPoint()->value = 1;
        h.pointOffsetter.SetMaxDistanceFraction(2.0);
        h.contour = &c;
        h.distance = distance;
        h.AllocateSinglePointOffsets();
        h.SetLimbWidth(3.0);
        h.CalculateInitialOffsets();
        h.CalculateInvertedFlags();
        h.ReplaceInvertedEdgesByComplexInsideOffsets();
    }
    MLongBorderContour& Contour() { return *border.GetFirstContour(); }
    MLongBorder border;
    M2dOffsetContourHandler h;
};

struct LineTally
{
    int byRole[8] = {};
    int edges = 0;     ///< area 0
    int mirrors = 0;
    int untyped = 0;   ///< lines without type bit 0
};

LineTally Tally(M2dBooleanForBoundedOffset& b)
{
    LineTally t;
    for (M2dGraphLineElement* l = b.GetLines().GetHead(); l; l = l->next)
    {
        ++t.byRole[b.GetLineRole().Get(*l) & 7];
        t.edges += b.GetLineArea().GetInfo(*l) == 0 ? 1 : 0;
        t.mirrors += l->IsMirror() ? 1 : 0;
        t.untyped += (l->GetLineType() & 1u) ? 0 : 1;
    }
    return t;
}

// Twice the signed area (positive for clockwise) of a set of lines.
double TrapezoidArea(const M2dGraph::MLineList& lines)
{
    double s = 0;
    for (const M2dGraphLineElement* l = lines.GetHead(); l; l = l->next)
        s += (l->end->GetX() - l->start->GetX()) * (l->start->GetY() + l->end->GetY()) * 0.5;
    return s;
}

TEST(BoundedOffsetAreas, EveryMovingEdgeGetsAClosedArea)
{
    SquareWithRecords sq(10000, -5000);
    M2dBooleanForBoundedOffset b;
    b.AddAreasToGraph(sq.Contour(), sq.h, false);
    // Four edges; per edge a closing line, a start connector, the line to the
    // mitre of its end corner and the end connector.
    EXPECT_EQ(b.GetLines().GetCount(), 20u);
    EXPECT_EQ(b.nextArea, 5u);
    const LineTally t = Tally(b);
    EXPECT_EQ(t.edges, 4);
    EXPECT_EQ(t.byRole[M2dBooleanForBoundedOffset::RoleEdge], 8);
    EXPECT_EQ(t.byRole[M2dBooleanForBoundedOffset::RoleStartConnector], 4);
    EXPECT_EQ(t.byRole[M2dBooleanForBoundedOffset::RoleEndConnector], 4);
    EXPECT_EQ(t.byRole[M2dBooleanForBoundedOffset::RoleInner], 4);
    EXPECT_EQ(t.untyped, 0);
    // The four areas are the trapezoids between the edges and their offsets
    // (clockwise: material on the right); the square's edges add its own area.
    EXPECT_DOUBLE_EQ(TrapezoidArea(b.GetLines()), 4 * 75e6 + 100e6);
}

// Shrunk, the triangle's two sharp corners are complex inside corners (the
// end of the incoming offset, the corner, the start of the outgoing one). An
// area ends at its end corner's first position and goes straight back to the
// corner: five lines per edge, as at the right-angled corner.
TEST(BoundedOffsetAreas, AnAreaTakesOnlyTheFirstPositionOfAComplexInsideEndCorner)
{
    SquareWithRecords tri(Poly{{0, 0}, {0, 100000}, {100000, 0}}, 1000);
    const MLongBorderPoint* right = tri.Contour().GetFirstPoint();
    ASSERT_EQ(tri.h.RecordOf(right)->kind, 0);
    ASSERT_EQ(tri.h.RecordOf(right->next)->kind, 4);
    ASSERT_EQ(tri.h.RecordOf(right->next)->numOffsets, 3u);
    ASSERT_EQ(tri.h.RecordOf(right->prev)->kind, 4);
    M2dBooleanForBoundedOffset b;
    b.AddAreasToGraph(tri.Contour(), tri.h, false);
    EXPECT_EQ(b.GetLines().GetCount(), 15u);
    const LineTally t = Tally(b);
    EXPECT_EQ(t.byRole[M2dBooleanForBoundedOffset::RoleInner], 3);
    EXPECT_EQ(t.byRole[M2dBooleanForBoundedOffset::RoleEndConnector], 3);
    // Each end connector runs from its corner's first position to the corner.
    const std::vector<std::pair<Pt, Pt>> expected = {
        {{1000, 100000}, {0, 100000}}, {{99292, -707}, {100000, 0}}, {{1000, 1000}, {0, 0}}};
    std::vector<std::pair<Pt, Pt>> ends;
    for (M2dGraphLineElement* l = b.GetLines().GetHead(); l; l = l->next)
        if (b.GetLineRole().Get(*l) == M2dBooleanForBoundedOffset::RoleEndConnector)
            ends.push_back({{long(l->start->x), long(l->start->y)}, {long(l->end->x), long(l->end->y)}});
    ASSERT_EQ(ends.size(), expected.size());
    for (size_t i = 0; i < ends.size(); ++i)
    {
        EXPECT_EQ(ends[i].first.x, expected[i].first.x) << i;
        EXPECT_EQ(ends[i].first.y, expected[i].first.y) << i;
        EXPECT_EQ(ends[i].second.x, expected[i].second.x) << i;
        EXPECT_EQ(ends[i].second.y, expected[i].second.y) << i;
    }
}

TEST(BoundedOffsetAreas, EdgesOnTheBoundGetNoAreaButKeepTheirNumber)
{
    SquareWithRecords sq(10000, -5000);
    // The edge from the first point (0,0) up to (0,10000) lies on the bound.
    sq.Contour().GetFirstPoint()->value = 0;
    M2dBooleanForBoundedOffset b;
    b.AddAreasToGraph(sq.Contour(), sq.h, true);
    EXPECT_EQ(b.nextArea, 5u);
    EXPECT_EQ(b.GetLines().GetCount(), 16u);
    long lowest = 99;
    for (M2dGraphLineElement* l = b.GetLines().GetHead(); l; l = l->next)
        if (b.GetLineArea().GetInfo(*l) > 0)
            lowest = std::min(lowest, b.GetLineArea().GetInfo(*l));
    EXPECT_EQ(lowest, 2);
}

TEST(BoundedOffsetAreas, ConnectorsOfNeighbouringAreasEnterTheClassificationAsOne)
{
    SquareWithRecords sq(10000, -5000);
    M2dBooleanForBoundedOffset b;
    b.AddAreasToGraph(sq.Contour(), sq.h, false);
    b.CoupleBetweenLines();
    // Areas 2, 3 and 4 start where the area before them ended; area 1 has no
    // area before it.
    LineTally t = Tally(b);
    EXPECT_EQ(b.GetLines().GetCount(), 17u);
    EXPECT_EQ(t.byRole[M2dBooleanForBoundedOffset::RoleCoupled], 3);
    EXPECT_EQ(t.byRole[M2dBooleanForBoundedOffset::RoleEndConnector], 1);
    EXPECT_EQ(t.mirrors, 3); // a joined pair changes no count
    b.SplitAndClassify();
    b.DecoupleBetweenLines();
    t = Tally(b);
    EXPECT_EQ(b.GetLines().GetCount(), 20u);
    EXPECT_EQ(t.byRole[M2dBooleanForBoundedOffset::RoleCoupled], 0);
    EXPECT_EQ(t.byRole[M2dBooleanForBoundedOffset::RoleStartConnector], 4);
    EXPECT_EQ(t.byRole[M2dBooleanForBoundedOffset::RoleEndConnector], 4);
    EXPECT_EQ(t.mirrors, 0);
    for (M2dGraphLineElement* l = b.GetLines().GetHead(); l; l = l->next)
    {
        if (b.GetLineRole().Get(*l) != M2dBooleanForBoundedOffset::RoleEndConnector)
            continue;
        // Its partner: the start connector running the other way, one area on.
        const M2dGraphLineElement* partner = nullptr;
        for (const M2dGraphLineElement* o : l->start->lines)
            if (o->start == l->end && o->end == l->start)
                partner = o;
        ASSERT_NE(partner, nullptr);
        // Area 4 ends where area 1 starts.
        const long area = b.GetLineArea().GetInfo(*l);
        EXPECT_EQ(b.GetLineArea().GetInfo(*partner), area == 4 ? 1 : area + 1);
        EXPECT_EQ(partner->classification, l->classification);
    }
}

struct DoubleCase
{
    const char* name;
    bool areaEdge;     ///< an area edge over the bound line, the same way
    bool reverseBound; ///< a bound line running the other way
    bool keep;
    uint64_t lines;    ///< lines left
    bool boundMirror;  ///< the bound line left as a neutral connecting line
};

void PrintTo(const DoubleCase& c, std::ostream* os)
{
    *os << c.name;
}

class BoundedOffsetDoubles : public ::testing::TestWithParam<DoubleCase>
{
};

TEST_P(BoundedOffsetDoubles, BoundLinesSettleTheirDoubles)
{
    const DoubleCase& t = GetParam();
    M2dBooleanForBoundedOffset b;
    M2dGraphPoint* p = b.AddPoint(0, 0);
    M2dGraphPoint* q = b.AddPoint(1000, 0);
    M2dGraphLineElement* bound = b.GetLines().AddLine(p, q, false);
    if (t.areaEdge)
    {
        M2dGraphLineElement* a = b.GetLines().AddLine(p, q, false);
        a->SetLineType(1);
        b.GetLineArea().SetInfo(*a, 0);
        b.GetLineRole().Set(*a, M2dBooleanForBoundedOffset::RoleEdge);
    }
    if (t.reverseBound)
        b.GetLines().AddLine(q, p, false);
    // A comb line over the bound line always goes.
    b.GetLines().AddLine(p, q, true)->flagsA |= M2dGraphLine::FlagShellConnecting;
    b.AvoidDoubleSegments(t.keep);
    EXPECT_EQ(b.GetLines().GetCount(), t.lines);
    bool found = false;
    for (M2dGraphLineElement* l = b.GetLines().GetHead(); l; l = l->next)
        if (l == bound)
        {
            found = true;
            EXPECT_EQ(l->IsMirror() && l->IsShellConnecting(), t.boundMirror);
            EXPECT_EQ(b.GetLineRole().Get(*l), t.areaEdge ? M2dBooleanForBoundedOffset::RoleEdge : 0);
        }
    EXPECT_EQ(found, t.lines > (t.areaEdge ? 1u : 0u));
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundedOffsetDoubles,
                         ::testing::Values(DoubleCase{"EdgeOverBound", true, false, false, 2, false},
                                           DoubleCase{"OppositeBoundsCancel", false, true, false, 0, false},
                                           DoubleCase{"OppositeBoundsKeptNeutral", false, true, true, 1, true},
                                           DoubleCase{"EdgeAndOppositeBound", true, true, false, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoundedOffsetAreas, TracedAreasStayInsideTheBound)
{
    // The square grown by 5000 reaches y = 15000; the bound stops at 12000.
    SquareWithRecords sq(10000, -5000);
    M2dBooleanForBoundedOffset b;
    b.AddAreasToGraph(sq.Contour(), sq.h, true);
    b.AddBoundaryBorderLines(MakeBorder({RectCW(-5000, -5000, 15000, 12000)}));
    b.CoupleBetweenLines();
    b.SplitAndClassify();
    b.DecoupleBetweenLines();
    b.MakeBoundedAreas();
    // The square itself, the bottom area whole, the side areas without their
    // tips above the bound and the top area up to the bound: each once.
    EXPECT_DOUBLE_EQ(TrapezoidArea(b.GetBackup()), 100e6 + 75e6 + 2 * (75e6 - 4.5e6) + 24e6);
    for (const M2dGraphLineElement* l = b.GetBackup().GetHead(); l; l = l->next)
    {
        EXPECT_LE(l->start->GetY(), 12000.0);
        EXPECT_GE(l->start->GetX(), -5000.0);
    }
}

struct ConstructionCase
{
    const char* name;
    std::vector<Poly> bound;
    long distance;
    double area;
    double freeX, freeY; ///< a point the result must leave free
};

void PrintTo(const ConstructionCase& c, std::ostream* os)
{
    *os << c.name;
}

class BoundedOffsetConstruction : public ::testing::TestWithParam<ConstructionCase>
{
};

TEST_P(BoundedOffsetConstruction, ResultArea)
{
    const ConstructionCase& t = GetParam();
    BoundedRun r({RectCW(0, 0, 10000, 10000)}, t.bound);
    ASSERT_TRUE(r.off.CreateBoundedOffset(t.distance));
    EXPECT_DOUBLE_EQ(MaterialArea(*r.off.result), t.area);
    EXPECT_EQ(Coverage(*r.off.result, t.freeX, t.freeY), 0);
    EXPECT_EQ(Coverage(*r.off.result, 5000.5, 5000.5), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedOffsetConstruction,
    ::testing::Values(
        // The grown square is cut at the top of the bound.
        ConstructionCase{"CutAtTheTop", {RectCW(-5000, -5000, 15000, 12000)}, -5000, 20000.0 * 17000.0, 5000, 13000},
        // An area that swallows a hole of the bound whole leaves the hole free.
        ConstructionCase{"HoleOfTheBoundStaysFree",
                         {RectCW(-50000, -50000, 50000, 50000), RectCCW(12000, 2000, 14000, 4000)},
                         -5000,
                         20000.0 * 20000.0 - 2000.0 * 2000.0, 13000, 3000},
        // Shrinking moves the free edges inward.
        ConstructionCase{"ShrinksInside", {RectCW(-50000, -50000, 50000, 50000)}, 2000, 6000.0 * 6000.0, 1000, 5000},
        // The left side lies on the bound and stays; the corners next to it
        // keep the corner step of the edges that stay.
        ConstructionCase{"ShrinksBesideTheBound", {RectCW(0, -50000, 50000, 50000)}, 2000,
                         8000.0 * 6000.0 + 2 * 2000.0 * 2000.0 / 2, 9000, 5000}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace

namespace
{
struct PerPointCase
{
    const char* name;
    long distances[4]; ///< of the left, top, right and bottom side
    long boundX0;      ///< left side of the bound
    Box box;           ///< of the result
    double areaMin, areaMax;
};

void PrintTo(const PerPointCase& c, std::ostream* os)
{
    *os << c.name;
}

class BoundedOffsetPerPoint : public ::testing::TestWithParam<PerPointCase>
{
};

// Each side moves by the distance its start point carries, through the cut
// to the bound.
TEST_P(BoundedOffsetPerPoint, SidesMoveByTheirOwnDistances)
{
    const PerPointCase& t = GetParam();
    MLongBorder in = MakeBorder({RectCW(0, 0, 10000, 10000)});
    MLongBorderPoint* p = in.GetFirstContour()->GetFirstPoint();
    for (long dist : t.distances)
    {
        p->data = reinterpret_cast<void*>(intptr_t(dist));
        p = p->next;
    }
    MLongBorder bound = MakeBorder({RectCW(t.boundX0, -50000, 50000, 50000)});
    M2dOffsetterBounded off;
    off.SetInputBorder(&in);
    off.boundary = &bound;
    off.perPointDistances = true;
    ASSERT_TRUE(off.CreateBoundedOffset(0));
    const Box b = BoxOf(*off.result);
    EXPECT_EQ(b.xMin, t.box.xMin);
    EXPECT_EQ(b.yMin, t.box.yMin);
    EXPECT_EQ(b.xMax, t.box.xMax);
    EXPECT_EQ(b.yMax, t.box.yMax);
    const double area = MaterialArea(*off.result);
    EXPECT_GE(area, t.areaMin);
    EXPECT_LE(area, t.areaMax);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedOffsetPerPoint,
    ::testing::Values(
        PerPointCase{"AllGrow", {-2000, -2000, -2000, -2000}, -50000, {-2000, -2000, 12000, 12000}, 14000.0 * 14000,
                     14000.0 * 14000},
        PerPointCase{"AllShrink", {2000, 2000, 2000, 2000}, -50000, {2000, 2000, 8000, 8000}, 6000.0 * 6000,
                     6000.0 * 6000},
        // At a corner between different distances the side that grows more
        // runs on along its neighbour's line, as in a plain offset
        // (M2dOffsetter gives this box and area too).
        PerPointCase{"LeftGrowsMore", {-3000, -1000, -1000, -1000}, -50000, {-3000, -3000, 11000, 13000},
                     171e6, 171e6},
        PerPointCase{"LeftOnTheBound", {-2000, -2000, -2000, -2000}, 0, {0, -2000, 12000, 12000},
                     12000.0 * 14000, 12000.0 * 14000}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
