#include "math/mathcore/MMLeastSquarePlane.h"
#include "math/mathcore/MMRiemannCircleFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{

using P3 = MMPoint3d<double>;

TEST(LeastSquarePlane, DegenerateInputReportsALine)
{
    MMLeastSquarePlane fit;
    fit.Calculate(std::vector<P3>{{0, 0, 0}, {1, 1, 1}});
    EXPECT_TRUE(fit.GetIsLine());
    fit.Calculate(std::vector<P3>{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 5, 5}});
    EXPECT_TRUE(fit.GetIsLine());
    fit.Calculate(std::vector<P3>{});
    EXPECT_TRUE(fit.GetIsLine());
    EXPECT_EQ(fit.GetStandardDeviation(), 0.0); // no 0/0 for an empty sequence
    EXPECT_EQ(fit.GetAveragePoint(), P3(0, 0, 0));
}

TEST(LeastSquarePlane, PointsOnAHorizontalPlane)
{
    MMLeastSquarePlane fit;
    fit.Calculate(std::vector<P3>{{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {3, 2, 5}});
    ASSERT_FALSE(fit.GetIsLine());
    MMPlaneEq<double> const p = fit.GetPlane();
    EXPECT_NEAR(std::fabs(p.C()), 1.0, 1e-12);
    EXPECT_NEAR(p.D(), -5.0 * p.C(), 1e-12);
    EXPECT_NEAR(fit.GetStandardDeviation(), 0.0, 1e-12);
    EXPECT_NEAR(fit.GetMaxDeviation(), 0.0, 1e-12);
}

// The corners of a flat box: the scatter matrix has the double eigenvalue 8 and the single one 0.08, and
// the normal is the eigenvector of the small one.
TEST(LeastSquarePlane, FlatBoxWithEqualSpreadsInItsPlane)
{
    std::vector<P3> corners;
    for (int i = 0; i < 8; ++i)
        corners.emplace_back(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 0.1 : -0.1);
    MMLeastSquarePlane fit;
    fit.Calculate(corners);
    ASSERT_FALSE(fit.GetIsLine());
    MMPlaneEq<double> const p = fit.GetPlane();
    EXPECT_NEAR(std::fabs(p.C()), 1.0, 1e-15);
    EXPECT_NEAR(p.A(), 0.0, 1e-15);
    EXPECT_NEAR(p.B(), 0.0, 1e-15);
    EXPECT_NEAR(p.D(), 0.0, 1e-15);
    EXPECT_NEAR(fit.GetMaxDeviation(), 0.1, 1e-15);
}

TEST(LeastSquarePlane, RecoversTheSampledPlaneFromNoisyPoints)
{
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> u(-10, 10);
    std::normal_distribution<double> noise(0, 1e-3);
    P3 normal(1, -2, 0.5);
    normal.Normalise();
    P3 const e1 = P3(normal.Cross(P3(0, 0, 1)));
    P3 a = e1, b = P3(normal.Cross(e1));
    a.Normalise();
    b.Normalise();
    P3 const origin(3, 4, -2);
    std::vector<P3> points;
    MMLeastSquarePlane running;
    for (int i = 0; i < 400; ++i)
    {
        P3 const p = origin + a * u(rng) + b * u(rng) + normal * noise(rng);
        points.push_back(p);
        running.AddPoint(p.x, p.y, p.z);
    }
    MMLeastSquarePlane fit;
    fit.Calculate(points);
    ASSERT_FALSE(fit.GetIsLine());
    MMPlaneEq<double> const p = fit.GetPlane();
    double const sign = p.GetNormal().Dot(normal) > 0 ? 1 : -1;
    EXPECT_NEAR(sign * p.A(), normal.x, 1e-4);
    EXPECT_NEAR(sign * p.B(), normal.y, 1e-4);
    EXPECT_NEAR(sign * p.C(), normal.z, 1e-4);
    EXPECT_NEAR(sign * p.D(), -normal.Dot(origin), 1e-3);
    EXPECT_NEAR(fit.GetStandardDeviation(), 1e-3, 2e-4);
    EXPECT_GT(fit.GetMaxDeviation(), fit.GetStandardDeviation());
    MMPlaneEq<double> const q = running.GetPlane(); // the same fit from running sums
    EXPECT_NEAR(std::fabs(q.GetNormal().Dot(p.GetNormal())), 1.0, 1e-12);

    std::vector<std::pair<P3, double>> weighted;
    for (auto const& pt : points)
        weighted.emplace_back(pt, 1.0);
    MMLeastSquarePlane wfit;
    wfit.CalculateWeighted(weighted);
    EXPECT_NEAR(std::fabs(wfit.GetPlane().GetNormal().Dot(p.GetNormal())), 1.0, 1e-9);
    EXPECT_NEAR(wfit.GetStandardDeviation(), fit.GetStandardDeviation(), 1e-9);
}

TEST(LeastSquarePlane, ThroughOriginCases)
{
    MMLeastSquarePlane fit;
    for (P3 const& p : {P3(0, 1, 0), P3(0, 0, 1), P3(0, 2, 3), P3(0, -1, 2)})
        fit.AddPoint(p.x, p.y, p.z);
    fit.CalculateThroughOrigin();
    EXPECT_FALSE(fit.GetIsLine());
    MMPlaneEq<double> const p = fit.GetPlane();
    EXPECT_EQ(p.A(), 1.0);
    EXPECT_EQ(p.D(), 0.0);

    MMLeastSquarePlane scattered;
    for (P3 const& q : {P3(3, 0, 0), P3(0, 3, 0), P3(0, 0, 3), P3(1, 1, 1), P3(-2, 1, 0)})
        scattered.AddPoint(q.x, q.y, q.z);
    scattered.CalculateThroughOrigin();
    EXPECT_FALSE(scattered.GetIsLine());
    EXPECT_EQ(scattered.GetPlane().D(), 0.0);

    MMLeastSquarePlane two;
    two.AddPoint(1, 0, 0);
    two.AddPoint(0, 1, 0);
    two.CalculateThroughOrigin();
    EXPECT_TRUE(two.GetIsLine()) << "two points are a line";

    // A line through the origin in the xy plane: only the z sum of squares is 0, so the plane z = 0.
    MMLeastSquarePlane flat;
    for (double t : {1.0, 2.0, 3.0})
        flat.AddPoint(t, t, 0);
    flat.CalculateThroughOrigin();
    EXPECT_FALSE(flat.GetIsLine());
    MMPlaneEq<double> const z0 = flat.GetPlane();
    EXPECT_EQ(z0.A(), 0.0);
    EXPECT_EQ(z0.B(), 0.0);
    EXPECT_EQ(z0.C(), 1.0);
    EXPECT_EQ(z0.D(), 0.0);

    std::vector<std::pair<P3, double>> none = {{P3(1, 2, 3), 0.0}, {P3(3, 2, 1), 0.0}, {P3(0, 0, 1), 0.0}};
    MMLeastSquarePlane w;
    w.CalculateWeighted(none); // zero total weight: a clear failure instead of 0/0
    EXPECT_TRUE(w.GetIsLine());
}

TEST(RiemannCircleFit, EightPointsOfACircle)
{
    std::vector<P3> points;
    for (int i = 0; i < 8; ++i)
        points.emplace_back(1 + 2 * std::cos(i * M_PI / 4), 1 + 2 * std::sin(i * M_PI / 4), 3);
    MMRiemannCircleFit fit;
    fit.Calculate(points);
    ASSERT_TRUE(fit.valid);
    EXPECT_NEAR(fit.centre[0], 1, 1e-9);
    EXPECT_NEAR(fit.centre[1], 1, 1e-9);
    EXPECT_NEAR(fit.centre[2], 3, 1e-9);
    EXPECT_NEAR(fit.radius, 2, 1e-9);
    EXPECT_NEAR(std::fabs(fit.normal[2]), 1, 1e-12);
    EXPECT_NEAR(fit.circleStandardDeviation, 0, 1e-9);
    EXPECT_NEAR(fit.planeMaxDeviation, 0, 1e-9);
}

TEST(RiemannCircleFit, RecoversATiltedNoisyCircle)
{
    std::mt19937_64 rng(8);
    std::normal_distribution<double> noise(0, 1e-4);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    P3 n(1, 1, 1), a(1, -1, 0);
    n.Normalise();
    a.Normalise();
    P3 const b(n.Cross(a));
    P3 const centre(5, -3, 2);
    std::vector<P3> points;
    for (int i = 0; i < 200; ++i)
    {
        double const t = angle(rng);
        points.push_back(centre + a * (7 * std::cos(t) + noise(rng)) + b * (7 * std::sin(t) + noise(rng)) +
                         n * noise(rng));
    }
    MMRiemannCircleFit fit;
    fit.Calculate(points.begin(), points.end());
    ASSERT_TRUE(fit.valid);
    // The circle's normal is the first plane fit's, sign included.
    MMLeastSquarePlane plane;
    plane.Calculate(points);
    EXPECT_EQ(fit.normal[0], plane.GetPlane().A());
    EXPECT_EQ(fit.normal[1], plane.GetPlane().B());
    EXPECT_EQ(fit.normal[2], plane.GetPlane().C());
    EXPECT_NEAR(fit.centre[0], centre.x, 1e-3);
    EXPECT_NEAR(fit.centre[1], centre.y, 1e-3);
    EXPECT_NEAR(fit.centre[2], centre.z, 1e-3);
    EXPECT_NEAR(fit.radius, 7, 1e-3);
}

// Eight points at 45 degrees, alternately at radius 1 and 3: by symmetry the centre is the origin, the
// radius the root mean square of the distances, sqrt(5), and the residuals sqrt(5) - 1 and 3 - sqrt(5).
TEST(RiemannCircleFit, RadiusAndDeviationsOfPointsOffTheCircle)
{
    std::vector<P3> points;
    for (int i = 0; i < 8; ++i)
    {
        double const r = i % 2 == 0 ? 3 : 1;
        points.emplace_back(r * std::cos(i * M_PI / 4), r * std::sin(i * M_PI / 4), 0);
    }
    MMRiemannCircleFit fit;
    fit.Calculate(points);
    ASSERT_TRUE(fit.valid);
    EXPECT_NEAR(fit.centre[0], 0, 1e-12);
    EXPECT_NEAR(fit.centre[1], 0, 1e-12);
    EXPECT_NEAR(fit.radius, std::sqrt(5.0), 1e-12);
    EXPECT_NEAR(fit.circleMaxDeviation, std::sqrt(5.0) - 1, 1e-12);
    EXPECT_NEAR(fit.circleStandardDeviation, std::sqrt(10 - 4 * std::sqrt(5.0)), 1e-12);

    // On the circle of radius 2, but four points at heights e, -e, e, -e and four at 0: the plane is z = 0
    // with residuals e (four times) and 0, so its deviations are e / sqrt(2) and e.
    double const e = 0.25;
    points.clear();
    for (int i = 0; i < 8; ++i)
        points.emplace_back(2 * std::cos(i * M_PI / 4), 2 * std::sin(i * M_PI / 4),
                            i % 2 == 1 ? 0 : (i % 4 == 0 ? e : -e));
    fit.Calculate(points);
    ASSERT_TRUE(fit.valid);
    EXPECT_NEAR(fit.radius, 2, 1e-12);
    EXPECT_NEAR(fit.planeStandardDeviation, e / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(fit.planeMaxDeviation, e, 1e-12);
    EXPECT_NEAR(fit.circleMaxDeviation, 0, 1e-12);

    // A later fit that finds a line is not valid, whatever the earlier one found.
    fit.Calculate(std::vector<P3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_FALSE(fit.valid);
}

TEST(RiemannCircleFit, CollinearOrTooFewPointsAreNotACircle)
{
    MMRiemannCircleFit fit;
    fit.radius = 42;
    fit.planeStandardDeviation = fit.circleStandardDeviation = fit.planeMaxDeviation =
        fit.circleMaxDeviation = 7;
    fit.Calculate(std::vector<P3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    EXPECT_TRUE(fit.isLine);
    EXPECT_FALSE(fit.valid);
    EXPECT_EQ(fit.radius, 42);
    for (double deviation : {fit.planeStandardDeviation, fit.circleStandardDeviation, fit.planeMaxDeviation,
                             fit.circleMaxDeviation})
        EXPECT_EQ(deviation, 0.0); // cleared, not those of an earlier fit
    fit.Calculate(std::vector<P3>{{0, 0, 0}, {1, 0, 0}});
    EXPECT_FALSE(fit.valid);
}

} // namespace

namespace
{

// Residuals are averaged over every point (not the count less three): a saddle of four points at z = ±e
// fits z = 0 with every residual e.
TEST(LeastSquarePlane, DeviationsAreTheResidualsOverEveryPoint)
{
    double const e = 0.25;
    MMLeastSquarePlane fit;
    fit.Calculate(std::vector<P3>{{0, 0, e}, {1, 0, -e}, {0, 1, -e}, {1, 1, e}});
    ASSERT_FALSE(fit.GetIsLine());
    MMPlaneEq<double> const p = fit.GetPlane();
    EXPECT_NEAR(std::fabs(p.C()), 1.0, 1e-12);
    EXPECT_NEAR(p.D(), 0.0, 1e-12);
    EXPECT_NEAR(fit.GetStandardDeviation(), e, 1e-12);
    EXPECT_NEAR(fit.GetMaxDeviation(), e, 1e-12);

    // Degenerate input keeps the plane before it, and the deviations are measured against that plane.
    fit.Calculate(std::vector<P3>{{0, 0, 1}, {1, 0, 1}, {2, 0, 1}});
    EXPECT_TRUE(fit.GetIsLine());
    EXPECT_EQ(fit.GetPlane().C(), p.C());
    EXPECT_EQ(fit.GetPlane().D(), p.D());
    EXPECT_NEAR(fit.GetStandardDeviation(), 1.0, 1e-12);
    EXPECT_NEAR(fit.GetMaxDeviation(), 1.0, 1e-12);
}

// Running sums: two points keep the plane, and points added after a fit make the next GetPlane refit.
TEST(LeastSquarePlane, RunningSumsRefitAfterNewPoints)
{
    MMLeastSquarePlane fit;
    for (P3 const& p : {P3(0, 0, 2), P3(1, 0, 2), P3(0, 1, 2)})
        fit.AddPoint(p.x, p.y, p.z);
    MMPlaneEq<double> const first = fit.GetPlane();
    ASSERT_FALSE(fit.GetIsLine());
    EXPECT_NEAR(std::fabs(first.C()), 1.0, 1e-12);
    EXPECT_EQ(fit.GetAveragePoint(), P3(1.0 / 3, 1.0 / 3, 2));

    fit.Init();
    fit.AddPoint(5, 5, 5);
    fit.AddPoint(6, 7, 8);
    MMPlaneEq<double> const two = fit.GetPlane();
    EXPECT_TRUE(fit.GetIsLine());
    EXPECT_EQ(two.A(), first.A());
    EXPECT_EQ(two.B(), first.B());
    EXPECT_EQ(two.C(), first.C());
    EXPECT_EQ(two.D(), first.D());

    // Points added after a fit make the next GetPlane refit: the plane of all five points.
    std::vector<P3> const five = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 4}, {0, 1, 3}};
    fit.Init();
    for (std::size_t i = 0; i < 3; ++i)
        fit.AddPoint(five[i].x, five[i].y, five[i].z);
    EXPECT_NEAR(std::fabs(fit.GetPlane().C()), 1.0, 1e-12);
    fit.AddPoint(five[3].x, five[3].y, five[3].z);
    fit.AddPoint(five[4].x, five[4].y, five[4].z);
    MMLeastSquarePlane whole;
    whole.Calculate(five);
    MMPlaneEq<double> const refit = fit.GetPlane(), expected = whole.GetPlane();
    EXPECT_LT(std::fabs(refit.C()), 0.99);
    EXPECT_NEAR(std::fabs(refit.GetNormal().Dot(expected.GetNormal())), 1.0, 1e-12);
    EXPECT_NEAR(std::fabs(refit.D()), std::fabs(expected.D()), 1e-12);
    EXPECT_EQ(fit.GetNumPoints(), 5u);
}

struct ThroughOriginRow
{
    const char* what;
    std::vector<P3> points;
    bool isLine;
    double a, b, c, d; // expected plane, up to the sign of (a, b, c, d) as a whole
};

TEST(LeastSquarePlane, ThroughOriginBranches)
{
    double const s = 1 / std::sqrt(3.0);
    const ThroughOriginRow rows[] = {
        // det(M) small: the adjugate solution of a x + b y + c z = 1, which keeps the offset of the points
        {"small points on x + y + z = 0.1",
         {{0.1, 0, 0}, {0, 0.1, 0}, {0, 0, 0.1}, {0.05, 0.05, 0}},
         false,
         s,
         s,
         s,
         -0.1 * s},
        {"points on y = 0, not on a line", {{1, 0, 0}, {0, 0, 1}, {2, 0, 3}, {-1, 0, 2}}, false, 0, 1, 0, 0},
        {"points on the z axis", {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, true, 0, 0, 0, 0},
        {"scattered points", {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {3, 3, 3.5}}, false, NAN, NAN, NAN, 0},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.what);
        MMLeastSquarePlane fit;
        for (P3 const& p : row.points)
            fit.AddPoint(p.x, p.y, p.z);
        fit.CalculateThroughOrigin();
        EXPECT_EQ(fit.GetIsLine(), row.isLine);
        MMPlaneEq<double> const p = fit.GetPlane();
        double const sign = (p.A() * row.a + p.B() * row.b + p.C() * row.c) < 0 ? -1 : 1;
        if (!std::isnan(row.a))
        {
            EXPECT_NEAR(sign * p.A(), row.a, 1e-12);
            EXPECT_NEAR(sign * p.B(), row.b, 1e-12);
            EXPECT_NEAR(sign * p.C(), row.c, 1e-12);
        }
        EXPECT_NEAR(sign * p.D(), row.d, 1e-12);
    }
}

// The weighted fit passes through the weighted mean and measures its deviations without the weights.
TEST(LeastSquarePlane, WeightedFitUsesTheWeightedMean)
{
    std::vector<std::pair<P3, double>> pairs = {
        {P3(0, 0, 0), 1}, {P3(4, 0, 1), 1}, {P3(0, 4, -1), 1}, {P3(4, 4, 0.5), 1}, {P3(2, 2, 3), 6}};
    MMLeastSquarePlane fit;
    fit.CalculateWeighted(pairs);
    ASSERT_FALSE(fit.GetIsLine());
    MMPlaneEq<double> const p = fit.GetPlane();
    P3 mean(0, 0, 0);
    for (auto const& [point, weight] : pairs)
        mean += point * (weight / 10.0);
    EXPECT_NEAR(p.A() * mean.x + p.B() * mean.y + p.C() * mean.z + p.D(), 0.0, 1e-12);
    double sum = 0, largest = 0;
    for (auto const& [point, weight] : pairs)
    {
        double const r = p.A() * point.x + p.B() * point.y + p.C() * point.z + p.D();
        sum += r * r;
        largest = std::max(largest, std::fabs(r));
    }
    EXPECT_NEAR(fit.GetStandardDeviation(), std::sqrt(sum / 5), 1e-12);
    EXPECT_NEAR(fit.GetMaxDeviation(), largest, 1e-12);
    EXPECT_EQ(fit.GetNumPoints(), 5u);
}

} // namespace
