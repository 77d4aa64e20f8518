/*
 * Checks the integer and floating-point points and the fixed-size vector: arithmetic, ordering,
 * lengths, normalising, angles and the distance to a line segment. Length, angle and segment cases
 * sit in tables, each fed to one parameterised test whose stream operator prints the case name on
 * failure. The tables concentrate on inputs where a plain formula loses its result, such as
 * squares that overflow or angles close to zero.
 */
#include "math/mathcore/MMPoint2d.h"
#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>

namespace
{

struct LengthCase
{
    const char* what;
    double x, y, z;
    double expected;
    // Bound on |length / expected - 1|; not used when the expected length is 0.
    double relTolerance;
};

std::ostream& operator<<(std::ostream& os, LengthCase const& c)
{
    return os << c.what;
}

class PointLengthTest : public ::testing::TestWithParam<LengthCase>
{
};

TEST_P(PointLengthTest, ScaledLengthMatches)
{
    const LengthCase& c = GetParam();
    const MMPoint3d<double> p(c.x, c.y, c.z);
    const double length = p.LengthPrecise();
    // The ratio would be 0/0 here, so a zero length is compared directly.
    if (c.expected == 0.0)
        EXPECT_EQ(length, 0.0) << c.what;
    else
        EXPECT_NEAR(length / c.expected, 1.0, c.relTolerance) << c.what;
}

// Squaring 1e200 overflows a double and squaring 3e-200 gives zero, so these rows pass only if the
// coordinates are scaled before squaring. The rows with x, y or z largest let each axis supply the
// dominant coordinate, negative ones included.
INSTANTIATE_TEST_SUITE_P(
    Points, PointLengthTest,
    ::testing::Values(LengthCase{"3-4-5 triangle", 3, 4, 0, 5, 1e-15},
                      LengthCase{"zero vector", 0, 0, 0, 0, 0},
                      LengthCase{"huge coordinates do not overflow", 1e200, 1e200, 0, 1.4142135623730951e200,
                                 1e-15},
                      LengthCase{"x largest", -7, 2, 1, std::sqrt(54.0), 1e-15},
                      LengthCase{"z largest", 1, 2, -9, std::sqrt(86.0), 1e-15},
                      LengthCase{"y largest", 1, -9, 2, std::sqrt(86.0), 1e-15},
                      LengthCase{"tiny coordinates do not underflow", 3e-200, 4e-200, 0, 5e-200, 1e-15},
                      LengthCase{"only z", 0, 0, -2, 2, 0}, LengthCase{"only y", 0, 5, 0, 5, 0}));

TEST(Points, IntegerPointLengthAndArithmetic)
{
    const MMPoint3dIntegerTypes<long> a(30000, 40000, 0);
    const MMPoint3dIntegerTypes<long> b(1, 2, 3);
    // The squares add up to 2.5e9, more than a 32-bit long holds, yet the length must come out as
    // 50000.
    EXPECT_DOUBLE_EQ(a.LengthPrecise(), 50000.0);
    EXPECT_EQ(a + b, MMPoint3dIntegerTypes<long>(30001, 40002, 3));
    EXPECT_EQ(a - b, MMPoint3dIntegerTypes<long>(29999, 39998, -3));
    EXPECT_EQ(b * 2L, MMPoint3dIntegerTypes<long>(2, 4, 6));
    EXPECT_EQ(a.Dot(b), 110000L);
    EXPECT_EQ(MMPoint3dIntegerTypes<long>(1, 0, 0).Cross({0, 1, 0}), MMPoint3dIntegerTypes<long>(0, 0, 1));
    EXPECT_EQ(b.Data()[2], 3L);
    // Ordered by x, then y, then z.
    using I = MMPoint3dIntegerTypes<long>;
    EXPECT_TRUE(I(1, 9, 9) < I(2, 0, 0));
    EXPECT_TRUE(I(1, 2, 9) < I(1, 3, 0));
    EXPECT_FALSE(I(1, 3, 0) < I(1, 2, 9));
    EXPECT_TRUE(I(1, 2, 3) < I(1, 2, 4));
    EXPECT_FALSE(I(1, 2, 4) < I(1, 2, 3));
    // A point is not less than itself, as ordered containers require of their comparison.
    EXPECT_FALSE(I(1, 2, 3) < I(1, 2, 3));
}

TEST(Points, NormaliseRefusesZeroAndKeepsDirection)
{
    MMPoint3d<double> zero;
    EXPECT_FALSE(zero.Normalise());
    EXPECT_EQ(zero, MMPoint3d<double>(0, 0, 0));

    MMPoint3d<double> down(0, 0, -2);
    EXPECT_TRUE(down.Normalise());
    EXPECT_EQ(down, MMPoint3d<double>(0, 0, -1));

    MMPoint3d<double> nan(std::nan(""), 1, 1);
    EXPECT_FALSE(nan.Normalise());
    // A refused point keeps its coordinates. Only y is checked because NaN never compares equal to
    // itself.
    EXPECT_EQ(nan.y, 1.0);

    MMPoint3d<float> f(3.0f, 0.0f, 4.0f);
    EXPECT_TRUE(f.Normalise());
    EXPECT_FLOAT_EQ(f.x, 0.6f);
    EXPECT_FLOAT_EQ(f.z, 0.8f);
    MMPoint3d<float> fz;
    EXPECT_FALSE(fz.Normalise());

    // The squares overflow, so normalising has to scale first; afterwards the plain Length is
    // enough.
    MMPoint3d<double> huge(1e300, 1e300, 1e300);
    EXPECT_TRUE(huge.Normalise());
    EXPECT_NEAR(huge.Length(), 1.0, 1e-15);
}

struct AngleCase
{
    const char* what;
    MMPoint3d<double> a, b;
    double expected;
    double tolerance;
};

std::ostream& operator<<(std::ostream& os, AngleCase const& c)
{
    return os << c.what;
}

class PointAngleTest : public ::testing::TestWithParam<AngleCase>
{
};

TEST_P(PointAngleTest, AngleMatches)
{
    const AngleCase& c = GetParam();
    EXPECT_NEAR(c.a.Angle(c.b), c.expected, c.tolerance) << c.what;
}

// For the nearly parallel pair the cosine is 1 - 5e-21, which rounds to 1, so acos would return 0;
// the bound of 1e-22 demands the small angle itself. Near pi neighbouring doubles are about 4e-16
// apart, which is why 1e-15 is the bound there.
INSTANTIATE_TEST_SUITE_P(
    Points, PointAngleTest,
    ::testing::Values(AngleCase{"opposite", {1, 0, 0}, {-1, 0, 0}, std::numbers::pi, 0},
                      AngleCase{"parallel of other length", {1, 0, 0}, {2, 0, 0}, 0, 0},
                      AngleCase{"perpendicular", {1, 0, 0}, {0, 3, 0}, std::numbers::pi / 2, 1e-15},
                      // acos of the dot product loses everything here; the half-angle form does not.
                      AngleCase{"nearly parallel", {1, 0, 0}, {1, 1e-10, 0}, 1e-10, 1e-22},
                      AngleCase{
                          "nearly opposite", {1, 0, 0}, {-1, 1e-10, 0}, std::numbers::pi - 1e-10, 1e-15},
                      AngleCase{"45 degrees", {1, 0, 0}, {5, 5, 0}, std::numbers::pi / 4, 1e-15}));

// A zero vector has no direction; NaN must come out whichever operand is zero.
TEST(Points, AngleWithZeroVectorIsNotANumber)
{
    EXPECT_TRUE(std::isnan(MMPoint3d<double>(0, 0, 0).Angle({1, 0, 0})));
    EXPECT_TRUE(std::isnan(MMPoint3d<double>(1, 0, 0).Angle({0, 0, 0})));
}

struct SegmentCase
{
    const char* what;
    MMPoint3d<double> p, a, b;
    double expected;
    // True only when the perpendicular foot falls strictly outside the segment and an end point is
    // nearest.
    bool atEnd;
};

std::ostream& operator<<(std::ostream& os, SegmentCase const& c)
{
    return os << c.what;
}

class PointSegmentTest : public ::testing::TestWithParam<SegmentCase>
{
};

TEST_P(PointSegmentTest, DistanceAndEndFlag)
{
    const SegmentCase& c = GetParam();
    // Starts at the wrong answer, so a call that leaves the flag unwritten fails.
    bool atEnd = !c.atEnd;
    EXPECT_NEAR(c.p.DistanceToLineSegment(c.a, c.b, atEnd), c.expected, 1e-15) << c.what;
    EXPECT_EQ(atEnd, c.atEnd) << c.what;
}

// Past the far end the distance runs to the end point: (5,1,0) to (2,0,0) is sqrt(9 + 1). An
// offset of 1e-5 has the square 1e-10, below 2^-26 (about 1.5e-8), and is returned as 0.
INSTANTIATE_TEST_SUITE_P(
    Points, PointSegmentTest,
    ::testing::Values(
        SegmentCase{"beyond the far end", {5, 1, 0}, {0, 0, 0}, {2, 0, 0}, std::sqrt(10.0), true},
        SegmentCase{"before the start", {-3, 4, 0}, {0, 0, 0}, {2, 0, 0}, 5, true},
        SegmentCase{"tiny offset counts as on the segment", {1, 1e-5, 0}, {0, 0, 0}, {2, 0, 0}, 0, false},
        SegmentCase{"perpendicular foot inside", {1, 3, 4}, {0, 0, 0}, {2, 0, 0}, 5, false},
        // Feet on the end points themselves are no end hits.
        SegmentCase{"foot on the start", {0, 3, 0}, {0, 0, 0}, {2, 0, 0}, 3, false},
        SegmentCase{"foot on the far end", {2, 0, 4}, {0, 0, 0}, {2, 0, 0}, 4, false},
        // A squared offset of exactly 2^-26 is not below the bound: the offset 2^-13 stays.
        SegmentCase{"offset at the bound", {1, 0x1p-13, 0}, {0, 0, 0}, {2, 0, 0}, 0x1p-13, false},
        // A zero-length segment has no end test: the whole distance counts as perpendicular.
        SegmentCase{"degenerate segment", {0, 3, 4}, {1, 1, 1}, {1, 1, 1}, std::sqrt(1 + 4 + 9.0), false}));

TEST(Points, FloatingArithmeticAndConversion)
{
    const MMPoint3d<double> a(1, 2, 3);
    EXPECT_EQ(a / 2.0, MMPoint3d<double>(0.5, 1, 1.5));
    EXPECT_EQ(2.0 * a, MMPoint3d<double>(2, 4, 6));
    EXPECT_EQ(-a, MMPoint3d<double>(-1, -2, -3));
    // (2*1 - 3*0, 3*0 - 1*1, 1*0 - 2*0) = (2, -1, 0).
    EXPECT_EQ(a.Cross({0, 0, 1}), MMPoint3d<double>(2, -1, 0));
    const MMPoint3d<float> f(a);
    EXPECT_EQ(f, MMPoint3d<float>(1, 2, 3));
    EXPECT_TRUE(MMPoint3d<double>(1, 2, 3) < MMPoint3d<double>(1, 2, 4));
    MMPoint3d<double> b = a;
    // Gives (2, 3, 4); the index then replaces x alone, and a keeps its values because b is a
    // copy.
    b += {1, 1, 1};
    b[0] = 7;
    EXPECT_EQ(b, MMPoint3d<double>(7, 3, 4));
}

TEST(Points, TwoDimensionalPoint)
{
    MMPoint2d<double> p(3, 4);
    EXPECT_DOUBLE_EQ(p.LengthPrecise(), 5.0);
    // In two dimensions the cross product is a single number: 3*0 - 4*1 = -4.
    EXPECT_EQ(p.Cross({1, 0}), -4.0);
    EXPECT_TRUE(p.Normalise());
    EXPECT_DOUBLE_EQ(p.x, 0.6);
    MMPoint2d<double> z;
    EXPECT_FALSE(z.Normalise());
    EXPECT_EQ(MMPoint2d<long>(1, 2) + MMPoint2d<long>(3, 4), MMPoint2d<long>(4, 6));
}

TEST(Points, FixedSizeVector)
{
    using Vector3 = MMVector<double, 3>;
    const Vector3 a(1, 2, 2);
    EXPECT_DOUBLE_EQ(a.Length(), 3.0);
    EXPECT_EQ(a + a, Vector3(2, 4, 4));
    EXPECT_EQ((a - a).Dot(a), 0.0);
    const double raw[3] = {4, 5, 6};
    EXPECT_EQ(Vector3(raw)[2], 6.0);
}

} // namespace
