/*
 * Exercises the plane A x + B y + C z + D = 0: construction, signed distance, projection,
 * mirroring, cuts with lines and planes, and affine transforms. Expected values are mostly worked
 * out by hand; the plane-plane cut runs over a table of cases, and one transform test draws its
 * matrices from a seeded generator. Results that come back through reference arguments start from
 * marker values where a test has to see whether they were written.
 */
#include "TransformTestHelpers.h"

#include "math/mathcore/MMPlaneEq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

using namespace transform_test;
using Plane = MMPlaneEq<double>;

// With the default tolerance of 0 the four coefficients must match exactly, so callers pass one
// only where rounding enters.
void ExpectPlane(Plane const& p, double a, double b, double c, double d, double tolerance = 0.0)
{
    EXPECT_NEAR(p.A(), a, tolerance);
    EXPECT_NEAR(p.B(), b, tolerance);
    EXPECT_NEAR(p.C(), c, tolerance);
    EXPECT_NEAR(p.D(), d, tolerance);
}

TEST(PlaneEq, BuiltFromNumbersIsNormalised)
{
    // Dividing by the normal length 2 scales D as well: (0,0,2,-4) becomes (0,0,1,-2), and a point
    // at z = 5 has distance 5 - 2 = 3.
    const Plane p(0, 0, 2, -4);
    ExpectPlane(p, 0, 0, 1, -2);
    EXPECT_EQ(p.Distance(Vec(0, 0, 5)), 3.0);
    EXPECT_EQ(p.Distance(0, 0, 0), -2.0);
    EXPECT_EQ(p.GetNormal(), MMPoint3d<double>(0, 0, 1));
    const Plane none;
    ExpectPlane(none, 0, 0, 0, 0);
    EXPECT_FALSE(none.IsPlane());
    // A zero normal offers no length to divide by, so D stays 5.
    const Plane zero(0, 0, 0, 5);
    ExpectPlane(zero, 0, 0, 0, 5);
    EXPECT_FALSE(zero.IsPlane());
    EXPECT_TRUE(p.IsPlane());
}

TEST(PlaneEq, BuiltFromPoints)
{
    // The normal follows the turn of the three points, so swapping the last two flips it.
    ExpectPlane(Plane(Vec(0, 0, 0), Vec(1, 0, 0), Vec(0, 1, 0)), 0, 0, 1, 0);
    ExpectPlane(Plane(Vec(0, 0, 0), Vec(0, 1, 0), Vec(1, 0, 0)), 0, 0, -1, 0);
    // Point and normal: (0,3,0) shrinks to (0,1,0), and D = -(0,1,0).(1,2,3) = -2.
    ExpectPlane(Plane(Vec(1, 2, 3), Vec(0, 3, 0)), 0, 1, 0, -2);
    Plane q;
    q.Set(Vec(0, 0, 7), Vec(1, 0, 7), Vec(0, 1, 7));
    ExpectPlane(q, 0, 0, 1, -7);
    q.Set(1, 1, 0, 0);
    ExpectPlane(q, std::sqrt(0.5), std::sqrt(0.5), 0, 0, 3e-16);
}

TEST(PlaneEq, InvertingAndComparing)
{
    Plane p(0, 0, 1, -2);
    Plane q = p;
    // InvertNormal leaves D alone and so yields another plane, z = -2. Invert negates all four
    // numbers and keeps the points of z = 2.
    q.InvertNormal();
    ExpectPlane(q, 0, 0, -1, -2);
    q = p;
    q.Invert();
    ExpectPlane(q, 0, 0, -1, 2);
    ExpectPlane(p.Inverted(), 0, 0, -1, 2);
    EXPECT_TRUE(p == Plane(0, 0, 1, -2));
    Plane r = p;
    // One step to the neighbouring double already makes the planes unequal: the comparison has no
    // tolerance.
    r.D() = std::nextafter(-2.0, 0.0);
    EXPECT_TRUE(p != r);
    EXPECT_FALSE(p == r);
}

TEST(PlaneEq, OnProjectMirror)
{
    const Plane p(0, 0, 1, -2);
    // The bound is strict: a distance of 0 is not below a tolerance of 0.
    EXPECT_FALSE(p.On(Vec(0, 0, 2), 0.0));
    EXPECT_TRUE(p.On(Vec(0, 0, 2.05), 0.1));
    EXPECT_FALSE(p.On(Vec(0, 0, 2.1), 0.1));
    Vec out;
    p.Project(out, Vec(3, 4, 9));
    EXPECT_EQ(out, Vec(3, 4, 2));
    p.Mirror(out, Vec(3, 4, 9));
    EXPECT_EQ(out, Vec(3, 4, -5));
    // Project divides by the squared normal, so an unnormalised plane projects right too.
    Plane raw;
    // Writing the coefficients skips normalisation. At z = 5 the value is 2*5 - 4 = 6; divided by
    // 4 and multiplied by the normal 2 this is a shift of 3, down to z = 2.
    raw.C() = 2;
    raw.D() = -4;
    raw.Project(out, Vec(1, 1, 5));
    EXPECT_EQ(out, Vec(1, 1, 2));
    const Plane none;
    none.Project(out, Vec(1, 1, 1));
    EXPECT_EQ(out, Vec(0, 0, 0));
}

TEST(PlaneEq, IntersectWithLine)
{
    const Plane p(0, 0, 1, -2);
    double t = -1;
    Vec out(9, 9, 9);
    // The last argument is a direction, not an end point: 0 + 0.5*4 = 2 here, and 5 - 3*1 = 2 in
    // the next call, so t may be negative.
    EXPECT_TRUE(p.Intersect(t, out, Vec(0, 0, 0), Vec(0, 0, 4)));
    EXPECT_EQ(t, 0.5);
    EXPECT_EQ(out, Vec(0, 0, 2));
    EXPECT_TRUE(p.Intersect(t, out, Vec(0, 0, 5), Vec(0, 0, 1)));
    EXPECT_EQ(t, -3.0);
    // A parallel line overwrites the earlier t and point with zeros.
    EXPECT_FALSE(p.Intersect(t, out, Vec(0, 0, 0), Vec(1, 0, 0)));
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(out, Vec(0, 0, 0));
}

struct PlanePlaneCase
{
    const char* what;
    Plane a, b;
    double tolerance;
    // 0 for parallel planes apart, 1 for a cutting line, 2 for planes that coincide within the
    // tolerance.
    int result;
};

std::ostream& operator<<(std::ostream& os, PlanePlaneCase const& c)
{
    return os << c.what;
}

class PlanePlaneTest : public ::testing::TestWithParam<PlanePlaneCase>
{
};

TEST_P(PlanePlaneTest, ResultAndLine)
{
    const PlanePlaneCase& c = GetParam();
    Vec point(7, 7, 7), direction;
    ASSERT_EQ(c.a.IntersectWithPlane(point, direction, c.b, c.tolerance), c.result);
    if (c.result == 1)
    {
        EXPECT_NEAR(direction.Length(), 1.0, 1e-15);
        EXPECT_NEAR(c.a.Distance(point), 0.0, 1e-12);
        EXPECT_NEAR(c.b.Distance(point), 0.0, 1e-12);
        EXPECT_NEAR(c.a.GetNormal().Dot(direction), 0.0, 1e-15);
        EXPECT_NEAR(c.b.GetNormal().Dot(direction), 0.0, 1e-15);
    }
    else
    {
        EXPECT_EQ(point, Vec(7, 7, 7)); // not written
    }
}

// The line cases differ in the axis along which the direction is largest: y, z, y and x. With
// opposed normals D has to be compared with its sign turned: (0,0,1,-1) is z = 1 but (0,0,-1,-1)
// is z = -1, although both D are -1.
INSTANTIATE_TEST_SUITE_P(
    PlaneEq, PlanePlaneTest,
    ::testing::Values(
        PlanePlaneCase{"z=0 and x=0", Plane(0, 0, 1, 0), Plane(1, 0, 0, 0), 1e-9, 1},
        PlanePlaneCase{"steep line through z=0", Plane(1, 1, 0, -3), Plane(1, -1, 0.5, 1), 1e-9, 1},
        PlanePlaneCase{"line in a y plane", Plane(1, 0, 1, -2), Plane(1, 0, -1, 0), 1e-9, 1},
        PlanePlaneCase{"line in an x plane", Plane(0, 1, 1, -2), Plane(0, 1, -1, 4), 1e-9, 1},
        PlanePlaneCase{"same plane", Plane(0, 0, 1, 0), Plane(0, 0, 1, 1e-12), 1e-9, 2},
        PlanePlaneCase{"parallel planes", Plane(0, 0, 1, 0), Plane(0, 0, 1, -1), 1e-9, 0},
        PlanePlaneCase{"same plane turned over", Plane(0, 0, 1, 0), Plane(0, 0, -1, 0), 1e-9, 2},
        PlanePlaneCase{"turned over and apart", Plane(0, 0, 1, -1), Plane(0, 0, -1, -1), 1e-9, 0}));

TEST(PlaneEq, IntersectWithPlaneFindsTheExpectedLine)
{
    Vec point, direction;
    ASSERT_EQ(Plane(0, 0, 1, 0).IntersectWithPlane(point, direction, Plane(1, 0, 0, 0), 1e-9), 1);
    EXPECT_EQ(direction, Vec(0, 1, 0));
    EXPECT_EQ(point, Vec(0, 0, 0));
}

TEST(PlaneEq, TransformByRigidMotion)
{
    Plane p(0, 0, 1, -2); // z = 2
    MMTransformMatrix m;
    m.MakeRotationXYZ(90, 0, 0); // z -> -y
    m.AddTranslation(Vec(0, 5, 0));
    ASSERT_TRUE(p.Transform(m));
    // z = 2 turned about x goes to y = -2, then moved to y = 3; the normal (0,0,1) goes to (0,-1,0).
    ExpectPlane(p, 0, -1, 0, 3, 1e-6);

    Plane identity(1, 2, 3, 4);
    const Plane before = identity;
    // The constructor has already normalised (1,2,3,4), hence the comparison with the stored
    // values.
    identity.Transform(MMTransformIdentity());
    ExpectPlane(identity, before.A(), before.B(), before.C(), before.D(), 1e-6);
}

// Points on a plane stay on the transformed plane, and the side the normal pointed into stays positive,
// also under non-uniform scales, shears and reflections.
TEST(PlaneEq, TransformKeepsPointsAndSides)
{
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    for (int t = 0; t < 40; ++t)
    {
        std::array<double, 16> rows{};
        // Elements 12 to 14 stay zero and the last is one, which keeps the map affine.
        for (int i = 0; i < 12; ++i)
            rows[i] = value(rng);
        rows[15] = 1.0;
        const MMTransformMatrix m = FromRows(rows);
        ASSERT_TRUE(m.IsInversible());
        const Vec p1(value(rng), value(rng), value(rng)), p2(value(rng), value(rng), value(rng)),
            p3(value(rng), value(rng), value(rng));
        Plane plane(p1, p2, p3);
        // Taken before Transform changes the plane; the unit normal puts this point at distance 1
        // on the positive side.
        const Vec above = p1 + plane.GetNormal();
        ASSERT_TRUE(plane.Transform(m));
        EXPECT_NEAR(plane.GetNormal().Length(), 1.0, 1e-12);
        for (Vec const& p : {p1, p2, p3})
        {
            Vec q;
            m.Transform(q, p, false);
            EXPECT_NEAR(plane.Distance(q), 0.0, 1e-4 * (1.0 + q.Length())) << t;
        }
        Vec q;
        m.Transform(q, above, false);
        // Only the sign is compared, since scaling changes the distance itself.
        EXPECT_GT(plane.Distance(q), 0.0) << t;
    }
}

TEST(PlaneEq, TransformUnderNonUniformScale)
{
    Plane p(1, 1, 0, -1); // x + y = 1
    MMTransformMatrix s;
    // Substituting x = x'/2 gives (1/2, 1, 0, -1), of normal length sqrt(5)/2. Scaling the normal
    // like a direction would give (2, 1, 0) instead.
    s.MakeScale3D(2, 1, 1);
    ASSERT_TRUE(p.Transform(s));
    // The image is x/2 + y = 1, normal (1, 2, 0)/sqrt(5).
    const double k = 1.0 / std::sqrt(5.0);
    ExpectPlane(p, k, 2 * k, 0, -2 * k, 1e-6);
}

TEST(PlaneEq, ZeroNormalTransformsToNonFinite)
{
    Plane p;
    p.Transform(MMTransformIdentity());
    EXPECT_FALSE(std::isfinite(p.D()) && std::isfinite(p.A()));
}

TEST(PlaneEq, FloatPlane)
{
    const MMPlaneEq<float> p(0, 3, 4, -10);
    EXPECT_FLOAT_EQ(p.B(), 0.6f);
    EXPECT_FLOAT_EQ(p.D(), -2.0f);
    EXPECT_NEAR(p.Distance(Vec(0, 0, 2)), -0.4, 1e-6);
}

} // namespace
