#pragma once

#include "math/smal_clapack/SmalMatrix.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace trev::rtk::smal
{

using FixedVector3 = base_vector<numeric_vector_std_array<double, 3>>;

/// A new matrix with rows and columns exchanged.
template <class M> base_matrix<M> transpose(base_matrix<M> const& m)
{
    base_matrix<M> out(m.columns(), m.rows());
    if (m.rows() > 99)
    {
        // Column by column with a strided write: the source is read in storage order.
        auto const* src = m.storage().data();
        auto* dst = out.storage().data();
        std::size_t const rows = m.rows(), columns = m.columns();
        for (std::size_t j = 0; j < columns; ++j)
            for (std::size_t i = 0; i < rows; ++i)
                dst[j + i * columns] = src[i + j * rows];
        return out;
    }
    for (std::size_t i = 0; i < m.rows(); ++i)
        for (std::size_t j = 0; j < m.columns(); ++j)
            out(j, i) = m(i, j);
    return out;
}

/// m * v as a fixed vector of length m.rows(): element i = sum over j < m.columns() of m(i, j) * v[j].
/// Throws std::invalid_argument when m has more than 3 rows; the caller keeps m.columns() <= v.size().
template <class M> FixedVector3 operator*(base_matrix<M> const& m, FixedVector3 const& v)
{
    FixedVector3 out(m.rows());
    for (std::size_t i = 0; i < m.rows(); ++i)
    {
        double s = 0.0;
        for (std::size_t j = 0; j < m.columns(); ++j)
            s += m(i, j) * v[j];
        out[i] = s;
    }
    return out;
}

namespace matrix_multiply_implementation_details
{
/// C = A * B into a C already sized A.rows() x B.columns(); an empty inner dimension gives zeros.
template <class M> void _multiply(base_matrix<M>& C, base_matrix<M> const& A, base_matrix<M> const& B)
{
    base_matrix<M> const At = transpose(A);
    for (std::size_t i = 0; i < B.columns(); ++i)
        for (std::size_t j = 0; j < A.rows(); ++j)
        {
            double s = 0.0;
            for (std::size_t k = 0; k < A.columns(); ++k)
                s += At(k, j) * B(k, i);
            C(j, i) = s;
        }
}
} // namespace matrix_multiply_implementation_details

/// In-place LU decomposition of a square matrix (Crout, implicit partial pivoting). index receives the
/// pivot row of every column and parity the sign of the permutation. A matrix with a zero row is left
/// unchanged (parity +1) and no error is reported; an exact zero pivot becomes DBL_EPSILON.
template <class M> void ludcmp(base_matrix<M>& m, std::vector<unsigned long>& index, double& parity)
{
    constexpr double tiny = 2.220446049250313e-16;
    std::size_t const n = m.rows();
    index.resize(n);
    parity = 1.0;
    std::vector<double> scale(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        double big = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            big = std::max(big, std::fabs(m(i, j)));
        if (big == 0.0)
            return;
        scale[i] = 1.0 / big;
    }
    for (std::size_t j = 0; j < n; ++j)
    {
        for (std::size_t i = 0; i < j; ++i)
        {
            double s = m(i, j);
            for (std::size_t k = 0; k < i; ++k)
                s -= m(i, k) * m(k, j);
            m(i, j) = s;
        }
        double big = 0.0;
        std::size_t imax = j;
        for (std::size_t i = j; i < n; ++i)
        {
            double s = m(i, j);
            for (std::size_t k = 0; k < j; ++k)
                s -= m(i, k) * m(k, j);
            m(i, j) = s;
            double const scaled = scale[i] * std::fabs(s);
            if (scaled >= big)
            {
                big = scaled;
                imax = i;
            }
        }
        if (imax != j)
        {
            for (std::size_t k = 0; k < n; ++k)
                std::swap(m(imax, k), m(j, k));
            parity = -parity;
            scale[imax] = scale[j];
        }
        index[j] = imax;
        if (m(j, j) == 0.0)
            m(j, j) = tiny;
        if (j + 1 < n)
        {
            double const pivot = m(j, j);
            for (std::size_t i = j + 1; i < n; ++i)
                m(i, j) /= pivot;
        }
    }
}

/// out = inverse of the square matrix m (out takes m's size), through ludcmp of a copy.
template <class M> void invert(base_matrix<M>& out, base_matrix<M> const& m)
{
    std::size_t const n = m.rows();
    base_matrix<M> lu = m;
    std::vector<unsigned long> index;
    double parity = 1.0;
    ludcmp(lu, index, parity);
    index.resize(n); // a zero row leaves the index unset: no exchanges then
    for (std::size_t i = 0; i < n; ++i)
        if (index[i] >= n)
            index[i] = i;
    out.reset(n, n);
    std::vector<double> b(n);
    for (std::size_t col = 0; col < n; ++col)
    {
        for (std::size_t i = 0; i < n; ++i)
            b[i] = i == col ? 1.0 : 0.0;
        // Forward substitution, applying the row exchanges in order and skipping leading zeros.
        std::size_t first = n;
        for (std::size_t i = 0; i < n; ++i)
        {
            std::size_t const ip = index[i];
            double s = b[ip];
            b[ip] = b[i];
            if (first != n)
                for (std::size_t j = first; j < i; ++j)
                    s -= lu(i, j) * b[j];
            else if (s != 0.0)
                first = i;
            b[i] = s;
        }
        for (std::size_t i = n; i-- > 0;)
        {
            double s = b[i];
            for (std::size_t j = i + 1; j < n; ++j)
                s -= lu(i, j) * b[j];
            b[i] = s / lu(i, i);
        }
        for (std::size_t i = 0; i < n; ++i)
            out(i, col) = b[i];
    }
}

} // namespace trev::rtk::smal
