#pragma once

#include "math/mathcore/M2dEllipseEq.h"

// The arc of an ellipse between the parameters t0 and t1, continued beyond its ends along straight lines
// tangent at the ends (parameters measured in units of the curve scale there). A point of the plane
// belongs to the arc, its end side or its start side by its angle about the centre.
class MArcEllipseEquation2d : public M2dEllipseEq
{
public:
    MArcEllipseEquation2d() = default;

    // Stores the angles and derives the unit end tangents, the distances of the end points from the
    // centre and the dividing angle between the end side and the start side.
    void SetAngles(double t0, double t1);

    MMPoint2d<double> Evaluate1d(double t) const override;
    // The ellipse's tangent at t clamped into [t0, t1].
    MMPoint2d<double> TangentDirection2d(double t) const override;
    // The ellipse's normal within the arc, s (E(end) - c) beyond an end.
    MMPoint2d<double> NormalDirection2d(double t) const override;
    // The ellipse's value within the arc's angles, else the signed distance to the end's tangent line
    // divided by the end's distance from the centre.
    double Evaluate2d(double x, double y) const override;
    // Within the arc's angles the ellipse's u (moved by 2 pi into [t0, t1] when that brings it there);
    // beyond an end, the end parameter plus the distance along the end's tangent line in units of the
    // curve scale.
    MMPoint2d<double> FromXYZtoUV(double x, double y, double z) const override;
    double GetMinParameter() const override;
    double GetMaxParameter() const override;
    double GetDividingAngle() const { return _dividing; }

private:
    enum class Side
    {
        Arc,
        End,
        Start
    };
    Side _Classify(double x, double y) const;

    double _t0 = 0.0;
    double _t1 = 0.0;
    double _dividing = 0.0;
    double _r0 = 0.0;
    double _r1 = 0.0;
    MMPoint2d<double> _startTangent;
    MMPoint2d<double> _endTangent;
};
