/*
 * Computes eigenvalues and eigenvectors of a symmetric matrix in two independent ways, both
 * working on copies. The Jacobi route rotates away the largest off-diagonal element until the rest
 * is small enough, then sorts by magnitude and returns the vectors as rows. The other route first
 * reduces the matrix to tridiagonal form and then runs implicit QL steps on it, leaving unsorted
 * values in a vector and the eigenvectors in the columns of the matrix passed in.
 */
#include "math/mathcore/MSymmetricMatrix.h"

#include <cmath>
#include <utility>

namespace
{

// Off-diagonal and total squared norms of a full n x n working copy.
void _Norms(MGeneralMatrix const& s, std::uint64_t n, double& off, double& total)
{
    off = 0.0;
    total = 0.0;
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = 0; j < n; ++j)
        {
            double const v = s.Value(i, j) * s.Value(i, j);
            total += v;
            if (i != j)
                off += v;
        }
}

// The rule of ChooseJacobiIndices on the working copy; false when every off-diagonal element is zero.
bool _Pivot(MGeneralMatrix const& s, std::uint64_t n, std::uint64_t& p, std::uint64_t& q)
{
    // The strict comparison keeps the first of equal candidates. A false result ends the rotations
    // before a zero pivot could become a divisor.
    double best = 0.0;
    p = q = 0;
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = 0; j < n; ++j)
            if (i != j && std::fabs(s.Value(i, j)) > best)
            {
                best = std::fabs(s.Value(i, j));
                p = i < j ? i : j;
                q = i < j ? j : i;
            }
    return best > 0.0;
}

} // namespace

// The caller supplies room for n values and must release each row and the outer array with
// delete[].
void MSymmetricMatrix::GetEigensJacobi(double**& vectors, double* values, double tolerance) const
{
    std::uint64_t const n = _rows;
    MGeneralMatrix s(n, n), v(n, n);
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = 0; j < n; ++j)
        {
            s.Element(i, j) = Value(i, j);
            v.Element(i, j) = i == j ? 1.0 : 0.0;
        }

    // The off-diagonal share never exceeds 1, so a tolerance of 1 or more skips the rotations and
    // the diagonal is returned as it stands.
    if (tolerance < 1.0)
    {
        // Bounds the work if the tolerance is never reached.
        std::uint64_t const maxRotations = 100 * n * n + 1000;
        std::uint64_t p, q;
        for (std::uint64_t rotation = 0; rotation < maxRotations && _Pivot(s, n, p, q); ++rotation)
        {
            // t is the smaller tangent that makes element (p, q) zero, so no rotation exceeds 45
            // degrees. For rows (2, 1) and (1, 2), theta = 0 and t = 1, which leaves 1 and 3 on
            // the diagonal.
            double const theta = (s.Value(q, q) - s.Value(p, p)) / (2.0 * s.Value(p, q));
            double const sign = theta >= 0.0 ? 1.0 : -1.0;
            double const t = sign / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
            double const c = 1.0 / std::sqrt(t * t + 1.0);
            double const sn = t * c;
            // S <- P^T S P and V <- V P, touching only rows and columns p and q.
            for (std::uint64_t i = 0; i < n; ++i)
            {
                // Both old values are saved first, since each new element needs both.
                double const sip = s.Value(i, p), siq = s.Value(i, q);
                s.Element(i, p) = c * sip - sn * siq;
                s.Element(i, q) = sn * sip + c * siq;
                double const vip = v.Value(i, p), viq = v.Value(i, q);
                v.Element(i, p) = c * vip - sn * viq;
                v.Element(i, q) = sn * vip + c * viq;
            }
            for (std::uint64_t j = 0; j < n; ++j)
            {
                double const spj = s.Value(p, j), sqj = s.Value(q, j);
                s.Element(p, j) = c * spj - sn * sqj;
                s.Element(q, j) = sn * spj + c * sqj;
            }
            double off, total;
            _Norms(s, n, off, total);
            // Squared norms are compared: a tolerance of 1e-12 means an off-diagonal norm of one
            // millionth of the total.
            if (off / total <= tolerance)
                break;
        }
    }

    vectors = new double*[n];
    for (std::uint64_t i = 0; i < n; ++i)
    {
        values[i] = s.Value(i, i);
        vectors[i] = new double[n];
        for (std::uint64_t k = 0; k < n; ++k)
            vectors[i][k] = v.Value(k, i);
    }
    // n passes of adjacent exchanges by decreasing magnitude; equal magnitudes keep their order.
    for (std::uint64_t pass = 0; pass < n; ++pass)
        for (std::uint64_t i = 0; i + 1 < n; ++i)
            if (std::fabs(values[i + 1]) > std::fabs(values[i]))
            {
                // The row pointers move with the values, so each vector stays paired with its
                // eigenvalue.
                std::swap(values[i], values[i + 1]);
                std::swap(vectors[i], vectors[i + 1]);
            }
}

// Reduces the matrix to tridiagonal form by reflections. On return d holds the diagonal, e[i]
// couples rows i - 1 and i with e[0] = 0, and z holds the accumulated orthogonal transformation.
void MSymmetricMatrix::HouseholderReduction(std::vector<double>& d, std::vector<double>& e, MMatrix& z) const
{
    std::uint64_t const n = _rows;
    z.SetDimensions(n, n);
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = 0; j < n; ++j)
            z.Element(i, j) = Value(i, j);
    d.assign(n, 0.0);
    e.assign(n, 0.0);
    if (n == 0)
        return;

    for (std::uint64_t i = n - 1; i >= 1; --i)
    {
        std::uint64_t const l = i - 1;
        // Stays 0 when row i needs no reflection. It is parked in d[i], where the accumulation
        // below uses it as a flag.
        double h = 0.0;
        if (l > 0)
        {
            double scale = 0.0;
            for (std::uint64_t k = 0; k <= l; ++k)
                scale += std::fabs(z.Value(i, k));
            if (scale == 0.0)
            {
                e[i] = z.Value(i, l);
            }
            else
            {
                for (std::uint64_t k = 0; k <= l; ++k)
                {
                    // Scaling keeps the squares from overflowing or vanishing; e[i] gets the scale
                    // back.
                    z.Element(i, k) /= scale;
                    h += z.Value(i, k) * z.Value(i, k);
                }
                double f = z.Value(i, l);
                // g takes the sign opposite to f so that f - g cannot cancel. With f = 3 and h =
                // 25, g = -5, the stored element becomes 8 and h becomes 40, half the squared
                // length of the reflection vector.
                double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
                e[i] = scale * g;
                h -= f * g;
                z.Element(i, l) = f - g;
                f = 0.0;
                for (std::uint64_t j = 0; j <= l; ++j)
                {
                    // Column i keeps the reflection vector divided by h for the accumulation; row
                    // i keeps it undivided.
                    z.Element(j, i) = z.Value(i, j) / h;
                    g = 0.0;
                    // Only the lower triangle is current, so the product is split in two and
                    // elements beyond the diagonal are read from their mirrored place.
                    for (std::uint64_t k = 0; k <= j; ++k)
                        g += z.Value(j, k) * z.Value(i, k);
                    for (std::uint64_t k = j + 1; k <= l; ++k)
                        g += z.Value(k, j) * z.Value(i, k);
                    e[j] = g / h;
                    f += e[j] * z.Value(i, j);
                }
                double const hh = f / (h + h);
                for (std::uint64_t j = 0; j <= l; ++j)
                {
                    f = z.Value(i, j);
                    // The inner loop reads e only up to j, where the entries are already
                    // corrected, so update and correction can share one pass.
                    e[j] = g = e[j] - hh * f;
                    for (std::uint64_t k = 0; k <= j; ++k)
                        z.Element(j, k) -= (f * e[k] + g * z.Value(i, k));
                }
            }
        }
        else
        {
            e[i] = z.Value(i, l);
        }
        d[i] = h;
    }
    d[0] = 0.0;
    e[0] = 0.0;
    // Accumulate the transformations.
    for (std::uint64_t i = 0; i < n; ++i)
    {
        // Runs upwards because each reflection is applied to the leading block finished by the
        // earlier steps.
        if (d[i] != 0.0)
        {
            for (std::uint64_t j = 0; j < i; ++j)
            {
                double g = 0.0;
                for (std::uint64_t k = 0; k < i; ++k)
                    g += z.Value(i, k) * z.Value(k, j);
                for (std::uint64_t k = 0; k < i; ++k)
                    z.Element(k, j) -= g * z.Value(k, i);
            }
        }
        // Only now can the true diagonal replace h. Row and column i then become those of the
        // identity, ready for the next larger block.
        d[i] = z.Value(i, i);
        z.Element(i, i) = 1.0;
        for (std::uint64_t j = 0; j < i; ++j)
            z.Element(j, i) = z.Element(i, j) = 0.0;
    }
}

// Returns false if one eigenvalue needs more than 100 iterations; d and z then hold an
// intermediate state.
bool MSymmetricMatrix::CalculateEigenVectors(std::vector<double>& d, MMatrix& z) const
{
    std::vector<double> e;
    HouseholderReduction(d, e, z);
    std::uint64_t const n = _rows;
    if (n == 0)
        return true;
    // Moves the couplings down so that e[i] links d[i] and d[i + 1], as the loop below expects.
    for (std::uint64_t i = 1; i < n; ++i)
        e[i - 1] = e[i];
    e[n - 1] = 0.0;

    for (std::uint64_t l = 0; l < n; ++l)
    {
        int iterations = 0;
        std::uint64_t m;
        do
        {
            // A sub-diagonal element counts as zero below 1e-8, or when it is lost in the rounding of
            // its diagonal neighbours (which keeps matrices with large elements from stalling).
            for (m = l; m + 1 < n; ++m)
            {
                double const dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
                if (std::fabs(e[m]) < 1e-8 || std::fabs(e[m]) + dd == dd)
                    break;
            }
            // m == l means d[l] is no longer coupled to the next row and is final. Otherwise l + 1
            // is a valid index.
            if (m != l)
            {
                if (iterations++ == 100)
                    return false;
                // Computes d[m] minus a shift, the eigenvalue of the leading 2 x 2 block nearer to
                // d[l]. With d[l] = d[l + 1] = 2 and e[l] = 1 the shift is 1. Matching the sign of
                // g avoids cancellation in the denominator.
                double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
                double r = std::sqrt(g * g + 1.0);
                g = d[m] - d[l] + e[l] / (g + (g >= 0.0 ? std::fabs(r) : -std::fabs(r)));
                double s = 1.0, c = 1.0, p = 0.0;
                bool early = false;
                // The test comes before the decrement, so i runs from m - 1 down to l without
                // wrapping below zero.
                for (std::uint64_t i = m; i-- > l;)
                {
                    double f = s * e[i];
                    double const b = c * e[i];
                    e[i + 1] = (r = std::sqrt(f * f + g * g));
                    if (r == 0.0)
                    {
                        // A zero radius splits the matrix early. The pending correction is
                        // applied, and the continue below goes to the loop condition, which still
                        // holds, so the block is searched again.
                        d[i + 1] -= p;
                        e[m] = 0.0;
                        early = true;
                        break;
                    }
                    s = f / r;
                    c = g / r;
                    g = d[i + 1] - p;
                    r = (d[i] - g) * s + 2.0 * c * b;
                    d[i + 1] = g + (p = s * r);
                    g = c * r - b;
                    for (std::uint64_t k = 0; k < n; ++k)
                    {
                        // The same rotation is applied to columns i and i + 1 of z, which turns
                        // them into eigenvectors of the original matrix rather than of the
                        // tridiagonal one.
                        f = z.Value(k, i + 1);
                        z.Element(k, i + 1) = s * z.Value(k, i) + c * f;
                        z.Element(k, i) = c * z.Value(k, i) - s * f;
                    }
                }
                if (early)
                    continue;
                d[l] -= p;
                e[l] = g;
                e[m] = 0.0;
            }
        } while (m != l);
    }
    return true;
}
