#pragma once

#include "math/mathcore/MMTransformMatrix.h"

// The older affine transformation in single precision: a point p maps to M p + T, and the inverse of M
// is kept beside it so that inversion and composition need no general matrix inversion. A changed flag
// tells a holder the transform has changed: construction and the operations documented as "sets" raise
// it; only VERANDERD(false) or copying a transform whose flag is clear lowers it. Angles are in degrees
// with M = Rx(a) Ry(b) Rz(c), except ROTATION_AROUND_AXIS (radians). A value type without shared state.
class MTransform
{
public:
    bool m_changed = true;  // the changed flag
    float m_matrix[3][3];   // M, row-major
    float m_inverse[3][3];  // M^-1, row-major
    float m_translation[3]; // T

    // The identity (sets).
    MTransform();
    MTransform(MTransform const&) = default;
    MTransform& operator=(MTransform const&) = default;
    // Mode 1: the inverse of source; 2: M and M^-1 of source with T = 0; 3: as 2 with the scale removed
    // row by row; any other mode: the identity (sets).
    MTransform(MTransform& source, unsigned char mode);
    // From a 4x4 matrix: M and T from its upper three rows, M^-1 from its inverse; a matrix without an
    // inverse gives M^-1 = 0 (sets).
    explicit MTransform(MMTransformMatrix const& matrix);
    MTransform& operator=(MMTransformMatrix const& matrix);
    // The 4x4 matrix of M and T (M^-1 is not used).
    operator MMTransformMatrix() const;

    // Resets to the identity (sets).
    void IDENTITY();
    bool VERANDERD() const { return m_changed; }
    void VERANDERD(bool changed) { m_changed = changed; }

    // Replaces the transform by its inverse (sets).
    void INVERT();
    // M and M^-1 of source with T = 0 and the scale removed row by row; the flag is copied from source.
    void GET_ROTATION(MTransform& source);
    // this <- A after B: M = A.M B.M, M^-1 = B.M^-1 A.M^-1, T = A.M B.T + A.T (sets). A or B may be this.
    void PRODUCT(MTransform const& A, MTransform const& B);
    // this <- t after this (sets).
    void _TRANSFORM(MTransform& t);
    // this <- T1^-1 after T2 after T1: the X with T1 X = T2 T1 (sets). T1 or T2 may be this.
    void T1THIS_FROM_T2T1(MTransform& T2, MTransform& T1);

    // Rotation by the angle triple about the centre (sets).
    void ROTATION(float a, float b, float c, float cx, float cy, float cz);
    // Rotates the transformed result: M <- R M, M^-1 <- M^-1 R^-1, T <- R T with R the triple's rotation
    // (sets).
    void ROTATE(float a, float b, float c);
    // The same with the rotation about one axis; an axis outside 0..2 changes nothing.
    void ROTEER_ENKEL(long axis, float angle);
    // T <- C - M C: the current linear part acts about C (sets).
    void CENTER(float cx, float cy, float cz);
    // T <- (X, Y, Z) - M (x, y, z): the point (x, y, z) is carried to (X, Y, Z) (sets).
    void CENTER(float x, float y, float z, float X, float Y, float Z);
    // Rotation about C carrying direction u onto v, about u x v, or about a normal of u when they are
    // parallel (sets). A zero u or v changes nothing, the flag included.
    void ROTATION_IN_PLANE(double ux, double uy, double uz, double vx, double vy, double vz, float cx,
                           float cy, float cz);
    void ROTATION_IN_PLANE(float ux, float uy, float uz, float vx, float vy, float vz, float cx, float cy,
                           float cz);
    // ROTATION_IN_PLANE from the three floats at `from` to the three at `to`, centre 0.
    void ROTATION(const float* from, const float* to);
    // A unit vector perpendicular to (x, y, z).
    void GetNormalToVector(double& nx, double& ny, double& nz, double x, double y, double z) const;
    // Rotation about C carrying u onto v, about the given normal when u and v are parallel (sets). A zero
    // u or v changes nothing.
    void ROTATION_IN_PLANE_WITH_NORMAL(double ux, double uy, double uz, double vx, double vy, double vz,
                                       double nx, double ny, double nz, float cx, float cy, float cz);
    void ROTATION_IN_PLANE_WITH_NORMAL(float ux, float uy, float uz, float vx, float vy, float vz, float nx,
                                       float ny, float nz, float cx, float cy, float cz);
    // Rotation by angle (radians) about the axis through C (sets); a zero axis changes nothing.
    void ROTATION_AROUND_AXIS(double ax, double ay, double az, double angle, float cx, float cy, float cz);
    // ROTATION_IN_PLANE from p - o to (0, 0, 1) about 0, then T <- o (also when p = o).
    void MakeNewZAxis(const float& ox, const float& oy, const float& oz, const float& px, const float& py,
                      const float& pz);
    // The angle triple of M.
    void ANGLES(float& a, float& b, float& c);
    // The angle triple of M^-1.
    void INVERSE_ANGLES(float& a, float& b, float& c);

    // Scale by (sx, sy, sz) about C (sets); the factors must not be 0.
    void SCALE(float sx, float sy, float sz, float cx, float cy, float cz);
    // Fits the pixel rectangle (x0, y0)-(x1, y1) into (X0, Y0)-(X1, Y1) with one scale magnitude, centre
    // onto centre (sets); the source extents must not be -1.
    void KIJK_BOX(float x0, float y0, float x1, float y1, float X0, float Y0, float X1, float Y1);
    // Negates M[axis][axis], M^-1[axis][axis] and T[axis] (sets); an axis outside 0..2 changes nothing.
    void SPIEGEL(long axis);
    // M = the nine values row by row, M^-1 = its transpose, T = 0 (flag unchanged).
    void SET_ORTHONORMAL_TRANSFORM(float m00, float m01, float m02, float m10, float m11, float m12,
                                   float m20, float m21, float m22);
    // T <- (x, y, z) (flag unchanged).
    void TRANSLATE(float x, float y, float z);
    void TRANSLATE(double x, double y, double z);
    // T <- T + (x, y, z) (flag unchanged).
    void ADD_TRANSLATE(float x, float y, float z);
    // Replaces the box by the box of its eight transformed corners.
    void TransformBoundingBox(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax);

private:
    void _SetIdentity();
    void _RemoveScale();
    void _CentreTranslation(float const source[3], float const target[3]);
};

// A after B (B applied first) (the result's flag is set).
MTransform operator*(MTransform const& A, MTransform const& B);

// A legacy transform that can be set from a three-letter orientation code.
class MTransformOrient : public MTransform
{
public:
    // M <- the frontal orientation matrix of the code, M^-1 <- its transpose, T <- 0 (flag unchanged).
    void ORIENTATION(char* code);
    // The same relative to the reference code.
    void ORIENTATION(char* code, char* reference);
};
