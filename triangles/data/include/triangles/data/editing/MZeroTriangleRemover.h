#pragma once

#include "triangles/data/editing/MStlGrowBorder.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/mesh/SList.h"

#include <cstdint>
#include <vector>

class MStlBase;
class MStlPoint;
class MStlSurface;
class MStlTriangle;

// Removes collapsed triangles (computed normal exactly zero: the corners lie on one line) from a mesh
// without opening holes. Collapsed triangles come in slivers: the whole sliver around one collapsed
// triangle is grown with the border grower and removed, and the triangles along its two long sides are
// split so that the points of each side become corners on the other side; the mesh stays closed.
// The mesh must keep neighbour information and have its normals up to date (RecalculateNormals(true)
// does both and runs this remover). The status bytes of collapsed triangles are cleared once
// per run and then used by the grower. One thread at a time.
class MZeroTriangleRemover : public MStlGrowBorder
{
public:
    MZeroTriangleRemover();
    ~MZeroTriangleRemover() override;

    // Removes every collapsed triangle of the bound mesh; returns how many triangles were removed as
    // collapsed (splits of their neighbours replace one triangle by two and are not counted). Nothing
    // without a bound mesh.
    unsigned long REMOVE_ZERO_TRIANGLES();
    // The same, starting from the collapsed triangles the caller already listed in mesh order (the
    // elements of the bound mesh, normals up to date); an empty list walks the mesh for them.
    unsigned long REMOVE_ZERO_TRIANGLES(std::vector<DLIST_ELEMENT<MStlTriangle>*> known);
    // Grows the sliver of collapsed triangles around `triangle` (itself collapsed) and removes all of it
    // but `triangle`; the grower's border is left as the sliver's outline. Returns the number removed.
    unsigned long GROW_ZERO_SURFACE_FROM_TRIANGLE(MStlTriangle& triangle);
    // Splits the triangles along the outline left by the growth so that the outline closes, and empties
    // the border.
    void DIVIDE_NEIGHBOURS();
    // Replaces the triangle by the triangles on the corners `first` and `second` (three each) in its
    // surface, both taking its state (colour, marks, status; visible). False, with the mesh unchanged,
    // when either cannot be made.
    bool _DivideTriangle(DLIST_ELEMENT<MStlTriangle>* triangle, MStlPoint** first, MStlPoint** second);
    // The same for a triangle with a texture (index 0): the new triangles are registered with the texture,
    // a corner of the old triangle keeping its coordinates and a new corner getting them interpolated.
    bool _DivideTrianglePreservingTextureCoords(DLIST_ELEMENT<MStlTriangle>* triangle, MStlPoint** first,
                                                MStlPoint** second);
    // The single triangle around the border point's mesh point P that runs from the next border point's
    // point N to P; its corner after P goes to `third`. Null (and `third` null) when there is not exactly
    // one.
    DLIST_ELEMENT<MStlTriangle>* ONLY_NEIGHBOUR_OF_EDGE(MStlBorderPoint& point, MStlPoint*& third);

    // A collapsed triangle with no other collapsed triangle around its corners is a sliver on its own:
    // growing it finds nothing, so it is removed and its outline split directly, with the same mesh
    // calls in the same order as the grower's walk would make (the same mesh afterwards). On by default;
    // off, every sliver goes through the grower.
    void SetShortcutForLoneSlivers(bool on) { _shortcut = on; }

    // Whether the triangle is collapsed by its stored normal.
    static bool _IsCollapsed(MStlTriangle const& triangle)
    {
        float const* n = triangle.GetNormal();
        return n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f;
    }

private:
    // Removes a triangle from the mesh.
    void _Remove(DLIST_ELEMENT<MStlTriangle>* element);
    // Adds a triangle to the surface with its normal computed; null when it cannot be made.
    DLIST_ELEMENT<MStlTriangle>* _Add(MStlPoint** corners, MStlSurface* surface, MStlTriangle const& state);
    // Removes the contour with its points.
    void _DropContour(MStlBorderContour* contour);
    // Whether no triangle around the corners of `triangle` but itself is collapsed.
    static bool _IsLone(MStlTriangle const& triangle);
    // Removes the lone sliver and splits the triangle across the outline's turn, as GROW and DIVIDE do
    // for it.
    void _RemoveLoneSliver(DLIST_ELEMENT<MStlTriangle>* node);
    // The triangle running from n to p around p (its third corner in `third`), if there is exactly one.
    static DLIST_ELEMENT<MStlTriangle>* _OnlyNeighbourOfEdge(MStlPoint* p, MStlPoint* n, MStlPoint*& third);

    // The line of the current sliver (a vector along it, internal units).
    double _direction[3] = {0.0, 0.0, 0.0};
    // Set when a split made a collapsed triangle that an earlier part of the walk may have passed.
    bool _madeCollapsed = false;
    bool _shortcut = true;
};
