/*
 * Builds and queries simple shapes: planes, rectangles, cones and spheres. Rectangles keep their
 * corners in walking order, which the edge and plane queries depend on. The sphere fits return
 * false and leave centre and radius as they were when the points do not determine a sphere.
 * Compute differs from the other sphere methods in that it reads the radius already stored and
 * sets just the centre.
 */
#include "math/mathcore/MMShapes.h"

#include "math/mathcore/MMArc.h"
#include "math/mathcore/MMTransform.h"
#include "math/mathcore/MMatrix.h"
#include "math/mathcore/MMatrix3x3.h"

#include <cmath>
#include <utility>

namespace
{
constexpr double kSingleEpsRoot = 0.0003452669770922512;
}

// Takes the point where the plane meets the axis of its largest coefficient, which keeps the
// divisor as far from zero as possible. 2z - 6 = 0 gives (0, 0, 3). The normal is stored with the
// length it has in the equation.
MMPlane::MMPlane(MMPlaneEq<double> const& plane) : _normal(plane.A(), plane.B(), plane.C())
{
    double const a = std::fabs(plane.A()), b = std::fabs(plane.B()), c = std::fabs(plane.C());
    if (a >= b && a >= c)
        _point = MMPoint3d<double>(-plane.D() / plane.A(), 0, 0);
    else if (b >= a && b >= c)
        _point = MMPoint3d<double>(0, -plane.D() / plane.B(), 0);
    else
        _point = MMPoint3d<double>(0, 0, -plane.D() / plane.C());
}

// The tolerance is an angle in radians around the right angle between normal and line.
bool MMPlane::IsParallel(MMLine const& line, double tolerance) const
{
    double const theta = _normal.Angle(line.GetDirection());
    return std::fabs(theta - M_PI / 2) < tolerance;
}

// The cross product vanishes for opposite normals too, so these count as parallel. It is not
// scaled here, so the tolerance grows in effect with the lengths of the normals.
bool MMPlane::IsParallel(MMPlane const& other, double tolerance) const
{
    MMPoint3d<double> const c(_normal.Cross(other._normal));
    return std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z) < tolerance;
}

MMRectangle::MMRectangle() : _corners{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}} {}

void MMRectangle::Set(MMPoint3d<double> const& p0, MMPoint3d<double> const& p1, MMPoint3d<double> const& p2)
{
    MMPoint3d<double> q = p2;
    MMPoint3d<double> const edge = p1 - p0;
    // p2 is moved along the first edge until the corner at p0 is square. For p0 = (0,0,0), p1 =
    // (2,0,0), p2 = (1,3,0) the dot product is 2 and q becomes (0,3,0), so corner 2 is (2,3,0).
    if (!(std::fabs((p2 - p0).Dot(edge)) < 1e-8))
    {
        MMPoint3d<double> u = edge;
        u.Normalise();
        q = p2 - u * (p2 - p0).Dot(u);
    }
    _corners[0] = p0;
    _corners[1] = p1;
    _corners[2] = p1 + (q - p0);
    _corners[3] = q;
}

// Indices wrap around: edge 3 runs from corner 3 back to corner 0, and 4 is edge 0 again.
MMLine MMRectangle::GetEdge(unsigned long i) const
{
    return MMLine(_corners[i % 4], _corners[(i + 1) % 4]);
}

MMPlane MMRectangle::GetPlane() const
{
    MMPoint3d<double> normal((_corners[1] - _corners[0]).Cross(_corners[3] - _corners[0]));
    normal.Normalise();
    return MMPlane((_corners[0] + _corners[2]) * 0.5, normal);
}

// The corners are moved one by one and not squared up afterwards, so a shear turns the shape into
// a parallelogram.
void MMRectangle::Transform(MMTransform const& transform)
{
    for (auto& c : _corners)
        transform.Transform(c, false);
}

MMRectangle2D::MMRectangle2D() : _corners{{0, 0}, {1, 0}, {1, 1}, {0, 1}} {}

void MMRectangle2D::Set(MMPoint2d<double> const& p, MMPoint2d<double> const& q)
{
    _corners[0] = p;
    _corners[1] = MMPoint2d<double>(q.x, p.y);
    _corners[2] = q;
    _corners[3] = MMPoint2d<double>(p.x, q.y);
}

// Makes the first radius the larger one. The axis must be reversed together with the radii, or the
// cone would point the other way. False means that the ends were swapped, not that something
// failed.
bool MMCone::Normalize()
{
    if (_secondRadius > _firstRadius)
    {
        std::swap(_firstRadius, _secondRadius);
        _axis = MMLine(_axis.GetSecondPoint(), _axis.GetFirstPoint());
        return false;
    }
    return true;
}

// The centre is where the two bisector planes meet the plane of the points, which makes this the
// smallest sphere through the three. Collinear points leave no single meeting point and show up as
// a vanishing determinant.
bool MMSphere::Fit(MMPoint3d<double> const& p1, MMPoint3d<double> const& p2, MMPoint3d<double> const& p3)
{
    MMPlaneEq<double> const planes[3] = {MMPlaneEq<double>((p1 + p2) * 0.5, p2 - p1),
                                         MMPlaneEq<double>((p2 + p3) * 0.5, p3 - p2),
                                         MMPlaneEq<double>(p1, MMPoint3d<double>((p2 - p1).Cross(p3 - p1)))};
    MMatrix3x3 m;
    for (int i = 0; i < 3; ++i)
    {
        m.m[i][0] = planes[i].A();
        m.m[i][1] = planes[i].B();
        m.m[i][2] = planes[i].C();
    }
    if (!(std::fabs(m.Determinant()) > 1e-10))
        return false;
    MMatrix3x3 const inverse = m.Inverse();
    MMPoint3d<double> c;
    for (int i = 0; i < 3; ++i)
        c[i] = -(inverse.m[i][0] * planes[0].D() + inverse.m[i][1] * planes[1].D() +
                 inverse.m[i][2] * planes[2].D());
    _centre = c;
    _radius = (c - p1).Length();
    return true;
}

bool MMSphere::Fit4Points(MMPoint3d<double> const& p1, MMPoint3d<double> const& p2,
                          MMPoint3d<double> const& p3, MMPoint3d<double> const& p4)
{
    MMPoint3d<double> const p[4] = {p1, p2, p3, p4};
    // Rows built from point i with the columns named by the letters: r = |p|^2, x, y, z, 1.
    auto det = [&](char const* columns) {
        MGeneralMatrix m(4, 4);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
            {
                double v = 1.0;
                switch (columns[j])
                {
                case 'r':
                    v = p[i].Dot(p[i]);
                    break;
                case 'x':
                    v = p[i].x;
                    break;
                case 'y':
                    v = p[i].y;
                    break;
                case 'z':
                    v = p[i].z;
                    break;
                default:
                    break;
                }
                m.Element(i, j) = v;
            }
        return m.Determinant(4);
    };
    // This determinant is six times the signed volume of the tetrahedron, so coplanar points are
    // rejected. The origin and the three unit points on the axes give m11 = -1, m12 = -1, m13 = 1,
    // m14 = -1 and m15 = 0, hence centre (0.5, 0.5, 0.5) and r2 = 0.75.
    double const m11 = det("xyz1");
    if (std::fabs(m11) < kSingleEpsRoot)
        return false;
    double const m12 = det("ryz1"), m13 = det("rxz1"), m14 = det("rxy1"), m15 = det("rxyz");
    MMPoint3d<double> const c(m12 / (2 * m11), -m13 / (2 * m11), m14 / (2 * m11));
    double const r2 = c.Dot(c) - m15 / m11;
    if (r2 < kSingleEpsRoot)
        return false;
    _centre = c;
    _radius = std::sqrt(r2);
    return true;
}

// The sphere around the centroid holds the points but need not be the smallest: x = 0, 0, 3 gives
// centre 1 and radius 2, where 1.5 would do. No points give radius 0 at the origin.
bool MMSphere::CapturePoints(std::vector<MMPoint3d<double>> const& points)
{
    MMPoint3d<double> c(0, 0, 0);
    for (auto const& p : points)
        c += p;
    if (!points.empty())
        c = c * (1.0 / static_cast<double>(points.size()));
    double r = 0;
    for (auto const& p : points)
        r = std::max(r, (p - c).Length());
    _centre = c;
    _radius = r;
    return true;
}

// Places a sphere of the stored radius through three points, with its centre on the side n points
// to; -n selects the mirrored one. n must be a unit vector perpendicular to the plane of the
// points.
bool MMSphere::Compute(MMPoint3d<double> const& p1, MMPoint3d<double> const& p2, MMPoint3d<double> const& p3,
                       MMPoint3d<double> const& n)
{
    if (!(std::fabs(n.Length() - 1.0) < 1e-9))
        return false;
    MMPoint3d<double> e1((p3 - p1).Cross(n));
    MMPoint3d<double> e2(n.Cross(e1));
    if (!e1.Normalise() || !e2.Normalise())
        return false;
    MMPoint2d<double> const a(0, 0), b((p2 - p1).Dot(e1), (p2 - p1).Dot(e2)),
        c((p3 - p1).Dot(e1), (p3 - p1).Dot(e2));
    MMCircle2D circle;
    if (!circle.Fit(a, b, c))
        return false;
    double const r = circle.GetRadius();
    // A circle wider than the sphere cannot lie on it. Otherwise the centre sits sqrt(R^2 - r^2)
    // above the circle: stored radius 5 and circle radius 3 give 4.
    if (!(r <= _radius))
        return false;
    _centre =
        p1 + e1 * circle.GetCenter().x + e2 * circle.GetCenter().y + n * std::sqrt(_radius * _radius - r * r);
    return true;
}
