/*
 * Exercises the axis-aligned 3D box template, mainly with double coordinates: its empty and
 * infinite states, growth, measures, scaling, containment, nearness to faces, and moving or
 * scaling a box to fit an integer range. Plain tests build their own boxes, mostly through
 * MakeBox. The table-driven ones join a case struct, a stream operator that prints the case's
 * label, and an empty fixture, and their bodies read one row at a time through GetParam. No state
 * passes from one test to another.
 */
#include "math/mathcore/MBoundingBox.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace
{

using Box = MBoundingBox3D<double>;
using V = MMVector<double, 3>;

// Callers give lo no greater than hi on every axis, since the corners go to Set as they are.
Box MakeBox(V lo, V hi)
{
    Box b;
    b.Set(lo, hi);
    return b;
}

TEST(BoundingBox, EmptyAndInfiniteStates)
{
    // An empty box is inverted, with its minimum at DBL_MAX and its maximum at -DBL_MAX, so the
    // first point added becomes both corners. The subtraction for a length overflows to -INFINITY,
    // while diagonal and area come out positive. The maximum length of -1 is the value that marks
    // emptiness.
    Box b;
    EXPECT_EQ(b.GetMin(0), DBL_MAX);
    EXPECT_EQ(b.GetMax(2), -DBL_MAX);
    EXPECT_EQ(b.GetMaximumLength(), -1.0);
    EXPECT_EQ(b.GetCenter(), V(0, 0, 0));
    EXPECT_EQ(b.GetLength(1), -INFINITY);
    EXPECT_EQ(b.GetDiagonalLength(), INFINITY);
    EXPECT_EQ(b.GetArea(), INFINITY);
    EXPECT_FALSE(b.GetHasPoint(V(0, 0, 0)));
    EXPECT_FALSE(b.CheckIntersection(MakeBox(V(-1, -1, -1), V(1, 1, 1))));
    b.SetInfite();
    EXPECT_EQ(b.GetMin(1), -DBL_MAX);
    EXPECT_TRUE(b.GetHasPoint(V(1e300, 0, 0)));
    b.SetDefaults();
    EXPECT_EQ(b.GetMin(1), DBL_MAX);
    EXPECT_EQ(Box::GetDimension(), 3);
    EXPECT_EQ(Box::GetBeginAxisForLoop(), 0);
    EXPECT_EQ(Box::GetEndAxisForLoop(), 3);
}

TEST(BoundingBox, AddingPointsAndUnion)
{
    Box b;
    b.AddPoint(1.0, 2.0, 3.0);
    EXPECT_EQ(b.GetCornerMin(), V(1, 2, 3));
    EXPECT_EQ(b.GetCornerMax(), V(1, 2, 3));
    b.AddPoint(MMPoint3d<double>(-1, 5, 3));
    const double raw[3] = {0, 0, 4};
    b.AddPoint(raw);
    // This point lies inside the box on every axis and changes nothing. The x values 1, -1, 0 and
    // 0.5 give the range -1 to 1.
    b.AddPoint(V(0.5, 2.5, 3.5));
    EXPECT_EQ(b.GetCornerMin(), V(-1, 0, 3));
    EXPECT_EQ(b.GetCornerMax(), V(1, 5, 4));
    const Box before = b;
    // Union with an empty box must leave the corners alone, which the inverted limits allow: no
    // minimum exceeds DBL_MAX.
    b.Union(Box());
    EXPECT_EQ(b.GetCornerMin(), before.GetCornerMin());
    EXPECT_EQ(b.GetCornerMax(), before.GetCornerMax());
    b.Union(MakeBox(V(-5, 1, 1), V(0, 9, 1)));
    EXPECT_EQ(b.GetCornerMin(), V(-5, 0, 1));
    EXPECT_EQ(b.GetCornerMax(), V(1, 9, 4));
    Box c;
    c.Copy(b);
    EXPECT_EQ(c.GetCornerMax(), V(1, 9, 4));
    c.Clear();
    EXPECT_EQ(c.GetMaximumLength(), -1.0);
}

TEST(BoundingBox, Measures)
{
    Box b = MakeBox(V(0, 0, 0), V(1, 2, 2));
    // Extents are 1, 2 and 2, and the tie between y and z goes to the lower axis. The area below
    // is the whole surface: 2 * (1*2 + 2*2 + 1*2) = 16.
    EXPECT_EQ(b.GetMaximumAxis(), 1);
    EXPECT_EQ(b.GetMinimumAxis(), 0);
    EXPECT_EQ(b.GetMaximumLength(), 2.0);
    EXPECT_EQ(b.GetDiagonal(), V(1, 2, 2));
    EXPECT_EQ(b.GetDiagonalLength(), 3.0);
    EXPECT_EQ(b.GetArea(), 16.0);
    EXPECT_EQ(b.GetRange(2), 2.0);
    EXPECT_EQ(b.GetCenter(), V(0.5, 1, 1));
    const Box cube = MakeBox(V(0, 0, 0), V(1, 1, 1));
    EXPECT_EQ(cube.GetMaximumAxis(), 0);
    EXPECT_EQ(cube.GetMinimumAxis(), 0);
    EXPECT_EQ(MakeBox(V(0, 0, 0), V(3, 2, 1)).GetMinimumAxis(), 2);
    EXPECT_EQ(MakeBox(V(0, 0, 0), V(3, 2, 5)).GetMinimumAxis(), 1);
    EXPECT_EQ(MakeBox(V(0, 0, 0), V(1, 1, 5)).GetMaximumAxis(), 2);
    b.SetMin(0, -1);
    b.SetMax(0, 3);
    EXPECT_EQ(b.GetLength(0), 4.0);
}

TEST(BoundingBox, Scaling)
{
    Box b = MakeBox(V(0, 0, 0), V(2, 4, 6));
    // With true the box grows about its centre (1, 2, 3): the half extents 1, 2, 3 double, so x
    // runs from 1 - 2 to 1 + 2. With false, as below, the corners themselves are multiplied, which
    // also moves the box.
    b.Scale(2, true);
    EXPECT_EQ(b.GetCornerMin(), V(-1, -2, -3));
    EXPECT_EQ(b.GetCornerMax(), V(3, 6, 9));
    b = MakeBox(V(1, 1, 1), V(2, 2, 2));
    b.Scale(3, false);
    EXPECT_EQ(b.GetCornerMin(), V(3, 3, 3));
    b.Scale(-1, false);
    EXPECT_EQ(b.GetCornerMin(), V(-3, -3, -3)); // corners swap roles, not sorted
    EXPECT_EQ(b.GetCornerMax(), V(-6, -6, -6));
}

TEST(BoundingBox, IntersectionAndContainment)
{
    const Box a = MakeBox(V(0, 0, 0), V(1, 1, 1));
    // Boxes sharing just a corner intersect, because the limits are inclusive.
    EXPECT_TRUE(a.CheckIntersection(MakeBox(V(1, 1, 1), V(2, 2, 2))));
    EXPECT_FALSE(a.CheckIntersection(MakeBox(V(1.0000001, 0, 0), V(2, 2, 2))));
    EXPECT_FALSE(a.CheckIntersection(MakeBox(V(0, 0, -3), V(1, 1, -0.5))));
    EXPECT_TRUE(a.GetHasPoint(V(1, 0, 0.5)));
    EXPECT_FALSE(a.GetHasPoint(V(1.5, 0, 0.5)));
    // The tolerance widens every face and is inclusive too: 1.5 equals 1 + 0.5. In the next check
    // y = -0.6 falls below -0.5.
    EXPECT_TRUE(a.GetHasPointWithTolerance(V(1.5, 0, 0.5), 0.5));
    EXPECT_FALSE(a.GetHasPointWithTolerance(V(1.5, -0.6, 0.5), 0.5));
}

struct BoundaryCase
{
    const char* what;
    V point;
    double tolerance;
    bool close;
    short axis;
    eBoundingBoxLimitType type;
};

// GoogleTest finds this operator through the argument's namespace and prints the label when a case
// fails, instead of the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, BoundaryCase const& c)
{
    return os << c.what;
}

class BoundingBoxBoundaryTest : public ::testing::TestWithParam<BoundaryCase>
{
};

TEST_P(BoundingBoxBoundaryTest, NearestFace)
{
    const BoundaryCase& c = GetParam();
    const Box b = MakeBox(V(0, 0, 0), V(10, 10, 10));
    // No axis has the number -7, so it shows whether the call wrote its output. A point outside
    // the box leaves it, while a point inside but near no face sets it to 3, one past the last
    // axis.
    short axis = -7;
    eBoundingBoxLimitType type = eBoundingBoxLimitMin;
    EXPECT_EQ(b.GetIsCloseToBoundary(c.point, c.tolerance), c.close);
    EXPECT_EQ(b.GetIsCloseToBoundary(axis, type, c.point, c.tolerance), c.close);
    EXPECT_EQ(axis, c.axis);
    if (c.close)
    {
        EXPECT_EQ(type, c.type);
    }
}

// Order decides between several near faces: at (0.5, 5, 9.5) both x and z are 0.5 from a face, and
// x is reported.
INSTANTIATE_TEST_SUITE_P(
    BoundingBox, BoundingBoxBoundaryTest,
    ::testing::Values(
        BoundaryCase{"near the top", V(5, 5, 9.5), 1, true, 2, eBoundingBoxLimitMax},
        BoundaryCase{"in the middle", V(5, 5, 5), 1, false, 3, eBoundingBoxLimitMin},
        BoundaryCase{"x before z", V(0.5, 5, 9.5), 1, true, 0, eBoundingBoxLimitMin},
        BoundaryCase{"minimum before maximum", V(5, 0.2, 5), 1, true, 1, eBoundingBoxLimitMin},
        BoundaryCase{"exactly at tolerance is not near", V(5, 5, 9), 1, false, 3, eBoundingBoxLimitMin},
        BoundaryCase{"outside leaves outputs", V(5, 5, 11), 5, false, -7, eBoundingBoxLimitMin}));

TEST(BoundingBox, SpecificBoundary)
{
    const Box b = MakeBox(V(0, 0, 0), V(10, 10, 10));
    // Unlike the search over all faces, this check accepts points outside the box and looks at one
    // coordinate: z = 10.5 is 0.5 from the upper face. The x case below passes although y and z
    // are 50.
    EXPECT_TRUE(b.GetIsCloseToSpecificBoundary(2, eBoundingBoxLimitMax, V(5, 5, 10.5), 1));
    EXPECT_FALSE(b.GetIsCloseToSpecificBoundary(2, eBoundingBoxLimitMin, V(5, 5, 10.5), 1));
    EXPECT_TRUE(b.GetIsCloseToSpecificBoundary(0, eBoundingBoxLimitMin, V(-0.5, 50, 50), 1));
    EXPECT_FALSE(b.GetIsCloseToSpecificBoundary(2, eBoundingBoxLimitMax, V(5, 5, 9), 1)); // exactly at tolerance
}

TEST(BoundingBox, LongRange)
{
    // True means the box fits. Each corner coordinate is held against the limit, not the extent,
    // which here is twice the limit.
    EXPECT_TRUE(MakeBox(V(-619925130, 0, 0), V(619925130, 0, 0)).CheckLongOverflow());
    EXPECT_FALSE(MakeBox(V(0, 0, 0), V(0, 619925130.5, 0)).CheckLongOverflow());
    EXPECT_FALSE(MakeBox(V(0, 0, -619925130.5), V(0, 0, 0)).CheckLongOverflow());
    // 24 L^2 must stay below the largest signed 64-bit integer, 24 (L + 2)^2 not.
    const double l = MBoundingBoxND<double, 3>::kLongLimit;
    EXPECT_LT(24.0L * l * l, 9223372036854775807.0L);
    EXPECT_GT(24.0L * (l + 2) * (l + 2), 9223372036854775807.0L);
}

struct ScaleCase
{
    const char* what;
    V lo, hi;
    double scale, limit, expected;
};

std::ostream& operator<<(std::ostream& os, ScaleCase const& c)
{
    return os << c.what;
}

class BoundingBoxScaleTest : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P(BoundingBoxScaleTest, LargestFittingScale)
{
    const ScaleCase& c = GetParam();
    EXPECT_DOUBLE_EQ(MakeBox(c.lo, c.hi).CheckLongOverflow(c.scale, c.limit), c.expected);
}

// The scale drops in steps of 1000, so the result need not be the largest that fits. For 1e6 at
// scale 10000 the product 1e10 is too big, and one step gives 10, though 100 would fit as well.
// For 1e8 the first step still leaves 1e9, so a second gives 0.01. A hundred steps from 1 give
// 1e-300.
INSTANTIATE_TEST_SUITE_P(
    BoundingBox, BoundingBoxScaleTest,
    ::testing::Values(ScaleCase{"one division each", V(-1e5, 0, 0), V(1e6, 0, 0), 10000, 619925130, 10},
                      ScaleCase{"two divisions", V(0, 0, 0), V(1e8, 0, 0), 10000, 619925130, 0.01},
                      ScaleCase{"fits", V(0, 0, 0), V(100, 100, 100), 10000, 619925130, 10000},
                      ScaleCase{"infinite value stops after 100 steps", V(0, 0, 0), V(INFINITY, 0, 0), 1, 1,
                                1e-300}));

struct FitCase
{
    const char* what;
    V lo, hi;
    double scaleIn;
    bool result;
    MMPoint3d<double> shift;
    double scaleOut;
};

std::ostream& operator<<(std::ostream& os, FitCase const& c)
{
    return os << c.what;
}

class BoundingBoxFitTest : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(BoundingBoxFitTest, ShiftOrScale)
{
    const FitCase& c = GetParam();
    MBoundingBox3DDouble b;
    b.Set(c.lo, c.hi);
    // Starting values that no case expects prove that both outputs are written, even when the
    // result is false.
    MMPoint3d<double> shift(9, 9, 9);
    double scaleOut = -1;
    EXPECT_EQ(b.FitInLong(shift, scaleOut, c.scaleIn), c.result);
    EXPECT_EQ(shift, c.shift);
    EXPECT_DOUBLE_EQ(scaleOut, c.scaleOut);
}

// True means that something had to change. At 70010 * 10000 the coordinates pass the limit but the
// extent 10 * 10000 does not, so the box is moved by its negated, rounded centre and keeps its
// scale. An extent of 140000 * 10000 is too large itself, so the scale drops to 10 and the shift
// stays zero. In the rounding case the centre (70002.5, 2.5, -2.5) becomes (70003, 3, -3) before
// negation.
INSTANTIATE_TEST_SUITE_P(
    BoundingBox, BoundingBoxFitTest,
    ::testing::Values(FitCase{"far away", V(70000, 0, 0), V(70010, 0, 0), 10000, true, {-70005, 0, 0}, 10000},
                      FitCase{"too large", V(-70000, 0, 0), V(70000, 0, 0), 10000, true, {0, 0, 0}, 10},
                      FitCase{"fits", V(0, 0, 0), V(100, 100, 100), 10000, false, {0, 0, 0}, 10000},
                      FitCase{"half rounds away from zero",
                              V(70000, 2, -3),
                              V(70005, 3, -2),
                              10000,
                              true,
                              {-70003, -3, 3},
                              10000},
                      // An extent of exactly the limit is not below it: the box is scaled, not moved.
                      FitCase{"extent at the limit", V(1e9, 0, 0), V(1e9 + 619925130.0, 0, 0), 1, true, {0, 0, 0},
                              0.001}));

TEST(BoundingBox, OtherCoordinateTypes)
{
    MBoundingBox3D<long> b;
    // The inverted empty state must hold for integers as well, or the first point would not set
    // both corners.
    EXPECT_GT(b.GetMin(0), b.GetMax(0));
    b.AddPoint(MMPoint3dIntegerTypes<long>(1, 2, 3));
    b.AddPoint(-4L, 5L, 6L);
    EXPECT_EQ(b.GetLength(0), 5L);
    EXPECT_EQ(b.GetMaximumAxis(), 0);
    MBoundingBox3D<float> f;
    f.AddPoint(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(f.GetMax(2), 3.0f);
    EXPECT_TRUE(f.CheckLongOverflow());
}

} // namespace
