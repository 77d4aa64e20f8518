/*
 * Turns the part of a mesh inside a sphere into weighted points and a summed normal. From a start
 * triangle it spreads over edges that the sphere cuts or contains and clips each triangle to a
 * polygon. Each polygon's area is then spread over its corners and centroid, and nearby points are
 * merged last so that their weights add up. The crossing flags filled during clipping also steer
 * the spread.
 */
#include "analysis/surface/curvature/MNeighborhoodPointsSampler.h"

#include "analysis/surface/curvature/MCacheForMultipleCalculation.h"

#include "math/mathcore/MMQuadratics.h"
#include "math/mathcore/MMScaledLength.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <deque>
#include <limits>
#include <map>
#include <set>

using Sampler = MNeighborhoodPointsSampler<MAdjacentTrianglesCalculatorCached>;

namespace
{
// Squared distance below which points of neighbouring polygons are one output point.
constexpr double kMergeDistanceSquared = 0.0003452669770922512;

double Length(MMPoint3d<double> const& v)
{
    return MMScaledLength(v.x, v.y, v.z);
}

bool HasArea(MStlTriangle const& t)
{
    MMPoint3d<double> const v0 = t.GetVertex(0);
    return (t.GetVertex(1) - v0).Cross(t.GetVertex(2) - v0) != MMPoint3d<double>(0, 0, 0);
}

MMPoint3d<double> StoredNormal(MStlTriangle const& t)
{
    float const* n = t.GetNormal();
    return {n[0], n[1], n[2]};
}
} // namespace

// Solves |a + s(b - a) - centre| = radius for each edge, with s = 0 at corner k and s = 1 at the
// next corner. Bounds left infinite fail the later range tests, so such an edge adds no point. An
// edge from 10 away to the centre itself, with radius 4, has roots 0.6 and 1.4 and counts as
// crossing.
Sampler::IntersectionResult::IntersectionResult(bool* edgeCrosses, MMPoint3d<double> centre, double radius,
                                                MStlTriangle* triangle)
{
    double const inf = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 3; ++k)
    {
        m_lo[k] = m_hi[k] = inf;
        edgeCrosses[k] = false;
        MMPoint3d<double> const a = triangle->GetVertex(k);
        MMPoint3d<double> const d = triangle->GetVertex((k + 1) % 3) - a;
        MMQuadraticEquation q;
        q.a = d.Dot(d);
        q.b = 2.0 * d.Dot(a - centre);
        q.c = (a - centre).Dot(a - centre) - radius * radius;
        // A zero-length edge has no line to cut.
        if (q.a == 0.0 || !q.Solve())
            continue;
        if (q.numberOfRoots == 1)
        {
            m_lo[k] = m_hi[k] = q.root1;
            continue;
        }
        m_lo[k] = std::min(q.root1, q.root2);
        m_hi[k] = std::max(q.root1, q.root2);
        // An edge wholly inside the sphere, such as lo = -1 and hi = 2, passes too; the spread
        // needs this to get through the interior.
        edgeCrosses[k] = m_lo[k] < 1.0 && m_hi[k] > 0.0;
    }
}

void Sampler::GetIntersectionVertices(std::vector<MMPoint3d<double>>& polygon, bool* edgeCrosses,
                                      MStlTriangle* triangle, MMPoint3d<double> centre, double radius)
{
    IntersectionResult const cut(edgeCrosses, centre, radius, triangle);
    for (int k = 0; k < 3; ++k)
    {
        MMPoint3d<double> const a = triangle->GetVertex(k);
        MMPoint3d<double> const b = triangle->GetVertex((k + 1) % 3);
        double const lo = cut.m_lo[k], hi = cut.m_hi[k];
        // Working edge by edge keeps the polygon in order round the triangle. A start corner
        // inside the sphere is kept, otherwise the entry point is. An end corner inside is left to
        // the next edge, which starts there, so it is not added twice.
        if (lo <= 0.0 && 0.0 <= hi)
            polygon.push_back(a);
        else if (0.0 < lo && lo < 1.0)
            polygon.push_back(a * (1.0 - lo) + b * lo);
        if (0.0 < hi && hi < 1.0)
            polygon.push_back(a * (1.0 - hi) + b * hi);
    }
}

// Projects the centre into the triangle's plane, where the sphere cuts out a circle, and returns
// the point of that circle in the direction of the chord's midpoint. The triangle must have area,
// because the plane normal comes from its cross product.
MMPoint3d<double> Sampler::AddPointOnArc(MStlTriangle* triangle, MMPoint3d<double> a, MMPoint3d<double> b,
                                         MMPoint3d<double> centre, double /*radius*/)
{
    MMPoint3d<double> const v0 = triangle->GetVertex(0);
    MMPoint3d<double> m = (triangle->GetVertex(1) - v0).Cross(triangle->GetVertex(2) - v0);
    m.Normalise();
    MMPoint3d<double> const projected = centre - m * (m.Dot(centre) - m.Dot(v0));
    double const rho = Length(a - projected);
    MMPoint3d<double> u = (a + b) * 0.5 - projected;
    u.Normalise();
    return projected + u * rho;
}

void Sampler::AddPointsInNeighborhood(std::vector<MMPoint3d<double>>& points, std::vector<double>& weights,
                                      MMPoint3d<double>& normal, MStlTriangle* start,
                                      MMPoint3d<double> centre, double radius,
                                      MAdjacentTrianglesCalculatorCached& adjacency)
{
    points.clear();
    weights.clear();
    normal = MMPoint3d<double>(0, 0, 0);
    std::deque<MStlTriangle*> stack{start};
    std::set<MStlTriangle*> handled;
    std::vector<std::pair<MStlTriangle*, std::vector<MMPoint3d<double>>>> polygons;
    while (!stack.empty())
    {
        MStlTriangle* t = stack.back();
        stack.pop_back();
        // Several neighbours can push the same triangle before it is popped, so repeats are
        // dropped here.
        if (!handled.insert(t).second)
            continue;
        std::vector<MMPoint3d<double>> polygon;
        bool crosses[3];
        GetIntersectionVertices(polygon, crosses, t, centre, radius);
        polygons.emplace_back(t, std::move(polygon));
        for (int k = 0; k < 3; ++k)
        {
            MStlTriangle* n = adjacency.GetNeighbour(*t, k);
            if (crosses[k] && n != nullptr && handled.count(n) == 0)
                stack.push_back(n);
        }
    }
    // If the spread reached no neighbour, the lists stay empty and the stored normal is the only
    // result.
    if (handled.size() == 1)
    {
        normal = StoredNormal(*start);
        return;
    }
    std::map<MMPoint3d<double>, double, MCacheForMultipleCalculation::PointLess> pointWeights;
    for (auto& [t, polygon] : polygons)
    {
        if (polygon.empty() || !HasArea(*t))
            continue;
        // Two points enclose no area, so a third one on the arc makes them a triangle.
        if (polygon.size() == 2)
            polygon.push_back(AddPointOnArc(t, polygon[0], polygon[1], centre, radius));
        MMPoint3d<double> g(0, 0, 0);
        for (auto const& p : polygon)
            g += p;
        g = g * (1.0 / static_cast<double>(polygon.size()));
        for (std::size_t i = 0; i < polygon.size(); ++i)
        {
            MMPoint3d<double> const& p = polygon[i];
            MMPoint3d<double> const& q = polygon[(i + 1) % polygon.size()];
            MMPoint3d<double> const cross = (p - g).Cross(q - g);
            double const area = Length(cross) / 2.0;
            // Each fan triangle gives its full area to all three of its points, so the weights add
            // up to three times the fan area, one third of it on the centroid.
            pointWeights[g] += area;
            pointWeights[p] += area;
            pointWeights[q] += area;
            normal += cross * 0.5;
        }
    }
    // The first kept point within the merge distance takes the weight and does not move. The map's
    // order, not the visiting order, decides which point that is.
    for (auto const& [p, w] : pointWeights)
    {
        std::size_t found = points.size();
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            MMPoint3d<double> const d = points[i] - p;
            if (d.Dot(d) < kMergeDistanceSquared)
            {
                found = i;
                break;
            }
        }
        if (found == points.size())
        {
            points.push_back(p);
            weights.push_back(0.0);
        }
        weights[found] += w;
    }
}
