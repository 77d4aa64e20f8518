#pragma once

#include "math/mathcore/MMVector.h"
#include "slices/boolean/M2dBoolean.h"
#include "slices/processing/M2DSliceBooleanConversions.h"
#include "slices/slicedata/M2DSliceContour.h"
#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicer/SliceTemplates.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// Cuts the triangles of a z-sorted source's current list over the slab [L, H] of the medium and hands
// the area their surface covers inside the slab, seen from above, to the target: each triangle's part in
// the slab is projected to xy as a polygon entered clockwise into a 2D line graph, where edges shared by
// neighbouring triangles cancel; the outline that remains becomes contours. A triangle that stands
// nearly vertical (its unit normal's |z| at most atan(steep-wall distance / slab thickness)) gives
// instead its cut at the slab's middle height, as one vector. The target's OnSliceEnd is not called.
template <class Target, class Source, class Medium, class Coord>
class MStlOperatorSlicerTemplateEachTriangleToContour : public ISliceOperator
{
public:
    using Point = MMVector<Coord, 3>;
    struct Triangle
    {
        Point p[3];
        MStlTriangle const* triangle = nullptr;
    };
    struct Vector
    {
        Point start;
        Point end;
    };

    explicit MStlOperatorSlicerTemplateEachTriangleToContour(Source* source = nullptr, std::int64_t steepWallDistance = 100)
        : m_source(source), m_graph(std::make_unique<M2dBoolean>()), m_steepWallDistance(steepWallDistance)
    {
    }

    void SetSource(Source* source) { m_source = source; }
    void SetTarget(Target* target) { m_target = target; }
    void SetMedium(Medium const* medium) { m_medium = medium; }
    void SetSteepWallDistance(std::int64_t d) { m_steepWallDistance = d; }

    // 0 always.
    int Slice(bool clearTarget) override
    {
        m_graph->Clear();
        if (clearTarget)
            m_target->ClearTarget();
        m_target->OnStartNewVectorBlock(0);
        if (m_source != nullptr)
            for (MStlTriangle const* mt : m_source->GetActiveTriangles())
            {
                m_polygon.clear();
                m_polygonStart = 0;
                m_areaSum = 0;
                Triangle t;
                t.triangle = mt;
                for (int k = 0; k < 3; ++k)
                {
                    auto const v = m_source->GetVertex(mt->GetPoint(k));
                    t.p[k] = Point(static_cast<Coord>(v.x), static_cast<Coord>(v.y), static_cast<Coord>(v.z));
                }
                _SliceTriangle(t);
                bool const counterClockwise = m_areaSum < 0;
                for (Vector const& v : m_polygon)
                    _PassVectorToGraph(v, counterClockwise);
            }
        _MakeContours();
        return 0;
    }

    // Cuts one triangle: a vector for a steep one, otherwise its slab polygon. True when a polygon was
    // built or a vector handed over.
    bool _SliceTriangle(Triangle const& t)
    {
        std::int64_t const L = m_medium->zLower, H = m_medium->zUpper;
        double const d = static_cast<double>(H - L);
        double const limit = d > 0 ? std::atan(static_cast<double>(m_steepWallDistance) / std::fabs(d)) : 0.0;
        Point const e1 = t.p[1] - t.p[0], e2 = t.p[2] - t.p[0];
        Coord const nx = e1[1] * e2[2] - e1[2] * e2[1];
        Coord const ny = e1[2] * e2[0] - e1[0] * e2[2];
        Coord nz = e1[0] * e2[1] - e1[1] * e2[0];
        Coord const length = _Norm(nx, ny, nz);
        if (length > 0)
            nz /= length;
        if (std::fabs(static_cast<double>(nz)) <= limit)
            return _SteepCut(t, static_cast<Coord>((L + H) / 2));

        Coord const fL = static_cast<Coord>(L), fH = static_cast<Coord>(H);
        m_polygonStart = m_polygon.size();
        m_areaSum = 0;
        for (int k = 0; k < 3; ++k)
        {
            Point const& P = t.p[k];
            Point const& Q = t.p[(k + 1) % 3];
            bool const rising = P[2] < Q[2];
            Point const& hi = rising ? Q : P;
            Point const& lo = rising ? P : Q;
            if (!(fL <= hi[2] && lo[2] <= fH))
                continue;
            Point const loC = fL <= lo[2] ? lo : _At(lo, hi, fL);
            Point const hiC = hi[2] <= fH ? hi : _At(lo, hi, fH);
            _AddVector(rising ? Vector{loC, hiC} : Vector{hiC, loC});
        }
        if (m_polygon.size() > m_polygonStart)
        {
            Point const last = m_polygon.back().end, first = m_polygon[m_polygonStart].start;
            if (!(last == first))
                _Append(Vector{last, first});
        }
        return m_polygon.size() > m_polygonStart;
    }

    // Appends a vector of the current triangle, first bridging from the previous one's end.
    void _AddVector(Vector const& v)
    {
        if (m_polygon.size() > m_polygonStart && !(m_polygon.back().end == v.start))
            _Append(Vector{m_polygon.back().end, v.start});
        _Append(v);
    }

    // Enters one polygon edge, clockwise: an existing line of the opposite direction cancels it.
    void _PassVectorToGraph(Vector const& v, bool counterClockwise)
    {
        M2dGraphPoint* a = m_graph->AddPoint(static_cast<long>(v.start[0]), static_cast<long>(v.start[1]));
        M2dGraphPoint* b = m_graph->AddPoint(static_cast<long>(v.end[0]), static_cast<long>(v.end[1]));
        M2dGraphPoint* p = counterClockwise ? a : b;
        M2dGraphPoint* q = counterClockwise ? b : a;
        for (M2dGraphLineElement* line : p->lines)
            if (line->start == p && line->end == q)
            {
                m_graph->GetLines().RemoveLine(line);
                return;
            }
        if (q != p)
            m_graph->GetLines().AddLine(q, p, false);
    }

    // The graph's outline as contours of the target.
    void _MakeContours()
    {
        M2DSliceContourLayer layer;
        M2DSliceBooleanConversions::MakeContourLayerPreferLeft(*m_graph, layer, false, false, true);
        for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            bool const closed = c->IsClosed();
            m_target->OnStartNewContour(closed);
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
                m_target->OnAddContourPoint(static_cast<std::int64_t>(static_cast<Coord>(p->x)),
                                            static_cast<std::int64_t>(static_cast<Coord>(p->y)));
            m_target->OnEndContour(closed);
        }
    }

private:
    // The cut of a steep triangle at height zm, as a vector of the target. An edge lying at zm gives its
    // two end points (no interpolation over a zero height).
    bool _SteepCut(Triangle const& t, Coord zm)
    {
        Point A(0, 0, 0), B(0, 0, 0);
        bool found = false;
        for (int k = 0; k < 3; ++k)
        {
            Point const& P = t.p[k];
            Point const& Q = t.p[(k + 1) % 3];
            if (P[2] == zm && Q[2] == zm)
            {
                A = P;
                B = Q;
                found = true;
                break;
            }
            if (P[2] <= zm && zm <= Q[2])
            {
                A = _At(P, Q, zm);
                found = true;
            }
            else if (P[2] >= zm && zm >= Q[2])
            {
                B = _At(Q, P, zm);
                found = true;
            }
        }
        if (found)
            m_target->AddVector(A, B);
        return found;
    }

    // The point of a -> b at height c (b.z != a.z, or c equal to both).
    static Point _At(Point const& a, Point const& b, Coord c)
    {
        Coord const dz = b[2] - a[2];
        if (dz == 0)
            return Point(a[0], a[1], c);
        Coord const s = (c - a[2]) / dz;
        return Point(a[0] + s * (b[0] - a[0]), a[1] + s * (b[1] - a[1]), c);
    }

    static Coord _Norm(Coord a, Coord b, Coord c)
    {
        Coord const m = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
        if (m == 0)
            return 0;
        Coord const x = a / m, y = b / m, z = c / m;
        return m * std::sqrt(x * x + y * y + z * z);
    }

    void _Append(Vector const& v)
    {
        m_polygon.push_back(v);
        m_areaSum += static_cast<double>((v.end[1] + v.start[1]) * (v.end[0] - v.start[0])) / 2.0;
    }

    Target* m_target = nullptr;
    Medium const* m_medium = nullptr;
    Source* m_source = nullptr;
    std::vector<Vector> m_polygon;
    std::size_t m_polygonStart = 0;
    double m_areaSum = 0;
    std::unique_ptr<M2dBoolean> m_graph;
    std::int64_t m_steepWallDistance = 100;
};
