/*
 * Restricts an ellipse to the angles _t0 to _t1 and continues it beyond both ends along straight
 * tangent lines. SetAngles caches the unit end tangents, the end radii and the dividing angle, so
 * the ellipse must be in place before it runs. Queries by parameter compare t with the two ends,
 * while queries by point first ask _Classify which of the three pieces applies.
 */
#include "math/mathcore/MArcEllipseEquation2d.h"

#include <algorithm>
#include <cmath>

void MArcEllipseEquation2d::SetAngles(double t0, double t1)
{
    _t0 = t0;
    _t1 = t1;
    _startTangent = M2dEllipseEq::TangentDirection2d(t0);
    _startTangent.Normalise();
    _endTangent = M2dEllipseEq::TangentDirection2d(t1);
    _endTangent.Normalise();
    _r0 = (_centre - M2dEllipseEq::Evaluate1d(t0)).LengthPrecise();
    _r1 = (_centre - M2dEllipseEq::Evaluate1d(t1)).LengthPrecise();
    double const q = _r0 / _r1;
    // Splits the gap opposite the arc between the two ends, weighted by their radii. With equal
    // radii, angles 0 and pi/2 give pi/4 + pi, the middle of the gap.
    _dividing = t1 / (q + 1.0) + t0 * q / (q + 1.0) + M_PI;
}

double MArcEllipseEquation2d::GetMinParameter() const
{
    return _t0;
}

double MArcEllipseEquation2d::GetMaxParameter() const
{
    return _t1;
}

MMPoint2d<double> MArcEllipseEquation2d::Evaluate1d(double t) const
{
    if (t < _t0)
        return M2dEllipseEq::Evaluate1d(_t0) + _startTangent * ((t - _t0) * _scale);
    // _scale converts parameter to length: at _scale 2, t = _t1 + 0.5 lies one unit past the end
    // point.
    if (t > _t1)
        return M2dEllipseEq::Evaluate1d(_t1) + _endTangent * ((t - _t1) * _scale);
    return M2dEllipseEq::Evaluate1d(t);
}

MMPoint2d<double> MArcEllipseEquation2d::TangentDirection2d(double t) const
{
    // std::clamp requires its lower bound not to exceed the upper, hence the min and max.
    return M2dEllipseEq::TangentDirection2d(std::clamp(t, std::min(_t0, _t1), std::max(_t0, _t1)));
}

MMPoint2d<double> MArcEllipseEquation2d::NormalDirection2d(double t) const
{
    if (t < _t0)
        return (M2dEllipseEq::Evaluate1d(_t0) - _centre) * _sign;
    if (t > _t1)
        return (M2dEllipseEq::Evaluate1d(_t1) - _centre) * _sign;
    return M2dEllipseEq::NormalDirection2d(t);
}

MArcEllipseEquation2d::Side MArcEllipseEquation2d::_Classify(double x, double y) const
{
    MMPoint2d<double> const d = MMPoint2d<double>(x, y) - _centre;
    double const lengths = _axis.LengthPrecise() * d.LengthPrecise();
    // At the centre the angle is undefined and becomes pi/2; the clamp keeps rounding from pushing
    // acos outside its domain.
    double const cosine = lengths < 3.140185e-16 ? 0.0 : std::clamp(d.Dot(_axis) / lengths, -1.0, 1.0);
    double theta = std::acos(cosine);
    // acos covers only 0 to pi, so points clockwise of the axis are mirrored: axis (1, 0) and d
    // (0, -1) give 3 pi/2.
    if (d.y * _axis.x < d.x * _axis.y)
        theta = 2.0 * M_PI - theta;
    if (_t0 <= theta && theta <= _t1)
        return Side::Arc;
    if (_t1 < theta && theta < _dividing)
        return Side::End;
    return Side::Start;
}

double MArcEllipseEquation2d::Evaluate2d(double x, double y) const
{
    switch (_Classify(x, y))
    {
    case Side::Arc:
        return M2dEllipseEq::Evaluate2d(x, y);
    case Side::End:
    {
        MMPoint2d<double> const e = M2dEllipseEq::Evaluate1d(_t1);
        // The cross product with the unit tangent is the signed distance from the tangent line,
        // here in units of the end radius.
        return ((x - e.x) * _endTangent.y - (y - e.y) * _endTangent.x) / _r1;
    }
    case Side::Start:
    default:
    {
        MMPoint2d<double> const e = M2dEllipseEq::Evaluate1d(_t0);
        return ((x - e.x) * _startTangent.y - (y - e.y) * _startTangent.x) / _r0;
    }
    }
}

MMPoint2d<double> MArcEllipseEquation2d::FromXYZtoUV(double x, double y, double z) const
{
    MMPoint3d<double> const local = _ToLocal(x, y, z);
    MMPoint2d<double> const p(local.x, local.y);
    double const scale = _scale != 0.0 ? _scale : 1.0;
    switch (_Classify(p.x, p.y))
    {
    case Side::Arc:
    {
        double u = M2dEllipseEq::FromXYZtoUV(x, y, z).x;
        // Brings the angle into the arc's own turn: -pi/2 on an arc from pi to 2 pi becomes 3
        // pi/2.
        if (u < _t0 && u + 2.0 * M_PI <= _t1)
            u += 2.0 * M_PI;
        return MMPoint2d<double>(u, local.z);
    }
    case Side::End:
        // Inverts the straight extension of Evaluate1d by projecting onto the unit tangent and
        // dividing by the scale.
        return MMPoint2d<double>(_t1 + (p - M2dEllipseEq::Evaluate1d(_t1)).Dot(_endTangent) / scale, local.z);
    case Side::Start:
    default:
        return MMPoint2d<double>(_t0 + (p - M2dEllipseEq::Evaluate1d(_t0)).Dot(_startTangent) / scale, local.z);
    }
}
