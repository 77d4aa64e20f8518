#include "ExpansionArithmetic.h"
#include "PythonOracle.h"
#include "RobustPredicates.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

namespace
{

using P3 = std::array<double, 3>;

int Sign(double v)
{
    return (v > 0) - (v < 0);
}

double Ulp(double v)
{
    return std::nextafter(v, INFINITY) - v;
}

// Near-degenerate configurations built from doubles whose rounding hides the true sign from plain
// floating point: points on a line, plane or sphere after rounding, shifted far from the origin.
struct Cases
{
    std::vector<std::array<P3, 5>> points;
};

Cases MakeNearCases(int kind, unsigned seed, int count)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_real_distribution<double> param(0.0, 1.0);
    Cases c;
    for (int i = 0; i < count; ++i)
    {
        double const offset = (i % 3 == 0) ? 0.0 : (i % 3 == 1 ? 1e6 : 3.7e12);
        double const scale = (i % 2 == 0) ? 1.0 : 1e-3;
        std::array<P3, 5> p{};
        for (int k = 0; k < 4; ++k)
            for (int d = 0; d < 3; ++d)
                p[k][d] = offset + scale * unit(rng);
        if (kind == 2)
        {
            double const t = param(rng);
            for (int d = 0; d < 2; ++d)
                p[2][d] = p[0][d] + t * (p[1][d] - p[0][d]);
        }
        else if (kind == 3)
        {
            double const s = param(rng), t = param(rng);
            for (int d = 0; d < 3; ++d)
                p[3][d] = p[0][d] + s * (p[1][d] - p[0][d]) + t * (p[2][d] - p[0][d]);
        }
        else
        {
            double const r = scale * (0.5 + param(rng));
            for (int k = 0; k < 5; ++k)
            {
                double v[3] = {unit(rng), unit(rng), unit(rng)};
                double const len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                for (int d = 0; d < 3; ++d)
                    p[k][d] = offset + r * v[d] / len;
            }
        }
        // Some cases nudged by one unit in the last place, to reach both signs.
        if (i % 4 == 1)
            p[kind == 2 ? 2 : (kind == 3 ? 3 : 4)][0] += Ulp(p[kind == 2 ? 2 : (kind == 3 ? 3 : 4)][0]);
        c.points.push_back(p);
    }
    return c;
}

// Coordinates spread over forty orders of magnitude, so that differences of them are not exact and
// the adaptive predicates need their tail corrections.
double SpreadValue(std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-20, 20);
    return std::ldexp(unit(rng), exponent(rng) * 2);
}

// Exactly degenerate configurations with inexact coordinate differences: points on the line y = m x
// (orient2d), on the plane z = m x (orient3d), and spread points for insphere. One case in two is then
// moved by one unit in the last place of its smallest coordinate, which leaves a true value far below
// what any floating-point stage can resolve.
Cases MakeDegenerateCases(int kind, unsigned seed, int count)
{
    std::mt19937_64 rng(seed);
    double const slopes[] = {1.0, -1.0, 2.0, 0.5};
    Cases c;
    for (int i = 0; i < count; ++i)
    {
        double const m = slopes[i % 4];
        std::array<P3, 5> p{};
        for (auto& q : p)
        {
            q[0] = SpreadValue(rng);
            q[1] = kind == 2 ? m * q[0] : SpreadValue(rng);
            q[2] = kind == 3 ? m * q[0] : SpreadValue(rng);
        }
        if (i % 2 == 1)
        {
            int const k = kind == 2 ? 2 : (kind == 3 ? 3 : 4);
            int const d = kind == 2 ? 1 : 2;
            p[k][d] = std::nextafter(p[k][d], (i % 4 == 1) ? INFINITY : -INFINITY);
        }
        c.points.push_back(p);
    }
    return c;
}

std::vector<int> ExactSigns(int kind, Cases const& c)
{
    using test_oracle::Exact;
    std::ostringstream py;
    py << "from fractions import Fraction as F\n"
          "def det(m):\n"
          "  if len(m) == 1: return m[0][0]\n"
          "  return sum((-1)**j * m[0][j] * det([r[:j] + r[j+1:] for r in m[1:]]) for j in range(len(m)))\n"
          "def sgn(v): return (v > 0) - (v < 0)\n"
          "cases = [\n";
    for (auto const& p : c.points)
    {
        py << "[";
        for (auto const& q : p)
            py << "[" << Exact(q[0]) << "," << Exact(q[1]) << "," << Exact(q[2]) << "],";
        py << "],\n";
    }
    py << "]\n"
          "for p in cases:\n";
    if (kind == 2)
        py << "  a, b, c = p[0], p[1], p[2]\n"
              "  print(sgn(det([[a[0]-c[0], a[1]-c[1]], [b[0]-c[0], b[1]-c[1]]])))\n";
    else if (kind == 3)
        py << "  d = p[3]\n"
              "  print(sgn(det([[p[k][j]-d[j] for j in range(3)] for k in range(3)])))\n";
    else
        py << "  e = p[4]\n"
              "  rows = [[p[k][j]-e[j] for j in range(3)] for k in range(4)]\n"
              "  rows = [r + [sum(x*x for x in r)] for r in rows]\n"
              "  print(sgn(det(rows)))\n";
    std::string const out = test_oracle::RunPython(py.str());
    std::istringstream in(out);
    std::vector<int> signs;
    int s;
    while (in >> s)
        signs.push_back(s);
    return signs;
}

struct PredicateCase
{
    int kind; // 2 orient2d, 3 orient3d, 5 insphere
    unsigned seed;
    bool degenerate; // exactly degenerate with inexact differences, else nearly degenerate
    char const* what;
};

class PredicateAgainstExact : public ::testing::TestWithParam<PredicateCase>
{
};

TEST_P(PredicateAgainstExact, SignsMatchRationalEvaluation)
{
    PredicateCase const& pc = GetParam();
    Cases const cases =
        pc.degenerate ? MakeDegenerateCases(pc.kind, pc.seed, 200) : MakeNearCases(pc.kind, pc.seed, 240);
    std::vector<int> const expected = ExactSigns(pc.kind, cases);
    if (expected.empty())
        GTEST_SKIP() << "python3 not available at " << TREV_PYTHON3;
    ASSERT_EQ(expected.size(), cases.points.size());
    int naiveWrong = 0;
    for (size_t i = 0; i < cases.points.size(); ++i)
    {
        auto const& p = cases.points[i];
        double got = 0;
        if (pc.kind == 2)
            got = orient2d(p[0].data(), p[1].data(), p[2].data());
        else if (pc.kind == 3)
            got = orient3d(p[0].data(), p[1].data(), p[2].data(), p[3].data());
        else
            got = insphere(p[0].data(), p[1].data(), p[2].data(), p[3].data(), p[4].data());
        int const want = expected[i];
        EXPECT_EQ(Sign(got), want) << pc.what << " case " << i;
        if (pc.kind == 5)
        {
            // A permanent no bound can meet drives the adaptive routine through to its exact stage.
            double const exact =
                insphereadapt(p[0].data(), p[1].data(), p[2].data(), p[3].data(), p[4].data(), 1e300);
            EXPECT_EQ(Sign(exact), want) << pc.what << " exact stage, case " << i;
        }
        if (pc.kind == 2)
        {
            double const naive =
                (p[0][0] - p[2][0]) * (p[1][1] - p[2][1]) - (p[0][1] - p[2][1]) * (p[1][0] - p[2][0]);
            naiveWrong += Sign(naive) != want;
        }
    }
    if (pc.kind == 2)
    {
        EXPECT_GT(naiveWrong, 0) << "the cases should defeat plain doubles";
    }
}

INSTANTIATE_TEST_SUITE_P(RobustPredicates, PredicateAgainstExact,
                         ::testing::Values(PredicateCase{2, 11, false, "orient2d near-collinear"},
                                           PredicateCase{3, 12, false, "orient3d near-coplanar"},
                                           PredicateCase{5, 13, false, "insphere near-cospherical"},
                                           PredicateCase{2, 21, false, "orient2d second seed"},
                                           PredicateCase{3, 22, false, "orient3d second seed"},
                                           PredicateCase{5, 23, false, "insphere second seed"},
                                           PredicateCase{2, 31, true, "orient2d collinear, spread"},
                                           PredicateCase{3, 32, true, "orient3d coplanar, spread"},
                                           PredicateCase{5, 33, true, "insphere spread"}));

TEST(RobustPredicates, Orient2dCollinearAtAnyMagnitudeAndUlpMoves)
{
    for (double s : {1.0, 1e-100, 1e150, 12345.678})
    {
        double a[2] = {0, 0}, b[2] = {s, s}, c[2] = {2 * s, 2 * s};
        EXPECT_EQ(orient2d(a, b, c), 0.0) << s;
        double up[2] = {2 * s, std::nextafter(2 * s, INFINITY)};
        EXPECT_GT(orient2d(a, b, up), 0.0) << s;
        double down[2] = {2 * s, std::nextafter(2 * s, -INFINITY)};
        EXPECT_LT(orient2d(a, b, down), 0.0) << s;
    }
    double b[2] = {12, 12}, c[2] = {24, 24};
    // The classic near-collinear grid: points with a tiny offset in the last bits.
    for (int i = 0; i < 64; ++i)
    {
        double p[2] = {0.5 + i * Ulp(0.5), 0.5};
        double const r = orient2d(p, b, c);
        // p lies below the line y = x, so p, b, c run clockwise.
        EXPECT_EQ(Sign(r), i == 0 ? 0 : -1) << i;
    }
}

TEST(RobustPredicates, Orient2dWithRepeatedPointEndsInStageA)
{
    double a[2] = {0.1, 0.7}, b[2] = {3.3, -2.2};
    EXPECT_EQ(orient2d(a, b, a), 0.0);
}

TEST(RobustPredicates, Orient3dConventionsAndSwaps)
{
    double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}, d[3] = {0, 0, -1};
    EXPECT_GT(orient3d(a, b, c, d), 0.0);
    EXPECT_LT(orient3d(b, a, c, d), 0.0);
    EXPECT_LT(orient3d(a, c, b, d), 0.0);
    EXPECT_LT(orient3d(d, b, c, a), 0.0);
    double e[3] = {0.3, 0.3, 0};
    EXPECT_EQ(orient3d(a, b, c, e), 0.0);
}

TEST(RobustPredicates, InsphereInsideOutsideAndOrientation)
{
    double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {-1, 0, 0}, d[3] = {0, 0, -1};
    double inside[3] = {0, 0, 0}, outside[3] = {3, 3, 3}, on[3] = {0, -1, 0};
    ASSERT_GT(orient3d(a, b, c, d), 0.0);
    EXPECT_GT(insphere(a, b, c, d, inside), 0.0);
    EXPECT_LT(insphere(a, b, c, d, outside), 0.0);
    EXPECT_EQ(insphere(a, b, c, d, on), 0.0);
    // Negative orientation reverses the sign.
    EXPECT_LT(insphere(b, a, c, d, inside), 0.0);
}

TEST(ExpansionArithmetic, SumWithNegationIsSingleZero)
{
    double e[3] = {1e-40, 3e-20, 1.0};
    double f[3] = {-1e-40, -3e-20, -1.0};
    double h[6];
    int const len = fast_expansion_sum_zeroelim(3, e, 3, f, h);
    EXPECT_EQ(len, 1);
    EXPECT_EQ(h[0], 0.0);
}

TEST(ExpansionArithmetic, ScaleAndSumAreExact)
{
    // (1 + 2^-60) * (1 + 2^-30) = 1 + 2^-30 + 2^-60 + 2^-90: four exact components.
    double e[2] = {std::ldexp(1.0, -60), 1.0};
    double h[4];
    int const len = scale_expansion_zeroelim(2, e, 1.0 + std::ldexp(1.0, -30), h);
    // 1 + 2^-30 and 2^-60 + 2^-90 each fit one double: two non-overlapping components, smallest first.
    ASSERT_EQ(len, 2);
    EXPECT_EQ(h[0], std::ldexp(1.0, -60) + std::ldexp(1.0, -90));
    EXPECT_EQ(h[1], 1.0 + std::ldexp(1.0, -30));
    double zero[1] = {0.0};
    EXPECT_EQ(scale_expansion_zeroelim(1, zero, 5.0, h), 1);
    EXPECT_EQ(h[0], 0.0);
}

} // namespace
