#pragma once

#include "math/mathcore/MMPoint3d.h"

#include <cstdint>

// 3 x 3 matrix of doubles, row by row, with closed-form eigen-analysis (characteristic polynomial and
// null vectors) meant for symmetric matrices, inverse square roots and the nearest orthonormal matrix.
// Tolerances are 10 * DBL_EPSILON, scaled by the largest element value (signed) where stated.
class MMatrix3x3
{
public:
    // The zero matrix.
    MMatrix3x3() = default;
    MMatrix3x3(double a00, double a01, double a02, double a10, double a11, double a12, double a20, double a21,
               double a22)
        : m{{a00, a01, a02}, {a10, a11, a12}, {a20, a21, a22}}
    {
    }
    virtual ~MMatrix3x3() = default;
    MMatrix3x3(MMatrix3x3 const&) = default;
    MMatrix3x3& operator=(MMatrix3x3 const&) = default;

    double& operator()(int i, int j) { return m[i][j]; }
    double operator()(int i, int j) const { return m[i][j]; }
    // Row i as a point.
    MMPoint3d<double> Row(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
    // Column j as a point.
    MMPoint3d<double> Column(int j) const { return {m[0][j], m[1][j], m[2][j]}; }
    // Determinant by cofactor expansion along row 0.
    double Determinant() const;
    // The largest element value (signed, not by magnitude).
    double MaxElement() const;

    // Real parts of the three roots of the characteristic polynomial, in the root order of MPolynome
    // (unsorted); false when an imaginary part exceeds 40 * DBL_EPSILON * MaxElement (values still set).
    bool GetEigenValues(double values[3]) const;
    // The two non-zero eigenvalues of a singular matrix and values[2] = 0.
    bool _GetTwoEigenvalues(double values[3]) const;
    // Unit null vector (A v ~ 0); false when some row has |row . v| >= 10 eps times the largest element
    // magnitude.
    bool GetRightSingular(MMPoint3d<double>& v) const;
    // Unit left null vector (u^T A ~ 0) from the column cross products; false unless |u . col| < 10 eps.
    bool GetLeftSingular(MMPoint3d<double>& u) const;
    // A second null vector orthogonal to v1 for a matrix of rank at most 1.
    bool _GetSecondRightSingular(MMPoint3d<double>& v2, MMPoint3d<double> const& v1) const;
    // Unit eigenvectors of three given eigenvalues (taken in the given order); the unit axes when all three
    // are equal.
    bool GetEigenVectors(MMPoint3d<double> vectors[3], double const values[3]) const;
    // Eigenvectors of two given eigenvalues.
    bool _GetTwoEigenVectors(MMPoint3d<double> vectors[2], double const values[2]) const;
    // Null vector of A - lambda I; always true.
    bool _GetEigenVector(MMPoint3d<double>& v, double lambda) const;
    // _GetSecondRightSingular(v2, v1) of A - lambda I.
    bool _GetSecondEigenvector(MMPoint3d<double>& v2, MMPoint3d<double> const& v1, double lambda) const;
    // v3 = v1 x v2; true.
    bool _GetThirdEigenvector(MMPoint3d<double>& v3, MMPoint3d<double> const& v1,
                              MMPoint3d<double> const& v2) const;
    // Replace the matrix by A^(-1/2) (all eigenvalues at least 10 eps), or by the inverse square root on
    // its rank-2 part; false, unchanged, when the decomposition fails.
    bool SquareRootInverse();
    bool SquareRootPseudoInverse();
    // The orthonormal factor of the polar decomposition of A (a rank-2 A completed to a proper
    // rotation), polished by TrevMathUtility::MakeOrthonormal; false on failure.
    bool NearestOrthonormal(MMatrix3x3& out) const;
    // The signed cofactor of element (i, j).
    double _GetCofactor(std::uint16_t i, std::uint16_t j) const;
    // Adjugate divided by the determinant; the determinant is not tested (a singular matrix gives
    // non-finite elements).
    MMatrix3x3 Inverse() const;
    // out = A A^T.
    void InvTransposeSquare(MMatrix3x3& out) const;
    // Solves A x = b in place by Cramer's rule; false when the determinant is exactly 0.
    bool Solve(double b[3]) const;
    // Product A b.
    MMatrix3x3 operator*(MMatrix3x3 const& b) const;

    double m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

private:
    MMatrix3x3 _Shifted(double lambda) const;
};
