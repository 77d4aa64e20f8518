#pragma once

#include <vector>

class MStlPoint;
class MStlSurface;
class MStlTriangle;

// Containers of what lies around one mesh point. The fills use bit 0 of the points' status words (point
// fans) or of the triangles' status bytes (ordered triangle fan) as scratch marks: every examined element
// gets the mark and every collected one loses it again; no other bit changes. Two fills that share
// elements must not run at the same time. All fills need the mesh's neighbour information.

// The neighbour points of a point, each once, in the order its triangles and their corners are met.
class MStlContainerFanPointUnOrdered : public std::vector<MStlPoint const*>
{
public:
    // Within the surface when one is given. The centre point's mark is cleared too.
    void Set(MStlPoint const* p, MStlSurface const* surface);
};

// The neighbour points of a point in turning order.
class MStlContainerFanPointOrdered : public std::vector<MStlPoint*>
{
public:
    // Beginning at start when given (empty when start shares no triangle with p); direction set turns
    // towards the corner after p in each triangle. Without start an open fan runs from one border
    // neighbour to the other. Walks end at a side shared by more than two triangles.
    void Set(MStlPoint const* p, MStlPoint* start, MStlSurface const* surface, bool direction);
    // The index in p's neighbour array of the triangle the walk starts at (the number of neighbour
    // triangles when there is none); closing is set to start when the side p-start is a border side.
    static unsigned short _FindFirstTriangle(MStlPoint const*& closing, MStlPoint const* p,
                                             MStlPoint const* start, MStlSurface const* surface,
                                             bool direction);
};

// The neighbour triangles of a point within a surface (all when none is given), in array order.
class MStlContainerFanTriangleUnOrdered : public std::vector<MStlTriangle*>
{
public:
    void Set(MStlPoint const* p, MStlSurface const* surface);
};

// The neighbour triangles of a point in turning order: each triangle is followed by the one that shares
// its side from the corner before p to p.
class MStlContainerFanTriangleOrdered : public std::vector<MStlTriangle*>
{
public:
    // With repeatFirst a closed fan begins and ends with the same triangle.
    void Set(MStlPoint const* p, MStlSurface const* surface, bool repeatFirst);
};

// The distinct surfaces across the border of a surface, in the order first met along its contours; an
// open border edge contributes a null entry (once).
class MStlContainerSurfaceSideSurface : public std::vector<MStlSurface*>
{
public:
    // Brings the surface's border up to date first.
    explicit MStlContainerSurfaceSideSurface(MStlSurface* surface);
};
