#include "math/mathcore/MMatrix2x2.h"
#include "math/mathcore/MMatrix3x3.h"
#include "math/mathcore/TrevMathUtility.h"

#include <gtest/gtest.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{

void ExpectMatrixNear(MMatrix3x3 const& a, MMatrix3x3 const& b, double tolerance)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a(i, j), b(i, j), tolerance) << i << "," << j;
}

MMatrix3x3 RotationAbout(MMPoint3d<double> axis, double angle)
{
    axis.Normalise();
    double const c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    double const x = axis.x, y = axis.y, z = axis.z;
    return MMatrix3x3(t * x * x + c, t * x * y - s * z, t * x * z + s * y, t * x * y + s * z, t * y * y + c,
                      t * y * z - s * x, t * x * z - s * y, t * y * z + s * x, t * z * z + c);
}

TEST(Matrix2x2, EigenValuesAndVectors)
{
    double v[2];
    ASSERT_TRUE(MMatrix2x2(2, 1, 1, 2).GetEigenValues(v));
    EXPECT_DOUBLE_EQ(v[0], 3.0);
    EXPECT_DOUBLE_EQ(v[1], 1.0);
    EXPECT_FALSE(MMatrix2x2(0, 1, -1, 0).GetEigenValues(v));
    ASSERT_TRUE(MMatrix2x2(1, 1, 1, 1).GetEigenValues(v));
    EXPECT_EQ(v[0], 2.0);
    EXPECT_EQ(v[1], 0.0);

    MMatrix2x2 const a(2, 1, 1, 2);
    ASSERT_TRUE(a.GetEigenVector(v, 3));
    EXPECT_DOUBLE_EQ(v[0], 1 / std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(v[1], 1 / std::sqrt(2.0));
    EXPECT_FALSE(a.GetEigenVector(v, 4));
    ASSERT_TRUE(a.GetEigenVector(v, 2.5)); // the one-sided test lets it pass
    EXPECT_DOUBLE_EQ(v[0], 1 / std::sqrt(1.25));
    EXPECT_DOUBLE_EQ(v[1], 0.5 / std::sqrt(1.25));

    // A discriminant of -2e-16 counts as 0: the double eigenvalue 1, not a failure.
    ASSERT_TRUE(MMatrix2x2(1, 1e-8, -5e-9, 1).GetEigenValues(v));
    EXPECT_DOUBLE_EQ(v[0], 1.0);
    EXPECT_DOUBLE_EQ(v[1], 1.0);
    // The larger off-diagonal element below the diagonal: the vector is solved from row 1.
    ASSERT_TRUE(MMatrix2x2(2, 0, 1, 3).GetEigenVector(v, 2));
    EXPECT_DOUBLE_EQ(v[0], -1 / std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(v[1], 1 / std::sqrt(2.0));
}

TEST(Matrix2x2, SquareRootsInverseAndPolar)
{
    MMatrix2x2 a(4, 0, 0, 9);
    ASSERT_TRUE(a.SquareRoot());
    EXPECT_DOUBLE_EQ(a(0, 0), 2.0);
    EXPECT_DOUBLE_EQ(a(1, 1), 3.0);
    EXPECT_EQ(a(0, 1), 0.0);
    MMatrix2x2 singular(1, 1, 1, 1);
    EXPECT_FALSE(singular.SquareRoot());
    EXPECT_EQ(singular(0, 0), 1.0);

    MMatrix2x2 scalar(4, 0, 0, 4); // a double eigenvalue needs two independent vectors
    ASSERT_TRUE(scalar.SquareRootInverse());
    EXPECT_DOUBLE_EQ(scalar(0, 0), 0.5);
    EXPECT_DOUBLE_EQ(scalar(1, 1), 0.5);

    MMatrix2x2 tiny(1e-7, 0, 0, 1e-7); // det 1e-14
    EXPECT_FALSE(tiny.Invert());
    MMatrix2x2 small(1e-6, 0, 0, 1e-7); // det 1e-13
    ASSERT_TRUE(small.Invert());
    EXPECT_DOUBLE_EQ(small(0, 0), 1e6);
    MMatrix2x2 general(1, 2, 3, 4); // det -2
    ASSERT_TRUE(general.Invert());
    EXPECT_EQ(general(0, 0), -2.0);
    EXPECT_EQ(general(0, 1), 1.0);
    EXPECT_EQ(general(1, 0), 1.5);
    EXPECT_EQ(general(1, 1), -0.5);

    double const c = std::cos(0.3), s = std::sin(0.3);
    MMatrix2x2 const scaledRotation(2 * c, -2 * s, 2 * s, 2 * c);
    MMatrix2x2 r;
    ASSERT_TRUE(scaledRotation.NearestOrthonormal(r));
    EXPECT_NEAR(r(0, 0), c, 1e-14);
    EXPECT_NEAR(r(1, 0), s, 1e-14);
    // A rotation after an unequal scale: M (M^T M)^(-1/2) is the rotation, not M (M M^T)^(-1/2).
    ASSERT_TRUE(MMatrix2x2(0, -1, 2, 0).NearestOrthonormal(r));
    EXPECT_NEAR(r(0, 0), 0, 1e-15);
    EXPECT_NEAR(r(0, 1), -1, 1e-15);
    EXPECT_NEAR(r(1, 0), 1, 1e-15);
    EXPECT_NEAR(r(1, 1), 0, 1e-15);
    ASSERT_TRUE(MMatrix2x2(2 * c, -s, 2 * s, c).NearestOrthonormal(r)); // the turn by 0.3 after diag(2, 1)
    EXPECT_NEAR(r(0, 0), c, 1e-14);
    EXPECT_NEAR(r(0, 1), -s, 1e-14);
    EXPECT_NEAR(r(1, 0), s, 1e-14);
    EXPECT_NEAR(r(1, 1), c, 1e-14);

    double x[2], b[2] = {3, 4};
    ASSERT_TRUE(MMatrix2x2(2, 0, 0, 4).SolveSquareSet(x, b));
    EXPECT_EQ(x[0], 1.5);
    EXPECT_EQ(x[1], 1.0);
    EXPECT_FALSE(MMatrix2x2(1, 2, 2, 4).SolveSquareSet(x, b));
    double const c56[2] = {5, 6}; // (1 2; 3 4) (-4, 4.5) = (5, 6)
    ASSERT_TRUE(MMatrix2x2(1, 2, 3, 4).SolveSquareSet(x, c56));
    EXPECT_DOUBLE_EQ(x[0], -4.0);
    EXPECT_DOUBLE_EQ(x[1], 4.5);
}

TEST(Matrix3x3, EigenAgainstLapackOnRandomSymmetric)
{
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> u(-3, 3);
    for (int trial = 0; trial < 100; ++trial)
    {
        double a[9];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j <= i; ++j)
                a[i * 3 + j] = a[j * 3 + i] = u(rng);
        MMatrix3x3 const m(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
        double w[3], copy[9];
        std::copy(a, a + 9, copy);
        ASSERT_EQ(LAPACKE_dsyev(LAPACK_ROW_MAJOR, 'N', 'U', 3, copy, 3, w), 0);
        double values[3];
        m.GetEigenValues(values);
        double sorted[3] = {values[0], values[1], values[2]};
        std::sort(sorted, sorted + 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(sorted[k], w[k], 1e-8) << trial;
        MMPoint3d<double> vectors[3];
        ASSERT_TRUE(m.GetEigenVectors(vectors, values));
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(vectors[k].LengthPrecise(), 1.0, 1e-12);
            for (int i = 0; i < 3; ++i)
            {
                double const av = m(i, 0) * vectors[k].x + m(i, 1) * vectors[k].y + m(i, 2) * vectors[k].z;
                EXPECT_NEAR(av, values[k] * vectors[k][i], 1e-6) << trial;
            }
        }
    }
}

TEST(Matrix3x3, DiagonalEigenAndInverseSquareRoot)
{
    double values[3];
    ASSERT_TRUE(MMatrix3x3(1, 0, 0, 0, 2, 0, 0, 0, 3).GetEigenValues(values));
    double sorted[3] = {values[0], values[1], values[2]};
    std::sort(sorted, sorted + 3);
    EXPECT_NEAR(sorted[0], 1, 1e-12);
    EXPECT_NEAR(sorted[2], 3, 1e-12);

    MMatrix3x3 d(1, 0, 0, 0, 4, 0, 0, 0, 9);
    ASSERT_TRUE(d.SquareRootInverse());
    ExpectMatrixNear(d, MMatrix3x3(1, 0, 0, 0, 0.5, 0, 0, 0, 1.0 / 3), 1e-12);

    MMPoint3d<double> axes[3];
    double const equal[3] = {5, 5, 5};
    ASSERT_TRUE(MMatrix3x3(1, 2, 3, 4, 5, 6, 7, 8, 9).GetEigenVectors(axes, equal));
    EXPECT_EQ(axes[1], MMPoint3d<double>(0, 1, 0));
}

TEST(Matrix3x3, InverseSquareRootOnTheRankTwoPart)
{
    // Eigenvalues 4 on (0, 0, 1), 2 on (1, 1, 0)/sqrt(2) and 0: the result is 1/2 e3 e3' + 1/sqrt(2)
    // times the projection onto (1, 1, 0)/sqrt(2).
    MMatrix3x3 m(1, 1, 0, 1, 1, 0, 0, 0, 4);
    ASSERT_TRUE(m.SquareRootPseudoInverse());
    double const q = 0.5 / std::sqrt(2.0);
    ExpectMatrixNear(m, MMatrix3x3(q, q, 0, q, q, 0, 0, 0, 0.5), 1e-12);
}

TEST(Matrix3x3, NullVectors)
{
    MMPoint3d<double> v(7, 7, 7);
    EXPECT_FALSE(MMatrix3x3().GetRightSingular(v));
    EXPECT_EQ(v, MMPoint3d<double>(0, 0, 0));

    MMatrix3x3 const rank2(1, 0, 0, 0, 1, 0, 0, 0, 0);
    ASSERT_TRUE(rank2.GetRightSingular(v));
    EXPECT_NEAR(std::fabs(v.z), 1.0, 1e-15);
    MMPoint3d<double> u;
    ASSERT_TRUE(rank2.GetLeftSingular(u));
    EXPECT_NEAR(std::fabs(u.z), 1.0, 1e-15);
    MMatrix3x3 const middleZero(1, 0, 0, 0, 0, 1, 0, 0, 0); // only the last pair of columns spans
    ASSERT_TRUE(middleZero.GetLeftSingular(u));
    EXPECT_NEAR(std::fabs(u.z), 1.0, 1e-15);

    MMatrix3x3 const rank1(1, 2, 3, 2, 4, 6, 3, 6, 9);
    ASSERT_TRUE(rank1.GetRightSingular(v));
    MMPoint3d<double> v2;
    ASSERT_TRUE(rank1._GetSecondRightSingular(v2, v));
    EXPECT_NEAR(v.Dot(v2), 0.0, 1e-14);
    EXPECT_NEAR(v2.Dot(MMPoint3d<double>(1, 2, 3)), 0.0, 1e-13);
}

TEST(Matrix3x3, NearestOrthonormalOfScaledAndRankDeficient)
{
    MMatrix3x3 const r = RotationAbout({1, 2, 3}, 0.7);
    MMatrix3x3 scaled = r;
    for (auto& row : scaled.m)
        for (double& x : row)
            x *= 2;
    MMatrix3x3 out;
    ASSERT_TRUE(scaled.NearestOrthonormal(out));
    ExpectMatrixNear(out, r, 1e-12);

    ASSERT_TRUE(MMatrix3x3(2, 0, 0, 0, 3, 0, 0, 0, 0).NearestOrthonormal(out));
    ExpectMatrixNear(out, MMatrix3x3(1, 0, 0, 0, 1, 0, 0, 0, 1), 1e-12);

    // Nearly singular but of full rank (det(A^T A)^2 is 1.6e-7 of its largest element squared): the rotation
    // after diag(2, 3, 0.01) is found to rounding, its small third direction included.
    ASSERT_TRUE((r * MMatrix3x3(2, 0, 0, 0, 3, 0, 0, 0, 0.01)).NearestOrthonormal(out));
    ExpectMatrixNear(out, r, 1e-10);
}

TEST(Matrix3x3, InverseSolveAndProducts)
{
    MMatrix3x3 out;
    MMatrix3x3(1, 2, 0, 0, 1, 0, 0, 0, 1).InvTransposeSquare(out);
    ExpectMatrixNear(out, MMatrix3x3(5, 2, 0, 2, 1, 0, 0, 0, 1), 0);

    MMatrix3x3 const a(2, 1, 0, 1, 3, 1, 0, 1, 4);
    ExpectMatrixNear(a * a.Inverse(), MMatrix3x3(1, 0, 0, 0, 1, 0, 0, 0, 1), 1e-15);
    double b[3] = {3, 5, 5}; // a (1, 1, 1)
    ASSERT_TRUE(a.Solve(b));
    EXPECT_NEAR(b[0], 1, 1e-15);
    EXPECT_NEAR(b[1], 1, 1e-15);
    EXPECT_NEAR(b[2], 1, 1e-15);
    double id[3] = {4, 5, 6};
    ASSERT_TRUE(MMatrix3x3(1, 0, 0, 0, 1, 0, 0, 0, 1).Solve(id));
    EXPECT_EQ(id[2], 6.0);
    EXPECT_FALSE(MMatrix3x3(1, 2, 3, 1, 2, 3, 0, 0, 1).Solve(id));
}

TEST(MakeOrthonormal, ExactRotationsAndQuaternionChoices)
{
    MMatrix3x3 r = RotationAbout({0, 0, 1}, 0.5);
    MMatrix3x3 const before = r;
    if (TrevMathUtility::IsOrthonormal(r))
    {
        ASSERT_TRUE(TrevMathUtility::MakeOrthonormal(r));
        ExpectMatrixNear(r, before, 0);
    }
    MMatrix3x3 twice(2, 0, 0, 0, 2, 0, 0, 0, 2);
    ASSERT_TRUE(TrevMathUtility::MakeOrthonormal(twice));
    ExpectMatrixNear(twice, MMatrix3x3(1, 0, 0, 0, 1, 0, 0, 0, 1), 1e-15);
    MMatrix3x3 halfTurn(-2, 0, 0, 0, -2, 0, 0, 0, 2);
    ASSERT_TRUE(TrevMathUtility::MakeOrthonormal(halfTurn));
    ExpectMatrixNear(halfTurn, MMatrix3x3(-1, 0, 0, 0, -1, 0, 0, 0, 1), 1e-15);
}

// A rotation disturbed in one element comes back as that rotation, whichever quaternion component is the
// largest: w for small turns, x, y or z for turns near a half turn about an axis close to that one.
TEST(MakeOrthonormal, DisturbedRotationsComeBackInEveryQuaternionBranch)
{
    struct Row
    {
        char const* what;
        MMPoint3d<double> axis;
        double angle;
    } const rows[] = {
        {"w: a small turn", {1, 2, 3}, 0.7},
        {"x: near a half turn about x", {1, 0.2, 0.1}, 2.8},
        {"y: near a half turn about y", {0.1, 1, 0.2}, 2.8},
        {"z: near a half turn about z", {0.2, 0.1, 1}, 2.8},
        {"x with a negative angle", {1, -0.3, 0.2}, -2.9},
    };
    for (Row const& row : rows)
    {
        MMPoint3d<double> axis = row.axis;
        axis.Normalise();
        MMatrix3x3 const rotation = RotationAbout(axis, row.angle);
        MMatrix3x3 disturbed = rotation;
        disturbed.m[0][1] += 1e-9;
        disturbed.m[2][0] -= 1e-9;
        ASSERT_FALSE(TrevMathUtility::IsOrthonormal(disturbed)) << row.what;
        ASSERT_TRUE(TrevMathUtility::MakeOrthonormal(disturbed)) << row.what;
        ExpectMatrixNear(disturbed, rotation, 1e-8);
        EXPECT_TRUE(TrevMathUtility::IsOrthonormal(disturbed)) << row.what;
    }
}

} // namespace

namespace
{
struct RepeatedEigenRow
{
    const char* what;
    double values[3]; // in the order given to GetEigenVectors
};

// A symmetric matrix with a double eigenvalue (1, 1, 4: the plane fit's scatter matrix of a square's
// corners, say): its two eigenvectors of the double value must still be two distinct directions of its
// eigenspace, whichever places the double value takes in the list.
TEST(Matrix3x3, EigenVectorsOfARepeatedEigenvalue)
{
    MMPoint3d<double> const n(1.0 / 3, 2.0 / 3, 2.0 / 3);
    MMatrix3x3 a;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a(i, j) = (i == j ? 1.0 : 0.0) + 3 * n[i] * n[j];
    const RepeatedEigenRow rows[] = {
        {"double value first", {1, 1, 4}},
        {"double value last", {4, 1, 1}},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.what);
        MMPoint3d<double> v[3];
        ASSERT_TRUE(a.GetEigenVectors(v, row.values));
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(v[k].Length(), 1.0, 1e-12) << k;
            MMPoint3d<double> av;
            for (int i = 0; i < 3; ++i)
                av[i] = a(i, 0) * v[k].x + a(i, 1) * v[k].y + a(i, 2) * v[k].z;
            EXPECT_NEAR((av - v[k] * row.values[k]).Length(), 0.0, 1e-12) << k;
        }
        EXPECT_NEAR(v[0].Dot(v[1]), 0.0, 1e-12);
        EXPECT_NEAR(v[1].Dot(v[2]), 0.0, 1e-12);
        EXPECT_NEAR(v[0].Dot(v[2]), 0.0, 1e-12);
    }
}
} // namespace

namespace
{

using NullP3 = MMPoint3d<double>;

void ExpectNullVectorNear(NullP3 const& a, NullP3 const& b, double tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

NullP3 UnitNullVector(NullP3 p)
{
    p.Normalise();
    return p;
}

// The null vector of a rank-1 matrix is perpendicular to its longest row, built on the row's dominant
// component; an equal pair of components does not count as dominant.
TEST(Matrix3x3, RightNullVectorOfARankOneMatrix)
{
    struct Row
    {
        char const* what;
        NullP3 row, expected;
    } const rows[] = {
        {"x dominant", {3, 1, 2}, UnitNullVector({-2, 0, 3})},
        {"x tied with z", {2, 1, 2}, UnitNullVector({0, 2, -1})},
        {"y dominant", {1, 3, 2}, UnitNullVector({3, -1, 0})},
        {"y tied with z", {1, 2, 2}, UnitNullVector({0, 1, -1})},
    };
    for (Row const& row : rows)
    {
        MMatrix3x3 const m(row.row.x, row.row.y, row.row.z, 0, 0, 0, 0, 0, 0);
        NullP3 v;
        EXPECT_TRUE(m.GetRightSingular(v)) << row.what;
        SCOPED_TRACE(row.what);
        ExpectNullVectorNear(v, row.expected, 1e-15);
    }
}

TEST(Matrix3x3, NullVectorCandidatesAndTheirChecks)
{
    NullP3 v;
    // Three cross products of equal length: the first, row 0 x row 1, is taken, with its sign.
    ASSERT_TRUE(MMatrix3x3(1, 0, 0, 0, 1, 0, 1, 1, 0).GetRightSingular(v));
    EXPECT_EQ(v, NullP3(0, 0, 1));
    NullP3 u;
    ASSERT_TRUE(MMatrix3x3(1, 0, 1, 0, 1, 1, 0, 0, 0).GetLeftSingular(u));
    EXPECT_EQ(u, NullP3(0, 0, 1));
    // Rank 2 with the null vector along z: taken as it is, not replaced by the rank-1 fallback.
    ASSERT_TRUE(MMatrix3x3(1, 0, 0, 0, 2, 0, 0, 0, 0).GetRightSingular(v));
    EXPECT_EQ(v, NullP3(0, 0, 1));
    // Full rank: the candidate is no null vector of row 2.
    EXPECT_FALSE(MMatrix3x3(1, 0, 0, 0, 1, 0, 0, 0, 1).GetRightSingular(v));
    EXPECT_EQ(v, NullP3(0, 0, 1));
    // The left test is absolute: a column of 1e-6 off the candidate fails it.
    EXPECT_FALSE(MMatrix3x3(1, 0, 0, 0, 1, 0, 0, 0, 1e-6).GetLeftSingular(u));
    EXPECT_FALSE(MMatrix3x3(1e-6, 0, 0, 0, 1, 0, 0, 0, 1).GetLeftSingular(u));
}

TEST(Matrix3x3, SecondNullVectorOfARankOneMatrix)
{
    // Row 2 is the longest: v2 = row 2 x v1, whose sign follows that row.
    MMatrix3x3 const rank1(1, 2, 3, 2, 4, 6, -3, -6, -9);
    NullP3 v1, v2;
    ASSERT_TRUE(rank1.GetRightSingular(v1));
    ExpectNullVectorNear(v1, UnitNullVector({0, 3, -2}), 1e-15);
    ASSERT_TRUE(rank1._GetSecondRightSingular(v2, v1));
    ExpectNullVectorNear(v2, UnitNullVector({39, -6, -9}), 1e-15);
    // Rows 1 and 2 equally long: row 1, not row 2.
    MMatrix3x3 const tie(0, 0, 0, 1, 2, 3, -1, -2, -3);
    ASSERT_TRUE(tie.GetRightSingular(v1));
    ASSERT_TRUE(tie._GetSecondRightSingular(v2, v1));
    ExpectNullVectorNear(v2, UnitNullVector({-13, 2, 3}), 1e-15);
    // A zero matrix: any vector perpendicular to v1.
    ASSERT_TRUE(MMatrix3x3()._GetSecondRightSingular(v2, NullP3(1, 0, 0)));
    EXPECT_EQ(v2, NullP3(0, 0, 1));
    // v1 along the rows: no second vector.
    EXPECT_FALSE(MMatrix3x3(1, 0, 0, 2, 0, 0, 0, 0, 0)._GetSecondRightSingular(v2, NullP3(1, 0, 0)));
}

TEST(Matrix3x3, EigenvaluesOfTriangularAndRankTwoMatrices)
{
    double values[3];
    ASSERT_TRUE(MMatrix3x3(1, 2, 4, 0, 2, 5, 0, 0, 3).GetEigenValues(values));
    std::sort(values, values + 3);
    EXPECT_NEAR(values[0], 1, 1e-12);
    EXPECT_NEAR(values[1], 2, 1e-12);
    EXPECT_NEAR(values[2], 3, 1e-12);

    ASSERT_TRUE(MMatrix3x3(1, 1, 0, 1, 1, 0, 0, 0, 4)._GetTwoEigenvalues(values));
    EXPECT_EQ(values[2], 0.0);
    EXPECT_NEAR(std::max(values[0], values[1]), 4, 1e-12);
    EXPECT_NEAR(std::min(values[0], values[1]), 2, 1e-12);
    // A complex pair of imaginary part 1e-6 is refused.
    EXPECT_FALSE(MMatrix3x3(1, -1e-6, 0, 1e-6, 1, 0, 0, 0, 0)._GetTwoEigenvalues(values));

    NullP3 v[2];
    double const distinct[2] = {1, 2};
    ASSERT_TRUE(MMatrix3x3(1, 0, 0, 0, 2, 0, 0, 0, 3)._GetTwoEigenVectors(v, distinct));
    EXPECT_EQ(std::fabs(v[0].x), 1.0);
    EXPECT_EQ(std::fabs(v[1].y), 1.0);
    double const repeated[2] = {1, 1};
    ASSERT_TRUE(MMatrix3x3(1, 0, 0, 0, 1, 0, 0, 0, 3)._GetTwoEigenVectors(v, repeated));
    EXPECT_NEAR(v[0].Dot(v[1]), 0.0, 1e-15);
    EXPECT_NEAR(v[0].z, 0.0, 1e-15);
    EXPECT_NEAR(v[1].z, 0.0, 1e-15);
}

TEST(Matrix3x3, InverseSquareRootsRefuseSmallAndNegativeEigenvalues)
{
    MMatrix3x3 small(1, 0, 0, 0, 2, 0, 0, 0, 1e-15);
    EXPECT_FALSE(small.SquareRootInverse());
    EXPECT_EQ(small(2, 2), 1e-15);

    // Eigenvalues -1 and 2 on the rank-2 part: sorted (2, 0, -1), refused.
    MMatrix3x3 negative(-1, 0, 0, 0, 2, 0, 0, 0, 0);
    EXPECT_FALSE(negative.SquareRootPseudoInverse());
    MMatrix3x3 rank1(1, 2, 3, 2, 4, 6, 3, 6, 9);
    EXPECT_FALSE(rank1.SquareRootPseudoInverse());
    // A double eigenvalue: its second vector from the first.
    MMatrix3x3 twice(2, 0, 0, 0, 2, 0, 0, 0, 0);
    ASSERT_TRUE(twice.SquareRootPseudoInverse());
    ExpectMatrixNear(twice, MMatrix3x3(std::sqrt(0.5), 0, 0, 0, std::sqrt(0.5), 0, 0, 0, 0), 1e-15);
}

TEST(Matrix3x3, NearestOrthonormalOfUnequalScales)
{
    MMatrix3x3 const r = RotationAbout({1, 2, 3}, 0.7);
    MMatrix3x3 out;
    // A (A^T A)^(-1/2), not with A A^T and not (A^T A)^(-1/2) A.
    ASSERT_TRUE((r * MMatrix3x3(1, 0, 0, 0, 2, 0, 0, 0, 3)).NearestOrthonormal(out));
    ExpectMatrixNear(out, r, 1e-12);
    ASSERT_TRUE((r * MMatrix3x3(2, 0, 0, 0, 3, 0, 0, 0, 0)).NearestOrthonormal(out));
    ExpectMatrixNear(out, r, 1e-12);
    // Completed with -u v^T when +u v^T would give a reflection.
    ASSERT_TRUE(MMatrix3x3(-2, 0, 0, 0, 3, 0, 0, 0, 0).NearestOrthonormal(out));
    ExpectMatrixNear(out, MMatrix3x3(-1, 0, 0, 0, 1, 0, 0, 0, -1), 1e-15);
}

TEST(Matrix3x3, SolveOfANonSymmetricAndASmallMatrix)
{
    double b[3] = {5, 2, 4}; // (1 2 0; 0 1 0; 0 0 2) (1, 2, 2)
    ASSERT_TRUE(MMatrix3x3(1, 2, 0, 0, 1, 0, 0, 0, 2).Solve(b));
    EXPECT_DOUBLE_EQ(b[0], 1.0);
    EXPECT_DOUBLE_EQ(b[1], 2.0);
    EXPECT_DOUBLE_EQ(b[2], 2.0);
    double c[3] = {1, 2, 3}; // determinant 1e-15, not 0
    ASSERT_TRUE(MMatrix3x3(1e-5, 0, 0, 0, 1e-5, 0, 0, 0, 1e-5).Solve(c));
    EXPECT_NEAR(c[2], 3e5, 1e-9);
}

// A double eigenvalue on the axes: A - lambda I then has no positive element, and the rank-1 fallback of
// the null-vector search must still apply to it.
TEST(Matrix3x3, DoubleEigenvalueOfAnAxisAlignedMatrix)
{
    NullP3 v[3];
    double const values[3] = {4, 4, 1};
    ASSERT_TRUE(MMatrix3x3(4, 0, 0, 0, 4, 0, 0, 0, 1).GetEigenVectors(v, values));
    EXPECT_NEAR(v[0].Dot(v[1]), 0.0, 1e-15);
    EXPECT_NEAR(std::fabs(v[2].z), 1.0, 1e-15);
    for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(v[k].z, 0.0, 1e-15) << k;
    MMatrix3x3 s(4, 0, 0, 0, 4, 0, 0, 0, 1);
    ASSERT_TRUE(s.SquareRootInverse());
    ExpectMatrixNear(s, MMatrix3x3(0.5, 0, 0, 0, 0.5, 0, 0, 0, 1), 1e-15);

    MMatrix3x3 const identity(1, 0, 0, 0, 1, 0, 0, 0, 1);
    for (MMatrix3x3 const& a : {MMatrix3x3(2, 0, 0, 0, 2, 0, 0, 0, 1), MMatrix3x3(1, 0, 0, 0, 2, 0, 0, 0, 2),
                                MMatrix3x3(2, 0, 0, 0, 2, 0, 0, 0, 0)})
    {
        MMatrix3x3 out;
        ASSERT_TRUE(a.NearestOrthonormal(out)) << a(0, 0) << " " << a(1, 1) << " " << a(2, 2);
        ExpectMatrixNear(out, identity, 1e-15);
    }
}

// IsOrthonormal looks at every column length and every pair of rows, at 10 epsilon.
TEST(MakeOrthonormal, TheOrthonormalTestAndTheTieOfWAndX)
{
    EXPECT_FALSE(TrevMathUtility::IsOrthonormal(MMatrix3x3(1 + 1e-12, 0, 0, 0, 1, 0, 0, 0, 1)));
    EXPECT_FALSE(TrevMathUtility::IsOrthonormal(MMatrix3x3(1, -1e-12, 0, 0, 1, 0, 0, 0, 1)))
        << "unit columns, rows 0 and 1 not orthogonal";

    // Twice the quarter turn about x: 4w^2 and 4x^2 are both 3, and w, the first, is taken; the
    // quaternion (3, 4, 0, 0) / 5 follows.
    MMatrix3x3 m(2, 0, 0, 0, 0, -2, 0, 2, 0);
    ASSERT_TRUE(TrevMathUtility::MakeOrthonormal(m));
    ExpectMatrixNear(m, MMatrix3x3(1, 0, 0, 0, -0.28, -0.96, 0, 0.96, -0.28), 1e-15);
}

} // namespace
