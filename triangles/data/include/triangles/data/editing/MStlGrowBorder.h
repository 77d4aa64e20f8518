#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class MStlBase;
class MStlPoint;
class MStlTriangle;
template <class E, class T> class MDataMask;

// A point of a grow-border contour: the mesh point it stands for and its neighbours on the cycle.
struct MStlGrowBorderPoint
{
    MStlPoint* point = nullptr;          // mesh point held by this border point
    MStlGrowBorderPoint* next = nullptr; // next point of the cycle
    MStlGrowBorderPoint* prev = nullptr; // previous point of the cycle
};

// A cyclic contour of a grow border; its points belong to the border's pool.
class MStlGrowBorderContour
{
public:
    MStlGrowBorderContour() = default;
    virtual ~MStlGrowBorderContour() = default;
    MStlGrowBorderContour(MStlGrowBorderContour const&) = delete;
    MStlGrowBorderContour& operator=(MStlGrowBorderContour const&) = delete;

    // The first point (null for an empty contour) and the number of points.
    MStlGrowBorderPoint* GetFirstPoint() const { return _first; }
    std::uint64_t GetNumPoints() const { return _count; }
    // The neighbours in the border's list of contours (null at the ends).
    MStlGrowBorderContour* GetNextContour() const { return _next; }
    MStlGrowBorderContour* GetPreviousContour() const { return _prev; }

private:
    friend class MStlGrowBorder;
    MStlGrowBorderPoint* _first = nullptr;
    std::uint64_t _count = 0;
    MStlGrowBorderContour* _next = nullptr;
    MStlGrowBorderContour* _prev = nullptr;
};

// A region grower by border expansion: a border of cyclic contours of points that hold mesh points,
// grown over a mesh's triangles. The current edge runs from the current border point's mesh point H to
// the next border point's mesh point N; an expansion takes in the triangle that holds the edge N->H and
// classifies its third point X against the border. Each mesh point carries a border count, the number of
// border points that hold it. The compressed mesh stream runs this grower on both sides of the stream.
// One grower serves one mesh at a time; not thread-safe.
class MStlGrowBorder
{
public:
    // How the expansion point X relates to the border.
    enum MExpansionType : int
    {
        eExpandNone = 0,          // no expansion possible at the current edge
        eExpandSeed = 1,          // a seed triangle starts a contour
        eExpandNewPoint = 2,      // X is on no contour
        eExpandNextPoint = 3,     // X is the point after N
        eExpandPreviousPoint = 4, // X is the point before H
        eExpandSplit = 5,         // X is elsewhere on the current contour
        eExpandMerge = 6,         // X is on another contour
        eExpandClose = 7          // the triangle closes a contour of three points
    };

    // An empty grow border without contours, mesh, current contour or current point.
    MStlGrowBorder();
    // Deletes every contour and gives the border points back; a bound mesh must still exist.
    virtual ~MStlGrowBorder();
    MStlGrowBorder(MStlGrowBorder const&) = delete;
    MStlGrowBorder& operator=(MStlGrowBorder const&) = delete;

    // Binds the border to a mesh (not owned): deletes every contour and starts the border counts of the
    // mesh's points at 0. Null unbinds. The mesh must outlive the binding.
    void SetStl(MStlBase* mesh);
    MStlBase* GetStl() const { return _mesh; }

    // Deletes every contour; the border counts of the points on them drop accordingly.
    void DeleteAllContours();
    // Deletes every contour, makes one contour of the triangle's corners 0, 1, 2 (counts raised), takes
    // the triangle in; the first contour and its first point become current and the stop point.
    virtual void StartWithTriangle(MStlTriangle* triangle);
    // Looks among H's neighbour triangles (the mesh must keep neighbour arrays) for the one triangle that
    // has the edge N->H; true and expansion triangle and point set when there is exactly one, false and
    // both cleared otherwise (none, several, or no current edge).
    bool FindExpansionTriangleAndPoint();
    // Sets the expansion type (and the found point and contour) from the expansion point.
    void DetermineExpansionType();
    // Carries out an expansion of type 2 to 7 (false and nothing changed for any other type or without a
    // current edge); the expansion triangle is taken in and the stop point becomes the current point.
    bool Expand();
    // Advances the current point, wrapping to the next contour; none when the stop point is reached.
    void ShiftCurrentEdge();
    // Searches the current contour from the point after N up to H for X: the found point, or none.
    void _FindPointOnContour();
    // Searches every contour from the first, each from its first point, for X.
    void _FindPointOnBorder();

    // Border count upkeep of one mesh point.
    virtual void AddPoint(MStlPoint* point);
    virtual void RemovePoint(MStlPoint* point);
    // Takes a triangle in (its status byte becomes 1).
    virtual void AddTriangleElement(MStlTriangle* triangle);
    // The number of border points that hold the point (0 without a mesh).
    std::uint32_t GetBorderCount(MStlPoint const* point) const;

    // The state of the grower.
    MStlGrowBorderContour* GetFirstContour() const { return _firstContour; }
    std::uint64_t GetNumContours() const { return _numContours; }
    MStlGrowBorderContour* GetCurrentContour() const { return _currentContour; }
    MStlGrowBorderPoint* GetCurrentPoint() const { return _currentPoint; }
    MStlGrowBorderPoint* GetStopPoint() const { return _stopPoint; }
    MStlTriangle* GetExpansionTriangle() const { return _expansionTriangle; }
    MStlPoint* GetExpansionPoint() const { return _expansionPoint; }
    MExpansionType GetExpansionType() const { return _expansionType; }
    MStlGrowBorderPoint* GetFoundPoint() const { return _foundPoint; }
    MStlGrowBorderContour* GetFoundContour() const { return _foundContour; }
    // The border point with the given running number (contour by contour, each from its first point)
    // and its contour; null and a null contour when there is none. Linear in the number.
    MStlGrowBorderPoint* _GetPointWithIndex(unsigned long index, MStlGrowBorderContour*& contour) const;
    bool GetGrow() const { return _grow; }
    void SetGrow(bool grow) { _grow = grow; }
    bool GetAdvance() const { return _advance; }
    void SetAdvance(bool advance) { _advance = advance; }
    // Sets what the next Expand uses (the streams' readers take these from their records).
    void _SetExpansion(MStlTriangle* triangle, MStlPoint* point, MExpansionType type)
    {
        _expansionTriangle = triangle;
        _expansionPoint = point;
        _expansionType = type;
    }

protected:
    // A new empty contour; the border owns it.
    virtual MStlGrowBorderContour* _CreateNewContour();
    // Appends a new contour to the border.
    MStlGrowBorderContour* _AddNewContour();
    // Unlinks and deletes a contour whose points have been given back or moved out.
    void _DeleteContour(MStlGrowBorderContour* contour);
    // A new border point of a mesh point, linked after `after` on the contour (at its end when null).
    MStlGrowBorderPoint* _InsertNewPoint(MStlGrowBorderContour* contour, MStlGrowBorderPoint* after,
                                         MStlPoint* point);
    // Unlinks a border point from its contour without giving it back.
    static void _Unlink(MStlGrowBorderContour* contour, MStlGrowBorderPoint* point);
    // Links an unlinked border point after `after` (at the end when null).
    static void _Link(MStlGrowBorderContour* contour, MStlGrowBorderPoint* after, MStlGrowBorderPoint* point);
    // Unlinks a border point, lowers its point's count and gives it back.
    void _RemoveBorderPoint(MStlGrowBorderContour* contour, MStlGrowBorderPoint* point);

    MStlBase* _mesh = nullptr;
    MStlGrowBorderContour* _currentContour = nullptr;
    MStlGrowBorderPoint* _currentPoint = nullptr;
    MStlGrowBorderPoint* _stopPoint = nullptr;
    MStlTriangle* _expansionTriangle = nullptr;
    MStlPoint* _expansionPoint = nullptr;
    MExpansionType _expansionType = eExpandNone;
    MStlGrowBorderPoint* _foundPoint = nullptr;
    MStlGrowBorderContour* _foundContour = nullptr;
    bool _grow = true;
    bool _advance = true;

private:
    MStlGrowBorderPoint* _AllocatePoint();
    void _FreePoint(MStlGrowBorderPoint* point);

    MStlGrowBorderContour* _firstContour = nullptr;
    MStlGrowBorderContour* _lastContour = nullptr;
    std::uint64_t _numContours = 0;
    std::unique_ptr<MDataMask<MStlPoint, std::uint32_t>> _borderCounts;
    // Border points come from blocks that live as long as the border; given-back points are reused.
    std::vector<std::unique_ptr<MStlGrowBorderPoint[]>> _blocks;
    std::size_t _usedInLastBlock = 0;
    MStlGrowBorderPoint* _freePoints = nullptr;
};
