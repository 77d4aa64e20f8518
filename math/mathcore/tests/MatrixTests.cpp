/*
 * Checks the dense matrix classes: storage, arithmetic, LU, QR, Cholesky, power iteration and two
 * symmetric eigenvalue solvers. Expected values come from small matrices worked by hand, from
 * LAPACK run on the same numbers, and from identities such as A v = lambda v or Q T Q^T = A.
 * MakeGeneral and MakeSymmetric turn row lists into matrices, while RandomConditioned returns
 * plain row-major data that goes to LAPACK directly and is copied element by element into a
 * matrix. FactoriseLU and FACTORISE_CHOLESKY take the storage of their source on success, so a
 * test that needs the matrix again copies it first.
 */
#include "math/mathcore/MMatrix.h"
#include "math/mathcore/MSymmetricMatrix.h"

#include <gtest/gtest.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{

// The column count comes from the first row, so no later row may be longer than that one. An empty
// list gives a 0 x 0 matrix without reading rows[0].
MGeneralMatrix MakeGeneral(std::vector<std::vector<double>> const& rows)
{
    MGeneralMatrix m(rows.size(), rows.empty() ? 0 : rows[0].size());
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            m.Element(i, j) = rows[i][j];
    return m;
}

// Reads only the lower triangle, so row i needs at least i + 1 values and may stop there: {{4},
// {2, 3}} and {{4, 2}, {2, 3}} make the same matrix. Values right of the diagonal are ignored, so
// an unsymmetric list is not noticed here.
MSymmetricMatrix MakeSymmetric(std::vector<std::vector<double>> const& rows)
{
    MSymmetricMatrix m(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j <= i; ++j)
            m.Element(i, j) = rows[i][j];
    return m;
}

// Random matrix with the singular values spread from 1 to 10^-logCondition (a well- or ill-conditioned
// test case), built as U diag V^T from Householder reflections.
std::vector<double> RandomConditioned(int n, double logCondition, std::mt19937_64& rng)
{
    std::normal_distribution<double> g;
    // Multiplies m by H = I - 2 v v^T / (v^T v) with a fresh random v, from the left (H m) or from
    // the right (m H). H is orthogonal, so the singular values of m do not change.
    auto reflector = [&](std::vector<double>& m, bool left) {
        std::vector<double> v(n);
        double s = 0;
        for (auto& x : v)
        {
            x = g(rng);
            // s ends as v^T v. Dividing by it inside H saves normalising v.
            s += x * x;
        }
        // The product needs its own array: each new element reads a whole row or column of the old
        // m, which writing in place would already have altered.
        std::vector<double> out(m);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                double acc = 0;
                for (int k = 0; k < n; ++k)
                {
                    double const h = (i == k ? 1.0 : 0.0) - 2 * v[left ? i : k] * v[left ? k : j] / s;
                    // From the left the sum runs over H(i, k) m(k, j), from the right over m(i, k)
                    // H(k, j).
                    acc +=
                        left ? h * m[k * n + j] : m[i * n + k] * ((k == j ? 1.0 : 0.0) - 2 * v[k] * v[j] / s);
                }
                out[i * n + j] = acc;
            }
        m = out;
    };
    std::vector<double> m(n * n, 0.0);
    // The exponents fall evenly from 0 to -logCondition: n = 3 with logCondition 2 gives 1, 0.1
    // and 0.01. The max keeps n = 1 from dividing zero by zero.
    for (int i = 0; i < n; ++i)
        m[i * n + i] = std::pow(10.0, -logCondition * i / std::max(1, n - 1));
    // Two reflections with different vectors play the parts of U and V^T; the diagonal filled in
    // above holds the singular values.
    reflector(m, true);
    reflector(m, false);
    return m;
}

TEST(MatrixStorage, SymmetricDimensionsAndSharedElements)
{
    MSymmetricMatrix s;
    // A symmetric matrix must be square. The refused call leaves the empty matrix at zero rows.
    EXPECT_FALSE(s.SetDimensions(2, 3));
    EXPECT_EQ(s.GetNumRows(), 0u);
    ASSERT_TRUE(s.SetDimensions(3, 3));
    s.Element(0, 2) = 5.0;
    EXPECT_EQ(s.Value(2, 0), 5.0);
    // Comparing addresses proves that (0, 2) and (2, 0) are one stored value, not two kept equal.
    EXPECT_EQ(&s.Element(0, 2), &s.Element(2, 0));
    MSymmetricMatrix const zero(3); // made with its size: every element 0
    for (std::uint64_t i = 0; i < 3; ++i)
        for (std::uint64_t j = 0; j < 3; ++j)
            EXPECT_EQ(zero.Value(i, j), 0.0) << i << j;
    // After CleanUp the dimensions stay, and the next SetDimensions of the same size provides storage.
    s.CleanUp();
    EXPECT_EQ(s.GetNumRows(), 3u);
    ASSERT_TRUE(s.SetDimensions(3, 3));
    // Writing and reading back through the mirrored index shows that the storage is usable again
    // after CleanUp.
    s.Element(2, 1) = 7.0;
    EXPECT_EQ(s.Value(1, 2), 7.0);
}

TEST(MatrixStorage, GeneralKeepsValuesWhenCountIsUnchanged)
{
    MGeneralMatrix m = MakeGeneral({{1, 2, 3}, {4, 5, 6}});
    // Six elements before and after, so the row-major sequence 1..6 stays and is only cut
    // differently: the rows become (1, 2), (3, 4), (5, 6). Hence (1, 0) is 3 and (2, 1) is 6.
    ASSERT_TRUE(m.SetDimensions(3, 2));
    EXPECT_EQ(m.Value(0, 0), 1.0);
    EXPECT_EQ(m.Value(1, 0), 3.0);
    EXPECT_EQ(m.Value(2, 1), 6.0);
    MGeneralMatrix copy(m);
    copy.Element(0, 0) = 9;
    EXPECT_EQ(m.Value(0, 0), 1.0);
    // A matrix that was never given dimensions must be copyable too, and the copy has zero rows as
    // well.
    MGeneralMatrix empty, emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetNumRows(), 0u);
}

// 2 x 6 and 3 x 4 have the same element count but need 3 and 6 packed values: the second shape used to
// keep the three-value array and write past it (caught by the address sanitizer).
TEST(MatrixStorage, LowerTriangularGrowsWhenRowsGrowAtAnEqualElementCount)
{
    MLowerTriangularMatrix l;
    ASSERT_TRUE(l.SetDimensions(2, 6));
    ASSERT_TRUE(l.SetDimensions(3, 4));
    // 10 i + j differs for every position here (row 2 holds 20, 21, 22), so a value stored under a
    // wrong packed index shows up when it is read back.
    for (std::uint64_t i = 0; i < 3; ++i)
        for (std::uint64_t j = 0; j <= i; ++j)
            l.Element(i, j) = static_cast<double>(10 * i + j);
    for (std::uint64_t i = 0; i < 3; ++i)
        for (std::uint64_t j = 0; j <= i; ++j)
            EXPECT_EQ(l.Value(i, j), static_cast<double>(10 * i + j)) << i << "," << j;
    // Positions above the diagonal have no packed value; Value answers 0 for them.
    EXPECT_EQ(l.Value(0, 2), 0.0);
}

// Copies and assignments of the three stored kinds are deep: changing the source afterwards leaves them.
TEST(MatrixStorage, CopiesAndAssignmentsAreDeep)
{
    MGeneralMatrix general = MakeGeneral({{1, 2, 3}, {4, 5, 6}});
    MGeneralMatrix generalCopy(general);
    MGeneralMatrix sameShape(2, 3);
    // The targets cover the cases an assignment has to handle: equal shape, another element count,
    // no storage at all, and an equal count in another shape. The last must still take over the 2
    // x 3 dimensions.
    sameShape = general;
    MGeneralMatrix otherShape(3, 3);
    otherShape = general;
    MGeneralMatrix empty;
    empty = general;
    MGeneralMatrix transposedShape(3, 2); // as many elements, other dimensions
    transposedShape = general;
    // Changed only after all copies are made. A copy that shared storage with the source would
    // read 60 below instead of 6.
    general.Element(1, 2) = 60;
    for (MGeneralMatrix const* m : {&generalCopy, &sameShape, &otherShape, &empty, &transposedShape})
    {
        ASSERT_EQ(m->GetNumRows(), 2u);
        ASSERT_EQ(m->GetNumColumns(), 3u);
        EXPECT_EQ(m->Value(0, 1), 2);
        EXPECT_EQ(m->Value(1, 2), 6);
    }
    // The reference makes this a real self-assignment. An operator that released the target before
    // reading the source would lose the values.
    MGeneralMatrix const& alias = general;
    general = alias;
    EXPECT_EQ(general.Value(1, 2), 60) << "assigning a matrix to itself keeps it";
    // Assigning an empty matrix must drop the old 3-column contents down to zero rows.
    otherShape = MGeneralMatrix();
    EXPECT_EQ(otherShape.GetNumRows(), 0u);

    MSymmetricMatrix symmetric = MakeSymmetric({{1}, {2, 3}, {4, 5, 6}});
    MSymmetricMatrix symmetricCopy(symmetric);
    // Starts with 2 rows, which need 3 packed values; the source has 3 rows and 6 values, so the
    // assignment has to grow the storage.
    MSymmetricMatrix symmetricAssigned(2);
    symmetricAssigned = symmetric;
    // Written as (2, 1) and checked as (1, 2), the same stored value, so sharing would show
    // through either index.
    symmetric.Element(2, 1) = 50;
    for (MSymmetricMatrix const* m : {&symmetricCopy, &symmetricAssigned})
    {
        ASSERT_EQ(m->GetNumRows(), 3u);
        EXPECT_EQ(m->Value(1, 2), 5);
        EXPECT_EQ(m->Value(2, 2), 6);
    }

    MLowerTriangularMatrix lower;
    ASSERT_TRUE(lower.SetDimensions(3, 3));
    for (std::uint64_t i = 0; i < 3; ++i)
        for (std::uint64_t j = 0; j <= i; ++j)
            lower.Element(i, j) = double(10 * i + j);
    MLowerTriangularMatrix lowerCopy(lower);
    MLowerTriangularMatrix lowerAssigned;
    // Begins at 1 x 1, so the assignment has to replace storage that is already there but too
    // small.
    ASSERT_TRUE(lowerAssigned.SetDimensions(1, 1));
    lowerAssigned = lower;
    lower.Element(2, 0) = -1;
    for (MLowerTriangularMatrix const* m : {&lowerCopy, &lowerAssigned})
    {
        ASSERT_EQ(m->GetNumRows(), 3u);
        EXPECT_EQ(m->Value(2, 0), 20);
        EXPECT_EQ(m->Value(2, 1), 21);
        EXPECT_EQ(m->Value(0, 2), 0) << "above the diagonal";
    }
}

TEST(MatrixStorage, RefusesDimensionsBeyondTheAddressSpace)
{
    MGeneralMatrix m;
    // 2^40 times 2^40 is 2^80, which wraps to 0 in 64-bit arithmetic. A plain product would
    // therefore look like an empty matrix, so the size has to be checked before it is multiplied
    // out.
    EXPECT_FALSE(m.SetDimensions(std::uint64_t(1) << 40, std::uint64_t(1) << 40));
    MSymmetricMatrix s;
    EXPECT_FALSE(s.SetDimensions(std::uint64_t(1) << 40, std::uint64_t(1) << 40));
}

TEST(MatrixArithmetic, ProductsSubMatricesAndNormalEquations)
{
    MGeneralMatrix a = MakeGeneral({{1, 2}, {3, 4}, {5, 6}});
    MGeneralMatrix b = MakeGeneral({{1, 0, 2}, {0, 1, 1}});
    MGeneralMatrix p = a * b;
    ASSERT_EQ(p.GetNumRows(), 3u);
    ASSERT_EQ(p.GetNumColumns(), 3u);
    // Row (5, 6) times column (2, 1) is 5 * 2 + 6 * 1 = 16.
    EXPECT_EQ(p.Value(2, 2), 16.0);
    MGeneralMatrix sum = a + a;
    EXPECT_EQ(sum.Value(1, 1), 8.0);
    // Two different operands: a + a alone could not tell whether the right-hand matrix was read at
    // all. Element (1, 1) is 4 + 40.
    sum = a + MakeGeneral({{10, 20}, {30, 40}, {50, 60}});
    EXPECT_EQ(sum.Value(1, 1), 44.0);

    MSymmetricMatrix ata;
    // Each element is the product of two columns of a: (0, 1) is 1 * 2 + 3 * 4 + 5 * 6 = 44, and
    // (0, 0) is 1 + 9 + 25 = 35.
    ASSERT_TRUE(a.CreateATransposeA(ata));
    EXPECT_EQ(ata.GetNumRows(), 2u) << "columns x columns";
    EXPECT_EQ(ata.Value(0, 0), 35.0);
    EXPECT_EQ(ata.Value(0, 1), 44.0);
    EXPECT_EQ(ata.Value(1, 1), 56.0);
    double v[3] = {1, 1, 1}, out[2];
    // The output comes first in the argument list. It gets one value per column, while the input
    // needs one value per row; with ones the results are the column sums 9 and 12.
    ASSERT_TRUE(a.CalculationATransposeV(out, v));
    EXPECT_EQ(out[0], 9.0);
    EXPECT_EQ(out[1], 12.0);
    double const w[3] = {1, 2, 3};
    // Unequal factors show which row each one goes to: 1 * 1 + 2 * 3 + 3 * 5 = 22 and 1 * 2 + 2 *
    // 4 + 3 * 6 = 28.
    ASSERT_TRUE(a.CalculationATransposeV(out, w));
    EXPECT_EQ(out[0], 22.0);
    EXPECT_EQ(out[1], 28.0);
    std::vector<double> outVector;
    a.CalculationVTransposeA(outVector, {1, 2, 3});
    EXPECT_EQ(outVector, (std::vector<double>{22, 28})) << "one value per column";

    // The size of the target sets the size of the block, so it must have its dimensions before the
    // call. The block starting at row 1, column 0 is (3, 4), (5, 6).
    MGeneralMatrix sub(2, 2);
    a.GetSubMatrix(sub, 1, 0);
    EXPECT_EQ(sub.Value(0, 0), 3.0);
    EXPECT_EQ(sub.Value(1, 1), 6.0);
    MGeneralMatrix big(4, 4);
    big.SetSubMatrix(sub, 2, 2);
    EXPECT_EQ(big.Value(3, 3), 6.0);

    // A block away from column 0, and one placed at another row than column: every element in its place.
    MGeneralMatrix const nine = MakeGeneral({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    nine.GetSubMatrix(sub, 0, 1);
    EXPECT_EQ(sub.Value(0, 0), 2.0);
    EXPECT_EQ(sub.Value(0, 1), 3.0);
    EXPECT_EQ(sub.Value(1, 0), 5.0);
    EXPECT_EQ(sub.Value(1, 1), 6.0);
    MGeneralMatrix placed(4, 4);
    placed.SetSubMatrix(sub, 1, 2);
    EXPECT_EQ(placed.Value(1, 2), 2.0);
    EXPECT_EQ(placed.Value(1, 3), 3.0);
    EXPECT_EQ(placed.Value(2, 2), 5.0);
    EXPECT_EQ(placed.Value(2, 3), 6.0);
    // The neighbour left of the block keeps the 0 it was constructed with.
    EXPECT_EQ(placed.Value(1, 1), 0.0);
}

TEST(MatrixDeterminant, SmallCasesAndAgainstLapack)
{
    MGeneralMatrix a = MakeGeneral({{7}});
    // The argument is the order of the determinant; order 0 yields 0.0 here, not the 1 of the
    // empty product.
    EXPECT_EQ(a.Determinant(0), 0.0);
    EXPECT_EQ(a.Determinant(1), 7.0);
    EXPECT_EQ(MakeGeneral({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}).Determinant(3), 1.0);

    std::mt19937_64 rng(5);
    std::vector<double> m = RandomConditioned(4, 2, rng);
    MGeneralMatrix g(4, 4);
    for (int i = 0; i < 16; ++i)
        g.Element(i / 4, i % 4) = m[i];
    std::vector<lapack_int> ipiv(4);
    // dgetrf overwrites its input with the factors, so it works on a copy.
    std::vector<double> lu(m);
    ASSERT_EQ(LAPACKE_dgetrf(LAPACK_ROW_MAJOR, 4, 4, lu.data(), 4, ipiv.data()), 0);
    double det = 1;
    // The determinant is the product of U's diagonal, with one change of sign for each real row
    // exchange. LAPACK counts pivots from 1, so ipiv[i] == i + 1 means that row i stayed where it
    // was.
    for (int i = 0; i < 4; ++i)
        det *= lu[i * 4 + i] * (ipiv[i] != i + 1 ? -1 : 1);
    // The singular values 10^0, 10^(-2/3), 10^(-4/3) and 10^-2 multiply to 1e-4, so the relative
    // part of the tolerance is only about 1e-16 and the absolute part carries the comparison.
    EXPECT_NEAR(g.Determinant(4), det, 1e-12 * std::fabs(det) + 1e-15);
}

TEST(MatrixLU, ExchangesRowsAndSolves)
{
    // The zero in the corner cannot be a pivot, so the rows must be exchanged. The recorded index
    // counts from 0: step 0 took row 1.
    MGeneralMatrix a = MakeGeneral({{0, 1}, {1, 0}});
    MLUMatrix lu;
    ASSERT_TRUE(a.FactoriseLU(lu));
    // The factorisation takes the storage over from a, which is left with zero rows until
    // RetrieveMemory returns it.
    EXPECT_EQ(a.GetNumRows(), 0u);
    EXPECT_EQ(lu.GetInterchange(0), 1u);
    EXPECT_EQ(lu.GetInterchange(1), 1u);
    double b[2] = {3, 5};
    // Solves in place: b goes in as the right-hand side (3, 5) and comes out as the solution (5,
    // 3).
    ASSERT_TRUE(lu.SolveLUxy(b));
    EXPECT_EQ(b[0], 5.0);
    EXPECT_EQ(b[1], 3.0);
    a.RetrieveMemory(lu);
    EXPECT_EQ(a.GetNumRows(), 2u);
    EXPECT_EQ(lu.GetNumRows(), 0u);

    // The second row is twice the first. With (2, 4) as pivot row the rest is 2 - 0.5 * 4 = 0, so
    // there is no second pivot.
    MGeneralMatrix singular = MakeGeneral({{1, 2}, {2, 4}});
    MLUMatrix lu2;
    EXPECT_FALSE(singular.FactoriseLU(lu2));
    double c[2] = {1, 1};
    // After a failed factorisation, and likewise without any, the solve refuses instead of using
    // incomplete factors.
    EXPECT_FALSE(lu2.SolveLUxy(c));
    MLUMatrix empty;
    EXPECT_FALSE(empty.SolveLUxy(c));

    // Column 0 needs only a non-zero pivot; equal candidates keep the first row.
    MGeneralMatrix tinyPivot = MakeGeneral({{1e-16, 0}, {0, 1}});
    MLUMatrix lu3;
    EXPECT_TRUE(tinyPivot.FactoriseLU(lu3));
    MGeneralMatrix zeroPivot = MakeGeneral({{0, 0}, {0, 1}});
    MLUMatrix lu4;
    EXPECT_FALSE(zeroPivot.FactoriseLU(lu4));
    MGeneralMatrix tie = MakeGeneral({{1, 2}, {-1, 3}});
    MLUMatrix lu5;
    ASSERT_TRUE(tie.FactoriseLU(lu5));
    EXPECT_EQ(lu5.GetInterchange(0), 0u);
    MGeneralMatrix zero = MakeGeneral({{0}});
    MLUMatrix lu6;
    EXPECT_FALSE(zero.FactoriseLU(lu6)) << "a zero pivot is no pivot";
}

// One random system. The error of a stable solve grows with the condition number, roughly
// 10^logCondition * 1e-16, so the tolerance has to be loosened along with logCondition: a value of
// 8 already costs about eight digits.
struct SolveCase
{
    int n;
    double logCondition; // singular values from 1 down to 10^-logCondition
    double tolerance;    // relative agreement with LAPACK's solution
};

class MatrixSolveAgainstLapack : public ::testing::TestWithParam<SolveCase>
{
};

TEST_P(MatrixSolveAgainstLapack, LUAndLeastSquaresAgree)
{
    SolveCase const c = GetParam();
    // Seeded from the size, so each case sees the same numbers on every run with a given standard
    // library.
    std::mt19937_64 rng(100 + c.n);
    std::vector<double> m = RandomConditioned(c.n, c.logCondition, rng);
    std::normal_distribution<double> g;
    std::vector<double> b(c.n);
    for (auto& x : b)
        x = g(rng);

    // dgesv overwrites the matrix with its factors and the right-hand side with the solution, so
    // both are copies. In row-major layout the leading dimension of a single right-hand side is 1.
    std::vector<double> lapackA(m), lapackX(b);
    std::vector<lapack_int> ipiv(c.n);
    ASSERT_EQ(LAPACKE_dgesv(LAPACK_ROW_MAJOR, c.n, 1, lapackA.data(), c.n, ipiv.data(), lapackX.data(), 1),
              0);
    // The largest component sets the scale of the error. Judging each component against itself
    // would fail the ones that happen to lie near zero.
    double xnorm = 0;
    for (double x : lapackX)
        xnorm = std::max(xnorm, std::fabs(x));

    MGeneralMatrix a(c.n, c.n);
    for (int i = 0; i < c.n * c.n; ++i)
        a.Element(i / c.n, i % c.n) = m[i];
    // Must be copied before FactoriseLU, which empties a.
    MGeneralMatrix a2(a);
    MLUMatrix lu;
    ASSERT_TRUE(a.FactoriseLU(lu));
    std::vector<double> x(b);
    ASSERT_TRUE(lu.SolveLUxy(x.data()));
    std::vector<double> y(c.n);
    // For a square matrix of full rank the least-squares solution is the exact one, so QR must
    // agree with LAPACK as well. b is still untouched because the LU solve worked on x.
    ASSERT_TRUE(a2.SolveLeastSquare(b.data(), y.data()));
    for (int i = 0; i < c.n; ++i)
    {
        EXPECT_NEAR(x[i], lapackX[i], c.tolerance * xnorm) << "LU " << i;
        EXPECT_NEAR(y[i], lapackX[i], c.tolerance * xnorm) << "QR " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Matrices, MatrixSolveAgainstLapack,
                         ::testing::Values(SolveCase{3, 0.5, 1e-13}, SolveCase{6, 1, 1e-12},
                                           SolveCase{10, 2, 1e-11}, SolveCase{8, 8, 1e-5}));

TEST(MatrixQR, RejectsEmptyAndDependentColumns)
{
    MGeneralMatrix empty, q, r;
    EXPECT_FALSE(empty.FactoriseQR(q, r));
    // The second column is twice the first, so the minimiser is not unique and the solve has to
    // refuse.
    MGeneralMatrix dependent = MakeGeneral({{1, 2}, {2, 4}, {3, 6}});
    double b[3] = {1, 2, 3}, x[2];
    EXPECT_FALSE(dependent.SolveLeastSquare(b, x));
    MGeneralMatrix a = MakeGeneral({{1, 0}, {1, 1}, {1, 2}});
    ASSERT_TRUE(a.FactoriseQR(q, r));
    // Unlike the LU factorisation, this one leaves a readable, so the product can be compared with
    // it.
    MGeneralMatrix back = q * r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(back.Value(i, j), a.Value(i, j), 1e-15);
    double y[3] = {1, 3, 5}; // exactly y = 1 + 2 t
    ASSERT_TRUE(a.SolveLeastSquare(y, x));
    EXPECT_NEAR(x[0], 1.0, 1e-14);
    EXPECT_NEAR(x[1], 2.0, 1e-14);
}

TEST(MatrixHouseholder, ReflectionAndZeroVector)
{
    MGeneralMatrix h(2, 2);
    double zero[2] = {0, 0};
    // A zero vector has no direction to reflect along, and v^T v = 0 could not be divided by.
    EXPECT_FALSE(h.HouseholderReflection(zero));
    double v[2] = {1, 0};
    ASSERT_TRUE(h.HouseholderReflection(v));
    // I - 2 v v^T / (v^T v) with v = (1, 0) flips the first axis only, giving diag(-1, 1).
    EXPECT_EQ(h.Value(0, 0), -1.0);
    EXPECT_EQ(h.Value(0, 1), 0.0);
    EXPECT_EQ(h.Value(1, 1), 1.0);
}

TEST(MatrixPowerIteration, IdentityAndDominantDirection)
{
    MGeneralMatrix id = MakeGeneral({{1, 0}, {0, 1}});
    std::vector<double> v;
    id.GetLeastEigenVector(v);
    EXPECT_EQ(v, (std::vector<double>{1, 0}));
    id.GetDominantEigenVector(v);
    // The norm adds up the partial sums of the magnitudes: (1, 1) gives 1 + (1 + 1) = 3, so each
    // component becomes 1/3. The next vector has norm 1/3 + 2/3 = 1 and stays as it is.
    EXPECT_DOUBLE_EQ(v[0], 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(v[1], 1.0 / 3.0);
    MGeneralMatrix a = MakeGeneral({{3, 0}, {0, 1}});
    a.GetDominantEigenVector(v);
    EXPECT_GT(std::fabs(v[0]), 100 * std::fabs(v[1]));
    // From (1, 1) the running-sum norms are 7, 19/7, 55/19, ..., and the iteration stops at the first
    // ratio of successive norms within 0.001 of 1: 4375/1459 against 1459/487, after seven steps.
    EXPECT_NEAR(v[0], 2187.0 / 4375, 1e-15);
    EXPECT_NEAR(v[1], 1.0 / 4375, 1e-15);
    // The norm sums magnitudes, so the vector keeps the signs that A gives it.
    MakeGeneral({{-3, 0}, {0, -1}}).GetDominantEigenVector(v);
    EXPECT_NEAR(v[0], -2187.0 / 4375, 1e-15);
    EXPECT_NEAR(v[1], -1.0 / 4375, 1e-15);
    // The previous norm starts at 1: a first norm of exactly 1 ends the iteration at once, before these
    // matrices' vectors settle (further steps alternate between two vectors). The dominant variant
    // starts from all ones, the other from (1, 0).
    MakeGeneral({{0.25, 0.25}, {0.25, -0.25}}).GetDominantEigenVector(v);
    // A (1, 1) = (0.5, 0), whose partial sums 0.5 and 0.5 add up to 1.
    EXPECT_EQ(v, (std::vector<double>{0.5, 0}));
    MakeGeneral({{0.5, 0.5}, {0.5, -0.5}}).GetLeastEigenVector(v);
    // A (1, 0) = (0.5, 0.5), whose magnitudes add up to 1.
    EXPECT_EQ(v, (std::vector<double>{0.5, 0.5}));
    MGeneralMatrix zero(2, 2);
    zero.GetDominantEigenVector(v); // ends instead of dividing by a zero norm
    EXPECT_EQ(v[0], 0.0);
}

TEST(MatrixCholesky, FactorHandOverAndSolves)
{
    MSymmetricMatrix s = MakeSymmetric({{4, 2}, {2, 3}});
    MLowerTriangularMatrix l;
    ASSERT_TRUE(s.FACTORISE_CHOLESKY(l));
    // On success the storage moves to l, and s is left with neither rows nor columns.
    EXPECT_EQ(s.GetNumRows(), 0u);
    EXPECT_EQ(s.GetNumColumns(), 0u);
    EXPECT_EQ(l.Value(0, 0), 2.0);
    EXPECT_EQ(l.Value(1, 0), 1.0);
    EXPECT_EQ(l.Value(0, 1), 0.0);
    EXPECT_DOUBLE_EQ(l.Value(1, 1), std::sqrt(2.0));
    double b[2] = {8, 7}; // [[4,2],[2,3]] (1.25, 1.5) = (8, 7)
    // Solves in place in two halves. Forward: 8 / 2 = 4 and (7 - 1 * 4) / sqrt(2). Backward: 1.5,
    // then (4 - 1.5) / 2 = 1.25.
    ASSERT_TRUE(l.SOLVE_G_TG_X_B(b));
    EXPECT_NEAR(b[0], 1.25, 1e-15);
    EXPECT_NEAR(b[1], 1.5, 1e-15);

    // Not positive definite: after the first column the second pivot is 1 - 2 * 2 = -3, which has
    // no real root. The target stays empty and the source keeps its rows.
    MSymmetricMatrix bad = MakeSymmetric({{1, 2}, {2, 1}});
    MLowerTriangularMatrix l2;
    EXPECT_FALSE(bad.FACTORISE_CHOLESKY(l2));
    EXPECT_EQ(l2.GetNumRows(), 0u);
    EXPECT_EQ(bad.GetNumRows(), 2u);

    MSymmetricMatrix kept = MakeSymmetric({{4, 2}, {2, 3}});
    ASSERT_TRUE(kept.FactoriseCholesky());
    // This variant factorises in place inside symmetric storage, so the mirrored index reads the
    // same factor element, where a triangular matrix would answer 0.
    EXPECT_EQ(kept.Value(1, 0), 1.0);
    EXPECT_EQ(kept.Value(0, 1), 1.0);

    MLowerTriangularMatrix singular;
    singular.SetDimensions(2, 2);
    singular.Element(0, 0) = 0;
    singular.Element(1, 0) = 1;
    singular.Element(1, 1) = 1;
    double c[2] = {1, 1};
    EXPECT_FALSE(singular.SOLVE_L_X_Y(c));
    EXPECT_FALSE(singular.SOLVE_TL_X_Y(c));
    // The combined solve stops at the first failure: the transposed half does not run after it.
    c[0] = c[1] = 1;
    // With 2 on the diagonal a transposed solve would halve c[1]; with the earlier 1 it would
    // leave the value alone, and the check below could not tell whether it ran.
    singular.Element(1, 1) = 2;
    EXPECT_FALSE(singular.SOLVE_G_TG_X_B(c));
    EXPECT_EQ(c[1], 1.0);
    // A diagonal element below epsilon counts as zero.
    singular.Element(0, 0) = 1e-17;
    EXPECT_FALSE(singular.SOLVE_L_X_Y(c));
    EXPECT_FALSE(singular.SOLVE_TL_X_Y(c));
}

TEST(MatrixJacobi, NormsPivotsAndDiagonalInput)
{
    MSymmetricMatrix s = MakeSymmetric({{1, 2}, {2, 1}});
    // Both triangles count: 1 + 4 + 4 + 1 = 10 in all, and 4 + 4 = 8 off the diagonal.
    EXPECT_EQ(s.GetEuclidNormSq(), 10.0);
    EXPECT_EQ(s.GetOffDiagonalEuclidNormSq(), 8.0);

    MSymmetricMatrix diag = MakeSymmetric({{1, 0, 0}, {0, -3, 0}, {0, 0, 2}});
    // Preset to an impossible 9, so the zeros below must have been written by the call.
    std::uint64_t i = 9, j = 9;
    diag.ChooseJacobiIndices(i, j);
    EXPECT_EQ(i, 0u);
    EXPECT_EQ(j, 0u);
    // Equal magnitudes: the first pair of the scan is kept.
    MakeSymmetric({{1}, {-2, 1}, {2, 2, 1}}).ChooseJacobiIndices(i, j);
    EXPECT_EQ(i, 0u);
    EXPECT_EQ(j, 1u);
    double** vectors = nullptr;
    double values[3];
    // Allocates the table and its rows; the caller releases each row and then the table, as done
    // after every call here. Values are sorted by falling magnitude, sign ignored: -3, 2, 1.
    diag.GetEigensJacobi(vectors, values, 1e-12);
    EXPECT_EQ(values[0], -3.0);
    EXPECT_EQ(values[1], 2.0);
    EXPECT_EQ(values[2], 1.0);
    // vectors[k] is the eigenvector of values[k]: -3 stood at index 1 of the diagonal, and 2 at
    // index 2.
    EXPECT_EQ(vectors[0][1], 1.0);
    EXPECT_EQ(vectors[1][2], 1.0);
    for (int k = 0; k < 3; ++k)
        delete[] vectors[k];
    delete[] vectors;

    s.GetEigensJacobi(vectors, values, 1.0); // no rotation at tolerance 1
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[1], 1.0);
    for (int k = 0; k < 2; ++k)
        delete[] vectors[k];
    delete[] vectors;

    // Equal diagonal elements give theta = 0, whose sign counts as +1: the rotation by +45 degrees puts
    // -1 first, and the sort keeps the order of the equal magnitudes.
    MakeSymmetric({{0}, {1, 0}}).GetEigensJacobi(vectors, values, 1e-12);
    EXPECT_DOUBLE_EQ(values[0], -1.0);
    EXPECT_DOUBLE_EQ(values[1], 1.0);
    EXPECT_DOUBLE_EQ(vectors[0][0], std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(vectors[0][1], -std::sqrt(0.5));
    for (int k = 0; k < 2; ++k)
        delete[] vectors[k];
    delete[] vectors;

    // Equal magnitudes keep their order through all n passes of the sort: 2, then 1 before -1.
    MakeSymmetric({{1}, {0, -1}, {0, 0, 2}}).GetEigensJacobi(vectors, values, 1e-12);
    EXPECT_EQ(values[0], 2.0);
    EXPECT_EQ(values[1], 1.0);
    EXPECT_EQ(values[2], -1.0);
    EXPECT_EQ(vectors[1][0], 1.0);
    for (int k = 0; k < 3; ++k)
        delete[] vectors[k];
    delete[] vectors;

    // The tolerance is relative to the whole norm: after the rotation of (0, 1) the rest, 0.1 against
    // elements of hundreds, is below 1e-6 of it, so S(2, 2) is never rotated.
    MakeSymmetric({{100}, {10, 200}, {0.1, 0, 300}}).GetEigensJacobi(vectors, values, 1e-6);
    // Exact, since no rotation touches this element. The squared norm is about 140200; the
    // off-diagonal share falls from about 200 / 140200 = 1.4e-3 to 0.02 / 140200 = 1.4e-7, which
    // is under the tolerance.
    EXPECT_EQ(values[0], 300.0);
    for (int k = 0; k < 3; ++k)
        delete[] vectors[k];
    delete[] vectors;
}

class SymmetricEigenAgainstLapack : public ::testing::TestWithParam<int>
{
};

TEST_P(SymmetricEigenAgainstLapack, JacobiAndQLMatchDsyev)
{
    int const n = GetParam();
    std::mt19937_64 rng(700 + n);
    std::uniform_real_distribution<double> u(-5, 5);
    // Both triangles are filled for the residual sums below, while s takes each value once.
    std::vector<double> full(n * n);
    MSymmetricMatrix s(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
        {
            double const v = u(rng);
            s.Element(i, j) = v;
            full[i * n + j] = full[j * n + i] = v;
        }
    // dsyev destroys its input, so it gets a copy and full stays usable.
    std::vector<double> w(n), a(full);
    ASSERT_EQ(LAPACKE_dsyev(LAPACK_ROW_MAJOR, 'N', 'U', n, a.data(), n, w.data()), 0);
    std::sort(w.begin(), w.end());

    double** vectors = nullptr;
    std::vector<double> jv(n);
    s.GetEigensJacobi(vectors, jv.data(), 1e-30);
    std::vector<double> d;
    MGeneralMatrix z;
    ASSERT_TRUE(s.CalculateEigenVectors(d, z));
    for (int k = 0; k < n; ++k)
    {
        // A v = lambda v for both decompositions.
        for (int i = 0; i < n; ++i)
        {
            double av = 0, az = 0;
            for (int j = 0; j < n; ++j)
            {
                // The two results are laid out differently: Jacobi keeps vector k in row
                // vectors[k], the QL routine keeps it in column k of z.
                av += full[i * n + j] * vectors[k][j];
                az += full[i * n + j] * z.Value(j, k);
            }
            EXPECT_NEAR(av, jv[k] * vectors[k][i], 1e-10);
            // The QL sweep treats sub-diagonal elements below 1e-8 as zero, which bounds its residual.
            EXPECT_NEAR(az, d[k] * z.Value(i, k), 1e-7);
        }
    }
    // The solvers order their values differently, so sorted copies are compared with LAPACK. The
    // originals keep their pairing with the vectors.
    std::vector<double> sortedJ(jv), sortedQ(d);
    std::sort(sortedJ.begin(), sortedJ.end());
    std::sort(sortedQ.begin(), sortedQ.end());
    for (int k = 0; k < n; ++k)
    {
        EXPECT_NEAR(sortedJ[k], w[k], 1e-10);
        EXPECT_NEAR(sortedQ[k], w[k], 1e-10);
    }
    for (int k = 0; k + 1 < n; ++k)
        EXPECT_GE(std::fabs(jv[k]), std::fabs(jv[k + 1]));
    for (int k = 0; k < n; ++k)
        delete[] vectors[k];
    delete[] vectors;
}

INSTANTIATE_TEST_SUITE_P(Matrices, SymmetricEigenAgainstLapack, ::testing::Values(2, 3, 5, 9));

TEST(MatrixQL, OneByOneAndLargeElements)
{
    MSymmetricMatrix one(1);
    one.Element(0, 0) = 4.5;
    std::vector<double> d;
    MGeneralMatrix z;
    ASSERT_TRUE(one.CalculateEigenVectors(d, z));
    EXPECT_EQ(d, std::vector<double>{4.5});
    EXPECT_EQ(z.Value(0, 0), 1.0);

    // A sub-diagonal element below 1e-8 counts as zero: no rotation, the diagonal and the identity.
    ASSERT_TRUE(MakeSymmetric({{1}, {5e-9, 2}}).CalculateEigenVectors(d, z));
    EXPECT_EQ(d, (std::vector<double>{1, 2}));
    EXPECT_EQ(z.Value(0, 1), 0.0);
    EXPECT_EQ(z.Value(1, 0), 0.0);

    // The last row has no off-diagonal element: its reflection is skipped instead of dividing by zero.
    ASSERT_TRUE(MakeSymmetric({{2}, {1, 2}, {0, 0, 5}}).CalculateEigenVectors(d, z));
    // Sorted before comparing, so no order of d is assumed. The block {{2, 1}, {1, 2}} contributes
    // 1 and 3.
    std::vector<double> sorted(d);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(sorted[0], 1.0, 1e-14);
    EXPECT_NEAR(sorted[1], 3.0, 1e-14);
    EXPECT_NEAR(sorted[2], 5.0, 1e-14);

    // Elements near 1e12 leave sub-diagonal round-off far above 1e-8: still converges.
    MSymmetricMatrix big = MakeSymmetric({{3e12, 1e12, 2e11}, {1e12, 2e12, 5e11}, {2e11, 5e11, 1e12}});
    ASSERT_TRUE(big.CalculateEigenVectors(d, z));
    // The eigenvalues add up to the trace, 3e12 + 2e12 + 1e12. Doubles near 6e12 are about 0.001
    // apart, so the tolerance allows some ten steps.
    double trace = d[0] + d[1] + d[2];
    EXPECT_NEAR(trace, 6e12, 1e-2);
}

} // namespace

namespace
{

TEST(MatrixHouseholderReduction, ReconstructsTheMatrix)
{
    MSymmetricMatrix const s = MakeSymmetric({{4, 1, -2, 2}, {1, 2, 0, 1}, {-2, 0, 3, -2}, {2, 1, -2, -1}});
    std::vector<double> d, e;
    MGeneralMatrix q;
    s.HouseholderReduction(d, e, q);
    ASSERT_EQ(d.size(), 4u);
    // e[0] has no row above it to couple with and is set to 0; the couplings start at e[1].
    EXPECT_EQ(e[0], 0.0);
    // Q T Q^T with T tridiagonal (d on the diagonal, e[i] between rows i - 1 and i).
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                for (int l = 0; l < 4; ++l)
                {
                    // Builds T(k, l) on the fly; the coupling is stored under the larger of the
                    // two indices.
                    double t = k == l ? d[k] : 0.0;
                    if (l == k + 1)
                        t = e[l];
                    if (k == l + 1)
                        t = e[k];
                    sum += q.Value(i, k) * t * q.Value(j, l);
                }
            EXPECT_NEAR(sum, s.Value(i, j), 1e-13) << i << "," << j;
        }
    std::vector<double> out;
    MGeneralMatrix const a = MakeGeneral({{1, 2}, {3, 4}});
    // The row vector (1, 1) times a gives the column sums 1 + 3 and 2 + 4; row sums would be 3 and
    // 7.
    a.CalculationVTransposeA(out, {1, 1});
    EXPECT_EQ(out, (std::vector<double>{4, 6}));
}

} // namespace
