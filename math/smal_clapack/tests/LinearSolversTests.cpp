/*
 * Checks the storage types' layout and limits, then runs both solvers on systems whose answer is
 * known or that must be refused. The least-squares reference is computed at run time: the random
 * matrices are written into a Python script as exact values, Python solves them in rational
 * arithmetic, and its printed answer is compared with the solver's. Both solvers overwrite their
 * arguments on success, so inputs needed later are copied or written out before the call.
 */
#include "math/smal_clapack/LinearSolvers.h"

#include <gtest/gtest.h>

#include "testsupport/Command.h"
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace trev::rtk::smal;

namespace
{

// The script is placed between single quotes, so it must not contain one itself; the Python text
// built in this file uses double quotes only.
std::string RunPython(std::string const& script)
{
    std::string cmd = std::string(TREV_PYTHON3) + " -c '" + script + "'";
    return TrevTest::CommandOutput(cmd);
}

// Hexadecimal notation keeps every bit, so Python rebuilds the identical double and F, the
// script's alias for Fraction, holds it without rounding: 0.5 becomes 0x1p-1 and then exactly 1/2.
std::string ReprExact(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a", v);
    return std::string("F(float.fromhex(\"") + text + "\"))";
}

} // namespace

TEST(SmalMatrix, IsColumnMajorAndZeroFilled)
{
    DenseMatrix m(2, 3);
    EXPECT_EQ(m.rows(), 2u);
    EXPECT_EQ(m.columns(), 3u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(m.storage()[i], 0.0);
    m(1, 2) = 7.0;
    // With two rows, element (1, 2) lies at 1 + 2 * 2 = 5, the last of the six; row-major order
    // would give 1 * 3 + 2 = 5 as well.
    EXPECT_EQ(m.storage()[1 + 2 * 2], 7.0);
}

// rows * columns used to wrap round to a small count, leaving storage far smaller than the dimensions.
TEST(SmalMatrix, RefusesDimensionsWhoseElementCountOverflows)
{
    // The product is 2^80, which is 0 modulo 2^64, so only the division test made before
    // multiplying notices it.
    std::size_t const huge = std::size_t(1) << 40;
    EXPECT_THROW((DenseMatrix(huge, huge)), std::length_error);
    DenseMatrix m(2, 3);
    // The count is checked before any member changes, so the old dimensions and storage must
    // survive the throw.
    EXPECT_THROW(m.reset(huge, huge), std::length_error);
    EXPECT_EQ(m.rows(), 2u);
    EXPECT_EQ(m.columns(), 3u);
    EXPECT_EQ(m.storage().size(), 6u);
}

TEST(SmalMatrix, StdArrayVectorRefusesLengthAboveItsSize)
{
    // The outer parentheses keep the macro from splitting its argument at the template's comma.
    EXPECT_THROW((numeric_vector_std_array<double, 3>(4)), std::invalid_argument);
    numeric_vector_std_array<double, 3> v(3);
    EXPECT_EQ(v.size(), 3u);
    EXPECT_EQ(v[2], 0.0);
}

TEST(SmalVector, ResetAndResize)
{
    DenseVector v(2);
    v[0] = 1;
    v[1] = 2;
    v.resize(3);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[2], 0.0);
    // Unlike resize(1), which would keep the 1 stored in front, reset replaces the elements by
    // zeros.
    v.reset(1);
    EXPECT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0], 0.0);
}

TEST(LULinearSolve, SolvesAndKeepsTheMatrix)
{
    DenseMatrix a(3, 3);
    double const values[3][3] = {{2, 1, 1}, {1, 3, 2}, {1, 0, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a(i, j) = values[i][j];
    // LAPACK writes the LU factors over the matrix it is given, so this copy shows whether the
    // solver passed its own.
    DenseMatrix const before(a);
    DenseVector b(3);
    b[0] = 4; // x = (1, 1, 1)
    b[1] = 6;
    b[2] = 1;
    std::vector<long> pivots;
    ASSERT_TRUE(LULinearSolve(a, b, pivots));
    EXPECT_NEAR(b[0], 1.0, 1e-14);
    EXPECT_NEAR(b[1], 1.0, 1e-14);
    EXPECT_NEAR(b[2], 1.0, 1e-14);
    EXPECT_EQ(pivots.size(), 3u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(a.storage()[i], before.storage()[i]);
}

TEST(LULinearSolve, RefusesSingularAndMismatchedSystems)
{
    std::vector<long> pivots;
    // Row two is twice row one. Elimination with pivot 2 leaves 2 - 0.5 * 4 = 0, exact in binary,
    // so the zero pivot is certain to be reported.
    DenseMatrix singular(2, 2);
    singular(0, 0) = 1;
    singular(0, 1) = 2;
    singular(1, 0) = 2;
    singular(1, 1) = 4;
    DenseVector b(2);
    b[0] = 1;
    b[1] = 5;
    EXPECT_FALSE(LULinearSolve(singular, b, pivots));
    EXPECT_EQ(b[0], 1.0);
    EXPECT_EQ(b[1], 5.0);

    DenseMatrix rect(2, 3);
    EXPECT_FALSE(LULinearSolve(rect, b, pivots));
    DenseMatrix square(3, 3);
    EXPECT_FALSE(LULinearSolve(square, b, pivots));
    DenseMatrix identity(3, 3); // solvable, but b has two rows
    for (size_t i = 0; i < 3; ++i)
        identity(i, i) = 1;
    EXPECT_FALSE(LULinearSolve(identity, b, pivots));
    EXPECT_EQ(b[1], 5.0);
    DenseMatrix empty;
    DenseVector none;
    EXPECT_FALSE(LULinearSolve(empty, none, pivots));
}

TEST(LSD, MatchesExactNormalEquations)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> dist(-10.0, 10.0);
    size_t const m = 9, nc = 4;
    DenseMatrix a(m, nc), b(m, 3);
    std::ostringstream py;
    py << "from fractions import Fraction as F\n";
    py << "A=[";
    for (size_t i = 0; i < m; ++i)
    {
        py << "[";
        for (size_t j = 0; j < nc; ++j)
        {
            a(i, j) = dist(rng);
            py << ReprExact(a(i, j)) << ",";
        }
        py << "],";
    }
    py << "]\nB=[";
    for (size_t i = 0; i < m; ++i)
    {
        py << "[";
        for (size_t j = 0; j < 3; ++j)
        {
            b(i, j) = dist(rng);
            py << ReprExact(b(i, j)) << ",";
        }
        py << "],";
    }
    // Gauss-Jordan elimination on the normal equations N = AᵀA, R = AᵀB. No row exchange is
    // needed, since N is positive definite when A has full column rank, and rounding happens only
    // in the final float().
    py << "]\n"
          "n=len(A[0])\n"
          "N=[[sum(A[k][i]*A[k][j] for k in range(len(A))) for j in range(n)] for i in range(n)]\n"
          "R=[[sum(A[k][i]*B[k][c] for k in range(len(A))) for c in range(3)] for i in range(n)]\n"
          "for i in range(n):\n"
          "  p=N[i][i]\n"
          "  for j in range(n):\n"
          "    if j!=i:\n"
          "      f=N[j][i]/p\n"
          "      N[j]=[x-f*y for x,y in zip(N[j],N[i])]\n"
          "      R[j]=[x-f*y for x,y in zip(R[j],R[i])]\n"
          "for i in range(n):\n"
          "  print(\" \".join(repr(float(v/N[i][i])) for v in R[i]))\n";
    std::string const out = RunPython(py.str());
    if (out.empty())
        GTEST_SKIP() << "python3 not available at " << TREV_PYTHON3;
    ASSERT_TRUE(LSD(a, b));
    std::istringstream in(out);
    for (size_t i = 0; i < nc; ++i)
        for (size_t c = 0; c < 3; ++c)
        {
            double expected = 0;
            in >> expected;
            // The tolerance is relative for large values with an absolute floor near zero: an
            // expected 3 allows 4e-12.
            EXPECT_NEAR(b(i, c), expected, 1e-12 * (1 + std::abs(expected))) << i << "," << c;
        }
}

TEST(LSD, RefusesRankDeficientAndUnderdeterminedSystems)
{
    // The right-hand side stays zero and finite, so the refusal can only come from the rank, 1
    // instead of 2.
    DenseMatrix a(3, 2), b(3, 3);
    for (size_t i = 0; i < 3; ++i)
    {
        a(i, 0) = double(i + 1);
        a(i, 1) = 2.0 * double(i + 1); // second column is twice the first
    }
    EXPECT_FALSE(LSD(a, b));

    DenseMatrix wide(2, 3), rhs(2, 3);
    EXPECT_FALSE(LSD(wide, rhs));
    DenseMatrix a2(3, 2), wrongRows(2, 3);
    EXPECT_FALSE(LSD(a2, wrongRows));

    // A full-rank system with one element that is not finite: not a number in the matrix, an infinity on
    // the right (which LAPACKE's own check of its input lets through).
    for (int side = 0; side < 2; ++side)
    {
        DenseMatrix full(3, 2), rhs3(3, 3);
        for (size_t i = 0; i < 3; ++i)
        {
            // Columns (1, 1, 1) and (0, 1, 2) are independent, so without the element replaced
            // below the system would be solved.
            full(i, 0) = 1.0;
            full(i, 1) = double(i);
            rhs3(i, 0) = double(i);
        }
        if (side == 0)
            full(1, 1) = std::numeric_limits<double>::quiet_NaN();
        else
            rhs3(2, 0) = std::numeric_limits<double>::infinity();
        EXPECT_FALSE(LSD(full, rhs3)) << side;
    }
}
