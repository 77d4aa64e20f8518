#pragma once

#include "analysis/nesting/voxel/VoxelObject.h"
#include "math/mathcore/MMPoint2d.h"

#include <memory>
#include <vector>

namespace NesterImpl
{
/// The build volume as the voxel nester sees it, in cells. A level is how much of the volume may be used
/// (a height for boxes, a radius for the sphere); the nester lowers it layer by layer. Containers do not
/// change after construction and may be queried from any thread.
class Container
{
public:
    virtual ~Container() = default;
    /// The usable box at a level (half-open cells); at GetMaximalHeight() the whole container box.
    virtual M3DBoundingBox<long> GetDimensions(int level) = 0;
    /// Adds the cells of the container box that are never usable.
    virtual void GetBorders(VoxelObject& out) = 0;
    /// Adds the cells usable at this level that confine parts to the level below once occupied.
    virtual void GetHeightLayer(VoxelObject& out, int level) = 0;
    virtual int GetMaximalHeight() = 0;
    /// On equal penalties: true when a part at `first` is preferred to the same part at `second`.
    virtual bool IsFirstPartPlacementInContainerBetter(MMPoint3dIntegerTypes<long> const& first,
                                                       MMPoint3dIntegerTypes<long> const& second) = 0;
};

/// A box that shrinks from the top: the nester minimises the build height. Levels are clamped to
/// [0, size z].
class BoxContainer : public Container
{
public:
    explicit BoxContainer(MMPoint3dIntegerTypes<long> const& size) : m_size(size) {}
    M3DBoundingBox<long> GetDimensions(int level) override;
    void GetBorders(VoxelObject&) override {}
    void GetHeightLayer(VoxelObject& out, int level) override;
    int GetMaximalHeight() override;
    bool IsFirstPartPlacementInContainerBetter(MMPoint3dIntegerTypes<long> const& a,
                                               MMPoint3dIntegerTypes<long> const& b) override
    {
        return a.z < b.z;
    }

private:
    MMPoint3dIntegerTypes<long> m_size;
};

/// The walls of a box container that move inward, one layer per level.
enum class EWallName : int { XMin = 0, XMax = 1, YMax = 2, YMin = 3, ZMin = 4, ZMax = 5 };
enum class EWallType : int { X = 0, Y = 1, Z = 2 };

class MovingWall
{
public:
    explicit MovingWall(EWallName name);
    EWallType GetWallType() const;
    /// Extent of the box along the wall's axis.
    long GetMaxNumLayers(M3DBoundingBox<long> const& box) const;
    /// Moves the wall one cell inward.
    void ResizeContainerBox(M3DBoundingBox<long>& box) const;
    /// The one-cell slab of the box that touches the wall.
    void GetNextLayer(M3DBoundingBox<long>& out, M3DBoundingBox<long> const& box) const;

    EWallName name;
    int side;                        ///< 0 at the box's minimum on its axis, 1 at its maximum
    MMPoint3dIntegerTypes<long> step; ///< one layer inward
    long axis;

};

/// A box whose walls selected by the six flags (x min, x max, y min, y max, z min, z max) move inward in
/// turn as the level falls; with no moving wall the box is fixed. Levels are clamped to [0, maximal
/// level], and walls that pass each other leave an empty box.
template <bool XMin, bool XMax, bool YMin, bool YMax, bool ZMin, bool ZMax>
class BoxContainerMultipurpose : public Container
{
public:
    explicit BoxContainerMultipurpose(MMPoint3dIntegerTypes<long> const& size);
    M3DBoundingBox<long> GetDimensions(int level) override;
    void GetBorders(VoxelObject&) override {}
    void GetHeightLayer(VoxelObject& out, int level) override;
    int GetMaximalHeight() override;
    bool IsFirstPartPlacementInContainerBetter(MMPoint3dIntegerTypes<long> const& a,
                                               MMPoint3dIntegerTypes<long> const& b) override
    {
        return !m_walls.empty() && a.z < b.z;
    }

private:
    M3DBoundingBox<long> m_box;
    std::vector<std::shared_ptr<MovingWall>> m_walls;
};

/// An upright cylinder inscribed in a square box; with minimise-height the level is its height.
class CylindricalContainer : public Container
{
public:
    CylindricalContainer(double radius, long height, bool minimiseHeight);
    M3DBoundingBox<long> GetDimensions(int level) override;
    void GetBorders(VoxelObject& out) override;
    void GetHeightLayer(VoxelObject& out, int level) override;
    int GetMaximalHeight() override;
    bool IsFirstPartPlacementInContainerBetter(MMPoint3dIntegerTypes<long> const& a,
                                               MMPoint3dIntegerTypes<long> const& b) override
    {
        return m_minimiseHeight && a.z < b.z;
    }

private:
    double m_radius;
    long m_sizeX;
    long m_sizeY;
    long m_height;
    bool m_minimiseHeight;
};

/// A cube of n cells whose level is the radius of a sphere around the centre.
class SphereContainer : public Container
{
public:
    struct Crossing
    {
        unsigned long count = 0; ///< real roots: 0, 1 or 2
        double lower = 0.0;
        double upper = 0.0;
    };
    using Table = std::vector<std::vector<Crossing>>;

    SphereContainer(long size, MMPoint3d<double> const& centre) : m_size(size), m_centre(centre) {}
    M3DBoundingBox<long> GetDimensions(int level) override;
    void GetBorders(VoxelObject& out) override;
    void GetHeightLayer(VoxelObject& out, int level) override;
    int GetMaximalHeight() override { return static_cast<int>(m_size / 2); }
    bool IsFirstPartPlacementInContainerBetter(MMPoint3dIntegerTypes<long> const&,
                                               MMPoint3dIntegerTypes<long> const&) override
    {
        return false;
    }

    /// Crossings of every corner line (i, j), 0 <= i, j <= n, with the sphere of the radius.
    void _GetIntersectionsWithSphere(Table& table, int radius) const;
    /// The z intervals of column [i, i+1) x [j, j+1): two (lower and upper surface), or one at the rim.
    bool _ColumnIntersectSphere(std::vector<MMPoint2d<long>>& intervals, Table const& table, int i, int j) const;

private:
    long m_size;
    MMPoint3d<double> m_centre;
};

using MovingXMaxContainer = BoxContainerMultipurpose<false, true, false, false, false, false>;
using FixedBoxContainer = BoxContainerMultipurpose<false, false, false, false, false, false>;

extern template class BoxContainerMultipurpose<false, false, false, false, false, false>;
extern template class BoxContainerMultipurpose<true, false, false, false, false, false>;
extern template class BoxContainerMultipurpose<false, true, false, false, false, false>;
extern template class BoxContainerMultipurpose<false, false, true, false, false, false>;
extern template class BoxContainerMultipurpose<false, false, false, true, false, false>;
extern template class BoxContainerMultipurpose<false, false, false, false, true, false>;
extern template class BoxContainerMultipurpose<false, false, false, false, false, true>;
extern template class BoxContainerMultipurpose<true, false, true, false, false, false>;
extern template class BoxContainerMultipurpose<false, true, false, true, false, false>;
extern template class BoxContainerMultipurpose<false, true, false, false, false, true>;
extern template class BoxContainerMultipurpose<false, false, false, true, false, true>;
extern template class BoxContainerMultipurpose<false, true, false, true, false, true>;
extern template class BoxContainerMultipurpose<true, true, true, true, false, false>;
} // namespace NesterImpl
