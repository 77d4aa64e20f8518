// Offsetting inside a bound: cutting to the bound, which edges move, the
// answers for missing input, the line-halving guards and agreement with
// Clipper on grown regions cut to a bound.

#include <gtest/gtest.h>

#include <cstdint>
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
    MLongBorder cut;
    r.off.intersectionOut = &cut;
    ASSERT_TRUE(r.off.CreateBoundedOffset(-2000));
    int onBound = 0, moving = 0;
    for (const MLongBorderContour* c = cut.GetFirstContour(); c; c = c->GetNextContour())
    {
        const MLongBorderPoint* p = c->GetFirstPoint();
        for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            const bool left = p->x == 0 && p->next->x == 0;
            EXPECT_EQ(p->value, left ? 0 : 1) << p->x << "," << p->y;
            (left ? onBound : moving) += 1;
        }
    }
    EXPECT_EQ(onBound, 1);
    EXPECT_EQ(moving, 3);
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
    ASSERT_TRUE(r.off.CreateBoundedOffset(-1000));
    ASSERT_EQ(cut.GetNumContours(), 1u);
    EXPECT_EQ(cut.GetFirstContour()->GetNumPoints(), t.points);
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
    off.boundary = t.withBound ? &bound : nullptr;
    AddContour(*off.result, RectCW(0, 0, 10, 10)); // a result left from earlier
    EXPECT_EQ(off.CreateBoundedOffset(-100), t.answer);
    EXPECT_EQ(off.result->GetFirstContour(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundedOffsetMissing,
                         ::testing::Values(MissingCase{"NoBound", false, true, false},
                                           MissingCase{"NoInput", true, false, false},
                                           MissingCase{"InputVanishes", true, true, true}),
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
    b.AddBoundaryBorderLines(bound);
    EXPECT_EQ(b.GetLines().GetCount(), 4u);
    b.AddBoundaryBorderLines(bound); // no new point: straight to the backup list
    EXPECT_EQ(b.GetLines().GetCount(), 4u);
    EXPECT_EQ(b.GetBackup().GetCount(), 4u);
    b.CopyLowerIdedLinesToBackupList(2);
    EXPECT_EQ(b.GetBackup().GetCount(), 6u);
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
        const long tol = 100;
        BoundedRun r({in}, {bound});
        r.off.rounded = true;
        r.off.roundingTolerance = tol;
        ASSERT_TRUE(r.off.CreateBoundedOffset(d));

        ClipperLib::ClipperOffset co;
        co.ArcTolerance = double(tol);
        co.AddPath(ToClipperPath(in), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        Paths grown, cut;
        co.Execute(grown, double(-d));
        ClipperLib::Clipper clip;
        clip.AddPaths(grown, ClipperLib::ptSubject, true);
        clip.AddPath(ToClipperPath(bound), ClipperLib::ptClip, true);
        clip.Execute(ClipperLib::ctIntersection, cut, ClipperLib::pftPositive, ClipperLib::pftPositive);
        double ref = 0;
        for (const Path& q : cut)
            ref += ClipperLib::Area(q);
        double perimeter = 0;
        const Path b = ToClipperPath(bound);
        for (const MLongBorderContour* c = r.off.result->GetFirstContour(); c; c = c->GetNextContour())
        {
            const MLongBorderPoint* p = c->GetFirstPoint();
            for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            {
                perimeter += std::hypot(double(p->next->x - p->x), double(p->next->y - p->y));
                EXPECT_NE(ClipperLib::PointInPolygon(ClipperLib::IntPoint(p->x, p->y), b), 0)
                    << "iter " << iter << " leaves the bound at " << p->x << "," << p->y;
            }
        }
        const double ours = MaterialArea(*r.off.result);
        const double slack = (perimeter + 1) * (0.5 * tol + 2);
        worst = std::max(worst, std::fabs(ours - ref) / std::max(ref, 1.0));
        ASSERT_NEAR(ours, ref, slack) << "iter " << iter << " d " << d;
    }
    RecordProperty("worst_relative_area_difference", std::to_string(worst));
    std::printf("bounded offset vs Clipper: worst relative area difference %.3g over 60 cases\n", worst);
}
} // namespace
