/*
 * Estimates the normal and curvature at a point of a mesh triangle by fitting a quadric to
 * weighted points around it. The point arrives as corner weights; GetPointsInRadius floods
 * outwards from the triangle, clips what it meets to the sphere and gathers points weighted by the
 * area inside. The lists then go to the surface fit, with a neighbourhood or stored normal as the
 * result when points are too few or the fit fails. The cache is shared scratch space, so each
 * gathering has to leave marks and weights cleared for the next one.
 */
#include "analysis/surface/curvature/MQuadricFittingHelper.h"

#include "analysis/surface/curvature/MNeighborhoodPointsSampler.h"
#include "analysis/surface/curvature/MQuadricSurface.h"
#include "math/mathcore/MMScaledLength.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <cmath>

namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;

double Length(MMPoint3d<double> const& v)
{
    return MMScaledLength(v.x, v.y, v.z);
}

double Area(MMPoint3d<double> const& a, MMPoint3d<double> const& b, MMPoint3d<double> const& c)
{
    return Length((b - a).Cross(c - a)) / 2.0;
}

MMPoint3d<double> StoredNormal(MStlTriangle const& t)
{
    float const* n = t.GetNormal();
    return {n[0], n[1], n[2]};
}

// A zero vector stays zero instead of being divided by its length, so opposing normals that cancel
// out produce no NaN.
void NormaliseSafe(MMPoint3d<double>& v)
{
    double const length = Length(v);
    if (length > 0.0)
        v = v * (1.0 / length);
}

bool LexLess(MMPoint3d<double> const& a, MMPoint3d<double> const& b)
{
    if (a.x != b.x)
        return a.x < b.x;
    if (a.y != b.y)
        return a.y < b.y;
    return a.z < b.z;
}

// Samples strictly between the two ends of a side at the spacing (none below DBL_EPSILON).
unsigned long SampleCount(double length, double spacing)
{
    // Written as a negated comparison so that a NaN spacing also gives no samples.
    if (!(spacing > kEpsilon))
        return 0;
    // The side is split into equal steps no longer than the spacing. Length 10 at spacing 3 gives
    // 4 steps of 2.5 and so 3 samples; length 9 gives 3 steps and 2 samples. A zero length would
    // give -1, which becomes 0.
    double const n = std::ceil(length / spacing) - 1.0;
    return n > 0.0 ? static_cast<unsigned long>(n) : 0;
}
} // namespace

template <class Container>
MQuadricFittingHelper<Container>::MQuadricFittingHelper(MCurvatureContainer<Container> const& container,
                                                        MParams const& params,
                                                        MAdjacentTrianglesCalculatorCached* adjacency)
    : m_pAdjacency(adjacency), m_params(params), m_container(container),
      m_cache(std::make_unique<MCacheForMultipleCalculation>(m_container))
{
    // An adjacency passed in is borrowed and has to outlive this helper. The angle limit from
    // params is used just for the one created here; a borrowed one keeps its own limit.
    if (m_pAdjacency == nullptr)
    {
        m_ownedAdjacency =
            std::make_unique<MAdjacentTrianglesCalculatorCached>(m_container, params.m_cosMaxNormalAngle);
        m_pAdjacency = m_ownedAdjacency.get();
    }
}

template <class Container> MQuadricFittingHelper<Container>::~MQuadricFittingHelper()
{
    m_cache.reset();
    m_ownedAdjacency.reset();
}

template <class Container>
void MQuadricFittingHelper<Container>::_AddPointWeight(MStlTriangle const& t, int corner, double w)
{
    m_cache->AddCornerWeight(*t.GetPoint(corner), w);
}

// Adds a triangle that lies wholly inside the sphere and returns its area, which the caller uses
// to weight the normal. Without sampling each corner gets the full area. With sampling the area is
// shared equally by corners and side samples: sides 3, 4 and 5 at spacing 2 give 1 + 1 + 2
// samples, so each of the 7 points gets 6/7.
template <class Container>
double MQuadricFittingHelper<Container>::_AddTriangle(MStlTriangle& t, double spacing)
{
    double const a = t.SurfaceArea();
    if (spacing < kEpsilon)
    {
        for (int k = 0; k < 3; ++k)
            _AddPointWeight(t, k, a);
        return a;
    }
    unsigned long n[3];
    for (int k = 0; k < 3; ++k)
        n[k] = SampleCount(Length(t.GetVertex((k + 1) % 3) - t.GetVertex(k)), spacing);
    double const w = a / static_cast<double>(n[0] + n[1] + n[2] + 3);
    for (int k = 0; k < 3; ++k)
        _AddPointWeight(t, k, w);
    for (int k = 0; k < 3; ++k)
    {
        MMPoint3d<double> const from = t.GetVertex(k), to = t.GetVertex((k + 1) % 3);
        for (unsigned long j = 1; j <= n[k]; ++j)
        {
            double const s = static_cast<double>(j) / static_cast<double>(n[k] + 1);
            m_cache->AddExtraWeight(to * s + from * (1.0 - s), w);
        }
    }
    return a;
}

// Adds the inside part of a triangle that the sphere divides and returns that part's area. The odd
// corner is the one whose inside state differs from the other two. cut1 must lie on the side that
// ends at it and cut2 on the side that starts at it, or the outline below would cross itself.
template <class Container>
double MQuadricFittingHelper<Container>::_AddCutTriangle(MStlTriangle& t, int oddCorner, bool oddInside,
                                                         MMPoint3d<double> const& cut1,
                                                         MMPoint3d<double> const& cut2, double spacing)
{
    int const o = oddCorner, o1 = (oddCorner + 1) % 3, o2 = (oddCorner + 2) % 3;
    MMPoint3d<double> const vo = t.GetVertex(o), v1 = t.GetVertex(o1), v2 = t.GetVertex(o2);
    bool const sampled = spacing > kEpsilon;
    // The sides of the inside part, each from a start to an end point.
    struct Side
    {
        MMPoint3d<double> from, to;
    };
    std::vector<Side> sides;
    double area;
    if (oddInside)
    {
        // With the odd corner inside, the part is the triangle of that corner and the two cuts.
        area = Length((vo - cut1).Cross(cut2 - cut1)) / 2.0;
        sides = {{vo, cut1}, {vo, cut2}, {cut1, cut2}};
    }
    else
    {
        // Otherwise the part is the quadrilateral v1, v2, cut1, cut2, measured as two triangles
        // split along the line from v1 to cut1.
        area = Area(v1, v2, cut1) + Area(cut1, cut2, v1);
        sides = {{v1, v2}, {v2, cut1}, {cut1, cut2}, {v1, cut2}};
    }
    std::vector<unsigned long> counts(sides.size(), 0);
    unsigned long total = oddInside ? 3 : 4;
    if (sampled)
        for (std::size_t i = 0; i < sides.size(); ++i)
        {
            counts[i] = SampleCount(Length(sides[i].to - sides[i].from), spacing);
            total += counts[i];
        }
    // As for whole triangles, sampling divides the area among the points, while without it each
    // point gets the full area.
    double const w = sampled ? area / static_cast<double>(total) : area;
    if (oddInside)
        _AddPointWeight(t, o, w);
    else
    {
        _AddPointWeight(t, o1, w);
        _AddPointWeight(t, o2, w);
    }
    m_cache->AddExtraWeight(cut1, w);
    m_cache->AddExtraWeight(cut2, w);
    if (sampled)
        for (std::size_t i = 0; i < sides.size(); ++i)
            for (unsigned long j = 1; j <= counts[i]; ++j)
            {
                double const s = static_cast<double>(j) / static_cast<double>(counts[i] + 1);
                m_cache->AddExtraWeight(sides[i].to * s + sides[i].from * (1.0 - s), w);
            }
    return area;
}

// Finds where the line through a and b meets the sphere, as parameters of b + t(a - b): t = 1 is a
// and t = 0 is b. The caller has to blend the ends the same way round. Returns false if the line
// misses the sphere or the ends practically coincide; on success t1 is not above t2.
template <class Container>
bool MQuadricFittingHelper<Container>::_GetPointParamsInBetween(MMPoint3d<double> const& c,
                                                                MMPoint3d<double> const& a,
                                                                MMPoint3d<double> const& b, double radius,
                                                                double& t1, double& t2)
{
    MMPoint3d<double> const ab = a - b, bc = b - c;
    double const A = ab.Dot(ab);
    double const B = 2.0 * ab.Dot(bc);
    double const C = bc.Dot(bc) - radius * radius;
    if (std::fabs(A) < kEpsilon)
    {
        if (std::fabs(B) < kEpsilon)
            return false;
        t1 = t2 = -C / B;
        return true;
    }
    double const disc = B * B - 4.0 * A * C;
    if (disc < 0.0)
        return false;
    t1 = (-B - std::sqrt(disc)) / (2.0 * A);
    t2 = (std::sqrt(disc) - B) / (2.0 * A);
    return true;
}

// Floods over the adjacency from t0 and fills points, weights and a normal summed by inside area.
// cw holds the corner weights of the centre within t0, so (1, 0, 0) is corner 0. Neighbours across
// an edge that the adjacency left empty are not entered, which keeps the gathering from passing
// sharp edges.
template <class Container>
void MQuadricFittingHelper<Container>::GetPointsInRadius(std::vector<MMPoint3d<double>>& points,
                                                         std::vector<double>& weights,
                                                         MMPoint3d<double>& normal, MStlTriangle* t0,
                                                         MMPoint3d<double> cw, double radius)
{
    MMPoint3d<double> const c = t0->GetVertex(0) * cw.x + t0->GetVertex(1) * cw.y + t0->GetVertex(2) * cw.z;
    points.clear();
    weights.clear();
    normal = MMPoint3d<double>(0, 0, 0);
    double const r2 = radius * radius;
    auto& cache = *m_cache;
    cache.m_stack.clear();
    cache.m_stack.push_back(t0);
    cache.MarkVisited(*t0);
    while (!cache.m_stack.empty())
    {
        MStlTriangle* t = cache.m_stack.back();
        cache.m_stack.pop_back();
        MMPoint3d<double> v[3];
        double d[3];
        bool inside[3];
        for (int k = 0; k < 3; ++k)
        {
            v[k] = t->GetVertex(k);
            MMPoint3d<double> const diff = v[k] - c;
            d[k] = diff.Dot(diff);
            // A corner exactly on the sphere counts as inside for clipping, but the spread below
            // needs an edge end strictly inside.
            inside[k] = r2 >= d[k];
        }
        MMPoint3d<double> const tn = StoredNormal(*t);
        if (inside[0] && inside[1] && inside[2])
            normal += tn * _AddTriangle(*t, m_params.m_sampleSpacing);
        else if (!inside[0] && !inside[1] && !inside[2])
        {
            if (t != t0)
                continue; // reached across an edge with a corner inside: cannot happen but for rounding
            // The sphere reaches no corner of the start triangle, so the lists stay empty and its
            // stored normal is returned. This path skips the common ending and has to reset the
            // cache itself.
            cache.m_stack.clear();
            cache.ClearVisited();
            cache.DiscardGathering();
            normal = StoredNormal(*t0);
            return;
        }
        else
        {
            int i = 0;
            // Two corners always agree in a mixed triangle, so the search ends by i = 2, and the
            // corner opposite that pair is the odd one. For inside = {true, false, false} it stops
            // at i = 1 and gives o = 0.
            while (inside[i] != inside[(i + 1) % 3])
                ++i;
            int const o = (i + 2) % 3;
            auto cutOn = [&](int p, int q) {
                MMPoint3d<double> s = v[p], g = v[q];
                // Sorting the ends makes both triangles at an edge run the same arithmetic, so
                // they get exactly the same cut point despite walking the edge in opposite
                // directions.
                if (LexLess(g, s))
                    std::swap(s, g);
                double t1 = 0.0, t2 = 0.0;
                // An edge with one end inside always meets the sphere; rounding aside, keep the inside end.
                if (!_GetPointParamsInBetween(c, s, g, radius, t1, t2))
                    return inside[p] ? v[p] : v[q];
                // With one end inside and one outside, a single root lies between 0 and 1, and it
                // is the one nearer to 0.5. For g at the centre, s 10 away and radius 4, the roots
                // are -0.4 and 0.4, and 0.4 is taken.
                double const tt = std::fabs(t2 - 0.5) < std::fabs(t1 - 0.5) ? t2 : t1;
                return s * tt + g * (1.0 - tt);
            };
            MMPoint3d<double> const cut1 = cutOn((o + 2) % 3, o);
            MMPoint3d<double> const cut2 = cutOn(o, (o + 1) % 3);
            normal += tn * _AddCutTriangle(*t, o, inside[o], cut1, cut2, m_params.m_sampleSpacing);
        }
        for (int k = 0; k < 3; ++k)
        {
            MStlTriangle* n = m_pAdjacency->GetNeighbour(*t, k);
            if (n != nullptr && !cache.IsVisited(*n) && (r2 > d[k] || r2 > d[(k + 1) % 3]))
            {
                cache.m_stack.push_back(n);
                // Marking at the push, not at the pop, keeps a triangle from being stacked twice
                // and its area from being counted twice.
                cache.MarkVisited(*n);
            }
        }
    }
    // In fixed radius mode, five or fewer gathered points are dropped and the polygon sampler
    // starts afresh with the same centre and radius, replacing the normal as well. Either branch
    // leaves the corner weights at zero for the next call.
    if (m_params.m_neighbourhoodMode != eFixedRadius || cache.GetNumGathered() > 5)
        cache.FillOutput(points, weights);
    else
    {
        cache.DiscardGathering();
        MNeighborhoodPointsSampler<MAdjacentTrianglesCalculatorCached>::AddPointsInNeighborhood(
            points, weights, normal, t0, c, radius, *m_pAdjacency);
    }
    NormaliseSafe(normal);
    cache.ClearVisited();
}

// A radius of zero or less selects the one from params; if that is not positive either, just the
// stored normal is returned. The early returns leave the curvature at its default.
template <class Container>
MQuadricFittingHelperBase::CurvatureAndNormal MQuadricFittingHelper<
    Container>::_GetCurvatureAndNormalOfTrianglePointByQuadricsFitting(MStlTriangle* t, MMPoint3d<double> cw,
                                                                       EQuadricFittinNormalCalcMethod method,
                                                                       double radius)
{
    CurvatureAndNormal result;
    if (radius <= 0.0)
        radius = m_params.m_radius;
    if (!(radius > 0.0))
    {
        result.normal = StoredNormal(*t);
        return result;
    }
    MMPoint3d<double> const c = t->GetVertex(0) * cw.x + t->GetVertex(1) * cw.y + t->GetVertex(2) * cw.z;
    auto& cache = *m_cache;
    cache.m_points.clear();
    cache.m_weights.clear();
    MMPoint3d<double> n(0, 0, 0);
    if (m_params.m_neighbourhoodMode == eFixedRadius)
    {
        GetPointsInRadius(cache.m_points, cache.m_weights, n, t, cw, radius);
        NormaliseSafe(n);
        if (cache.m_points.size() < m_params.m_minPointCount || method == eNormalFromNeighbourhood)
        {
            result.normal = n;
            return result;
        }
    }
    else if (m_params.m_neighbourhoodMode == eGrowRadius)
    {
        // The radius doubles until at least 6 points are found, for five tries at most: a start of
        // 1 tries 1, 2, 4, 8 and 16. Each try gathers from scratch.
        double r = radius;
        for (int attempt = 0; attempt < 5; ++attempt, r *= 2.0)
        {
            GetPointsInRadius(cache.m_points, cache.m_weights, n, t, cw, r);
            if (cache.m_points.size() > 5)
                break;
        }
        if (cache.m_points.size() < 6)
        {
            result.normal = StoredNormal(*t);
            return result;
        }
    }
    NormaliseSafe(n);
    // Fit receives n itself, so this copy keeps the neighbourhood normal for the case that the fit
    // fails.
    MMPoint3d<double> const first = n;
    MQuadricSurface surface;
    if (!surface.Fit(c, cache.m_points, cache.m_weights, n, m_params.m_refineNormal))
    {
        result.normal = first;
        return result;
    }
    switch (m_params.m_curvatureType)
    {
    case 0:
        result.curvature = surface.GetCurvatureMean();
        break;
    case 1:
        result.curvature = surface.GetCurvatureGaussian();
        break;
    case 2:
        result.curvature = surface.GetCurvatureK1();
        break;
    case 3:
        result.curvature = surface.GetCurvatureK2();
        break;
    default:
        result.curvature = 0.0;
        break;
    }
    result.normal = n;
    return result;
}

// The template bodies live in this source file, so a container type not listed here would fail at
// link time.
template class MQuadricFittingHelper<MStlBaseContainer>;
template class MQuadricFittingHelper<MStlSurfaceContainer>;
template class MQuadricFittingHelper<MStlTriangleListContainer>;
template class MQuadricFittingHelper<MStlMarkedTrianglesContainer>;
template class MQuadricFittingHelper<MStlFeatureContainer>;
