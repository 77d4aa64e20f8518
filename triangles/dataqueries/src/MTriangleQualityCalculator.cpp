/*
 * Scores a triangle by its surroundings in the mesh: shared edges, folds towards neighbours and
 * jumps in size. The switch in GetTriangleShapeQuality sends these types to their own methods and
 * passes pure shape types on to M3DTriangleQualityCalculator with the corner coordinates. The
 * neighbour scores run from 0 to 1, with 1 the best. GetNumberOfBadTriangles applies the switch to
 * a whole mesh, and the combined ratio scores a triangle as if its corners had been moved.
 */
#include "triangles/dataqueries/MTriangleQualityCalculator.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/wrappers/StlHandles.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
using P3 = MMPoint3d<double>;
using TrevSDK::Triangles::MTriangleQualityCalculator;
using StlHandle = TrevMesh::StlBase::Handle::StlConstImpl<TrevMesh::StlBase::Handle::StlBasePolicy>;

constexpr double kPi = 3.141592653589793;
constexpr double kLargest = 1.7976931348623157e308;
constexpr double kUndefinedFold = 1.0248189854026301e18;

P3 NormalOf(MStlTriangle const* t)
{
    float const* n = t->GetNormal();
    return P3(n[0], n[1], n[2]);
}

MStlTriangle const* Adjacent(MStlTriangle const* t, int k) { return t->FindAdjacentTriangle(static_cast<unsigned char>(k), true); }

// Neighbours of neighbours lead back to the starting triangle, so it is excluded along with
// collapsed ones, whose tiny size would swamp a minimum.
bool Usable(MStlTriangle const* n, MStlTriangle const* self) { return n != nullptr && n != self && !n->IsCollapsed(); }

double LongestEdge(MStlTriangle const* t)
{
    double best = 0;
    for (int k = 0; k < 3; ++k)
        best = std::max(best, (t->GetVertex((k + 1) % 3) - t->GetVertex(k)).Length());
    return best;
}

using Size = std::function<double(MStlTriangle const*)>;

// Returns kLargest when there is no neighbour to measure, which leaves a caller's minimum
// unchanged. The triangle a walk started from is not excluded here; that does no harm, because
// Growth gives 1 when the minimum equals its own size.
double MinNeighbourSize(MStlTriangle const* t, Size const& size)
{
    double m = kLargest;
    for (int k = 0; k < 3; ++k)
    {
        MStlTriangle const* n = Adjacent(t, k);
        if (n != nullptr && !n->IsCollapsed())
            m = std::min(m, size(n));
    }
    return m;
}

// Compares a triangle's size with the smallest one within the given number of steps across edges.
// Size 10 beside a smallest neighbour of 4 gives 0.4, whereas size 3 beside 5 gives 1: only being
// larger than the surroundings lowers the score. The size function decides whether area or longest
// edge is compared.
double Growth(MStlTriangle const* t, Size const& size, int rings, bool edge)
{
    double const S = size(t);
    // A size of zero cannot exceed a neighbour's, so the answer is 1 without a search.
    if (S == 0)
        return 1;
    // A start value above S for every size, so a triangle without usable neighbours ends with 1.
    double m = 2 * S + 1;
    if (rings == 1)
    {
        m = MinNeighbourSize(t, size);
        if (edge)
            m = std::min(m, 2 * S + 1);
    }
    else
        for (int k = 0; k < 3; ++k)
        {
            MStlTriangle const* n = Adjacent(t, k);
            if (!Usable(n, t))
                continue;
            if (rings == 2)
            {
                // Two steps: the neighbour itself and the triangles around it.
                m = std::min({m, size(n), MinNeighbourSize(n, size)});
                continue;
            }
            m = std::min(m, size(n));
            for (int j = 0; j < 3; ++j)
            {
                MStlTriangle const* n2 = Adjacent(n, j);
                // The walk goes one step further than above, so it must neither return to t nor
                // stay on n.
                if (!Usable(n2, t) || n2 == n)
                    continue;
                m = std::min({m, size(n2), MinNeighbourSize(n2, size)});
            }
        }
    return S > m ? m / S : 1;
}

double Area(MStlTriangle const* t) { return t->SurfaceArea(); }

// Quality and weight of the fold between x and y for one curvature type.
struct Fold
{
    double q, w;
};
// Measures the bend between two neighbouring triangles in radians, with the sign telling its
// direction. The weight and the quality for both directions use whole radians, while the one-sided
// types use the full angle. A bend of 2.5 gives w = 2 / pi = 0.637, a convex quality of 1 - 2.5 /
// pi = 0.204 and a quality of 0.363 for both directions; a bend of 0.5 has weight 0.
Fold FoldOf(MStlTriangle const* x, MStlTriangle const* y, ETriangleQualityType type)
{
    int const sign = TrevSDK::Triangles::GetSignForDihedralAngle(x, y);
    Fold f{1, 0};
    if (sign == 0)
    {
        // An undefined fold: the largest weight, and a quality that leaves every minimum unchanged.
        f.w = 2147483647 / kPi;
        double const a = kUndefinedFold;
        if (type == eCurvatureConvex)
            f.q = 1 - a / kPi;
        return f;
    }
    // The normals are stored as floats, so the product of two equal ones can exceed 1, where acos
    // gives NaN.
    double const c = std::clamp(NormalOf(x).Dot(NormalOf(y)), -1.0, 1.0);
    double const a = sign * std::acos(c);
    double const k = std::trunc(a); // |a| <= pi: the 32-bit truncation is exact
    f.w = std::fabs(k) / kPi;
    switch (type)
    {
    case eCurvatureConvex: f.q = a > 0 ? 1 - a / kPi : 1; break;
    case eCurvatureConcave: f.q = a < 0 ? 1 + a / kPi : 1; break;
    default: f.q = 1 - std::fabs(k) / kPi; break;
    }
    return f;
}
} // namespace

// Tells a ridge (1) from a valley (-1), as seen from the side the normal of t points to. The
// result is 0 when a triangle is null or no edge is found that the two run through in opposite
// directions, so neighbours with conflicting orientation also give 0. Coplanar triangles give -1,
// which is harmless as their angle is 0.
int TrevSDK::Triangles::GetSignForDihedralAngle(MStlTriangle const* t, MStlTriangle const* n)
{
    if (t == nullptr || n == nullptr)
        return 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            if (!(n->GetVertex((j + 1) % 3) == t->GetVertex(i) && n->GetVertex(j) == t->GetVertex((i + 1) % 3)))
                continue;
            P3 const M = (t->GetVertex(i) + t->GetVertex((i + 1) % 3)) * 0.5;
            P3 const Q = (t->GetVertex((i + 2) % 3) + n->GetVertex((j + 2) % 3)) * 0.5;
            // M is the middle of the shared edge and Q the middle between the two far corners.
            // With an edge at height 1, far corners at height 0 and normals pointing up, M lies
            // above Q and the result is 1.
            return NormalOf(t).Dot(M - Q) > 0 ? 1 : -1;
        }
    return 0;
}

namespace TrevSDK::Triangles
{
double MTriangleQualityCalculator::GetTriangleShapeQuality(P3 const* points, MetricType type)
{
    return M3DTriangleQualityCalculator::GetTriangleShapeQuality(points, type);
}

// The share of edges that have a neighbour, so higher is better: one open edge gives 2 / 3.
double MTriangleQualityCalculator::GetTriangleShapeQualityBadEdgeRatio(MStlTriangle const* t)
{
    int n = 0;
    for (int k = 0; k < 3; ++k)
        n += Adjacent(t, k) != nullptr;
    return n / 3.0;
}

double MTriangleQualityCalculator::GetTriangleShapeQualityDanglingEdgeRatio(MStlTriangle const* t)
{
    int n = 0;
    for (int k = 0; k < 3; ++k)
    {
        MStlTriangle* out = nullptr;
        n += t->_CountEdgeNeighbours(static_cast<unsigned char>(k), out, false) >= 1;
    }
    return n / 3.0;
}

double MTriangleQualityCalculator::GetTriangleShapeQualityManifoldRatio(MStlTriangle const* t)
{
    int n = 0;
    for (int k = 0; k < 3; ++k)
    {
        MStlTriangle* out = nullptr;
        // Two or more neighbours across one edge mean that at least three triangles meet there;
        // each such edge costs a third.
        n += t->_CountEdgeNeighbours(static_cast<unsigned char>(k), out, false) >= 2;
    }
    return (3 - n) / 3.0;
}

double MTriangleQualityCalculator::GetTriangleShapeQualitySurfaceSmoothnessRatio(MStlTriangle const* t)
{
    // Both start values end in 1 if nothing lowers them, because the result is clamped.
    double smallest = Adjacent(t, 0) == nullptr ? 1 : std::numeric_limits<double>::infinity();
    P3 const nt = NormalOf(t);
    for (int k = 0; k < 3; ++k)
    {
        MStlTriangle const* n = Adjacent(t, k);
        if (n == nullptr)
            continue;
        P3 const nn = NormalOf(n);
        double const len = nt.Length() * nn.Length();
        // A zero normal has no direction and counts as a right angle, cosine 0.
        smallest = std::min(smallest, len == 0 ? 0 : std::clamp(nt.Dot(nn) / len, -1.0, 1.0));
    }
    // Maps the cosine from -1..1 to 0..1: a flat surface gives 1, a right-angled fold 0.5 and a
    // triangle folded back on its neighbour 0.
    return std::clamp(smallest * 0.5 + 0.5, 0.0, 1.0);
}

double MTriangleQualityCalculator::GetTriangleShapeQualityCurvatureRatio(MetricType type, MStlTriangle const* t)
{
    double M = 1, B = 1;
    for (int i = 0; i < 3; ++i)
    {
        MStlTriangle const* n = Adjacent(t, i);
        if (n == nullptr)
            continue;
        MStlPoint const* V = t->GetPoint(i);
        Fold const first = FoldOf(t, n, type);
        M = std::min(M, first.q);
        double qmin = first.q, S = first.w, D = 0;
        // Without a worse later fold the lowest fold is the first one, with its own weight.
        double E = first.w;
        MStlTriangle const* current = n;
        // A fan around V has at most as many folds as V has triangles.
        for (std::uint32_t steps = 0; steps <= V->GetNumTriangles(); ++steps)
        {
            int const j = current->GetPointIndex(V);
            // Crossing the edge numbered like V's corner in each triangle keeps the walk turning
            // around V. It ends at an open border or where V is not a corner.
            MStlTriangle const* next = j < 0 ? nullptr : Adjacent(current, j);
            if (next == nullptr)
                break;
            Fold const f = FoldOf(current, next, type);
            if (f.q < qmin)
            {
                // S still excludes the current fold here, so D is the weight before the worst
                // fold. Adding f.w first would count that fold twice.
                D = S;
                E = f.w;
                qmin = f.q;
            }
            S += f.w;
            // Tested after the sum, so the fold that closes the ring back to t is included.
            if (next == t)
                break;
            current = next;
        }
        // S - D - E is the weight after the worst fold, and the smaller side counts. If the first
        // fold is the worst, D is 0 and its quality stands without relief.
        double const R = std::min(D, S - D - E);
        B = std::min(B, R + qmin);
    }
    return std::clamp(std::min(M, B), 0.0, 1.0);
}

double MTriangleQualityCalculator::GetTriangleShapeQualityMarked(MStlTriangle const* t)
{
    return t->IsMarkedAnyMode() ? 0 : 1;
}

double MTriangleQualityCalculator::_MinNeighbourTriangleArea(MStlTriangle const* t) { return MinNeighbourSize(t, Area); }
double MTriangleQualityCalculator::_MinNeighbourTriangleEdge(MStlTriangle const* t)
{
    return MinNeighbourSize(t, LongestEdge);
}

double MTriangleQualityCalculator::GetTriangleShapeQualityGrowthFactor(MStlTriangle const* t) { return Growth(t, Area, 1, false); }
double MTriangleQualityCalculator::GetTriangleShapeQualityGrowthFactor2Rings(MStlTriangle const* t)
{
    return Growth(t, Area, 2, false);
}
double MTriangleQualityCalculator::GetTriangleShapeQualityGrowthFactor3Rings(MStlTriangle const* t)
{
    return Growth(t, Area, 3, false);
}
double MTriangleQualityCalculator::GetTriangleShapeQualityGrowthFactorMaxEdge(MStlTriangle const* t)
{
    return Growth(t, LongestEdge, 1, true);
}
double MTriangleQualityCalculator::GetTriangleShapeQualityGrowthFactorMaxEdge2Rings(MStlTriangle const* t)
{
    return Growth(t, LongestEdge, 2, true);
}
double MTriangleQualityCalculator::GetTriangleShapeQualityGrowthFactorMaxEdge3Rings(MStlTriangle const* t)
{
    return Growth(t, LongestEdge, 3, true);
}

double MTriangleQualityCalculator::GetTriangleShapeQuality(MStlTriangle const* t, MetricType type)
{
    switch (type)
    {
    case eEdgesWithNeighbour: return GetTriangleShapeQualityBadEdgeRatio(t);
    case eSharedEdges: return GetTriangleShapeQualityDanglingEdgeRatio(t);
    case eSurfaceSmoothness: return GetTriangleShapeQualitySurfaceSmoothnessRatio(t);
    case eManifoldEdges: return GetTriangleShapeQualityManifoldRatio(t);
    case eCurvatureConvex:
    case eCurvatureConcave:
    case eCurvatureBoth: return GetTriangleShapeQualityCurvatureRatio(type, t);
    case eUnmarked: return GetTriangleShapeQualityMarked(t);
    case eGrowthArea1: return GetTriangleShapeQualityGrowthFactor(t);
    case eGrowthArea2: return GetTriangleShapeQualityGrowthFactor2Rings(t);
    case eGrowthArea3: return GetTriangleShapeQualityGrowthFactor3Rings(t);
    case eGrowthEdge1: return GetTriangleShapeQualityGrowthFactorMaxEdge(t);
    case eGrowthEdge2: return GetTriangleShapeQualityGrowthFactorMaxEdge2Rings(t);
    case eGrowthEdge3: return GetTriangleShapeQualityGrowthFactorMaxEdge3Rings(t);
    default:
    {
        P3 const p[3] = {t->GetVertex(0), t->GetVertex(1), t->GetVertex(2)};
        return M3DTriangleQualityCalculator::GetTriangleShapeQuality(p, type);
    }
    }
}

// The lower of a growth score and a shape score, optionally for trial corner positions. With
// positions given, the mesh points themselves are moved for the duration of the call, so that
// neighbours sharing them are measured in their changed form too. Anything else reading the mesh
// meanwhile sees the moved corners.
double MTriangleQualityCalculator::GetTriangleShapeQualityGrowthFactorCombinedRatio(MStlTriangle const* t,
                                                                                 P3 const* positions,
                                                                                 MetricType shapeType,
                                                                                 MetricType growthType)
{
    struct Restore
    {
        MStlTriangle const* t = nullptr;
        long old[3][3] = {};
        // Runs on every way out, so the points return to their old coordinates even if a metric
        // throws.
        ~Restore()
        {
            if (t != nullptr)
                for (int k = 0; k < 3; ++k)
                    t->GetPoint(k)->Set(old[k]);
        }
    } restore;
    if (positions != nullptr)
    {
        restore.t = t;
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint* p = t->GetPoint(k);
            for (int a = 0; a < 3; ++a)
                restore.old[k][a] = p->Get(a);
        }
        // Moving starts once all three corners are saved; a point used by two corners would
        // otherwise be saved in its moved state. The cast drops fractions towards zero (2.9
        // becomes 2, -2.9 becomes -2), so growth sees whole units while the shape score uses the
        // exact positions.
        for (int k = 0; k < 3; ++k)
            t->GetPoint(k)->Set(static_cast<long>(positions[k].x), static_cast<long>(positions[k].y),
                                static_cast<long>(positions[k].z));
    }
    // A type outside the growth range gives 0, and the result then cannot exceed 0.
    double const growth = growthType >= eGrowthArea1 && growthType <= eGrowthEdge3 ? GetTriangleShapeQuality(t, growthType) : 0;
    // A shape type that GetIsAutoRemeshPossible rejects counts as 1, which leaves the decision to
    // growth.
    double const shape = GetIsAutoRemeshPossible(shapeType)
                             ? (positions != nullptr
                                    ? M3DTriangleQualityCalculator::GetTriangleShapeQuality(positions, shapeType)
                                    : GetTriangleShapeQuality(t, shapeType))
                             : 1;
    return std::min(growth, shape);
}

unsigned long MTriangleQualityCalculator::GetNumberOfBadTriangles(MStlBase const* mesh, double threshold,
                                                                  MetricType type)
{
    if (mesh == nullptr)
        return 0;
    unsigned long count = 0;
    StlHandle const handle(mesh);
    for (auto it = handle.BeginTriangle(); it != handle.EndTriangle(); ++it)
    {
        double const q = GetTriangleShapeQuality((*it).triangle, type);
        // NaN compares false with every threshold, so it is counted explicitly. A score equal to
        // the threshold is not bad.
        count += std::isnan(q) || q < threshold;
    }
    return count;
}

// The return value and the range are separate: some types fill in 0 to 1 and still return false.
// Types 18 and 25, and numbers outside 1 to 36, leave min and max untouched, so callers should set
// them beforehand.
bool MTriangleQualityCalculator::GetMetricRange(double& min, double& max, MetricType type)
{
    switch (type)
    {
    case 4: min = 0; max = 0.8660254037844386; return true;
    case 9: min = 0; max = 60; return true;
    case 10: min = 60; max = 180; return true;
    case 5: case 11: case 12: case 16: case 36: min = 0; max = 1; return false;
    case 18: case 25: return false;
    default:
        if (type < 1 || type > 36)
            return false;
        min = 0;
        max = 1;
        return true;
    }
}

// These three scores are lengths in the mesh's own unit and scale with the triangle.
bool MTriangleQualityCalculator::GetIsInInternalUnits(MetricType type)
{
    return type == eMinAltitude || type == eMinEdge || type == eMaxEdge;
}

// Also used by the combined ratio, so a type added to this list begins to affect that result.
bool MTriangleQualityCalculator::GetIsAutoRemeshPossible(MetricType type)
{
    switch (type)
    {
    case 1: case 2: case 3: case 4: case 6: case 7: case 8: case 9: case 13: case 14: case 15: case 20: case 33:
    case 34: case 35: return true;
    default: return false;
    }
}
} // namespace TrevSDK::Triangles
