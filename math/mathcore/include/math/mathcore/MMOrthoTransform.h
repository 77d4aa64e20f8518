#pragma once

#include "math/mathcore/MMPoint3d.h"

// A rigid transformation in double precision: a point p maps to R p + T. There is no stored inverse and
// no homogeneous row; nothing enforces that R is orthonormal (Verify tests it).
class MMOrthoTransform
{
public:
    // R, row by row.
    double m_rotation[3][3];
    // T.
    double m_translation[3];

    // R = identity, T = 0.
    MMOrthoTransform();
    MMOrthoTransform(MMOrthoTransform const& other);
    MMOrthoTransform& operator=(MMOrthoTransform const& other);
    virtual ~MMOrthoTransform();

    // T = origin and the rows of R are x, y and z in this order, so that for unit axes R p gives the
    // components of p along them.
    void MakeTransformation(MMPoint3d<double> origin, MMPoint3d<double> x, MMPoint3d<double> y,
                            MMPoint3d<double> z);
    // Right-handed rotation by angle (radians) about the line through centre along axis. With normalise
    // the axis is divided by its overflow-safe length first; a zero axis then leaves the transform
    // unchanged. Without normalise the axis is used as given.
    void MakeRotation(MMPoint3d<double> const& centre, MMPoint3d<double> const& axis, double const& angle,
                      bool const& normalise);
    // T = centre - R centre: the current rotation now acts about centre.
    void SetRotationCenter(MMPoint3d<double> centre);
    // T = t.
    void SetTranslation(MMPoint3d<double> t);
    // T = T + v: the shift acts after the transform; R unchanged.
    void Translate(MMPoint3d<double> v);
    // this <- other after this: T <- other.R T + other.T, then R <- other.R R.
    void Concatenate(MMOrthoTransform const& other);
    // True when the rows of R are orthonormal within 5000 * 2^-52 (reflections pass).
    bool Verify() const;

    // R and T <- those of other.
    virtual void Copy(MMOrthoTransform const& other);
    // Reads a 3x4 matrix row by row: R row i = e[4i..4i+2], T[i] = e[4i+3]; e holds 12 values.
    virtual void SetFrom12Elements(double const* e);
};
