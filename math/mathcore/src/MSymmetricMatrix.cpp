/*
 * Keeps symmetric and lower-triangular matrices as packed arrays of n (n + 1) / 2 doubles and
 * solves linear systems through a Cholesky factorisation. The symmetric matrix is factorised in
 * place, and its array can then be handed over to a lower-triangular matrix without copying. That
 * matrix solves by forward and then backward substitution, overwriting the right-hand side with
 * the solution. Failures are reported as false, by which time the array or vector being worked on
 * may be partly overwritten.
 */
#include "math/mathcore/MSymmetricMatrix.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

constexpr double kEps = DBL_EPSILON;

std::uint64_t _PackedCount(std::uint64_t n)
{
    return n * (n + 1) / 2;
}

// The bound on n is tested first because it keeps n (n + 1) below 2^63, so the product in the
// second test cannot wrap.
bool _PackedFits(std::uint64_t n)
{
    // n (n + 1) / 2 doubles must be addressable.
    return n < (std::uint64_t(1) << 31) &&
           _PackedCount(n) <= std::numeric_limits<std::size_t>::max() / sizeof(double);
}

std::unique_ptr<double[]> _CopyPacked(std::unique_ptr<double[]> const& from, std::uint64_t n)
{
    if (!from)
        return nullptr;
    // At least one double is allocated even for n = 0, so a dimensioned empty matrix keeps a
    // non-null array and stays distinct from one that has no array.
    auto copy = std::make_unique_for_overwrite<double[]>(_PackedCount(n) > 0 ? _PackedCount(n) : 1);
    std::memcpy(copy.get(), from.get(), _PackedCount(n) * sizeof(double));
    return copy;
}

} // namespace

// ---- lower triangular ----

MLowerTriangularMatrix::MLowerTriangularMatrix(MLowerTriangularMatrix const& other)
    : MMatrix(other), _data(_CopyPacked(other._data, other._rows))
{
}

MLowerTriangularMatrix& MLowerTriangularMatrix::operator=(MLowerTriangularMatrix const& other)
{
    if (this != &other)
    {
        MMatrix::operator=(other);
        _data = _CopyPacked(other._data, other._rows);
    }
    return *this;
}

bool MLowerTriangularMatrix::SetDimensions(std::uint64_t rows, std::uint64_t columns)
{
    if (!_PackedFits(rows))
        return false;
    // The packed size follows the row count alone: keeping the array for an equal rows * columns of
    // another shape would leave it too small.
    if (!_data || _PackedCount(rows) != _PackedCount(_rows))
        _data = std::make_unique_for_overwrite<double[]>(_PackedCount(rows) > 0 ? _PackedCount(rows) : 1);
    // Stored only after the size comparison, which needs the old row count. A new array holds
    // indeterminate values until the caller writes them.
    _rows = rows;
    _columns = columns;
    return true;
}

double& MLowerTriangularMatrix::Element(std::uint64_t row, std::uint64_t column)
{
    assert(column <= row && "element above the diagonal of a lower-triangular matrix");
    // Row r starts after the 1 + 2 + ... + r elements of the rows before it: element (2, 1) is at
    // 1 + 2 * 3 / 2 = 4.
    return _data[column + row * (row + 1) / 2];
}

double MLowerTriangularMatrix::Value(std::uint64_t row, std::uint64_t column) const
{
    return row < column ? 0.0 : _data[column + row * (row + 1) / 2];
}

// Forward substitution in place: when row i is reached, b[0 ... i - 1] already hold solved values.
// With rows (2) and (1, 2) and b = (6, 7), b becomes (3, 2).
bool MLowerTriangularMatrix::SOLVE_L_X_Y(double* b) const
{
    std::uint64_t const n = _columns;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        double const d = Value(i, i);
        if (std::fabs(d) < kEps)
            return false;
        double s = b[i];
        for (std::uint64_t j = 0; j < i; ++j)
            s -= Value(i, j) * b[j];
        b[i] = s / d;
    }
    return true;
}

// Backward substitution with the transpose, hence Value(j, i) for its element (i, j). Continuing
// with b = (3, 2), it gives b[1] = 1 and then b[0] = (3 - 1 * 1) / 2 = 1.
bool MLowerTriangularMatrix::SOLVE_TL_X_Y(double* b) const
{
    std::uint64_t const n = _columns;
    for (std::uint64_t i = n; i-- > 0;)
    {
        double const d = Value(i, i);
        if (std::fabs(d) < kEps)
            return false;
        double s = b[i];
        for (std::uint64_t j = i + 1; j < n; ++j)
            s -= Value(j, i) * b[j];
        b[i] = s / d;
    }
    return true;
}

bool MLowerTriangularMatrix::SOLVE_G_TG_X_B(double* b) const
{
    return SOLVE_L_X_Y(b) && SOLVE_TL_X_Y(b);
}

// ---- symmetric ----

MSymmetricMatrix::MSymmetricMatrix(std::uint64_t n)
{
    // SetDimensions leaves a new array uninitialised, so the zeros have to be written here.
    if (SetDimensions(n, n))
        std::memset(_data.get(), 0, _PackedCount(n) * sizeof(double));
}

MSymmetricMatrix::MSymmetricMatrix(MSymmetricMatrix const& other)
    : MMatrix(other), _data(_CopyPacked(other._data, other._rows))
{
}

MSymmetricMatrix& MSymmetricMatrix::operator=(MSymmetricMatrix const& other)
{
    if (this != &other)
    {
        MMatrix::operator=(other);
        _data = _CopyPacked(other._data, other._rows);
    }
    return *this;
}

bool MSymmetricMatrix::SetDimensions(std::uint64_t rows, std::uint64_t columns)
{
    if (rows != columns || !_PackedFits(rows))
        return false;
    if (!_data || rows * rows != _rows * _columns)
        _data = std::make_unique_for_overwrite<double[]>(_PackedCount(rows) > 0 ? _PackedCount(rows) : 1);
    _rows = rows;
    _columns = rows;
    return true;
}

// Works column by column: column i first loses the products of the finished columns k < i, then is
// divided by the root of its pivot. The matrix (4, 2; 2, 5) gives column (2, 1), then the pivot 5
// - 1 * 1 = 4 and its root 2.
bool MSymmetricMatrix::_Factorise()
{
    std::uint64_t const n = _rows;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        if (i > 0)
            for (std::uint64_t j = i; j < n; ++j)
            {
                double s = Value(j, i);
                for (std::uint64_t k = 0; k < i; ++k)
                    s -= Value(j, k) * Value(i, k);
                Element(j, i) = s;
            }
        double const p = Value(i, i);
        // Written as a negation so that a NaN pivot is refused along with zero and negative ones.
        if (!(p > 0.0))
            return false;
        double const root = std::sqrt(p);
        for (std::uint64_t j = i; j < n; ++j)
            Element(j, i) /= root;
    }
    return true;
}

bool MSymmetricMatrix::FACTORISE_CHOLESKY(MLowerTriangularMatrix& l)
{
    if (!_Factorise())
        return false;
    // The factor takes over the array, leaving this matrix with no array and zero dimensions; it
    // must be dimensioned again before its elements are used.
    l._data = std::move(_data);
    l._rows = _rows;
    l._columns = _columns;
    _rows = 0;
    _columns = 0;
    return true;
}

bool MSymmetricMatrix::FactoriseCholesky()
{
    return _Factorise();
}

// Runs over the full square, so each off-diagonal pair counts twice: (4, 2; 2, 5) gives 16 + 4 + 4
// + 25 = 49.
double MSymmetricMatrix::GetEuclidNormSq() const
{
    double s = 0.0;
    for (std::uint64_t i = 0; i < _rows; ++i)
        for (std::uint64_t j = 0; j < _columns; ++j)
            s += Value(i, j) * Value(i, j);
    return s;
}

double MSymmetricMatrix::GetOffDiagonalEuclidNormSq() const
{
    double s = 0.0;
    for (std::uint64_t i = 0; i < _rows; ++i)
        for (std::uint64_t j = 0; j < _columns; ++j)
            if (i != j)
                s += Value(i, j) * Value(i, j);
    return s;
}

// Finds the off-diagonal element of greatest magnitude and returns its indices with i < j. The
// strict comparison keeps the first of equal candidates; if no off-diagonal element exceeds zero,
// both indices are 0.
void MSymmetricMatrix::ChooseJacobiIndices(std::uint64_t& i, std::uint64_t& j) const
{
    double best = 0.0;
    std::uint64_t bi = 0, bj = 0;
    for (std::uint64_t r = 0; r < _rows; ++r)
        for (std::uint64_t c = 0; c < _columns; ++c)
            if (r != c && std::fabs(Value(r, c)) > best)
            {
                best = std::fabs(Value(r, c));
                bi = r < c ? r : c;
                bj = r < c ? c : r;
            }
    i = bi;
    j = bj;
}
