#pragma once

#include "math/mathcore/MMTriangle.h"

#include "math/mathcore/M3DBoundingBox.h"
#include "math/mathcore/MMPoint3d.h"
#include "triangles/data/attributes/MStlColor.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/SList.h"

#include <cstdint>
#include <utility>

class MStlBase;
class MStlSurface;
class MStlTriangleList;

// The mark bits of the eight mark modes: 1, 2, 4, ..., 128.
extern unsigned char const triangle_base_marks[8];

// A byte attribute of a triangle reached through a getter and a setter bound to the triangle, so generic
// algorithms need not know whether they use the status or the rand byte.
struct MStlTriangleByteAccessor
{
    MStlTriangle* m_triangle;
    unsigned char (MStlTriangle::*m_get)() const;
    void (MStlTriangle::*m_set)(unsigned char);
    unsigned char Get() const { return (m_triangle->*m_get)(); }
    void Set(unsigned char v) const { (m_triangle->*m_set)(v); }
};

// The face of a mesh: three corner points (their order gives the orientation), a cached unit normal,
// marks, flags and scratch bytes. Triangles live as payloads of DLIST_ELEMENT nodes from the mesh's
// triangle pool, linked into one surface's triangle list.
class MStlTriangle
{
public:
    // Where a projected point lies on the triangle (inside, at a corner, on an edge).
    using MPosition = MTriangle3dUtilities::MPosition;

    // Corners null, normal zero, visible, owner kind 0.
    MStlTriangle() = default;

    unsigned char GetStatus() const { return m_status; }
    void SetStatus(unsigned char v) { m_status = v; }
    unsigned char GetRand() const { return m_rand; }
    void SetRand(unsigned char v) { m_rand = v; }
    MStlTriangleByteAccessor GetStatusAccessor()
    {
        return {this, &MStlTriangle::GetStatus, &MStlTriangle::SetStatus};
    }
    MStlTriangleByteAccessor GetRandAccessor()
    {
        return {this, &MStlTriangle::GetRand, &MStlTriangle::SetRand};
    }

    MStlPoint* GetPoint(int k) const { return m_points[k]; }
    void _SetPoint(int k, MStlPoint* p) { m_points[k] = p; }
    float const* GetNormal() const { return m_normal; }
    void _SetNormal(float x, float y, float z) const
    {
        m_normal[0] = x;
        m_normal[1] = y;
        m_normal[2] = z;
    }
    unsigned long GetMaskIndex() const { return m_mask_index; }
    void SetMaskIndex(unsigned long index) { m_mask_index = index; }
    unsigned char GetMarkByte() const { return m_marks; }
    void SetMarkByte(unsigned char marks) { m_marks = marks; }
    unsigned char GetFlags() const { return m_flags; }
    unsigned char GetViewState() const { return m_flags & 0x0Fu; }
    void SetViewState(unsigned char v)
    {
        m_flags = static_cast<unsigned char>((m_flags & 0xF0u) | (v & 0x0Fu));
    }
    bool IsVisible() const { return (m_flags & 0x80u) != 0; }
    void SetVisibleFlag(bool visible)
    {
        m_flags = static_cast<unsigned char>(visible ? (m_flags | 0x80u) : (m_flags & 0x7Fu));
    }
    // Owner kinds (bits 4 to 6): 0 the triangle list, 6 a sequence number.
    unsigned char GetOwnerKind() const { return (m_flags >> 4) & 7u; }
    void _SetOwner(unsigned char kind, std::uintptr_t value)
    {
        m_flags = static_cast<unsigned char>((m_flags & 0x8Fu) | ((kind & 7u) << 4));
        m_owner = value;
    }
    MStlTriangleList* GetOwnerList() const
    {
        return GetOwnerKind() == 0 ? reinterpret_cast<MStlTriangleList*>(m_owner) : nullptr;
    }
    // The raw owner value (the sequence number while the owner kind is 6).
    std::uintptr_t _GetOwnerValue() const { return m_owner; }
    // Whether the triangle is marked in the mesh's current mark mode, as the mesh's marking strategy
    // says (mode 0: marked at all; mode m: bit m). Without a mesh: bit 0 of the mark byte.
    bool IsMarked() const;
    // Mark / unmark in the mesh's current mark mode through the mesh's marking strategy (mode 0: the
    // strategy's MarkTriangle / UnmarkTriangle; mode m: only bit m changes). Without a mesh the mark byte
    // is changed directly.
    void Mark();
    void Unmark();
    // Triangle-level entry points of the mesh's marking strategy (the strategy's operations of the same
    // meaning, this triangle as seed). IsMarkedAnyMode, IsVisibleAndMarked and GetMarkMode read the
    // triangle's own mark byte whatever the strategy; GetMarkMode is the lowest set mode, 0 when none.
    void MarkInMode(unsigned char mode);
    bool IsMarkedAnyMode() const { return m_marks != 0; }
    bool IsVisibleAndMarked() const { return IsVisible() && m_marks != 0; }
    unsigned char GetMarkMode() const;
    void ToggleMark();
    // Showing or hiding clears the marks and puts the mesh's visibility field out of date.
    void MakeVisible();
    void MakeInvisible();
    void ToggleVisibility();
    void MarkAllNeighbours(bool onlyVisible);
    void UnmarkAllNeighbours(bool onlyVisible);
    void UnmarkAllMarkedNeighbours();
    void MarkAllSurfaceNeighbours(char onlyVisible, float minCosine, bool acrossSurfaces);
    void UnmarkAllSurfaceNeighbours(char onlyVisible, float minCosine, bool acrossSurfaces);
    void MarkAllCurvatureNeighbours(char onlyVisible, double bound, bool above, bool acrossSurfaces);
    void UnmarkAllCurvatureNeighbours(char onlyVisible, double bound, bool above, bool acrossSurfaces);
    void MarkAllNeighboursWithSameColor(char onlyVisible);
    // Curvature estimate in 1/mm from the vertex normals at the corners (the mesh must keep neighbour
    // arrays); 0 when the shortest side is longer than 1.5 mm.
    double EstimateLocalCurvature() const;

    // The mesh / surface of the owning list, or null.
    MStlBase* GetStl() const;
    MStlSurface* GetSurface() const;

    // Corner k as doubles (internal units).
    MMPoint3d<double> GetVertex(int k) const
    {
        return MMPoint3d<double>(static_cast<double>(m_points[k]->GetX()),
                                 static_cast<double>(m_points[k]->GetY()),
                                 static_cast<double>(m_points[k]->GetZ()));
    }
    // The first corner that is neither a nor b; null when there is none.
    MStlPoint* OTHER_POINT(MStlPoint const* a, MStlPoint const* b) const;
    // Two corners with equal coordinates.
    bool IsCollapsed() const;
    // Corner extremes per axis.
    void GetBoundingBox(M3DBoundingBox<long>& box) const;
    // Sets the touched bit of the three corners.
    void _TouchPoints() const;
    // Index (0 to 2) of the corner p, or -1.
    int GetPointIndex(MStlPoint const* p) const
    {
        return m_points[0] == p ? 0 : (m_points[1] == p ? 1 : (m_points[2] == p ? 2 : -1));
    }

    // Recomputes the unit normal; false (and a zero normal) for a degenerate triangle.
    bool CalculateNormal() const;
    // Areas in square internal units: true area, projection on XY, and the horizontal part.
    double SurfaceArea() const;
    double SurfaceAreaXY() const;
    double SurfaceAreaZ() const;
    // Signed volume of the prism down to the plane z = h, by the sign of the normal's z.
    double Volume(long h) const;
    double LONGEST_SIDE_LENGTH() const;
    double SHORTEST_SIDE_LENGTH() const;
    double ASPECT_RATIO() const;
    // Side lengths ascending into a, b, c; returns the height on the longest side.
    double GetOrderedSideLengthsAndHeigth(double& a, double& b, double& c) const;
    // Nearest point of the triangle to q with the math core's projection; returns the distance.
    double ProjectPoint(MMPoint3d<double>& nearest, MMPoint3d<double>& direction, MPosition& position,
                        MMPoint3d<double> const& q) const;
    // 2D point-in-triangle test in plane 1 (x, y), 2 (z, x) or 3 (y, z): -1 outside, 0 on the border,
    // 1 inside.
    int PositionOfPointToTriangle(char plane, MMPoint3d<double> const& q) const;

    // Reverses the triangle by swapping corners c and c + 1.
    void Invert(char c);
    // Orients every triangle reachable over manifold edges like this one. Status bytes of reachable
    // triangles must be 0 beforehand; they end at 2.
    void AdaptTurningDirectionOfAllNeighbourTriangles();
    // Copies the selected state of source; raises event 6 when the triangle has a mesh.
    void CopyStateFrom(MStlTriangle const& source, bool colour, bool mark, bool state, bool visibility);

    // Colour of the mesh's main triangle colour mask (undefined without mesh or mask).
    MStlColor const& GetColor() const;
    bool ColorIsDefined() const;
    unsigned int GetRGB() const { return GetColor().GetRGB(); }
    // Stores the colour, creating the main mask for a defined colour; marks field 11.
    void SetColor(MStlColor const& color);
    void SetRGB(unsigned long rgb);
    void ResetColor();
    bool CopyColorFrom(MStlTriangle const& source);
    // Colour flood fill over manifold, consistently oriented edges from this triangle.
    void ColorAllNeighboursWithSameColor(unsigned long rgb, char visibleOnly, bool reset);

    // Neighbour across edge k sharing it in the opposite direction (see the adjacency rules).
    MStlTriangle* FindAdjacentTriangle(unsigned char k, bool first) const;
    MStlTriangle* FindAdjacentTriangleManifold(unsigned char k) const;
    // First other triangle in both a's and b's neighbour arrays, in any orientation.
    MStlTriangle* ADJACENT_TRIANGLE(MStlPoint const* a, MStlPoint const* b) const;

    // Number of other triangles sharing edge k: in any direction, or (opposite) only in the opposite
    // direction; `out` receives the last one found. Reads the corners' neighbour arrays.
    int _CountEdgeNeighbours(unsigned char k, MStlTriangle*& out, bool opposite) const;

private:
    // The bytes fill the room after the normal, so that a triangle takes 56 bytes instead of 64 (a large
    // mesh is mostly triangles).
    MStlPoint* m_points[3] = {nullptr, nullptr, nullptr};
    mutable float m_normal[3] = {0.0f, 0.0f, 0.0f};
    unsigned char m_marks = 0;
    unsigned char m_flags = 0x80u;
    unsigned char m_rand = 0;
    unsigned char m_status = 0;
    unsigned long m_mask_index = 0;
    std::uintptr_t m_owner = 0;
};

// The triangle of a node in a point's neighbour array.
inline MStlTriangle* TriangleOf(DLIST_ELEMENT<MStlTriangle>* node)
{
    return &node->element;
}

namespace TrevSDK::Triangles::Data::Utility
{
// A triangle as three points, corners in order.
template <class T> struct MTriangle3d
{
    MMPoint3d<T> m_points[3];
};
MTriangle3d<double> MStlTriangle2MTriangle3dDouble(MStlTriangle const* t);
MTriangle3d<long> MStlTriangle2MTriangle3dLong(MStlTriangle const* t);
MTriangle3d<long> MStlTriangle2MTriangle3dLong(MStlTriangle const& t);
// The first corner i of t1 (skipping `skip`) that is also corner j of t2; (-1, -1) when none.
std::pair<int, int> GetCommonVertexIndices(MStlTriangle const& t1, MStlTriangle const& t2,
                                           MStlPoint const* skip);
} // namespace TrevSDK::Triangles::Data::Utility
