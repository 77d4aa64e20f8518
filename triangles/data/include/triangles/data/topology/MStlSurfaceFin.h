#pragma once

#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <cstdint>
#include <vector>

class MStlSurface;

// A position on a contour's ring of points: the point and whether it was reached by stepping. A contour's
// first position is (first point, clear), its end (first point, set), so a closed contour is walked once.
struct MStlIteratorContourPointConst
{
    MStlSurfaceBorderPoint* m_point = nullptr;
    bool m_stepped = false;

    void StepForward()
    {
        m_point = m_point->GetNext();
        m_stepped = true;
    }
    friend bool operator==(MStlIteratorContourPointConst const& a, MStlIteratorContourPointConst const& b)
    {
        return a.m_point == b.m_point && a.m_stepped == b.m_stepped;
    }
};

// Sums segment lengths (each truncated to whole internal units).
struct MOperatorContourLength
{
    std::int64_t m_sum = 0;
    void operator()(MStlSurfaceBorderPoint const* from, MStlSurfaceBorderPoint const* to);
};

// A light view of a stretch of one contour of a surface border: from the begin position up to, not
// including, the end position; a cyclic one is its whole closed contour. Owns nothing.
class MStlSurfaceSubContour
{
public:
    MStlSurfaceSubContour() = default;
    MStlSurfaceSubContour(MStlIteratorContourPointConst begin, MStlIteratorContourPointConst end)
        : _begin(begin), _end(end)
    {
    }
    // The stretch from the border's point on a to its point on b (cyclic when both lie on one point).
    MStlSurfaceSubContour(MStlPoint* a, MStlPoint* b, MStlSurfaceBorder const* border);
    MStlSurfaceSubContour(MStlSurfaceBorderPoint* a, MStlSurfaceBorderPoint* b);
    explicit MStlSurfaceSubContour(MStlSurfaceBorderContour* contour);
    virtual ~MStlSurfaceSubContour() = default;

    bool IsValid() const;
    bool IsNull() const { return _begin.m_point == nullptr || _end.m_point == nullptr; }
    MStlSurfaceBorderContour* GetContour() const
    {
        return _begin.m_point != nullptr ? _begin.m_point->GetContour() : nullptr;
    }
    MStlIteratorContourPointConst const& Begin() const { return _begin; }
    MStlIteratorContourPointConst const& End() const { return _end; }
    bool IsCyclic() const { return _cyclic; }
    friend bool operator==(MStlSurfaceSubContour const& a, MStlSurfaceSubContour const& b)
    {
        return a._begin == b._begin && a._end == b._end;
    }
    friend bool operator!=(MStlSurfaceSubContour const& a, MStlSurfaceSubContour const& b)
    {
        return !(a == b);
    }
    bool SameStlPoints(MStlSurfaceSubContour const& other) const;
    // The surface on whose border the stretch lies.
    MStlSurface* GetForwardSurface() const;
    void Sanity() const {}
    // Length in internal units (segments truncated one by one).
    std::int64_t ComputeLength() const;
    void IncrementEnd();
    void DecrementBegin();
    void IncrementBegin() {}
    void DecrementEnd() {}
    // Widen the stretch by at least `length` internal units at its end / begin / both.
    virtual void ExtendEnd(std::int64_t length);
    virtual void ExtendBegin(std::int64_t length);
    virtual void Extend(std::int64_t length)
    {
        ExtendEnd(length);
        ExtendBegin(length);
    }

protected:
    MStlIteratorContourPointConst _begin;
    MStlIteratorContourPointConst _end;
    bool _cyclic = false;
};

// A maximal run of contour edges that all border the same neighbouring border (or none). Fixed extent.
class MStlSurfaceFin : public MStlSurfaceSubContour
{
public:
    MStlSurfaceFin() = default;
    void Initialise(MStlSurfaceBorderPoint* point);
    void MoveNext();
    void MovePrev();
    // The neighbouring surface across the fin's first edge, null when none.
    MStlSurface* GetBackwardSurface() const;
    // The same run seen from the neighbouring surface (the begin point needs a link edge).
    MStlSurfaceFin GetBackwardFin() const;
    void ExtendEnd(std::int64_t) override {}
    void ExtendBegin(std::int64_t) override {}
    void Extend(std::int64_t) override {}

    static MStlSurfaceBorder* _GetLinkEdgeBorder(MStlSurfaceBorderPoint* point);

private:
    void _WholeContour(MStlSurfaceBorderContour* contour);
};

// Walks the fins of one contour, starting with the fin that holds the first point's edge.
class MStlIteratorContourFin
{
public:
    MStlIteratorContourFin() = default;
    MStlIteratorContourFin(MStlSurfaceBorderPoint* point, bool flag);
    static MStlIteratorContourFin Begin(MStlSurfaceBorderContour* contour);
    static MStlIteratorContourFin End(MStlSurfaceBorderContour* contour);
    MStlIteratorContourFin& operator++();
    MStlIteratorContourFin operator++(int);
    MStlIteratorContourFin& operator--();
    MStlIteratorContourFin operator--(int);
    MStlSurfaceFin& operator*() { return _fin; }
    MStlSurfaceFin* operator->() { return &_fin; }
    friend bool operator==(MStlIteratorContourFin const& a, MStlIteratorContourFin const& b)
    {
        return a._passed == b._passed && a._fin == b._fin;
    }
    friend bool operator!=(MStlIteratorContourFin const& a, MStlIteratorContourFin const& b)
    {
        return !(a == b);
    }

private:
    MStlSurfaceFin _fin;
    bool _passed = false;
};

// Every fin of every contour of a border.
class MStlContainerBorderFin : public std::vector<MStlSurfaceFin>
{
public:
    explicit MStlContainerBorderFin(MStlSurfaceBorder* border);
};

// The fins of surface a's border whose neighbouring surface is b (none: fins without neighbour).
class MStlContainerSurfaceFinCommon : public std::vector<MStlSurfaceFin>
{
public:
    MStlContainerSurfaceFinCommon() = default;
    MStlContainerSurfaceFinCommon(MStlSurface* a, MStlSurface* b) { Set(a, b); }
    // Appends (after bringing a's border up to date).
    void Set(MStlSurface* a, MStlSurface* b);
    void Clear() { clear(); }
};

// Length of a contour (the closing segment included when closed), internal units, segments truncated.
std::int64_t ContourLength(MStlSurfaceBorderContour const* contour);
std::int64_t ContourLength(MStlIteratorContourPointConst from, MStlIteratorContourPointConst to);
void ForEachSegment(MStlIteratorContourPointConst from, MStlIteratorContourPointConst to,
                    MOperatorContourLength& op);
void ForEachSegmentCyclic(MStlIteratorContourPointConst from, MStlIteratorContourPointConst to,
                          MOperatorContourLength& op);
