/*
 * Fits a height surface z = a·x² + b·xy + c·y² + d·x + e·y + f to points around a centre and
 * derives curvatures from its coefficients. Fit builds a local frame from a normal, solves a
 * weighted least-squares system in it and, on request, turns the frame towards the fitted
 * surface's normal and solves again. The coefficients are meaningful only in the frame they were
 * solved in, so they are stored together with its transformation. The curvature methods read the
 * coefficients alone and describe the surface at the local origin, while the distance needs both.
 */
#include "analysis/surface/curvature/MQuadricSurface.h"

#include "math/mathcore/MMScaledLength.h"
#include "math/smal_clapack/LinearSolvers.h"
#include "math/smal_clapack/MatrixRoutines.h"

#include <array>
#include <cmath>

namespace
{
// Compared with a squared length in Fit, so an axis shorter than about 1.5e-8 counts as vanished.
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kCosOneDegree = 0.9998476951563913;
constexpr int kMaxIterations = 20;

// Divides by the overflow-safe length when it is above 0; a zero vector stays as it is.
void NormaliseSafe(MMPoint3d<double>& v)
{
    double const length = MMScaledLength(v.x, v.y, v.z);
    if (length > 0.0)
        v = MMPoint3d<double>(v.x / length, v.y / length, v.z / length);
}

// The six coefficients from the weighted normal equations of the local points, or false when the system
// cannot be solved even with its zero diagonal entries set to 1.
bool SolveNormalEquations(std::vector<std::array<double, 3>> const& local, std::vector<double> const& weights,
                          std::array<double, 6>& coefficients)
{
    using namespace trev::rtk::smal;
    DenseMatrix M(6, 6);
    DenseVector r(6);
    for (std::size_t i = 0; i < local.size(); ++i)
    {
        double const x = local[i][0], y = local[i][1], z = local[i][2], w = weights[i];
        double const wx = w * x, wy = w * y;
        double const phi[6] = {x * x, x * y, y * y, x, y, 1.0};
        double const wphi[6] = {wx * x, wx * y, wy * y, wx, wy, w};
        for (int row = 0; row < 6; ++row)
        {
            for (int col = 0; col < 6; ++col)
                M(row, col) += wphi[row] * phi[col];
            r[row] += wphi[row] * z;
        }
    }
    // The solver overwrites the right-hand side with the solution, so a copy is kept for the
    // second attempt.
    DenseVector const rCopy = r;
    std::vector<long> pivots;
    bool solved = LULinearSolve(M, r, pivots);
    if (!solved)
    {
        for (int k = 0; k < 6; ++k)
            if (M(k, k) == 0.0)
                M(k, k) = 1.0;
        r = rCopy;
        pivots.clear();
        solved = LULinearSolve(M, r, pivots);
    }
    if (!solved)
        return false;
    for (int k = 0; k < 6; ++k)
    {
        // A nearly singular system may be reported as solved and still hold infinities or NaN, so
        // those count as a failure too.
        if (!std::isfinite(r[k]))
            return false;
        coefficients[k] = r[k];
    }
    return true;
}
} // namespace

void MQuadricSurface::SetCoefs(double a, double b, double c, double d, double e, double f)
{
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
    m_e = e;
    m_f = f;
}

void MQuadricSurface::SetTransformation(MMTransformMatrix const& transformation)
{
    m_transformation = transformation;
}

void MQuadricSurface::Reset()
{
    SetCoefs(0, 0, 0, 0, 0, 0);
    m_transformation.MakeIdentity();
}

double MQuadricSurface::_GetZValue(double x, double y) const
{
    return m_a * x * x + m_b * x * y + m_c * y * y + m_d * x + m_e * y + m_f;
}

double MQuadricSurface::GetCurvatureMean() const
{
    double const g = 1.0 + m_d * m_d + m_e * m_e;
    return (m_a * (1.0 + m_e * m_e) + m_c * (1.0 + m_d * m_d) - m_b * m_d * m_e) / std::pow(g, 1.5);
}

// Returns the signed square root of the Gaussian curvature, so the unit is one over length like
// the other curvatures. With a = c = 0.25 and no slope, K is 0.25 and the result 0.5; a saddle
// gives a negative result.
double MQuadricSurface::GetCurvatureGaussian() const
{
    double const g = 1.0 + m_d * m_d + m_e * m_e;
    double const K = (4.0 * m_a * m_c - m_b * m_b) / (g * g);
    return K >= 0.0 ? std::sqrt(std::fabs(K)) : -std::sqrt(std::fabs(K));
}

// Orders the principal curvatures so that |k1| <= |k2|, with signs opposite to GetCurvatureMean.
// For a = 1, c = 0.5 and the rest 0: D = 2, r = -3, s = 1, t1 = 2 and t2 = 1, hence k1 = -1 and k2
// = -2, while the mean is 1.5.
void MQuadricSurface::_GetCurvatureK1K2(double& k1, double& k2) const
{
    double const w = std::sqrt(1.0 + m_d * m_d + m_e * m_e);
    double const w4 = w * w * w * w;
    double const D = 4.0 * m_a * m_c - m_b * m_b;
    double const r = 2.0 * w * (m_b * m_d * m_e - (1.0 + m_d * m_d) * m_c - (1.0 + m_e * m_e) * m_a);
    // One direction is flat here. The general quotients would divide zero by zero for one of the
    // roots, so the other is taken directly from r.
    if (D == 0.0)
    {
        k1 = 0.0;
        k2 = r / w4;
        return;
    }
    double const delta = r * r - 4.0 * w4 * D;
    if (delta < 0.0)
    {
        k1 = k2 = 0.0;
        return;
    }
    double const s = std::sqrt(delta);
    // The two denominators multiply to 4·w4·D, so neither is zero in exact arithmetic once D is
    // not.
    double const t1 = 2.0 * D / (-r - s);
    double const t2 = 2.0 * D / (s - r);
    if (std::fabs(t2) < std::fabs(t1))
    {
        k1 = -t2;
        k2 = -t1;
    }
    else
    {
        k1 = -t1;
        k2 = -t2;
    }
}

double MQuadricSurface::GetCurvatureK1() const
{
    double k1, k2;
    _GetCurvatureK1K2(k1, k2);
    return k1;
}

double MQuadricSurface::GetCurvatureK2() const
{
    double k1, k2;
    _GetCurvatureK1K2(k1, k2);
    return k2;
}

// Measures along the frame's normal axis, not to the nearest point of the surface, so on a steep
// part the result exceeds the true distance.
double MQuadricSurface::GetDistanceToPoint(MMPoint3d<double> const& point) const
{
    MMPoint3d<double> local = point;
    m_transformation.InverseTransform(local, false);
    return std::fabs(local.z - _GetZValue(local.x, local.y));
}

// Expects a unit normal and one weight per point. Every failure returns before the members are
// written, so an earlier fit survives it.
bool MQuadricSurface::Fit(MMPoint3d<double> const& centre, std::vector<MMPoint3d<double>>& points,
                          std::vector<double>& weights, MMPoint3d<double>& normal, bool refine)
{
    using namespace trev::rtk::smal;
    if (points.size() < 6 || weights.size() < points.size())
        return false;
    MMPoint3d<double> const inputNormal = normal;
    MMPoint3d<double> n = normal;
    std::array<double, 6> coefficients{};
    MMTransformMatrix transformation;
    MMPoint3d<double> frameNormal = n;
    std::vector<std::array<double, 3>> local;
    local.reserve(points.size());
    bool converged = false;
    for (int iteration = 0; iteration < kMaxIterations; ++iteration)
    {
        // First tangent axis: the model x axis projected onto the plane orthogonal to n (the y axis when
        // n lies along x).
        MMPoint3d<double> u(1.0 - n.x * n.x, -n.y * n.x, -n.z * n.x);
        // For n = (1, 0, 0) the projected x axis is (0, 0, 0), and the y axis then gives u = (0,
        // 1, 0).
        if (u.x * u.x + u.y * u.y + u.z * u.z < kEpsilon)
            u = MMPoint3d<double>(-n.x * n.y, 1.0 - n.y * n.y, -n.z * n.y);
        NormaliseSafe(u);
        MMPoint3d<double> v = n.Cross(u);
        NormaliseSafe(v);
        // Remembers the normal that belongs to this round's coefficients, because n may be
        // replaced at the end of the round.
        frameNormal = n;

        local.clear();
        for (auto const& p : points)
        {
            MMPoint3d<double> const q = p - centre;
            local.push_back({u.Dot(q), v.Dot(q), n.Dot(q)});
        }
        if (!SolveNormalEquations(local, weights, coefficients))
            return false;
        // Row by row, the axes form the columns and the centre the last column, so the matrix
        // takes local coordinates to model coordinates.
        double const values[12] = {u.x, v.x, n.x, centre.x, u.y, v.y, n.y, centre.y, u.z, v.z, n.z, centre.z};
        transformation.MakeFromDouble12(values);
        if (!refine)
        {
            converged = true;
            break;
        }

        // The fitted surface's normal at the local origin, turned back into model coordinates.
        DenseMatrix R(3, 3);
        for (int j = 0; j < 3; ++j)
        {
            R(0, j) = u[j];
            R(1, j) = v[j];
            R(2, j) = n[j];
        }
        DenseMatrix Rinv;
        invert(Rinv, R);
        // The slopes at the origin are d and e, so (-d, -e, 1) is perpendicular to the surface
        // there. A slope d = 0.1 alone tilts it by about 5.7 degrees, which calls for another
        // round.
        MMPoint3d<double> ls(-coefficients[3], -coefficients[4], 1.0);
        NormaliseSafe(ls);
        FixedVector3 lv(3);
        lv[0] = ls.x;
        lv[1] = ls.y;
        lv[2] = ls.z;
        FixedVector3 const mv = Rinv * lv;
        MMPoint3d<double> m(mv[0], mv[1], mv[2]);
        NormaliseSafe(m);
        if (m.Dot(n) > kCosOneDegree)
        {
            converged = true;
            break;
        }
        n = m;
    }
    SetCoefs(coefficients[0], coefficients[1], coefficients[2], coefficients[3], coefficients[4],
             coefficients[5]);
    m_transformation = transformation;
    // When the rounds run out, the last fit is still stored and true returned, but the caller gets
    // the input normal back.
    normal = converged ? frameNormal : inputNormal;
    return true;
}
