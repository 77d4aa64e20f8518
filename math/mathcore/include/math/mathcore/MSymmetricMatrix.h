#pragma once

#include "math/mathcore/MMatrix.h"

#include <cstdint>
#include <memory>
#include <vector>

// Lower-triangular matrix packed row by row: element (i, j), j <= i, at j + i (i + 1) / 2. Value(i, j)
// with i < j is 0; Element(i, j) with i < j is outside the stored triangle and must not be requested.
class MLowerTriangularMatrix : public MMatrix
{
public:
    MLowerTriangularMatrix() = default;
    MLowerTriangularMatrix(MLowerTriangularMatrix const& other);
    MLowerTriangularMatrix& operator=(MLowerTriangularMatrix const& other);
    ~MLowerTriangularMatrix() = default;

    // New storage of rows (rows + 1) / 2 values when that count differs from the present one or there is
    // none; false, nothing changed, when it does not fit the address space. Callers pass rows = columns.
    bool SetDimensions(std::uint64_t rows, std::uint64_t columns) override;
    double& Element(std::uint64_t row, std::uint64_t column) override;
    double Value(std::uint64_t row, std::uint64_t column) const override;
    void CleanUp() override { _data.reset(); }

    // Solve L x = b in place (n = columns). False at the first diagonal below DBL_EPSILON, b keeping
    // the values reached.
    bool SOLVE_L_X_Y(double* b) const;
    // Solve L^T x = b in place; failure as SOLVE_L_X_Y.
    bool SOLVE_TL_X_Y(double* b) const;
    // Solve L L^T x = b in place; false as soon as either triangular solve fails.
    bool SOLVE_G_TG_X_B(double* b) const;

private:
    friend class MSymmetricMatrix;
    std::unique_ptr<double[]> _data;
};

// Symmetric matrix keeping its lower triangle packed: (i, j) and (j, i) are one value at
// min + max (max + 1) / 2.
class MSymmetricMatrix : public MMatrix
{
public:
    MSymmetricMatrix() = default;
    // n x n with storage, elements zero.
    explicit MSymmetricMatrix(std::uint64_t n);
    MSymmetricMatrix(MSymmetricMatrix const& other);
    MSymmetricMatrix& operator=(MSymmetricMatrix const& other);
    ~MSymmetricMatrix() = default;

    // False and nothing changes when rows != columns; otherwise storage for rows (rows + 1) / 2 values
    // (new when the count changes or there is none); true.
    bool SetDimensions(std::uint64_t rows, std::uint64_t columns) override;
    double& Element(std::uint64_t row, std::uint64_t column) override { return _data[_Index(row, column)]; }
    double Value(std::uint64_t row, std::uint64_t column) const override
    {
        return _data[_Index(row, column)];
    }
    void CleanUp() override { _data.reset(); }

    // Cholesky factor G (A = G G^T) handed over to l on success (this matrix is left 0 x 0). False at
    // the first non-positive pivot: the earlier columns stay factorised here and l is untouched.
    bool FACTORISE_CHOLESKY(MLowerTriangularMatrix& l);
    // The same factorisation kept in this matrix's storage (Value(i, j) then reads G(max, min)).
    bool FactoriseCholesky();

    // Jacobi eigen-decomposition of this matrix (unchanged). values receives n eigenvalues sorted by
    // decreasing magnitude; vectors becomes a new array of n pointers to new arrays of n doubles, the
    // unit eigenvector of each value; the caller releases all n + 1 arrays with delete[]. Rotations stop
    // when the off-diagonal share of the squared norm is at most tolerance (none for tolerance >= 1),
    // when the matrix is diagonal, or after 100 n^2 + 1000 rotations.
    void GetEigensJacobi(double**& vectors, double* values, double tolerance) const;
    // Indices (i < j) of the off-diagonal element of largest magnitude; (0, 0) for a diagonal matrix.
    void ChooseJacobiIndices(std::uint64_t& i, std::uint64_t& j) const;
    // Sum over all i, j of S(i, j)^2.
    double GetEuclidNormSq() const;
    // The same sum over i != j.
    double GetOffDiagonalEuclidNormSq() const;
    // Householder reduction to tridiagonal form: z receives the orthogonal Q (A = Q T Q^T), d the
    // diagonal and e the sub-diagonal (e[0] = 0, e[i] between rows i - 1 and i).
    void HouseholderReduction(std::vector<double>& d, std::vector<double>& e, MMatrix& z) const;
    // All eigenvalues (d, in no particular order) and unit eigenvectors (column k of z for d[k]) by
    // tridiagonalisation and the implicit QL method. False when one eigenvalue needs more than 100
    // iterations; d and z keep the partial results.
    bool CalculateEigenVectors(std::vector<double>& d, MMatrix& z) const;

private:
    static std::uint64_t _Index(std::uint64_t i, std::uint64_t j)
    {
        return i >= j ? j + i * (i + 1) / 2 : i + j * (j + 1) / 2;
    }
    bool _Factorise();

    std::unique_ptr<double[]> _data;
};
