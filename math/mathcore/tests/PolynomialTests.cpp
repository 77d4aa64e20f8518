#include "math/mathcore/MM2dPolynomial.h"
#include "math/mathcore/MMNumericalMethods.h"
#include "math/mathcore/MMQuadratics.h"
#include "math/mathcore/MPolynome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>

namespace
{

using Roots = std::vector<std::complex<double>>;

std::complex<double> EvaluateAt(std::vector<double> const& c, std::complex<double> x)
{
    std::complex<double> s = 0, p = 1;
    for (double k : c)
    {
        s += k * p;
        p *= x;
    }
    return s;
}

TEST(Polynome, QuadraticAndCubicRootsInTheirOrder)
{
    Roots r;
    ASSERT_TRUE(MPolynome<double>({6, -5, 1}).GetRoots(r));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_DOUBLE_EQ(r[0].real(), 3.0);
    EXPECT_DOUBLE_EQ(r[1].real(), 2.0);

    ASSERT_TRUE(MPolynome<double>({-6, 11, -6, 1}).GetRoots(r));
    ASSERT_EQ(r.size(), 3u);
    std::vector<double> re;
    for (auto const& z : r)
    {
        EXPECT_NEAR(z.imag(), 0.0, 1e-7);
        re.push_back(z.real());
    }
    std::sort(re.begin(), re.end());
    EXPECT_NEAR(re[0], 1.0, 1e-9);
    EXPECT_NEAR(re[1], 2.0, 1e-9);
    EXPECT_NEAR(re[2], 3.0, 1e-9);

    ASSERT_TRUE(MPolynome<double>({-8, 12, -6, 1}).GetRoots(r)); // (x - 2)^3: p = q = 0
    for (auto const& z : r)
        EXPECT_EQ(z, std::complex<double>(2.0, 0.0));

    ASSERT_TRUE(MPolynome<double>({1e-16, 2}).GetRoots(r));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_DOUBLE_EQ(r[0].real(), -5e-17);
}

TEST(Polynome, RefusesConstantAndHighDegree)
{
    Roots r{{7, 7}};
    EXPECT_FALSE(MPolynome<double>({5}).GetRoots(r));
    EXPECT_FALSE(MPolynome<double>({1, 0, 0, 0, 1}).GetRoots(r));
    EXPECT_FALSE(MPolynome<double>(std::vector<double>{}).GetRoots(r));
    EXPECT_FALSE(MPolynome<double>({0, 1e-16}).GetRoots(r)); // below the zero threshold
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], std::complex<double>(7, 7));
}

TEST(Polynome, RandomCubicRootsHaveSmallResiduals)
{
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int i = 0; i < 200; ++i)
    {
        std::vector<double> c = {u(rng), u(rng), u(rng), u(rng)};
        Roots r;
        ASSERT_TRUE(MPolynome<double>(c).GetRoots(r));
        for (auto const& z : r)
        {
            // Relative to the size of the terms at the root; Cardano's formula loses some digits.
            double scale = 0;
            for (int k = 0; k < 4; ++k)
                scale += std::abs(c[k]) * std::pow(std::abs(z), k);
            EXPECT_LT(std::abs(EvaluateAt(c, z)), 1e-7 * scale) << i;
        }
    }
}

struct QuadraticCase
{
    double a, b, c;
    bool solved;
    int count;
    double root1, root2;
};

class QuadraticEquation : public ::testing::TestWithParam<QuadraticCase>
{
};

TEST_P(QuadraticEquation, RootsAndCount)
{
    QuadraticCase const q = GetParam();
    MMQuadraticEquation e(q.a, q.b, q.c);
    EXPECT_EQ(e.Solve(), q.solved);
    EXPECT_EQ(e.numberOfRoots, q.count);
    EXPECT_DOUBLE_EQ(e.root1, q.root1);
    EXPECT_DOUBLE_EQ(e.root2, q.root2);
}

INSTANTIATE_TEST_SUITE_P(Polynomials, QuadraticEquation,
                         ::testing::Values(QuadraticCase{1, -2, 1, true, 1, 1, 1},
                                           QuadraticCase{1, 0, 1, false, 0, 0, 0},
                                           QuadraticCase{1, -3, 2, true, 2, 1, 2},
                                           QuadraticCase{-1, 0, 4, true, 2, 2, -2}));

TEST(Quadratic1d, FitApexAndCoefficients)
{
    MM1dQuadratic q(9, 9, 9);
    EXPECT_FALSE(q.FitThroughMap({{0, 1}, {1, 2}}));
    EXPECT_TRUE(q == MM1dQuadratic(9, 9, 9));
    ASSERT_TRUE(q.FitThroughMap({{0, 1}, {1, 2}, {2, 5}}));
    EXPECT_TRUE(q == MM1dQuadratic(1, 0, 1));
    EXPECT_NEAR(q(3), 10.0, 1e-9);

    double x = 0, y = 0;
    ASSERT_TRUE(MM1dQuadratic(-1, 2, 0).GetTopOfQuadratic(x, y));
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 1.0);
    EXPECT_FALSE(MM1dQuadratic(0, 2, 1).GetTopOfQuadratic(x, y));
    double a = 5, b = 5, c = 5;
    EXPECT_FALSE(MM1dQuadratic(0, 2, 1).GetCoefficients(a, b, c));
    EXPECT_EQ(b, 0.0);
}

TEST(Quadratic2d, RecoversTheSampledSurfaceAndFailsWhenEmpty)
{
    MM2dQuadratic truth(0.5, -1.0, 0.25, 2.0, -3.0, 1.5);
    std::map<MMPoint2d<double>, double> samples;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j)
        {
            MMPoint2d<double> const p(i * 0.7, j * 1.3);
            samples[p] = truth(p);
        }
    MM2dQuadratic fit;
    ASSERT_TRUE(fit.FitThroughMap(samples));
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(fit.GetCoefficients()[k], truth.GetCoefficients()[k], 1e-10);

    MM2dQuadratic empty(1, 1, 1, 1, 1, 1);
    EXPECT_FALSE(empty.FitThroughMap({}));
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(empty.GetCoefficients()[k], 0.0);
}

TEST(Polynomial2d, DerivativesMatchGradientAndDegrees)
{
    MM2dPolynomial p(2, 1);
    double v = 1;
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 2; ++i)
            p.Coefficient(i, j) = v++;
    // p = 1 + 2x + 3x^2 + y (4 + 5x + 6x^2)
    MMPoint2d<double> const at(0.5, -2.0);
    EXPECT_DOUBLE_EQ(p.Evaluate(at), 1 + 1 + 0.75 - 2 * (4 + 2.5 + 1.5));
    MMPoint2d<double> g;
    p.EvaluateGradient(g, at);
    EXPECT_DOUBLE_EQ(g.x, 2 + 3 - 2 * (5 + 6));
    EXPECT_DOUBLE_EQ(g.y, 4 + 2.5 + 1.5);
    EXPECT_DOUBLE_EQ(p.EvaluateDerivative(at, 0, 1), g.y);
    EXPECT_DOUBLE_EQ(p.EvaluateDerivative(at, 2, 1), 12.0);
    EXPECT_EQ(p.EvaluateDerivative(at, 3, 0), 0.0);
    MM2dPolynomial copy;
    copy = p;
    EXPECT_EQ(copy.Evaluate(at), p.Evaluate(at));
    MM2dPolynomial const constructed(p);
    EXPECT_EQ(constructed.Evaluate(at), p.Evaluate(at));
    MM2dPolynomial constant;
    constant.Coefficient(0, 0) = 3;
    constant.EvaluateGradient(g, at);
    EXPECT_EQ(g.x, 0.0);
    EXPECT_EQ(g.y, 0.0);
}

struct Function : IFunction1D
{
    std::function<double(double)> f;
    explicit Function(std::function<double(double)> fn) : f(std::move(fn)) {}
    double Evaluate(double x) const override { return f(x); }
};

TEST(NumericalMethods, RidderRootsAndMissingBracket)
{
    Function const f([](double x) { return x * x - 2; });
    EXPECT_NEAR(MMNumericalMethods::FindRoot(0, 2, f, 1e-12), std::sqrt(2.0), 1e-10);
    EXPECT_EQ(MMNumericalMethods::FindRoot(2, 3, f, 1e-12), 0.0);
    Function const g([](double x) { return x - 1; });
    EXPECT_EQ(MMNumericalMethods::FindRoot(1, 3, g, 1e-12), 1.0);
}

TEST(NumericalMethods, GoldenSectionFindsTheMaximum)
{
    Function const f([](double x) { return -(x - 1) * (x - 1); });
    EXPECT_NEAR(MMNumericalMethods::FindPointOfExtremum(0, 0.5, 3, MMNumericalMethods::MAXIMUM, f, 1e-8), 1.0,
                1e-6);
    // The middle point nearer the upper end: the first probe goes below it.
    Function const g([](double x) { return -(x - 2) * (x - 2); });
    EXPECT_NEAR(MMNumericalMethods::FindPointOfExtremum(0, 2.5, 3, MMNumericalMethods::MAXIMUM, g, 1e-8), 2.0,
                1e-6);
}

TEST(NumericalMethods, BracketingInRootModeAndLimit)
{
    Function const down([](double x) { return -x; });
    double a = -1, b = -0.5, c = 0;
    EXPECT_EQ(
        MMNumericalMethods::BracketExtremumOrRoot(c, a, b, MMNumericalMethods::MINIMUM, down, 1000, true), 2);
    EXPECT_DOUBLE_EQ(a, -0.5);
    EXPECT_NEAR(b, 0.309017, 1e-12);
    a = -1;
    b = -0.5;
    EXPECT_EQ(MMNumericalMethods::BracketExtremumOrRoot(c, a, b, MMNumericalMethods::MINIMUM, down, 50, true),
              1);
    Function const up([](double x) { return x; });
    a = -1;
    b = -0.5;
    EXPECT_EQ(MMNumericalMethods::BracketExtremumOrRoot(c, a, b, MMNumericalMethods::MINIMUM, up, 1000, true),
              0);
    Function const bowl([](double x) { return (x - 3) * (x - 3); });
    a = 0;
    b = 0.5;
    ASSERT_EQ(
        MMNumericalMethods::BracketExtremumOrRoot(c, a, b, MMNumericalMethods::MINIMUM, bowl, 1e6, false), 0);
    EXPECT_LT(std::min(a, c), 3.0);
    EXPECT_GT(std::max(a, c), 3.0);
}

struct BracketCase
{
    char const* what;
    std::function<double(double)> f;
    MMNumericalMethods::EXTREMUM extremum;
    double a, b;    // start points, the function descending (in the sought sense) from a to b
    double extreme; // where the extremum lies
};

// Each row ends with b between a and c, below both of them in the sought sense, and the extremum
// inside the bracket; the rows take the parabola step inside the interval, beyond it and up to its limit.
TEST(NumericalMethods, BracketingEnclosesTheExtremum)
{
    BracketCase const rows[] = {
        {"parabola step lands on the minimum", [](double x) { return (x - 1) * (x - 1); },
         MMNumericalMethods::MINIMUM, 0, 0.5, 1},
        {"minimum beyond the first step", [](double x) { return (x - 3) * (x - 3); },
         MMNumericalMethods::MINIMUM, 0, 0.5, 3},
        {"maximum far away", [](double x) { return -(x - 10) * (x - 10); }, MMNumericalMethods::MAXIMUM, 0, 1,
         10},
        {"quartic", [](double x) { return x * x * x * x - 8 * x; }, MMNumericalMethods::MINIMUM, -2, -1,
         std::cbrt(2.0)},
        {"cosh from a small step", [](double x) { return std::cosh(x - 5); }, MMNumericalMethods::MINIMUM, 0,
         0.1, 5},
        {"slow exponential", [](double x) { return std::exp(-x) + x / 100; }, MMNumericalMethods::MINIMUM, 0,
         0.01, std::log(100.0)},
        {"descending to the left", [](double x) { return (x + 4) * (x + 4); }, MMNumericalMethods::MINIMUM, 0,
         -0.5, -4},
    };
    for (BracketCase const& row : rows)
    {
        Function const f(row.f);
        double const s = static_cast<double>(row.extremum);
        double a = row.a, b = row.b, c = 0;
        ASSERT_EQ(MMNumericalMethods::BracketExtremumOrRoot(c, a, b, row.extremum, f, 1e6, false), 0)
            << row.what;
        EXPECT_LT(std::min(a, c), b) << row.what;
        EXPECT_LT(b, std::max(a, c)) << row.what;
        EXPECT_LE(s * f.Evaluate(b), s * f.Evaluate(a)) << row.what;
        EXPECT_LT(s * f.Evaluate(b), s * f.Evaluate(c)) << row.what;
        EXPECT_LE(std::min(a, c), row.extreme) << row.what;
        EXPECT_GE(std::max(a, c), row.extreme) << row.what;
        // The bracket is what the golden-section search starts from.
        EXPECT_NEAR(MMNumericalMethods::FindPointOfExtremum(a, b, c, row.extremum, f, 1e-10), row.extreme,
                    1e-6)
            << row.what;
    }
    // The parabola through 0, 0.5 and 1.309017 has its vertex at the minimum itself.
    Function const bowl([](double x) { return (x - 1) * (x - 1); });
    double a = 0, b = 0.5, c = 0;
    ASSERT_EQ(
        MMNumericalMethods::BracketExtremumOrRoot(c, a, b, MMNumericalMethods::MINIMUM, bowl, 1e6, false), 0);
    EXPECT_DOUBLE_EQ(a, 0.5);
    EXPECT_NEAR(b, 1.0, 1e-12);
    EXPECT_NEAR(c, 0.5 + 1.618034 * 0.5, 1e-12);

    // A narrow bump on the parabola's vertex: the step between b and c lands above b and becomes c.
    Function const bump(
        [](double x) { return (x - 2) * (x - 2) + 5 * std::exp(-std::pow((x - 2) / 0.01, 2)); });
    a = 0.3;
    b = 1;
    ASSERT_EQ(
        MMNumericalMethods::BracketExtremumOrRoot(c, a, b, MMNumericalMethods::MINIMUM, bump, 1e6, false), 0);
    EXPECT_DOUBLE_EQ(a, 0.3);
    EXPECT_DOUBLE_EQ(b, 1);
    EXPECT_NEAR(c, 2, 1e-9);
}

// Paths of the bracketing that the tables above do not take, each with a result the rule fixes.
TEST(NumericalMethods, BracketingPathsInRootModeAndOverAConcaveFunction)
{
    double const gold = 1.618034;
    // b on the root: fa fb = 0 counts as a sign change at once.
    Function const down([](double x) { return -x; });
    double a = -1, b = 0, c = 0;
    EXPECT_EQ(
        MMNumericalMethods::BracketExtremumOrRoot(c, a, b, MMNumericalMethods::MINIMUM, down, 1000, true), 2);
    EXPECT_EQ(a, -1.0);
    EXPECT_EQ(b, 0.0);

    // e^-x - 1/2 falls through its root at ln 2: the parabola step beyond c lands lower, and the sign
    // change between a and the old c ends the search with a unchanged and b the old c.
    Function const falling([](double x) { return std::exp(-x) - 0.5; });
    a = 0;
    b = 0.5;
    EXPECT_EQ(
        MMNumericalMethods::BracketExtremumOrRoot(c, a, b, MMNumericalMethods::MINIMUM, falling, 1000, true),
        2);
    EXPECT_EQ(a, 0.0);
    EXPECT_NEAR(b, 0.5 + gold * 0.5, 1e-15);
    // From a shorter start the same step finds no sign change yet; the values move on with the points,
    // and the next test finds it between the old c, now a, and the parabola's point.
    a = 0;
    b = 0.1;
    EXPECT_EQ(
        MMNumericalMethods::BracketExtremumOrRoot(c, a, b, MMNumericalMethods::MINIMUM, falling, 1000, true),
        2);
    EXPECT_NEAR(a, 0.1 + gold * 0.1, 1e-15);

    // -x^2 from 0 and 0.5: the parabola's vertex lies behind b, so the golden step from c is taken; with
    // the limit 2.5 the search gives up after it.
    Function const cap([](double x) { return -x * x; });
    a = 0;
    b = 0.5;
    EXPECT_EQ(
        MMNumericalMethods::BracketExtremumOrRoot(c, a, b, MMNumericalMethods::MINIMUM, cap, 2.5, false), 1);
    double const c0 = 0.5 + gold * 0.5;
    EXPECT_NEAR(a, 0.5, 1e-15);
    EXPECT_NEAR(b, c0, 1e-15);
    EXPECT_NEAR(c, c0 + gold * (c0 - 0.5), 1e-15);
}

// With a loose tolerance the golden-section search stops early, and its result shows its start points
// and its final choice.
TEST(NumericalMethods, GoldenSectionStartsAndFinalChoice)
{
    // b nearer a: x1 = b, x2 = b + 0.381966 (c - b); one step, then x1 is the better one.
    Function const f([](double x) { return -(x - 1) * (x - 1); });
    EXPECT_NEAR(MMNumericalMethods::FindPointOfExtremum(0, 0.5, 3, MMNumericalMethods::MAXIMUM, f, 1),
                0.5 + 0.381966 * 2.5, 1e-15);
    // b nearer c: x2 = b, x1 = b - 0.381966 (b - a); no step at all, and x1 is the better one.
    Function const g([](double x) { return -(x - 2) * (x - 2); });
    EXPECT_NEAR(MMNumericalMethods::FindPointOfExtremum(0, 2.5, 3, MMNumericalMethods::MAXIMUM, g, 1),
                2.5 - 0.381966 * 2.5, 1e-15);
}

// Ridders' method over rising and falling functions, steep and flat ones, and roots at an end of the
// interval; each row's root to well within the tolerance.
TEST(NumericalMethods, RidderRootsOfATable)
{
    struct Row
    {
        char const* what;
        std::function<double(double)> f;
        double x1, x2, root;
    } const rows[] = {
        {"rising parabola", [](double x) { return x * x - 2; }, 0, 2, std::sqrt(2.0)},
        {"falling parabola", [](double x) { return 2 - x * x; }, 0, 2, std::sqrt(2.0)},
        {"interval given high to low", [](double x) { return x * x - 2; }, 2, 0, std::sqrt(2.0)},
        {"cosine", [](double x) { return std::cos(x); }, 0, 3, std::acos(0.0)},
        {"cubic", [](double x) { return x * x * x - x - 1; }, 1, 2, 1.324717957244746},
        {"exponential", [](double x) { return std::exp(x) - 10; }, 0, 5, std::log(10.0)},
        {"steep step", [](double x) { return std::tanh(20 * (x - 0.3)); }, -1, 1, 0.3},
        {"flat near the root", [](double x) { return std::pow(x - 0.7, 3) + 1e-3 * (x - 0.7); }, 0, 2, 0.7},
        {"straight line", [](double x) { return 2 * x - 1; }, 0, 3, 0.5},
        {"root at the upper end", [](double x) { return x - 3; }, 1, 3, 3},
    };
    for (Row const& row : rows)
    {
        Function const f(row.f);
        EXPECT_NEAR(MMNumericalMethods::FindRoot(row.x1, row.x2, f, 1e-12), row.root, 1e-9) << row.what;
    }
    // A second estimate within the tolerance of the first: the first is the result. For x^2 - 2 on
    // [0, 2] it is 1 + 1/sqrt(5), the next one 1.4144.
    Function const f([](double x) { return x * x - 2; });
    EXPECT_NEAR(MMNumericalMethods::FindRoot(0, 2, f, 0.3), 1 + 1 / std::sqrt(5.0), 1e-15);
}

} // namespace
