#pragma once

#include "analysis/nesting/voxel/Orientation.h"
#include "analysis/nesting/voxel/TurnedObject.h"
#include "analysis/nesting/voxel/VoxelObject.h"

#include <boost/container/small_vector.hpp>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace NesterImpl
{
/// The occupancy array of the voxel nester: a signed 8-bit count per cell, surrounded by a border whose
/// cells start at 1. Placing an object adds 1 to its cells and returns the sum of the values it met, so a
/// penalty of 0 means no overlap and no border contact. Positions are container coordinates: container
/// cell (0, 0, 0) is grid cell (border x, border y, border z).
///
/// Counts never wrap: a put that would take a cell past 127, or a remove past -128, throws
/// std::overflow_error and leaves the grid as it was. The operations without "Trim" throw
/// std::out_of_range, before changing anything, when a box of the placed object leaves the array; the
/// Trim ones ignore what lies outside.
class VoxelGrid
{
public:
    using Point = MMPoint3dIntegerTypes<long>;

    /// Usable extent and border thickness per axis, in cells. Throws std::invalid_argument for a
    /// negative value and std::length_error past 2^31 cells.
    VoxelGrid(Point const& usable, Point const& border);
    VoxelGrid(VoxelGrid const&) = delete;
    VoxelGrid& operator=(VoxelGrid const&) = delete;

    int PutVoxelObject(VoxelObject const& o, Point const& p, Orientation const& r);
    int CheckPutVoxelObject(VoxelObject const& o, Point const& p, Orientation const& r) const;
    int RemoveVoxelObject(VoxelObject const& o, Point const& p, Orientation const& r);
    int CheckRemoveVoxelObject(VoxelObject const& o, Point const& p, Orientation const& r) const;
    int PutVoxelObjectTrim(VoxelObject const& o, Point const& p, Orientation const& r);
    int CheckPutVoxelObjectTrim(VoxelObject const& o, Point const& p, Orientation const& r) const;
    int RemoveVoxelObjectTrim(VoxelObject const& o, Point const& p, Orientation const& r);
    int CheckRemoveVoxelObjectTrim(VoxelObject const& o, Point const& p, Orientation const& r) const;

    /// True when the placed object's turned bounding box lies inside the array.
    bool CanPutVoxelObject(VoxelObject const& o, Point const& p, Orientation const& r) const;
    /// Sums the cell values as CheckPutVoxelObject, stopping as soon as the sum passes the limit; writes
    /// the sum reached and returns whether it is at most the limit.
    bool CanPutVoxelObjectWithPenaltyLessThan(int& penalty, VoxelObject const& o, Point const& p, Orientation const& r,
                                              int limit) const;
    // The same operations on an object turned once, with the same results as the object and its
    // orientation; a search that places one object many times turns it only once.
    int PutVoxelObjectTrim(TurnedObject const& o, Point const& p);
    int CheckPutVoxelObjectTrim(TurnedObject const& o, Point const& p) const;
    int RemoveVoxelObjectTrim(TurnedObject const& o, Point const& p);
    int CheckRemoveVoxelObjectTrim(TurnedObject const& o, Point const& p) const;
    bool CanPutVoxelObject(TurnedObject const& o, Point const& p) const;
    bool CanPutVoxelObjectWithPenaltyLessThan(int& penalty, TurnedObject const& o, Point const& p, int limit) const;
    /// Sums as CheckPutVoxelObjectTrim, stopping as soon as the sum passes the limit; writes the sum reached
    /// and returns whether it is at most the limit.
    bool CheckPutVoxelObjectTrimWithin(int& penalty, TurnedObject const& o, Point const& p, int limit) const;

    /// Sets every cell of the placed object to the value.
    void PaintVolume(VoxelObject const& o, Point const& p, Orientation const& r, char value);

    /// Takes every cell value of a grid of the same size and border; throws std::invalid_argument for
    /// another size.
    void CopyCellsFrom(VoxelGrid const& other);
    /// Number of cells of the array, border included, whose value is 0.
    long CountEmptyCells() const;
    /// Value of grid cell (x, y, z), border included; throws std::out_of_range outside the array.
    int GetCellValue(int x, int y, int z) const;
    /// Appends the grid coordinates of every cell of the placed object, inside the array, whose value is
    /// above 0.
    void GetPenaltyCellsTrim(std::list<Point>& cells, VoxelObject const& o, Point const& p, Orientation const& r) const;

    Point GetSize() const { return m_size; }
    Point GetBorder() const { return m_border; }

    /// All cells as text: per z layer, one line per x with the values along y, each followed by a space.
    std::wstring _DebugSerialize() const;

private:
    enum class Op { Put, CheckPut, Remove, CheckRemove };

    // The placed boxes of an object; most objects have few, which then need no allocation.
    using PlacedBoxes = boost::container::small_vector<M3DBoundingBox<long>, 8>;
    PlacedBoxes _PlacedBoxes(VoxelObject const& o, Point const& p, Orientation const& r, bool trim) const;
    PlacedBoxes _PlacedBoxes(TurnedObject const& o, Point const& p, bool trim) const;
    // Calls f with each placed box until it returns false; throws as _PlacedBoxes does.
    template <typename F> void _ForEachPlacedBox(VoxelObject const& o, Point const& p, Orientation const& r, bool trim,
                                                 F&& f) const;
    // The same for a turned object.
    template <typename F> void _ForEachPlacedBox(TurnedObject const& o, Point const& p, bool trim, F&& f) const;
    // Places one box, already turned and shifted into grid cells (trimmed to the array or checked
    // against it); false for a box with no cell. Throws std::out_of_range as _PlacedBoxes does.
    bool _PlaceBox(M3DBoundingBox<long>& placed, bool trim) const;
    long _Sum(VoxelObject const& o, Point const& p, Orientation const& r, bool trim) const;
    long _Sum(TurnedObject const& o, Point const& p, bool trim) const;
    long _SumBox(M3DBoundingBox<long> const& b) const;
    // True when the turned bounding box placed at p lies inside the array.
    bool _HullFits(M3DBoundingBox<long> const& b, Point const& p) const;
    // Sums the boxes the placing function hands over until the sum passes the limit.
    template <typename ForEach> bool _SumWithLimit(int& penalty, int limit, ForEach&& forEach) const;
    int _Apply(VoxelObject const& o, Point const& p, Orientation const& r, Op op, bool trim);
    template <Op op> int _Apply(PlacedBoxes const& boxes);
    long _Index(long x, long y, long z) const { return x + m_size.x * (y + m_size.y * z); }

    Point m_size;
    Point m_border;
    std::unique_ptr<signed char[]> m_cells;
};
} // namespace NesterImpl
