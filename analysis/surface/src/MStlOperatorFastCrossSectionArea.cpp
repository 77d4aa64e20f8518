/*
 * Estimates the areas of a mesh's cross sections along a direction by casting parallel lines in
 * each cutting plane. GetCrossSectionAreas sets up a frame of cut direction d, step direction u
 * and line direction v, intersects the lines with a triangle tree and pairs the sorted hits into
 * inside intervals. _ProcessOneCut joins intervals of neighbouring rows into regions and sums
 * their strips. SetInputModel has to come first, since it builds the tree that the queries walk.
 */
#include "analysis/surface/MStlOperatorFastCrossSectionArea.h"

#include "SafeLength.h"
#include "analysis/surface/MUserOperatorPartOrientationHeight.h"
#include "common/progress/ProgressDelegateProvider.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/dataqueries/M3DTriangleTree.h"
#include "triangles/wrappers/StlHandles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>

namespace
{
using Handle = TrevMesh::StlBase::Handle::StlConstImpl<TrevMesh::StlBase::Handle::StlBasePolicy>;
using P = MMPoint3d<double>;
constexpr double Eps = 1.4901161193847656e-8; // 2^-26

P Cross(P const& a, P const& b)
{
    return P(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
double Dot(P const& a, P const& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
P Sub(P const& a, P const& b)
{
    return P(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The minimal-standard generator, restarted at every call so that results depend only on the inputs.
struct MinStd
{
    std::uint64_t x = 1;
    std::uint64_t Next()
    {
        x = (x * 48271u) % 2147483647u;
        return x;
    }
    // Maps a draw to the range -1 to 1 in steps of 1e-6; the first draw, 48271, gives -0.951729.
    double Shift() { return (static_cast<double>(Next() % 2000001u) - 1000000.0) / 1e6; }
};
} // namespace

struct MStlOperatorFastCrossSectionArea::Tree
{
    explicit Tree(MStlBase const* mesh) : tree(Handle(mesh)) { tree.BuildTree(); }
    MeshQueries::M3DTriangleTree<Handle> tree;
};

MStlOperatorFastCrossSectionArea::MStlOperatorFastCrossSectionArea() = default;
MStlOperatorFastCrossSectionArea::~MStlOperatorFastCrossSectionArea() = default;

void MStlOperatorFastCrossSectionArea::SetInputModel(MStlBase const* mesh)
{
    // The old tree goes first, so that a null mesh leaves none behind. The mesh is held by pointer
    // and must stay alive while areas are queried.
    _tree.reset();
    _mesh = mesh;
    if (mesh != nullptr)
        _tree = std::make_unique<Tree>(mesh);
}

int MStlOperatorFastCrossSectionArea::GetCrossSectionAreas(std::vector<std::pair<double, double>>& areas,
                                                           MMPoint3d<double> const& direction) const
{
    if (_mesh == nullptr)
        return 1;
    // Clearing after the mesh check means that code 1 leaves the caller's list untouched, while
    // code 2 returns it empty.
    areas.clear();
    double const s = _params.m_cutDistance, l = _params.m_lineDistance;
    if (!(std::isfinite(s) && s > 0 && std::isfinite(l) && l > 0))
        return 2;
    P const d = SurfaceAnalysis::SafeUnit(direction);
    // Keeping the larger of |d.x| and |d.y| in the perpendicular stops it from vanishing. For d =
    // (0, 0, 1) this gives u = (-1, 0, 0) and then v = (0, -1, 0).
    P u = std::abs(d.y) > std::abs(d.x) ? P(0, d.z, -d.y) : P(-d.z, 0, d.x);
    u = SurfaceAnalysis::SafeUnit(u);
    P v = Cross(d, u);

    MUserOperatorPartOrientationHeight height;
    height.SetInputModel(_mesh);
    height.SetInputOrientations({u, v, d});
    height.SetProgressDelegate(TrevSDK::Common::ProgressDelegateProvider::GetStubDelegate());
    height.Operate();
    auto const dims = height.GetOutputDimensions();
    double minU = dims[0].first, maxU = dims[0].second, minV = dims[1].first, maxV = dims[1].second;
    double const minD = dims[2].first, maxD = dims[2].second;
    // Lines run along v and are stepped along u, so giving u the narrower extent needs fewer lines
    // for the same spacing.
    if (maxU - minU > maxV - minV)
    {
        std::swap(u, v);
        std::swap(minU, minV);
        std::swap(maxU, maxV);
    }

    double g0 = minD + s / 2;
    if (_params.m_cutOrigin)
    {
        double const o = *_params.m_cutOrigin;
        // With an origin, the cuts lie on the grid o + n * s, starting at the first one inside the
        // model. For s = 2 and minD = 5, o = 0 gives k = 2 and g0 = 6, and o = 10 gives k = 2 and
        // g0 = 6 as well.
        double const k = std::floor(std::abs(minD - o) / s);
        g0 = minD > o ? o + s * (k + 1) : o - s * k;
    }
    double const big = std::numeric_limits<double>::max();
    MinStd random;
    for (double G = g0; G < maxD; G += s)
    {
        std::vector<std::vector<std::pair<double, double>>> rows;
        // A shift of g made for one row stays in force for the later rows of this cut, and the
        // final g is reported with the area; h starts afresh at each row.
        double g = G;
        for (double H = minU + l / 2; H < maxU; H += l)
        {
            double h = H;
            // Each pass casts one line. A clean pass adds a row, empty if nothing was hit, and an
            // ambiguous one moves the line and tries again; after 1000 ambiguous passes no row is
            // added.
            for (int queries = 0; queries < 1000; ++queries)
            {
                P const base(g * d.x + h * u.x, g * d.y + h * u.y, g * d.z + h * u.z);
                std::vector<double> hits;
                bool ambiguous = false;
                for (auto it = _tree->tree.Begin_IteratorByLineSegment(base, v, -big, big);
                     !it.IsAtEnd() && !ambiguous; it.increment())
                {
                    MStlTriangle const* t = it.dereference().triangle;
                    P const a = t->GetVertex(0), b = t->GetVertex(1), c = t->GetVertex(2);
                    P const e1 = Sub(b, a), e2 = Sub(c, a), n = Cross(e1, e2);
                    double const det = Dot(v, n);
                    // A triangle almost parallel to the line, or one without area, has a
                    // determinant near zero and is skipped before the division below.
                    if (det >= -Eps && det <= Eps)
                        continue;
                    double const sigma = det > 0 ? 1.0 : -1.0, absDet = std::abs(det);
                    P const w = Sub(base, a);
                    double const tt = -Dot(w, n) / det;
                    if (!(tt >= -big && tt <= big))
                        continue;
                    // Barycentric coordinates scaled by absDet: with the sign folded in by sigma,
                    // the inside test needs no division and treats both facings alike.
                    double const ba = sigma * Dot(v, Cross(w, e2)), bb = sigma * Dot(v, Cross(e1, w));
                    if (!(ba >= 0 && bb >= 0 && ba + bb <= absDet))
                        continue;
                    P const hit(base.x + tt * v.x, base.y + tt * v.y, base.z + tt * v.z);
                    P const corners[3] = {a, b, c};
                    for (int e = 0; e < 3 && !ambiguous; ++e)
                    {
                        // The squared cross product equals the squared distance to the edge line
                        // times the squared edge length, so hits within 2^-13 units of an edge are
                        // ambiguous. There, neighbouring triangles could both report the crossing
                        // or both miss it, which would upset the pairing.
                        P const edge = Sub(corners[(e + 1) % 3], corners[e]);
                        P const q = Sub(hit, corners[e]);
                        P const x = Cross(q, edge);
                        if (Dot(x, x) < Eps * Dot(edge, edge))
                            ambiguous = true;
                    }
                    hits.push_back(tt);
                }
                if (!ambiguous)
                {
                    std::sort(hits.begin(), hits.end());
                    auto& row = rows.emplace_back();
                    // Sorted hits alternate between entering and leaving: -3, 1, 4, 9 give the
                    // intervals (-3, 1) and (4, 9). A last unpaired hit is dropped.
                    for (std::size_t k = 0; k + 1 < hits.size(); k += 2)
                        row.emplace_back(hits[k], hits[k + 1]);
                    break;
                }
                h += random.Shift();
                g += random.Shift();
            }
        }
        areas.emplace_back(_ProcessOneCut(rows), g);
    }
    return 0;
}

double MStlOperatorFastCrossSectionArea::_ProcessOneCut(
    std::vector<std::vector<std::pair<double, double>>> const& rows) const
{
    double const l = _params.m_lineDistance;
    std::vector<std::vector<bool>> visited(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        visited[r].assign(rows[r].size(), false);
    double total = 0;
    std::deque<std::pair<std::size_t, std::size_t>> queue;
    for (std::size_t r0 = 0; r0 < rows.size(); ++r0)
        for (std::size_t k0 = 0; k0 < rows[r0].size(); ++k0)
        {
            if (visited[r0][k0])
                continue;
            // Marking on queuing rather than on removal keeps an interval reached from two
            // neighbours from being counted twice.
            visited[r0][k0] = true;
            queue.emplace_back(r0, k0);
            double region = 0;
            while (!queue.empty())
            {
                auto const [r, k] = queue.front();
                queue.pop_front();
                auto const [lo, hi] = rows[r][k];
                // An interval stands for a strip one line distance wide: (2, 7) with l = 0.5 adds
                // 2.5.
                region += (hi - lo) * l;
                for (std::size_t n : {r - 1, r + 1})
                {
                    if (n >= rows.size()) // r - 1 wraps for the first row
                        continue;
                    auto const& row = rows[n];
                    // The walk goes back from the first interval starting at or beyond hi and
                    // stops at one that ends before lo, which relies on sorted, disjoint
                    // intervals. For (2, 7) against (0, 1), (3, 4), (6, 9), (10, 12) it takes (6,
                    // 9) and (3, 4).
                    auto const first = std::lower_bound(row.begin(), row.end(), std::make_pair(hi, 0.0));
                    for (auto i = first - row.begin(); i-- > 0 && row[i].second >= lo;)
                        if (!visited[n][i])
                        {
                            visited[n][i] = true;
                            queue.emplace_back(n, static_cast<std::size_t>(i));
                        }
                }
            }
            if (_params.m_areaMode == eAllRegions)
                total += region;
            else if (_params.m_areaMode == eLargestRegion)
                total = std::max(total, region);
        }
    return total;
}
