// Classification of a matrix into its special form and the inverse rule of each form.
#include "math/mathcore/MMTransformMatrix.h"

#include "MMTransformMatrixPrivate.h"

#include <cmath>
#include <cstring>
#include <utility>

using namespace MMTransformMatrixPrivate;

namespace
{

using Class = MMTransformMatrixClass;

// Sorts _Matrix into one of seven classes and picks the cheapest inverse rule that the class
// allows. VerifyAndSetClass runs the tests from special to general and stores the first match in
// _Class, which the Is... queries then mostly read instead of the elements. ComputeInverse also
// trusts _Class, so after any change to _Matrix the class must be refreshed before the inverse. A
// failed inversion is reported through _Inversible, and _Inverse must not be used then.
constexpr std::uint32_t Tag(Class c)
{
    return static_cast<std::uint32_t>(c);
}

// Compares without tolerance, so even a tiny rounding error in the bottom row makes the matrix
// count as homogeneous.
bool ExactlyAffine(double const* m)
{
    return m[12] == 0.0 && m[13] == 0.0 && m[14] == 0.0 && m[15] == 1.0;
}

double ColumnDot(double const* m, int a, int b)
{
    return m[a] * m[b] + m[4 + a] * m[4 + b] + m[8 + a] * m[8 + b];
}

double RowDot(double const* m, int a, int b)
{
    return m[4 * a] * m[4 * b] + m[4 * a + 1] * m[4 * b + 1] + m[4 * a + 2] * m[4 * b + 2];
}

// The 4x8 array [M | I] of the Gauss-Jordan elimination.
using Augmented = double[4][8];

// Picks the row with the largest absolute value in this column, from the diagonal down. Rows above
// are left out because their own pivots are done. For 0, -3, 2, 1 in column 0 it picks row 1; this
// avoids a zero pivot and limits rounding error.
void InvertPivot(Augmented& a, int column, int& pivotRow)
{
    pivotRow = column;
    double best = std::fabs(a[column][column]);
    for (int j = column + 1; j < 4; ++j)
    {
        const double candidate = std::fabs(a[j][column]);
        if (candidate > best)
        {
            best = candidate;
            pivotRow = j;
        }
    }
}

void InvertSwapRows(Augmented& a, int r1, int r2)
{
    for (int k = 0; k < 8; ++k)
        std::swap(a[r1][k], a[r2][k]);
}

void InvertDivideRowToOne(Augmented& a, int row)
{
    const double pivot = a[row][row];
    // The pivot is the largest candidate, so zero here means that the whole remaining column is
    // zero and no inverse exists.
    if (pivot == 0.0)
        throw MMTransformException(MMTransformException::SingularMatrix);
    a[row][row] = 1.0;
    // Starts right of the pivot because the entries to its left were cleared in earlier rounds.
    for (int k = row + 1; k < 8; ++k)
        a[row][k] /= pivot;
}

void InvertSubtractRowFromRow(Augmented& a, int pivotRow, int targetRow)
{
    // The factor is saved before its element is cleared. With pivot row (1, 2) and target row (3,
    // 4), f is 3 and the target becomes (0, -2).
    const double f = a[targetRow][pivotRow];
    a[targetRow][pivotRow] = 0.0;
    for (int k = pivotRow + 1; k < 8; ++k)
        a[targetRow][k] -= a[pivotRow][k] * f;
}

} // namespace

// The first match wins, so the order matters: an identity would also pass the translation and
// scale tests, and a uniform scale would pass as Scale3D. _Homogeneous is set separately from the
// class, from the bottom row alone.
void MMTransformMatrix::VerifyAndSetClass()
{
    _VerifyAndSetHomogeneous();
    if (_VerifyAndSetIdentity() || _VerifyAndSetTranslation() || _VerifyAndSetScale1D() ||
        _VerifyAndSetScale3D() || _VerifyAndSetOrthoNormal() || _VerifyAndSetOrthoGonal())
        return;
    _SetGeneral();
}

bool MMTransformMatrix::_VerifyAndSetHomogeneous()
{
    _Homogeneous = !ExactlyAffine(_Matrix);
    return _Homogeneous;
}

bool MMTransformMatrix::_VerifyAndSetIdentity()
{
    for (int i = 0; i < 16; ++i)
    {
        if (_Matrix[i] != ((i % 5 == 0) ? 1.0 : 0.0))
            return false;
    }
    _Class = Tag(Class::Identity);
    return true;
}

bool MMTransformMatrix::_VerifyAndSetTranslation()
{
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            if (c == 3 && r < 3)
                continue; // the translation itself is free
            const double expected = (r == c) ? 1.0 : 0.0;
            // The negated comparison makes a NaN element fail the test; fabs(...) >= tolerance
            // would let it through.
            if (!(std::fabs(_Matrix[4 * r + c] - expected) < kClassTolerance))
                return false;
        }
    }
    _Class = Tag(Class::Translation);
    return true;
}

bool MMTransformMatrix::_VerifyAndSetScale1D()
{
    const double s = _Matrix[0];
    for (int i = 0; i < 16; ++i)
    {
        // Elements 0, 5, 10 and 15 form the diagonal. The first three must equal s exactly, the
        // corner must be 1, and everything else, translation included, must be 0.
        const double expected = (i == 15) ? 1.0 : (i % 5 == 0) ? s : 0.0;
        if (_Matrix[i] != expected)
            return false;
    }
    _Class = Tag(Class::Scale1D);
    return true;
}

bool MMTransformMatrix::_VerifyAndSetScale3D()
{
    for (int i = 0; i < 16; ++i)
    {
        if (i % 5 != 0 && _Matrix[i] != 0.0)
            return false;
    }
    if (_Matrix[15] != 1.0)
        return false;
    _Class = Tag(Class::Scale3D);
    return true;
}

// The translation is not tested, since the matching inverse rule handles it. The determinant is
// not tested either, so a mirroring matrix can pass.
bool MMTransformMatrix::_VerifyAndSetOrthoNormal()
{
    for (int c = 0; c < 3; ++c)
    {
        if (!(std::fabs(ColumnDot(_Matrix, c, c) - 1.0) < kClassTolerance))
            return false;
    }
    if (!(std::fabs(RowDot(_Matrix, 0, 1)) < kClassTolerance) ||
        !(std::fabs(RowDot(_Matrix, 0, 2)) < kClassTolerance) ||
        !(std::fabs(RowDot(_Matrix, 1, 2)) < kClassTolerance))
        return false;
    if (!ExactlyAffine(_Matrix))
        return false;
    _Class = Tag(Class::OrthoNormal);
    return true;
}

bool MMTransformMatrix::_VerifyAndSetOrthoGonal()
{
    const double l0 = ColumnDot(_Matrix, 0, 0);
    const double l1 = ColumnDot(_Matrix, 1, 1);
    const double l2 = ColumnDot(_Matrix, 2, 2);
    if (!(std::fabs(l1 - l0) < kEpsilon) || !(std::fabs(l2 - l0) < kEpsilon))
        return false;
    if (!(std::fabs(RowDot(_Matrix, 0, 1)) < kEpsilon) || !(std::fabs(RowDot(_Matrix, 0, 2)) < kEpsilon) ||
        !(std::fabs(RowDot(_Matrix, 1, 2)) < kEpsilon))
        return false;
    // Unlike the orthonormal class, this one demands a zero translation, because
    // _ComputeInverseOrthoGonal writes a zero translation into the inverse.
    if (_Matrix[3] != 0.0 || _Matrix[7] != 0.0 || _Matrix[11] != 0.0 || !ExactlyAffine(_Matrix))
        return false;
    _Class = Tag(Class::OrthoGonal);
    return true;
}

void MMTransformMatrix::_SetGeneral()
{
    _Class = Tag(Class::General);
}

bool MMTransformMatrix::IsIdentity() const
{
    return _Class == Tag(Class::Identity);
}

bool MMTransformMatrix::IsTranslation() const
{
    return _Class == Tag(Class::Identity) || _Class == Tag(Class::Translation);
}

// Looks at the elements rather than the class, because the Translation class accepts small
// deviations. Row 3 is compared in full, while the other rows skip their translation element.
bool MMTransformMatrix::IsExactTranslation() const
{
    for (unsigned short r = 0; r < 4; ++r)
        for (unsigned short c = 0; c < (r == 3 ? 4 : 3); ++c)
            if (GetElement(r, c, false) != (r == c ? 1.0 : 0.0))
                return false;
    return true;
}

bool MMTransformMatrix::IsOrthoNormal() const
{
    return IsTranslation() || _Class == Tag(Class::OrthoNormal);
}

// Uniform scales count here, as they keep the axes perpendicular and equally long. Scale3D does
// not, because its factors may differ.
bool MMTransformMatrix::IsOrthoGonal() const
{
    return IsOrthoNormal() || _Class == Tag(Class::OrthoGonal) || _Class == Tag(Class::Scale1D);
}

bool MMTransformMatrix::IsScale1D() const
{
    return _Class == Tag(Class::Identity) || _Class == Tag(Class::Scale1D);
}

bool MMTransformMatrix::IsScale3D() const
{
    return IsScale1D() || _Class == Tag(Class::Scale3D);
}

bool MMTransformMatrix::ComputeInverse()
{
    _Inversible = _ComputeInverse();
    return _Inversible;
}

// Relies on _Class being current. With a stale Translation class, for example, a rotation would
// get an inverse that only negates the translation. An unexpected value falls back to the general
// elimination, which assumes nothing about the form.
bool MMTransformMatrix::_ComputeInverse()
{
    switch (static_cast<Class>(_Class))
    {
    case Class::Identity:
        return _ComputeInverseIdentity();
    case Class::Translation:
        return _ComputeInverseTranslation();
    case Class::OrthoNormal:
        return _ComputeInverseOrthoNormal();
    case Class::OrthoGonal:
        return _ComputeInverseOrthoGonal();
    case Class::Scale1D:
        return _ComputeInverseScale1D();
    case Class::Scale3D:
        return _ComputeInverseScale3D();
    case Class::General:
    default:
        return _ComputeInverseGeneral();
    }
}

bool MMTransformMatrix::_ComputeInverseIdentity()
{
    SetIdentity(_Inverse);
    return true;
}

bool MMTransformMatrix::_ComputeInverseTranslation()
{
    SetIdentity(_Inverse);
    for (int r = 0; r < 3; ++r)
        _Inverse[4 * r + 3] = -_Matrix[4 * r + 3];
    return true;
}

// The inverse of x -> R x + t is x -> R^T x - R^T t, so the transpose replaces a division.
// MakeOrthoNormal calls this directly, without going through the class.
bool MMTransformMatrix::_ComputeInverseOrthoNormal()
{
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            _Inverse[4 * r + c] = _Matrix[4 * c + r];
        // -R^T t
        _Inverse[4 * r + 3] =
            -(_Matrix[r] * _Matrix[3] + _Matrix[4 + r] * _Matrix[7] + _Matrix[8 + r] * _Matrix[11]);
    }
    SetAffineRow(_Inverse);
    return true;
}

bool MMTransformMatrix::_ComputeInverseOrthoGonal()
{
    // For a rotation scaled by s, the squared column length d is s * s, and transpose / d is the
    // inverse. With s = 2, an element 2 on the diagonal becomes 2 / 4 = 0.5.
    const double d = ColumnDot(_Matrix, 0, 0);
    if (d == 0.0)
        return false;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            _Inverse[4 * r + c] = _Matrix[4 * c + r] / d;
        _Inverse[4 * r + 3] = 0.0;
    }
    SetAffineRow(_Inverse);
    return true;
}

bool MMTransformMatrix::_ComputeInverseScale1D()
{
    const double s = _Matrix[0];
    if (s == 0.0)
        return false;
    for (int i = 0; i < 16; ++i)
        _Inverse[i] = (i == 15) ? 1.0 : (i % 5 == 0) ? 1.0 / s : 0.0;
    return true;
}

bool MMTransformMatrix::_ComputeInverseScale3D()
{
    for (int i = 0; i < 4; ++i)
    {
        const double d = _Matrix[5 * i];
        // Rows before a zero factor have already been written: diag(2, 0, 3) stores 0.5 in the
        // first row and then returns false.
        if (d == 0.0)
            return false;
        for (int c = 0; c < 4; ++c)
            _Inverse[4 * i + c] = (c == i) ? 1.0 / d : 0.0;
    }
    _Inverse[15] = 1.0;
    return true;
}

// Gauss-Jordan elimination: the steps that turn the left half into the identity turn the right
// half into the inverse.
bool MMTransformMatrix::_ComputeInverseGeneral()
{
    Augmented a;
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            a[r][c] = _Matrix[4 * r + c];
            a[r][4 + c] = (r == c) ? 1.0 : 0.0;
        }
    }
    try
    {
        for (int i = 0; i < 4; ++i)
        {
            int pivotRow = i;
            InvertPivot(a, i, pivotRow);
            if (pivotRow != i)
                InvertSwapRows(a, i, pivotRow);
            InvertDivideRowToOne(a, i);
            // Rows above the pivot are cleared as well as those below, so no back substitution is
            // needed afterwards.
            for (int j = 0; j < 4; ++j)
            {
                if (j != i)
                    InvertSubtractRowFromRow(a, i, j);
            }
        }
    }
    catch (MMTransformException const&)
    {
        // A zero pivot: singular. The previous inverse stays as it was.
        return false;
    }
    // Copied only once all four pivots have succeeded.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            _Inverse[4 * r + c] = a[r][4 + c];
    return true;
}
