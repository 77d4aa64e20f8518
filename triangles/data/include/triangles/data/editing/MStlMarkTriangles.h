#pragma once

#include "triangles/data/editing/MStlMarkedTrianglesInfo.h"
#include "triangles/data/mesh/MValidity.h"

#include <memory>

class MStlBase;
class MStlTriangle;

// A mesh's triangle-marking strategy: where the marks of the eight mark modes (0 to 7) of each triangle
// are kept. Every strategy owns a validity field, "MarkedTriangles", that it marks out of date whenever
// a mark actually changes, and the marked-triangles information built on that field. Code that writes a
// triangle's mark byte directly (bulk loaders) calls `InvalidateMarks()` afterwards.
class IStlMarkTriangles
{
public:
    // The information on this strategy's marks.
    virtual MStlMarkedTrianglesInfo& GetMarkedTrianglesInfo();
    virtual ~IStlMarkTriangles();
    IStlMarkTriangles(IStlMarkTriangles const&) = delete;
    IStlMarkTriangles& operator=(IStlMarkTriangles const&) = delete;

    // Marks in mode 0.
    virtual void MarkTriangle(MStlTriangle& triangle) = 0;
    // Clears every mark of the triangle.
    virtual void UnmarkTriangle(MStlTriangle& triangle) = 0;
    // Adds mode `mode` (0 to 7; higher values are taken modulo 8).
    virtual void MarkTriangleInMode(MStlTriangle& triangle, unsigned char mode) = 0;
    // Marked at all (the strategy decides whether visibility counts).
    virtual bool IsTriangleMarked(MStlTriangle const& triangle) const = 0;
    // Marked in mode `mode`.
    virtual bool IsTriangleMarkedInMode(MStlTriangle const& triangle, unsigned char mode) const = 0;
    // All marks as a bit set, bit m for mode m.
    virtual unsigned int GetTriangleBits(MStlTriangle const& triangle) const = 0;
    // Replaces all marks by the low 8 bits of `bits`.
    virtual void SetTriangleBits(MStlTriangle& triangle, unsigned int bits) = 0;

    // Region walks from a seed, breadth first over edges that exactly one other triangle shares and holds
    // the other way round (open, non-manifold and inconsistently oriented edges are never crossed). The
    // Mark walks mark the seed and every neighbour that passes, the Unmark walks unmark them.
    // Marks the connected unmarked triangles (only visible ones with onlyVisible; otherwise a hidden one
    // is shown first and then marked, and the walk goes on through it).
    void MarkAllNeighboursOf(MStlTriangle& seed, bool onlyVisible);
    // Unmarks the connected marked triangles (only visible ones with onlyVisible).
    void UnmarkAllNeighboursOf(MStlTriangle& seed, bool onlyVisible);
    void UnmarkAllMarkedNeighboursOf(MStlTriangle& seed) { UnmarkAllNeighboursOf(seed, true); }
    // As above, crossing only edges whose two unit normals have a dot product of at least minCosine, and
    // staying in the seed's surface unless acrossSurfaces.
    void MarkAllSurfaceNeighboursOf(MStlTriangle& seed, char onlyVisible, float minCosine, bool acrossSurfaces);
    void UnmarkAllSurfaceNeighboursOf(MStlTriangle& seed, char onlyVisible, float minCosine, bool acrossSurfaces);
    // As above, taking neighbours whose EstimateLocalCurvature (1/mm) is above `bound` (above) or below it.
    void MarkAllCurvatureNeighboursOf(MStlTriangle& seed, char onlyVisible, double bound, bool above,
                                      bool acrossSurfaces);
    void UnmarkAllCurvatureNeighboursOf(MStlTriangle& seed, char onlyVisible, double bound, bool above,
                                        bool acrossSurfaces);
    // Toggles the seed, then gives every connected triangle of the seed's colour that had the seed's old
    // state the seed's new one.
    void MarkAllNeighboursWithSameColorOf(MStlTriangle& seed, char onlyVisible);

    // MarkTriangle, UnmarkTriangle or a toggle on every triangle of the mesh in mesh order.
    void MarkAll();
    void UnmarkAll();
    void ToggleAll();
    // Gives every triangle of `other` the bits this strategy gives the same triangle (same mesh) or the
    // triangle at the same position in mesh order (another mesh, normally a copy; the walk stops at the
    // end of the shorter mesh). Then the target's marked border is recomputed when out of date.
    void CopyTo(IStlMarkTriangles& other) const;
    void CopyFrom(IStlMarkTriangles const& other) { other.CopyTo(*this); }
    // Exchanges the bits of the triangles at the same positions of both meshes (up to the shorter mesh).
    void SwapWith(IStlMarkTriangles& other);

    // The strategy's own validity field ("MarkedTriangles").
    MValidityField& GetValidityField() { return _field; }
    // Marks the field out of date: for callers that changed marks behind the strategy's back.
    void InvalidateMarks() { _field.Invalidate(); }
    MStlBase* GetStl() const { return _mesh; }

protected:
    // A strategy for `mesh` (not owned; the mesh outlives its strategies).
    explicit IStlMarkTriangles(MStlBase* mesh);

private:
    MStlBase* _mesh;
    MValidityField _field{"MarkedTriangles"};
    std::unique_ptr<MStlMarkedTrianglesInfo> _info;
};

// The strategy every mesh makes for itself: the marks live in the triangle's mark byte, mode m as bit
// 1 << m. A triangle counts as marked only while it is visible.
class MStlMarkTrianglesDefault : public IStlMarkTriangles
{
public:
    explicit MStlMarkTrianglesDefault(MStlBase* mesh);

    // Mark byte := 1 (other modes dropped).
    void MarkTriangle(MStlTriangle& triangle) override;
    // Mark byte := 0.
    void UnmarkTriangle(MStlTriangle& triangle) override;
    // Mark byte |= 1 << mode.
    void MarkTriangleInMode(MStlTriangle& triangle, unsigned char mode) override;
    // Visible and mark byte not 0.
    bool IsTriangleMarked(MStlTriangle const& triangle) const override;
    // Mark byte & (1 << mode), visibility not consulted.
    bool IsTriangleMarkedInMode(MStlTriangle const& triangle, unsigned char mode) const override;
    // The mark byte.
    unsigned int GetTriangleBits(MStlTriangle const& triangle) const override;
    // Mark byte := low 8 bits of `bits`.
    void SetTriangleBits(MStlTriangle& triangle, unsigned int bits) override;
};
