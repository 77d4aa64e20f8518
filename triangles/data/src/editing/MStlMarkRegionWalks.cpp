#include "triangles/data/editing/MStlMarkTriangles.h"

#include "mesh/BlockQueue.h"
#include "triangles/data/attributes/MStlColor.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlTriangle.h"

// The region walks of the marking strategies.

namespace
{
// The neighbour across edge k when exactly one other triangle shares the edge and holds it the other way.
MStlTriangle* WalkNeighbour(MStlTriangle const& t, unsigned char k)
{
    MStlTriangle* any = nullptr;
    MStlTriangle* opposite = nullptr;
    if (t._CountEdgeNeighbours(k, any, false) != 1 || t._CountEdgeNeighbours(k, opposite, true) != 1)
        return nullptr;
    return opposite;
}

// Breadth first from the seed: `passes(current, neighbour)` decides, `apply(neighbour)` marks or unmarks
// at once, so that no triangle is queued twice.
template <class Passes, class Apply> void Walk(MStlTriangle& seed, Passes&& passes, Apply&& apply)
{
    BlockQueue<MStlTriangle> queue;
    queue.Push(&seed);
    while (!queue.Empty())
    {
        MStlTriangle* current = queue.Pop();
        for (unsigned char k = 0; k < 3; ++k)
        {
            MStlTriangle* n = WalkNeighbour(*current, k);
            if (n == nullptr || !passes(*current, *n))
                continue;
            apply(*n);
            queue.Push(n);
        }
    }
}

double Dot(MStlTriangle const& a, MStlTriangle const& b)
{
    float const* na = a.GetNormal();
    float const* nb = b.GetNormal();
    return static_cast<double>(na[0]) * nb[0] + static_cast<double>(na[1]) * nb[1] +
           static_cast<double>(na[2]) * nb[2];
}
} // namespace

void IStlMarkTriangles::MarkAllNeighboursOf(MStlTriangle& seed, bool onlyVisible)
{
    MarkTriangle(seed);
    Walk(
        seed,
        [&](MStlTriangle const&, MStlTriangle const& n) {
            return !IsTriangleMarked(n) && (!onlyVisible || n.IsVisible());
        },
        [&](MStlTriangle& n) {
            // Showing clears the mark, so a hidden neighbour is shown first and then marked.
            if (!n.IsVisible())
                n.MakeVisible();
            MarkTriangle(n);
        });
}

void IStlMarkTriangles::UnmarkAllNeighboursOf(MStlTriangle& seed, bool onlyVisible)
{
    UnmarkTriangle(seed);
    Walk(
        seed,
        [&](MStlTriangle const&, MStlTriangle const& n) {
            return IsTriangleMarked(n) && (!onlyVisible || n.IsVisible());
        },
        [&](MStlTriangle& n) { UnmarkTriangle(n); });
}

namespace
{
template <class Strategy>
void SurfaceWalk(Strategy& s, MStlTriangle& seed, bool mark, char onlyVisible, float minCosine, bool across)
{
    if (mark)
        s.MarkTriangle(seed);
    else
        s.UnmarkTriangle(seed);
    Walk(
        seed,
        [&](MStlTriangle const& c, MStlTriangle const& n) {
            return Dot(c, n) >= static_cast<double>(minCosine) && s.IsTriangleMarked(n) != mark &&
                   (onlyVisible == 0 || n.IsVisible()) && (across || n.GetOwnerList() == c.GetOwnerList());
        },
        [&](MStlTriangle& n) {
            if (mark)
                s.MarkTriangle(n);
            else
                s.UnmarkTriangle(n);
        });
}

template <class Strategy>
void CurvatureWalk(Strategy& s, MStlTriangle& seed, bool mark, char onlyVisible, double bound, bool above,
                   bool across)
{
    if (mark)
        s.MarkTriangle(seed);
    else
        s.UnmarkTriangle(seed);
    Walk(
        seed,
        [&](MStlTriangle const& c, MStlTriangle const& n) {
            if (s.IsTriangleMarked(n) == mark || (onlyVisible != 0 && !n.IsVisible()) ||
                (!across && n.GetOwnerList() != c.GetOwnerList()))
                return false;
            double const k = n.EstimateLocalCurvature();
            return above ? k > bound : k < bound;
        },
        [&](MStlTriangle& n) {
            if (mark)
                s.MarkTriangle(n);
            else
                s.UnmarkTriangle(n);
        });
}
} // namespace

void IStlMarkTriangles::MarkAllSurfaceNeighboursOf(MStlTriangle& seed, char onlyVisible, float minCosine,
                                                   bool acrossSurfaces)
{
    SurfaceWalk(*this, seed, true, onlyVisible, minCosine, acrossSurfaces);
}

void IStlMarkTriangles::UnmarkAllSurfaceNeighboursOf(MStlTriangle& seed, char onlyVisible, float minCosine,
                                                     bool acrossSurfaces)
{
    SurfaceWalk(*this, seed, false, onlyVisible, minCosine, acrossSurfaces);
}

void IStlMarkTriangles::MarkAllCurvatureNeighboursOf(MStlTriangle& seed, char onlyVisible, double bound,
                                                     bool above, bool acrossSurfaces)
{
    CurvatureWalk(*this, seed, true, onlyVisible, bound, above, acrossSurfaces);
}

void IStlMarkTriangles::UnmarkAllCurvatureNeighboursOf(MStlTriangle& seed, char onlyVisible, double bound,
                                                       bool above, bool acrossSurfaces)
{
    CurvatureWalk(*this, seed, false, onlyVisible, bound, above, acrossSurfaces);
}

void IStlMarkTriangles::MarkAllNeighboursWithSameColorOf(MStlTriangle& seed, char onlyVisible)
{
    bool const wasMarked = IsTriangleMarked(seed);
    if (wasMarked)
        UnmarkTriangle(seed);
    else
        MarkTriangle(seed);
    MStlColor const colour = seed.GetColor();
    Walk(
        seed,
        [&](MStlTriangle const&, MStlTriangle const& n) {
            return n.GetColor() == colour && IsTriangleMarked(n) == wasMarked &&
                   (onlyVisible == 0 || n.IsVisible());
        },
        [&](MStlTriangle& n) {
            if (wasMarked)
                UnmarkTriangle(n);
            else
                MarkTriangle(n);
        });
}
