#pragma once

#include "math/mathcore/MMPoint2d.h"
#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTransformMatrix.h"

// An implicit surface in space with a (u, v) parameterisation: value 0 on the surface, negative inside.
class ISurfaceEquation3d
{
public:
    virtual ~ISurfaceEquation3d() = default;
    // The implicit value at the point.
    virtual double Evaluate3d(double x, double y, double z) const = 0;
    // The parameters (u, v) of the point.
    virtual MMPoint2d<double> FromXYZtoUV(double x, double y, double z) const = 0;
    // The point of the parameters.
    virtual MMPoint3d<double> FromUVtoXYZ(double u, double v) const = 0;
    // The length of one unit of u along the curve (about).
    virtual double GetCurveScale() const = 0;
    virtual double GetMinParameter() const = 0;
    virtual double GetMaxParameter() const = 0;
    // Swaps inside and outside.
    virtual void Invert() = 0;
};

// A planar curve given by a parameter and by an implicit equation in its plane, placed in space by a
// transformation from local coordinates (x, y in the plane, z along its normal). As a surface it is the
// curve swept along the local z axis: u runs along the curve and v is the local z.
class M2dCurveEq : public ISurfaceEquation3d
{
public:
    // The point of the curve at t in local coordinates.
    virtual MMPoint2d<double> Evaluate1d(double t) const = 0;
    // The implicit value at a local point.
    virtual double Evaluate2d(double x, double y) const = 0;
    virtual MMPoint2d<double> NormalDirection2d(double t) const = 0;
    virtual MMPoint2d<double> TangentDirection2d(double t) const = 0;

    // Evaluate2d of the point taken into local coordinates (local z is ignored).
    double Evaluate3d(double x, double y, double z) const override;
    // (Evaluate1d(u), v) placed in space.
    MMPoint3d<double> FromUVtoXYZ(double u, double v) const override;
    // 1.
    double GetCurveScale() const override;

    void SetPlacement(MMTransformMatrix const& placement) { _placement = placement; }
    MMTransformMatrix const& GetPlacement() const { return _placement; }

protected:
    // The point in local coordinates.
    MMPoint3d<double> _ToLocal(double x, double y, double z) const;

    MMTransformMatrix _placement;
};

// An ellipse with centre c, radius a along the unit axis e1 and b along e2 = e1 turned by +90 degrees:
// E(t) = c + a cos t e1 + b sin t e2. The orientation sign s (+1 at construction) makes the implicit
// value negative inside for s = +1. Starts as the unit circle about the origin with identity placement.
class M2dEllipseEq : public M2dCurveEq
{
public:
    M2dEllipseEq() = default;

    // Stores centre, radii (a, b) and the axis (normalised; a zero axis stays zero); the curve scale
    // becomes Ramanujan's perimeter approximation divided by 2 pi. The sign stays.
    void Set(MMPoint2d<double> const& centre, MMPoint2d<double> const& radii, MMPoint2d<double> const& axis);
    void Get(MMPoint2d<double>& centre, MMPoint2d<double>& radii, MMPoint2d<double>& axis) const;

    MMPoint2d<double> Evaluate1d(double t) const override;
    // s (-a sin t e1 + b cos t e2), not normalised.
    MMPoint2d<double> TangentDirection2d(double t) const override;
    // The tangent turned by -90 degrees, not normalised.
    MMPoint2d<double> NormalDirection2d(double t) const override;
    // s (((d . e1) / a)^2 + ((d . e2) / b)^2 - 1) with d = (x, y) - c.
    double Evaluate2d(double x, double y) const override;
    // u = atan2(a (d . e2), b (d . e1)) in (-pi, pi], v = local z.
    MMPoint2d<double> FromXYZtoUV(double x, double y, double z) const override;
    double GetCurveScale() const override;
    double GetMinParameter() const override;
    double GetMaxParameter() const override;
    void Invert() override;
    double GetSign() const { return _sign; }

protected:
    MMPoint2d<double> _E2() const { return MMPoint2d<double>(-_axis.y, _axis.x); }
    // The ellipse's tangent before the sign.
    MMPoint2d<double> _RawTangent(double t) const;

    MMPoint2d<double> _centre{0.0, 0.0};
    double _a = 1.0;
    double _b = 1.0;
    MMPoint2d<double> _axis{1.0, 0.0};
    double _scale = 1.0;
    double _sign = 1.0;
};
