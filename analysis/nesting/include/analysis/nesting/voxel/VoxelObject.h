#pragma once

#include "math/mathcore/M3DBoundingBox.h"
#include "math/mathcore/MMPoint3d.h"

#include <vector>

class MStlSurface;

namespace NesterImpl
{
class Orientation;

/// A solid as a union of axis-aligned boxes of cells. Boxes are half-open cell ranges in integer cell
/// coordinates (minimum x, maximum x, minimum y, maximum y, minimum z, maximum z). Parts, walls, locked
/// areas and the cells a move gains are all voxel objects.
class VoxelObject
{
public:
    using Box = M3DBoundingBox<long>;

    /// No boxes, empty bounding box, volume 0.
    VoxelObject() = default;

    /// Appends the box (no overlap test) and grows the bounding box and the volume. Throws
    /// std::length_error when the volume would pass 2^31 - 1 cells.
    void AddVoxels(Box const& box);
    /// Union with another object. Objects whose bounding boxes are apart are concatenated; touching or
    /// overlapping ones are rebuilt as disjoint boxes, shared cells counted once. Adding an object to
    /// itself does nothing.
    void AddVoxels(VoxelObject const& other);
    void _Clear();

    Box GetBoundingBox() const { return m_boundingBox; }
    /// Number of cells (the boxes' summed extents).
    int GetVolume() const { return static_cast<int>(m_volume); }
    /// Keeps the part of every box inside the cut; a box that only touches it stays with zero extent.
    void CutWithBoundingBox(Box const& cut);
    /// Replaces the object by its footprint, one cell thick at its lowest z. An empty object stays empty.
    void ProjectOnXYPlane();
    /// For inspection: adds to `surface`, through its mesh, a closed, outward-facing skin of the object's
    /// cells (two triangles per uncovered cell face), turned by `orientation` when one is given. The
    /// corner of (turned) cell c lies at world point origin + size * (c + offset). An object without boxes
    /// or a surface without a mesh adds nothing.
    void _DebugOutputToSurface(MStlSurface* surface, MMPoint3dIntegerTypes<long> origin, long size,
                               MMPoint3dIntegerTypes<long> offset, Orientation const* orientation) const;

    std::vector<Box> const& GetBoxes() const { return m_boxes; }
    std::vector<Box>::const_iterator begin() const { return m_boxes.begin(); }
    std::vector<Box>::const_iterator end() const { return m_boxes.end(); }

    /// True when the box has maximum >= minimum on every axis.
    static bool IsValid(Box const& box) { return box[1] >= box[0] && box[3] >= box[2] && box[5] >= box[4]; }

private:
    std::vector<Box> m_boxes;
    Box m_boundingBox;
    long m_volume = 0;
};

/// A voxel object with the world position (internal units) of the minimum corner of its cell (0, 0, 0).
class VoxelizedPart
{
public:
    VoxelizedPart() = default;
    VoxelObject& GetVoxelObject() { return m_object; }
    VoxelObject const& GetVoxelObject() const { return m_object; }
    MMPoint3dIntegerTypes<long> GetOrigin() const { return m_origin; }
    void SetOrigin(MMPoint3dIntegerTypes<long> const& origin) { m_origin = origin; }

private:
    VoxelObject m_object;
    MMPoint3dIntegerTypes<long> m_origin;
};
} // namespace NesterImpl
