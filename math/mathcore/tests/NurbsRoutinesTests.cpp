/*
 * Checks the NURBS routines: knot vectors, point helpers, curve and surface evaluation, knot
 * insertion, order elevation, splitting, least-squares fitting and the texts of status codes.
 * Routines that reshape a curve are tested by building it twice, changing one copy and comparing
 * both over many parameters with ExpectSameCurve. OwnedCurve owns the arrays, because insertion,
 * elevation and splitting work on the caller's pointers and counts. Other expectations are worked
 * by hand, come from difference quotients, or are computed by scipy in a Python script that
 * receives our numbers as text and prints the largest deviation; without its output those tests
 * are skipped. Status 0 means success throughout, and routines with a status argument do nothing
 * when it already holds an error.
 */
#include "math/mathcore/NurbsRoutines.h"

#include "PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Nurbs;

// A curve whose arrays are owned by the test (allocated with array new, as the routines expect).
struct OwnedCurve
{
    // k is the order, that is the degree plus one; knots holds n + k values and ctrl holds n
    // points. The members are public because the routines take them by reference and change them
    // together.
    int k = 0;
    std::int64_t n = 0;
    double* knots = nullptr;
    Point4D* ctrl = nullptr;

    // An empty curve with null arrays, to be filled by a split. Deleting null pointers is
    // harmless, so it may also stay empty.
    OwnedCurve() = default;
    // n is taken from the points, so knotValues must hold points.size() + order values; Knots()
    // and the routines read that many.
    OwnedCurve(int order, std::vector<double> const& knotValues, std::vector<Point4D> const& points)
        : k(order), n(static_cast<std::int64_t>(points.size())), knots(new double[knotValues.size()]),
          ctrl(new Point4D[points.size()])
    {
        std::copy(knotValues.begin(), knotValues.end(), knots);
        std::copy(points.begin(), points.end(), ctrl);
    }
    // A copy would hold the same two pointers, and both destructors would delete them.
    OwnedCurve(OwnedCurve const&) = delete;
    OwnedCurve& operator=(OwnedCurve const&) = delete;
    // Frees the arrays the members point to at the end, which need not be the ones the constructor
    // allocated.
    ~OwnedCurve()
    {
        delete[] knots;
        delete[] ctrl;
    }
    std::vector<double> Knots() const { return std::vector<double>(knots, knots + n + k); }
    // Cartesian value and derivatives (second derivative corrected to the true one).
    bool Eval(double u, Point out[3]) const
    {
        if (nurbs_curv_eval(2, k, n, knots, ctrl, u, out) != 0)
            return false;
        // nurbs_curv_eval leaves the factor k - 1 out of the second derivative. For a quadratic it
        // returns P0 - 2 P1 + P2, and the true value is twice that.
        out[2] = PScale(out[2], k - 1);
        return true;
    }
};

// A clamped cubic with seven control points and the given weights (homogeneous coordinates).
std::vector<Point4D> RandomControlPoints(std::mt19937& rng, int count, bool rational)
{
    std::uniform_real_distribution<double> coordinate(-5.0, 5.0), weight(0.5, 2.0);
    std::vector<Point4D> points;
    for (int i = 0; i < count; ++i)
    {
        // Weights stay between 0.5 and 2, so the denominator of the rational curve cannot come
        // near zero. Weight 1 throughout gives a plain polynomial spline.
        double const w = rational ? weight(rng) : 1.0;
        // Each coordinate is stored already multiplied by its weight. Inside braces the draws
        // happen from left to right, so a given seed always yields the same points.
        points.push_back(Point4D{coordinate(rng) * w, coordinate(rng) * w, coordinate(rng) * w, w});
    }
    return points;
}

// Evenly spaced knots on [0, 1] with k equal values at each end: k = 3 and n = 5 give 0 0 0 1/3
// 2/3 1 1 1.
std::vector<double> ClampedKnots(int k, std::int64_t n)
{
    std::vector<double> knots(static_cast<std::size_t>(n + k));
    load_knots_unif_open(knots.data(), k, n);
    return knots;
}

// A tolerance of 0 asks for exact equality.
void ExpectPointNear(Point a, Point b, double tolerance, std::string const& what = {})
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

std::string PyList(std::vector<double> const& values)
{
    // 17 significant digits carry a double through text without loss, so Python computes with
    // exactly our values.
    std::ostringstream out;
    out.precision(17);
    // The comma after the last element is valid in a Python list, so it needs no special case.
    out << "[";
    for (double v : values)
        out << v << ",";
    out << "]";
    return out.str();
}

// Writes one [x,y,z,w] row per point, so that numpy reads a count x 4 array and the script can
// pick single components by column.
std::string PyPoints(Point4D const* points, std::int64_t count)
{
    std::ostringstream out;
    out.precision(17);
    out << "[";
    for (std::int64_t i = 0; i < count; ++i)
        out << "[" << points[i].x << "," << points[i].y << "," << points[i].z << "," << points[i].w << "],";
    out << "]";
    return out.str();
}

// A figure for the test report.
std::string Figure(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// Runs a script that prints one number and returns it. No output gives NaN, which the callers turn
// into a skipped test; output that is not a number makes std::stod throw and so fails the test.
double RunOracle(std::string const& script)
{
    std::string const out = test_oracle::RunPython(script);
    if (out.empty())
        return std::nan("");
    return std::stod(out);
}

TEST(NurbsKnots, UniformVectors)
{
    double knots[8];
    // Start values outside the expected range, so the checks below show that the call sets them.
    double tMin = -1, tMax = -1;
    int status = 0;
    load_knots_unif(knots, 3, 5, tMin, tMax, 0, status);
    double const clamped[8] = {0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(knots[i], clamped[i]) << i;
    EXPECT_EQ(tMin, 0.0);
    EXPECT_EQ(tMax, 1.0);
    // Kind 1 spaces all knots evenly, from -2/3 to 5/3. The curve's range is still [0, 1], because
    // knots[2] and knots[5] hold 0 and 1.
    load_knots_unif(knots, 3, 5, tMin, tMax, 1, status);
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(knots[i], (i - 2) / 3.0) << i;
    EXPECT_EQ(tMin, 0.0);
    EXPECT_EQ(tMax, 1.0);
    // Clears the result of the previous call, which the next one has to reproduce; otherwise a
    // call that wrote nothing would pass.
    for (double& knot : knots)
        knot = 9;
    load_knots_unif(knots, 3, 5, tMin, tMax, 2, status); // kind 2 is the periodic vector too
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(knots[i], (i - 2) / 3.0) << i;
    // The weight sum takes the weight of each control point of the span.
    double const bezier[6] = {0, 0, 0, 1, 1, 1};
    Point4D const weighted[3] = {{0, 0, 0, 1}, {1, 0, 0, 2}, {2, 0, 0, 3}};
    double weightSum = 0, values[3];
    std::int64_t span = 0;
    bc_eval_b_code(0.5, 3, 3, bezier, weighted, weightSum, span, values, status);
    // The quadratic basis values at 0.5 are 0.25, 0.5 and 0.25, so the sum is 0.25 + 1 + 0.75 = 2.
    // Distinct weights show that each is paired with its own basis value.
    EXPECT_DOUBLE_EQ(weightSum, 0.25 * 1 + 0.5 * 2 + 0.25 * 3);
    status = 6;
    knots[0] = 42;
    load_knots_unif(knots, 3, 5, tMin, tMax, 0, status);
    EXPECT_EQ(knots[0], 42.0); // a set status stops the chain
    EXPECT_EQ(load_knots_unif_open(knots, 3, 5), 2);
}

TEST(NurbsKnots, SpanSearchAndCounting)
{
    std::vector<double> const knots = ClampedKnots(3, 5); // 0 0 0 1/3 2/3 1 1 1
    int status = 0;
    // Spans are numbered from 1 by their left knot: 3 is the span between knots[2] and knots[3],
    // the first one of positive length.
    EXPECT_EQ(find_left(0.0, 5, 3, knots.data(), status), 3);
    EXPECT_EQ(find_left(0.5, 5, 3, knots.data(), status), 4);
    // The right end belongs to the last span, [2/3, 1]; otherwise the curve could not be evaluated
    // at its end.
    EXPECT_EQ(find_left(1.0, 5, 3, knots.data(), status), 5);
    EXPECT_EQ(status, 0);
    std::vector<double> const flat(8, 2.0);
    find_left(2.0, 5, 3, flat.data(), status);
    EXPECT_EQ(status, 16);
    // The status has to be cleared by hand between calls, since a routine that finds it set need
    // not do its work.
    status = 0;
    EXPECT_EQ(find_left(1.0, 5, 3, flat.data(), status), 3) << "before the knots, no span of positive length";
    EXPECT_EQ(status, 16);
    status = 0;
    EXPECT_EQ(find_left(-1.0, 5, 3, knots.data(), status), 3) << "before the range: the first span";
    EXPECT_EQ(status, 0);
    // Counts distinct values, both ends included: 0, 1/3, 2/3 and 1.
    EXPECT_EQ(number_different_knots(3, 5, knots.data()), 4);
    // The clamped start value stands three times in the vector, yet its multiplicity is reported
    // as 0.
    EXPECT_EQ(get_multiplicity(0.0, 5, 3, knots.data()), 0);
}

struct BinomialCase
{
    std::int64_t n, k, expected;
};

class NurbsBinomial : public ::testing::TestWithParam<BinomialCase>
{
};

TEST_P(NurbsBinomial, Value)
{
    EXPECT_EQ(Binomial(GetParam().n, GetParam().k), GetParam().expected);
}

// Besides ordinary values such as 10 * 9 * 8 / 6 = 120, the table covers both edges k = 0 and k =
// n and the arguments out of range, which give 0 instead of an error.
INSTANTIATE_TEST_SUITE_P(Nurbs, NurbsBinomial,
                         ::testing::Values(BinomialCase{5, 2, 10}, BinomialCase{7, 0, 1},
                                           BinomialCase{7, 7, 1}, BinomialCase{10, 3, 120},
                                           BinomialCase{3, 4, 0}, BinomialCase{3, -1, 0},
                                           BinomialCase{-2, 0, 0}));

TEST(NurbsPoints, HelpersKeepTheirConventions)
{
    // SubP subtracts its first argument from its second, giving the vector from a to b. SubP4D
    // below has the same order, so swapping arguments flips every sign.
    Point const d = SubP(MakeP(1, 2, 3), MakeP(4, 6, 8));
    ExpectPointNear(d, MakeP(3, 4, 5), 0);
    Point4D const q = MakeP4D(MakeP(2, 4, 6), 2);
    EXPECT_EQ(q.x, 2.0);         // no multiplication by the weight
    EXPECT_EQ(P4DtoP(q).z, 6.0); // no division either
    // Adds the Cartesian points and the weights separately: (1, 2, 3) + (1, 1, 1) has x = 2, the
    // weight is 2 + 3 = 5, and the stored x is 2 * 5 = 10.
    Point4D const sum = AddP4DB(Point4D{2, 4, 6, 2}, Point4D{3, 3, 3, 3});
    EXPECT_DOUBLE_EQ(sum.w, 5.0);
    EXPECT_DOUBLE_EQ(sum.x, 5.0 * (1 + 1));
    // Scales the Cartesian point and the weight alike, so the stored coordinates grow by 3 * 3 = 9
    // and the weight only by 3.
    Point4D const scaled = P4DScaleB(Point4D{1, 2, 3, 4}, 3);
    EXPECT_EQ(scaled.x, 9.0);
    EXPECT_EQ(scaled.w, 12.0);
    EXPECT_EQ(SubP4D(Point4D{1, 1, 1, 1}, Point4D{0, 0, 0, 0}).w, -1.0);
    Point4D const difference =
        SubP4D(Point4D{1, 2, 3, 4}, Point4D{10, 20, 30, 40}); // b - a in every component
    EXPECT_EQ(difference.x, 9.0);
    EXPECT_EQ(difference.y, 18.0);
    EXPECT_EQ(difference.z, 27.0);
    EXPECT_EQ(difference.w, 36.0);
    // The plain forms treat the weight as a fourth coordinate.
    Point4D const plain = AddP4D(Point4D{2, 4, 6, 2}, Point4D{3, 3, 3, 3});
    EXPECT_EQ(plain.x, 5.0);
    EXPECT_EQ(plain.w, 5.0);
    Point4D const all = P4DScale(Point4D{1, 2, 3, 4}, 3);
    EXPECT_EQ(all.x, 3.0);
    EXPECT_EQ(all.w, 12.0);
    ExpectPointNear(AddP(MakeP(1, 2, 3), MakeP(4, 6, 8)), MakeP(5, 8, 11), 0);
    ExpectPointNear(PCOPY(MakeOrigin()), MakeP(0, 0, 0), 0);
    Point4D const zero = P4DCOPY(MakeZero());
    EXPECT_EQ(zero.w, 0.0);
    EXPECT_EQ(zero.z, 0.0);
    ExpectPointNear(PCOPY(MakeP(1, 2, 3)), MakeP(1, 2, 3), 0);
    ExpectPointNear(PScale(MakeP(1, 2, 3), 2), MakeP(2, 4, 6), 0);
}

// Every component of the four-component helpers, each from its own inputs.
TEST(NurbsPoints, EveryComponentOfTheHomogeneousHelpers)
{
    // The inputs differ in every component, so a helper that mixed up two coordinates would give a
    // wrong number. The results are computed while the table is being initialised.
    struct Row
    {
        char const* what;
        Point4D result, expected;
    } const rows[] = {
        {"AddP4D", AddP4D(Point4D{1, 2, 3, 4}, Point4D{10, 20, 30, 40}), Point4D{11, 22, 33, 44}},
        // Cartesian (1, 2, 3) weight 2 plus Cartesian (5, 5, 5) weight 4: 6 * (6, 7, 8), weight 6.
        {"AddP4DB", AddP4DB(Point4D{2, 4, 6, 2}, Point4D{20, 20, 20, 4}), Point4D{36, 42, 48, 6}},
        {"P4DScale", P4DScale(Point4D{1, 2, 3, 4}, 3), Point4D{3, 6, 9, 12}},
        {"P4DScaleB", P4DScaleB(Point4D{1, 2, 3, 4}, 3), Point4D{9, 18, 27, 12}},
        {"P4DCOPY", P4DCOPY(Point4D{1, 2, 3, 4}), Point4D{1, 2, 3, 4}},
        {"MakeZero", MakeZero(), Point4D{0, 0, 0, 0}},
    };
    for (Row const& row : rows)
    {
        EXPECT_DOUBLE_EQ(row.result.x, row.expected.x) << row.what;
        EXPECT_DOUBLE_EQ(row.result.y, row.expected.y) << row.what;
        EXPECT_DOUBLE_EQ(row.result.z, row.expected.z) << row.what;
        EXPECT_DOUBLE_EQ(row.result.w, row.expected.w) << row.what;
    }
}

TEST(NurbsEvaluation, QuadraticBezierAndEnds)
{
    // A single span with as many points as the order, so the curve is the Bezier curve of its
    // points and can be checked by hand.
    OwnedCurve const c(3, {0, 0, 0, 1, 1, 1}, {{0, 0, 0, 1}, {1, 2, 0, 1}, {4, 0, 2, 1}});
    Point out[3];
    ASSERT_EQ(nurbs_curv_eval(2, c.k, c.n, c.knots, c.ctrl, 0.3, out), 0);
    ExpectPointNear(out[2], MakeP(0 - 2 + 4, 0 - 4 + 0, 0 - 0 + 2), 1e-14); // half the true value
    ASSERT_EQ(nurbs_curv_eval(0, c.k, c.n, c.knots, c.ctrl, 1.0, out), 0);
    // At the last knot a clamped curve returns its last control point.
    ExpectPointNear(out[0], MakeP(4, 0, 2), 1e-15);
    // The overload taking a record must agree with the one taking separate arguments. The record
    // only borrows the arrays; c stays their owner.
    NURBSCurv record{3, 3, c.knots, 0, 1, c.ctrl};
    ASSERT_EQ(nurbs_curv_eval(1, record, 0.0, out), 0);
    // The first derivative at the start is (k - 1)(P1 - P0) = 2 * (1, 2, 0). Unlike the second
    // derivative it comes out in true size.
    ExpectPointNear(out[1], MakeP(2, 4, 0), 1e-14);
}

// Order 1: the control point of the span, a step function.
TEST(NurbsEvaluation, OrderOneIsPiecewiseConstant)
{
    // Two points of order 1 need three knots, and each point holds over one half of the range.
    OwnedCurve const c(1, {0, 0.5, 1}, {{1, 2, 3, 1}, {4, 5, 6, 1}});
    Point out[1];
    ASSERT_EQ(nurbs_curv_eval(0, c.k, c.n, c.knots, c.ctrl, 0.25, out), 0);
    ExpectPointNear(out[0], MakeP(1, 2, 3), 0);
    ASSERT_EQ(nurbs_curv_eval(0, c.k, c.n, c.knots, c.ctrl, 0.75, out), 0);
    ExpectPointNear(out[0], MakeP(4, 5, 6), 0);
}

TEST(NurbsEvaluation, BadDerivativeOrderOrWeightWritesNothing)
{
    OwnedCurve const c(3, {0, 0, 0, 1, 1, 1}, {{0, 0, 0, 1}, {1, 2, 0, 0}, {4, 0, 2, -1}});
    // Filled with 7 beforehand, so any write by a refused call would be visible.
    Point out[4] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
    // Derivative orders 0 to 2 are supported; 3 and -1 are refused with 16.
    EXPECT_EQ(nurbs_curv_eval(3, c.k, c.n, c.knots, c.ctrl, 0.5, out), 16);
    EXPECT_EQ(nurbs_curv_eval(-1, c.k, c.n, c.knots, c.ctrl, 0.5, out), 16);
    Point4D h[4] = {};
    h[0].x = 7;
    EXPECT_EQ(nurbs_curv_eval_4D(3, c.k, c.n, c.knots, c.ctrl, 0.5, h), 16);
    EXPECT_EQ(h[0].x, 7.0);
    EXPECT_EQ(nurbs_curv_eval_4D(0, 0, c.n, c.knots, c.ctrl, 0.5, h), 16); // order 0 is no curve
    EXPECT_EQ(nurbs_curv_eval(0, 0, c.n, c.knots, c.ctrl, 0.5, out), 16);
    EXPECT_EQ(h[0].x, 7.0);
    // Weights 1, 0, -1 vanish at u = 0.5.
    EXPECT_EQ(nurbs_curv_eval(0, c.k, c.n, c.knots, c.ctrl, 0.5, out), 16);
    // The denominator is 0.25 * 1 + 0.5 * 0 + 0.25 * -1 = 0. The failure is found before anything
    // is written to the output.
    EXPECT_EQ(out[0].x, 7.0);
}

TEST(NurbsSurface, DerivativesMatchDifferenceQuotients)
{
    std::mt19937 rng(3);
    // Different orders and counts for u and v, so an exchange of the two directions cannot go
    // unnoticed.
    int const ku = 3, kv = 4;
    std::int64_t const nu = 5, nv = 6;
    std::vector<double> knotsU = ClampedKnots(ku, nu), knotsV = ClampedKnots(kv, nv);
    std::vector<Point4D> ctrl = RandomControlPoints(rng, static_cast<int>(nu * nv), true);
    NURBSSurf const s{ku, kv, nu, nv, knotsU.data(), knotsV.data(), {0, 0, 0, 0}, ctrl.data()};
    // Uses EXPECT because the ASSERT macros of gtest return without a value and so cannot stand in
    // a lambda that returns one.
    auto value = [&](double u, double v) {
        Point p[1];
        EXPECT_EQ(nurbs_surf_eval(0, s, Point2D{u, v}, p), 0);
        return p[0];
    };
    auto diff = [](Point a, Point b, double h) {
        return MakeP((a.x - b.x) / h, (a.y - b.y) / h, (a.z - b.z) / h);
    };
    // Both parameters lie inside a knot span, between 1/3 and 2/3, so the surface is smooth across
    // the small steps. The step balances truncation against round-off: second differences divide
    // by 1e-10, which is why they are allowed 1e-3 and the first ones 1e-6.
    double const u = 0.37, v = 0.61, h = 1e-5;
    // The results are ordered S, Su, Sv, Suu, Svv, Suv.
    Point out[6];
    ASSERT_EQ(nurbs_surf_eval(2, s, Point2D{u, v}, out), 0);
    ExpectPointNear(out[0], value(u, v), 1e-15);
    ExpectPointNear(out[1], diff(value(u + h, v), value(u - h, v), 2 * h), 1e-6, "Su");
    ExpectPointNear(out[2], diff(value(u, v + h), value(u, v - h), 2 * h), 1e-6, "Sv");
    Point const p0 = value(u, v);
    Point const uu = MakeP((value(u + h, v).x - 2 * p0.x + value(u - h, v).x) / (h * h),
                           (value(u + h, v).y - 2 * p0.y + value(u - h, v).y) / (h * h),
                           (value(u + h, v).z - 2 * p0.z + value(u - h, v).z) / (h * h));
    // Surface second derivatives are returned in true size, without the factor that the curve
    // evaluation leaves out.
    ExpectPointNear(out[3], uu, 1e-3, "Suu");
    Point const vv = MakeP((value(u, v + h).x - 2 * p0.x + value(u, v - h).x) / (h * h),
                           (value(u, v + h).y - 2 * p0.y + value(u, v - h).y) / (h * h),
                           (value(u, v + h).z - 2 * p0.z + value(u, v - h).z) / (h * h));
    ExpectPointNear(out[4], vv, 1e-3, "Svv");
    Point const a = value(u + h, v + h), b = value(u + h, v - h), c = value(u - h, v + h),
                d = value(u - h, v - h);
    // The four corner values combine to (S(+,+) - S(+,-) - S(-,+) + S(-,-)) / (4 h^2), in which
    // all terms but the mixed one cancel to leading order.
    Point const uv = MakeP((a.x - b.x - c.x + d.x) / (4 * h * h), (a.y - b.y - c.y + d.y) / (4 * h * h),
                           (a.z - b.z - c.z + d.z) / (4 * h * h));
    ExpectPointNear(out[5], uv, 1e-3, "Suv");
    // Order 1 writes three points, so this array is large enough, and they must agree with the
    // first three of the order 2 result.
    Point first[3];
    ASSERT_EQ(nurbs_surf_eval(1, s, Point2D{u, v}, first), 0);
    ExpectPointNear(first[1], out[1], 1e-13);
    ExpectPointNear(first[2], out[2], 1e-13);
    EXPECT_EQ(nurbs_surf_eval(3, s, Point2D{u, v}, out), 16);
}

// A surface whose weights vanish at the point gives zeros and 16; one without knots gives 16 from both
// evaluations.
TEST(NurbsSurface, VanishingWeightsAndMissingKnots)
{
    int const ku = 2, kv = 2;
    std::int64_t const nu = 2, nv = 2;
    std::vector<double> knotsU = ClampedKnots(ku, nu), knotsV = ClampedKnots(kv, nv);
    std::vector<Point4D> ctrl(4, Point4D{1, 2, 3, 0});
    NURBSSurf const weightless{ku, kv, nu, nv, knotsU.data(), knotsV.data(), {0, 0, 0, 0}, ctrl.data()};
    for (int d : {0, 1, 2})
    {
        Point out[6];
        // Filled with 9 so that the zeros below are known to be written by the call; the curve
        // evaluation, in contrast, leaves its output alone in this case.
        for (Point& p : out)
            p = MakeP(9, 9, 9);
        EXPECT_EQ(nurbs_surf_eval(d, weightless, Point2D{0.5, 0.5}, out), 16) << d;
        // Orders 0, 1 and 2 produce 1, 3 and 6 points, and only those are checked.
        int const count = d == 0 ? 1 : (d == 1 ? 3 : 6);
        for (int i = 0; i < count; ++i)
            ExpectPointNear(out[i], MakeP(0, 0, 0), 0);
    }
    NURBSSurf const noKnots{ku, kv, nu, nv, nullptr, knotsV.data(), {0, 0, 0, 0}, ctrl.data()};
    Point out[1];
    Point4D raw[1];
    EXPECT_EQ(nurbs_surf_eval(0, noKnots, Point2D{0.5, 0.5}, out), 16);
    EXPECT_EQ(nurbs_surf_eval_4D(0, noKnots, 0.5, 0.5, raw), 16);
    EXPECT_EQ(nurbs_surf_eval_4D(3, weightless, 0.5, 0.5, raw), 16);
}

TEST(NurbsInsertion, RefusalsLeaveTheCurve)
{
    OwnedCurve c(3, ClampedKnots(3, 5), std::vector<Point4D>(5, Point4D{1, 2, 3, 1}));
    // Remembering the address shows whether a refused call replaced the array, which equal values
    // alone would not.
    double* const knots = c.knots;
    // Parameters outside the knot range give 6.
    EXPECT_EQ(nurbs_curv_insert_knot(c.k, c.n, c.knots, c.ctrl, -0.1, 1), 6);
    EXPECT_EQ(nurbs_curv_insert_knot(c.k, c.n, c.knots, c.ctrl, 1.1, 1), 6);
    // A knot may be inserted at most order - 1 times in one call, here twice; three copies give 9.
    EXPECT_EQ(nurbs_curv_insert_knot(c.k, c.n, c.knots, c.ctrl, 0.5, 3), 9);
    // Zero or a negative number of copies counts as nothing to do and succeeds.
    EXPECT_EQ(nurbs_curv_insert_knot(c.k, c.n, c.knots, c.ctrl, 0.5, 0), 0);
    EXPECT_EQ(nurbs_curv_insert_knot(c.k, c.n, c.knots, c.ctrl, 0.5, -2), 0);
    EXPECT_EQ(c.n, 5);
    EXPECT_EQ(c.knots, knots);
    int k = 3;
    EXPECT_EQ(nurbs_curv_elevate(k, c.n, c.knots, c.ctrl, 0), 0);
    EXPECT_EQ(k, 3);
    // A knot vector the elevation cannot take (a triple knot inside a quadratic) is refused whole.
    c.knots[3] = c.knots[4] = 1.0;
    EXPECT_EQ(nurbs_curv_elevate(k, c.n, c.knots, c.ctrl, 1), 16);
    EXPECT_EQ(k, 3);
    EXPECT_EQ(c.n, 5);
    EXPECT_EQ(c.knots, knots);
    // So is a vector out of order, and one not clamped at its start.
    c.knots[3] = 0.6;
    c.knots[4] = 0.4;
    EXPECT_EQ(nurbs_curv_elevate(k, c.n, c.knots, c.ctrl, 1), 16);
    EXPECT_EQ(c.knots, knots);
    std::vector<double> const unclamped{0, 0, 0.2, 0.4, 0.6, 1, 1, 1};
    std::copy(unclamped.begin(), unclamped.end(), c.knots);
    EXPECT_EQ(nurbs_curv_elevate(k, c.n, c.knots, c.ctrl, 1), 16);
    EXPECT_EQ(c.knots, knots);
}

// Refinements keep the curve: evaluation before and after agrees on a dense sample.
void ExpectSameCurve(OwnedCurve const& before, OwnedCurve const& after, double lo, double hi,
                     double tolerance)
{
    // Samples 51 parameters including both ends. For a split curve lo and hi must bound the half
    // being compared, since it is defined only there.
    for (int i = 0; i <= 50; ++i)
    {
        double const u = lo + (hi - lo) * i / 50.0;
        Point a[3], b[3];
        // An ASSERT in a helper ends the helper only, so the calling test goes on after the
        // failure is recorded.
        ASSERT_TRUE(before.Eval(u, a));
        ASSERT_TRUE(after.Eval(u, b));
        ExpectPointNear(a[0], b[0], tolerance, "value at " + std::to_string(u));
        // Derivatives multiply differences of control points by the inverse of the knot spacing,
        // which enlarges round-off; hence the wider tolerance.
        ExpectPointNear(a[1], b[1], tolerance * 100, "first derivative at " + std::to_string(u));
    }
}

// Elevation by one to three orders keeps the curve whatever the interior knots repeat: single, double
// and of the highest multiplicity the order allows, mixed in one vector.
TEST(NurbsElevation, KeepsTheCurveOverRepeatedInteriorKnots)
{
    std::mt19937 rng(29);
    for (int order : {3, 4, 5})
        for (int t : {1, 2, 3})
        {
            // Interior knots 0.2 (once), 0.45 (twice) and 0.7 (order - 1 times).
            std::vector<double> knots(static_cast<std::size_t>(order), 0.0);
            std::vector<double> interior = {0.2, 0.45, 0.45};
            // order - 1 copies are the most that still keep the curve in one piece; the curve may
            // have a corner there.
            for (int r = 0; r < order - 1; ++r)
                interior.push_back(0.7);
            knots.insert(knots.end(), interior.begin(), interior.end());
            knots.insert(knots.end(), static_cast<std::size_t>(order), 1.0);
            // The count of control points follows from the knots: order 3 has 3 + 3 + 2 + 3 = 11
            // knots and so 8 points.
            auto const n = static_cast<std::int64_t>(knots.size()) - order;
            std::vector<Point4D> const points = RandomControlPoints(rng, static_cast<int>(n), true);
            // Two curves from the same data: before stays as the reference, because the elevation
            // changes after in place.
            OwnedCurve const before(order, knots, points);
            OwnedCurve after(order, knots, points);
            ASSERT_EQ(nurbs_curv_elevate(after.k, after.n, after.knots, after.ctrl, t), 0)
                << order << " + " << t;
            EXPECT_EQ(after.k, order + t);
            // Every distinct knot gains t copies, 5 t knots in all, while the order takes t of
            // them, so 4 t remain as new points. Order 3 raised by 2 goes from 8 to 16.
            EXPECT_EQ(after.n, n + t * 4) << "each of the four spans gains t control points";
            for (int i = 0; i < after.k; ++i) // clamped at both ends again
            {
                EXPECT_EQ(after.knots[i], 0.0);
                EXPECT_EQ(after.knots[after.n + i], 1.0);
            }
            ExpectSameCurve(before, after, 0.0, 1.0, 1e-11);
        }
}

// A Bezier curve, with no interior knot and as many control points as its order.
TEST(NurbsElevation, KeepsABezierCurve)
{
    std::mt19937 rng(53);
    std::vector<Point4D> const points = RandomControlPoints(rng, 3, true);
    OwnedCurve const before(3, {0, 0, 0, 1, 1, 1}, points);
    OwnedCurve after(3, {0, 0, 0, 1, 1, 1}, points);
    // There is one span, so one order more means one point more: 3 become 4.
    ASSERT_EQ(nurbs_curv_elevate(after.k, after.n, after.knots, after.ctrl, 1), 0);
    EXPECT_EQ(after.k, 4);
    EXPECT_EQ(after.n, 4);
    ExpectSameCurve(before, after, 0.0, 1.0, 1e-12);
}

TEST(NurbsElevation, KeepsARationalCurve)
{
    std::mt19937 rng(17);
    for (int order : {2, 3, 4})
    {
        std::vector<double> knots = ClampedKnots(order, 7);
        // For order 3 the interior knots 0.25, 0.5, 0.75 become 0.5, 0.5, 0.75. Order 2 is left
        // out, since a double knot would be repeated as often as the order there, which the
        // elevation refuses.
        if (order > 2)
            knots[static_cast<std::size_t>(order)] =
                knots[static_cast<std::size_t>(order + 1)]; // a double knot
        std::vector<Point4D> const points = RandomControlPoints(rng, 7, true);
        OwnedCurve const before(order, knots, points);
        OwnedCurve after(order, knots, points);
        std::int64_t const distinct = number_different_knots(order, 7, knots.data());
        ASSERT_EQ(nurbs_curv_elevate(after.k, after.n, after.knots, after.ctrl, 2), 0);
        EXPECT_EQ(after.k, order + 2);
        // distinct - 1 is the number of spans. For order 3 the knots 0, 0.5, 0.75 and 1 make three
        // spans, so n becomes 7 + 2 * 3 = 13.
        EXPECT_EQ(after.n, 7 + 2 * (distinct - 1));
        ExpectSameCurve(before, after, 0.0, 1.0, 1e-12);
    }
}

class NurbsSplit : public ::testing::TestWithParam<double>
{
};

TEST_P(NurbsSplit, HalvesShareTheSplitPointAndKeepTheCurve)
{
    std::mt19937 rng(5);
    std::vector<Point4D> const points = RandomControlPoints(rng, 7, true);
    OwnedCurve const whole(4, ClampedKnots(4, 7), points);
    OwnedCurve first(4, ClampedKnots(4, 7), points);
    OwnedCurve second;
    double const u = GetParam();
    ASSERT_EQ(
        nurbs_curv_split(u, first.k, first.n, first.knots, first.ctrl, second.n, second.knots, second.ctrl),
        0);
    // The split returns only the count and the arrays of the second half; its order is that of the
    // original and has to be set here before it can be evaluated.
    second.k = 4;
    for (int i = 0; i < 4; ++i)
    {
        // Both halves must be clamped at the split point, each with u repeated as often as the
        // order. Equality is exact because u is copied, not computed.
        EXPECT_EQ(first.knots[first.n + i], u);
        EXPECT_EQ(second.knots[i], u);
    }
    // The joint is one control point stored in both halves, so its components agree exactly.
    Point4D const end = first.ctrl[first.n - 1], start = second.ctrl[0];
    EXPECT_EQ(end.x, start.x);
    EXPECT_EQ(end.w, start.w);
    ExpectSameCurve(whole, first, 0.0, u, 1e-12);
    ExpectSameCurve(whole, second, u, 1.0, 1e-12);
    // Splitting at the first knot would leave an empty first half and is refused with 6.
    EXPECT_EQ(
        nurbs_curv_split(0.0, first.k, first.n, first.knots, first.ctrl, second.n, second.knots, second.ctrl),
        6);
}

// Inside a span, at an existing knot (0.25 and 0.5 are knots of the clamped vector), near both ends.
INSTANTIATE_TEST_SUITE_P(Nurbs, NurbsSplit, ::testing::Values(0.4, 0.25, 0.5, 0.01, 0.99));

// One call of the whole fit with its expected status and text. points is a flat list of x, y, z,
// and n is the requested count of control points, which the fit may reduce.
struct FitCase
{
    std::vector<double> points;
    int order;
    std::int64_t n;
    int expected;
    char const* message;
    bool error;
    char const* what;
};

class NurbsCreateCurve : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(NurbsCreateCurve, StatusAndMessage)
{
    FitCase const& c = GetParam();
    std::int64_t const m = static_cast<std::int64_t>(c.points.size() / 3);
    // Both buffers are larger than the cases need, since the fit can replace the requested order
    // and count by values of its own.
    std::vector<double> knots(64, 0.0);
    std::vector<Point4D> ctrl(32, Point4D{0, 0, 0, 0});
    NURBSCurv curve{c.order, c.n, knots.data(), 0, 0, ctrl.data()};
    int options[10] = {14, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    spd_Comm const comm{nullptr, 0x200000};
    // An empty list is passed as an explicit null pointer, because data() of an empty vector may
    // or may not be null.
    int const status =
        spd_create_curve(m, c.points.empty() ? nullptr : c.points.data(), options, curve, comm);
    EXPECT_EQ(status, c.expected) << c.what;
    // Preset so that a status of 0, which must leave the message alone, can be told from one that
    // writes a text.
    std::string message = "unchanged";
    EXPECT_EQ(NURBS_ERROR_HANDLING(message, status), c.error) << c.what;
    EXPECT_EQ(message, c.message) << c.what;
}

std::vector<double> const kLinePoints{0, 0, 0, 1, 1, 0, 2, 0, 1, 3, 1, 1, 4, 0, 0, 5, 2, 2, 6, 1, 0};

// The first three cases stop with an error. Order 25 and the 9 control points for 7 points are
// corrected instead: the fit is carried out, the status holds only a warning bit, and the handler
// reports no error.
INSTANTIATE_TEST_SUITE_P(
    Nurbs, NurbsCreateCurve,
    ::testing::Values(FitCase{{}, 3, 3, 5, "Measurment Point Error", true, "no points at all"},
                      FitCase{{1, 2, 3}, 3, 1, 6, "Parametrisation Error", true, "one point"},
                      FitCase{
                          {1, 2, 3, 1, 2, 3}, 2, 2, 6, "Parametrisation Error", true, "coincident points"},
                      FitCase{kLinePoints, 25, 5, 0x200, "Order in u-direction Warning", false, "order 25"},
                      FitCase{kLinePoints, 3, 5, 0, "unchanged", false, "a plain fit"},
                      FitCase{kLinePoints, 3, 9, 0x800, "Number of Control Points in u-direction Warning",
                              false, "more control points than points"}));

TEST(NurbsMessages, Codes)
{
    std::string message;
    EXPECT_TRUE(NURBS_ERROR_HANDLING(message, 3));
    EXPECT_EQ(message, "Unknown Error");
    // 0x840 is 0x800 plus 0x40. With several warnings set, the text of the highest bit is shown.
    EXPECT_FALSE(NURBS_ERROR_HANDLING(message, 0x840));
    EXPECT_EQ(message, "Number of Control Points in u-direction Warning");
    // 0x41 is a warning plus error code 1. The low six bits decide the returned flag, while the
    // text comes from the warning.
    EXPECT_TRUE(NURBS_ERROR_HANDLING(message, 0x41));
    EXPECT_EQ(message, "Curve Parametrisation Warning");
    EXPECT_TRUE(NURBS_ERROR_HANDLING(message, 16));
    EXPECT_EQ(message, "Least Square Fit Error");
}

// Every code and every warning bit with its text, as callers show them (spelling included).
TEST(NurbsMessages, EveryCodeAndWarningText)
{
    // Codes below 0x40 are errors, and bits from 0x40 up are warnings that can be combined with
    // them. The last row joins two warnings with error 5: it returns true and shows the text of
    // the higher warning.
    struct Row
    {
        int status;
        bool error;
        char const* text;
    } const rows[] = {
        {1, true, "Memory Error"},
        {5, true, "Measurment Point Error"},
        {6, true, "Parametrisation Error"},
        {7, true, "Close Status Error in u direction"},
        {8, true, "Close Status Error in v direction"},
        {9, true, "u - order Error"},
        {10, true, "v - order Error"},
        {11, true, "Number of Control Points Error in u-direction"},
        {12, true, "Number of Control Points Error in v-direction"},
        {16, true, "Least Square Fit Error"},
        {63, true, "Unknown Error"},
        {0x40, false, "Curve Parametrisation Warning"},
        {0x80, false, "Close status in u-direction Warning"},
        {0x100, false, "Close status in v-direction Warning"},
        {0x200, false, "Order in u-direction Warning"},
        {0x400, false, "Order in v-direction Warning"},
        {0x800, false, "Number of Control Points in u-direction Warning"},
        {0x1000, false, "Number of Control Points in v-direction Warning"},
        {0x1000 | 0x200 | 5, true, "Number of Control Points in v-direction Warning"},
    };
    for (Row const& row : rows)
    {
        std::string message = "before";
        EXPECT_EQ(NURBS_ERROR_HANDLING(message, row.status), row.error) << row.status;
        EXPECT_EQ(message, row.text) << row.status;
    }
    std::string message = "before";
    EXPECT_FALSE(NURBS_ERROR_HANDLING(message, 0));
    EXPECT_EQ(message, "before") << "no error and no warning leave the message";
}

TEST(NurbsFit, InputCheckCorrectsOptions)
{
    std::vector<double> const points(300, 1.0);
    // Two entries are out of range: 101 at index 1, which becomes 50, and -1 at index 4, which
    // becomes 0. Each correction sets its own warning bit.
    int options[10] = {14, 101, 0, 0, -1, 0, 0, 0, 0, 0};
    // Order 1 and count 0 are replaced too, so all four curve corrections happen in one call.
    int order = 1, warnings = 0;
    std::int64_t n = 0;
    EXPECT_EQ(spd_curv_input_check(1000, 100, points.data(), options, order, n, warnings), 0);
    EXPECT_EQ(options[1], 50);
    EXPECT_EQ(options[4], 0);
    EXPECT_EQ(warnings, 0x40 | 0x80 | 0x200 | 0x800);
    EXPECT_EQ(order, 4);
    EXPECT_EQ(n, 10); // capacity / m
    // At a capacity of 1000, 100 points pass and 101 are refused with 5, as are zero points and a
    // null array.
    EXPECT_EQ(spd_curv_input_check(1000, 101, points.data(), options, order, n, warnings), 5);
    EXPECT_EQ(spd_curv_input_check(1000, 0, points.data(), options, order, n, warnings), 5);
    EXPECT_EQ(spd_curv_input_check(1000, 1, nullptr, options, order, n, warnings), 5);
}

// The default order and count of control points: order 4 and half the points when asked for defaults or
// given nothing usable, never more control points than points nor than the capacity allows per point.
TEST(NurbsFit, DefaultNumberOfControlPoints)
{
    // Each row gives the input and the expected order and count. Examples: 1000 / 100 = 10 caps a
    // count of 20, half of 40 points is 20, and half of 6 points would be 3 but is raised to 4.
    struct Row
    {
        char const* what;
        std::int64_t capacity, m;
        int order;
        std::int64_t n;
        int defaults;
        int expectedOrder;
        std::int64_t expectedN;
    } const rows[] = {
        {"given values, capped by the capacity", 1000, 100, 3, 20, 1, 3, 10},
        {"defaults asked for", 1000, 100, 3, 20, 0, 4, 10},
        {"no order: defaults, at least four", 1000, 6, 0, 5, 1, 4, 4},
        {"no count: defaults from half the points", 100000, 40, 3, 0, 1, 4, 20},
        {"more control points than points", 100000, 10, 5, 30, 1, 5, 10},
        {"order above the count", 1000, 3, 6, 2, 1, 2, 2},
        {"order 1 is kept", 1000, 20, 1, 5, 1, 1, 5},
        {"one point: one control point of order 1", 1000, 1, 3, 5, 1, 1, 1},
    };
    for (Row const& row : rows)
    {
        // order, n and defaults are all passed by reference and changed, so each row works on
        // copies.
        int order = row.order, defaults = row.defaults;
        std::int64_t n = row.n;
        load_bc_default_number_knots(row.capacity, row.m, order, n, defaults);
        EXPECT_EQ(order, row.expectedOrder) << row.what;
        EXPECT_EQ(n, row.expectedN) << row.what;
        // The flag is set to 1 when defaults were asked for with 0, and also when an unusable
        // order or count forced them; otherwise it keeps its value.
        EXPECT_EQ(defaults, row.defaults == 0 || row.order < 1 || row.n < 1 ? 1 : row.defaults) << row.what;
    }
    int order = 3, defaults = 0;
    std::int64_t n = 7;
    load_bc_default_number_knots(1000, 0, order, n, defaults);
    EXPECT_EQ(order, 3) << "no points: nothing changes";
    EXPECT_EQ(n, 7);
    EXPECT_EQ(defaults, 0);
}

// The fit on the caller's parameters: weights 1 and the fitted curve, nothing at all after an earlier
// failure, and a failed fit reported as 16.
TEST(NurbsFit, FitOnGivenParameters)
{
    int const k = 3;
    std::int64_t const n = 5, m = 11;
    std::vector<double> points, parameters;
    // Eleven points on the straight line (2 t, 1, -3) at t = 0, 0.1, ..., 1. Quadratic splines
    // contain straight lines, so the fit has to be exact up to round-off.
    for (int i = 0; i < m; ++i)
    {
        parameters.push_back(i / 10.0);
        points.insert(points.end(), {2.0 * i / 10.0, 1.0, -3.0});
    }
    std::vector<double> knots(static_cast<std::size_t>(n + k));
    // Weight 7 marks the points as untouched until the fit sets them to 1.
    std::vector<Point4D> ctrl(static_cast<std::size_t>(n), Point4D{0, 0, 0, 7});
    NURBSCurv curve{k, n, knots.data(), 0, 0, ctrl.data()};
    int status = 0;
    // The fit expects the knots to be ready; this call also stores the curve's range in the
    // record.
    load_knots_unif(knots.data(), k, n, curve.t_min, curve.t_max, 0, status);
    ASSERT_EQ(status, 0);
    int const options[10] = {14, 100, 0, 0, 0, 0, 0, 0, 0, 0};

    status = 6;
    spd_bc_nurbs_c_lsqf_from_mdata(options, m, points.data(), parameters.data(), curve, status);
    EXPECT_EQ(status, 6);
    EXPECT_EQ(ctrl[0].w, 7.0) << "an earlier failure: nothing is done";

    status = 0;
    spd_bc_nurbs_c_lsqf_from_mdata(options, m, points.data(), parameters.data(), curve, status);
    ASSERT_EQ(status, 0);
    for (Point4D const& c : ctrl)
        EXPECT_EQ(c.w, 1.0);
    Point at[1];
    // 0.35 lies between two given parameters, so this tests the curve and not only the fitted
    // samples: x = 2 * 0.35.
    ASSERT_EQ(nurbs_curv_eval(0, curve, 0.35, at), 0);
    EXPECT_NEAR(at[0].x, 0.7, 1e-12);
    EXPECT_NEAR(at[0].y, 1.0, 1e-12);
    EXPECT_NEAR(at[0].z, -3.0, 1e-12);

    status = 0;
    spd_bc_nurbs_c_lsqf_from_mdata(options, 0, points.data(), parameters.data(), curve, status);
    EXPECT_EQ(status, 16) << "no points to fit";

    // Three points cannot fix five control points: the solution fails, the coordinates stay, the
    // weights are 1 already.
    for (Point4D& c : ctrl)
        c = Point4D{4, 5, 6, 7};
    status = 0;
    spd_bc_nurbs_c_lsqf_from_mdata(options, 3, points.data(), parameters.data(), curve, status);
    EXPECT_EQ(status, 16) << "fewer points than control points";
    EXPECT_EQ(ctrl[2].x, 4.0);
    EXPECT_EQ(ctrl[2].w, 1.0);
    // The open fit itself reports 16 through its last argument; -1 beforehand shows that it was
    // written.
    int fit = -1;
    bcOpenNURBSCurveLSQFit(3, n, points.data(), parameters.data(), k, n, knots.data(), ctrl.data(), fit);
    EXPECT_EQ(fit, 16);
}

TEST(NurbsFit, ClosedFitWrapsAndCloses)
{
    int const m = 61, k = 3; // the last point closes the loop
    std::int64_t const n = 12;
    std::vector<double> points;
    for (int i = 0; i < m; ++i)
    {
        // The last index gives a full turn, so the final point repeats the first one up to
        // round-off.
        double const a = 2 * M_PI * i / (m - 1);
        points.insert(points.end(), {3 * std::cos(a), 3 * std::sin(a), 1.0});
    }
    std::vector<double> knots(static_cast<std::size_t>(n + k));
    std::vector<Point4D> ctrl(static_cast<std::size_t>(n), Point4D{0, 0, 0, 1});
    NURBSCurv curve{k, n, knots.data(), 0, 0, ctrl.data()};
    // The 1 at index 4 asks for a closed curve.
    int options[10] = {14, 100, 0, 0, 1, 0, 0, 0, 0, 0};
    spd_Comm const comm{nullptr, 0x200000};
    ASSERT_EQ(spd_create_curve(m, points.data(), options, curve, comm), 0);
    // Of the 12 control points only n - k + 1 = 10 are free. The last two are copies of the first
    // two, points 10 and 11 of points 0 and 1, so the comparison is exact.
    for (int t = 0; t < k - 1; ++t)
        EXPECT_EQ(ctrl[static_cast<std::size_t>(n - k + 1 + t)].x, ctrl[static_cast<std::size_t>(t)].x);
    Point a[1], b[1];
    ASSERT_EQ(nurbs_curv_eval(0, curve, curve.t_min, a), 0);
    // Just inside the end of the range, where the wrapped control points must bring the curve back
    // to its start.
    ASSERT_EQ(nurbs_curv_eval(0, curve, curve.t_max - 1e-12, b), 0);
    ExpectPointNear(a[0], b[0], 1e-9);
    for (double u = 0; u < 1; u += 0.05)
    {
        ASSERT_EQ(nurbs_curv_eval(0, curve, u, a), 0);
        // A quadratic spline only approximates a circle, so the radius gets a wide tolerance; the
        // constant height z can be met almost exactly.
        EXPECT_NEAR(std::hypot(a[0].x, a[0].y), 3.0, 0.05) << u;
        EXPECT_NEAR(a[0].z, 1.0, 1e-9);
    }
    // Fewer free control points than the order: the columns still wrap inside the matrix.
    int status = -1;
    std::vector<double> params(static_cast<std::size_t>(m));
    ASSERT_EQ(bc_mdata_parm(1.0, 3, m, points.data(), params.data()), 0);
    std::vector<double> few(7);
    load_knots_unif_close(few.data(), 3, 4);
    std::vector<Point4D> fewCtrl(4, Point4D{0, 0, 0, 1});
    // Four control points of order 3 leave two free ones, while each row of the system has three
    // basis values, so two of them fall into the same column.
    bcClosedNURBSCurveLSQFit(m, 2, points.data(), params.data(), 3, 4, few.data(), fewCtrl.data(), status);
    // Either outcome is accepted: the point of this call is the wrapped indexing, not the quality
    // of such a small fit.
    EXPECT_TRUE(status == 0 || status == 16);
}

// A surface that does not change along v is its u-curve: value and u-derivatives are the curve's,
// the v- and mixed derivatives vanish. The orders and counts differ in u and v.
TEST(NurbsSurface, ConstantAlongVIsTheCurve)
{
    std::mt19937 rng(41);
    int const ku = 4, kv = 2;
    std::int64_t const nu = 6, nv = 2;
    std::vector<Point4D> const column = RandomControlPoints(rng, static_cast<int>(nu), true);
    std::vector<Point4D> ctrl;
    // Repeats each curve point nv times in a row: the control net is stored with the v index
    // running fastest.
    for (Point4D const& p : column)
        ctrl.insert(ctrl.end(), static_cast<std::size_t>(nv), p);
    std::vector<double> knotsU = ClampedKnots(ku, nu), knotsV = ClampedKnots(kv, nv);
    NURBSSurf const s{ku, kv, nu, nv, knotsU.data(), knotsV.data(), {0, 0, 0, 0}, ctrl.data()};
    OwnedCurve const curve(ku, knotsU, column);
    for (double const u : {0.1, 0.45, 0.8})
    {
        Point c[3], out[6];
        ASSERT_TRUE(curve.Eval(u, c));
        // Any v would do, since the surface does not depend on it.
        ASSERT_EQ(nurbs_surf_eval(2, s, Point2D{u, 0.3}, out), 0);
        ExpectPointNear(out[0], c[0], 1e-12, "S");
        ExpectPointNear(out[1], c[1], 1e-10, "Su");
        ExpectPointNear(out[2], MakeP(0, 0, 0), 1e-10, "Sv");
        // Eval has already multiplied the curve's second derivative by k - 1, so both sides are
        // true derivatives.
        ExpectPointNear(out[3], c[2], 1e-8, "Suu");
        ExpectPointNear(out[4], MakeP(0, 0, 0), 1e-8, "Svv");
        ExpectPointNear(out[5], MakeP(0, 0, 0), 1e-8, "Suv");
    }
}

// The refusal bounds of insertion are the first and the last knot themselves: both are inserted.
TEST(NurbsInsertion, TheEndKnotsThemselvesAreInserted)
{
    std::vector<Point4D> const points{{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 0, 1, 1}, {3, 1, 0, 1}, {4, 0, 0, 1}};
    OwnedCurve const before(3, ClampedKnots(3, 5), points);
    OwnedCurve atEnd(3, ClampedKnots(3, 5), points);
    EXPECT_EQ(nurbs_curv_insert_knot(atEnd.k, atEnd.n, atEnd.knots, atEnd.ctrl, 1.0, 1), 0);
    EXPECT_EQ(atEnd.n, 6);
    // Stops short of 1, the knot that now stands four times in a vector of order 3.
    ExpectSameCurve(before, atEnd, 0.0, 0.99, 1e-12);
    // A periodic vector starts below the curve's range: its first knot is inside the refusal bounds.
    std::vector<double> periodic(8);
    load_knots_unif_close(periodic.data(), 3, 5);
    OwnedCurve atStart(3, periodic, points);
    // The first knot of a periodic vector is below 0, where the curve itself starts, yet the
    // insertion accepts it.
    EXPECT_EQ(nurbs_curv_insert_knot(atStart.k, atStart.n, atStart.knots, atStart.ctrl, periodic[0], 1), 0);
    EXPECT_EQ(atStart.n, 6);
    EXPECT_EQ(atStart.knots[0], periodic[0]);
}

// Into a Bezier curve, whose knot differences are all 1.
TEST(NurbsInsertion, IntoABezierCurveKeepsIt)
{
    std::mt19937 rng(59);
    std::vector<Point4D> const points = RandomControlPoints(rng, 3, true);
    OwnedCurve const before(3, {0, 0, 0, 1, 1, 1}, points);
    OwnedCurve after(3, {0, 0, 0, 1, 1, 1}, points);
    // Two copies are the most allowed for order 3, and each adds one control point: 3 become 5.
    ASSERT_EQ(nurbs_curv_insert_knot(after.k, after.n, after.knots, after.ctrl, 0.4, 2), 0);
    EXPECT_EQ(after.n, 5);
    ExpectSameCurve(before, after, 0.0, 1.0, 1e-12);
}

// A knot vector without a span of positive length: the span search's status is the result, and the
// insertion is still made.
TEST(NurbsInsertion, FlatKnotsReportTheSpanStatus)
{
    // Order 2 with two points needs four knots, here all equal, so every span has length zero.
    OwnedCurve flat(2, {1, 1, 1, 1}, {{0, 0, 0, 1}, {1, 0, 0, 1}});
    EXPECT_EQ(nurbs_curv_insert_knot(flat.k, flat.n, flat.knots, flat.ctrl, 1.0, 1), 16);
    EXPECT_EQ(flat.n, 3);
}

// At a knot already there once, a quadratic needs one more copy of it to end the first half.
TEST(NurbsSplit, AtAKnotThatNeedsOneMoreCopy)
{
    std::mt19937 rng(47);
    std::vector<Point4D> const points = RandomControlPoints(rng, 5, true);
    OwnedCurve const whole(3, ClampedKnots(3, 5), points);
    OwnedCurve first(3, ClampedKnots(3, 5), points);
    OwnedCurve second;
    double const u = whole.knots[3]; // 1/3
    ASSERT_EQ(
        nurbs_curv_split(u, first.k, first.n, first.knots, first.ctrl, second.n, second.knots, second.ctrl), 0);
    second.k = 3;
    // Clamping both halves takes two copies of 1/3 at order 3; one is there, so one is inserted
    // and the curve has 6 points. The joint is stored twice, hence 3 + 4 = 7.
    EXPECT_EQ(first.n, 3);
    EXPECT_EQ(second.n, 4);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(first.knots[first.n + i], u);
        EXPECT_EQ(second.knots[i], u);
    }
    ExpectSameCurve(whole, first, 0.0, u, 1e-12);
    ExpectSameCurve(whole, second, u, 1.0, 1e-12);
}

TEST(NurbsSplit, AtTheLastKnotIsRefused)
{
    std::vector<Point4D> const points(5, Point4D{1, 2, 3, 1});
    OwnedCurve first(3, ClampedKnots(3, 5), points);
    OwnedCurve second;
    EXPECT_EQ(
        nurbs_curv_split(1.0, first.k, first.n, first.knots, first.ctrl, second.n, second.knots, second.ctrl),
        6);
    // A refused split leaves the curve whole and gives the second half no arrays.
    EXPECT_EQ(first.n, 5);
    EXPECT_EQ(second.knots, nullptr);
}

// An interior knot repeated as often as the order breaks the curve apart; the elevation refuses it and
// leaves the curve as it was.
TEST(NurbsElevation, InteriorKnotOfFullMultiplicityIsRefused)
{
    OwnedCurve c(3, {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}, std::vector<Point4D>(6, Point4D{1, 2, 3, 1}));
    double* const knots = c.knots;
    EXPECT_EQ(nurbs_curv_elevate(c.k, c.n, c.knots, c.ctrl, 1), 16);
    EXPECT_EQ(c.k, 3);
    EXPECT_EQ(c.n, 6);
    EXPECT_EQ(c.knots, knots);
}

// Curves of orders 4, 5 and 8 with single interior knots away from the start: the knot removal after each
// segment runs over several passes (from order 6 on also on the knots of the segment before).
TEST(NurbsElevation, KeepsTheCurveOverSingleInteriorKnots)
{
    std::mt19937 rng(43);
    for (int order : {4, 5, 8})
        for (int t : {1, 2, 3})
        {
            std::vector<double> knots(static_cast<std::size_t>(order), 0.0);
            knots.insert(knots.end(), {0.3, 0.5, 0.8});
            knots.insert(knots.end(), static_cast<std::size_t>(order), 1.0);
            // The three single knots and the 2 * order end knots make n = order + 3 control
            // points.
            auto const n = static_cast<std::int64_t>(knots.size()) - order;
            std::vector<Point4D> const points = RandomControlPoints(rng, static_cast<int>(n), true);
            OwnedCurve const before(order, knots, points);
            OwnedCurve after(order, knots, points);
            ASSERT_EQ(nurbs_curv_elevate(after.k, after.n, after.knots, after.ctrl, t), 0);
            EXPECT_EQ(after.n, n + t * 4);
            ExpectSameCurve(before, after, 0.0, 1.0, 1e-11);
        }
}

// The parameters of measured points by the exponent: uniform, centripetal, chord length; steps shorter
// than the root of 1e-11 count as none; a total of at most 1e-11 cannot be divided by.
TEST(NurbsFit, ParameterisationByTheExponent)
{
    // Three points on the x axis with steps of length 1 and 2. Exponent 0 counts both alike and
    // gives 1/2, 0.5 gives 1 / (1 + sqrt(2)), and 1 gives 1/3.
    double const points[] = {0, 0, 0, 1, 0, 0, 3, 0, 0};
    struct Row
    {
        double e;
        double expected;
    } const rows[] = {{0.0, 0.5}, {0.5, 1 / (1 + std::sqrt(2.0))}, {1.0, 1.0 / 3}};
    for (Row const& row : rows)
    {
        double parameters[3] = {9, 9, 9};
        ASSERT_EQ(bc_mdata_parm(row.e, 3, 3, points, parameters), 0) << row.e;
        EXPECT_EQ(parameters[0], 0.0);
        EXPECT_DOUBLE_EQ(parameters[1], row.expected) << row.e;
        EXPECT_EQ(parameters[2], 1.0);
    }
    // The first step, 1e-6, is shorter than sqrt(1e-11), about 3.2e-6. It adds nothing, so the
    // second point keeps the parameter 0 of the first.
    double const shortStep[] = {0, 0, 0, 1e-6, 0, 0, 1, 0, 0};
    double parameters[3];
    ASSERT_EQ(bc_mdata_parm(1.0, 3, 3, shortStep, parameters), 0);
    EXPECT_EQ(parameters[1], 0.0);
    // A squared step of exactly 1e-11 still counts.
    double const atTheBound[] = {0, 0, 0, std::sqrt(1e-11), 0, 0, 1, 0, 0};
    // Makes sure that squaring the rounded root gives back 1e-11 exactly; otherwise the checks
    // below would not stand on the boundary.
    ASSERT_EQ(atTheBound[3] * atTheBound[3], 1e-11);
    ASSERT_EQ(bc_mdata_parm(0.0, 3, 3, atTheBound, parameters), 0);
    // With exponent 0 a step that counts adds 1 whatever its length, so two counted steps put the
    // middle at 0.5.
    EXPECT_EQ(parameters[1], 0.5);
    // With exponent 2 the only step adds its squared length, so the total equals the limit and is
    // refused.
    EXPECT_EQ(bc_mdata_parm(2.0, 3, 2, atTheBound, parameters), 6) << "a total of exactly 1e-11";
    // This step is long enough to count by itself, but raised to the fourth power it is 1e-20, so
    // the total is what fails.
    double const tiny[] = {0, 0, 0, 1e-5, 0, 0};
    EXPECT_EQ(bc_mdata_parm(4.0, 3, 2, tiny, parameters), 6) << "a total of 1e-20";
}

// The input check's limits: a negative parameterisation exponent is out of range, closure kind 2 is
// valid, and at most 2000 control points whatever the capacity.
TEST(NurbsFit, InputCheckLimits)
{
    std::vector<double> const points(3 * 2500, 1.0);
    int options[10] = {14, -5, 0, 0, 2, 0, 0, 0, 0, 0};
    int order = 3, warnings = 0;
    // The capacity would allow 9000000 / 2500 = 3600 control points, so the limit of 2000 is the
    // one being tested.
    std::int64_t n = 2000;
    EXPECT_EQ(spd_curv_input_check(9000000, 2500, points.data(), options, order, n, warnings), 0);
    EXPECT_EQ(options[1], 50);
    EXPECT_EQ(options[4], 2);
    EXPECT_EQ(warnings, 0x40);
    EXPECT_EQ(n, 2000);
    warnings = 0;
    n = 2001;
    EXPECT_EQ(spd_curv_input_check(9000000, 2500, points.data(), options, order, n, warnings), 0);
    EXPECT_EQ(warnings, 0x800);
    EXPECT_EQ(n, 2001) << "the correction keeps a count the capacity allows";

    // Order and count limits, each at its bound.
    struct Row
    {
        char const* what;
        std::int64_t capacity, m;
        int order;
        std::int64_t n;
        int expectedOrder;
        std::int64_t expectedN;
        int expectedWarnings;
    } const rows[] = {
        {"order 2 is valid", 100000, 30, 2, 25, 2, 25, 0},
        {"order 20 is valid", 100000, 30, 20, 25, 20, 25, 0},
        {"order 21 becomes 4", 100000, 30, 21, 25, 4, 25, 0x200},
        {"fewer control points than the order", 100000, 30, 4, 3, 3, 3, 0x800},
        {"one control point more than points", 100000, 10, 3, 11, 3, 10, 0x800},
        {"points times control points equal to the capacity", 1000, 100, 3, 10, 3, 10, 0},
    };
    for (Row const& row : rows)
    {
        // Declared inside the loop, since the check may rewrite the options and a correction must
        // not carry over into the next row.
        int rowOptions[10] = {14, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        int rowOrder = row.order, rowWarnings = 0;
        std::int64_t rowN = row.n;
        EXPECT_EQ(
            spd_curv_input_check(row.capacity, row.m, points.data(), rowOptions, rowOrder, rowN, rowWarnings),
            0)
            << row.what;
        EXPECT_EQ(rowOrder, row.expectedOrder) << row.what;
        EXPECT_EQ(rowN, row.expectedN) << row.what;
        EXPECT_EQ(rowWarnings, row.expectedWarnings) << row.what;
    }
}

TEST(NurbsFit, WeightsStayAfterAnEarlierFailure)
{
    Point4D ctrl[2] = {{0, 0, 0, 3}, {0, 0, 0, 3}};
    // The last argument is the status so far: 6 means an earlier step failed, so the weights stay
    // at 3.
    bc_nurbs_c_set_weight(ctrl, 2, 6);
    EXPECT_EQ(ctrl[1].w, 3.0);
    bc_nurbs_c_set_weight(ctrl, 2, 0);
    EXPECT_EQ(ctrl[1].w, 1.0);
}

// Closure kind 2: periodic knots with an open fit, which does not tie the end to the start. Points on a
// line are fitted exactly, since uniform splines reproduce straight lines.
TEST(NurbsFit, PeriodicKnotsWithAnOpenFit)
{
    int const m = 21, k = 3;
    std::int64_t const n = 6;
    std::vector<double> points;
    for (int i = 0; i < m; ++i)
        points.insert(points.end(), {10.0 * i / (m - 1), 0.0, 0.0});
    std::vector<double> knots(static_cast<std::size_t>(n + k));
    std::vector<Point4D> ctrl(static_cast<std::size_t>(n), Point4D{0, 0, 0, 1});
    NURBSCurv curve{k, n, knots.data(), 0, 0, ctrl.data()};
    // The 2 at index 4 selects periodic knots without tying the ends together.
    int options[10] = {14, 100, 0, 0, 2, 0, 0, 0, 0, 0};
    spd_Comm const comm{nullptr, 0x200000};
    ASSERT_EQ(spd_create_curve(m, points.data(), options, curve, comm), 0);
    // Six points of order 3 make 6 - 2 = 4 spans on [0, 1], so the knots are 1/4 apart and begin
    // two steps before 0.
    EXPECT_DOUBLE_EQ(knots[0], -2.0 / 4);
    // The last value stays just below 1, the end of the curve's range.
    for (double const u : {0.0, 0.5, 1.0 - 1e-12})
    {
        Point at[1];
        ASSERT_EQ(nurbs_curv_eval(0, curve, u, at), 0);
        ExpectPointNear(at[0], MakeP(10 * u, 0, 0), 1e-9, std::to_string(u));
    }
}

// The fit takes the weights as they are: each row of points is scaled by the weight sum, and the fitted
// control points keep their weights, so a curve of weights 2 still runs through the points.
TEST(NurbsFit, OpenFitKeepsTheWeights)
{
    int const k = 2;
    std::int64_t const n = 3, m = 5;
    std::vector<double> points, parameters;
    // Points on the line (t, 2, 1), which the piecewise linear curve of order 2 can meet exactly.
    for (int i = 0; i < m; ++i)
    {
        parameters.push_back(i / 4.0);
        points.insert(points.end(), {i / 4.0, 2.0, 1.0});
    }
    std::vector<double> knots(static_cast<std::size_t>(n + k));
    load_knots_unif_open(knots.data(), k, n);
    std::vector<Point4D> ctrl(static_cast<std::size_t>(n), Point4D{0, 0, 0, 2});
    int status = -1;
    // Called directly, because spd_bc_nurbs_c_lsqf_from_mdata would set the weights to 1 first.
    bcOpenNURBSCurveLSQFit(m, n, points.data(), parameters.data(), k, n, knots.data(), ctrl.data(), status);
    ASSERT_EQ(status, 0);
    for (Point4D const& c : ctrl)
        EXPECT_EQ(c.w, 2.0);
    Point at[1];
    ASSERT_EQ(nurbs_curv_eval(0, k, n, knots.data(), ctrl.data(), 0.75, at), 0);
    ExpectPointNear(at[0], MakeP(0.75, 2.0, 1.0), 1e-12);
}

// Values and derivatives against scipy's BSpline; the rational curve by the quotient rule there.
TEST(NurbsOracle, EvaluationMatchesScipyBSpline)
{
    std::mt19937 rng(23);
    std::vector<double> knots = ClampedKnots(4, 8);
    // The interior knots 0.2, 0.4, 0.6, 0.8 become 0.2, 0.6, 0.6, 0.8, still in ascending order.
    knots[5] = knots[6]; // a double knot inside
    OwnedCurve const c(4, knots, RandomControlPoints(rng, 8, true));
    std::vector<double> params, ours;
    for (int i = 0; i <= 40; ++i)
    {
        double const u = i / 40.0;
        Point out[3];
        ASSERT_TRUE(c.Eval(u, out));
        params.push_back(u);
        // Value, first and second derivative go in as nine numbers per parameter, matching the
        // reshape to (len(u), 3, 3) in the script.
        for (Point const& p : out)
            ours.insert(ours.end(), {p.x, p.y, p.z});
    }
    // scipy differentiates the weighted coordinates A and the weights W as ordinary cubic splines.
    // The rational derivatives then follow from A = W C: C' = (A' - W' C) / W and C'' = (A'' - 2
    // W' C' - W'' C) / W. The error is divided by 1 + |ref|, so it is relative for large values
    // and absolute for small ones.
    std::string const script = "import numpy as np\nfrom scipy.interpolate import BSpline\n"
                               "t = np.array(" +
                               PyList(c.Knots()) +
                               ")\n"
                               "P = np.array(" +
                               PyPoints(c.ctrl, c.n) +
                               ")\n"
                               "u = np.array(" +
                               PyList(params) +
                               ")\n"
                               "ours = np.array(" +
                               PyList(ours) +
                               ").reshape(len(u), 3, 3)\n"
                               "A = [BSpline(t, P[:, :3], 3)(u, d) for d in range(3)]\n"
                               "W = [BSpline(t, P[:, 3], 3)(u, d)[:, None] for d in range(3)]\n"
                               "C = A[0] / W[0]\n"
                               "C1 = (A[1] - W[1] * C) / W[0]\n"
                               "C2 = (A[2] - 2 * W[1] * C1 - W[2] * C) / W[0]\n"
                               "ref = np.stack([C, C1, C2], axis=1)\n"
                               "print(repr(float(np.max(np.abs(ref - ours) / (1 + np.abs(ref))))))\n";
    double const worst = RunOracle(script);
    if (std::isnan(worst))
        GTEST_SKIP() << "python3 with scipy is not available";
    RecordProperty("worst", Figure(worst));
    EXPECT_LT(worst, 1e-11);
}

struct InsertCase
{
    // Goes into the Python script through std::to_string, which prints six decimals, so the value
    // must be exact in six decimals for both sides to insert the same knot.
    double u;
    int r;
    char const* what;
};

class NurbsInsertOracle : public ::testing::TestWithParam<InsertCase>
{
};

// Knot insertion against scipy.interpolate.insert on each homogeneous component.
TEST_P(NurbsInsertOracle, InsertionMatchesScipyInsert)
{
    InsertCase const& ic = GetParam();
    std::mt19937 rng(31);
    OwnedCurve c(4, ClampedKnots(4, 7), RandomControlPoints(rng, 7, true));
    // The knots and points are saved before the insertion, which changes the curve itself; scipy
    // needs the old state as its input.
    std::vector<double> const oldKnots = c.Knots();
    std::string const oldCtrl = PyPoints(c.ctrl, c.n);
    ASSERT_EQ(nurbs_curv_insert_knot(c.k, c.n, c.knots, c.ctrl, ic.u, ic.r), 0);
    ASSERT_EQ(c.n, 7 + ic.r);
    // scipy's insert expects as many coefficients as knots, so each component is padded with four
    // zeros, 7 + 4 = 11, and only the leading part of the result is compared. The 3 is the degree
    // for order 4.
    std::string const script = "import numpy as np\nfrom scipy.interpolate import insert\n"
                               "t = np.array(" +
                               PyList(oldKnots) +
                               ")\n"
                               "P = np.array(" +
                               oldCtrl +
                               ")\n"
                               "ours_t = np.array(" +
                               PyList(c.Knots()) +
                               ")\n"
                               "ours = np.array(" +
                               PyPoints(c.ctrl, c.n) +
                               ")\n"
                               "worst = 0.0\n"
                               "for d in range(4):\n"
                               "    c = np.concatenate([P[:, d], np.zeros(4)])\n"
                               "    tn, cn, k = insert(" +
                               std::to_string(ic.u) + ", (t, c, 3), m=" + std::to_string(ic.r) +
                               ")\n"
                               "    worst = max(worst, float(np.max(np.abs(tn - ours_t))))\n"
                               "    worst = max(worst, float(np.max(np.abs(cn[:len(ours)] - ours[:, d]))))\n"
                               "print(repr(worst))\n";
    double const worst = RunOracle(script);
    if (std::isnan(worst))
        GTEST_SKIP() << "python3 with scipy is not available";
    RecordProperty("worst", Figure(worst));
    EXPECT_LT(worst, 1e-12) << ic.what;
}

// The clamped vector has knots at 0.25, 0.5 and 0.75. Three copies at 0.625, or two more at the
// existing 0.5, reach multiplicity 3, the degree.
INSTANTIATE_TEST_SUITE_P(Nurbs, NurbsInsertOracle,
                         ::testing::Values(InsertCase{0.3, 2, "twice inside a span"},
                                           InsertCase{0.625, 3, "up to the degree"},
                                           InsertCase{0.5, 1, "at an existing knot"},
                                           InsertCase{0.5, 2, "twice at an existing knot"}));

// An open fit against make_lsq_spline with the same parameters and knots.
TEST(NurbsOracle, OpenFitMatchesMakeLsqSpline)
{
    std::mt19937 rng(8);
    std::normal_distribution<double> noise(0.0, 0.05);
    int const m = 50;
    std::vector<double> points;
    for (int i = 0; i < m; ++i)
    {
        double const s = i / double(m - 1);
        points.insert(points.end(), {10 * s + noise(rng), std::sin(6 * s) + noise(rng), s * s + noise(rng)});
    }
    // Only 10 + 4 = 14 knots and 10 points are used, and only those are passed to scipy; the rest
    // is spare room.
    std::vector<double> knots(32);
    std::vector<Point4D> ctrl(16, Point4D{0, 0, 0, 0});
    NURBSCurv curve{4, 10, knots.data(), 0, 0, ctrl.data()};
    // The 100 at index 1 stands for exponent 1.0, chord length, so the parameters computed again
    // below with 1.0 are the ones the fit used.
    int options[10] = {14, 100, 0, 0, 0, 0, 0, 0, 0, 0};
    spd_Comm const comm{nullptr, 0x200000};
    ASSERT_EQ(spd_create_curve(m, points.data(), options, curve, comm), 0);
    std::vector<double> params(m);
    ASSERT_EQ(bc_mdata_parm(1.0, 3, m, points.data(), params.data()), 0);
    // The fit sets the weights to 1, so the first three columns of our control points compare
    // directly with scipy's coefficients.
    std::string const script = "import numpy as np\nfrom scipy.interpolate import make_lsq_spline\n"
                               "t = np.array(" +
                               PyList(std::vector<double>(knots.begin(), knots.begin() + 14)) +
                               ")\n"
                               "x = np.array(" +
                               PyList(params) +
                               ")\n"
                               "y = np.array(" +
                               PyList(points) +
                               ").reshape(-1, 3)\n"
                               "ours = np.array(" +
                               PyPoints(ctrl.data(), 10) +
                               ")[:, :3]\n"
                               "ref = make_lsq_spline(x, y, t, k=3).c\n"
                               "print(repr(float(np.max(np.abs(ref - ours)))))\n";
    double const worst = RunOracle(script);
    if (std::isnan(worst))
        GTEST_SKIP() << "python3 with scipy is not available";
    RecordProperty("worst", Figure(worst));
    EXPECT_LT(worst, 1e-9);
}

} // namespace
