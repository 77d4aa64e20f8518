#pragma once

#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTransform.h"

#include <cstdint>

class MMOrthoTransform;

// The special form of a matrix, which fixes the rule its inverse is computed by. The values are stored.
enum class MMTransformMatrixClass : std::uint32_t
{
    Identity = 0,    // exactly the identity
    Translation = 1, // 3x3 part and row 3 within 10 epsilon of the identity; any translation
    General = 2,     // anything else (Gauss-Jordan inverse)
    OrthoNormal = 3, // orthonormal 3x3 part (rotation or reflection), affine; any translation
    OrthoGonal = 4,  // uniform scale times rotation, affine, no translation
    Scale1D = 5,     // exactly diag(s, s, s, 1)
    Scale3D = 6,     // exactly diag(a, b, c, 1)
};

// The state of a transform matrix: the matrix and its cached inverse, both row by row (element (r, c)
// at 4r + c, points are column vectors), and the flags that describe them.
class MMTransformMatrixData
{
protected:
    double _Matrix[16];
    // Meaningful only while _Inversible is true.
    double _Inverse[16];
    // Row 3 of _Matrix is not exactly (0, 0, 0, 1): transforms divide by the fourth coordinate.
    bool _Homogeneous;
    // _Inverse holds the inverse of _Matrix.
    bool _Inversible;
    // An MMTransformMatrixClass value describing _Matrix.
    std::uint32_t _Class;
};

// A 4x4 affine or projective transformation with its inverse kept alongside, so that inverse transforms
// cost no more than forward ones, and a class tag that picks the cheapest exact inverse rule. Row and
// column indices are 0..3 (other values are the caller's error). A trailing bool inverse selects the
// stored inverse instead of the matrix; a trailing bool direction treats a point as a direction
// (translation not applied). PreMultiply(b) applies b after this transformation, PostMultiply(b)
// before it.
class MMTransformMatrix : public MMTransform, public MMTransformMatrixData
{
public:
    // The identity, with the identity as inverse.
    MMTransformMatrix();
    MMTransformMatrix(MMTransformMatrix const& other);
    MMTransformMatrix& operator=(MMTransformMatrix const& other);
    ~MMTransformMatrix() override;

    // Back to the identity state; true.
    bool MakeIdentity();
    // Copies matrix, inverse, flags and class.
    void Copy(MMTransformMatrix const& other);
    // A heap copy owned by the caller.
    MMTransformMatrix* Clone() const override;

    // Set all 16 elements row by row, classify and compute the inverse; return whether it exists.
    bool MakeFromDouble16(double const* values);
    bool MakeFromFloat16(float const* values);
    // Set rows 0 to 2 row by row from 12 values, row 3 to (0, 0, 0, 1), classify and invert.
    bool MakeFromDouble12(double const* values);
    bool MakeFromFloat12(float const* values);
    // The 16 elements of the matrix row by row; always true.
    bool ConvertToDouble16(double* matrix16) const override;
    bool ConvertToFloat16(float* matrix16) const override;

    // One element of the matrix or of the stored inverse.
    double GetElement(unsigned short row, unsigned short column, bool inverse) const;
    // Raw write of one element; class, flags and the other array are not updated (call
    // VerifyAndSetClass and ComputeInverse afterwards).
    void SetElement(unsigned short row, unsigned short column, double value, bool inverse);
    // Raw reference to one element; same rule as SetElement.
    double& AccessElement(unsigned short row, unsigned short column, bool inverse);
    // (M[i][0], M[i][1], M[i][2]).
    void GetRow(MMPoint3d<float>& row, unsigned short i) const;
    void GetRow(MMPoint3d<double>& row, unsigned short i) const;
    // (M[0][i], M[1][i], M[2][i]).
    void GetColumn(MMPoint3d<float>& column, unsigned short i) const;
    void GetColumn(MMPoint3d<double>& column, unsigned short i) const;
    // The translation (M[0][3], M[1][3], M[2][3]).
    void GetTranslation(float* t3) const;
    void GetTranslation(double* t3) const;
    void GetTranslation(MMPoint3d<float>& t) const;
    void GetTranslation(MMPoint3d<double>& t) const;
    // Determinant of the upper-left 3x3 part.
    double Determinant() const;

    // M <- b M (b applied after this). The inverse becomes the product of the stored inverses; when
    // either factor has no valid inverse the product is marked not invertible.
    MMTransformMatrix& PreMultiply(MMTransformMatrix const& b);
    // M <- M b (b applied before this); inverse kept as for PreMultiply.
    MMTransformMatrix& PostMultiply(MMTransformMatrix const& b);
    // The same as PostMultiply(b).
    MMTransformMatrix& operator*=(MMTransformMatrix const& b);
    // The post-multiplication M <- M b itself; with keepClass true the class is not recomputed.
    void _Multiply(MMTransformMatrix const& b, bool keepClass);

    // Applies the translation x after the current transformation (pre-multiplication).
    void AddTranslation(MMPoint3d<double> const& x);
    void AddTranslation(MMPoint3d<float> const& x);
    void AddTranslation(float const* x3);
    void AddTranslation(double const* x3);
    // Replaces the translation of the matrix by x and reclassifies; the inverse follows.
    void FillInTranslation(MMPoint3d<double> const& x);
    void FillInTranslation(MMPoint3d<float> const& x);
    void FillInTranslation(float const* x3);
    void FillInTranslation(double const* x3);
    // Multiplies the translation by f (the inverse follows); the class is kept.
    void ScaleTranslation(double f);

    // Recomputes the inverse by the class's rule; returns and stores whether it exists.
    virtual bool ComputeInverse();
    // Turns the transformation into its inverse by exchanging matrix and inverse; false and no change
    // when no valid inverse is stored.
    bool Invert() override;
    // Transposes all 16 elements, reclassifies and recomputes the inverse (see IsInversible).
    virtual void Transpose();
    // Whether the stored inverse is valid.
    bool IsInversible() const;
    // Recomputes the homogeneous flag and the class from the matrix; the inverse is not touched.
    void VerifyAndSetClass();
    // Raw write and read of the homogeneous flag.
    void SetHomogeneous(bool homogeneous);
    bool IsHomogeneous() const;

    // Class predicates (read the class tag only).
    bool IsIdentity() const override;
    bool IsTranslation() const;
    bool IsOrthoNormal() const;
    bool IsOrthoGonal() const;
    bool IsScale1D() const;
    bool IsScale3D() const;
    // Whether the 3x3 part and the last row are exactly those of the identity, read from the elements: a
    // point only moves by the translation.
    bool IsExactTranslation() const;
    // M[0][0] for an identity or uniform scale; throws MMTransformException(NotAUniformScale) otherwise.
    double GetScale() const;

    // One coordinate of the forward (or, with the Inverse forms, stored inverse) image: row 0, 1 or 2
    // times (x, y, z) plus the translation unless direction. No division, no identity shortcut; the
    // inverse forms do not check IsInversible.
    double TransformX(double x, double y, double z, bool direction) const;
    double TransformY(double x, double y, double z, bool direction) const;
    double TransformZ(double x, double y, double z, bool direction) const;
    double InverseTransformX(double x, double y, double z, bool direction) const;
    double InverseTransformY(double x, double y, double z, bool direction) const;
    double InverseTransformZ(double x, double y, double z, bool direction) const;
    // True when M[2][2] > 0.
    bool Keeps2DOrientation() const;
    // True when all 16 elements differ from b's by less than 1.4901161193847656e-06; inverses, flags
    // and classes are not compared. Used by the equality of transforms.
    bool _Equal(MMTransformMatrix const& b) const;

    // Builders. Angles about the coordinate axes are in degrees, about an arbitrary axis in radians.
    // Unless stated, each ends by classifying and recomputing the inverse; a singular result is not an
    // error of the builder (IsInversible reports it).

    // Pure translation by t; true.
    bool MakeTranslation(MMPoint3d<double> const& t);
    // Columns 0..2 of the 3x3 part = the axes as given, column 3 = origin, row 3 = (0, 0, 0, 1); true.
    bool MakeTransformation(MMPoint3d<double> const& origin, MMPoint3d<double> const& xAxis,
                            MMPoint3d<double> const& yAxis, MMPoint3d<double> const& zAxis);
    // diag(s, s, s, 1); true.
    bool MakeScale1D(double s);
    // diag(a, b, c, 1); true.
    bool MakeScale3D(double a, double b, double c);
    bool MakeScale3D(MMPoint3d<double> const& abc);
    // Takes the 3x3 parts of the matrix and of its inverse from the caller (row by row), zero
    // translation, affine, marked invertible, then classifies. The inverse is trusted, not computed.
    void FillIn3x3(float const matrix[3][3], float const inverse[3][3]);
    // M <- Rz(z) Ry(y) Rx(x) M: points turn about x first, then y, then z; true.
    bool DoRotationXYZ(double x, double y, double z);
    // M <- Rx(x) Ry(y) Rz(z) M: points turn about z first, then y, then x; true.
    bool DoRotationZYX(double x, double y, double z);
    // The identity followed by the matching DoRotation; true.
    bool MakeRotationXYZ(double x, double y, double z);
    bool MakeRotationZYX(double x, double y, double z);
    // As above, with the rotation acting about centre; false only if transforming centre failed.
    bool MakeRotationXYZ(MMPoint3d<double> const& centre, double x, double y, double z);
    bool MakeRotationZYX(MMPoint3d<double> const& centre, double x, double y, double z);
    // Keeps the 3x3 part and sets the translation so that centre is a fixed point; false if
    // transforming centre failed.
    bool SetRotationCenter(MMPoint3d<double> const& centre);
    // Rotation by angle (radians) about the line through p along axis; false, matrix unchanged, for a
    // zero axis.
    bool MakeRotation(MMPoint3d<double> const& p, MMPoint3d<double> const& axis, double angle);
    // Copy of o reduced to its rotation: translation removed, rows of the 3x3 part made unit; the
    // inverse is adjusted to match and the class of o is kept. True.
    bool MakeRotation(MMTransformMatrix const& o);
    // Rotation about centre that turns direction a into direction b within their common plane
    // (a half turn about a fixed perpendicular when they are opposite). False, matrix unchanged, when a
    // or b is the zero vector.
    bool MakeRotationInPlane(MMPoint3d<double> a, MMPoint3d<double> b, MMPoint3d<double> const& centre);
    // The 3x3 part turns the direction p1 -> p2 into the x, y or z axis; the translation is p1. False,
    // matrix unchanged, when p1 equals p2.
    bool MakeNewXAxis(MMPoint3d<double> const& p1, MMPoint3d<double> const& p2);
    bool MakeNewYAxis(MMPoint3d<double> const& p1, MMPoint3d<double> const& p2);
    bool MakeNewZAxis(MMPoint3d<double> const& p1, MMPoint3d<double> const& p2);
    // The same with an arbitrary target direction.
    bool _MakeNewAxis(MMPoint3d<double> const& axis, MMPoint3d<double> const& p1,
                      MMPoint3d<double> const& p2);
    // Makes the 3x3 part orthonormal (columns normalised, column 1 made orthogonal to column 0,
    // column 2 their cross product) and recomputes the inverse as the transpose; the class is kept.
    // False when a column is shorter than 1.4901161193847656e-08.
    bool MakeOrthoNormal();
    // Orthographic projection of the box onto [-1, 1]^3 (y and z reversed); false, matrix unchanged,
    // for an empty extent.
    bool MakeOrthoGraphicProjection(double x0, double x1, double y0, double y1, double z0, double z1);
    // Perspective projection of the box seen from the eye height e on the z axis; false, matrix
    // unchanged, for an empty extent.
    bool MakePerspectiveProjection(double x0, double x1, double y0, double y1, double z0, double z1,
                                   double e);
    // Adds o's translation (rounded to float) and takes o's rotation rows as the 3x3 part; returns
    // whether the result is invertible.
    bool Make(MMOrthoTransform const& o);
    // The angles in degrees that MakeRotationXYZ (or MakeRotationZYX) would take to produce the
    // rotation part; y lies in [-90, 90], x and z in [-180, 180]; scale and translation are ignored.
    // Always true.
    bool GetRotationXYZ(double& x, double& y, double& z) const;
    bool GetRotationZYX(double& x, double& y, double& z) const;

protected:
    bool _Transform(MMPoint3d<double>& out, MMPoint3d<double> const& in, bool direction) const override;
    bool _InverseTransform(MMPoint3d<double>& out, MMPoint3d<double> const& in,
                           bool direction) const override;

    // Inverse rules by class; each returns whether the inverse exists.
    virtual bool _ComputeInverse();
    virtual bool _ComputeInverseGeneral();
    virtual bool _ComputeInverseIdentity();
    virtual bool _ComputeInverseTranslation();
    virtual bool _ComputeInverseOrthoNormal();
    virtual bool _ComputeInverseOrthoGonal();
    virtual bool _ComputeInverseScale1D();
    virtual bool _ComputeInverseScale3D();

private:
    bool _VerifyAndSetHomogeneous();
    bool _VerifyAndSetIdentity();
    bool _VerifyAndSetTranslation();
    bool _VerifyAndSetScale1D();
    bool _VerifyAndSetScale3D();
    bool _VerifyAndSetOrthoNormal();
    bool _VerifyAndSetOrthoGonal();
    void _SetGeneral();

    // M <- R_axis(angle) M on rows 0..2 (axis 0, 1, 2 for x, y, z; angle in degrees); no
    // classification, no inverse update.
    void _Rotate(unsigned short axis, double angleDegrees);
    // Classify, then recompute the inverse by the class's rule.
    void _ClassifyAndInvert();
    // column 3 = centre - R centre (centre taken as a direction), then classify and invert.
    bool _MoveAbout(MMPoint3d<double> const& centre);
    // Applies matrix rows (the matrix or the inverse) to in, with the homogeneous division.
    bool _Apply(double const* m, MMPoint3d<double>& out, MMPoint3d<double> const& in, bool direction) const;
};

// A copy of a post-multiplied by b: the transformation b then a.
MMTransformMatrix operator*(MMTransformMatrix const& a, MMTransformMatrix const& b);
