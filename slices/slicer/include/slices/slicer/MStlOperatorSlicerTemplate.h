#pragma once

#include "slices/slicer/SliceTemplates.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// Cuts a triangle mesh in standard storage with the plane at the medium's cut height Z and hands the
// cut to the target as ordered contours: it takes the active triangles of its z-sorted source, finds
// those that cross the plane (a vertex at Z counts as below) and walks from triangle to neighbour across
// the crossing edges. For a mesh whose triangles run counter-clockwise seen from outside, outer contours
// come out clockwise seen from +z and holes counter-clockwise; a closed contour ends with a repeat of its
// first point. During a cut it overwrites the status bytes of the active triangles and of their
// vertices, so one mesh is cut by one slicer at a time, unless the slicer keeps its marks of its own.
template <class Source, class Target, class Medium, class Coord> class MStlOperatorSlicerTemplate : public ISliceOperator
{
public:
    struct MSlicePointData
    {
        Coord x, y;
    };

    explicit MStlOperatorSlicerTemplate(Source* source = nullptr) : m_source(source) {}

    void SetSource(Source* source) { m_source = source; }
    void SetTarget(Target* target) { m_target = target; }
    void SetMedium(Medium const* medium) { m_medium = medium; }
    // Keeps the sides of the points and the tracing marks of the triangles in masks of the mesh that are
    // the slicer's own instead of the mesh's status bytes, so that slicers with sources of their own can
    // cut one mesh at the same time. Made on the thread that owns the mesh, which must outlive the slicer.
    void UseOwnMarks(MStlBase* mesh)
    {
        m_sides = std::make_unique<MDataMaskBits<MStlPoint>>(mesh->GetMasks(), 2, 0);
        m_traced = std::make_unique<MDataMaskBits<MStlTriangle>>(mesh->GetMasks(), 1, 0);
    }

    // 1 without a source (nothing else happens), otherwise 0.
    int Slice(bool clearTarget) override
    {
        if (m_source == nullptr)
            return 1;
        m_z = m_medium->z;
        _ClassifyPointsAndTriangles();
        if (clearTarget)
            m_target->ClearTarget();
        for (MStlTriangle const* t : m_crossing)
            if (_Status(*t) == 0)
                _SliceFrom(*t);
        m_target->OnSliceEnd();
        return 0;
    }

    // The sides of the active triangles' vertices (status byte 1 at or below Z, 2 above) and the status
    // of the triangles (0 crossing and untraced, 1 otherwise); fills the crossing list.
    void _ClassifyPointsAndTriangles()
    {
        m_crossing.clear();
        std::int64_t const z = m_z;
        auto const& active = m_source->GetActiveTriangles();
        std::size_t const n = active.size();
        for (std::size_t i = 0; i < n; ++i)
        {
            // Bound by memory: fetch the triangles, then their corners, a few steps ahead.
            if (i + 16 < n)
                __builtin_prefetch(active[i + 16]);
            if (i + 8 < n)
                for (int k = 0; k < 3; ++k)
                    __builtin_prefetch(active[i + 8]->GetPoint(k));
            MStlTriangle const* tc = active[i];
            MStlTriangle* t = const_cast<MStlTriangle*>(tc);
            unsigned char sides = 0;
            for (int k = 0; k < 3; ++k)
            {
                MStlPoint* p = t->GetPoint(k);
                unsigned char const side = m_source->GetVertex(p).z <= z ? 1 : 2;
                _SetSide(p, side);
                sides |= side;
            }
            if (sides == 3)
            {
                _SetStatus(*t, 0);
                m_crossing.push_back(tc);
            }
            else
                _SetStatus(*t, 1);
        }
    }

    // Traces the contour through one crossing triangle into the target; false when it has no edge from
    // a point below to a point above (nothing is passed then).
    bool _SliceFrom(MStlTriangle const& startConst)
    {
        MStlTriangle& start = const_cast<MStlTriangle&>(startConst);
        m_points.clear();
        m_closed = false;
        _SetStatus(start, 1);
        int i = 0;
        for (; i < 3; ++i)
            if (_Side(start.GetPoint(i)) == 1 && _Side(start.GetPoint((i + 1) % 3)) == 2)
                break;
        if (i == 3)
            return false;
        MStlPoint* const startBelow = start.GetPoint(i);
        MStlPoint* const startAbove = start.GetPoint((i + 1) % 3);
        MStlPoint* const p3 = start.GetPoint((i + 2) % 3);
        _AppendCut(startBelow, startAbove, false);

        MStlPoint* below;
        MStlPoint* above;
        if (_Side(p3) == 1)
        {
            below = p3;
            above = startAbove;
        }
        else
        {
            below = startBelow;
            above = p3;
        }
        MStlPoint* third = nullptr;
        MStlTriangle* next = _Next(below, above, true, third);
        _AppendCut(below, above, false);
        while (next != nullptr && _Status(*next) == 0)
        {
            _SetStatus(*next, 1);
            if (_Side(third) == 1)
                below = third;
            else
                above = third;
            next = _Next(below, above, true, third);
            _AppendCut(below, above, false);
        }
        if (below == startBelow && above == startAbove)
        {
            m_closed = true;
            _PassContourToTarget();
            return true;
        }
        below = startBelow;
        above = startAbove;
        next = _Next(below, above, false, third);
        while (next != nullptr && _Status(*next) == 0)
        {
            _SetStatus(*next, 1);
            if (_Side(third) == 1)
                below = third;
            else
                above = third;
            _AppendCut(below, above, true);
            next = _Next(below, above, false, third);
        }
        m_closed = false;
        _PassContourToTarget();
        return true;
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
    // The untraced triangle of a's neighbour array that holds the edge a -> b (forward) or b -> a
    // (backward); its remaining vertex goes to third. Null when there is none.
    MStlTriangle* _Next(MStlPoint* a, MStlPoint* b, bool forward, MStlPoint*& third)
    {
        if (!a->HasNeighbourArray())
            return nullptr;
        std::uint32_t const n = a->GetNumTriangles();
        DLIST_ELEMENT<MStlTriangle>* const* nodes = a->GetNeighbours();
        int const follow = forward ? 1 : 2;
        int const other = forward ? 2 : 1;
        for (std::uint32_t j = 0; j < n; ++j)
        {
            MStlTriangle* t = &nodes[j]->element;
            int const k = t->GetPointIndex(a);
            if (k < 0)
                continue;
            if (t->GetPoint((k + follow) % 3) == b && _Status(*t) == 0)
            {
                third = t->GetPoint((k + other) % 3);
                return t;
            }
        }
        return nullptr;
    }

    unsigned char _Side(MStlPoint const* p) const
    {
        return m_sides ? m_sides->Get(p->GetMaskIndex()) : p->GetStatusByte();
    }
    void _SetSide(MStlPoint* p, unsigned char side)
    {
        if (m_sides)
            m_sides->Set(p->GetMaskIndex(), side);
        else
            p->SetStatusByte(side);
    }
    unsigned char _Status(MStlTriangle const& t) const
    {
        return m_traced ? m_traced->Get(t.GetMaskIndex()) : t.GetStatus();
    }
    void _SetStatus(MStlTriangle& t, unsigned char status)
    {
        if (m_traced)
            m_traced->Set(t.GetMaskIndex(), status);
        else
            t.SetStatus(status);
    }

    void _AppendCut(MStlPoint const* a, MStlPoint const* b, bool front)
    {
        auto const va = m_source->GetVertex(a);
        auto const vb = m_source->GetVertex(b);
        Coord const t = static_cast<Coord>(m_z - va.z) / static_cast<Coord>(vb.z - va.z);
        MSlicePointData p;
        p.x = static_cast<Coord>(vb.x - va.x) * t + static_cast<Coord>(va.x);
        p.y = static_cast<Coord>(vb.y - va.y) * t + static_cast<Coord>(va.y);
        if (front)
            m_points.push_front(p);
        else
            m_points.push_back(p);
    }

    Target* m_target = nullptr;
    Medium const* m_medium = nullptr;
    Source* m_source = nullptr;
    std::deque<MSlicePointData> m_points;
    std::vector<MStlTriangle const*> m_crossing;
    bool m_closed = false;
    std::int64_t m_z = 0;
    std::unique_ptr<MDataMaskBits<MStlPoint>> m_sides; // the own marks, when kept
    std::unique_ptr<MDataMaskBits<MStlTriangle>> m_traced;
};
