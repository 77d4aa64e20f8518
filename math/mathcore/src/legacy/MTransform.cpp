/*
 * Keeps a single-precision affine transform as a 3x3 matrix, its inverse and a translation, where
 * a point p goes to matrix times p plus translation. The inverse is maintained beside the matrix,
 * so inverting and multiplying need no matrix inversion; code that changes one must change the
 * other to match. The translation is that of the forward direction and has no stored counterpart.
 * The orientation type fills the same fields from orientation codes.
 */
#include "math/mathcore/legacy/MTransform.h"

#include "math/mathcore/MMOrthoTransform.h"
#include "math/mathcore/legacy/TrevOrientationCodes.h"
#include "math/mathcore/legacy/TrevRotationRoutines.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace
{
using Matrix = float[3][3];

void Copy3x3(float (*out)[3], const float (*in)[3])
{
    std::copy(&in[0][0], &in[0][0] + 9, &out[0][0]);
}

void Transpose3x3(float (*out)[3], const float (*in)[3])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = in[c][r];
}
} // namespace

MTransform::MTransform()
{
    _SetIdentity();
}

// Mode 1 gives the inverse of source, mode 2 its matrix without translation, and mode 3 also takes
// the scale out. Other modes give the identity.
MTransform::MTransform(MTransform& source, unsigned char mode)
{
    switch (mode)
    {
    case 1:
        *this = source;
        INVERT();
        break;
    case 2:
    case 3:
        Copy3x3(m_matrix, source.m_matrix);
        Copy3x3(m_inverse, source.m_inverse);
        std::fill(m_translation, m_translation + 3, 0.0f);
        if (mode == 3)
            _RemoveScale();
        break;
    default:
        _SetIdentity();
        break;
    }
    m_changed = true;
}

MTransform::MTransform(MMTransformMatrix const& matrix)
{
    *this = matrix;
}

MTransform& MTransform::operator=(MMTransformMatrix const& matrix)
{
    float e[16];
    // The sixteen values are read row by row, with the translation in the fourth column.
    matrix.ConvertToFloat16(e);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            m_matrix[r][c] = e[4 * r + c];
        m_translation[r] = e[4 * r + 3];
    }
    MMTransformMatrix inverse(matrix);
    const bool inverted = inverse.Invert();
    // The inverse is computed from the source matrix before narrowing to float. A singular matrix
    // gets an inverse of zeros, which marks that no usable one exists.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_inverse[r][c] = inverted ? static_cast<float>(inverse.GetElement(r, c, false)) : 0.0f;
    m_changed = true;
    return *this;
}

MTransform::operator MMTransformMatrix() const
{
    MMOrthoTransform ortho;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            ortho.m_rotation[r][c] = m_matrix[r][c];
        ortho.m_translation[r] = m_translation[r];
    }
    MMTransformMatrix result;
    result.Make(ortho);
    return result;
}

void MTransform::IDENTITY()
{
    _SetIdentity();
    m_changed = true;
}

void MTransform::INVERT()
{
    float tmp[3];
    // The new translation is minus the old inverse times the old translation, so it has to be
    // computed before the matrices are exchanged. A scale of 2 with translation 6 becomes a scale
    // of 0.5 with translation -3.
    MATRIX_VECTOR(tmp, m_inverse, m_translation);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            std::swap(m_matrix[r][c], m_inverse[r][c]);
    for (int i = 0; i < 3; ++i)
        m_translation[i] = -tmp[i];
    m_changed = true;
}

void MTransform::GET_ROTATION(MTransform& source)
{
    Copy3x3(m_matrix, source.m_matrix);
    Copy3x3(m_inverse, source.m_inverse);
    std::fill(m_translation, m_translation + 3, 0.0f);
    _RemoveScale();
    m_changed = source.m_changed;
}

MTransform operator*(MTransform const& A, MTransform const& B)
{
    MTransform result;
    result.PRODUCT(A, B);
    return result;
}

// The result applies B first and then A. The inverses are therefore multiplied in the opposite
// order, and B's translation passes through A's matrix before A's own is added.
void MTransform::PRODUCT(MTransform const& A, MTransform const& B)
{
    // Built in temporaries so that A or B may be this object.
    Matrix m, inv;
    float t[3];
    MATRIX_MATRIX(m, A.m_matrix, B.m_matrix);
    MATRIX_MATRIX(inv, B.m_inverse, A.m_inverse);
    MATRIX_VECTOR(t, A.m_matrix, B.m_translation);
    for (int i = 0; i < 3; ++i)
        t[i] += A.m_translation[i];
    Copy3x3(m_matrix, m);
    Copy3x3(m_inverse, inv);
    std::copy(t, t + 3, m_translation);
    m_changed = true;
}

// Appends t after the current transform: points go through the old mapping first, then through t.
void MTransform::_TRANSFORM(MTransform& t)
{
    const MTransform self = *this;
    PRODUCT(t, self);
}

// Solves T1 * this = T2 * T1, which expresses T2 in the coordinates that T1 starts from. With T1 a
// shift by 3 and T2 a scale by 2, the result is 2p + 3: applying T1 gives 2p + 6, the same as 2(p
// + 3). The results stay in local arrays until the end, so T1 or T2 may be this object.
void MTransform::T1THIS_FROM_T2T1(MTransform& T2, MTransform& T1)
{
    Matrix a, m, inv;
    MATRIX_MATRIX(a, T2.m_matrix, T1.m_matrix);
    MATRIX_MATRIX(m, T1.m_inverse, a);
    MATRIX_MATRIX(a, T2.m_inverse, T1.m_matrix);
    MATRIX_MATRIX(inv, T1.m_inverse, a);
    float v[3], t[3];
    MATRIX_VECTOR(v, T2.m_matrix, T1.m_translation);
    for (int i = 0; i < 3; ++i)
        v[i] = (v[i] + T2.m_translation[i]) - T1.m_translation[i];
    MATRIX_VECTOR(t, T1.m_inverse, v);
    Copy3x3(m_matrix, m);
    Copy3x3(m_inverse, inv);
    std::copy(t, t + 3, m_translation);
    m_changed = true;
}

// Keeps the matrix and replaces the translation so that the given point maps to itself.
void MTransform::CENTER(float cx, float cy, float cz)
{
    const float c[3] = {cx, cy, cz};
    _CentreTranslation(c, c);
    m_changed = true;
}

void MTransform::CENTER(float x, float y, float z, float X, float Y, float Z)
{
    const float source[3] = {x, y, z};
    const float target[3] = {X, Y, Z};
    _CentreTranslation(source, target);
    m_changed = true;
}

void MTransform::ANGLES(float& a, float& b, float& c)
{
    // The routine receives a scratch copy, so the stored matrix stays as it is whatever is done to
    // the argument.
    Matrix m;
    Copy3x3(m, m_matrix);
    ORIENTATIE(m, a, b, c);
}

void MTransform::INVERSE_ANGLES(float& a, float& b, float& c)
{
    Matrix m;
    Copy3x3(m, m_inverse);
    ORIENTATIE(m, a, b, c);
}

// Scales about a fixed centre, discarding the previous transform. With factor 2 and centre 5 the
// translation is -5, so 5 maps to 5. The factors must be nonzero because the inverse holds their
// reciprocals.
void MTransform::SCALE(float sx, float sy, float sz, float cx, float cy, float cz)
{
    _SetIdentity();
    m_matrix[0][0] = sx;
    m_matrix[1][1] = sy;
    m_matrix[2][2] = sz;
    m_inverse[0][0] = 1.0f / sx;
    m_inverse[1][1] = 1.0f / sy;
    m_inverse[2][2] = 1.0f / sz;
    m_translation[0] = (1.0f - sx) * cx;
    m_translation[1] = (1.0f - sy) * cy;
    m_translation[2] = (1.0f - sz) * cz;
    m_changed = true;
}

// Fits the first box into the second with one magnitude for both axes, the smaller of the two, and
// lines up the centres. The added 1 treats the corners as inclusive: 0..99 to 0..199 gives 200 /
// 100 = 2. If the other axis gives 1, both use 1, and x = 49.5 goes to 99.5.
void MTransform::KIJK_BOX(float x0, float y0, float x1, float y1, float X0, float Y0, float X1, float Y1)
{
    float sx = (X1 - X0 + 1.0f) / (x1 - x0 + 1.0f);
    float sy = (Y1 - Y0 + 1.0f) / (y1 - y0 + 1.0f);
    // Carries the magnitude over without the sign, so a mirrored axis stays mirrored.
    const auto withSign = [](float magnitude, float sign) { return sign < 0.0f ? -magnitude : magnitude; };
    if (std::fabs(sy) > std::fabs(sx))
        sy = withSign(std::fabs(sx), sy);
    else
        sx = withSign(std::fabs(sy), sx);
    const float sz = std::fabs(sx);
    _SetIdentity();
    m_matrix[0][0] = sx;
    m_matrix[1][1] = sy;
    m_matrix[2][2] = sz;
    m_inverse[0][0] = 1.0f / sx;
    m_inverse[1][1] = 1.0f / sy;
    m_inverse[2][2] = 1.0f / sz;
    const float source[3] = {(x0 + x1) / 2.0f, (y0 + y1) / 2.0f, 0.0f};
    const float target[3] = {(X0 + X1) / 2.0f, (Y0 + Y1) / 2.0f, 0.0f};
    // Reads m_matrix, so the scale factors must be in place before this call.
    _CentreTranslation(source, target);
    m_changed = true;
}

void MTransform::SPIEGEL(long axis)
{
    if (axis < 0 || axis > 2)
        return;
    m_matrix[axis][axis] = -m_matrix[axis][axis];
    m_inverse[axis][axis] = -m_inverse[axis][axis];
    m_translation[axis] = -m_translation[axis];
    m_changed = true;
}

// The transpose serves as the inverse, which is right only for perpendicular unit rows; the values
// are not checked for that.
void MTransform::SET_ORTHONORMAL_TRANSFORM(float m00, float m01, float m02, float m10, float m11, float m12,
                                           float m20, float m21, float m22)
{
    const float values[3][3] = {{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}};
    Copy3x3(m_matrix, values);
    Transpose3x3(m_inverse, values);
    std::fill(m_translation, m_translation + 3, 0.0f);
}

void MTransform::TRANSLATE(float x, float y, float z)
{
    m_translation[0] = x;
    m_translation[1] = y;
    m_translation[2] = z;
}

void MTransform::TRANSLATE(double x, double y, double z)
{
    TRANSLATE(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void MTransform::ADD_TRANSLATE(float x, float y, float z)
{
    m_translation[0] += x;
    m_translation[1] += y;
    m_translation[2] += z;
}

void MTransform::TransformBoundingBox(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin,
                                      float& zmax)
{
    // The parameters are both input and output, so the ranges are copied before being overwritten.
    const float xs[2] = {xmin, xmax};
    const float ys[2] = {ymin, ymax};
    const float zs[2] = {zmin, zmax};
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    // Transforms the eight corners and takes their extremes, since a rotation or mirroring can
    // make any corner the outermost. A mirrored x range 1..3 comes back as -3..-1. After a
    // rotation the new box encloses the old one but may be larger.
    for (float x : xs)
        for (float y : ys)
            for (float z : zs)
            {
                const float p[3] = {x, y, z};
                float q[3];
                MATRIX_VECTOR(q, m_matrix, p);
                for (int i = 0; i < 3; ++i)
                {
                    q[i] += m_translation[i];
                    lo[i] = std::min(lo[i], q[i]);
                    hi[i] = std::max(hi[i], q[i]);
                }
            }
    xmin = lo[0];
    xmax = hi[0];
    ymin = lo[1];
    ymax = hi[1];
    zmin = lo[2];
    zmax = hi[2];
}

void MTransform::_SetIdentity()
{
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            m_matrix[r][c] = m_inverse[r][c] = r == c ? 1.0f : 0.0f;
        m_translation[r] = 0.0f;
    }
}

// Divides each row by its length and multiplies the matching column of the inverse by it, so the
// two still cancel. A row (0, 2, 0) becomes (0, 1, 0), and its inverse column (0, 0.5, 0) becomes
// (0, 1, 0). Rows must not have zero length.
void MTransform::_RemoveScale()
{
    for (int r = 0; r < 3; ++r)
    {
        const float s = std::sqrt(m_matrix[r][0] * m_matrix[r][0] + m_matrix[r][1] * m_matrix[r][1] +
                                  m_matrix[r][2] * m_matrix[r][2]);
        for (int c = 0; c < 3; ++c)
        {
            m_matrix[r][c] /= s;
            m_inverse[c][r] *= s;
        }
    }
}

// Overwrites the translation so that source lands on target under the current matrix. With a scale
// of 2, source 3 and target 10 it becomes 10 - 6 = 4. The stored inverse needs no update, as it
// holds no translation.
void MTransform::_CentreTranslation(float const source[3], float const target[3])
{
    float image[3];
    MATRIX_VECTOR(image, m_matrix, source);
    for (int i = 0; i < 3; ++i)
        m_translation[i] = target[i] - image[i];
}

void MTransformOrient::ORIENTATION(char* code)
{
    ORIENTATIE_FRONTAAL(m_matrix, code);
    // Taken from the matrix just filled in, so it must follow that call. A transpose is a true
    // inverse here only as long as the matrix is a pure rotation or mirroring.
    Transpose3x3(m_inverse, m_matrix);
    std::fill(m_translation, m_translation + 3, 0.0f);
}

void MTransformOrient::ORIENTATION(char* code, char* reference)
{
    ORIENTATIE_REL(m_matrix, code, reference);
    Transpose3x3(m_inverse, m_matrix);
    std::fill(m_translation, m_translation + 3, 0.0f);
}
