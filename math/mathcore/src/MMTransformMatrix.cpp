/*
 * Holds a 4x4 matrix, stored row by row, together with its inverse, a class tag and flags for
 * invertibility and for the homogeneous division. Points are multiplied as columns, so the
 * translation sits at indices 3, 7 and 11. Products update the inverse by multiplying the stored
 * inverses in reverse order instead of inverting again. Methods that load new values set the
 * matrix first and then derive class and inverse from it. The inverse can be relied on only while
 * _Inversible is true.
 */
#include "math/mathcore/MMTransformMatrix.h"

#include "MMTransformMatrixPrivate.h"

#include <cmath>
#include <cstring>

using namespace MMTransformMatrixPrivate;

MMTransformMatrix::MMTransformMatrix()
{
    MakeIdentity();
}

// The data base class is initialised empty and Copy then fills it in.
MMTransformMatrix::MMTransformMatrix(MMTransformMatrix const& other)
    : MMTransform(other), MMTransformMatrixData()
{
    Copy(other);
}

MMTransformMatrix& MMTransformMatrix::operator=(MMTransformMatrix const& other)
{
    Copy(other);
    return *this;
}

MMTransformMatrix::~MMTransformMatrix() = default;

bool MMTransformMatrix::MakeIdentity()
{
    SetIdentity(_Matrix);
    SetIdentity(_Inverse);
    _Homogeneous = false;
    _Inversible = true;
    _Class = static_cast<std::uint32_t>(MMTransformMatrixClass::Identity);
    return true;
}

// Members are copied one by one, so a new data member has to be added here. The self test matters
// because memcpy must not be given overlapping memory.
void MMTransformMatrix::Copy(MMTransformMatrix const& other)
{
    if (&other == this)
        return;
    std::memcpy(_Matrix, other._Matrix, sizeof(_Matrix));
    std::memcpy(_Inverse, other._Inverse, sizeof(_Inverse));
    _Homogeneous = other._Homogeneous;
    _Inversible = other._Inversible;
    _Class = other._Class;
}

MMTransformMatrix* MMTransformMatrix::Clone() const
{
    return new MMTransformMatrix(*this);
}

// False means that there is no usable inverse. The matrix is stored all the same and can still
// transform points forward.
bool MMTransformMatrix::MakeFromDouble16(double const* values)
{
    for (int i = 0; i < 16; ++i)
        _Matrix[i] = values[i];
    _ClassifyAndInvert();
    return _Inversible;
}

bool MMTransformMatrix::MakeFromFloat16(float const* values)
{
    for (int i = 0; i < 16; ++i)
        _Matrix[i] = values[i];
    _ClassifyAndInvert();
    return _Inversible;
}

bool MMTransformMatrix::MakeFromDouble12(double const* values)
{
    for (int i = 0; i < 12; ++i)
        _Matrix[i] = values[i];
    // The twelve values cover the upper three rows. The last row has to be filled in before
    // classification and inversion read it.
    SetAffineRow(_Matrix);
    _ClassifyAndInvert();
    return _Inversible;
}

bool MMTransformMatrix::MakeFromFloat12(float const* values)
{
    for (int i = 0; i < 12; ++i)
        _Matrix[i] = values[i];
    SetAffineRow(_Matrix);
    _ClassifyAndInvert();
    return _Inversible;
}

// Hands out the stored doubles directly, without the rounding to float in the base version.
bool MMTransformMatrix::ConvertToDouble16(double* matrix16) const
{
    for (int i = 0; i < 16; ++i)
        matrix16[i] = _Matrix[i];
    return true;
}

bool MMTransformMatrix::ConvertToFloat16(float* matrix16) const
{
    for (int i = 0; i < 16; ++i)
        matrix16[i] = static_cast<float>(_Matrix[i]);
    return true;
}

// Row 1, column 3 is index 7, the y translation. No range check is made, so both indices must be
// below 4.
double MMTransformMatrix::GetElement(unsigned short row, unsigned short column, bool inverse) const
{
    return (inverse ? _Inverse : _Matrix)[4 * row + column];
}

// Changes a single entry of the chosen matrix. The other matrix, _Class and _Inversible stay as
// they are, so the caller is responsible for keeping them in agreement.
void MMTransformMatrix::SetElement(unsigned short row, unsigned short column, double value, bool inverse)
{
    (inverse ? _Inverse : _Matrix)[4 * row + column] = value;
}

// The same duty as with SetElement falls on whoever writes through this reference.
double& MMTransformMatrix::AccessElement(unsigned short row, unsigned short column, bool inverse)
{
    return (inverse ? _Inverse : _Matrix)[4 * row + column];
}

void MMTransformMatrix::GetRow(MMPoint3d<float>& row, unsigned short i) const
{
    row.Set(static_cast<float>(_Matrix[4 * i]), static_cast<float>(_Matrix[4 * i + 1]),
            static_cast<float>(_Matrix[4 * i + 2]));
}

void MMTransformMatrix::GetRow(MMPoint3d<double>& row, unsigned short i) const
{
    row.Set(_Matrix[4 * i], _Matrix[4 * i + 1], _Matrix[4 * i + 2]);
}

// Walks down the upper three rows; column 3 is the translation.
void MMTransformMatrix::GetColumn(MMPoint3d<float>& column, unsigned short i) const
{
    column.Set(static_cast<float>(_Matrix[i]), static_cast<float>(_Matrix[4 + i]),
               static_cast<float>(_Matrix[8 + i]));
}

void MMTransformMatrix::GetColumn(MMPoint3d<double>& column, unsigned short i) const
{
    column.Set(_Matrix[i], _Matrix[4 + i], _Matrix[8 + i]);
}

void MMTransformMatrix::GetTranslation(float* t3) const
{
    for (int r = 0; r < 3; ++r)
        t3[r] = static_cast<float>(_Matrix[4 * r + 3]);
}

void MMTransformMatrix::GetTranslation(double* t3) const
{
    for (int r = 0; r < 3; ++r)
        t3[r] = _Matrix[4 * r + 3];
}

void MMTransformMatrix::GetTranslation(MMPoint3d<float>& t) const
{
    GetTranslation(t.Data());
}

void MMTransformMatrix::GetTranslation(MMPoint3d<double>& t) const
{
    GetTranslation(t.Data());
}

// Covers the upper left 3x3 part. This equals the determinant of the full matrix when the last row
// is 0, 0, 0, 1. A negative value means that the transform mirrors.
double MMTransformMatrix::Determinant() const
{
    const double* m = _Matrix;
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
}

// Makes this b times this, so b takes effect after the present transform. The inverse of a product
// has its factors reversed, which is why _Inverse stands on the left. Both products are built in
// local arrays, because b may be this very object.
MMTransformMatrix& MMTransformMatrix::PreMultiply(MMTransformMatrix const& b)
{
    double product[16];
    Multiply4x4(product, b._Matrix, _Matrix);
    double inverse[16];
    Multiply4x4(inverse, _Inverse, b._Inverse);
    std::memcpy(_Matrix, product, sizeof(_Matrix));
    std::memcpy(_Inverse, inverse, sizeof(_Inverse));
    // The product of the stored inverses is the inverse only when both of them are valid.
    _Inversible = _Inversible && b._Inversible;
    VerifyAndSetClass();
    return *this;
}

MMTransformMatrix& MMTransformMatrix::PostMultiply(MMTransformMatrix const& b)
{
    _Multiply(b, false);
    return *this;
}

MMTransformMatrix& MMTransformMatrix::operator*=(MMTransformMatrix const& b)
{
    return PostMultiply(b);
}

// Makes this the product this times b, with the inverses multiplied the other way round. keepClass
// leaves _Class as it is, for callers who know that b does not change it.
void MMTransformMatrix::_Multiply(MMTransformMatrix const& b, bool keepClass)
{
    double product[16];
    Multiply4x4(product, _Matrix, b._Matrix);
    double inverse[16];
    Multiply4x4(inverse, b._Inverse, _Inverse);
    std::memcpy(_Matrix, product, sizeof(_Matrix));
    std::memcpy(_Inverse, inverse, sizeof(_Inverse));
    _Inversible = _Inversible && b._Inversible;
    if (!keepClass)
        VerifyAndSetClass();
}

MMTransformMatrix operator*(MMTransformMatrix const& a, MMTransformMatrix const& b)
{
    MMTransformMatrix result(a);
    result.PostMultiply(b);
    return result;
}

// The translation is multiplied from the left and so counts in output coordinates. For 2x + 1,
// adding 5 gives 2x + 6; from the right it would give 2x + 11.
void MMTransformMatrix::AddTranslation(MMPoint3d<double> const& x)
{
    MMTransformMatrix translation;
    translation.MakeTranslation(x);
    PreMultiply(translation);
    VerifyAndSetClass();
}

void MMTransformMatrix::AddTranslation(MMPoint3d<float> const& x)
{
    AddTranslation(MMPoint3d<double>(x));
}

void MMTransformMatrix::AddTranslation(float const* x3)
{
    AddTranslation(MMPoint3d<double>(x3[0], x3[1], x3[2]));
}

void MMTransformMatrix::AddTranslation(double const* x3)
{
    AddTranslation(MMPoint3d<double>(x3));
}

// Replaces the translation instead of adding to it. With column 3 cleared in both matrices,
// AddTranslation fills in both: 2x + 1 with new translation 5 becomes 2x + 5, and its inverse
// becomes 0.5y - 2.5.
void MMTransformMatrix::FillInTranslation(MMPoint3d<double> const& x)
{
    for (int r = 0; r < 3; ++r)
    {
        _Matrix[4 * r + 3] = 0.0;
        _Inverse[4 * r + 3] = 0.0;
    }
    AddTranslation(x);
    VerifyAndSetClass();
    // Clearing column 3 of the inverse matches clearing it in the matrix only for affine matrices.
    if (_Homogeneous)
        ComputeInverse();
}

void MMTransformMatrix::FillInTranslation(MMPoint3d<float> const& x)
{
    FillInTranslation(MMPoint3d<double>(x));
}

void MMTransformMatrix::FillInTranslation(float const* x3)
{
    FillInTranslation(MMPoint3d<double>(x3[0], x3[1], x3[2]));
}

void MMTransformMatrix::FillInTranslation(double const* x3)
{
    FillInTranslation(MMPoint3d<double>(x3));
}

// In an affine inverse the translation depends linearly on that of the matrix, so the same factor
// fits both. 2x + 6 has the inverse 0.5y - 3; with f = 0.5 they become 2x + 3 and 0.5y - 1.5.
void MMTransformMatrix::ScaleTranslation(double f)
{
    for (int r = 0; r < 3; ++r)
    {
        _Matrix[4 * r + 3] *= f;
        _Inverse[4 * r + 3] *= f;
    }
    // Scaling column 3 of the inverse alike is right only for affine matrices.
    if (_Homogeneous)
        ComputeInverse();
}

// Exchanges the two stored matrices without calculating anything, so inverting twice restores the
// exact values. A matrix without inverse is left unchanged.
bool MMTransformMatrix::Invert()
{
    if (!_Inversible)
        return false;
    for (int i = 0; i < 16; ++i)
        std::swap(_Matrix[i], _Inverse[i]);
    return true;
}

void MMTransformMatrix::Transpose()
{
    // Starting c at r + 1 visits each pair once; a full loop would swap every pair back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(_Matrix[4 * r + c], _Matrix[4 * c + r]);
    _ClassifyAndInvert();
}

bool MMTransformMatrix::IsInversible() const
{
    return _Inversible;
}

// Sets the flag alone. It decides whether _Apply divides by the fourth coordinate.
void MMTransformMatrix::SetHomogeneous(bool homogeneous)
{
    _Homogeneous = homogeneous;
}

bool MMTransformMatrix::IsHomogeneous() const
{
    return _Homogeneous;
}

// Entry 0 stands for the whole scale only if the three axes are scaled alike, hence the exception
// for other classes.
double MMTransformMatrix::GetScale() const
{
    const auto c = static_cast<MMTransformMatrixClass>(_Class);
    if (c != MMTransformMatrixClass::Identity && c != MMTransformMatrixClass::Scale1D)
        throw MMTransformException(MMTransformException::NotAUniformScale);
    return _Matrix[0];
}

// Multiplies by m, which is either the matrix or its inverse. With direction set, the translation
// is left out, as suits vectors. The fourth row is looked at only for homogeneous matrices, and a
// zero w throws before out has been written.
bool MMTransformMatrix::_Apply(double const* m, MMPoint3d<double>& out, MMPoint3d<double> const& in,
                               bool direction) const
{
    // out and in may be the same object: read everything first.
    const double x = in.x, y = in.y, z = in.z;
    double rx = m[0] * x + m[1] * y + m[2] * z;
    double ry = m[4] * x + m[5] * y + m[6] * z;
    double rz = m[8] * x + m[9] * y + m[10] * z;
    if (!direction)
    {
        rx += m[3];
        ry += m[7];
        rz += m[11];
    }
    if (!_Homogeneous)
    {
        out.Set(rx, ry, rz);
        return true;
    }
    double w = m[12] * x + m[13] * y + m[14] * z;
    if (!direction)
        w += m[15];
    if (w == 0.0)
        throw MMTransformException(MMTransformException::ZeroHomogeneousCoordinate);
    out.Set(rx / w, ry / w, rz / w);
    return true;
}

bool MMTransformMatrix::_Transform(MMPoint3d<double>& out, MMPoint3d<double> const& in, bool direction) const
{
    if (IsIdentity())
    {
        out = in;
        return true;
    }
    return _Apply(_Matrix, out, in, direction);
}

bool MMTransformMatrix::_InverseTransform(MMPoint3d<double>& out, MMPoint3d<double> const& in,
                                          bool direction) const
{
    // Tested before out is touched, so a failed call leaves the output alone.
    if (!_Inversible)
        return false;
    if (IsIdentity())
    {
        out = in;
        return true;
    }
    return _Apply(_Inverse, out, in, direction);
}

// Calculates one coordinate from its row. _Homogeneous is not consulted here, unlike in _Apply.
double MMTransformMatrix::TransformX(double x, double y, double z, bool direction) const
{
    return RowTimes(_Matrix, 0, x, y, z, direction);
}

double MMTransformMatrix::TransformY(double x, double y, double z, bool direction) const
{
    return RowTimes(_Matrix, 1, x, y, z, direction);
}

double MMTransformMatrix::TransformZ(double x, double y, double z, bool direction) const
{
    return RowTimes(_Matrix, 2, x, y, z, direction);
}

// Reads the stored inverse without asking _Inversible, so the caller should check IsInversible
// first.
double MMTransformMatrix::InverseTransformX(double x, double y, double z, bool direction) const
{
    return RowTimes(_Inverse, 0, x, y, z, direction);
}

double MMTransformMatrix::InverseTransformY(double x, double y, double z, bool direction) const
{
    return RowTimes(_Inverse, 1, x, y, z, direction);
}

double MMTransformMatrix::InverseTransformZ(double x, double y, double z, bool direction) const
{
    return RowTimes(_Inverse, 2, x, y, z, direction);
}

// Entry 10 tells how much of the z axis is kept. Half a turn about x makes it -1, so a drawing in
// the xy plane is then seen from behind.
bool MMTransformMatrix::Keeps2DOrientation() const
{
    return _Matrix[10] > 0.0;
}

// Compares entry by entry with one absolute tolerance, for rotation and translation alike. The
// negated test makes NaN unequal to everything, itself included.
bool MMTransformMatrix::_Equal(MMTransformMatrix const& b) const
{
    for (int i = 0; i < 16; ++i)
    {
        if (!(std::fabs(_Matrix[i] - b._Matrix[i]) < 1.4901161193847656e-06))
            return false;
    }
    return true;
}

// Brings class and inverse in line with _Matrix after its entries were written directly. Until
// this has run, both still describe the old matrix.
void MMTransformMatrix::_ClassifyAndInvert()
{
    VerifyAndSetClass();
    ComputeInverse();
}
