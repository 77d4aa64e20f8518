/*
 * Sums values attached to directions and answers how much lies within a cone around a given
 * direction. The sphere is an icosahedron whose 20 faces are split into four, level by level;
 * AddPointValue sends a value down one path of triangles, each adding it to its total. GetValue
 * uses those totals where a triangle is fully inside or outside the cone and goes deeper only at
 * the rim. The tree normalises directions on entry, because the cosine tests need unit vectors.
 */
#include "triangles/dataqueries/SphereSplitTree.h"

#include <algorithm>
#include <cmath>

namespace
{
using P3 = MMPoint3d<double>;

constexpr double kInsideTolerance = 1.4901161193847656e-8;
constexpr double kPi = 3.141592653589793;

P3 Normalised(P3 p)
{
    p.Normalise();
    return p;
}

P3 Mid(P3 const& a, P3 const& b) { return P3((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2); }

double SquaredDistance(P3 const& a, P3 const& b) { return (a - b).LengthSquared(); }
} // namespace

SphereSplitTree::SphereTriangle::SphereTriangle(P3 const& a, P3 const& b, P3 const& c, int levels)
    : _corners{Normalised(a), Normalised(b), Normalised(c)}
{
    // A triangle has either four children or none, so the other methods test just the first. The
    // midpoints passed below lie inside the sphere until the child's constructor normalises them.
    if (levels < 1)
        return;
    P3 const& A = _corners[0];
    P3 const& B = _corners[1];
    P3 const& C = _corners[2];
    _children[0] = std::make_unique<SphereTriangle>(A, Mid(A, B), Mid(A, C), levels - 1);
    _children[1] = std::make_unique<SphereTriangle>(B, Mid(B, C), Mid(B, A), levels - 1);
    _children[2] = std::make_unique<SphereTriangle>(C, Mid(C, A), Mid(C, B), levels - 1);
    _children[3] = std::make_unique<SphereTriangle>(Mid(A, B), Mid(B, C), Mid(C, A), levels - 1);
}

bool SphereSplitTree::SphereTriangle::IsPointInside(P3 const& p) const
{
    for (int i = 0; i < 3; ++i)
    {
        P3 const n = Normalised(_corners[i].Cross(_corners[(i + 1) % 3]));
        // The third corner tells which side is inside, so the corner order does not matter. The
        // tolerance lets both neighbours accept a point on their shared edge.
        double const s = n.Dot(_corners[(i + 2) % 3]) >= 0 ? 1.0 : -1.0;
        if (n.Dot(p) * s < -kInsideTolerance)
            return false;
    }
    return true;
}

bool SphereSplitTree::SphereTriangle::AddPointValue(P3 const& p, double value)
{
    if (!IsPointInside(p))
        return false;
    // The first child that accepts ends the search, so a point on a shared edge counts once. What
    // no child takes goes to _kept, which keeps _value equal to _kept plus the children's totals.
    _value += value;
    if (!_children[0])
        return true;
    for (auto const& child : _children)
        if (child->AddPointValue(p, value))
            return true;
    _kept += value;
    return true;
}

// On the full circle through e1 and e2, q and -q are the points farthest from and nearest to p.
// The test keeps one that lies beyond the chord as seen from the origin, which means on the arc.
// With neither there, e1 will do, as _GetMaxCosine checks the corners anyway.
P3 SphereSplitTree::SphereTriangle::_GetExtremumPoint(P3 const& p, P3 const& e1, P3 const& e2)
{
    P3 const c = e1.Cross(e2);
    P3 m = c.Cross(p);
    if (!m.Normalise())
        return e1;
    P3 const q = Normalised(c.Cross(m));
    P3 const edge = e2 - e1;
    P3 const side = e1.Cross(edge);
    for (P3 const& candidate : {q, -q})
        if (side.Dot((e1 - candidate).Cross(edge)) <= 0)
            return candidate;
    return e1;
}

double SphereSplitTree::SphereTriangle::_GetMaxCosine(P3 const& p) const
{
    if (IsPointInside(p))
        return 1;
    P3 const& A = _corners[0];
    P3 const& B = _corners[1];
    P3 const& C = _corners[2];
    double best = std::max(A.Dot(p), -1.0);
    best = std::max(best, B.Dot(p));
    best = std::max(best, C.Dot(p));
    best = std::max(best, _GetExtremumPoint(p, A, B).Dot(p));
    best = std::max(best, _GetExtremumPoint(p, B, C).Dot(p));
    best = std::max(best, _GetExtremumPoint(p, C, A).Dot(p));
    return best;
}

// The point farthest from p is the one nearest to -p, with the sign of its cosine turned.
double SphereSplitTree::SphereTriangle::_GetMinCosine(P3 const& p) const { return -_GetMaxCosine(-p); }

double SphereSplitTree::SphereTriangle::GetValue(P3 const& p, double cosLimit) const
{
    if (_GetMinCosine(p) >= cosLimit)
        return _value;
    if (cosLimit > _GetMaxCosine(p))
        return 0;
    // At the rim a leaf counts fully or not at all, by its centre, so the result is only as fine
    // as the leaves.
    bool const centreIn = GetCenter().Dot(p) >= cosLimit;
    if (!_children[0])
        return centreIn ? _value : 0;
    double sum = centreIn ? _kept : 0;
    for (auto const& child : _children)
        sum += child->GetValue(p, cosLimit);
    return sum;
}

double SphereSplitTree::SphereTriangle::GetMaxError() const
{
    if (!_children[0])
    {
        // The angle in degrees from a leaf's centre to its farthest point, about 37.4 for an
        // unsplit face.
        double const x = std::clamp(_GetMinCosine(GetCenter()), -1.0, 1.0);
        return std::acos(x) / kPi * 180;
    }
    double best = 0;
    for (auto const& child : _children)
        best = std::max(best, child->GetMaxError());
    return best;
}

P3 SphereSplitTree::SphereTriangle::GetCenter() const
{
    return Normalised(P3((_corners[0].x + _corners[1].x + _corners[2].x) / 3,
                         (_corners[0].y + _corners[1].y + _corners[2].y) / 3,
                         (_corners[0].z + _corners[1].z + _corners[2].z) / 3));
}

void SphereSplitTree::SphereTriangle::GetCentersOfLowLevelTriangles(std::vector<P3>& out) const
{
    if (!_children[0])
    {
        out.push_back(GetCenter());
        return;
    }
    for (auto const& child : _children)
        child->GetCentersOfLowLevelTriangles(out);
}

SphereSplitTree::SphereSplitTree(int levels)
{
    double const phi = 1.618033988749895;
    std::vector<P3> v;
    for (double s : {-1.0, 1.0})
        for (double t : {-1.0, 1.0})
        {
            v.emplace_back(0, s, t * phi);
            v.emplace_back(s, t * phi, 0);
            v.emplace_back(t * phi, 0, s);
        }
    // v[0] and v[6] share an edge, so d2 is 4; the next larger squared distance is about 10.5, far
    // outside the band.
    double const d2 = SquaredDistance(v[0], v[6]);
    double const lo = d2 - 0.01, hi = d2 + 0.01;
    auto inBand = [&](int i, int j) {
        double const q = SquaredDistance(v[i], v[j]);
        return q > lo && q < hi;
    };
    int const n = static_cast<int>(v.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k)
            {
                if (!inBand(i, j) || !inBand(i, k) || !inBand(j, k))
                    continue;
                if ((v[j] - v[i]).Cross(v[k] - v[j]).Dot(v[i]) > 0)
                    _top.push_back(std::make_unique<SphereTriangle>(v[i], v[j], v[k], levels));
                else
                    _top.push_back(std::make_unique<SphereTriangle>(v[i], v[k], v[j], levels));
            }
}

SphereSplitTree::~SphereSplitTree() = default;

void SphereSplitTree::GetUniformlyDistributedPoints(std::vector<P3>& out, int levels)
{
    out.clear();
    // Yields 20 points for 0 levels and four times as many for each further level, so 80 for 1.
    SphereSplitTree const tree(levels);
    for (auto const& top : tree._top)
        top->GetCentersOfLowLevelTriangles(out);
}

bool SphereSplitTree::AddPointValue(P3 const& p, double value)
{
    P3 const d = Normalised(p);
    for (auto const& top : _top)
        if (top->AddPointValue(d, value))
            return true;
    return false;
}

double SphereSplitTree::GetValue(P3 const& p, double cosLimit) const
{
    P3 const d = Normalised(p);
    double sum = 0;
    for (auto const& top : _top)
        sum += top->GetValue(d, cosLimit);
    return sum;
}

// The top triangles are congruent and split alike, so the first one speaks for the rest.
double SphereSplitTree::GetMaxError() const { return _top.empty() ? 0 : _top.front()->GetMaxError(); }
