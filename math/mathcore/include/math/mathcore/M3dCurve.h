#pragma once

#include "math/mathcore/MMPoint3d.h"

#include <vector>

// An abstract parametric curve in space over the parameter range [start, end]. It fits itself to points,
// splits its range adaptively into pieces whose chords stay within a tolerance and projects points onto
// itself by a damped Newton iteration. Const operations may run on several threads at once.
class M3dCurve
{
public:
    // Open, range [0, 1].
    M3dCurve() = default;
    M3dCurve(M3dCurve const&) = default;
    M3dCurve& operator=(M3dCurve const&) = default;
    virtual ~M3dCurve() = default;

    // Stores the closed flag and fits; true means the fit failed.
    virtual bool Fit(std::vector<MMPoint3d<double>> const& points, bool closed);
    // Position, first and second derivative at t; 0.
    virtual int EvaluatePosition(MMPoint3d<double>& position, double t) const = 0;
    virtual int EvaluateSpeed(MMPoint3d<double>& position, MMPoint3d<double>& first, double t) const = 0;
    virtual int EvaluateAcceleration(MMPoint3d<double>& position, MMPoint3d<double>& first,
                                     MMPoint3d<double>& second, double t) const = 0;
    // Replaces the points by positions at the parameters of the parameter Segment (keep = false).
    virtual int Segment(std::vector<MMPoint3d<double>>& points, double tolerance) const;
    // Without keep appends the curve's minimal samples; then halves every pair of parameters whose
    // midpoint lies farther than tolerance from their chord (chords below 0.001 are never split) until
    // none does. Returns 0.
    virtual int Segment(std::vector<double>& parameters, double tolerance, bool keep) const;
    // The parameter of the point of the curve nearest p: 0 when a projection converged (t holds it),
    // 1 otherwise (t then holds the nearer candidate's last iterate, or with useStart the last iterate
    // from t).
    virtual int ProjectPoint(double& t, MMPoint3d<double> const& p, double tolerance, bool useStart) const;
    // True.
    virtual bool Sanity() const;

    // Points at the parameters.
    void ParametersToPoints(std::vector<MMPoint3d<double>>& points, std::vector<double> const& parameters) const;
    // Parameters of the points by ProjectPoint without a start.
    void PointsToParameters(std::vector<double>& parameters, std::vector<MMPoint3d<double>> const& points,
                            double tolerance) const;
    MMPoint3d<double> GetFirstPoint() const;
    MMPoint3d<double> GetLastPoint() const;
    // The Newton iteration from t (at most 30 steps); 0 converged, 1 not. distance is |C(t) - p| at the
    // last evaluated parameter.
    int _ProjectPoint(double& distance, double& t, MMPoint3d<double> const& p, double tolerance) const;
    // The parameters of the count minimal samples nearest p, nearest first (the range start where there
    // are fewer samples).
    void _GetClosePoint(double* out, MMPoint3d<double> const& p, unsigned count) const;
    // Distance from p to the curve at its projection (t receives the parameter).
    double Distance(MMPoint3d<double> const& p, double tolerance, double& t) const;
    double Distance(MMPoint3d<double> const& p, double tolerance) const;
    // On an open curve clamps t into the range and returns true; otherwise false, t unchanged.
    bool _ParameterRangeAdjust(double& t) const;

    bool IsClosed() const { return _closed; }
    double GetRangeStart() const { return _start; }
    double GetRangeEnd() const { return _end; }

protected:
    // Appends the curve's minimal samples (parameters in increasing order).
    virtual void _SegmentMinimal(std::vector<double>& parameters) const = 0;
    // Fits the curve to the points; true means failure.
    virtual bool _Fit(std::vector<MMPoint3d<double>> const& points) = 0;

    bool _closed = false;
    double _start = 0.0;
    double _end = 1.0;
};
