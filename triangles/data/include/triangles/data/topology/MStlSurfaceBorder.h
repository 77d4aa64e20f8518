#pragma once

#include "fileio/sax/ISAXPersist.h"
#include "triangles/data/mesh/MRegisteredObjects.h"
#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/data/mesh/MValidity.h"

#include <vector>

class MStlBase;
class MStlPoint;
class MStlSurface;
class MStlTriangle;
class MStlSurfaceBorder;
class MStlSurfaceBorderContour;
class MStlSubContour;
class PresearchedEdges;

// What contours, sub-contours and borders share.
class ICurve
{
public:
    // True when some edge lacks a triangle on one side.
    virtual bool HasBadEdges() const = 0;
    virtual ~ICurve() = default;
};

// A point of a border contour standing on one mesh point, linked in its contour's cyclic chain. Handed out
// by the mesh's border-point pool only.
class MStlSurfaceBorderPoint
{
public:
    MStlSurfaceBorderPoint() = default;
    ~MStlSurfaceBorderPoint() { delete[] m_values; }
    MStlSurfaceBorderPoint(MStlSurfaceBorderPoint const&) = delete;
    MStlSurfaceBorderPoint& operator=(MStlSurfaceBorderPoint const&) = delete;

    MStlSurfaceBorderContour* GetContour() const { return m_contour; }
    MStlPoint* GetStlPoint() const { return m_point; }
    MStlSurfaceBorderPoint* GetNext() const { return m_next; }
    MStlSurfaceBorderPoint* GetPrevious() const { return m_previous; }
    MStlBase* _GetStl() const;

    // The point values (u, v); absent values read as 0. A pair is kept only for non-zero values.
    bool HasPointValues() const { return m_values != nullptr; }
    double GetU() const { return m_values != nullptr ? m_values[0] : 0.0; }
    double GetV() const { return m_values != nullptr ? m_values[1] : 0.0; }
    void SetPointValues(double u, double v);
    void ClearPointValues()
    {
        delete[] m_values;
        m_values = nullptr;
    }

    // The border point of the neighbouring contour along the same edge run the other way (recomputed when
    // stale); null when none or the contour is not topological.
    MStlSurfaceBorderPoint* GetLinkEdge();
    void _SetLinkEdge(MStlSurfaceBorderPoint* link) { m_link = link; }
    MStlSurfaceBorderPoint* _GetStoredLinkEdge() const { return m_link; }
    bool _IsLinkValid() const { return m_link_valid; }
    void _SetLinkValid(bool valid) { m_link_valid = valid; }
    void _UpdateLinkEdge();
    // Clears the link-valid flag of every point along the edges between this point's mesh point and the
    // mesh point of p1 (and p2, and between p1 and p2 in the second form, on topological borders only).
    void _InvalidateLinkEdges(MStlSurfaceBorderPoint* p1);
    void _InvalidateLinkEdges(MStlSurfaceBorderPoint* p1, MStlSurfaceBorderPoint* p2);

    bool IsTopologicalPoint() const;
    // The other point runs along this point's edge the other way.
    bool IsOppositeOf(MStlSurfaceBorderPoint const* other) const;
    // Length of the edge to the next point, internal units.
    double GetLength() const;
    // Whether the edge to the next point is an edge of a triangle (any / forward / backward direction).
    bool IsEdgeOfTriangle() const;
    bool IsForwardEdgeOfTriangle() const;
    bool IsBackwardEdgeOfTriangle() const;
    bool IsBreakpoint();
    bool GetStoredBreakpoint() const { return m_breakpoint; }
    void SetStoredBreakpoint(bool breakpoint) { m_breakpoint = breakpoint; }
    // A triangle at the edge to the next point (the surface's own for a surface border), or null.
    MStlTriangle* GetTriangle() const;

    // Moves the point to another mesh point, keeping both points' curve information right.
    void ChangeStlPoint(MStlPoint* point);
    // Sets the mesh point only.
    void _ChangeStlPoint(MStlPoint* point) { m_point = point; }
    void _AddToNeighbourInfo();
    void _RemovePointFromNeighbourInfo();
    // Fresh state on `point` (the pool hands points out this way).
    void _Reset(MStlPoint* point);

    // The shared cosine of the breakpoint angle (default cos(30 rad)).
    static void SetBreakpointAngle(double angleRadians);
    static double GetCosineBreakPointAngle();

private:
    friend class MStlSurfaceBorderContour;
    MStlSurfaceBorderPoint* m_next = nullptr;
    MStlSurfaceBorderPoint* m_previous = nullptr;
    double* m_values = nullptr;
    MStlPoint* m_point = nullptr;
    MStlSurfaceBorderPoint* m_link = nullptr;
    MStlSurfaceBorderContour* m_contour = nullptr;
    bool m_breakpoint = false;
    bool m_link_valid = true;
};

// A closed or open chain of border points (closed at construction). A closed contour of n points has n
// edges, an open one n - 1. Owned by its border, or free (a curve).
class MStlSurfaceBorderContour
    : public MRegisteredObject<MRegisteredID<MStlSurfaceBorderContour>, MStlSurfaceBorderContour>,
      public virtual ISAXReference,
      public ICurve
{
public:
    // An empty closed free contour of the mesh.
    explicit MStlSurfaceBorderContour(MStlBase* mesh);
    // An empty closed contour of the border (not yet in its list).
    MStlSurfaceBorderContour(MStlSurfaceBorder* border, bool);
    // Leaves its border's list, clears itself and leaves the contour registry.
    ~MStlSurfaceBorderContour() override;
    MStlSurfaceBorderContour(MStlSurfaceBorderContour const&) = delete;
    // Replaces the points by copies of the source's (points of another mesh are added to this mesh).
    MStlSurfaceBorderContour& operator=(MStlSurfaceBorderContour const& source);

    virtual void SetIsClosed(bool closed) { m_closed = closed; }
    bool IsClosed() const { return m_closed; }
    // Unlinks the point (curve information, link edges and sub-contours kept right); with release it goes
    // back to the pool.
    virtual void RemovePoint(MStlSurfaceBorderPoint* point, bool release);
    // Deletes the sub-contours and releases every point.
    virtual void Clear();
    // Reverses the direction (an open contour's last point becomes its first).
    virtual void InvertPointOrder();
    bool HasBadEdges() const override;

    // A fresh pool point on the mesh point (in no contour yet).
    virtual MStlSurfaceBorderPoint* _CreatePoint(MStlPoint* point);
    virtual void _InsertAfter(MStlSurfaceBorderPoint* point, MStlSurfaceBorderPoint* after);
    virtual void _InsertAtEnd(MStlSurfaceBorderPoint* point);
    // Unlinks the first point without bookkeeping; null when empty.
    virtual MStlSurfaceBorderPoint* _RemoveFirstPoint();

    MStlSurfaceBorderPoint* InsertPointAtEnd(MStlPoint* point);
    MStlSurfaceBorderPoint* InsertPointAtFront(MStlPoint* point);
    // A new point after `after`; with alsoLinked the link edge's contour gains a point there as well.
    MStlSurfaceBorderPoint* InsertPoint(MStlPoint* point, MStlSurfaceBorderPoint* after, bool alsoLinked);
    void SetFirstPointAt(MStlSurfaceBorderPoint* point);

    unsigned long GetNumPoints() const { return m_count; }
    unsigned long GetNumEdges() const { return m_closed ? m_count : (m_count > 0 ? m_count - 1 : 0); }
    MStlSurfaceBorderPoint* GetFirstPoint() const { return m_first; }
    MStlSurfaceBorderPoint* GetLastPoint() const
    {
        return m_first != nullptr ? m_first->m_previous : nullptr;
    }
    MStlBase* GetStl() const { return m_mesh; }
    MStlSurfaceBorder* GetBorder() const { return m_border; }
    MStlSurfaceBorderContour* GetNextContour() const { return m_next; }
    MStlSurfaceBorderContour* GetPreviousContour() const { return m_previous; }
    void SetMarked(bool marked) { m_marked = marked; }
    bool GetMarked() const { return m_marked; }
    bool IsTopologicalContour() const;

    MStlSurfaceBorderPoint* FindPoint(MStlPoint const* point) const;
    void UpdateAllLinkEdges();
    bool IsCompletelySurrounded();

    double GetTotalLength() const;
    double GetLengthOfAttachment() const;
    // 100 x attached length / total length; not a number without edges.
    double GetDegreeOfAttachment() const;
    // Edges that are edges of triangles (type 0), forward (1), backward (2) or both (3); other types 0.
    unsigned long GetNumOfAttachedEdges(int type) const;
    double SurfaceAreaWithSignUV() const;

    MStlSubContour* AddSubContour(MStlSurfaceBorderPoint* start, MStlSurfaceBorderPoint* end, bool cyclic);
    // A fin through the point.
    MStlSubContour* AddSubContour(MStlSurfaceBorderPoint* point);
    MStlSubContour* FindSubContour(MStlSurfaceBorderPoint const* start,
                                   MStlSurfaceBorderPoint const* end) const;
    void RemoveSubContour(MStlSubContour const* subContour);
    unsigned long GetNumSubContours() const { return static_cast<unsigned long>(m_sub_contours.size()); }
    MStlSubContour* GetSubContour(unsigned long i) const { return m_sub_contours[i]; }

    // Raw chain operations of the pool's spare contour: no curve information, no sub-contours.
    void _LinkAtEnd(MStlSurfaceBorderPoint* point);
    void _Unlink(MStlSurfaceBorderPoint* point);

    // Whether the point is on this contour (walks at most the point count).
    bool _Contains(MStlSurfaceBorderPoint const* point) const;

private:
    friend class MStlSurfaceBorder;
    void _DeleteSubContoursAt(MStlSurfaceBorderPoint const* point);

    MStlSurfaceBorderContour* m_next = nullptr;
    MStlSurfaceBorderContour* m_previous = nullptr;
    MStlSurfaceBorderPoint* m_first = nullptr;
    unsigned long m_count = 0;
    MStlSurfaceBorder* m_border = nullptr;
    MStlBase* m_mesh;
    std::vector<MStlSubContour*> m_sub_contours;
    bool m_marked = false;
    bool m_closed = true;
};

// An ordered list of owned contours; a surface's border surrounds its triangles and is recalculated
// lazily from them (its validity bit sits on the surface's "Surface Changes" field).
class MStlSurfaceBorder : public MRegisteredObject<MRegisteredID<MStlSurfaceBorder>, MStlSurfaceBorder>,
                          public virtual ISAXReference,
                          public ICurve,
                          public MStlCallback
{
public:
    explicit MStlSurfaceBorder(MStlBase* mesh);
    MStlSurfaceBorder(MStlBase* mesh, bool topological, bool);
    // Clears and deletes every contour, leaves the border registry.
    ~MStlSurfaceBorder() override;
    MStlSurfaceBorder(MStlSurfaceBorder const&) = delete;
    // Copies the contours of the source; the bit is validated.
    MStlSurfaceBorder& operator=(MStlSurfaceBorder const& source);

    MStlBase* GetStl() const;
    MStlSurface* GetSurface() const { return _surface; }
    void SetSurface(MStlSurface* surface);
    bool IsTopological() const { return _topological; }
    MValidityBit& GetValidityBit() { return _valid; }

    // Appends the contour (a new empty closed one for null); returns it.
    virtual MStlSurfaceBorderContour* AddContour(MStlSurfaceBorderContour* contour);
    MStlSurfaceBorderContour* AddContourAfter(MStlSurfaceBorderContour* contour,
                                              MStlSurfaceBorderContour* after);
    void RemoveContour(MStlSurfaceBorderContour* contour, bool deleteIt);
    void ClearBorder();

    MStlSurfaceBorderContour* GetFirstContour() const { return _first; }
    MStlSurfaceBorderContour* GetLastContour() const { return _last; }
    unsigned long GetNumContours() const { return _count; }
    unsigned long GetNumPoints() const;
    unsigned long GetNumEdges() const;
    bool HasBadEdges() const override;

    MStlSurfaceBorderPoint* InsertPoint(MStlPoint* point, MStlSurfaceBorderPoint* after, bool alsoLinked);
    MStlSurfaceBorderPoint* InsertPointAtEnd(MStlPoint* point);
    void RemovePoint(MStlSurfaceBorderPoint* point, bool release);
    void ChangeStlPointOfPoint(MStlSurfaceBorderPoint* point, MStlPoint* meshPoint);
    MStlSurfaceBorderPoint* FindPoint(MStlPoint const* point) const;
    bool IsCompletelySurrounded();
    void UpdateAllLinkEdges();
    // Most edges first; equal counts keep their order.
    void OrderContoursWrtNrOfEdges();
    bool SanityTest() const { return true; }

    // Rebuilds the contours from the surface's triangles and validates the bit.
    virtual void Recalculate();
    // Number of contour traces of the last calculation that stopped at their bound (the number of
    // triangle edges); non-zero only for inconsistent topology, whose contours are then left open.
    unsigned long GetNumTruncatedWalks() const { return _truncatedWalks; }
    // While set, a recalculation takes the manifold and open edges from this search when it was made for the
    // surface's triangles as they stand, instead of searching them again; the caller keeps it alive.
    void _SetPresearchedEdges(PresearchedEdges const* edges) { _presearched = edges; }
    // Follows each added or removed triangle at once (events 1 to 4).
    void EnableInstantUpdate(bool on);
    bool GetInstantUpdate() const { return _instant; }
    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;
    void OnTriangleAdded(MStlTriangle* triangle);
    void OnTriangleRemove(MStlTriangle* triangle);

protected:
    void _ReducePointBetween(MStlPoint* a, MStlPoint* b, MStlPoint* c);
    void _InsertPointBetween(MStlPoint* a, MStlPoint* b, MStlPoint* c);
    void _ReduceContour(MStlPoint* a, MStlPoint* b, MStlPoint* c);
    void _InsertContour(MStlPoint* a, MStlPoint* b, MStlPoint* c);
    // Whether edge k of the triangle is a border edge of its surface; `neighbour` gets the same-surface
    // neighbour across a non-border edge.
    bool _IsBorderEdge(MStlTriangle& triangle, unsigned char k, MStlTriangle*& neighbour) const;

    // Makes another mesh the border's mesh (for a border without surface; contours made afterwards
    // take their points from that mesh).
    void _SetStl(MStlBase* mesh) { _mesh = mesh; }

    unsigned long _truncatedWalks = 0;

private:
    friend class MStlSurfaceBorderContour;
    void _Unlist(MStlSurfaceBorderContour* contour);

    MStlSurfaceBorderContour* _first = nullptr;
    MStlSurfaceBorderContour* _last = nullptr;
    unsigned long _count = 0;
    MStlSurface* _surface = nullptr;
    MStlBase* _mesh;
    bool _topological = false;
    bool _instant = false;
    MValidityBit _valid;
    PresearchedEdges const* _presearched = nullptr;
};

// Finds the first point of the contour (of the border) whose mesh point has the coordinates of `point`.
bool PointOnContour(MStlSurfaceBorderPoint const*& found, MStlSurfaceBorderContour const* contour,
                    MStlPoint const* point);
bool PointOnBorder(MStlSurfaceBorderPoint const*& found, MStlSurfaceBorder const* border,
                   MStlPoint const* point);
