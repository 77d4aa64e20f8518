#pragma once

#include "triangles/data/topology/MStlSurfaceBorder.h"

// A named stretch of one border contour, from its start point forward to its end point (both included);
// a cyclic one is the whole closed contour. Owned by its contour.
class MStlSubContour : public MRegisteredObject<MRegisteredID<MStlSubContour>, MStlSubContour>, public ICurve
{
public:
    // Equal start and end make the sub-contour cyclic (first point to the point before it).
    MStlSubContour(MStlSurfaceBorderContour* contour, MStlSurfaceBorderPoint* start,
                   MStlSurfaceBorderPoint* end);
    // A fin through the point: the maximal stretch around the point's edge whose edges are shared by the
    // same multiset of surfaces. Named "Fin".
    MStlSubContour(MStlSurfaceBorderContour* contour, MStlSurfaceBorderPoint* point);
    MStlSubContour(MStlSubContour const& other);
    MStlSubContour& operator=(MStlSubContour const&) = delete;
    ~MStlSubContour() override;

    MStlBase* GetStl() const { return _contour->GetStl(); }
    void SetName(char const* name);
    char const* GetName() const { return _name != nullptr ? _name : "Subcontour"; }
    bool IsFin() const { return _fin; }
    bool IsCyclic() const { return _cyclic; }
    void SetCyclic(bool cyclic) { _cyclic = cyclic; }
    MStlSurfaceBorderPoint* GetStartPoint() const { return _start; }
    MStlSurfaceBorderPoint* GetEndPoint() const { return _end; }
    void _SetPoints(MStlSurfaceBorderPoint* start, MStlSurfaceBorderPoint* end)
    {
        _start = start;
        _end = end;
    }
    MStlSurfaceBorderContour* GetContour() const { return _contour; }

    unsigned long GetNumPoints() const;
    unsigned long GetNumEdges() const;
    double GetTotalLength() const;
    bool HasBadEdges() const override;
    // Edges that are edges of triangles (0), forward (1), backward (2) or both (3); other types 0.
    unsigned long GetNumOfAttachedEdges(int type) const;
    // Fills the target with the stretch's points (closed exactly when cyclic).
    void Construct(MStlSurfaceBorderContour& target) const;
    // Whether the point lies on the stretch.
    bool _Covers(MStlSurfaceBorderPoint const* point) const;

private:
    // Calls f(point) for each point whose edge belongs to the stretch.
    template <class F> void _ForEachEdge(F&& f) const;

    MStlSurfaceBorderPoint* _start = nullptr;
    MStlSurfaceBorderPoint* _end = nullptr;
    MStlSurfaceBorderContour* _contour;
    bool _cyclic = false;
    char* _name = nullptr;
    bool _fin = false;
};
