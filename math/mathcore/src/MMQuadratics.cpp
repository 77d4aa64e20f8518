/*
 * Solves quadratic equations and fits quadratics in one or two variables to samples by least
 * squares. Both fits sum products of their basis functions into the lower triangle of a symmetric
 * matrix and hand it to _SolveNormalEquations. When that fails, the coefficients are left holding
 * the right-hand sums, so they count as a fit only after true is returned.
 */
#include "math/mathcore/MMQuadratics.h"

#include "math/mathcore/MSymmetricMatrix.h"

#include <cmath>

bool MMQuadraticEquation::Solve()
{
    root1 = 0.0;
    root2 = 0.0;
    discriminant = b * b - 4.0 * a * c;
    if (discriminant < 0.0)
    {
        numberOfRoots = 0;
        return false;
    }
    numberOfRoots = discriminant == 0.0 ? 1 : 2;
    double const s = std::sqrt(discriminant);
    // a must not be zero. For a > 0 root1 is the smaller: coefficients 1, -3, 2 give a
    // discriminant of 1 and roots 1 and 2. A zero discriminant makes both equal.
    root1 = (-b - s) / (2.0 * a);
    root2 = (-b + s) / (2.0 * a);
    return true;
}

namespace
{

// Solves N k = r for the packed normal matrix; r is overwritten with the solution on success.
bool _SolveNormalEquations(MSymmetricMatrix& n, double* r)
{
    MLowerTriangularMatrix l;
    if (!n.FACTORISE_CHOLESKY(l))
        return false;
    return l.SOLVE_G_TG_X_B(r);
}

} // namespace

bool MM1dQuadratic::operator==(MM1dQuadratic const& o) const
{
    double const tol = 1.4901161193847656e-8;
    return std::fabs(_a - o._a) < tol && std::fabs(_b - o._b) < tol && std::fabs(_c - o._c) < tol;
}

bool MM1dQuadratic::FitThroughMap(std::map<double, double> const& samples)
{
    // Map keys are distinct, so three samples have three different x values, the least that fixes
    // a parabola.
    if (samples.size() <= 2)
        return false;
    double s[5] = {0, 0, 0, 0, 0}; // sums of x^0 .. x^4
    double r[3] = {0, 0, 0};
    for (auto const& [x, y] : samples)
    {
        double const x2 = x * x;
        s[0] += 1.0;
        s[1] += x;
        s[2] += x2;
        s[3] += x2 * x;
        s[4] += x2 * x2;
        r[0] += x2 * y;
        r[1] += x * y;
        r[2] += y;
    }
    MSymmetricMatrix n(3);
    n.Element(0, 0) = s[4];
    n.Element(1, 0) = s[3];
    n.Element(2, 0) = s[2];
    n.Element(1, 1) = s[2];
    n.Element(2, 1) = s[1];
    n.Element(2, 2) = s[0];
    _a = r[0];
    _b = r[1];
    _c = r[2];
    double k[3] = {r[0], r[1], r[2]};
    if (!_SolveNormalEquations(n, k))
        return false;
    Set(k[0], k[1], k[2]);
    return true;
}

bool MM1dQuadratic::GetTopOfQuadratic(double& x, double& y) const
{
    if (_a == 0.0)
        return false;
    // The vertex, where 2 a x + b = 0; it is a minimum when _a is positive.
    x = -_b / (2.0 * _a);
    y = _c - _b * _b / (4.0 * _a);
    return true;
}

bool MM1dQuadratic::GetCoefficients(double& a, double& b, double& c) const
{
    // Cleared first, so a failed call leaves zeros rather than old values.
    a = b = c = 0.0;
    if (_a == 0.0)
        return false;
    a = _a;
    b = _b;
    c = _c;
    return true;
}

double MM2dQuadratic::operator()(MMPoint2d<double> const& p) const
{
    return _k[0] * p.x * p.x + _k[1] * p.y * p.y + _k[2] * p.x * p.y + _k[3] * p.x + _k[4] * p.y + _k[5];
}

bool MM2dQuadratic::FitThroughMap(std::map<MMPoint2d<double>, double> const& samples)
{
    for (double& k : _k)
        k = 0.0;
    MSymmetricMatrix n(6);
    for (auto const& [p, z] : samples)
    {
        double const basis[6] = {p.x * p.x, p.y * p.y, p.x * p.y, p.x, p.y, 1.0};
        for (int i = 0; i < 6; ++i)
        {
            for (int j = 0; j <= i; ++j)
                n.Element(i, j) += basis[i] * basis[j];
            _k[i] += basis[i] * z;
        }
    }
    double k[6];
    for (int i = 0; i < 6; ++i)
        k[i] = _k[i];
    // No sample count is checked above; whether the points fix all six coefficients is left to the
    // factorisation.
    if (!_SolveNormalEquations(n, k))
        return false;
    for (int i = 0; i < 6; ++i)
        _k[i] = k[i];
    return true;
}
