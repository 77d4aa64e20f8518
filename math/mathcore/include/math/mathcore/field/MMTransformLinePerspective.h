#pragma once

#include "math/mathcore/MMTransform.h"

// The parameters of a line perspective: the x interval and the y interval on the plane z = _Z0, and
// the depth interval.
struct MMTransformLinePerspectiveData
{
    double _X0 = -1.0;
    double _X1 = 1.0;
    double _Y0 = -1.0;
    double _Y1 = 1.0;
    double _Z0 = 1.0;
    double _Z1 = 2.0;
};

// Maps the wedge that two points span as seen from the origin (the eye) onto the cube from -1 to 1: the
// ray through (_X0, ., _Z0) goes to x = -1, the ray through (_X1, ., _Z0) to +1, y from _Y0 to _Y1 and
// z from _Z0 to _Z1 to -1 ... +1. A direction maps to the image of the point minus the image of the
// origin (whose forward x, 0 / 0, counts as 0). It has no matrix and no inverse transform of its own.
class MMTransformLinePerspective : public MMTransform, public MMTransformLinePerspectiveData
{
public:
    MMTransformLinePerspective() = default;
    MMTransformLinePerspective(MMTransformLinePerspective const&) = default;
    MMTransformLinePerspective& operator=(MMTransformLinePerspective const&) = default;

    // Sets the wedge of a and b (projected from the origin onto z = z0), the depth z0 ... z1 and the
    // height from a.y up. Throws MMTransformException(InvalidLinePerspective) when a.z or b.z is 0
    // (nothing is stored then) and when the x, y or z interval or z0 itself is below 2.220446049250313e-15
    // (the new values stay stored).
    void MakeTransformation(MMPoint3d<double> a, MMPoint3d<double> b, double z0, double z1, double height);

    MMTransformLinePerspective* Clone() const override;
    // False: no single matrix.
    bool ConvertToFloat16(float* matrix16) const override;
    // False, nothing changes.
    bool Invert() override;
    // False.
    bool IsIdentity() const override;

protected:
    bool _Transform(MMPoint3d<double>& out, MMPoint3d<double> const& in, bool direction) const override;
    bool _InverseTransform(MMPoint3d<double>& out, MMPoint3d<double> const& in,
                           bool direction) const override;

private:
    MMPoint3d<double> _Forward(MMPoint3d<double> const& p) const;
    MMPoint3d<double> _Backward(MMPoint3d<double> const& p) const;
};
