/*
 * Supplies the generic operations of a parametric curve on top of the evaluators, the fit and the
 * minimal segmentation that it calls: refining a parameter list into a polyline, and finding the
 * parameter closest to a point. Projection takes starting values from coarse samples and polishes
 * them with a damped Newton iteration. The int results are 0 for success and 1 for a projection
 * that did not converge.
 */
#include "math/mathcore/M3dCurve.h"

#include <cmath>
#include <limits>

namespace
{

using P3 = MMPoint3d<double>;

// |D . C'| / (|C'| |D|): the cosine between the distance vector and the tangent (NaN when one is zero).
double Cosine(P3 const& D, P3 const& C1)
{
    // A NaN compares false with the tolerance, so a vanishing tangent is not mistaken for a
    // perpendicular one.
    return std::fabs(D.Dot(C1)) / (C1.Length() * D.Length());
}

} // namespace

bool M3dCurve::Fit(std::vector<MMPoint3d<double>> const& points, bool closed)
{
    // Stored before the fit so that _Fit can already see whether the curve is closed.
    _closed = closed;
    return _Fit(points);
}

int M3dCurve::Segment(std::vector<MMPoint3d<double>>& points, double tolerance) const
{
    std::vector<double> parameters;
    int const result = Segment(parameters, tolerance, false);
    ParametersToPoints(points, parameters);
    return result;
}

// Halves parameter intervals in passes until no midpoint lies further than tolerance from its
// chord. With keep the caller's parameters are refined, otherwise the minimal segmentation is the
// start. Only the midpoint is tested, so the starting parameters must already separate bends that
// cross their chord there.
int M3dCurve::Segment(std::vector<double>& parameters, double tolerance, bool keep) const
{
    if (!keep)
        _SegmentMinimal(parameters);
    if (parameters.size() < 2)
        return 0;
    for (bool inserted = true; inserted;)
    {
        inserted = false;
        std::vector<double> next;
        next.reserve(parameters.size() * 2);
        for (size_t i = 0; i + 1 < parameters.size(); ++i)
        {
            double const t0 = parameters[i], t1 = parameters[i + 1], tm = 0.5 * (t0 + t1);
            next.push_back(t0);
            P3 p0, p1, m;
            EvaluatePosition(p0, t0);
            EvaluatePosition(p1, t1);
            EvaluatePosition(m, tm);
            P3 const chord = p1 - p0;
            double const L = chord.Length();
            double h = 0.0;
            // Intervals with a very short chord are not split, which avoids dividing by a zero
            // length and ends the refinement even for a tolerance of 0. A closed loop therefore
            // needs an interior parameter to start from.
            if (!(L < 0.001))
            {
                P3 const pm = m - p0;
                double const along = pm.Dot(chord) / L;
                // Pythagoras gives the height over the chord: p0 = (0, 0), p1 = (4, 0), m = (2, 1)
                // has along = 2 and h2 = 5 - 4 = 1. Rounding can push h2 just below zero, hence
                // the clamp before the root.
                double const h2 = pm.Dot(pm) - along * along;
                h = h2 > 0.0 ? std::sqrt(h2) : 0.0;
            }
            if (h > tolerance)
            {
                next.push_back(tm);
                inserted = true;
            }
        }
        next.push_back(parameters.back());
        parameters.swap(next);
    }
    return 0;
}

void M3dCurve::ParametersToPoints(std::vector<MMPoint3d<double>>& points, std::vector<double> const& parameters) const
{
    points.resize(parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i)
        EvaluatePosition(points[i], parameters[i]);
}

void M3dCurve::PointsToParameters(std::vector<double>& parameters, std::vector<MMPoint3d<double>> const& points,
                                  double tolerance) const
{
    parameters.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        ProjectPoint(parameters[i], points[i], tolerance, false);
}

MMPoint3d<double> M3dCurve::GetFirstPoint() const
{
    P3 p;
    EvaluatePosition(p, _start);
    return p;
}

MMPoint3d<double> M3dCurve::GetLastPoint() const
{
    P3 p;
    EvaluatePosition(p, _end);
    return p;
}

// Newton's method on D · C' = 0, the condition for an extreme distance. t is the starting value on
// entry and the last accepted iterate on return, also when the result is 1; distance belongs to
// that iterate.
int M3dCurve::_ProjectPoint(double& distance, double& t, MMPoint3d<double> const& p, double tolerance) const
{
    P3 C, C1, C2;
    EvaluateAcceleration(C, C1, C2, t);
    P3 D = C - p;
    bool converged = D.Length() < tolerance || Cosine(D, C1) < tolerance;
    for (int iteration = 0; !converged && iteration < 30; ++iteration)
    {
        double const previous = D.Length();
        double step = 1.0;
        bool stalled = false;
        double tNew = t;
        P3 N, N1, N2, DN;
        for (;;)
        {
            double const denominator = C1.Dot(C1) + D.Dot(C2);
            if (denominator == 0.0)
            {
                // No Newton step exists here: the iteration ends unconverged.
                distance = D.Length();
                return 1;
            }
            tNew = t - step * D.Dot(C1) / denominator;
            // Open curves are clamped to their ends. A closed curve's parameter is not wrapped, so
            // the evaluator can be asked for values outside _start.._end.
            if (!_closed)
                _ParameterRangeAdjust(tNew);
            EvaluateAcceleration(N, N1, N2, tNew);
            DN = N - p;
            // The step is halved until the distance no longer grows, and the search gives up once
            // it reaches 2^-52.
            step *= 0.5;
            if (step <= 2.220446049250313e-16)
            {
                stalled = true;
                break;
            }
            if (!(DN.Length() > previous))
                break;
        }
        // The last test accepts a negligible move along the curve, as when an open curve's clamped
        // end is reached again. It is skipped after a stall, where the move is tiny only because
        // of the halving.
        converged = DN.Length() < tolerance || Cosine(DN, N1) < tolerance ||
                    (!stalled && N1.Length() * std::fabs(t - tNew) < tolerance);
        t = tNew;
        C = N;
        C1 = N1;
        C2 = N2;
        D = DN;
        if (stalled)
            break;
    }
    distance = D.Length();
    return converged ? 0 : 1;
}

// Fills out with the count closest samples, nearest first. A displaced entry is carried on to the
// next slot: best {3, 5} and a new distance of 2 become {2, 3}. With too few samples the spare
// slots repeat the first sample, or _start when there are none.
void M3dCurve::_GetClosePoint(double* out, MMPoint3d<double> const& p, unsigned count) const
{
    std::vector<double> samples;
    _SegmentMinimal(samples);
    std::vector<double> best(count, std::numeric_limits<double>::max());
    std::vector<size_t> index(count, 0);
    for (size_t s = 0; s < samples.size(); ++s)
    {
        P3 c;
        EvaluatePosition(c, samples[s]);
        double distance = (c - p).Length();
        size_t sample = s;
        for (unsigned i = 0; i < count; ++i)
            if (distance < best[i])
            {
                std::swap(distance, best[i]);
                std::swap(sample, index[i]);
            }
    }
    for (unsigned i = 0; i < count; ++i)
        out[i] = index[i] < samples.size() ? samples[index[i]] : _start;
}

int M3dCurve::ProjectPoint(double& t, MMPoint3d<double> const& p, double tolerance, bool useStart) const
{
    // A converged start value is accepted at once, without checking whether another part of the
    // curve is closer.
    if (useStart)
    {
        double distance;
        if (_ProjectPoint(distance, t, p, tolerance) == 0)
            return 0;
    }
    double candidates[2];
    _GetClosePoint(candidates, p, 2);
    double d0, d1;
    int const r0 = _ProjectPoint(d0, candidates[0], p, tolerance);
    int const r1 = _ProjectPoint(d1, candidates[1], p, tolerance);
    // Two starts are tried because the nearest sample need not lead to the nearest point. The
    // second wins only if it converged and the first failed or ended strictly further away.
    if (r1 == 0 && (r0 != 0 || d1 < d0))
    {
        t = candidates[1];
        return 0;
    }
    if (r0 == 0)
    {
        t = candidates[0];
        return 0;
    }
    // Nothing converged: a failure, reported as such.
    if (!useStart)
        t = candidates[0];
    return 1;
}

double M3dCurve::Distance(MMPoint3d<double> const& p, double tolerance, double& t) const
{
    // The result code is not looked at: without convergence, the distance returned is the one at
    // the parameter left in t.
    ProjectPoint(t, p, tolerance, false);
    P3 c;
    EvaluatePosition(c, t);
    return (p - c).Length();
}

double M3dCurve::Distance(MMPoint3d<double> const& p, double tolerance) const
{
    double t = _start;
    return Distance(p, tolerance, t);
}

bool M3dCurve::_ParameterRangeAdjust(double& t) const
{
    if (_closed)
        return false;
    if (t < _start)
    {
        t = _start;
        return true;
    }
    if (t > _end)
    {
        t = _end;
        return true;
    }
    return false;
}

bool M3dCurve::Sanity() const
{
    return true;
}
