// Corners a hair either side of the corner-angle thresholds get the kind the
// acos of their angle calls for, and border point storage survives removal,
// reuse, copies and clearing.

#include <gtest/gtest.h>

#include <cmath>

#include "BooleanTestHelpers.h"
#include "slices/boolean/M2dPointOffsets.h"

using namespace booltest;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Kind expected for a corner of equal distances on both edges, from the angle.
int ExpectedKind(double al, const M2dOffsetPointOffsetter& o)
{
    if (al > o.maxSharpAngle)
        return 3;
    if (al > kPi + o.straightTolerance)
        return 2;
    if (al > kPi - o.straightTolerance)
        return 1;
    if (al > o.sharpInsideAngle)
        return 0;
    return 4;
}

TEST(CornerAngle, KindsNearThresholdsFollowTheAngle)
{
    const M2dOffsetPointOffsetter defaults;
    const double thresholds[] = {defaults.sharpInsideAngle, kPi - defaults.straightTolerance,
                                 kPi + defaults.straightTolerance, defaults.maxSharpAngle};
    const double L = 1.0e8; // long arms: angles resolve to about 1e-8
    int checked = 0;
    for (double t : thresholds)
        for (int j = -40; j <= 40; ++j)
            for (long d : {-1000L, 1000L})
            {
                // The corner's material angle (clockwise material on the right) is a.
                const double a = t + j * 2.5e-9;
                const Poly pts = {{long(L * std::cos(a)), long(L * std::sin(a))}, {0, 0}, {long(L), 0}};
                MLongBorder border;
                MLongBorderContour* c = AddContour(border, pts);
                M2dOffsetContourHandler h;
                h.contour = c;
                h.distance = d;
                MLongBorderPoint* corner = c->GetFirstPoint()->next;
                double al = M2dSinglePointOffset::_GetAngle(corner);
                if (d < 0)
                {
                    al = 2 * kPi - al;
                    if (al == 2 * kPi && d > 0)
                        al = 0;
                }
                h.AllocateSinglePointOffsets();
                h.CalculateInitialOffsets();
                const M2dSinglePointOffset& rec = *h.RecordOf(corner);
                const int expected = ExpectedKind(al, h.pointOffsetter);
                if (expected == 4 || expected == 0)
                {
                    // Both leave kind 0 or 4 as set; compare by position count.
                    EXPECT_EQ(rec.numOffsets, expected == 4 ? 3u : 1u)
                        << "t=" << t << " j=" << j << " d=" << d;
                }
                else
                    EXPECT_EQ(rec.kind, expected) << "t=" << t << " j=" << j << " d=" << d;
                ++checked;
            }
    EXPECT_EQ(checked, 4 * 81 * 2);
}

TEST(BorderStorage, RemovedPointsAreReusedAndCopiesMatch)
{
    MLongBorderContour c;
    for (long i = 0; i < 5000; ++i)
        c.AppendPoint(i, -i, nullptr);
    // Remove every third point, then insert as many again: the ring stays consistent.
    MLongBorderPoint* p = c.GetFirstPoint();
    for (long i = 0; i < 5000; ++i)
    {
        MLongBorderPoint* n = p->next;
        if (i % 3 == 0)
            c.RemovePoint(p);
        p = n;
    }
    EXPECT_EQ(c.GetNumPoints(), 3333u);
    for (long i = 0; i < 1667; ++i)
    {
        MLongBorderPoint* q = c.InsertBefore(c.GetFirstPoint(), 100000 + i, 7, nullptr);
        EXPECT_EQ(q->value, 0); // reused points come back with default fields
        EXPECT_EQ(q->x, 100000 + i);
    }
    ASSERT_EQ(c.GetNumPoints(), 5000u);
    uint64_t n = 0;
    const MLongBorderPoint* a = c.GetFirstPoint();
    do
    {
        EXPECT_EQ(a->next->prev, a);
        a = a->next;
        ++n;
    } while (a != c.GetFirstPoint() && n <= 5000);
    EXPECT_EQ(n, 5000u);

    c.GetFirstPoint()->value = 42;
    MLongBorderContour copy;
    copy.CopyFrom(c);
    ASSERT_EQ(copy.GetNumPoints(), c.GetNumPoints());
    const MLongBorderPoint* x = c.GetFirstPoint();
    const MLongBorderPoint* y = copy.GetFirstPoint();
    for (uint64_t i = 0; i < c.GetNumPoints(); ++i, x = x->next, y = y->next)
    {
        EXPECT_EQ(x->x, y->x);
        EXPECT_EQ(x->y, y->y);
        EXPECT_EQ(x->value, y->value);
        EXPECT_NE(x, y);
    }
    c.MakeEmpty();
    EXPECT_EQ(c.GetNumPoints(), 0u);
    EXPECT_EQ(c.GetFirstPoint(), nullptr);
    c.AppendPoint(1, 2, nullptr);
    EXPECT_EQ(c.GetFirstPoint()->next, c.GetFirstPoint());
    EXPECT_EQ(copy.GetNumPoints(), 5000u);
}
} // namespace
