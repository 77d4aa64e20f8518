/*
 * Fits a quadric height function z = a x^2 + b x y + c y^2 + d x + e y + f to small point sets and
 * compares coefficients, curvatures, frame and distances with values worked out by hand. The grid
 * points lie exactly on a known quadric, so the answer is fixed before Fit runs. Fit takes a
 * centre, points with one weight each, and a normal that it may rewrite when the last argument is
 * true; its results are read from the surface's getters afterwards. The closing tests check the
 * small dense matrix routines with hand-computed products, an inverse and a transpose.
 */
#include "analysis/surface/curvature/MQuadricSurface.h"
#include "math/smal_clapack/MatrixRoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using P = MMPoint3d<double>;

namespace
{
// The constant term f has no field because a shift along z leaves the curvatures as they are. In
// the rows below k1 is the principal value of smaller or equal magnitude, not the algebraically
// smaller one: the elliptic row has k1 = -1 and k2 = -4.
struct CoefCase
{
    char const* what;
    double a, b, c, d, e;
    double mean, gaussian, k1, k2;
};

class QuadricCurvatures : public ::testing::TestWithParam<CoefCase>
{
};

TEST_P(QuadricCurvatures, MatchTheClosedForms)
{
    CoefCase const& c = GetParam();
    MQuadricSurface s;
    // The constant 7.0 is deliberately not zero: if f leaked into a curvature formula, these rows
    // would miss their expected values.
    s.SetCoefs(c.a, c.b, c.c, c.d, c.e, 7.0);
    EXPECT_NEAR(s.GetCurvatureMean(), c.mean, 1e-12);
    EXPECT_NEAR(s.GetCurvatureGaussian(), c.gaussian, 1e-12);
    EXPECT_NEAR(s.GetCurvatureK1(), c.k1, 1e-12);
    EXPECT_NEAR(s.GetCurvatureK2(), c.k2, 1e-12);
    // The principal values carry the opposite sign to the mean, hence the minus. For the elliptic
    // row, -1 + -4 = -5 = -2 * 2.5.
    EXPECT_NEAR(s.GetCurvatureK1() + s.GetCurvatureK2(), -2.0 * s.GetCurvatureMean(), 1e-12);
}

// With d = e = 0 the mean is a + c, for example 0.5 + 2.0 = 2.5. The flat row keeps slopes 0.3 and
// -0.2 to show that a tilted plane has no curvature either. Tests are named by index because gtest
// does not accept spaces or punctuation in names, which the descriptive texts contain.
INSTANTIATE_TEST_SUITE_P(
    Coefficients, QuadricCurvatures,
    ::testing::Values(
        CoefCase{"umbilic paraboloid: discriminant exactly 0", 0.5, 0, 0.5, 0, 0, 1.0, 1.0, -1.0, -1.0},
        CoefCase{"saddle z = xy: equal magnitudes", 0, 1, 0, 0, 0, 0.0, -1.0, -1.0, 1.0},
        CoefCase{"parabolic cylinder: 4ac - b^2 exactly 0", 1, 0, 0, 0, 0, 1.0, 0.0, 0.0, -2.0},
        CoefCase{"flat", 0, 0, 0, 0.3, -0.2, 0.0, 0.0, 0.0, 0.0},
        CoefCase{"elliptic: principal values 1 and 4", 0.5, 0, 2.0, 0, 0, 2.5, 2.0, -1.0, -4.0}),
    [](auto const& info) { return std::to_string(info.index); });

// Gives (2n + 1)^2 points, with x in the outer loop: n = 2 yields 25 points and the first five all
// have x = -2. The grid is symmetric about the origin, so sums over odd powers of x or y cancel
// and the fitted slope at the centre is zero.
std::vector<P> Paraboloid(double a, double c, int n, double step)
{
    std::vector<P> points;
    for (int i = -n; i <= n; ++i)
        for (int j = -n; j <= n; ++j)
        {
            double const x = i * step, y = j * step;
            points.emplace_back(x, y, a * x * x + c * y * y);
        }
    return points;
}

TEST(QuadricSurfaceFit, FewerThanSixPointsChangeNothing)
{
    MQuadricSurface s;
    s.SetCoefs(1, 2, 3, 4, 5, 6);
    std::vector<P> points = Paraboloid(0.5, 0.5, 2, 1.0);
    // Six coefficients need at least six points. The weights below are cut to the same five, so
    // the count is the only thing wrong with this input.
    points.resize(5);
    std::vector<double> weights(5, 1.0);
    P normal(0, 0, 1);
    EXPECT_FALSE(s.Fit(P(0, 0, 0), points, weights, normal, true));
    EXPECT_EQ(s.GetA(), 1);
    EXPECT_EQ(s.GetF(), 6);
    EXPECT_EQ(normal, P(0, 0, 1));
}

TEST(QuadricSurfaceFit, RecoversAParaboloidAndItsCurvatures)
{
    MQuadricSurface s;
    std::vector<P> points = Paraboloid(0.5, 0.5, 3, 0.1);
    std::vector<double> weights(points.size(), 1.0);
    P normal(0, 0, 1);
    ASSERT_TRUE(s.Fit(P(0, 0, 0), points, weights, normal, false));
    EXPECT_NEAR(s.GetA(), 0.5, 1e-9);
    EXPECT_NEAR(s.GetC(), 0.5, 1e-9);
    for (double v : {s.GetB(), s.GetD(), s.GetE(), s.GetF()})
        EXPECT_NEAR(v, 0.0, 1e-9);
    EXPECT_NEAR(s.GetCurvatureMean(), 1.0, 1e-9);
    EXPECT_NEAR(s.GetCurvatureGaussian(), 1.0, 1e-9);
    // Exact equality, not a tolerance: with refinement off the normal must come back untouched.
    EXPECT_EQ(normal, P(0, 0, 1));
}

TEST(QuadricSurfaceFit, SymmetricNeighbourhoodConvergesAtOnceAndKeepsTheNormal)
{
    MQuadricSurface s;
    std::vector<P> points = Paraboloid(0.3, 0.7, 3, 0.1);
    // A weight common to all points cancels out of a least-squares fit, so 2.0 must give the same
    // surface as 1.0.
    std::vector<double> weights(points.size(), 2.0);
    P normal(0, 0, 1);
    ASSERT_TRUE(s.Fit(P(0, 0, 0), points, weights, normal, true));
    // Through symmetry d and e come out as zero, so the surface normal at the centre already
    // equals the start normal and refinement has nothing to turn. The mean is 0.3 + 0.7 = 1.
    EXPECT_NEAR(normal.z, 1.0, 1e-12);
    EXPECT_NEAR(s.GetCurvatureMean(), 1.0, 1e-9);
}

TEST(QuadricSurfaceFit, TiltedStartNormalIsRefinedTowardsTheSurface)
{
    MQuadricSurface s;
    std::vector<P> points = Paraboloid(0.5, 0.5, 4, 0.05);
    std::vector<double> weights(points.size(), 1.0);
    P normal(0.2, 0.0, 1.0);
    // The start normal leans atan(0.2), about 11.3 degrees, away from the true one. It has to end
    // within 1.5 degrees of z, and the curvature tolerance is only 1e-2 because a small remaining
    // tilt still changes the coefficients.
    normal.Normalise();
    ASSERT_TRUE(s.Fit(P(0, 0, 0), points, weights, normal, true));
    EXPECT_GT(normal.z, std::cos(1.5 * std::acos(-1.0) / 180.0));
    EXPECT_NEAR(s.GetCurvatureMean(), 1.0, 1e-2);
}

TEST(QuadricSurfaceFit, NormalAlongXTakesTheFrameFromTheYAxis)
{
    // Points on the plane x = 0 seen from the normal (1, 0, 0): u = (0, 1, 0), v = n x u = (0, 0, 1).
    MQuadricSurface s;
    std::vector<P> points;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j)
            points.emplace_back(0.25 * (i * i), i, j); // local z = x_local^2 / 4 along u = y
    std::vector<double> weights(points.size(), 1.0);
    P normal(1, 0, 0);
    ASSERT_TRUE(s.Fit(P(0, 0, 0), points, weights, normal, false));
    P u, v, n;
    // The columns of the transformation are the local axes in model coordinates: 0 and 1 span the
    // tangent plane and 2 is the normal.
    s.GetTransformation().GetColumn(u, 0);
    s.GetTransformation().GetColumn(v, 1);
    s.GetTransformation().GetColumn(n, 2);
    EXPECT_NEAR(u.y, 1.0, 1e-12);
    EXPECT_NEAR(v.z, 1.0, 1e-12);
    EXPECT_NEAR(n.x, 1.0, 1e-12);
    EXPECT_NEAR(s.GetA(), 0.25, 1e-9);
    EXPECT_NEAR(s.GetC(), 0.0, 1e-9);
}

TEST(QuadricSurfaceFit, PointsOnOneLineSolveWithTheUnusedTermsAtZero)
{
    // Every local y is 0: the x*y, y^2 and y columns vanish and the retry pins their coefficients at 0.
    MQuadricSurface s;
    std::vector<P> points;
    for (int i = -4; i <= 4; ++i)
        points.emplace_back(i, 0, 0.5 * i * i + 0.25 * i + 1.0);
    std::vector<double> weights(points.size(), 1.0);
    P normal(0, 0, 1);
    ASSERT_TRUE(s.Fit(P(0, 0, 0), points, weights, normal, false));
    EXPECT_NEAR(s.GetA(), 0.5, 1e-9);
    EXPECT_NEAR(s.GetD(), 0.25, 1e-9);
    EXPECT_NEAR(s.GetF(), 1.0, 1e-9);
    // These are compared exactly, since a pinned coefficient is a true zero and not a small
    // rounding residue like the ones tolerated above.
    EXPECT_EQ(s.GetB(), 0.0);
    EXPECT_EQ(s.GetC(), 0.0);
    EXPECT_EQ(s.GetE(), 0.0);
}

TEST(QuadricSurfaceFit, ANonFiniteSolutionIsAFailureThatChangesNothing)
{
    MQuadricSurface s;
    s.SetCoefs(1, 0, 1, 0, 0, 0);
    std::vector<P> points = Paraboloid(0.5, 0.5, 2, 1.0);
    // Index 3 is the grid point (-2, 1). All 25 points are present, so the count is sufficient and
    // the failure has to come from the NaN spreading through the sums into the solution.
    points[3].z = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> weights(points.size(), 1.0);
    P normal(0, 0, 1);
    EXPECT_FALSE(s.Fit(P(0, 0, 0), points, weights, normal, true));
    EXPECT_EQ(s.GetA(), 1.0);
    EXPECT_EQ(s.GetC(), 1.0);
    EXPECT_EQ(normal, P(0, 0, 1));
}

TEST(QuadricSurfaceFit, APointOfWeightZeroDoesNotPullTheSurface)
{
    // The paraboloid z = (x^2 + y^2) / 2 on a 5 x 5 grid, and one point 5 above the centre that weighs
    // nothing: the fit is the paraboloid itself. Counted at weight 1 it would lift f by 5 / 25 and more.
    MQuadricSurface s;
    std::vector<P> points = Paraboloid(0.5, 0.5, 2, 1.0);
    std::vector<double> weights(points.size(), 1.0);
    points.emplace_back(0, 0, 5);
    weights.push_back(0.0);
    P normal(0, 0, 1);
    ASSERT_TRUE(s.Fit(P(0, 0, 0), points, weights, normal, false));
    EXPECT_NEAR(s.GetA(), 0.5, 1e-9);
    EXPECT_NEAR(s.GetC(), 0.5, 1e-9);
    EXPECT_NEAR(s.GetF(), 0.0, 1e-9);
}

TEST(QuadricSurfaceFit, ARefinementThatNeverSettlesGivesTheInputNormalBack)
{
    // Four points in the plane y = 0, each twice, (x, z) = (2, 2), (-1, 0), (2, -1), (0, 0): every refit
    // turns the frame by about 52 degrees, back and forth, so 20 fits never move it by less than one
    // degree. The fit still succeeds, and the normal is the one given.
    MQuadricSurface s;
    std::vector<P> points;
    // Doubling the four positions brings the count to eight, past the six-point minimum that four
    // points alone would miss.
    for (int copy = 0; copy < 2; ++copy)
        for (P const& p : {P(2, 0, 2), P(-1, 0, 0), P(2, 0, -1), P(0, 0, 0)})
            points.push_back(p);
    std::vector<double> weights(points.size(), 1.0);
    P normal(0, 0, 1);
    ASSERT_TRUE(s.Fit(P(0, 0, 0), points, weights, normal, true));
    EXPECT_EQ(normal, P(0, 0, 1));
}

TEST(QuadricSurface, DistanceIsMeasuredAlongTheLocalZAxis)
{
    MQuadricSurface s;
    std::vector<P> points = Paraboloid(0.5, 0.5, 3, 0.1);
    // Moving points and centre together separates the local origin from the model origin, so a
    // distance that ignored the frame's translation would be wrong here.
    for (auto& p : points)
        p += P(10, 20, 30);
    std::vector<double> weights(points.size(), 1.0);
    P normal(0, 0, 1);
    ASSERT_TRUE(s.Fit(P(10, 20, 30), points, weights, normal, false));
    // Above a sloped part of the surface the distance still runs along local z.
    EXPECT_NEAR(s.GetDistanceToPoint(P(10.3, 20.0, 30.0 + 0.5 * 0.09 + 2.0)), 2.0, 1e-9);
    EXPECT_NEAR(s.GetDistanceToPoint(P(10.0, 20.0, 30.0)), 0.0, 1e-9);
}

// z = x^2 + 2 x y + 3 y^2 + 4 x + 5 y + 6 at (2, -1): 4 - 4 + 3 + 8 - 5 + 6 = 12. Reset brings back the
// flat surface z = 0 in the model frame.
TEST(QuadricSurface, TheHeightTakesEveryCoefficientAndResetClearsThem)
{
    MQuadricSurface s;
    s.SetCoefs(1, 2, 3, 4, 5, 6);
    EXPECT_DOUBLE_EQ(s._GetZValue(2, -1), 12.0);
    // The distance is signed: the point's height minus the surface height, 15 - 12 = 3.
    EXPECT_DOUBLE_EQ(s.GetDistanceToPoint(P(2, -1, 15)), 3.0);
    MMTransformMatrix shifted;
    shifted.MakeTranslation(P(0, 0, 100));
    // The shifted frame is set so that Reset has something to undo; if it survived, the last
    // distance would not be 7.
    s.SetTransformation(shifted);
    s.Reset();
    for (double c : {s.GetA(), s.GetB(), s.GetC(), s.GetD(), s.GetE(), s.GetF()})
        EXPECT_EQ(c, 0.0);
    EXPECT_DOUBLE_EQ(s._GetZValue(2, -1), 0.0);
    EXPECT_DOUBLE_EQ(s.GetDistanceToPoint(P(2, -1, 7)), 7.0) << "the identity frame again";
}

using trev::rtk::smal::DenseMatrix;

TEST(SmallMatrixRoutines, InvertAndProducts)
{
    DenseMatrix m(3, 3);
    // The zero in the top left corner cannot serve as a pivot, so the inversion only works if rows
    // are exchanged. The determinant is -11, so an inverse exists.
    double const values[3][3] = {{0, 2, 1}, {1, 1, 0}, {3, 0, 4}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m(i, j) = values[i][j];
    DenseMatrix inv;
    trev::rtk::smal::invert(inv, m);
    DenseMatrix product(3, 3);
    trev::rtk::smal::matrix_multiply_implementation_details::_multiply(product, m, inv);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(product(i, j), i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
    trev::rtk::smal::FixedVector3 v(3);
    v[0] = 1;
    v[1] = 2;
    v[2] = 3;
    // Row 0 gives 0*1 + 2*2 + 1*3 = 7 and row 2 gives 3*1 + 0*2 + 4*3 = 15.
    auto const mv = m * v;
    EXPECT_EQ(mv[0], 7.0);
    EXPECT_EQ(mv[2], 15.0);
    DenseMatrix tall(4, 3);
    // The three columns match the vector, so it is the fourth row that makes this product
    // unacceptable.
    EXPECT_THROW(tall * v, std::invalid_argument);
}

TEST(SmallMatrixRoutines, LuOfAZeroRowLeavesTheMatrix)
{
    DenseMatrix m(2, 2);
    m(0, 0) = 3;
    m(0, 1) = 4;
    std::vector<unsigned long> index;
    // Starts at -1 so that the 1 read afterwards must have been written by ludcmp. Row 1 of the
    // matrix is never assigned, so the test relies on a new DenseMatrix being filled with zeros.
    double parity = -1;
    trev::rtk::smal::ludcmp(m, index, parity);
    EXPECT_EQ(parity, 1.0);
    EXPECT_EQ(m(0, 0), 3.0);
    EXPECT_EQ(m(0, 1), 4.0);
}

TEST(SmallMatrixRoutines, TransposeOfATallMatrix)
{
    DenseMatrix m(150, 2);
    for (int i = 0; i < 150; ++i)
    {
        m(i, 0) = i;
        // Opposite signs in the two columns make a mix-up of rows and columns visible: t(1, 7)
        // must be m(7, 1) = -7.
        m(i, 1) = -i;
    }
    DenseMatrix const t = trev::rtk::smal::transpose(m);
    ASSERT_EQ(t.rows(), 2u);
    ASSERT_EQ(t.columns(), 150u);
    EXPECT_EQ(t(0, 120), 120.0);
    EXPECT_EQ(t(1, 7), -7.0);
}
} // namespace
