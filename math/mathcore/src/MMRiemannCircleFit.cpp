/*
 * Fits a circle to points in space by way of a unit sphere, on which the circles of a plane appear
 * as plane cuts. Calculate fits a first plane, flattens the points onto it, maps them to the
 * sphere and fits a second plane there. Three points of the cut between that plane and the sphere
 * are mapped back to yield the centre, and the radius then comes from the flattened points.
 * Centre, normal and radius are written at the very end, so they hold a result of this run only
 * when valid is true.
 */
#include "math/mathcore/MMRiemannCircleFit.h"

#include "math/mathcore/MMLeastSquarePlane.h"

#include <cmath>

void MMRiemannCircleFit::_Init()
{
    valid = false;
    planeStandardDeviation = circleStandardDeviation = planeMaxDeviation = circleMaxDeviation = 0;
}

void MMRiemannCircleFit::Calculate(MMPoint3d<double> const* first, MMPoint3d<double> const* last)
{
    _Init();
    MMLeastSquarePlane plane1;
    plane1.Calculate(first, last);
    isLine = plane1.GetIsLine();
    if (isLine)
        return;
    MMPlaneEq<double> const p1 = plane1.GetPlane();
    MMPoint3d<double> const n(p1.A(), p1.B(), p1.C());
    double const n2 = n.Dot(n);

    std::vector<MMPoint3d<double>> projected;
    projected.reserve(static_cast<std::size_t>(last - first));
    MMPoint3d<double> c(0, 0, 0);
    for (auto it = first; it != last; ++it)
    {
        MMPoint3d<double> q(0, 0, 0);
        if (n2 != 0.0)
            q = *it - n * ((n.Dot(*it) + p1.D()) / n2);
        projected.push_back(q);
        c += q;
    }
    double const count = static_cast<double>(projected.size());
    c = c * (1.0 / count);

    MMPoint3d<double> f = c;
    double farthest = 0;
    for (auto const& q : projected)
        if ((q - c).Length() > farthest)
        {
            farthest = (q - c).Length();
            f = q;
        }
    double const R = farthest;
    // The negated test also catches NaN. With no points c is NaN after the division by count, but
    // farthest is still 0, so the function leaves here at the latest.
    if (!(R > 0.0))
        return; // all points coincide after projection: no circle
    MMPoint3d<double> const u = (f - c) * (1.0 / R);
    MMPoint3d<double> w = n.Cross(u);
    w.Normalise();

    std::vector<MMPoint3d<double>> sphere;
    sphere.reserve(projected.size());
    for (auto const& q : projected)
    {
        // Dividing by R keeps the coordinates inside the unit disc whatever the size of the data.
        // X = 0.6, Y = 0 gives L = 0.36 and the sphere point (0.882, 0, -0.471); back() returns
        // 0.882 / 1.471 = 0.6.
        double const X = (q - c).Dot(u) / R, Y = (q - c).Dot(w) / R;
        double const L = X * X + Y * Y;
        sphere.emplace_back(2 * X / (L + 1), 2 * Y / (L + 1), (L - 1) / (L + 1));
    }
    MMLeastSquarePlane plane2;
    plane2.Calculate(sphere);
    isLine = plane2.GetIsLine();
    if (isLine)
        return;
    MMPlaneEq<double> const p2 = plane2.GetPlane();
    MMPoint3d<double> n2u(p2.A(), p2.B(), p2.C());
    n2u.Normalise();
    auto projectOnPlane2 = [&](MMPoint3d<double> const& p) {
        double const k = p2.A() * p2.A() + p2.B() * p2.B() + p2.C() * p2.C();
        return p - MMPoint3d<double>(p2.A(), p2.B(), p2.C()) * ((p2.Distance(p)) / k);
    };
    // n2u lies on the normal through the origin, so its foot on the plane is the centre of the cut
    // circle. A plane at distance 0.6 from the origin leaves rho = 0.8.
    MMPoint3d<double> const P0 = projectOnPlane2(n2u);
    double const rho2 = 1.0 - P0.Dot(P0);
    if (!(rho2 > 0.0))
        return; // the second plane misses the sphere
    double const rho = std::sqrt(rho2);
    MMPoint3d<double> dir = projectOnPlane2(MMPoint3d<double>(1, 0, 0)) - P0; // (1, 0, 0) is the image of f
    if (!dir.Normalise())
        return;
    MMPoint3d<double> t = n2u.Cross(dir);
    t.Normalise();
    auto back = [](MMPoint3d<double> const& s) {
        return MMPoint3d<double>(s.x / (1 - s.z), s.y / (1 - s.z), 0);
    };
    // A point at the pole z = 1 divides by zero here; the finiteness test on D then rejects it.
    MMPoint3d<double> const A = back(P0 + dir * rho), B = back(P0 - dir * rho), C = back(P0 + t * rho);
    double const D = 2 * (C.x * (A.y - B.y) + B.x * (C.y - A.y) + A.x * (B.y - C.y));
    if (D == 0.0 || !std::isfinite(D))
        return; // the three plane points are collinear
    double const a2 = A.x * A.x + A.y * A.y, b2 = B.x * B.x + B.y * B.y, c2 = C.x * C.x + C.y * C.y;
    double const X0 = ((A.y - B.y) * c2 + (C.y - A.y) * b2 + (B.y - C.y) * a2) / D;
    double const Y0 = -((A.x - B.x) * c2 + (C.x - A.x) * b2 + (B.x - C.x) * a2) / D;
    if (!std::isfinite(X0) || !std::isfinite(Y0))
        return;
    MMPoint3d<double> const centrePoint = c + u * (R * X0) + w * (R * Y0);

    double sum = 0;
    for (auto const& q : projected)
        sum += (q - centrePoint).Dot(q - centrePoint);
    // Root mean square distance, not the mean: distances 3 and 5 give 4.12.
    double const r = std::sqrt(sum / count);
    double esum = 0, emax = 0;
    for (auto const& q : projected)
    {
        double const e = std::fabs((q - centrePoint).Length() - r);
        esum += e * e;
        if (e > emax)
            emax = e;
    }
    centre[0] = centrePoint.x;
    centre[1] = centrePoint.y;
    centre[2] = centrePoint.z;
    normal[0] = n.x;
    normal[1] = n.y;
    normal[2] = n.z;
    radius = r;
    circleStandardDeviation = std::sqrt(esum / count);
    circleMaxDeviation = emax;
    planeStandardDeviation = plane1.GetStandardDeviation();
    planeMaxDeviation = plane1.GetMaxDeviation();
    valid = true;
}
