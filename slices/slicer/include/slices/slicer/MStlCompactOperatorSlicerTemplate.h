#pragma once

#include "slices/slicer/SliceTemplates.h"
#include "triangles/data/storage/MStlCompact.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

class MMTransform;

// The slice source of a mesh held in compact storage: the storage (not owned, may be null). The slicer
// writes the storage's triangle marks (MStlCompact::EnableMarkInfo) and needs its vertex-to-triangle
// adjacency, which it switches on.
class MSliceSourceStlCompact : public ITemplateSliceArgument
{
public:
    struct Vertex
    {
        std::int64_t x, y, z;
    };

    MStlCompact* compact = nullptr;

    Vertex GetVertex(MStlCompact::MVertex const* v) const { return {v->x, v->y, v->z}; }
};

// As MSliceSourceStlCompact, every vertex read through a transform (as a point), truncated toward zero.
class MSliceSourceStlCompactTransformed : public MSliceSourceStlCompact
{
public:
    MMTransform const* transform = nullptr;

    Vertex GetVertex(MStlCompact::MVertex const* v) const;
};

// Cuts a mesh in compact storage with the plane at the medium's cut height Z and hands the cut to the
// target as contours: closed where the surface closes around the plane, open where it does not. A
// vertex at Z counts as below. Every cut classifies all vertices and triangles (compact storage has no
// z-sorted source), then walks from triangle to neighbour through the adjacency of the edge's lower
// vertex. For a mesh whose triangles run counter-clockwise seen from outside, outer contours come out
// clockwise seen from +z and holes counter-clockwise; a closed contour ends with a repeat of its first
// point. The triangle marks of the storage are overwritten, so one storage is cut by one slicer at a time.
template <class Source, class Target, class Medium, class Coord>
class MStlCompactOperatorSlicerTemplate : public ISliceOperator
{
public:
    using MVertex = MStlCompact::MVertex;
    using MTriangle = MStlCompact::MTriangle;

    struct MSlicePointData
    {
        Coord x, y, z;
    };

    // The walking state of one trace: the crossing edge and what the last neighbour search found.
    struct MCompactSliceShiftEdge
    {
        MVertex const* below = nullptr;
        MVertex const* above = nullptr;
        unsigned long nextTriangle = NoTriangle;
        MVertex const* third = nullptr;
        MSlicePointData cut{};
    };

    static constexpr unsigned long NoTriangle = ~0UL;

    void SetSource(Source* source) { m_source = source; }
    void SetTarget(Target* target) { m_target = target; }
    void SetMedium(Medium const* medium) { m_medium = medium; }

    // 1 when the source holds no compact storage (nothing else happens, not even a cleared target),
    // otherwise 0.
    int Slice(bool clearTarget) override
    {
        if (m_source == nullptr || m_source->compact == nullptr)
            return 1;
        m_compact = m_source->compact;
        m_z = m_medium->z;
        m_compact->EnableNeighbourInfo(true);
        m_compact->EnableMarkInfo(true);
        _ClassifyPoints();
        _ClassifyTriangles();
        if (clearTarget)
            m_target->ClearTarget();
        auto& marks = *m_compact->GetMarkInfo();
        for (unsigned long t : m_crossing)
            if (marks[t] == 0)
                _SliceFrom(t);
        m_target->OnSliceEnd();
        return 0;
    }

    // Vertex side: 1 above Z, 0 at or below.
    void _ClassifyPoints()
    {
        unsigned long const n = m_compact->GetNumVertices();
        m_sides.assign(n, 0);
        for (unsigned long i = 0; i < n; ++i)
            m_sides[i] = m_source->GetVertex(&m_compact->GetVertex(i)).z > m_z ? 1 : 0;
    }

    // Crossing triangles (mark 0, listed in index order) and all others (mark 1, never entered).
    void _ClassifyTriangles()
    {
        m_crossing.clear();
        auto& marks = *m_compact->GetMarkInfo();
        unsigned long const n = m_compact->GetNumTriangles();
        for (unsigned long t = 0; t < n; ++t)
        {
            MTriangle const& tri = m_compact->GetTriangle(t);
            int const s = _Side(tri.corners[0]) + _Side(tri.corners[1]) + _Side(tri.corners[2]);
            if (s == 1 || s == 2)
            {
                marks[t] = 0;
                m_crossing.push_back(t);
            }
            else
                marks[t] = 1;
        }
    }

    // Traces the contour through crossing triangle t0 into the target; false when it has no edge from a
    // vertex below to one above (nothing is passed then).
    bool _SliceFrom(unsigned long t0)
    {
        auto& marks = *m_compact->GetMarkInfo();
        m_points.clear();
        m_closed = false;
        marks[t0] = 1;
        MTriangle const& start = m_compact->GetTriangle(t0);
        int i = 0;
        for (; i < 3; ++i)
            if (_Side(start.corners[i]) == 0 && _Side(start.corners[(i + 1) % 3]) == 1)
                break;
        if (i == 3)
            return false;
        MVertex const* const startBelow = start.corners[i];
        MVertex const* const startAbove = start.corners[(i + 1) % 3];
        MVertex const* const p3 = start.corners[(i + 2) % 3];

        MCompactSliceShiftEdge edge;
        edge.below = startBelow;
        edge.above = startAbove;
        _Cut(edge);
        m_points.push_back(edge.cut);

        if (_Side(p3) == 1)
            edge.above = p3;
        else
            edge.below = p3;
        _Cut(edge);
        _FindForwardNeighbour(edge);
        m_points.push_back(edge.cut);
        while (edge.nextTriangle != NoTriangle && marks[edge.nextTriangle] == 0)
        {
            marks[edge.nextTriangle] = 1;
            _ShiftEdge(edge);
            _FindForwardNeighbour(edge);
            m_points.push_back(edge.cut);
        }
        if (edge.below == startBelow && edge.above == startAbove)
        {
            m_closed = true;
            _PassContourToTarget();
            return true;
        }
        edge.below = startBelow;
        edge.above = startAbove;
        _FindBackwardNeighbour(edge);
        while (edge.nextTriangle != NoTriangle && marks[edge.nextTriangle] == 0)
        {
            marks[edge.nextTriangle] = 1;
            _ShiftEdge(edge);
            m_points.push_front(edge.cut);
            _FindBackwardNeighbour(edge);
        }
        m_closed = false;
        _PassContourToTarget();
        return true;
    }

    // The untraced triangle (lowest index) around the edge's lower vertex a that holds the directed edge
    // a -> b; its remaining vertex becomes the edge's third vertex.
    bool _FindForwardNeighbour(MCompactSliceShiftEdge& edge) const { return _FindNeighbour(edge, 1, 2); }
    // As the forward search for the directed edge b -> a.
    bool _FindBackwardNeighbour(MCompactSliceShiftEdge& edge) const { return _FindNeighbour(edge, 2, 1); }

    // The third vertex replaces the end of its side, and the cut point follows.
    void _ShiftEdge(MCompactSliceShiftEdge& edge) const
    {
        if (_Side(edge.third) == 1)
            edge.above = edge.third;
        else
            edge.below = edge.third;
        _Cut(edge);
    }

    void _PassContourToTarget()
    {
        if (m_points.empty())
            return;
        m_target->OnStartNewContour(m_closed);
        for (MSlicePointData const& p : m_points)
            m_target->OnAddContourPoint(static_cast<std::int64_t>(p.x), static_cast<std::int64_t>(p.y));
        m_target->OnEndContour(m_closed);
    }

private:
    unsigned char _Side(MVertex const* v) const { return m_sides[MStlCompact::IndexOf(v)]; }

    bool _FindNeighbour(MCompactSliceShiftEdge& edge, int follow, int other) const
    {
        edge.nextTriangle = NoTriangle;
        edge.third = nullptr;
        unsigned long const a = MStlCompact::IndexOf(edge.below);
        auto const& counts = *m_compact->GetNeighbourCounts();
        std::uint64_t const count = counts[a];
        if (count == 0)
            return false;
        std::uint64_t const offset = (*m_compact->GetNeighbourOffsets())[a];
        auto const& list = *m_compact->GetNeighbourList();
        auto const& marks = *m_compact->GetMarkInfo();
        for (std::uint64_t j = 0; j < count; ++j)
        {
            auto const t = static_cast<unsigned long>(list[offset + j]);
            MTriangle const& tri = m_compact->GetTriangle(t);
            int k = 0;
            while (k < 3 && tri.corners[k] != edge.below)
                ++k;
            if (k == 3)
                continue;
            if (tri.corners[(k + follow) % 3] == edge.above && marks[t] == 0)
            {
                edge.nextTriangle = t;
                edge.third = tri.corners[(k + other) % 3];
                return true;
            }
        }
        return false;
    }

    // Where the edge meets the plane; the divisor is positive since above.z > Z >= below.z.
    void _Cut(MCompactSliceShiftEdge& edge) const
    {
        auto const a = m_source->GetVertex(edge.below);
        auto const b = m_source->GetVertex(edge.above);
        Coord const t = static_cast<Coord>(m_z - a.z) / static_cast<Coord>(b.z - a.z);
        edge.cut.x = static_cast<Coord>(b.x - a.x) * t + static_cast<Coord>(a.x);
        edge.cut.y = static_cast<Coord>(b.y - a.y) * t + static_cast<Coord>(a.y);
        edge.cut.z = static_cast<Coord>(m_z);
    }

    Source* m_source = nullptr;
    Target* m_target = nullptr;
    Medium const* m_medium = nullptr;
    MStlCompact* m_compact = nullptr;
    std::deque<MSlicePointData> m_points;
    std::vector<unsigned long> m_crossing;
    std::vector<unsigned char> m_sides;
    bool m_closed = false;
    std::int64_t m_z = 0;
};
