#pragma once

#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTransformMatrix.h"

// A solid paraboloid of revolution: with d the offset from the apex in a frame whose z runs along the
// axis, it holds the points with d.z < h and k d.z >= d.x^2 + d.y^2.
class MParaboloid
{
public:
    // Opening factor k and height limit h; apex at the origin, axis +z.
    explicit MParaboloid(double k = 1.0, double h = 1.7976931348623157e308) : _k(k), _h(h) {}

    void SetOpening(double k) { _k = k; }
    void SetHeight(double h) { _h = h; }
    // Stores the apex and the normalised axis (a zero axis stays zero) and the rotation that turns the
    // axis onto +z (none for an axis of exactly +z or -z).
    void SetTopAndAxis(MMPoint3d<double> const& apex, MMPoint3d<double> const& axis);
    MMPoint3d<double> GetAxis() const { return _axis; }
    MMPoint3d<double> GetApex() const { return _apex; }
    bool Contains(MMPoint3d<double> const& point) const;

private:
    double _k;
    double _h;
    MMPoint3d<double> _apex;
    MMPoint3d<double> _axis{0.0, 0.0, 1.0};
    MMTransformMatrix _rotation;
    bool _axisPlusZ = true;
    bool _axisMinusZ = false;
};
