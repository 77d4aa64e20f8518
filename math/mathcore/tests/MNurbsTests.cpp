/*
 * Checks spline code from the bottom up: single polynomials, polynomials joined piecewise over a
 * knot vector, the B-spline basis built from them, and finally whole curves with position, speed
 * and acceleration. The lower layers are compared with hand-computed values, the quarter circle
 * with geometric identities and finite differences. The last test hands sample points and basis
 * values to a Python script that evaluates the same basis with sympy, and is skipped when the
 * script returns nothing. The rule that the knot count equals control values plus order runs
 * through all the curve tests.
 */
#include "math/mathcore/MNurbs.h"

#include "PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Pairs = std::vector<std::pair<double, double>>;

TEST(MNurbsPolynom, CoefficientsDegreeAndDerivative)
{
    MNurbs::MPolynom p(2);
    // Setting a coefficient beyond the current degree extends the polynomial, the gap being filled
    // with zeros: p is now 2 + x^3, hence 10 at x = 2.
    p.SetCoefficient(3, 1);
    p.SetCoefficient(-1, 9); // ignored
    MNurbs::MPolynom constant(1);
    constant.SetCoefficient(0, 7);
    EXPECT_EQ(constant.Coefficient(0), 7.0);
    EXPECT_EQ(constant.Degree(), 0);
    EXPECT_EQ(p.Degree(), 3);
    EXPECT_EQ(p.Calculate(2.0), 10.0);
    // Reading outside the stored range, above or below, gives 0 and is not an error.
    EXPECT_EQ(p.Coefficient(7), 0.0);
    EXPECT_EQ(p.Coefficient(0), 2.0) << "the constant term";
    EXPECT_EQ(p.Coefficient(-1), 0.0);
    p.Differentiate();
    // Degree reflects the stored size, not the highest non-zero term: the derivative 3x^2 still
    // reports 3, with a zero on top.
    EXPECT_EQ(p.Degree(), 3); // the size stays
    EXPECT_EQ(p.Coefficient(2), 3.0);
    EXPECT_EQ(p.Coefficient(0), 0.0);
    EXPECT_EQ(p.Coefficient(3), 0.0);
    MNurbs::MPolynom q(1);
    q.SetCoefficient(1, 1); // 1 + x
    MNurbs::MPolynom r(-1);
    r.SetCoefficient(1, 1); // -1 + x
    q *= r;
    EXPECT_EQ(q.Degree(), 2);
    EXPECT_EQ(q.Calculate(3.0), 8.0); // x^2 - 1
    // Adding 1 cancels the constant term and leaves x^2, so doubling gives 2 * 9 at x = 3.
    q += MNurbs::MPolynom(1);
    q *= 2.0;
    EXPECT_EQ(q.Calculate(3.0), 18.0);
}

TEST(MNurbsPartialPolynom, CountsAndKnotSets)
{
    using PP = MNurbs::MPartialPolynom;
    EXPECT_THROW(PP({0, 1, 2}, {MNurbs::MPolynom(1)}), PP::MWrongCountsException);
    try
    {
        // Built a second time to read the counts that the exception carries.
        PP({0, 1, 2}, {MNurbs::MPolynom(1)});
    }
    catch (PP::MWrongCountsException const& e)
    {
        EXPECT_EQ(e.KnotCount(), 3);
        EXPECT_EQ(e.PolynomCount(), 1);
        EXPECT_STREQ(e.what(), "polynoms count must be 1 less than knots count");
    }
    PP a({0, 1, 2}, {MNurbs::MPolynom(1), MNurbs::MPolynom(2)});
    // Knot sets match when each pair of knots differs by less than 1e-11, so that sets differing
    // by rounding can still be combined.
    PP const close({0, 1 + 1e-12, 2}, {MNurbs::MPolynom(1), MNurbs::MPolynom(2)});
    PP const far({0, 1 + 1e-11, 2}, {MNurbs::MPolynom(1), MNurbs::MPolynom(2)});
    PP const fewer({0, 2}, {MNurbs::MPolynom(1)});
    EXPECT_NO_THROW(a += close);
    EXPECT_THROW(a += far, PP::MDifferentKnotSet);
    EXPECT_THROW(a *= fewer, MNurbs::MInternalLogicError);
    PP const longer({0, 1, 2, 3}, {MNurbs::MPolynom(1), MNurbs::MPolynom(2), MNurbs::MPolynom(3)});
    EXPECT_THROW(a += longer, PP::MDifferentKnotSet) << "the same knots and one more";
    PP const otherStart({0.5, 1, 2}, {MNurbs::MPolynom(1), MNurbs::MPolynom(2)});
    EXPECT_THROW(a += otherStart, PP::MDifferentKnotSet) << "only the first knot differs";
    // Placed at 0 because the difference is then exactly 1e-11; next to 1, as in the knot set
    // above, the spacing of doubles would blur it. The bound itself already counts as different.
    PP const atTheBound({1e-11, 1, 2}, {MNurbs::MPolynom(1), MNurbs::MPolynom(2)});
    EXPECT_THROW(a += atTheBound, PP::MDifferentKnotSet) << "a difference of exactly 1e-11";
    // The second interval holds 2 + 2 from the one addition that succeeded. The additions that
    // threw must therefore have left it unchanged, or the value would be larger.
    EXPECT_EQ(a.Calculate(1.5), 4.0);
    // The last knot still belongs to the last interval; beyond it, and before the first knot, the
    // value is 0.
    EXPECT_EQ(a.Calculate(2.0), 4.0);
    EXPECT_EQ(a.Calculate(2.5), 0.0);
    EXPECT_EQ(a.Calculate(-0.5), 0.0);
}

TEST(MNurbsBasis, OrderOneIndicators)
{
    // At order 1 each basis function is 1 on its own knot interval and 0 elsewhere. Three knots
    // give 3 - 1 = 2 functions; fewer than two knots span no interval and give an empty basis.
    auto const basis = MNurbs::MNonRationalNurbs::CreateBSplineBasis({0, 1, 2}, 1);
    ASSERT_EQ(basis.size(), 2u);
    EXPECT_EQ(basis[0].Calculate(0.5), 1.0);
    EXPECT_EQ(basis[0].Calculate(1.5), 0.0);
    EXPECT_EQ(basis[1].Calculate(1.5), 1.0);
    EXPECT_TRUE(MNurbs::MNonRationalNurbs::CreateBSplineBasis({0}, 1).empty());
    EXPECT_TRUE(MNurbs::MNonRationalNurbs::CreateBSplineBasis({}, 1).empty());
}

// The product of two partial polynomials is taken interval by interval.
TEST(MNurbsPartialPolynom, ProductIntervalByInterval)
{
    using PP = MNurbs::MPartialPolynom;
    MNurbs::MPolynom onePlusX(1);
    onePlusX.SetCoefficient(1, 1);
    MNurbs::MPolynom x(0);
    x.SetCoefficient(1, 1);
    PP a({0, 1, 2}, {onePlusX, MNurbs::MPolynom(2)});
    a *= PP({0, 1, 2}, {x, MNurbs::MPolynom(3)});
    // 1.5 * 0.5 in the first interval; in the second the constants multiply to 2 * 3.
    EXPECT_DOUBLE_EQ(a.Calculate(0.5), 0.75); // (1 + x) x
    EXPECT_DOUBLE_EQ(a.Calculate(1.5), 6.0);
}

TEST(MNurbs, LinearOnADoubledKnotVector)
{
    MNurbs::MNonRationalNurbs const spline({0, 0, 1, 1}, {3, 5}, 2);
    EXPECT_DOUBLE_EQ(spline.Position(0.5), 4.0);
    EXPECT_DOUBLE_EQ(spline.Position(1.0), 5.0);
    EXPECT_EQ(spline.Position(1.5), 0.0);
    EXPECT_DOUBLE_EQ(spline.Speed(0.25), 2.0);
    // With weights of 1 the weighted class must behave like the plain spline, including the 0
    // outside the knots.
    MNurbs const polynomial({0, 0, 1, 1}, Pairs{{3, 1}, {5, 1}}, 2);
    EXPECT_DOUBLE_EQ(polynomial.Position(0.5), 4.0);
    EXPECT_DOUBLE_EQ(polynomial.Speed(0.5), 2.0);
    EXPECT_DOUBLE_EQ(polynomial.Acceleration(0.5), 0.0);
    EXPECT_EQ(polynomial.Position(2.0), 0.0);
    // With unequal weights the position is a quotient whose numerator and denominator both vanish
    // outside the knots, so the result is NaN and not 0.
    EXPECT_TRUE(std::isnan(MNurbs({0, 0, 1, 1}, Pairs{{3, 2}, {5, 1}}, 2).Position(2.0)));
    // A weight 5e-11 away from 1 makes the function rational (0 / 0 outside the knots); 5e-12 does not.
    EXPECT_TRUE(std::isnan(MNurbs({0, 0, 1, 1}, Pairs{{3, 1 + 5e-11}, {5, 1}}, 2).Position(2.0)));
    EXPECT_EQ(MNurbs({0, 0, 1, 1}, Pairs{{3, 1 + 5e-12}, {5, 1}}, 2).Position(2.0), 0.0);
}

TEST(MNurbs, RationalQuarterCircleByTheQuotientRule)
{
    // The middle weight is the cosine of half the 90 degree arc; with any other weight the same
    // control points would give a conic that is not a circle. At t = 0.5, x is (0.25 + 0.5w) /
    // (0.5 + 0.5w) = 0.7071, the 45 degree point.
    double const w = std::sqrt(0.5);
    MNurbs const x({0, 0, 0, 1, 1, 1}, Pairs{{1, 1}, {1, w}, {0, 1}}, 3);
    MNurbs const y({0, 0, 0, 1, 1, 1}, Pairs{{0, 1}, {1, w}, {1, 1}}, 3);
    // 0.125 is exact in binary, so the sum reaches 1.0 without drift and both end knots are
    // sampled.
    for (double t = 0.0; t <= 1.0; t += 0.125)
    {
        double const px = x.Position(t), py = y.Position(t);
        EXPECT_NEAR(px * px + py * py, 1.0, 1e-14) << t;
        double const vx = x.Speed(t), vy = y.Speed(t);
        EXPECT_NEAR(px * vx + py * vy, 0.0, 1e-13) << t; // tangent perpendicular to the radius
        double const ax = x.Acceleration(t), ay = y.Acceleration(t);
        // d2/dt2 |C|^2 = 2 (|C'|^2 + C . C'') = 0 on a circle.
        EXPECT_NEAR(vx * vx + vy * vy + px * ax + py * ay, 0.0, 1e-12) << t;
        // Along the tangent too: inside the knots the acceleration is the derivative of the speed.
        double const h = 1e-5;
        // At either end one of the two neighbours t - h and t + h would lie outside the knots,
        // where a rational curve evaluates to NaN.
        if (t > 0.0 && t < 1.0)
        {
            EXPECT_NEAR(ax, (x.Speed(t + h) - x.Speed(t - h)) / (2 * h), 1e-6) << t;
            EXPECT_NEAR(ay, (y.Speed(t + h) - y.Speed(t - h)) / (2 * h), 1e-6) << t;
        }
    }
}

TEST(MNurbs, ConstructionErrors)
{
    // The counts are right here, 3 = 2 + 1, so the order of the knots is the sole defect.
    EXPECT_THROW(MNurbs({0, 2, 1}, Pairs{{1, 1}, {1, 1}}, 1), MNurbs::MUnsortedKnots);
    try
    {
        // One knot too few, since 3 control values of order 1 need 4; the next case has one too
        // many. The equality must fail in both directions.
        MNurbs({0, 1, 2}, Pairs{{1, 1}, {1, 1}, {1, 1}}, 1);
        ADD_FAILURE() << "no exception";
    }
    catch (MNurbs::MWrongCountsException const& e)
    {
        EXPECT_EQ(e.KnotCount(), 3);
        EXPECT_EQ(e.ControlValueCount(), 3);
        EXPECT_EQ(e.Order(), 1);
    }
    try
    {
        MNurbs({0, 1, 2, 3}, Pairs{{1, 1}, {1, 1}}, 1);
        ADD_FAILURE() << "no exception";
    }
    catch (MNurbs::MWrongCountsException const& e)
    {
        EXPECT_EQ(e.KnotCount(), 4);
        EXPECT_EQ(e.ControlValueCount(), 2);
        EXPECT_EQ(e.Order(), 1);
        EXPECT_STREQ(e.what(), "count of knots must be equal to control points count + order");
    }
    EXPECT_THROW(MNurbs({1, 0, 2}, Pairs{{1, 1}, {1, 1}}, 1), MNurbs::MUnsortedKnots) << "the first pair";
    try
    {
        // The counts do not match either, 2 knots against 1 + 0, so the order has to be checked
        // before them for this exception to appear.
        MNurbs({0, 1}, Pairs{{1, 1}}, 0);
        ADD_FAILURE() << "no exception";
    }
    catch (MNurbs::MNonPositiveOrderException const& e)
    {
        EXPECT_EQ(e.Order(), 0);
        EXPECT_STREQ(e.what(), "order must be positive");
    }
    EXPECT_STREQ(MNurbs::MUnsortedKnots().what(), "knot vector must be sorted in nondecreasing order");
}

// Every interval polynomial of every basis function against sympy's bspline_basis_set, at order
// points inside each interval of positive length (which fixes the polynomial).
TEST(MNurbsOracle, BasisIntervalsMatchSympy)
{
    // Triple end knots, a double knot inside and a last interval of length 1.5 cover repeated and
    // uneven spacing. Ten knots at order 3 give 7 basis functions.
    std::vector<double> const knots{0, 0, 0, 1, 2, 2, 3, 4.5, 4.5, 4.5};
    int const order = 3;
    auto const basis = MNurbs::MNonRationalNurbs::CreateBSplineBasis(knots, order);
    ASSERT_EQ(basis.size(), knots.size() - order);
    std::ostringstream ours, xs;
    // 17 significant digits reproduce a double exactly when read back, so printing adds no error
    // to the comparison.
    ours.precision(17);
    xs.precision(17);
    for (size_t j = 0; j + 1 < knots.size(); ++j)
    {
        // A repeated knot makes an interval of zero length, which has no inside to sample.
        if (!(knots[j] < knots[j + 1]))
            continue;
        for (int s = 1; s <= order; ++s)
        {
            // For order 3 the samples lie at 1/4, 1/2 and 3/4 of the interval, and three values
            // determine a polynomial of degree 2. Staying off the knots avoids the question of
            // which neighbouring interval owns a knot.
            double const x = knots[j] + (knots[j + 1] - knots[j]) * s / (order + 1.0);
            xs << x << ",";
            for (auto const& b : basis)
                ours << b.Calculate(x) << ",";
        }
    }
    // sympy takes the degree, 2, where our code takes the order, 3. The script walks points first
    // and basis functions second, the order in which our values were written. Since zip stops at
    // the shorter list, a length mismatch prints a word instead of a misleading maximum.
    std::string const script =
        "from sympy import Rational, bspline_basis_set, symbols, nsimplify\n"
        "x = symbols('x')\n"
        "knots = [0, 0, 0, 1, 2, 2, 3, Rational(9, 2), Rational(9, 2), Rational(9, 2)]\n"
        "B = bspline_basis_set(2, knots, x)\n"
        "xs = [" +
        xs.str() +
        "]\n"
        "ours = [" +
        ours.str() +
        "]\n"
        "ref = [float(b.subs(x, nsimplify(v, rational=True))) for v in xs for b in B]\n"
        "print(repr(max(abs(a - b) for a, b in zip(ref, ours))) if len(ref) == len(ours) "
        "else 'count')\n";
    std::string const out = test_oracle::RunPython(script);
    if (out.empty())
        GTEST_SKIP() << "python3 with sympy is not available";
    // Must come before std::stod, which throws on text that does not start with a number.
    ASSERT_EQ(out.rfind("count", 0), std::string::npos);
    RecordProperty("worst", out.substr(0, out.find('\n')));
    EXPECT_LT(std::stod(out), 1e-13) << out;
}

} // namespace
