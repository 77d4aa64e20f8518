#pragma once

#include "triangles/data/editing/MStlBorder.h"
#include "triangles/data/mesh/SList.h"

#include <cstdint>
#include <memory>
#include <vector>

class MStlBase;
class MStlPoint;
class MStlTriangle;
template <class E, class T> class MDataMask;

// The grower's points and contours are those of a mesh border.
using MStlGrowBorderPoint = MStlBorderPoint;
using MStlGrowBorderContour = MStlBorderContour;

// A region grower by border expansion: the grower is the border of the region it grows from a start
// triangle, one triangle at a time. The current edge runs from the current border point P to its successor
// N; an expansion takes in the single triangle T beyond that edge (outside when growing, inside when
// shrinking) and classifies its third corner X against the border. Each mesh point carries a 32-bit border
// count, the number of border points standing on it (a count of 0: not on the border). Triangles of the
// region get status byte 1. Virtual hooks let derived growers veto steps, project new points, watch edges
// and collect what the region holds. The compressed mesh streams run this grower on both sides of a stream.
// One grower serves one mesh at a time; not thread-safe.
class MStlGrowBorder : public MStlBorder
{
public:
    // How the expansion point X relates to the border.
    enum MExpansionType : int
    {
        eExpandNone = 0,          // no expansion possible at the current edge
        eExpandSeed = 1,          // a seed triangle starts a contour
        eExpandNewPoint = 2,      // X is on no contour
        eExpandNextPoint = 3,     // X is the point after N
        eExpandPreviousPoint = 4, // X is the point before P
        eExpandSplit = 5,         // X is elsewhere on the current contour
        eExpandMerge = 6,         // X is on another contour
        eExpandClose = 7          // the triangle closes a contour of three points
    };

    // What the grower does; the values are those after construction.
    struct MMode
    {
        bool collectPoints = false;         // keep the list of the region's points
        bool collectTriangles = false;      // keep the list of the region's triangles
        bool onlyMarked = false;            // only marked triangles may join
        bool markTriangles = false;         // every triangle that joins is marked
        bool grow = true;                   // grow outwards (false: shrink, taking triangles inside)
        bool includeHidden = true;          // hidden triangles may join
        bool advanceAfterExpansion = true;  // after a step the current point moves past the changed corner
    };

    // An empty grower without contours, mesh, current contour or current point.
    MStlGrowBorder();
    // Destroys every contour and empties the lists; a bound mesh must still exist.
    ~MStlGrowBorder() override;
    MStlGrowBorder(MStlGrowBorder const&) = delete;
    MStlGrowBorder& operator=(MStlGrowBorder const&) = delete;

    // Binds the grower to a mesh (not owned): destroys every contour and starts the border counts of the
    // mesh's points at 0. Null unbinds. The mesh must outlive the binding.
    void SetStl(MStlBase* mesh);
    void SetGrowStl(MStlBase* mesh) { SetStl(mesh); }
    MStlBase* GetStl() const { return _mesh; }
    void SetMode(bool collectPoints, bool collectTriangles, bool onlyMarked, bool markTriangles);
    void SetGrowOrShrink(bool grow) { _modeFlags.grow = grow; }
    MMode const& GetMode() const { return _modeFlags; }

    // StartWithTriangle(T), then Grow(); nothing for a null triangle.
    virtual void GrowFromTriangle(MStlTriangle* triangle);
    // Steps until a full pass over every border point makes none.
    virtual void Grow();
    // Grows every region of suited triangles of the mesh and keeps all their borders (back-and-forth
    // edges removed); leaves every point's count and every triangle's status at 0.
    virtual void GrowComplete();
    // Hooks: a new border point (nothing here); a border point's outgoing edge is new or about to go.
    virtual void ProcessNewBorderPoint(MStlBorderPoint* point);
    virtual void OnNewExpandTest(MStlBorderPoint* point, MStlBorderContour* contour);
    virtual void OnRemoveExpandTest(MStlBorderPoint* point, MStlBorderContour* contour);
    // Destroys every contour, makes one contour of the triangle's corners 0, 1, 2 (counts raised), takes
    // the triangle in; the first contour and its first point become current and the stop point.
    virtual void StartWithTriangle(MStlTriangle* triangle);
    // Whether the current edge can be expanded: not blocked, a single suited triangle not yet in the
    // region beyond it, and a classification of type 2 to 7. Blocks the point (grow status 2) when no
    // single triangle lies beyond its edge.
    virtual bool CurrentPointIsExpandable();
    // Border count upkeep of one mesh point (AddPoint also lists a new point when collecting points).
    virtual void AddPoint(MStlPoint* point);
    virtual void RemovePoint(MStlPoint* point);
    // Takes a triangle in: listed when collecting and new, status 1, marked with markTriangles.
    virtual void AddTriangleElement(DLIST_ELEMENT<MStlTriangle>* element);
    // False when onlyMarked and the triangle is not marked, or hidden triangles are excluded and it is hidden.
    virtual bool TriangleIsSuited(MStlTriangle& triangle);

    // Destroys every contour; the border counts of the points on them drop accordingly.
    void DeleteAllContours();
    // Destroys every contour and empties the point and triangle lists.
    void ClearGrowBorder();
    // Status of every triangle (with `triangles`) and border count of every point (with `points`) := 0.
    void InitStatusOfPointsAndTrianglesAsNotUsed(bool triangles, bool points);
    // Current contour := first contour, current and stop point := its head (none for an empty border).
    void InitCurrentEdge();
    // Finds T and X for the current edge among P's neighbour triangles (the mesh must keep neighbour
    // arrays); false, both cleared, when there is none or more than one.
    bool FindExpansionTriangleAndPoint();
    // Sets the expansion type (and the found point and contour) from the expansion point.
    void DetermineExpansionType();
    // Carries out an expansion of type 2 to 7 (false and nothing changed for any other type or without a
    // current edge); the expansion triangle is taken in and the stop point becomes the current point.
    bool Expand();
    // Advances the current point, wrapping to the next contour; none when the stop point is reached.
    MStlBorderPoint* ShiftCurrentEdge();
    // Searches the current contour from the point after N up to P for X: the found point, or none.
    bool _FindPointOnContour();
    // Searches every contour from the first, each from its first point, for X.
    bool _FindPointOnBorder();

    // The number of border points that stand on the point (0 without a mesh).
    std::uint32_t GetBorderCount(MStlPoint const* point) const;
    // The region's points (first join order) and triangles, when collected.
    std::vector<MStlPoint*> const& GetPointList() const { return _points; }
    std::vector<DLIST_ELEMENT<MStlTriangle>*> const& GetTriangleList() const { return _triangles; }

    MStlBorderContour* GetCurrentContour() const { return _currentContour; }
    MStlBorderPoint* GetCurrentPoint() const { return _currentPoint; }
    MStlBorderPoint* GetStopPoint() const { return _stopPoint; }
    MStlTriangle* GetExpansionTriangle() const { return _expansionTriangle; }
    MStlPoint* GetExpansionPoint() const { return _expansionPoint; }
    MExpansionType GetExpansionType() const { return _expansionType; }
    MStlBorderPoint* GetFoundPoint() const { return _foundPoint; }
    MStlBorderContour* GetFoundContour() const { return _foundContour; }
    // The border point with the given running number (contour by contour, each from its first point)
    // and its contour; null and a null contour when there is none. Linear in the number.
    MStlBorderPoint* _GetPointWithIndex(unsigned long index, MStlBorderContour*& contour) const;
    bool GetGrow() const { return _modeFlags.grow; }
    void SetGrow(bool grow) { _modeFlags.grow = grow; }
    bool GetAdvance() const { return _modeFlags.advanceAfterExpansion; }
    void SetAdvance(bool advance) { _modeFlags.advanceAfterExpansion = advance; }
    // Sets what the next Expand uses (the streams' readers take these from their records).
    void _SetExpansion(MStlTriangle* triangle, MStlPoint* point, MExpansionType type)
    {
        _expansionTriangle = triangle;
        _expansionPoint = point;
        _expansionType = type;
    }

protected:
    // A new empty contour on the grower's shared point pool.
    MStlBorderContour* _CreateNewContour() override;
    // A new border point on a mesh point after `after` (at the end when null); x = y = 0.
    MStlBorderPoint* _InsertNewPoint(MStlBorderContour* contour, MStlBorderPoint* after, MStlPoint* point);
    // Unlinks a border point and gives it back to its pool; no count change.
    void _FreeBorderPoint(MStlBorderContour* contour, MStlBorderPoint* point);
    // Unlinks a border point, lowers its point's count and gives it back.
    void _RemoveBorderPoint(MStlBorderContour* contour, MStlBorderPoint* point);
    // Unlinks and destroys a contour.
    void _DeleteContour(MStlBorderContour* contour);

    MStlBase* _mesh = nullptr;
    MMode _modeFlags;
    MStlBorderContour* _currentContour = nullptr;
    MStlBorderPoint* _currentPoint = nullptr;
    MStlBorderPoint* _stopPoint = nullptr;
    MStlTriangle* _expansionTriangle = nullptr;
    MStlPoint* _expansionPoint = nullptr;
    MExpansionType _expansionType = eExpandNone;
    MStlBorderPoint* _foundPoint = nullptr;
    MStlBorderContour* _foundContour = nullptr;

private:
    void _ForgetPoint(MStlBorderPoint const* point);
    std::uint32_t& _Count(MStlPoint& point);

    std::vector<MStlPoint*> _points;
    std::vector<DLIST_ELEMENT<MStlTriangle>*> _triangles;
    std::unique_ptr<MDataMask<MStlPoint, std::uint32_t>> _borderCounts;
    MStlBorderContour::PoolPtr _pool;
};
