/*
 * Computes curvature at a mesh vertex from the triangles directly around it, without a radius.
 * GetOrderedTriangleListAndMasking has to run first for the same vertex: it leaves the ordered fan
 * and the closed flag in the cache, and both curvature methods read them. One method sums
 * cotangents and angles over the fan, the other fits a paraboloid to the neighbouring points by
 * least squares. Both pick their result by the curvature type in params and give 0 where the fan
 * is too degenerate to measure.
 */
#include "analysis/surface/curvature/MQuadricFittingHelper.h"

#include "math/mathcore/MMScaledLength.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;

using Vec = MMPoint3d<double>;

double Length(Vec const& v)
{
    return MMScaledLength(v.x, v.y, v.z);
}

Vec StoredNormal(MStlTriangle const& t)
{
    float const* n = t.GetNormal();
    return {n[0], n[1], n[2]};
}

double Angle(Vec const& a, Vec const& b)
{
    // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN, hence
    // the clamp. Both vectors must have length; the callers test this first.
    double const c = a.Dot(b) / (Length(a) * Length(b));
    return std::acos(std::clamp(c, -1.0, 1.0));
}

// Brings a product of two curvatures back to the unit of one curvature and keeps its sign: 9 gives
// 3 and -4 gives -2.
double SignedRoot(double v)
{
    return v >= 0.0 ? std::sqrt(std::fabs(v)) : -std::sqrt(std::fabs(v));
}

double Det3(double const m[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Solves the symmetric 3 x 3 normal equations: by Cramer's rule when the determinant is above DBL_EPSILON in
// magnitude, otherwise with one coefficient set to 0 (the last, then the middle, then the first), else one
// coefficient from its diagonal entry alone, else all zero.
void SolveNormalEquations(double const m[3][3], double const rhs[3], double x[3])
{
    x[0] = x[1] = x[2] = 0.0;
    double const det = Det3(m);
    if (std::fabs(det) > kEpsilon)
    {
        for (int k = 0; k < 3; ++k)
        {
            double mk[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    mk[i][j] = j == k ? rhs[i] : m[i][j];
            x[k] = Det3(mk) / det;
        }
        return;
    }
    int const pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (auto const& p : pairs)
    {
        int const i = p[0], j = p[1];
        double const d2 = m[i][i] * m[j][j] - m[i][j] * m[j][i];
        if (std::fabs(d2) > kEpsilon)
        {
            x[i] = (rhs[i] * m[j][j] - m[i][j] * rhs[j]) / d2;
            x[j] = (m[i][i] * rhs[j] - rhs[i] * m[j][i]) / d2;
            return;
        }
    }
    // Reached, for example, when the neighbours all lie along the first axis. Each row is then
    // (x², 0, 0), so every 2 x 2 determinant is 0, and heights of 2x² give x[0] = 2 with the
    // others left at 0.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(m[i][i]) > kEpsilon)
        {
            x[i] = rhs[i] / m[i][i];
            return;
        }
}
} // namespace

// Walks round the vertex from the start triangle and appends to the cached list. The list is not
// cleared here, so it has to be empty on entry, or old triangles would join the sums.
template <class Container>
void MQuadricFittingHelper<Container>::GetOrderedTriangleListAndMasking(MStlPoint* vertex,
                                                                        MStlTriangle* start)
{
    auto& cache = *m_cache;
    auto& fan = cache.m_orderedTriangles;
    fan.push_back(start);
    unsigned long const n = vertex->GetNumTriangles();
    unsigned long count = 1;
    auto indexOf = [vertex](MStlTriangle const* t) { return t->GetPointIndex(vertex); };

    int k = indexOf(start);
    MStlTriangle* next = k >= 0 ? m_pAdjacency->GetNeighbour(*start, k) : nullptr;
    // Edge k runs from corner k to the next, so this crosses the edge that leaves the vertex. The
    // count limit ends the walk even if the adjacency never leads back to the start.
    while (next != nullptr && next != start && m_container.Contains(*next) && count < n)
    {
        fan.push_back(next);
        k = indexOf(next);
        next = k >= 0 ? m_pAdjacency->GetNeighbour(*next, k) : nullptr;
        ++count;
    }
    if (count > n)
    {
        cache.m_fanClosed = false;
        return;
    }
    // Back at the start means a full ring. Otherwise a border, a sharp edge or the end of the
    // container stopped the walk, and the other side of the start is still to be collected.
    if (next == start)
    {
        cache.m_fanClosed = true;
        return;
    }
    auto previousEdge = [&](MStlTriangle const* t) {
        int const i = indexOf(t);
        return i >= 0 ? (i + 2) % 3 : 1;
    };
    // The second walk crosses the edge that arrives at the vertex. Its triangles follow the first
    // walk's in the list, so the list order is start, forward part, backward part.
    next = m_pAdjacency->GetNeighbour(*start, previousEdge(start));
    while (next != nullptr && next != start && m_container.Contains(*next) && count < n)
    {
        fan.push_back(next);
        next = m_pAdjacency->GetNeighbour(*next, previousEdge(next));
        ++count;
    }
    cache.m_fanClosed = false;
}

// Builds the cotangent curvature vector K, the vertex area S and the angle sum theta over the
// cached fan, then derives mean, Gaussian and principal values from them. The corner has to be the
// vertex the fan was built for, since triangles without it are skipped.
template <class Container>
double MQuadricFittingHelper<Container>::GetCurvatureOfTrianglePointGriemsFormula(MStlTriangle* triangle,
                                                                                  unsigned char corner)
{
    MStlPoint const* P = triangle->GetPoint(corner);
    auto const& fan = m_cache->m_orderedTriangles;
    Vec K(0, 0, 0), N(0, 0, 0);
    double theta = 0.0, S = 0.0;
    Vec const A = static_cast<Vec>(*P);
    for (MStlTriangle const* T : fan)
    {
        int const ia = T->GetPointIndex(P);
        if (ia < 0)
            continue;
        Vec const B = T->GetVertex((ia + 1) % 3), C = T->GetVertex((ia + 2) % 3);
        Vec const crossB = (C - B).Cross(A - B), crossC = (A - C).Cross(B - C);
        double const lB = Length(crossB), lC = Length(crossC);
        // A triangle without area (or with a zero-length edge) has no angles to weigh.
        if (!(lB > 0.0) || !(lC > 0.0) || !(Length(A - B) > 0.0) || !(Length(A - C) > 0.0))
            continue;
        double const cotB = (C - B).Dot(A - B) / lB;
        double const cotC = (A - C).Dot(B - C) / lC;
        // Each edge at the vertex is weighted by the cotangent of the angle opposite to it: A - C
        // by the one at B, A - B by the one at C.
        K += ((A - C) * cotB + (A - B) * cotC) * 0.5;
        theta += Angle(A - C, A - B);
        // The last test is reversed because C - B points away from C, so a positive product means
        // an obtuse angle there. The cotangent area formula holds just for triangles without an
        // obtuse angle; others give a third of their area. With a right angle at A and both legs
        // 2, the formula gives (4 + 4) / 8 = 1, half the area.
        bool const obtuse = (A - C).Dot(A - B) < 0.0 || (C - B).Dot(A - B) < 0.0 || (A - C).Dot(C - B) > 0.0;
        if (obtuse)
            S += T->SurfaceArea() / 3.0;
        else
            S += (cotB * (A - C).Dot(A - C) + cotC * (A - B).Dot(A - B)) / 8.0;
        N += StoredNormal(*T);
    }
    double const s = K.Dot(N) >= 0.0 ? 1.0 : -1.0;
    double const lK = Length(K);
    if (!(lK > 0.0))
        return 0.0;
    Vec const m = K * (s / lK);
    // Sums the angles again after flattening the fan along m, leaving out triangles that face away
    // from it. This replaces a fixed full turn, so open fans work too. At a cube corner made of
    // three right angles, theta is 3π/2 and the flattened sum 2π, a difference of π/2.
    double thetaProjected = 0.0;
    for (MStlTriangle const* T : fan)
    {
        int const ia = T->GetPointIndex(P);
        if (ia < 0 || !(StoredNormal(*T).Dot(m) > 0.0))
            continue;
        Vec B = T->GetVertex((ia + 1) % 3) - A, C = T->GetVertex((ia + 2) % 3) - A;
        B -= m * B.Dot(m);
        C -= m * C.Dot(m);
        if (Length(B) * Length(C) > kEpsilon)
            thetaProjected += Angle(B, C);
    }
    if (S == 0.0)
        return 0.0;
    Vec const Kn = K * (1.0 / S);
    double const lN = Length(N);
    Vec const Nhat = lN > 0.0 ? N * (1.0 / lN) : N;
    double const F = Kn.Dot(Nhat);
    double const u = F >= 0.0 ? 1.0 : -1.0;
    // In an open fan K also has a part that lies within the surface and comes from the border, so
    // just its component along the mean normal is used.
    double const H = m_cache->m_fanClosed ? u * Length(Kn) / 2.0 : u * std::fabs(F) / 2.0;
    double const G = u * (thetaProjected - theta) / S;
    // H * H can fall below G in these discrete estimates, and the clamp then makes both principal
    // values equal H. For H = 3 and G = 5, W is 2 and the values are 1 and 5.
    double const W = std::sqrt(std::max(0.0, H * H - G));
    switch (m_params.m_curvatureType)
    {
    case 0:
        return H;
    case 1:
        return SignedRoot(G);
    case 2:
        return H - W;
    case 3:
        return H + W;
    default:
        return 0.0;
    }
}

// Fits h = a x² + 2b xy + c y² to the neighbours' heights over the tangent plane at the vertex and
// reads the curvatures from the coefficients.
template <class Container>
double MQuadricFittingHelper<Container>::GetCurvatureOfTrianglePointLSRParaboloid(MStlTriangle* triangle,
                                                                                  unsigned char corner)
{
    MStlPoint const* P = triangle->GetPoint(corner);
    auto const& fan = m_cache->m_orderedTriangles;
    if (fan.empty())
        return -0.0;
    std::vector<MStlPoint const*> neighbours;
    // In a closed fan both outer corners of the last triangle are already known from its two
    // neighbours. Six triangles give 2 + 4 = 6 points.
    std::size_t const last = m_cache->m_fanClosed ? fan.size() - 1 : fan.size();
    for (int k = 0; k < 3; ++k)
        if (fan[0]->GetPoint(k) != P)
            neighbours.push_back(fan[0]->GetPoint(k));
    for (std::size_t i = 1; i < last; ++i)
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint const* q = fan[i]->GetPoint(k);
            // Points shared with the previous triangle in the list have been added already.
            if (q != P && fan[i - 1]->GetPointIndex(q) < 0)
                neighbours.push_back(q);
        }
    Vec n(0, 0, 0);
    for (MStlTriangle const* T : fan)
        n += StoredNormal(*T) * T->SurfaceArea();
    double const ln = Length(n);
    // Without a normal sum (triangles without area) there is no tangent plane to fit in.
    if (neighbours.size() < 3 || !(ln > 0.0))
        return -0.0;
    n = n * (1.0 / ln);
    int w = 0;
    // A unit vector's largest component is at least 1/√3 in magnitude, so dividing by it is well
    // conditioned. The chosen entry makes e1 perpendicular to n: n = (0, 0, 1) gives (1, 1, 0)
    // before scaling.
    for (int i = 1; i < 3; ++i)
        if (std::fabs(n[i]) > std::fabs(n[w]))
            w = i;
    Vec e1(1.0, 1.0, 1.0);
    e1[w] = -(n[(w + 1) % 3] + n[(w + 2) % 3]) / n[w];
    e1 = e1 * (1.0 / Length(e1));
    Vec const e2 = n.Cross(e1);
    Vec const A = static_cast<Vec>(*P);
    double m[3][3] = {}, rhs[3] = {};
    for (MStlPoint const* q : neighbours)
    {
        Vec const d = static_cast<Vec>(*q) - A;
        double const h = n.Dot(d), x = d.Dot(e1), y = d.Dot(e2);
        double const row[3] = {x * x, 2.0 * x * y, y * y};
        for (int i = 0; i < 3; ++i)
        {
            for (int j = 0; j < 3; ++j)
                m[i][j] += row[i] * row[j];
            rhs[i] += row[i] * h;
        }
    }
    double coefficients[3];
    SolveNormalEquations(m, rhs, coefficients);
    double const a = coefficients[0], b = coefficients[1], c = coefficients[2];
    // The principal curvatures are the eigenvalues of the paraboloid's second derivatives, a + c ±
    // U. For a = 1, b = 0, c = 3, U is 2 and they are 6 and 2.
    double const U = std::sqrt(4.0 * b * b + (a - c) * (a - c));
    double const kPlus = a + c + U, kMinus = a + c - U;
    bool const plusSmaller = std::fabs(kPlus) < std::fabs(kMinus);
    double const kSmall = plusSmaller ? kPlus : kMinus, kLarge = plusSmaller ? kMinus : kPlus;
    switch (m_params.m_curvatureType)
    {
    case 0:
        // At a bulge along the normal the neighbours have negative heights; the minus sign makes
        // its mean curvature positive, as in the cotangent method.
        return -(kPlus + kMinus) / 2.0;
    case 1:
        return -SignedRoot(kPlus * kMinus);
    case 2:
        return -kSmall;
    case 3:
        return -kLarge;
    default:
        return 0.0;
    }
}

#define TREV_ONE_RING_INSTANCES(C)                                                                           \
    template void MQuadricFittingHelper<C>::GetOrderedTriangleListAndMasking(MStlPoint*, MStlTriangle*);     \
    template double MQuadricFittingHelper<C>::GetCurvatureOfTrianglePointGriemsFormula(MStlTriangle*,        \
                                                                                       unsigned char);       \
    template double MQuadricFittingHelper<C>::GetCurvatureOfTrianglePointLSRParaboloid(MStlTriangle*,        \
                                                                                       unsigned char);
// These members are defined in this file, so they are instantiated here one by one. A new
// container type needs an entry here as well as a class instantiation beside the other members.
TREV_ONE_RING_INSTANCES(MStlBaseContainer)
TREV_ONE_RING_INSTANCES(MStlSurfaceContainer)
TREV_ONE_RING_INSTANCES(MStlTriangleListContainer)
TREV_ONE_RING_INSTANCES(MStlMarkedTrianglesContainer)
TREV_ONE_RING_INSTANCES(MStlFeatureContainer)
#undef TREV_ONE_RING_INSTANCES
