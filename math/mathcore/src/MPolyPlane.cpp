/*
 * Keeps a polyline projected onto a zero plane, with a height and a side-face normal for each
 * point, and answers inside, crossing and distance queries against it. Points, normals and heights
 * are parallel arrays that grow together in AddPoint. Queries project their input onto the same
 * plane or work along its direction, and the inside and crossing tests then drop one coordinate to
 * calculate in 2D. Those tests treat the outline as closed, while the segment functions treat it
 * as open.
 */
#include "math/mathcore/MPolyPlane.h"

#include "math/mathcore/MMLine.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kEpsilon = 2.220446049250313e-16;

MMPoint3d<double> Unit(MMPoint3d<double> v)
{
    v.Normalise();
    return v;
}

} // namespace

bool MPolyPlane::_Sanity() const
{
    if (_points.size() != _normals.size() || _points.size() != _heights.size())
        return false;
    size_t const n = _points.size();
    if (n < 2)
        return true;
    for (size_t i = 0; i < n; ++i)
    {
        MMPlaneEq<double> const face(_points[i], _normals[i]);
        if (!(std::fabs(face.Distance(_points[(i + 1) % n])) < kEpsilon))
            return false;
    }
    return true;
}

// Call this before adding points: AddPoint uses the direction and plane for projections, heights
// and normals, and points already stored are not recomputed here.
void MPolyPlane::SetZeroPlane(MMPoint3d<double> const& direction, MMPoint3d<double> const& origin)
{
    _direction = direction;
    _direction.Normalise();
    _origin = origin;
    _zeroPlane.Set(_direction.x, _direction.y, _direction.z, -_direction.Dot(origin));
}

void MPolyPlane::SetBottomHeight(double height)
{
    _bottomHeight = height;
}

MMPoint3d<double> MPolyPlane::GetDirection() const
{
    return _direction;
}

MMPoint3d<double> MPolyPlane::GetOrigin() const
{
    return _origin;
}

MMPoint3d<double> MPolyPlane::_ProjectToZeroPlane(MMPoint3d<double> const& p) const
{
    MMPoint3d<double> const& n = _zeroPlane.GetNormal();
    double const nn = n.Dot(n);
    if (nn == 0.0)
        return MMPoint3d<double>();
    double const t = -(n.Dot(p) + _zeroPlane.D()) / nn;
    return p + n * t;
}

void MPolyPlane::AddPoint(MMPoint3d<double> const& p)
{
    MMPoint3d<double> const projection = _ProjectToZeroPlane(p);
    _heights.push_back((p - projection).Dot(_direction));
    _points.push_back(projection);
    _normals.emplace_back();
    size_t const n = _points.size();
    // Normals belong to the edge leaving a point, and the last edge wraps to the first point.
    // Adding C after A and B creates edge C-A and turns B's edge from B-A into B-C, so B's normal
    // must be recomputed too.
    _normals[n - 1] = _ComputeNormal(static_cast<unsigned short>(n - 1));
    if (n > 1)
        _normals[n - 2] = _ComputeNormal(static_cast<unsigned short>(n - 2));
}

MMPoint3d<double> MPolyPlane::_ComputeNormal(unsigned short i) const
{
    if (!_HasPoint(i))
        return MMPoint3d<double>();
    MMPoint3d<double> const& next = _points[(i + 1u) % _points.size()];
    // For an edge along +x and direction +z this gives -y, so an outline running counter-clockwise
    // as seen from the tip of the direction has outward normals.
    return Unit((next - _points[i]).Cross(_direction));
}

MMPoint3d<double> MPolyPlane::GetPoint(unsigned short i) const
{
    return _HasPoint(i) ? _points[i] : MMPoint3d<double>();
}

MMPoint3d<double> MPolyPlane::GetNormal(unsigned short i) const
{
    return _HasPoint(i) ? _normals[i] : MMPoint3d<double>();
}

MMPlaneEq<double> MPolyPlane::GetPlane(unsigned short i) const
{
    return MMPlaneEq<double>(GetPoint(i), GetNormal(i));
}

MMPoint3d<double> MPolyPlane::GetPolylineSegmentUnitVector(unsigned short i) const
{
    if (!_HasSegment(i))
        return MMPoint3d<double>();
    return Unit(_points[i + 1u] - _points[i]);
}

void MPolyPlane::Clear()
{
    _points.clear();
    _normals.clear();
    _heights.clear();
}

int MPolyPlane::GetNumPoints() const
{
    return static_cast<int>(_points.size());
}

void MPolyPlane::GetMinMaxZ(double& min, double& max) const
{
    // Without points these start values remain, so min > max marks an empty outline. The z values
    // are those of the projected points.
    min = 8.9884e307;
    max = -8.9884e307;
    int const n = GetNumPoints();
    for (int i = 0; i < n; ++i)
    {
        double const z = GetPoint(static_cast<unsigned short>(i)).z;
        min = std::min(min, z);
        max = std::max(max, z);
    }
}

// Leaves out the closing edge: four points have three segments, the last with index 2. No points
// give -1.
int MPolyPlane::GetNumSegments() const
{
    return GetNumPoints() - 1;
}

int MPolyPlane::GetLastSegment() const
{
    return GetNumSegments() - 1;
}

MMPoint3d<double> MPolyPlane::GetVectorToBottom(unsigned short i) const
{
    if (!_HasPoint(i))
        return MMPoint3d<double>();
    return _direction * (_heights[i] - _bottomHeight);
}

// Picks the two axes to keep by dropping one where the direction is largest in magnitude, so the
// outline does not collapse to a line in 2D. Direction (0, 0, 1) gives first = 1 and second = 0,
// that is y and x.
void MPolyPlane::_IsInsideFindAxes(char& first, char& second) const
{
    double const ax = std::fabs(_direction.x);
    double const ay = std::fabs(_direction.y);
    double const az = std::fabs(_direction.z);
    if (ax < ay && ax < az)
    {
        first = 0;
        second = ay < az ? 1 : 2;
    }
    else if (ay < az)
    {
        first = 1;
        second = ax < az ? 0 : 2;
    }
    else
    {
        first = 2;
        second = ay < ax ? 1 : 0;
    }
}

bool MPolyPlane::IsInside(MMPoint3d<double> p) const
{
    p = _ProjectToZeroPlane(p);
    size_t const n = _points.size();
    if (n == 0)
        return false;
    char f, s;
    _IsInsideFindAxes(f, s);
    double const up = p[s], vp = p[f];
    bool inside = false;
    // Even-odd rule: each edge crossed on the larger-u side of the point toggles the result. j
    // trails i, starting at the last point to include the closing edge. Points on a corner or edge
    // count as inside.
    for (size_t i = 0, j = n - 1; i < n; j = i++)
    {
        double const ui = _points[i][s], vi = _points[i][f];
        double const uj = _points[j][s], vj = _points[j][f];
        if (ui == uj && vi == vj)
            continue;
        if ((up == ui && vp == vi) || (up == uj && vp == vj))
            return true;
        if (MMLine2D(MMPoint2d<double>(ui, vi), MMPoint2d<double>(uj, vj))
                .IsPointOnLineSegment(MMPoint2d<double>(up, vp), kEpsilon))
            return true;
        // Comparing both ends with the same strict < counts a shared corner once and skips edges
        // of constant v, so vj - vi is not zero in the division.
        if ((vp < vi) != (vp < vj) && up < (vp - vi) * (uj - ui) / (vj - vi) + ui)
            inside = !inside;
    }
    return inside;
}

bool MPolyPlane::_LineIntersects(MMPoint3d<double> const& a, MMPoint3d<double> const& b,
                                 MMPoint3d<double> const& c, MMPoint3d<double> const& d) const
{
    char f, s;
    _IsInsideFindAxes(f, s);
    // Solves a + t * (b - a) = c + r * (d - c). Parallel and collinear lines give den = 0 and
    // count as not crossing; the strict limits on t and r also exclude touching at an end.
    double const den = (c[s] - d[s]) * (b[f] - a[f]) - (c[f] - d[f]) * (b[s] - a[s]);
    if (den == 0.0)
        return false;
    double const t = ((c[s] - d[s]) * (c[f] - a[f]) - (c[f] - d[f]) * (c[s] - a[s])) / den;
    double const r = ((c[s] - a[s]) * (b[f] - a[f]) - (c[f] - a[f]) * (b[s] - a[s])) / den;
    return t > 0.0 && t < 1.0 && r > 0.0 && r < 1.0;
}

bool MPolyPlane::LineIntersects(MMPoint3d<double> a, MMPoint3d<double> b) const
{
    a = _ProjectToZeroPlane(a);
    b = _ProjectToZeroPlane(b);
    size_t const n = _points.size();
    for (size_t i = 0; i < n; ++i)
        if (_LineIntersects(a, b, _points[i], _points[(i + 1) % n]))
            return true;
    return false;
}

bool MPolyPlane::TriangleIntersects(MMPoint3d<double> a, MMPoint3d<double> b, MMPoint3d<double> c) const
{
    return LineIntersects(a, b) || LineIntersects(b, c) || LineIntersects(c, a);
}

// Coarse test against the triangle's 2D bounding box: true means an overlap is possible, not
// proven.
bool MPolyPlane::TriangleIntersectRejection(MMPoint3d<double> a, MMPoint3d<double> b, MMPoint3d<double> c) const
{
    size_t const n = static_cast<size_t>(std::max(0, GetNumPoints()));
    if (n == 0)
        return false;
    char f, s;
    _IsInsideFindAxes(f, s);
    MMPoint3d<double> const corners[3] = {_ProjectToZeroPlane(a), _ProjectToZeroPlane(b), _ProjectToZeroPlane(c)};
    double minF = corners[0][f], maxF = minF, minS = corners[0][s], maxS = minS;
    for (MMPoint3d<double> const& q : corners)
    {
        minF = std::min(minF, q[f]);
        maxF = std::max(maxF, q[f]);
        minS = std::min(minS, q[s]);
        maxS = std::max(maxS, q[s]);
    }
    // The two clauses cover edges running either way: 5 to 1 against 2..3 passes the first, 1 to 5
    // the second.
    auto overlaps = [](double e0, double e1, double lo, double hi)
    { return (e0 > lo && e1 < hi) || (e0 < hi && e1 > lo); };
    for (size_t i = 0; i < n; ++i)
    {
        MMPoint3d<double> const p0 = GetPoint(static_cast<unsigned short>(i));
        MMPoint3d<double> const p1 = GetPoint(static_cast<unsigned short>((i + 1) % n));
        if (overlaps(p0[f], p1[f], minF, maxF) && overlaps(p0[s], p1[s], minS, maxS))
            return true;
    }
    // No edge overlaps the box, but the triangle may still lie wholly within the outline; one
    // corner is enough to tell.
    return IsInside(corners[0]);
}

double MPolyPlane::DistanceToPlaneSegment(MMPoint3d<double> p, unsigned short i, bool& outside) const
{
    // An invalid index returns 0 and leaves outside unchanged, so the caller must initialise it.
    if (!_HasSegment(i))
        return 0.0;
    // Both ends brought into the plane through p perpendicular to the direction.
    MMPoint3d<double> const a = _points[i] + _direction * (p - _points[i]).Dot(_direction);
    MMPoint3d<double> const b = _points[i + 1u] + _direction * (p - _points[i + 1u]).Dot(_direction);
    double const distance = p.DistanceToLineSegment(a, b, outside);
    // The sign comes from the face normal: negative behind the face, which is the inner side for a
    // counter-clockwise outline.
    return GetPlane(i).Distance(p) < 0.0 ? -distance : distance;
}
