/*
 * Implements dense matrix storage, block copies, products and a determinant by cofactor expansion.
 * Each matrix owns its buffer through _data, and copies are deep. The arithmetic methods take
 * matching shapes as a precondition and do not test them. Results of + and * are built in a new
 * matrix, so the operands keep their values.
 */
#include "math/mathcore/MMatrix.h"
#include "math/mathcore/MSymmetricMatrix.h"

#include "DenseStorage.h"

#include <cstring>

MGeneralMatrix::MGeneralMatrix(std::uint64_t rows, std::uint64_t columns)
{
    if (_Allocate(rows, columns))
        std::memset(_data.get(), 0, rows * columns * sizeof(double));
}

MGeneralMatrix::MGeneralMatrix(MGeneralMatrix const& other) : MMatrix(other)
{
    if (other._data && _rows * _columns > 0)
    {
        // The buffer starts uninitialised, which is fine because the copy below fills every
        // element.
        _data = std::make_unique_for_overwrite<double[]>(_rows * _columns);
        std::memcpy(_data.get(), other._data.get(), _rows * _columns * sizeof(double));
    }
}

MGeneralMatrix& MGeneralMatrix::operator=(MGeneralMatrix const& other)
{
    if (this == &other)
        return *this;
    // With equal dimensions the existing buffer is reused; otherwise it is released before the new
    // one is requested, so the two never exist together.
    if (!(_data && _rows == other._rows && _columns == other._columns))
    {
        _data.reset();
        _rows = other._rows;
        _columns = other._columns;
        if (other._data && _rows * _columns > 0)
            _data = std::make_unique_for_overwrite<double[]>(_rows * _columns);
    }
    if (_data && other._data)
        std::memcpy(_data.get(), other._data.get(), _rows * _columns * sizeof(double));
    return *this;
}

bool MGeneralMatrix::_Allocate(std::uint64_t rows, std::uint64_t columns)
{
    return DenseStorage::Resize(_data, _rows, _columns, rows, columns);
}

bool MGeneralMatrix::SetDimensions(std::uint64_t rows, std::uint64_t columns)
{
    return _Allocate(rows, columns);
}

// The size of sub selects the block: a 2 by 2 sub with row0 = 1 and column0 = 3 receives rows 1 to
// 2 and columns 3 to 4. The block must lie inside this matrix.
void MGeneralMatrix::GetSubMatrix(MGeneralMatrix& sub, std::uint64_t row0, std::uint64_t column0) const
{
    for (std::uint64_t r = 0; r < sub._rows; ++r)
        for (std::uint64_t c = 0; c < sub._columns; ++c)
            sub.Element(r, c) = Value(row0 + r, column0 + c);
}

void MGeneralMatrix::SetSubMatrix(MGeneralMatrix const& sub, std::uint64_t row0, std::uint64_t column0)
{
    for (std::uint64_t r = 0; r < sub._rows; ++r)
        for (std::uint64_t c = 0; c < sub._columns; ++c)
            Element(row0 + r, column0 + c) = sub.Value(r, c);
}

MGeneralMatrix& MGeneralMatrix::operator+=(MGeneralMatrix const& b)
{
    // Walks both buffers as flat arrays, so b must have the same rows and columns.
    for (std::uint64_t i = 0; i < _rows * _columns; ++i)
        _data[i] += b._data[i];
    return *this;
}

MGeneralMatrix MGeneralMatrix::operator+(MGeneralMatrix const& b) const
{
    MGeneralMatrix sum(*this);
    sum += b;
    return sum;
}

MGeneralMatrix MGeneralMatrix::operator*(MGeneralMatrix const& b) const
{
    MGeneralMatrix product(_rows, b._columns);
    for (std::uint64_t i = 0; i < _rows; ++i)
        for (std::uint64_t j = 0; j < b._columns; ++j)
        {
            double s = 0.0;
            for (std::uint64_t k = 0; k < _columns; ++k)
                s += Value(i, k) * b.Value(k, j);
            product.Element(i, j) = s;
        }
    return product;
}

bool MGeneralMatrix::CreateATransposeA(MSymmetricMatrix& s) const
{
    s.SetDimensions(_columns, _columns);
    // Only the entries with j <= i are written, since the product is symmetric: for two columns
    // these are (0,0), (1,0) and (1,1).
    for (std::uint64_t i = 0; i < _columns; ++i)
        for (std::uint64_t j = 0; j <= i; ++j)
        {
            double sum = 0.0;
            for (std::uint64_t k = 0; k < _rows; ++k)
                sum += Value(k, i) * Value(k, j);
            s.Element(i, j) = sum;
        }
    return true;
}

// Reads _rows values from v and writes _columns values to out. The two must not overlap, because v
// is read again for each output.
bool MGeneralMatrix::CalculationATransposeV(double* out, double const* v) const
{
    for (std::uint64_t i = 0; i < _columns; ++i)
    {
        double sum = 0.0;
        for (std::uint64_t k = 0; k < _rows; ++k)
            sum += Value(k, i) * v[k];
        out[i] = sum;
    }
    return true;
}

void MGeneralMatrix::CalculationVTransposeA(std::vector<double>& out, std::vector<double> const& v) const
{
    out.resize(_columns);
    // A row vector times the matrix has the same components as the transposed matrix times that
    // vector.
    CalculationATransposeV(out.data(), v.data());
}

// Expands the leading n by n block along its first row, recursing until order 2. The work grows
// factorially with n, so this suits small orders only.
double MGeneralMatrix::Determinant(std::uint64_t n) const
{
    if (n == 0)
        return 0.0;
    if (n == 1)
        return Value(0, 0);
    if (n == 2)
        return Value(0, 0) * Value(1, 1) - Value(0, 1) * Value(1, 0);
    double det = 0.0;
    MGeneralMatrix minor(n - 1, n - 1);
    for (std::uint64_t j = 0; j < n; ++j)
    {
        for (std::uint64_t r = 1; r < n; ++r)
            for (std::uint64_t c = 0, mc = 0; c < n; ++c)
                if (c != j)
                    minor.Element(r - 1, mc++) = Value(r, c);
        double const term = Value(0, j) * minor.Determinant(n - 1);
        det += (j % 2 == 0) ? term : -term;
    }
    return det;
}
