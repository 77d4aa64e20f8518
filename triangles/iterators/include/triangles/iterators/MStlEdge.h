#pragma once

class MNeighbourFinder;
class MStlPoint;
class MStlSurface;
class MStlTriangle;

// A directed edge between two mesh points with a triangle on each side: the forward triangle holds the
// edge running first -> second, the backward triangle holds it running second -> first. The side
// triangles are computed when the edge is built or changed and are not updated when the mesh changes.
// Side searches need the mesh's neighbour information; an edge with a null endpoint has no sides.
class MStlEdge
{
public:
    // No points, no surface, no sides; ignores status 126, restricted to its surface.
    MStlEdge() = default;
    // The edge first -> second in the surface; sides found without a reference triangle. With ignore
    // set, triangles whose status byte equals ignoredStatus are never side triangles; with anySurface
    // set the sides may lie in any surface.
    MStlEdge(MStlPoint* first, MStlPoint* second, MStlSurface* surface, bool ignore = true,
             char ignoredStatus = 126, bool anySurface = false);
    // The edge from p to the corner after p in t (t's corner 1 when p is not a corner of t) in t's
    // surface; sides found with t as the reference triangle.
    MStlEdge(MStlPoint* p, MStlTriangle* t, bool ignore = true, char ignoredStatus = 126,
             bool anySurface = false);

    // As the constructor from p and t, keeping the three flags.
    void Set(MStlPoint* p, MStlTriangle* t);
    // Replaces points and surface; sides found with the current forward triangle as the reference.
    void Set(MStlPoint* first, MStlPoint* second, MStlSurface* surface);
    // Replace one endpoint; sides found with the current forward triangle as the reference.
    void SetFirstPoint(MStlPoint* p);
    void SetSecondPoint(MStlPoint* p);
    // Moves on: the second point becomes the first and p the second (SetNext), or the first point
    // becomes the second and p the first (SetPrevious); sides as for SetFirstPoint.
    void SetNext(MStlPoint* p);
    void SetPrevious(MStlPoint* p);
    // Swaps the points and the two side triangles; no search.
    void TurnAround();

    MStlPoint* GetFirstPoint() const { return _first; }
    MStlPoint* GetSecondPoint() const { return _second; }
    MStlSurface* GetSurface() const { return _surface; }
    MStlTriangle* GetForwardTriangle() const { return _forward; }
    MStlTriangle* GetBackwardTriangle() const { return _backward; }
    // The third corner of the forward / backward triangle; null without that triangle.
    MStlPoint* GetOtherForwardPoint() const;
    MStlPoint* GetOtherBackwardPoint() const;
    // The side of the forward triangle carrying the edge (the position of the first point in it), 3
    // without a forward triangle, 0xFFFF when the point is not a corner of it. The backward form gives
    // the position of the second point in the backward triangle likewise.
    unsigned short GetForwardSide() const;
    unsigned short GetBackwardSide() const;

    // Ignores triangles of status s from the next search on / ignores none; neither searches.
    void SetIgnoreStatus(char s);
    void ClearIgnoreStatus() { _ignore = false; }

    // True when the first points, the second points or the surfaces differ.
    bool operator!=(MStlEdge const& other) const;

    // Finds both side triangles: among the candidates of each direction (in the neighbour order of the
    // endpoint with fewer triangles) the one whose normal points most nearly along the reference's;
    // the reference itself wins at once on the forward side. Without a reference the first survivor.
    void _SetNeighbourTriangles(MStlTriangle* reference);

private:
    bool _Skip(MStlTriangle const& t) const;

    MStlPoint* _first = nullptr;
    MStlPoint* _second = nullptr;
    MStlSurface* _surface = nullptr;
    MStlTriangle* _forward = nullptr;
    MStlTriangle* _backward = nullptr;
    bool _ignore = true;
    char _ignoredStatus = 126;
    bool _anySurface = false;
};

// The finder through which side searches of the calling thread run (one per thread, so searches on
// different threads do not meet).
MNeighbourFinder& GetEdgeNeighbourFinder();
