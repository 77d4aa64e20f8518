#pragma once

#include "math/mathcore/MMVector.h"
#include "slices/slicer/SliceTemplates.h"
#include "triangles/data/topology/MStlGraphEdge.h"

#include <vector>

// Cuts the graph edges (lines without volume) of its z-sorted source's current edge list against the
// slab of the medium: the part of each edge inside it becomes one vector of one vector block, in the
// edge's direction. With the medium's boundary flag set the slab is (L, H], otherwise [L, H); with
// L = H = z (points mode) an edge crossing z gives a piece of zero length at its crossing. The target's
// OnSliceEnd is not called; when no edge leaves a piece the target receives no vector block.
template <class Target, class Source, class Medium, class Coord> class MStlOperatorGraphSlicerTemplate : public ISliceOperator
{
public:
    struct MSlicedEdge
    {
        MMVector<Coord, 3> start;
        MMVector<Coord, 3> end;
    };

    explicit MStlOperatorGraphSlicerTemplate(Source* source = nullptr) : m_source(source) {}

    void SetSource(Source* source) { m_source = source; }
    void SetTarget(Target* target) { m_target = target; }
    void SetMedium(Medium const* medium) { m_medium = medium; }

    // 0 always.
    int Slice(bool clearTarget) override
    {
        m_sliced.clear();
        if (clearTarget)
            m_target->ClearTarget();
        if (m_source == nullptr)
            return 0;
        for (MStlGraphEdge const* e : m_source->GetActiveEdges())
            if (_SliceEdge(*e))
                m_sliced.push_back(m_current);
        _PassVectorsToTarget();
        return 0;
    }

    // Clips one edge into the current piece; true when a piece remains.
    bool _SliceEdge(MStlGraphEdge const& edge)
    {
        auto const a = m_source->GetVertex(edge.GetPoint(0));
        auto const b = m_source->GetVertex(edge.GetPoint(1));
        Coord s[3] = {static_cast<Coord>(a.x), static_cast<Coord>(a.y), static_cast<Coord>(a.z)};
        Coord e[3] = {static_cast<Coord>(b.x), static_cast<Coord>(b.y), static_cast<Coord>(b.z)};
        Coord const L = static_cast<Coord>(m_medium->zLower);
        Coord const H = static_cast<Coord>(m_medium->zUpper);
        bool const flag = m_medium->boundary != 0;
        if (e[2] > s[2])
        {
            if (L > e[2] || (L == e[2] && flag))
                return false;
            if (s[2] > H || (s[2] == H && !flag))
                return false;
            if (L > s[2])
                _At(s, s, e, L);
            if (e[2] > H)
                _At(e, s, e, H);
        }
        else if (e[2] < s[2])
        {
            if (s[2] < L || (s[2] == L && flag))
                return false;
            if (e[2] > H || (e[2] == H && !flag))
                return false;
            if (L > e[2])
                _At(e, s, e, L);
            if (s[2] > H)
                _At(s, s, e, H);
        }
        else
        {
            Coord const z = s[2];
            if (z < L || (z == L && flag))
                return false;
            if (z > H)
                return false;
            if (z == H && !flag)
                return false;
        }
        m_current.start = MMVector<Coord, 3>(s[0], s[1], s[2]);
        m_current.end = MMVector<Coord, 3>(e[0], e[1], e[2]);
        return true;
    }

    void _PassVectorsToTarget()
    {
        if (m_sliced.empty())
            return;
        m_target->ClearTarget();
        m_target->OnStartNewVectorBlock(static_cast<unsigned long>(m_sliced.size()));
        for (MSlicedEdge const& p : m_sliced)
            m_target->AddVector(p.start, p.end);
    }

private:
    // out = the point of the line s -> e at height c (the divisor is not zero: the edge is not level).
    static void _At(Coord* out, Coord const* s, Coord const* e, Coord c)
    {
        Coord const t = (c - s[2]) / (e[2] - s[2]);
        Coord const x = s[0] + t * (e[0] - s[0]);
        Coord const y = s[1] + t * (e[1] - s[1]);
        out[0] = x;
        out[1] = y;
        out[2] = c;
    }

    Target* m_target = nullptr;
    Medium const* m_medium = nullptr;
    Source* m_source = nullptr;
    MSlicedEdge m_current{};
    std::vector<MSlicedEdge> m_sliced;
};
