/*
 * Finds the open borders of the compact triangles and records each as a contour of vertex indices.
 * Starting at an unflagged edge without a neighbour, the walk follows the border by turning
 * through the triangles around each border vertex until it meets the next open edge. Edge flags
 * mark what has been visited, so that one border is not started twice.
 */
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

namespace
{
// The edge of t that starts at vertex v, or -1.
int EdgeStartingAt(MStlCompact::MTriangle const& t, MStlCompact::MVertex const* v)
{
    for (int k = 0; k < 3; ++k)
        if (t.corners[k] == v)
            return k;
    return -1;
}

void SetFlag(MStlCompact::MTriangle& t, int edge)
{
    t.data.packed.edgeFlags |= static_cast<std::uint8_t>(1u << edge);
}
bool HasFlag(MStlCompact::MTriangle const& t, int edge)
{
    return (t.data.packed.edgeFlags & (1u << edge)) != 0;
}
} // namespace

void MStlCompactHybrid::_CalculateBadEdges(Progress const& progress)
{
    // The walk compares corners by vertex address, so equal positions must first be merged into
    // one vertex.
    ShareVertices(progress);
    bool const hadNeighbours = GetNeighbourOffsets() != nullptr;
    EnableNeighbourInfo(true);
    unsigned long const numTriangles = GetNumTriangles();
    for (unsigned long i = 0; i < numTriangles; ++i)
        GetTriangle(i).data.packed.edgeFlags = 0;

    // A walk visits each directed triangle edge at most once; more steps mean a
    // broken neighbourhood.
    unsigned long const maxSteps = 3 * numTriangles + 3;
    for (unsigned long i = 0; i < numTriangles; ++i)
    {
        for (int e = 0; e < 3; ++e)
        {
            MTriangle& t = GetTriangle(i);
            if (HasFlag(t, e) || GetNeighbour(t, static_cast<signed char>(e)) != nullptr)
                continue;
            MStlSurfaceBorderContour* contour = _parent->GetBorderBadEdges(false)->AddContour(nullptr);
            StartNewContour(contour);
            MVertex const* const start = t.corners[e];
            MVertex const* pivot = t.corners[(e + 1) % 3];
            AddContourPoint(IndexOf(start));
            AddContourPoint(IndexOf(pivot));
            SetFlag(t, e);
            MTriangle* current = &t;
            int edge = (e + 1) % 3;
            // A lone triangle A, B, C entered at edge 0 shows the path: A and B are stored before
            // the loop, C in step 0, and step 1 reaches A and stops with three points.
            for (unsigned long step = 0; step < maxSteps; ++step)
            {
                SetFlag(*current, edge);
                MVertex const* const q = current->corners[(edge + 1) % 3];
                auto* u = const_cast<MTriangle*>(GetNeighbour(*current, static_cast<signed char>(edge)));
                if (u != nullptr)
                {
                    // The neighbour holds the shared edge in the opposite direction, starting at
                    // q; the edge starting at the pivot is the next one to test.
                    int const back = EdgeStartingAt(*u, q);
                    int const next = EdgeStartingAt(*u, pivot);
                    if (back < 0 || next < 0)
                        break;
                    SetFlag(*u, back);
                    current = u;
                    edge = next;
                    continue;
                }
                if (q == start)
                    break;
                AddContourPoint(IndexOf(q));
                pivot = q;
                edge = (edge + 1) % 3;
            }
        }
    }
    if (!hadNeighbours)
        EnableNeighbourInfo(false);
}
