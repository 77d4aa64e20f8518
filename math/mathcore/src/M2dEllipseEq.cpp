/*
 * Evaluates plane curves placed in space, with the ellipse as a concrete case. Local x and y carry
 * the curve and local z is the free coordinate v, so the 3D queries go through the placement first
 * and then use the 2D formulas. _sign reverses the tangent, the normal and the implicit value
 * together but leaves the points of Evaluate1d where they are.
 */
#include "math/mathcore/M2dEllipseEq.h"

#include <cmath>

MMPoint3d<double> M2dCurveEq::_ToLocal(double x, double y, double z) const
{
    MMPoint3d<double> local;
    _placement.InverseTransform(local, MMPoint3d<double>(x, y, z), false);
    return local;
}

double M2dCurveEq::Evaluate3d(double x, double y, double z) const
{
    MMPoint3d<double> const local = _ToLocal(x, y, z);
    return Evaluate2d(local.x, local.y);
}

MMPoint3d<double> M2dCurveEq::FromUVtoXYZ(double u, double v) const
{
    MMPoint2d<double> const p = Evaluate1d(u);
    MMPoint3d<double> out;
    _placement.Transform(out, MMPoint3d<double>(p.x, p.y, v), false);
    return out;
}

double M2dCurveEq::GetCurveScale() const
{
    return 1.0;
}

void M2dEllipseEq::Set(MMPoint2d<double> const& centre, MMPoint2d<double> const& radii, MMPoint2d<double> const& axis)
{
    _centre = centre;
    _a = radii.x;
    _b = radii.y;
    _axis = axis;
    _axis.Normalise();
    double const a = _a, b = _b;
    // Ramanujan's approximation of the perimeter divided by 2 pi, which is a mean radius: a = b =
    // 2 gives (12 - 8) / 2 = 2.
    _scale = M_PI * (3.0 * (a + b) - std::sqrt((3.0 * a + b) * (a + 3.0 * b))) / (2.0 * M_PI);
}

void M2dEllipseEq::Get(MMPoint2d<double>& centre, MMPoint2d<double>& radii, MMPoint2d<double>& axis) const
{
    centre = _centre;
    radii = MMPoint2d<double>(_a, _b);
    axis = _axis;
}

MMPoint2d<double> M2dEllipseEq::Evaluate1d(double t) const
{
    return _centre + _axis * (_a * std::cos(t)) + _E2() * (_b * std::sin(t));
}

MMPoint2d<double> M2dEllipseEq::_RawTangent(double t) const
{
    return _axis * (-_a * std::sin(t)) + _E2() * (_b * std::cos(t));
}

MMPoint2d<double> M2dEllipseEq::TangentDirection2d(double t) const
{
    return _RawTangent(t) * _sign;
}

MMPoint2d<double> M2dEllipseEq::NormalDirection2d(double t) const
{
    MMPoint2d<double> const v = _RawTangent(t);
    return MMPoint2d<double>(v.y, -v.x) * _sign;
}

double M2dEllipseEq::Evaluate2d(double x, double y) const
{
    MMPoint2d<double> const d = MMPoint2d<double>(x, y) - _centre;
    double const p = d.Dot(_axis) / _a, q = d.Dot(_E2()) / _b;
    // An algebraic value, not a distance: with _sign at 1 it is -1 at the centre, 0 on the ellipse
    // and 3 at twice the radius along an axis.
    return _sign * (p * p + q * q - 1.0);
}

MMPoint2d<double> M2dEllipseEq::FromXYZtoUV(double x, double y, double z) const
{
    MMPoint3d<double> const local = _ToLocal(x, y, z);
    MMPoint2d<double> const d = MMPoint2d<double>(local.x, local.y) - _centre;
    // Weighting by the opposite radius recovers the parameter of Evaluate1d rather than the polar
    // angle. atan2 answers in -pi..pi, so the point at t = 3 pi / 2 comes back as -pi / 2, which
    // evaluates to the same point.
    return MMPoint2d<double>(std::atan2(_a * d.Dot(_E2()), _b * d.Dot(_axis)), local.z);
}

double M2dEllipseEq::GetCurveScale() const
{
    return _scale;
}

double M2dEllipseEq::GetMinParameter() const
{
    return 0.0;
}

double M2dEllipseEq::GetMaxParameter() const
{
    return 6.283185307179586;
}

void M2dEllipseEq::Invert()
{
    _sign = -_sign;
}
