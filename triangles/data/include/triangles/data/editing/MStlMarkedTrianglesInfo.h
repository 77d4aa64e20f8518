#pragma once

#include "triangles/data/mesh/MBlockArray.h"
#include "triangles/data/mesh/MValidity.h"
#include "triangles/data/mesh/SList.h"

#include <memory>

class IStlMarkTriangles;
class MStlBase;
class MStlSurfaceBorder;
class MStlTriangle;

// What callers ask about a mesh's selection: how many triangles a marking strategy calls marked and
// which ones. The values are recomputed lazily: a mark change (the strategy's own validity field) or a
// topology change of the mesh (its validity field 1) only puts them out of date, and readers recount.
class MStlMarkedTrianglesInfo
{
public:
    // Describes the marks that `strategy` keeps on the triangles of `mesh` (neither owned; the strategy
    // owns the info, the mesh owns the strategy). Count 0 and out of date.
    MStlMarkedTrianglesInfo(MStlBase* mesh, IStlMarkTriangles* strategy);
    ~MStlMarkedTrianglesInfo();
    MStlMarkedTrianglesInfo(MStlMarkedTrianglesInfo const&) = delete;
    MStlMarkedTrianglesInfo& operator=(MStlMarkedTrianglesInfo const&) = delete;

    // Whether count and list describe the current marks (pending out-of-date marks are passed on first).
    bool IsValid() const { return _infoBit.IsValid(); }
    // Recounts when out of date; returns the number of marked triangles.
    unsigned long CountMarked();
    // Recounts unconditionally: every triangle of the mesh in mesh order that the strategy calls marked
    // is counted and its list element kept; then the information is valid. In compact storage the stored
    // mark bytes are counted (no list elements exist there); in on-disk storage the count is 0.
    void _CountMarked();

    // The count and the list as of the last recount (no recount here).
    unsigned long GetNumMarkedTriangles() const { return _count; }
    // The element of the i-th marked triangle in mesh order; null when i is not below the number of
    // listed triangles.
    DLIST_ELEMENT<MStlTriangle>* GetMarkedTriangle(unsigned long i) const;
    // Number of list elements kept by the last recount (equals the count in standard storage).
    unsigned long GetNumListedTriangles() const { return _marked.size(); }

    MStlBase* GetStl() const { return _mesh; }
    IStlMarkTriangles* GetMarkTriangles() const { return _strategy; }

    // The border of the marked triangles: contours along the edges of marked triangles that have no
    // marked, consistently oriented neighbour across, running the marked triangles' way (closed where
    // they close up). Null until first calculated; out of date when marks or topology change.
    MStlSurfaceBorder* GetBorder() const { return _border.get(); }
    bool IsBorderValid() const { return _borderBit.IsValid(); }
    // Rebuilds the border from the marked triangles (standard storage; empty otherwise) and validates it:
    // contours run along the border edges with the region on the same side, each border edge traced
    // once; a trace that cannot go on (a region that is not consistently oriented) leaves its contour
    // open. Overwrites the status byte of every triangle. Nothing while the border is switched off.
    void _CalculateBorder();
    // true keeps a border (made on the next calculation), false destroys it and stops calculating it.
    void SetBorderOfMarkedTriangles(bool keep);
    // Whether edge `edge` of t (corner edge to corner edge + 1) lies on the border of the marked region;
    // `neighbour` receives the triangle through which a border walk goes on (null when none).
    bool _IsEdgeOfBorderMarked(MStlTriangle& t, unsigned char edge, MStlTriangle*& neighbour) const;

private:
    MStlBase* _mesh;
    IStlMarkTriangles* _strategy;
    // Registered on the strategy's "MarkedTriangles" field and the mesh's field 1.
    MValidityMultiBit _infoBit;
    unsigned long _count = 0;
    MBlockArray<DLIST_ELEMENT<MStlTriangle>*, 1024> _marked;
    // The border and its validity (the strategy's field and the mesh's field 1), set up on first use.
    static void _DeleteBorder(MStlSurfaceBorder* border);
    std::unique_ptr<MStlSurfaceBorder, void (*)(MStlSurfaceBorder*)> _border{nullptr, &_DeleteBorder};
    MValidityMultiBit _borderBit;
    bool _borderBitRegistered = false;
    bool _keepBorder = true;
};
