/*
 * Finds the triangles that a line through the origin along a direction crosses, on both sides of
 * the origin, and stores a sortable hit for each. Operate either tests every triangle in a frame
 * turned so that the ray runs along +z, or lets a triangle tree deliver the candidates. Neither
 * way empties the result first, so ClearOperator has to come before a new ray, followed by setting
 * the mesh again.
 */
#include "triangles/fixing/MStlBaseOperatorRaycast.h"

#include "math/mathcore/MMTriangle.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/dataqueries/M3DTriangleTreeProperty.h"

#include <cmath>
#include <limits>

namespace
{
using Handle = TrevMesh::StlBase::Handle::StlConstImpl<TrevMesh::StlBase::Handle::StlBasePolicy>;
using Property = MeshQueries::MeshQueriesForMStlCommonImp<Handle>::M3DTriangleTreeProperty;

// Length with scaling by the largest absolute component.
double ScaledLength(MMPoint3d<double> const& v)
{
    // Dividing by the largest component keeps the squares from overflowing: (3e200, 4e200, 0)
    // becomes (0.75, 1, 0) with length 1.25, giving 5e200. A zero vector returns early, as it
    // would divide by zero.
    double const m = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (!(m > 0))
        return 0.0;
    double const a = v.x / m, b = v.y / m, c = v.z / m;
    return m * std::sqrt(a * a + b * b + c * c);
}

template <class T> int Compare(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }
} // namespace

// Orders hits by distance and breaks ties by hit point, bounding box, normal and surface index. No
// address is compared, so the order does not depend on where triangles lie in memory. The
// triangles are read during comparison and must outlive the hits and keep their geometry.
bool RaycastCompare::operator()(RaycastIntersection const& a, RaycastIntersection const& b) const
{
    if (int c = Compare(a.distance, b.distance))
        return c < 0;
    for (int k = 0; k < 3; ++k)
        if (int c = Compare(a.hitPoint[k], b.hitPoint[k]))
            return c < 0;
    M3DBoundingBox<long> ba, bb;
    a.triangle->GetBoundingBox(ba);
    b.triangle->GetBoundingBox(bb);
    for (int k = 0; k < 3; ++k)
        if (int c = Compare(ba[2 * k], bb[2 * k]))
            return c < 0;
    for (int k = 0; k < 3; ++k)
        if (int c = Compare(ba[2 * k + 1], bb[2 * k + 1]))
            return c < 0;
    for (int k = 0; k < 3; ++k)
        if (int c = Compare(static_cast<double>(a.triangle->GetNormal()[k]),
                            static_cast<double>(b.triangle->GetNormal()[k])))
            return c < 0;
    MStlSurface const* sa = a.triangle->GetSurface();
    MStlSurface const* sb = b.triangle->GetSurface();
    unsigned long const ia = sa != nullptr ? sa->GetMaskIndex() : 0;
    unsigned long const ib = sb != nullptr ? sb->GetMaskIndex() : 0;
    return ia < ib;
}

// Tests P against the triangle in x and y alone, returning 1 for inside and -1 for outside.
// alongRay is left untouched when the projected area is 0, that is for a triangle seen edge-on.
int _PositionOfPointToTriangle(MMPoint3d<double> const& p0, MMPoint3d<double> const& p1, MMPoint3d<double> const& p2,
                               MMPoint3d<double> const& P, char& alongRay)
{
    MMPoint3d<double> const s[3] = {p0, p1, p2};
    MMPoint3d<double> const e[3] = {p1 - p0, p2 - p1, p0 - p2};
    // Twice the signed area. The corners (0,0), (4,0), (0,4) give 16: counter-clockwise seen from
    // +z, so the triangle faces along the ray.
    double const A = e[0].x * e[1].y - e[1].x * e[0].y;
    if (A == 0)
        return -1;
    alongRay = A > 0 ? 1 : 0;
    for (int k = 0; k < 3; ++k)
    {
        double const ex = e[k].x, ey = e[k].y;
        // The side of P is measured from the edge's lower end point (by x, then y) whichever way the
        // triangle runs along it, so the two triangles sharing an edge get the same value with opposite
        // signs and the point falls to exactly one of them however the products round.
        MMPoint3d<double> const& a = s[k];
        MMPoint3d<double> const& b = s[(k + 1) % 3];
        bool const fromB = b.x < a.x || (b.x == a.x && b.y < a.y);
        MMPoint3d<double> const& lo = fromB ? b : a;
        double const fx = fromB ? -ex : ex, fy = fromB ? -ey : ey;
        double const side = fx * (P.y - lo.y) - fy * (P.x - lo.x);
        double const c = fromB ? -side : side;
        if (A * c < 0)
            return -1;
        if (c == 0 && (ex != 0 || ey != 0))
        {
            // A point on an edge belongs to the triangle on one side. For P = (2,0) the triangle
            // above, with the edge running from (0,0) to (4,0), has ex = 4 and keeps it; its
            // neighbour below runs the edge backwards, has ex = -4 and refuses it. For negative A
            // the signs are mirrored, so inverted neighbours still share correctly.
            bool const outside = A > 0 ? (ey < 0 || (ey == 0 && ex < 0)) : (ey > 0 || (ey == 0 && ex > 0));
            if (outside)
                return -1;
        }
    }
    return 1;
}

namespace
{
// The rotation about the axis D x (0, 0, 1) (or (1, 0, 0) when D is vertical) through `origin` that carries
// D onto +z. Its cosine and sine come from D itself rather than from an angle: a ray along an axis then gets
// an exact frame (sin(pi) and cos(pi / 2) are not zero in double), so a ray through a mesh point still
// meets that point exactly and the tie-break of shared edges and points gives it to one triangle.
MMTransformMatrix MakeRayFrame(MMPoint3d<double> const& origin, MMPoint3d<double> const& D)
{
    MMTransformMatrix frame;
    double const across = std::hypot(D.x, D.y), length = std::hypot(across, D.z);
    if (!(length > 0))
    {
        frame.MakeRotation(origin, MMPoint3d<double>(1, 0, 0), 0.0);
        return frame;
    }
    // A vertical D has no horizontal part to derive an axis from, so x is used: D = (0, 0, -1)
    // gives c = -1 and t = 2, a half turn that negates y and z.
    double ax = 1, ay = 0;
    if (across > 0)
    {
        ax = D.y / across;
        ay = -D.x / across;
    }
    double const c = D.z / length, s = across / length, t = 1 - c;
    double const r[3][3] = {{ax * ax * t + c, ax * ay * t, ay * s},
                            {ax * ay * t, ay * ay * t + c, -ax * s},
                            {-ay * s, ax * s, c}};
    double const o[3] = {origin.x, origin.y, origin.z};
    double m[12];
    for (int i = 0; i < 3; ++i)
    {
        double moved = 0;
        for (int j = 0; j < 3; ++j)
        {
            m[4 * i + j] = r[i][j];
            moved += r[i][j] * o[j];
        }
        // Moves the rotated origin back onto itself. Callers rely on this by using _origin
        // unconverted in the ray frame.
        m[4 * i + 3] = o[i] - moved;
    }
    frame.MakeFromDouble12(m);
    return frame;
}
} // namespace

MStlBaseOperatorRaycast::MStlBaseOperatorRaycast() { ClearOperator(); }

MStlBaseOperatorRaycast::~MStlBaseOperatorRaycast() { _result.clear(); }

void MStlBaseOperatorRaycast::ClearOperator()
{
    _mesh = nullptr;
    _result.clear();
}

void MStlBaseOperatorRaycast::Operate()
{
    if (_useMeshQueries)
        _DoRaycastViaMeshQueries();
    else
        _DoRaycast();
}

// Marks on which sides of the ray each point lies in the ray frame; a point level with the ray
// gets both bits of that axis. The points' status bytes are overwritten, so nothing else may keep
// data there during the cast.
void MStlBaseOperatorRaycast::_ClassifyStlPoints()
{
    double const x0 = _origin.x, y0 = _origin.y;
    for (auto* node = _mesh->GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
    {
        MStlPoint& p = node->element;
        MMPoint3d<double> const q = _frame(MMPoint3d<double>(static_cast<double>(p.GetX()), static_cast<double>(p.GetY()),
                                                             static_cast<double>(p.GetZ())),
                                           false);
        unsigned char code = 0;
        if (q.x <= x0)
            code |= 1;
        if (q.x >= x0)
            code |= 2;
        if (q.y <= y0)
            code |= 4;
        if (q.y >= y0)
            code |= 8;
        p.SetStatusByte(code);
    }
}

void MStlBaseOperatorRaycast::_DoRaycast()
{
    if (_mesh == nullptr)
        return;
    _frame = MakeRayFrame(_origin, _direction);
    _ClassifyStlPoints();
    MMPoint3d<double> const O = _origin;
    _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle& t = node->element;
        // All four bits together mean the triangle's x-y rectangle contains the ray. This cheap
        // test drops most misses before corners are transformed, but corner regions still pass, so
        // the exact test follows.
        if ((t.GetPoint(0)->GetStatusByte() | t.GetPoint(1)->GetStatusByte() | t.GetPoint(2)->GetStatusByte()) != 15)
            return;
        MMPoint3d<double> c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = _frame(t.GetVertex(k), false);
        char along = 0;
        if (_PositionOfPointToTriangle(c[0], c[1], c[2], O, along) < 0)
            return;
        MMPoint3d<double> n = (c[1] - c[0]).Cross(c[2] - c[0]);
        double d = -n.Dot(c[0]);
        double const len = n.Length();
        if (len != 0)
        {
            n = n * (1.0 / len);
            d /= len;
        }
        double t0 = 0;
        MMPoint3d<double> hitFrame(0, 0, 0);
        if (n.z != 0)
        {
            // Solves the plane equation for the step along z: a plane at z = 5 with n = (0, 0, 1)
            // has d = -5, and from O.z = 2 the step is 3.
            t0 = -(d + n.Dot(O)) / n.z;
            hitFrame = MMPoint3d<double>(O.x, O.y, O.z + t0);
        }
        RaycastIntersection hit;
        hit.triangle = &t;
        _frame.InverseTransform(hit.hitPoint, hitFrame, false);
        hit.distance = O.z + t0;
        hit.isAlongRay = along;
        _result.insert(hit);
    });
}

// Uses the stored normals, which must be up to date, whereas _DoRaycast works from the corners.
// The segment spans the whole double range, so hits behind the origin are found as well.
void MStlBaseOperatorRaycast::_DoRaycastViaMeshQueries()
{
    if (_mesh == nullptr)
        return;
    auto const* tree = Property::GetInstance(Handle(_mesh));
    double const big = std::numeric_limits<double>::max();
    MMPoint3d<double> const D = _direction;
    for (auto it = tree->Begin_IteratorByLineSegment(_origin, D, -big, big); !it.IsAtEnd(); it.increment())
    {
        auto* t = const_cast<MStlTriangle*>(it.dereference().triangle);
        float const* f = t->GetNormal();
        MMPoint3d<double> const n(f[0], f[1], f[2]);
        double const nd = n.Dot(D);
        // A ray almost within the triangle's plane is skipped, since dividing by so small a value
        // would throw the hit point far off.
        if (std::fabs(nd) < static_cast<double>(0.0010358009f))
            continue;
        double const s = n.Dot(t->GetVertex(0) - _origin) / nd;
        MMPoint3d<double> const X = _origin + D * s;
        MMPoint3d<double> const g = X - _origin;
        // Measured from the hit point, so D need not have unit length: with D = (0, 0, 2) and a
        // plane 6 above the origin, s is 3 but the length is 6.
        double const len = ScaledLength(g);
        RaycastIntersection hit;
        hit.triangle = t;
        hit.hitPoint = X;
        hit.distance = D.Dot(g) > 0 ? len : -len;
        hit.isAlongRay = nd > 0 ? 1 : 0;
        _result.insert(hit);
    }
}
