/*
 * Checks the triangle quality measures against values computed independently from angles and
 * circumradius. Closed turns a Shape into corner points and keeps the exact area, edges and
 * angles, from which Expected evaluates the formula for a type number. The parameterised test
 * passes the same points to the calculator for every pairing of shape and type. Two further tests
 * cover the ideal scores of the equilateral triangle and the results for degenerate input or types
 * without a formula.
 */
#include "triangles/dataqueries/M3DTriangleQualityCalculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
using P3 = MMPoint3d<double>;
constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180;

// A triangle given by its corner angles (degrees, at P0, P1, P2) and circumradius, in the z = 0 plane,
// counter-clockwise seen from +z.
struct Shape
{
    // Becomes part of the test name, so it may hold letters and digits only.
    char const* name;
    // Must add up to 180, since the constructor uses all three without checking.
    double alpha, beta, gamma;
};

struct Closed
{
    P3 p[3];
    // Area, circumradius, longest and shortest edge, extreme angles in radians, and the sum of the
    // squared edges.
    double A, R, L, mn, minAngle, maxAngle, sumSq;
    explicit Closed(Shape const& s, double radius = 10000)
    {
        double const al = s.alpha * kDeg, be = s.beta * kDeg, ga = s.gamma * kDeg;
        // Law of sines: an edge is 2R times the sine of the opposite angle. For 30, 60, 90 and R =
        // 10000 this gives a = 10000, b = 17320.5 and c = 20000.
        double const c = 2 * radius * std::sin(ga), b = 2 * radius * std::sin(be), a = 2 * radius * std::sin(al);
        p[0] = P3(0, 0, 0);
        p[1] = P3(c, 0, 0);
        p[2] = P3(b * std::cos(al), b * std::sin(al), 0);
        R = radius;
        // The same triangle gives 2 * 1e8 * 0.5 * 0.866 * 1 = 8.66e7, which is half the product of
        // its legs.
        A = 2 * radius * radius * std::sin(al) * std::sin(be) * std::sin(ga);
        L = std::max({a, b, c});
        mn = std::min({a, b, c});
        minAngle = std::min({al, be, ga});
        maxAngle = std::max({al, be, ga});
        sumSq = a * a + b * b + c * c;
    }
    double Perimeter() const { return (p[1] - p[0]).Length() + (p[2] - p[1]).Length() + (p[0] - p[2]).Length(); }
    // Smallest sine between an edge and the median onto it.
    double MedianSine() const
    {
        double best = 1;
        for (int i = 0; i < 3; ++i)
        {
            P3 const e = p[(i + 1) % 3] - p[i];
            // Runs from the opposite corner to the middle of the edge. For the right isosceles
            // triangle the legs give the minimum, about 0.894, and the hypotenuse gives 1.
            P3 const m = (p[i] + p[(i + 1) % 3]) * 0.5 - p[(i + 2) % 3];
            best = std::min(best, e.Cross(m).Length() / (e.Length() * m.Length()));
        }
        return best;
    }
    double Expected(int type) const
    {
        double const sa = std::sin(minAngle), sb = std::sin(maxAngle);
        // The inradius is the area divided by half the perimeter.
        double const r = A / (Perimeter() / 2);
        // Third corner of the equilateral triangle on edge P0-P1, on the +y side, where P2 lies as
        // well.
        P3 const apex((p[0].x + p[1].x) / 2, std::sqrt(3.0) / 2 * (p[1] - p[0]).Length(), 0);
        double halfSines = 1;
        // The third angle is what the extremes leave of pi. For 60 degrees each the product is
        // 1/8, hence the factor 8 in case 1.
        for (double x : {minAngle, maxAngle, kPi - minAngle - maxAngle})
            halfSines *= std::sin(x / 2);
        switch (type)
        {
        case 1: return 8 * halfSines;
        case 2: case 14: return sa / sb;
        // The cap keeps rounding from lifting the equilateral triangle above 1.
        case 3: return std::min(1.0, 4 / std::sqrt(3.0) * A / (L * L));
        case 4: return std::min(1.0, 4 / std::sqrt(3.0) * A / (L * L)) * std::sqrt(3.0) / 2;
        case 5: return (p[2] - apex).Length();
        case 6: return A / (3 * std::sqrt(3.0) / 4 * R * R);
        // Relates the area to that of the equilateral triangle in the same circumcircle; case 33
        // is the same ratio written differently.
        case 7: return minAngle / (kPi / 3);
        case 8: return (kPi - maxAngle) / (2 * kPi / 3);
        case 9: return minAngle / kDeg;
        case 10: return maxAngle / kDeg;
        // Height over the longest edge, which is the smallest of the three heights.
        case 11: return 2 * A / L;
        case 12: return mn;
        case 13: return minAngle / maxAngle;
        // The larger of the two relative deviations from 60 degrees counts. For 30, 60, 90 they
        // are 30/120 and 30/60, so the result is 0.5.
        case 15: return 1 - std::max((maxAngle - kPi / 3) / (2 * kPi / 3), (kPi / 3 - minAngle) / (kPi / 3));
        case 16: return L;
        case 20: return 2 * std::sqrt(3.0) * r / L;
        case 33: return std::sqrt(3.0) * A / (2.25 * R * R);
        case 34: return 6.92820323 * A / sumSq;
        case 35: return MedianSine();
        case 36: return L / mn;
        default: return 0;
        }
    }
};

// Later tests pick entries 0 and 1 by position, so new shapes belong at the end.
Shape const kShapes[] = {{"Equilateral", 60, 60, 60}, {"RightIsosceles", 90, 45, 45}, {"ThirtySixtyNinety", 30, 60, 90}};
int const kShapeTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 33, 34, 35, 36};

class ClosedFormQuality : public ::testing::TestWithParam<std::tuple<Shape, int>>
{
};

TEST_P(ClosedFormQuality, MatchesTheClosedForm)
{
    auto const [shape, type] = GetParam();
    Closed const t(shape);
    double const expected = t.Expected(type);
    double const got = M3DTriangleQualityCalculator::GetTriangleShapeQuality(t.p, ETriangleQualityType(type));
    // The tolerance is relative above 1 and absolute below: an edge of 20000 may be off by 0.002,
    // a ratio by 1e-7.
    EXPECT_NEAR(got, expected, 1e-7 * std::max(1.0, std::fabs(expected))) << shape.name << " type " << type;
}

// Three shapes times 21 types make 63 tests, with names such as RightIsoscelesType20.
INSTANTIATE_TEST_SUITE_P(Shapes, ClosedFormQuality,
                         ::testing::Combine(::testing::ValuesIn(kShapes), ::testing::ValuesIn(kShapeTypes)),
                         [](auto const& info) {
                             return std::string(std::get<0>(info.param).name) + "Type" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(TriangleQuality, EquilateralScoresItsIdealValues)
{
    Closed const t(kShapes[0]);
    // These measures are scaled so that the equilateral triangle scores 1; those given in degrees
    // or lengths are left out or checked separately below.
    for (int type : {1, 2, 3, 6, 7, 8, 13, 14, 15, 20, 33, 34, 35})
        EXPECT_NEAR(M3DTriangleQualityCalculator::GetTriangleShapeQuality(t.p, ETriangleQualityType(type)), 1, 1e-7)
            << type;
    EXPECT_DOUBLE_EQ(M3DTriangleQualityCalculator::GetTriangleShapeQuality(t.p, eScaledAreaToLongestEdge),
                     0.8660254037844386);
    EXPECT_NEAR(M3DTriangleQualityCalculator::GetTriangleShapeQuality(t.p, eMinAngleDegrees), 60, 1e-9);
    EXPECT_NEAR(M3DTriangleQualityCalculator::GetTriangleShapeQuality(t.p, eMaxAngleDegrees), 60, 1e-9);
    EXPECT_NEAR(M3DTriangleQualityCalculator::GetTriangleShapeQuality(t.p, eDistanceToIdealApex), 0, 1e-9);
}

TEST(TriangleQuality, GuardsAndDegenerateTriangles)
{
    // A sliver with an area of 25, not zero: type 11 by its plain formula would give about 0.5,
    // yet exactly 0 is expected.
    P3 const tiny[3] = {P3(0, 0, 0), P3(0.5, 0, 0), P3(0, 100, 0)};
    for (int type : {1, 3, 6, 11})
        EXPECT_EQ(M3DTriangleQualityCalculator::GetTriangleShapeQuality(tiny, ETriangleQualityType(type)), 0) << type;
    P3 const repeated[3] = {P3(0, 0, 0), P3(0, 0, 0), P3(100, 0, 0)};
    for (int type : {8, 10, 13, 15})
        EXPECT_EQ(M3DTriangleQualityCalculator::GetTriangleShapeQuality(repeated, ETriangleQualityType(type)), 0)
            << type;
    // The longest edge over a shortest edge of zero length is expected as infinity and not
    // replaced by 0.
    EXPECT_TRUE(std::isinf(M3DTriangleQualityCalculator::GetTriangleShapeQuality(repeated, eEdgeAspectRatio)));
    P3 const point[3] = {P3(5, 5, 5), P3(5, 5, 5), P3(5, 5, 5)};
    // With all corners equal every edge is zero, and the result must be 0 rather than the NaN of
    // 0/0.
    EXPECT_EQ(M3DTriangleQualityCalculator::GetTriangleShapeQuality(point, eEdgeRatio), 0);
    Closed const t(kShapes[1]);
    // The triangle is a proper one, so the zeros can come only from the type numbers, which
    // include a negative one.
    for (int type : {0, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 32, 37, -4})
        EXPECT_EQ(M3DTriangleQualityCalculator::GetTriangleShapeQuality(t.p, ETriangleQualityType(type)), 0) << type;
}
} // namespace
