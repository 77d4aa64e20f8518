#include <gtest/gtest.h>

#include <cmath>

#include "BooleanTestHelpers.h"
#include "math/mathcore/MMArc.h"
#include "slices/boolean/M2dPointOffsets.h"

using namespace booltest;

namespace
{
// Runs the per-point steps on one contour and returns the record of point `index`.
struct CornerRun
{
    MLongBorder border;
    M2dOffsetContourHandler h;
    MLongBorderContour* c = nullptr;

    CornerRun(const Poly& pts, bool closed, long d, std::vector<long> perPoint = {})
    {
        c = AddContour(border, pts, closed);
        if (!perPoint.empty())
        {
            MLongBorderPoint* p = c->GetFirstPoint();
            for (long v : perPoint)
            {
                p->data = reinterpret_cast<void*>(intptr_t(v));
                p = p->next;
            }
            h.perPointDistances = true;
        }
        h.contour = c;
        h.distance = d;
    }
    void Compute()
    {
        h.AllocateSinglePointOffsets();
        h.CalculateInitialOffsets();
        h.CalculateInvertedFlags();
        h.ReplaceInvertedEdgesByComplexInsideOffsets();
    }
    MLongBorderPoint* Point(int index)
    {
        MLongBorderPoint* p = c->GetFirstPoint();
        for (int i = 0; i < index; ++i)
            p = p->next;
        return p;
    }
    const M2dSinglePointOffset& Rec(int index) { return *h.RecordOf(Point(index)); }
    Pt Pos(int index, uint32_t k) { return {h.X(Rec(index), k), h.Y(Rec(index), k)}; }
};

const long S = 100000, D = 1000;

TEST(PointOffsets, GrownSquareCornerIsMitreOnDiagonal)
{
    CornerRun r(RectCW(0, 0, S, S), true, -D);
    r.Compute();
    const M2dSinglePointOffset& rec = r.Rec(1); // corner (0, S)
    EXPECT_EQ(rec.kind, 2);
    ASSERT_EQ(rec.numOffsets, 1u);
    EXPECT_EQ(r.Pos(1, 0).x, -D);
    EXPECT_EQ(r.Pos(1, 0).y, S + D);
}

TEST(PointOffsets, RoundedCornerArc)
{
    const long tol = 10;
    CornerRun r(RectCW(0, 0, S, S), true, -D);
    r.h.pointOffsetter.SetRounded(true, tol);
    r.Compute();
    const M2dSinglePointOffset& rec = r.Rec(1);
    EXPECT_EQ(rec.kind, 2);
    const unsigned long n = NumEdgesForTolerance(M_PI / 2, -D, tol);
    ASSERT_EQ(rec.numOffsets, n + 1);
    EXPECT_EQ(r.Pos(1, 0).x, -D);
    EXPECT_EQ(r.Pos(1, 0).y, S);
    EXPECT_EQ(r.Pos(1, rec.numOffsets - 1).x, 0);
    EXPECT_EQ(r.Pos(1, rec.numOffsets - 1).y, S + D);
    for (uint32_t k = 0; k < rec.numOffsets; ++k)
        EXPECT_NEAR(std::hypot(double(r.Pos(1, k).x), double(r.Pos(1, k).y - S)), double(D), 1.5);
}

TEST(PointOffsets, LargeRadiusFineToleranceIsNotCappedAt127)
{
    const long d = 2000000; // 200 mm
    CornerRun r(RectCW(0, 0, 10 * d, 10 * d), true, -d);
    r.h.pointOffsetter.SetRounded(true, 1);
    r.Compute();
    EXPECT_GT(r.Rec(1).numOffsets, 127u);
    EXPECT_EQ(r.Rec(1).numOffsets, NumEdgesForTolerance(M_PI / 2, d, 1) + 1);
}

TEST(PointOffsets, SpikeGetsBevel)
{
    // A 30 degree spike at the origin of a clockwise contour.
    const double a = 15 * M_PI / 180;
    const long L = 100000;
    Poly spike = {{long(-L * std::cos(a)), long(-L * std::sin(a))},
                  {0, 0},
                  {long(-L * std::cos(a)), long(L * std::sin(a))}};
    // Orientation: make the spike tip a right turn (convex for clockwise material).
    std::swap(spike[0], spike[2]);
    CornerRun r(spike, true, -D);
    r.Compute();
    const M2dSinglePointOffset& rec = r.Rec(1);
    EXPECT_EQ(rec.kind, 3);
    ASSERT_EQ(rec.numOffsets, 2u);
    const Pt m{(r.Pos(1, 0).x + r.Pos(1, 1).x) / 2, (r.Pos(1, 0).y + r.Pos(1, 1).y) / 2};
    EXPECT_NEAR(std::hypot(double(m.x), double(m.y)), 2.0 * D, 2.0);

    M2dOffsetPointOffsetter o;
    o.SetMaxDistanceFraction(1.0);
    EXPECT_DOUBLE_EQ(o.maxDistanceFraction, 1.1);
    EXPECT_DOUBLE_EQ(o.maxSharpAngle, 2 * M_PI - 2 * std::asin(1 / 1.1));
}

TEST(PointOffsets, CornerKindsByAngle)
{
    struct Row
    {
        const char* what;
        Poly pts;
        long d;
        uint8_t kind;
        uint32_t n;
    } rows[] = {
        {"almost straight", {{0, 0}, {0, 100000}, {1, 200000}, {100000, 0}}, D, 1, 1},
        {"45 degree spike shrunk", {{0, 0}, {100000, 100000}, {100000, 0}}, D, 4, 3},
        {"right angle shrunk", RectCW(0, 0, S, S), D, 0, 1},
    };
    for (Row& row : rows)
    {
        CornerRun r(row.pts, true, row.d);
        r.Compute();
        EXPECT_EQ(r.Rec(1).kind, row.kind) << row.what;
        EXPECT_EQ(r.Rec(1).numOffsets, row.n) << row.what;
    }
}

TEST(PointOffsets, ComplexInsideMiddleIsTheCorner)
{
    CornerRun r({{0, 0}, {100000, 100000}, {100000, 0}}, true, D);
    r.Compute();
    EXPECT_EQ(r.Pos(1, 1).x, 100000);
    EXPECT_EQ(r.Pos(1, 1).y, 100000);
}

TEST(PointOffsets, TwoDistancesGiveFivePositions)
{
    CornerRun r(RectCW(0, 0, S, S), true, 0, {D, 2 * D, D, D});
    r.Compute();
    const M2dSinglePointOffset& rec = r.Rec(1); // in: distance D, out: 2D
    ASSERT_EQ(rec.numOffsets, 5u);
    // P + dp n_in; P + |dp| e_in; P; P - |d| e_out; P + d n_out
    EXPECT_EQ(r.Pos(1, 0).x, D);
    EXPECT_EQ(r.Pos(1, 0).y, S);
    EXPECT_EQ(r.Pos(1, 1).x, 0);
    EXPECT_EQ(r.Pos(1, 1).y, S + D);
    EXPECT_EQ(r.Pos(1, 2).x, 0);
    EXPECT_EQ(r.Pos(1, 2).y, S);
    EXPECT_EQ(r.Pos(1, 3).x, -2 * D);
    EXPECT_EQ(r.Pos(1, 3).y, S);
    EXPECT_EQ(r.Pos(1, 4).x, 0);
    EXPECT_EQ(r.Pos(1, 4).y, S - 2 * D);
}

TEST(PointOffsets, OpenContourEnds)
{
    CornerRun r({{0, 0}, {S, 0}, {S, S}}, false, D);
    r.Compute();
    ASSERT_EQ(r.Rec(0).numOffsets, 1u);
    EXPECT_EQ(r.Pos(0, 0).x, 0);
    EXPECT_EQ(r.Pos(0, 0).y, -D);
    ASSERT_EQ(r.Rec(2).numOffsets, 1u);
    EXPECT_EQ(r.Pos(2, 0).x, S + D);
    EXPECT_EQ(r.Pos(2, 0).y, S);
}

TEST(PointOffsets, NeedleTipRemovedOnlyForPositiveDistance)
{
    for (long d : {D, -D})
    {
        MLongBorder b;
        MLongBorderContour* c = AddContour(b, {{0, 0}, {0, S}, {S, S}, {2 * S, S}, {S, S}, {S, 0}});
        M2dOffsetContourHandler h;
        h.contour = c;
        h.SimplifyMode1(d, true);
        // The tip goes, and with it the repeated point it leaves behind.
        EXPECT_EQ(c->GetNumPoints(), d > 0 ? 4u : 6u) << d;
    }
}

TEST(PointOffsets, SimplifyMode3)
{
    struct Row
    {
        long tol;
        size_t count;
    } rows[] = {{0, 6}, {-5, 6}, {10, 5}};
    for (const Row& row : rows)
    {
        MLongBorder b;
        MLongBorderContour* c =
            AddContour(b, {{0, 0}, {0, S}, {S / 3, S + 3}, {2 * S / 3, S - 2}, {S, S}, {S, 0}});
        M2dOffsetContourHandler h;
        h.contour = c;
        h.SimplifyMode3(row.tol);
        EXPECT_EQ(c->GetNumPoints(), row.count) << row.tol;
    }
}

TEST(PointOffsets, ConvertWithoutKeptInfo)
{
    CornerRun r(RectCW(0, 0, S, S), true, -D);
    MLongBorderPoint* p = r.c->GetFirstPoint();
    for (int i = 0; i < 4; ++i, p = p->next)
        p->data = reinterpret_cast<void*>(intptr_t(100 + i));
    r.h.pointOffsetter.SetRounded(true, 50);
    r.h.keepInfo = 0;
    r.Compute();
    const uint32_t n = r.Rec(1).numOffsets;
    r.h.ConvertToOffsettedContour();
    EXPECT_EQ(r.c->GetNumPoints(), 4 * n);
    MLongBorderPoint* q = r.c->GetFirstPoint()->next; // the moved point of corner 1 ... after corner 0's run
    for (uint32_t i = 1; i < n; ++i)
        q = q->next;
    // q is the moved point of corner 1.
    EXPECT_EQ(reinterpret_cast<intptr_t>(q->data), 1);
    for (uint32_t i = 1; i + 1 < n; ++i)
    {
        q = q->next;
        EXPECT_EQ(q->data, nullptr);
    }
    EXPECT_EQ(reinterpret_cast<intptr_t>(q->next->data), 101);
}

// Only the edges whose start carries a non-zero value move: each corner keeps its point or
// is replaced by its run of positions, and the run goes after the point, in its place or before it
// depending on which of the corner's two edges move.
TEST(PointOffsets, ConvertMarkedOnlyMovesTheMarkedEdgesOnly)
{
    struct Expected
    {
        long x, y;
        intptr_t data; // -1: the empty info
        int64_t value;
    };
    for (const int keepInfo : {1, 0})
    {
        CornerRun r(RectCW(0, 0, S, S), true, -D);
        // Corner 0: neither edge moves; 1: only the outgoing one; 2: both; 3: only the incoming one.
        const int64_t values[4] = {0, 1, 1, 0};
        MLongBorderPoint* p = r.c->GetFirstPoint();
        for (int i = 0; i < 4; ++i, p = p->next)
        {
            p->data = reinterpret_cast<void*>(intptr_t(100 + i));
            p->value = values[i];
        }
        r.h.pointOffsetter.SetRounded(true, 50);
        r.h.keepInfo = keepInfo;
        r.h.markedOnly = true;
        r.Compute();
        const uint32_t n = r.Rec(1).numOffsets;
        ASSERT_GT(n, 2u);
        std::vector<Pt> positions[4];
        for (int i = 0; i < 4; ++i)
            for (uint32_t k = 0; k < r.Rec(i).numOffsets; ++k)
                positions[i].push_back(r.Pos(i, k));
        r.h.ConvertToOffsettedContour();

        // The inserted points' info: the corner's own, or empty without kept info; a converted
        // point first takes the corner's own info, or 1 without kept info.
        auto inserted = [&](int corner) { return keepInfo ? intptr_t(100 + corner) : intptr_t(-1); };
        auto converted = [&](int corner) { return keepInfo ? intptr_t(100 + corner) : intptr_t(1); };
        std::vector<Expected> expected;
        expected.push_back({0, 0, 100, 0});
        expected.push_back({0, S, converted(1), 1});
        for (uint32_t k = 0; k < n; ++k)
            expected.push_back({positions[1][k].x, positions[1][k].y, k + 1 == n ? 101 : inserted(1), 1});
        for (uint32_t k = 0; k < n; ++k)
        {
            intptr_t data = k == 0 ? converted(2) : inserted(2);
            if (k + 1 == n)
                data = 102;
            expected.push_back({positions[2][k].x, positions[2][k].y, data, 1});
        }
        for (uint32_t k = 0; k < n; ++k)
            expected.push_back({positions[3][k].x, positions[3][k].y, inserted(3), 0});
        expected.push_back({S, 0, 103, 0});

        ASSERT_EQ(r.c->GetNumPoints(), expected.size()) << "keepInfo " << keepInfo;
        MLongBorderPoint* q = r.c->GetFirstPoint();
        for (size_t i = 0; i < expected.size(); ++i, q = q->next)
        {
            const Expected& e = expected[i];
            const intptr_t data = q->data ? reinterpret_cast<intptr_t>(q->data) : -1;
            EXPECT_EQ(q->x, e.x) << "keepInfo " << keepInfo << ", point " << i;
            EXPECT_EQ(q->y, e.y) << "keepInfo " << keepInfo << ", point " << i;
            EXPECT_EQ(data, e.data) << "keepInfo " << keepInfo << ", point " << i;
            EXPECT_EQ(q->value, e.value) << "keepInfo " << keepInfo << ", point " << i;
        }
    }
}

// An open contour's last point is offset along its incoming edge by that edge's distance, the
// distance of the point before it.
TEST(PointOffsets, AnOpenEndTakesTheIncomingEdgesDistance)
{
    CornerRun r({{0, 0}, {10000, 0}}, false, 0, {1000, 3000});
    r.Compute();
    ASSERT_EQ(r.Rec(1).numOffsets, 1u);
    EXPECT_EQ(r.Pos(0, 0).x, 0);
    EXPECT_EQ(r.Pos(0, 0).y, -1000);
    EXPECT_EQ(r.Pos(1, 0).x, 10000);
    EXPECT_EQ(r.Pos(1, 0).y, -1000);
}

// Offset lines of two distances that meet far beyond the 32-bit range give a clamped position.
TEST(PointOffsets, TwoDistanceMeetingIsClamped)
{
    MLongBorder b;
    MLongBorderContour* c = AddContour(b, {{0, 0}, {1000, 0}, {1001000, 1}});
    M2dOffsetPointOffsetter o;
    long x = 0, y = 0;
    ASSERT_TRUE(o.OFFSET_POINT(c->GetFirstPoint()->next, x, y, 1000L, 11000L));
    EXPECT_EQ(x, 2147483632L);
    EXPECT_EQ(y, -1000);
}

TEST(PointOffsets, NumEdgesForTolerance)
{
    EXPECT_EQ(NumEdgesForTolerance(1.0, 0, 5), 1u);
    EXPECT_EQ(NumEdgesForTolerance(1.0, 10, 25), 1u);
    EXPECT_EQ(NumEdgesForTolerance(M_PI / 2, -1000, 10),
              (unsigned long)std::ceil((M_PI / 2) / (2 * std::acos(990.0 / 1000.0))));
}
} // namespace
