#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class MLUMatrix;
class MLowerTriangularMatrix;
class MSymmetricMatrix;

// Element interface of the dense matrices of doubles. Rows and columns count from 0. Element access is
// not bounds-checked: callers keep indices inside the dimensions. A matrix without storage (after
// construction without dimensions, after CleanUp or after handing its storage over) must get storage
// through SetDimensions before its elements are touched. Not to be deleted through this base.
class MMatrix
{
public:
    // Gives the matrix these dimensions and storage for them. False when the layout cannot take them
    // (see the derived classes) or when rows * columns does not fit the address space.
    virtual bool SetDimensions(std::uint64_t rows, std::uint64_t columns) = 0;
    // Writable reference to element (row, column).
    virtual double& Element(std::uint64_t row, std::uint64_t column) = 0;
    // Value of element (row, column).
    virtual double Value(std::uint64_t row, std::uint64_t column) const = 0;
    // Releases the element storage; the dimensions stay.
    virtual void CleanUp() = 0;
    // Number of columns.
    virtual std::uint64_t GetNumColumns() const { return _columns; }
    // Number of rows.
    virtual std::uint64_t GetNumRows() const { return _rows; }

protected:
    MMatrix() = default;
    MMatrix(MMatrix const&) = default;
    MMatrix& operator=(MMatrix const&) = default;
    ~MMatrix() = default;

    std::uint64_t _rows = 0;
    std::uint64_t _columns = 0;
};

// Dense matrix of doubles stored row by row (element (r, c) at r * columns + c).
class MGeneralMatrix : public MMatrix
{
public:
    // 0 x 0 without storage.
    MGeneralMatrix() = default;
    // rows x columns with storage; the elements are zero.
    MGeneralMatrix(std::uint64_t rows, std::uint64_t columns);
    // Deep copy (a 0 x 0 source gives a 0 x 0 copy without storage).
    MGeneralMatrix(MGeneralMatrix const& other);
    // Deep copy; reuses the storage when both dimensions are equal and storage exists.
    MGeneralMatrix& operator=(MGeneralMatrix const& other);
    MGeneralMatrix(MGeneralMatrix&&) noexcept = default;
    MGeneralMatrix& operator=(MGeneralMatrix&&) noexcept = default;
    ~MGeneralMatrix() = default;

    // New storage when rows * columns differs from the present count or there is none; otherwise the
    // array and its contents stay (read with the new layout). New elements are not initialised. False
    // only when rows * columns overflows.
    bool SetDimensions(std::uint64_t rows, std::uint64_t columns) override;
    double& Element(std::uint64_t row, std::uint64_t column) override
    {
        return _data[row * _columns + column];
    }
    double Value(std::uint64_t row, std::uint64_t column) const override
    {
        return _data[row * _columns + column];
    }
    void CleanUp() override { _data.reset(); }

    // Copies into sub the block of sub's dimensions whose top-left element is (row0, column0).
    void GetSubMatrix(MGeneralMatrix& sub, std::uint64_t row0, std::uint64_t column0) const;
    // Copies sub into the block at (row0, column0); the block must lie inside this matrix.
    void SetSubMatrix(MGeneralMatrix const& sub, std::uint64_t row0, std::uint64_t column0);

    // Element-wise sum over this matrix's elements (B at least as large); returns this matrix.
    MGeneralMatrix& operator+=(MGeneralMatrix const& b);
    // New matrix of this matrix's dimensions holding the element-wise sum.
    MGeneralMatrix operator+(MGeneralMatrix const& b) const;
    // Product: rows(this) x columns(b), summing over the columns of this matrix.
    MGeneralMatrix operator*(MGeneralMatrix const& b) const;
    // s = A^T A (columns x columns); true.
    bool CreateATransposeA(MSymmetricMatrix& s) const;
    // out[i] = sum_k A(k, i) * v[k] for every column i (out holds columns values, v rows values); true.
    bool CalculationATransposeV(double* out, double const* v) const;
    // out = v^T A, resized to the column count.
    void CalculationVTransposeA(std::vector<double>& out, std::vector<double> const& v) const;
    // Determinant of the leading n x n block by Laplace expansion along row 0 (O(n!), meant for n <= 4);
    // 0 for n = 0. n must not exceed the dimensions.
    double Determinant(std::uint64_t n) const;

    // LU factorisation with row interchanges of this square matrix; the factorised storage is handed
    // over to lu and this matrix is left 0 x 0. False when a pivot is at or below 3 * i * DBL_EPSILON
    // (i the column); the other columns are factorised and handed over all the same.
    bool FactoriseLU(MLUMatrix& lu);
    // Takes the storage back from lu (which is left 0 x 0 without its interchange record).
    void RetrieveMemory(MLUMatrix& lu);
    // Fills this rows x rows matrix with I - 2 v v^T / (v^T v) (v holds rows values). False, matrix
    // unchanged, when v^T v <= rows * 3 * DBL_EPSILON.
    bool HouseholderReflection(double const* v);
    // QR factorisation by modified Gram-Schmidt: q is m x n, r is n x n upper triangular (zeros below
    // the diagonal). False for a matrix without rows or columns or with linearly dependent
    // columns (a zero column norm); q and r are then unspecified.
    bool FactoriseQR(MGeneralMatrix& q, MGeneralMatrix& r) const;
    // Least-squares solution x (columns values) of A x ~ b (rows values) through FactoriseQR. False when
    // the factorisation fails or a diagonal element of R is zero; x is then unspecified.
    bool SolveLeastSquare(double const* b, double* x) const;
    // Power iteration for the dominant eigenvector of this square matrix (start vector of ones).
    // Stops when the norm changes by less than 0.1 % or after 10000 iterations.
    void GetDominantEigenVector(std::vector<double>& v) const;
    // Power iteration from (1, 0, ..., 0) with the 1-norm; same stopping rule.
    void GetLeastEigenVector(std::vector<double>& v) const;

private:
    friend class MLUMatrix;
    bool _Allocate(std::uint64_t rows, std::uint64_t columns);

    std::unique_ptr<double[]> _data;
};

// LU factors of a square matrix (unit lower multipliers below the diagonal, U on and above) with the
// row-interchange record. Gets its storage only from MGeneralMatrix::FactoriseLU.
class MLUMatrix : public MMatrix
{
public:
    MLUMatrix() = default;
    MLUMatrix(MLUMatrix const&) = delete;
    MLUMatrix& operator=(MLUMatrix const&) = delete;
    ~MLUMatrix() = default;

    // Storage comes only from FactoriseLU: this sets the dimensions and allocates like a general matrix.
    bool SetDimensions(std::uint64_t rows, std::uint64_t columns) override;
    double& Element(std::uint64_t row, std::uint64_t column) override
    {
        return _data[row * _columns + column];
    }
    double Value(std::uint64_t row, std::uint64_t column) const override
    {
        return _data[row * _columns + column];
    }
    void CleanUp() override { _data.reset(); }

    // Solves A x = b in place (b holds rows values). False at the first diagonal element of U below
    // DBL_EPSILON, b keeping the values reached; false for an empty factorisation.
    bool SolveLUxy(double* b) const;
    // Row interchange of column i (the row exchanged with row i).
    std::uint64_t GetInterchange(std::uint64_t i) const { return _record[i]; }

private:
    friend class MGeneralMatrix;
    std::unique_ptr<double[]> _data;
    std::vector<std::uint64_t> _record;
};
