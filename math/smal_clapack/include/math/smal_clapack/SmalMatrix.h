#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <vector>

namespace trev::rtk::smal
{

/// Growable numeric vector over std::vector. Constructed with a count it holds that many zeros.
template <class T> class numeric_vector_std_vector
{
public:
    using value_type = T;

    numeric_vector_std_vector() = default;
    /// n zero elements.
    explicit numeric_vector_std_vector(std::size_t n) : _values(n, T(0)) {}

    /// Replaces the storage by n zeros; the old storage is released.
    void reset(std::size_t n) { std::vector<T>(n, T(0)).swap(_values); }
    /// Keeps the first elements, drops the surplus or appends zeros up to n.
    void resize(std::size_t n) { _values.resize(n, T(0)); }

    /// The number of elements.
    std::size_t size() const { return _values.size(); }
    /// Element i (below size()); no bounds check.
    T& operator[](std::size_t i) { return _values[i]; }
    T const& operator[](std::size_t i) const { return _values[i]; }
    /// The first element of the contiguous storage.
    T* data() { return _values.data(); }
    T const* data() const { return _values.data(); }

private:
    std::vector<T> _values;
};

/// Fixed array of N elements holding a length of at most N (zeros when constructed).
template <class T, std::size_t N> class numeric_vector_std_array
{
public:
    using value_type = T;

    numeric_vector_std_array() = default;
    /// Length n, all zeros; throws std::invalid_argument when n exceeds N.
    explicit numeric_vector_std_array(std::size_t n) { resize(n); }

    /// Zeros of length n; throws std::invalid_argument when n exceeds N.
    void reset(std::size_t n)
    {
        resize(n);
        _values.fill(T(0));
    }
    /// Sets the length to n, appending zeros; throws std::invalid_argument when n exceeds N.
    void resize(std::size_t n)
    {
        if (n > N)
            throw std::invalid_argument("Length cannot be larger than the available std array size");
        for (std::size_t i = _size; i < n; ++i)
            _values[i] = T(0);
        _size = n;
    }

    /// The present length.
    std::size_t size() const { return _size; }
    /// Element i (below size()); no bounds check.
    T& operator[](std::size_t i) { return _values[i]; }
    T const& operator[](std::size_t i) const { return _values[i]; }
    /// The first element of the contiguous storage.
    T* data() { return _values.data(); }
    T const* data() const { return _values.data(); }

private:
    std::array<T, N> _values{};
    std::size_t _size = 0;
};

/// Dense matrix storage: a numeric vector, a row count and a column count. Element (i, j) is kept at
/// index i + j * rows (column by column), the layout LAPACK expects.
template <class V> class numeric_matrix
{
public:
    using vector_type = V;
    using value_type = typename V::value_type;

    numeric_matrix() = default;
    /// rows x columns zeros. Throws std::length_error when rows * columns overflows.
    numeric_matrix(std::size_t rows, std::size_t columns)
        : _storage(_Count(rows, columns)), _rows(rows), _columns(columns)
    {
    }

    /// Gives the matrix rows x columns zeros; previous contents are dropped. Throws std::length_error,
    /// the matrix unchanged, when rows * columns overflows.
    void reset(std::size_t rows, std::size_t columns)
    {
        _storage.reset(_Count(rows, columns));
        _rows = rows;
        _columns = columns;
    }

    /// The number of rows.
    std::size_t rows() const { return _rows; }
    /// The number of columns.
    std::size_t columns() const { return _columns; }
    /// Element (i, j); no bounds check.
    value_type& operator()(std::size_t i, std::size_t j) { return _storage[i + j * _rows]; }
    value_type const& operator()(std::size_t i, std::size_t j) const { return _storage[i + j * _rows]; }
    /// The column-major element storage.
    V& storage() { return _storage; }
    V const& storage() const { return _storage; }

private:
    static std::size_t _Count(std::size_t rows, std::size_t columns)
    {
        if (columns != 0 && rows > std::numeric_limits<std::size_t>::max() / columns)
            throw std::length_error("matrix dimensions overflow the element count");
        return rows * columns;
    }

    V _storage;
    std::size_t _rows = 0;
    std::size_t _columns = 0;
};

/// The matrix type callers pass around.
template <class M> class base_matrix : public M
{
public:
    using M::M;
    base_matrix() = default;
};

/// The vector type callers pass around (right-hand sides and solutions).
template <class V> class base_vector : public V
{
public:
    using V::V;
    base_vector() = default;
};

using DenseMatrix = base_matrix<numeric_matrix<numeric_vector_std_vector<double>>>;
using DenseVector = base_vector<numeric_vector_std_vector<double>>;

} // namespace trev::rtk::smal
