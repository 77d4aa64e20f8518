/*
 * Solves linear systems by LU and QR factorisation and finds eigenvectors by power iteration.
 * FactoriseLU works in place and hands its buffer to the MLUMatrix, leaving the source empty;
 * SolveLUxy then uses the factors, and RetrieveMemory passes the buffer back. The least-squares
 * path instead works on copies and leaves the matrix intact. Factorisations and solvers report
 * failure by returning false, whereas the eigenvector methods give no such signal.
 */
#include "math/mathcore/MMatrix.h"

#include "DenseStorage.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace
{
constexpr double kEps = DBL_EPSILON;
constexpr int kMaxPowerIterations = 10000;
} // namespace

// Expects a square matrix. Multipliers go below the diagonal, with the unit diagonal of L implied,
// and U fills the rest. For rows (2, 1) and (4, 3), the rows swap, the multiplier is 0.5 and the
// last pivot is 1 - 0.5 * 3 = -0.5.
bool MGeneralMatrix::FactoriseLU(MLUMatrix& lu)
{
    std::uint64_t const n = _rows;
    if (lu._record.size() != n)
        lu._record.assign(n, 0);
    bool ok = true;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        std::uint64_t a = i;
        for (std::uint64_t j = i + 1; j < _columns; ++j)
            if (std::fabs(Value(j, i)) > std::fabs(Value(a, i)))
                a = j;
        // Whole rows are swapped, earlier multipliers included, so that SolveLUxy can apply all
        // swaps to b before it starts eliminating.
        if (a != i)
            for (std::uint64_t c = 0; c < _columns; ++c)
                std::swap(Element(i, c), Element(a, c));
        // Holds the swap partner of step i, not a finished permutation, so the entries must be
        // replayed in ascending order.
        lu._record[i] = a;
        double const pivot = Value(i, i);
        if (std::fabs(pivot) > 3.0 * static_cast<double>(i) * kEps)
        {
            for (std::uint64_t j = i + 1; j < n; ++j)
                Element(j, i) /= pivot;
            for (std::uint64_t k = i + 1; k < n; ++k)
                for (std::uint64_t l = i + 1; l < _columns; ++l)
                    Element(k, l) -= Value(k, i) * Value(i, l);
        }
        else
        {
            // Elimination skips this column and goes on; the buffer still moves to lu, so the
            // caller can take it back.
            ok = false;
        }
    }
    lu._data = std::move(_data);
    lu._rows = _rows;
    lu._columns = _columns;
    _rows = 0;
    _columns = 0;
    return ok;
}

// The returned buffer holds the LU factors, not the matrix as it was before factorisation.
void MGeneralMatrix::RetrieveMemory(MLUMatrix& lu)
{
    _data = std::move(lu._data);
    _rows = lu._rows;
    _columns = lu._columns;
    lu._rows = 0;
    lu._columns = 0;
    lu._record.clear();
    lu._record.shrink_to_fit();
}

bool MLUMatrix::SetDimensions(std::uint64_t rows, std::uint64_t columns)
{
    return DenseStorage::Resize(_data, _rows, _columns, rows, columns);
}

// Overwrites b with the solution. Continuing the example above, b = (3, 7) is swapped to (7, 3),
// forward substitution makes it (7, -0.5), and back substitution gives (1, 1). If a small pivot
// stops it, b has already been changed.
bool MLUMatrix::SolveLUxy(double* b) const
{
    std::uint64_t const n = _rows;
    if (n == 0 || !_data || _record.size() != n)
        return false;
    for (std::uint64_t i = 0; i + 1 < n; ++i)
        std::swap(b[i], b[_record[i]]);
    for (std::uint64_t i = 0; i + 1 < n; ++i)
        for (std::uint64_t j = i + 1; j < n; ++j)
            b[j] -= Value(j, i) * b[i];
    // Testing before decrementing lets the unsigned index reach 0 without wrapping.
    for (std::uint64_t ii = n; ii-- > 0;)
    {
        double const u = Value(ii, ii);
        if (std::fabs(u) < kEps)
            return false;
        double s = b[ii];
        for (std::uint64_t j = ii + 1; j < n; ++j)
            s -= Value(ii, j) * b[j];
        b[ii] = s / u;
    }
    return true;
}

// Fills this already sized square matrix with I - 2 v v^T / (v^T v), so v need not have unit
// length. For v = (1, 1) the result has 0 on the diagonal and -1 elsewhere. A nearly zero v
// returns false and leaves the matrix unchanged.
bool MGeneralMatrix::HouseholderReflection(double const* v)
{
    std::uint64_t const n = _rows;
    double s = 0.0;
    for (std::uint64_t i = 0; i < n; ++i)
        s += v[i] * v[i];
    if (std::fabs(s) <= static_cast<double>(n) * 3.0 * kEps)
        return false;
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = 0; j < n; ++j)
            Element(i, j) = -2.0 * v[i] * v[j] / s;
    for (std::uint64_t i = 0; i < n; ++i)
        Element(i, i) += 1.0;
    return true;
}

// Uses modified Gram-Schmidt: each step normalises the first remaining column and removes its
// direction from the others. Columns (3, 4) and (5, 0) give q0 = (0.6, 0.8), then 3 as the
// projection and (3.2, -2.4) as the remainder, so R has rows (5, 3) and (0, 4). q and r must not
// be this matrix, since they are cleaned up before it is copied.
bool MGeneralMatrix::FactoriseQR(MGeneralMatrix& q, MGeneralMatrix& r) const
{
    std::uint64_t const m = _rows;
    std::uint64_t const n = _columns;
    if (m == 0 || n == 0)
        return false;
    q.CleanUp();
    r.CleanUp();
    q.SetDimensions(m, n);
    r.SetDimensions(n, n);
    for (std::uint64_t i = 1; i < n; ++i)
        for (std::uint64_t j = 0; j < i; ++j)
            r.Element(i, j) = 0.0; // keep the unused lower part defined
    // W holds the columns d .. n - 1 still to be orthogonalised; it shrinks by one column per step.
    MGeneralMatrix w(*this);
    std::vector<double> qk(m), wk;
    for (std::uint64_t d = 0; d < n; ++d)
    {
        std::uint64_t const width = n - d;
        double norm = 0.0;
        for (std::uint64_t k = 0; k < m; ++k)
            norm += w.Value(k, 0) * w.Value(k, 0);
        norm = std::sqrt(norm);
        if (norm == 0.0)
            return false; // dependent columns: R would be singular
        for (std::uint64_t k = 0; k < m; ++k)
            qk[k] = w.Value(k, 0) / norm;
        if (d + 1 < n)
        {
            wk.assign(width - 1, 0.0);
            for (std::uint64_t j = 0; j + 1 < width; ++j)
            {
                double s = 0.0;
                for (std::uint64_t k = 0; k < m; ++k)
                    s += qk[k] * w.Value(k, j + 1);
                wk[j] = s;
            }
            MGeneralMatrix next(m, width - 1);
            for (std::uint64_t k = 0; k < m; ++k)
                for (std::uint64_t j = 0; j + 1 < width; ++j)
                    next.Element(k, j) = w.Value(k, j + 1) - qk[k] * wk[j];
            w = std::move(next);
        }
        for (std::uint64_t k = 0; k < m; ++k)
            q.Element(k, d) = qk[k];
        r.Element(d, d) = norm;
        // wk starts at column d + 1, hence the offset. In the last step this loop is empty, so the
        // old wk is not read.
        for (std::uint64_t e = d + 1; e < n; ++e)
            r.Element(d, e) = wk[e - d - 1];
    }
    return true;
}

// Solves R x = Q^T b, which avoids forming A^T A and squaring its condition number. For a single
// column (1, 1) and b = (1, 3), x is 2, the mean.
bool MGeneralMatrix::SolveLeastSquare(double const* b, double* x) const
{
    MGeneralMatrix q, r;
    if (!FactoriseQR(q, r))
        return false;
    std::uint64_t const m = _rows;
    std::uint64_t const n = _columns;
    std::vector<double> y(n);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        double s = 0.0;
        for (std::uint64_t k = 0; k < m; ++k)
            s += q.Value(k, i) * b[k];
        y[i] = s;
    }
    for (std::uint64_t ii = n; ii-- > 0;)
    {
        if (r.Value(ii, ii) == 0.0)
            return false;
        double s = y[ii];
        for (std::uint64_t j = ii + 1; j < n; ++j)
            s -= r.Value(ii, j) * x[j];
        x[ii] = s / r.Value(ii, ii);
    }
    return true;
}

namespace
{

// Power iteration shared by both variants; 'running' selects the norm of the dominant variant (the
// sum of the magnitudes of every row's running sums).
void _PowerIteration(MGeneralMatrix const& a, std::vector<double>& v, bool running)
{
    std::uint64_t const n = a.GetNumColumns();
    // The product must read the old vector while v is being overwritten, so x keeps a separate
    // copy.
    std::vector<double> x(v);
    double previous = 1.0;
    for (int iteration = 0; iteration < kMaxPowerIterations; ++iteration)
    {
        double norm = 0.0;
        for (std::uint64_t i = 0; i < a.GetNumRows() && i < n; ++i)
        {
            double s = 0.0;
            for (std::uint64_t j = 0; j < n; ++j)
            {
                s += a.Value(i, j) * x[j];
                if (running)
                    norm += std::fabs(s);
            }
            v[i] = s;
            if (!running)
                norm += std::fabs(s);
        }
        if (!(norm > 0.0) || !std::isfinite(norm))
            return; // A x vanished or overflowed: no direction to normalise
        for (auto& c : v)
            c /= norm;
        // The norm of a normalised vector's image settles as the direction does; a change below
        // 0.1 percent ends the loop, such as 5 to 5.004.
        if (std::fabs(norm / previous - 1.0) < 0.001)
            return;
        x = v;
        previous = norm;
    }
}

} // namespace

void MGeneralMatrix::GetDominantEigenVector(std::vector<double>& v) const
{
    v.assign(_columns, 1.0);
    _PowerIteration(*this, v, true);
}

void MGeneralMatrix::GetLeastEigenVector(std::vector<double>& v) const
{
    v.assign(_columns, 0.0);
    // Starting from the first unit vector makes the first product column 0 of the matrix.
    if (!v.empty())
        v[0] = 1.0;
    _PowerIteration(*this, v, false);
}
