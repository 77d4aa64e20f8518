#pragma once

#include "math/mathcore/M3dCurve.h"
#include "math/mathcore/NurbsRecords.h"

#include <cstdint>

// A NURBS curve kept in a curve record and handled by the NURBS routines. The first fit sets the order
// (3 by default) and the control-point count (the number of points); later fits keep them. A curve
// without arrays evaluates to the origin and has no samples.
class M3dCurveNurbs : public M3dCurve
{
public:
    M3dCurveNurbs() = default;
    // Copies the base and the default order; with the source's arrays also its order, count, knots and
    // control points.
    M3dCurveNurbs(M3dCurveNurbs const& other);
    // Only when the source has arrays: its order, count, knots and control points replace this curve's
    // (closed flag, range and default order stay).
    M3dCurveNurbs& operator=(M3dCurveNurbs const& other);
    ~M3dCurveNurbs() override;

    void _Copy(M3dCurveNurbs const& other);
    // Releases the arrays.
    void _DeleteNURBSCurv();
    // Sets order and count unless already set, (re)allocates order + count knots and count control points
    // and copies the range into the record; returns the control points.
    Nurbs::Point4D* _InitNURBSCurv(unsigned count);
    Nurbs::Point4D* InitNURBSCurv() { return _InitNURBSCurv(0); }
    double* AccessKnots() { return _allocated ? _curve.knots : nullptr; }
    Nurbs::Point4D* AccessControlPoints() { return _allocated ? _curve.ctrl : nullptr; }
    Nurbs::NURBSCurv const& GetRecord() const { return _curve; }
    // i = the first index below the control-point count whose knot is not below t; true when that knot
    // is greater than t.
    bool BeforeKnot(unsigned& i, double t) const;

    int EvaluatePosition(MMPoint3d<double>& position, double t) const override;
    int EvaluateSpeed(MMPoint3d<double>& position, MMPoint3d<double>& first, double t) const override;
    // The second derivative is the true one for order 3.
    int EvaluateAcceleration(MMPoint3d<double>& position, MMPoint3d<double>& first, MMPoint3d<double>& second,
                             double t) const override;

protected:
    // Thirds of every knot span from the range start, then the range end.
    void _SegmentMinimal(std::vector<double>& parameters) const override;
    // Uniform parameters, open (clamped) or closed (periodic) knots, work space 0x200000.
    bool _Fit(std::vector<MMPoint3d<double>> const& points) override;

private:
    void _Allocate(std::int64_t knots, std::int64_t points);
    int _Evaluate(int d, MMPoint3d<double>* out, double t) const;

    int _defaultOrder = 3;
    Nurbs::NURBSCurv _curve{0, 0, nullptr, 0.0, 0.0, nullptr};
    bool _allocated = false;
    bool _countSet = false;
    bool _orderSet = false;
    std::int64_t _knotCapacity = 0;
    std::int64_t _pointCapacity = 0;
};
