#include "math/mathcore/MMLeastSquarePlane.h"
#include "math/mathcore/MMRiemannCircleFit.h"

#include <gtest/gtest.h>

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
    EXPECT_NEAR(fit.centre[0], centre.x, 1e-3);
    EXPECT_NEAR(fit.centre[1], centre.y, 1e-3);
    EXPECT_NEAR(fit.centre[2], centre.z, 1e-3);
    EXPECT_NEAR(fit.radius, 7, 1e-3);
}

TEST(RiemannCircleFit, CollinearOrTooFewPointsAreNotACircle)
{
    MMRiemannCircleFit fit;
    fit.radius = 42;
    fit.Calculate(std::vector<P3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    EXPECT_TRUE(fit.isLine);
    EXPECT_FALSE(fit.valid);
    EXPECT_EQ(fit.radius, 42);
    fit.Calculate(std::vector<P3>{{0, 0, 0}, {1, 0, 0}});
    EXPECT_FALSE(fit.valid);
}

} // namespace
