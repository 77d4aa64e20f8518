/*
 * Checks how view ports are limited when they are created and how they compare. Absolute and
 * normalized ones come from separate creation functions with different limits, and comparison then
 * works on the limited values together with the kind. Expected values are compared exactly,
 * without a tolerance.
 */
#include "rendering/utilities/ViewPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace TrevSDK::Rendering
{
namespace
{

// The two flags are not opposites: a normalized view port whose width has become zero reports
// false for both.
struct Expected
{
    double left, bottom, width, height;
    bool absolute, normalized;
};

void ExpectViewPort(ViewPort const& v, Expected const& e)
{
    EXPECT_EQ(v.GetLeft(), e.left);
    EXPECT_EQ(v.GetBottom(), e.bottom);
    EXPECT_EQ(v.GetWidth(), e.width);
    EXPECT_EQ(v.GetHeight(), e.height);
    EXPECT_EQ(v.IsAbsolute(), e.absolute);
    EXPECT_EQ(v.IsNormalized(), e.normalized);
}

// An absolute view port has its position raised to at least 0 and its size to at least 1, with no
// upper limit. A normalized one must end inside the target: at left 0.75 a wanted width of 0.5 is
// cut to 0.25. NaN becomes 0.
TEST(ViewPortTest, CreationClampsAsEachKindRequires)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        char const* what;
        ViewPort viewPort;
        Expected expected;
    };
    Case const cases[] = {
        {"default", ViewPort(), {0, 0, 1, 1, false, true}},
        {"absolute below limits", ViewPort::CreateAbsoluteViewPort(-5, 3, 0, 0.5), {0, 3, 1, 1, true, false}},
        {"absolute has no upper limit", ViewPort::CreateAbsoluteViewPort(10, 20, 5000, 3000),
         {10, 20, 5000, 3000, true, false}},
        {"normalized limited to the target", ViewPort::CreateNormalizedViewPort(0.75, 0.5, 0.5, 2),
         {0.75, 0.5, 0.25, 0.5, false, true}},
        {"normalized NaN and negatives", ViewPort::CreateNormalizedViewPort(nan, -1, nan, 0.5),
         {0, 0, 0, 0.5, false, false}},
        {"normalized at the right edge", ViewPort::CreateNormalizedViewPort(1, 0, 1, 1), {1, 0, 0, 1, false, false}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectViewPort(c.viewPort, c.expected);
    }
    // Normalized values are kept negated, zeros included.
    ViewPort const whole = ViewPort::CreateNormalizedViewPort(0, 0, 1, 1);
    EXPECT_EQ(whole, ViewPort());
}

TEST(ViewPortTest, ComparisonUsesMagnitudesAndKind)
{
    // At left 1 nothing of the target remains, so the wanted width 1 is cut to 0 and this equals
    // the next view port.
    ViewPort const a = ViewPort::CreateNormalizedViewPort(1, 0, 1, 1);
    ViewPort const b = ViewPort::CreateNormalizedViewPort(1, 0, 0, 1);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);

    ViewPort const absolute = ViewPort::CreateAbsoluteViewPort(0, 0, 1, 1);
    ViewPort const normalized = ViewPort::CreateNormalizedViewPort(0, 0, 1, 1);
    EXPECT_FALSE(absolute == normalized);
    EXPECT_TRUE(absolute != normalized);
    // The kind is compared before the numbers: normalized sorts before absolute although the
    // magnitudes are the same.
    EXPECT_TRUE(normalized < absolute);
    EXPECT_FALSE(absolute < normalized);

    // Same kind: left, then bottom, then width, then height.
    ViewPort const p = ViewPort::CreateAbsoluteViewPort(1, 9, 9, 9);
    // The zero width and height are raised to 1 on creation, but the left values 1 and 2 already
    // decide the order.
    ViewPort const q = ViewPort::CreateAbsoluteViewPort(2, 0, 0, 0);
    EXPECT_TRUE(p < q);
    EXPECT_FALSE(q < p);
    EXPECT_TRUE(ViewPort::CreateNormalizedViewPort(0, 0, 0.5, 0.25) < ViewPort::CreateNormalizedViewPort(0, 0, 0.5, 0.5));
    EXPECT_FALSE(ViewPort() < ViewPort());
}

// Each case differs from the base in one magnitude, so a comparison that overlooked that field
// would find the two equal.
TEST(ViewPortTest, EqualityNeedsEveryMagnitude)
{
    ViewPort const base = ViewPort::CreateAbsoluteViewPort(10, 20, 30, 40);
    struct Case
    {
        char const* what;
        ViewPort other;
        bool lessThanBase;
    } const cases[] = {
        {"left", ViewPort::CreateAbsoluteViewPort(11, 20, 30, 40), false},
        {"bottom", ViewPort::CreateAbsoluteViewPort(10, 19, 30, 40), true},
        {"width", ViewPort::CreateAbsoluteViewPort(10, 20, 29, 40), true},
        {"height", ViewPort::CreateAbsoluteViewPort(10, 20, 30, 41), false},
    };
    for (Case const& c : cases)
    {
        EXPECT_FALSE(base == c.other) << c.what;
        EXPECT_TRUE(base != c.other) << c.what;
        EXPECT_EQ(c.other < base, c.lessThanBase) << c.what;
        // Two unequal view ports of the same kind must be ordered in exactly one direction.
        EXPECT_EQ(base < c.other, !c.lessThanBase) << c.what;
    }
}

} // namespace
} // namespace TrevSDK::Rendering
