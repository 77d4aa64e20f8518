/*
 * Keeps a dense block of signed char cells that count the objects covering them, with a border
 * shell preset to 1, and reports what placing or removing an object would cost. An object arrives
 * as half-open boxes, which are shifted by the position plus the border and then either trimmed to
 * the array or checked against it. The resulting array boxes feed the summing, counting, painting
 * and listing of cells. Operations that write collect their boxes first, so a misplaced box throws
 * before a cell changes, while plain sums walk the boxes directly.
 */
#include "analysis/nesting/voxel/VoxelGrid.h"

#include "analysis/nesting/voxel/VoxelRaster.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace NesterImpl
{
namespace
{
// Penalties are summed as long and saturate on the way to int, so 3000000000 comes back as
// 2147483647 instead of wrapping to a negative value.
int ClampPenalty(long sum)
{
    return static_cast<int>(std::clamp<long>(sum, INT_MIN, INT_MAX));
}
} // namespace

VoxelGrid::VoxelGrid(Point const& usable, Point const& border) : m_border(border)
{
    for (int k = 0; k < 3; ++k)
    {
        if (usable[k] < 0 || border[k] < 0)
            throw std::invalid_argument("voxel grid with a negative size or border");
        // Both parts are bounded before they are combined, so the doubling and the addition below
        // work on limited numbers.
        if (usable[k] > kMaxRasterCells || border[k] > kMaxRasterCells)
            throw std::length_error("voxel grid larger than 2^31 cells");
        m_size[k] = usable[k] + 2 * border[k];
    }
    long const count = RasterCellCount(m_size.x, m_size.y, m_size.z);
    m_cells = std::make_unique<signed char[]>(static_cast<std::size_t>(count));
    for (long z = 0; z < m_size.z; ++z)
        for (long y = 0; y < m_size.y; ++y)
            for (long x = 0; x < m_size.x; ++x)
            {
                // With usable 10 and border 2 the size is 14, and indices 0, 1, 12 and 13 on that
                // axis belong to the shell. Starting them at 1 makes an object that reaches into
                // the border pick up a penalty without a separate border test.
                bool const shell = x < m_border.x || x >= m_size.x - m_border.x || y < m_border.y ||
                                   y >= m_size.y - m_border.y || z < m_border.z || z >= m_size.z - m_border.z;
                m_cells[_Index(x, y, z)] = shell ? 1 : 0;
            }
}

// Returns false when the box has no cells to visit. Trimming collapses a box that lies wholly
// outside: on a size of 10 the span -5..-2 becomes 0..0.
bool VoxelGrid::_PlaceBox(M3DBoundingBox<long>& placed, bool trim) const
{
    bool empty = false;
    for (int k = 0; k < 3; ++k)
    {
        if (trim)
        {
            placed[2 * k] = std::clamp(placed[2 * k], 0L, m_size[k]);
            placed[2 * k + 1] = std::clamp(placed[2 * k + 1], 0L, m_size[k]);
        }
        empty = empty || placed[2 * k] == placed[2 * k + 1];
    }
    // Emptiness is decided before the range test, so without trim an empty box outside the grid is
    // skipped and does not throw.
    if (empty)
        return false;
    if (!trim)
        for (int k = 0; k < 3; ++k)
            if (placed[2 * k] < 0 || placed[2 * k + 1] > m_size[k])
                throw std::out_of_range("voxel object placed outside the grid");
    return true;
}

// Hands the boxes to f one at a time and stops when f returns false. Without trim a bad box throws
// only when its turn comes, after f has seen the earlier ones, so an f that writes cells must not
// be passed in directly.
template <typename F> void VoxelGrid::_ForEachPlacedBox(VoxelObject const& o, Point const& p, Orientation const& r,
                                                        bool trim, F&& f) const
{
    if (!VoxelObject::IsValid(o.GetBoundingBox()) || o.GetBoxes().empty())
        return;
    // Per result axis: the source corner coordinates, the sign and the shift into grid cells.
    int src[3];
    long sign[3];
    long shift[3];
    for (int k = 0; k < 3; ++k)
    {
        src[k] = static_cast<int>(2 * r.GetAxis(k));
        sign[k] = r.GetSign(k);
        shift[k] = p[k] + m_border[k];
    }
    for (auto const& b : o)
    {
        M3DBoundingBox<long> placed;
        for (int k = 0; k < 3; ++k)
        {
            // A negative sign swaps the ends: span 2..5 with shift 10 gives 8 and 5, which min and
            // max put back in order as 5..8.
            long const lo = sign[k] * b[src[k]] + shift[k];
            long const hi = sign[k] * b[src[k] + 1] + shift[k];
            placed[2 * k] = std::min(lo, hi);
            placed[2 * k + 1] = std::max(lo, hi);
        }
        if (_PlaceBox(placed, trim) && !f(placed))
            return;
    }
}

// The boxes of a TurnedObject are taken as they stand, with no axis or sign to apply, so placing
// them needs only the shift.
template <typename F> void VoxelGrid::_ForEachPlacedBox(TurnedObject const& o, Point const& p, bool trim, F&& f) const
{
    if (!o.HasHull())
        return;
    long const shift[3] = {p.x + m_border.x, p.y + m_border.y, p.z + m_border.z};
    for (auto const& b : o.GetBoxes())
    {
        M3DBoundingBox<long> placed;
        for (int k = 0; k < 3; ++k)
        {
            placed[2 * k] = b[2 * k] + shift[k];
            placed[2 * k + 1] = b[2 * k + 1] + shift[k];
        }
        if (_PlaceBox(placed, trim) && !f(placed))
            return;
    }
}

// The list is finished before it is returned, so with trim off an out_of_range leaves the cells
// untouched for callers that write afterwards.
VoxelGrid::PlacedBoxes VoxelGrid::_PlacedBoxes(VoxelObject const& o, Point const& p, Orientation const& r, bool trim) const
{
    PlacedBoxes boxes;
    boxes.reserve(o.GetBoxes().size());
    _ForEachPlacedBox(o, p, r, trim, [&](M3DBoundingBox<long> const& b) {
        boxes.push_back(b);
        return true;
    });
    return boxes;
}

VoxelGrid::PlacedBoxes VoxelGrid::_PlacedBoxes(TurnedObject const& o, Point const& p, bool trim) const
{
    PlacedBoxes boxes;
    _ForEachPlacedBox(o, p, trim, [&](M3DBoundingBox<long> const& b) {
        boxes.push_back(b);
        return true;
    });
    return boxes;
}

// A cell covered by two boxes of the same object counts twice, just as the writing loops visit it
// twice.
long VoxelGrid::_Sum(VoxelObject const& o, Point const& p, Orientation const& r, bool trim) const
{
    long sum = 0;
    _ForEachPlacedBox(o, p, r, trim, [&](M3DBoundingBox<long> const& b) {
        sum += _SumBox(b);
        return true;
    });
    return sum;
}

// b must already lie inside the array, as _PlaceBox leaves it, because the index is not checked
// here. Cells of a row are adjacent in x, so the index is worked out once per row.
long VoxelGrid::_SumBox(M3DBoundingBox<long> const& b) const
{
    long sum = 0;
    for (long z = b[4]; z < b[5]; ++z)
        for (long y = b[2]; y < b[3]; ++y)
        {
            signed char const* row = &m_cells[_Index(0, y, z)];
            for (long x = b[0]; x < b[1]; ++x)
                sum += row[x];
        }
    return sum;
}

// The two checks only read cells, which is what lets the const methods reach this through a
// const_cast.
int VoxelGrid::_Apply(VoxelObject const& o, Point const& p, Orientation const& r, Op op, bool trim)
{
    // The checks change nothing and need no list of boxes to undo from.
    if (op == Op::CheckPut)
        return ClampPenalty(_Sum(o, p, r, trim));
    if (op == Op::CheckRemove)
        return ClampPenalty(-_Sum(o, p, r, trim));
    auto const boxes = _PlacedBoxes(o, p, r, trim);
    if (op == Op::Put)
        return _Apply<Op::Put>(boxes);
    return _Apply<Op::Remove>(boxes);
}

// One loop per operation, so the cell loops carry no test of the operation.
template <VoxelGrid::Op op> int VoxelGrid::_Apply(PlacedBoxes const& boxes)
{
    // Put adds the value before its increment and Remove subtracts the value after its decrement.
    // A cell at 2 adds 2 and becomes 3; removing again gives -2, so the pair cancels to 0.
    long sum = 0;
    long changed = 0;
    // Retraces the loops below and reverts as many visits as were made. The order of both walks
    // must stay the same, because the count alone tells how far to go; a cell covered twice is
    // reverted once per visit.
    auto undo = [&] {
        long left = changed;
        for (auto const& b : boxes)
            for (long z = b[4]; z < b[5]; ++z)
                for (long y = b[2]; y < b[3]; ++y)
                {
                    signed char* row = &m_cells[_Index(0, y, z)];
                    for (long x = b[0]; x < b[1]; ++x)
                    {
                        if (left-- == 0)
                            return;
                        row[x] = static_cast<signed char>(row[x] + (op == Op::Put ? -1 : 1));
                    }
                }
    };
    for (auto const& b : boxes)
        for (long z = b[4]; z < b[5]; ++z)
            for (long y = b[2]; y < b[3]; ++y)
            {
                signed char* row = &m_cells[_Index(0, y, z)];
                for (long x = b[0]; x < b[1]; ++x)
                {
                    signed char& c = row[x];
                    if constexpr (op == Op::CheckPut)
                        sum += c;
                    else if constexpr (op == Op::CheckRemove)
                        sum -= c;
                    else if constexpr (op == Op::Put)
                    {
                        // Tested before the increment, so the full cell is neither altered nor
                        // counted in changed, and undo stops just short of it.
                        if (c == SCHAR_MAX)
                        {
                            undo();
                            throw std::overflow_error("voxel grid cell past 127 occupants");
                        }
                        sum += c;
                        ++c;
                        ++changed;
                    }
                    else
                    {
                        if (c == SCHAR_MIN)
                        {
                            undo();
                            throw std::overflow_error("voxel grid cell below -128");
                        }
                        --c;
                        sum -= c;
                        ++changed;
                    }
                }
            }
    return ClampPenalty(sum);
}

int VoxelGrid::PutVoxelObject(VoxelObject const& o, Point const& p, Orientation const& r)
{
    return _Apply(o, p, r, Op::Put, false);
}
int VoxelGrid::CheckPutVoxelObject(VoxelObject const& o, Point const& p, Orientation const& r) const
{
    return const_cast<VoxelGrid*>(this)->_Apply(o, p, r, Op::CheckPut, false);
}
int VoxelGrid::RemoveVoxelObject(VoxelObject const& o, Point const& p, Orientation const& r)
{
    return _Apply(o, p, r, Op::Remove, false);
}
// Negates the cells as they stand, without the decrement that Remove makes first: a cell at 3
// gives -3 here and -2 there.
int VoxelGrid::CheckRemoveVoxelObject(VoxelObject const& o, Point const& p, Orientation const& r) const
{
    return const_cast<VoxelGrid*>(this)->_Apply(o, p, r, Op::CheckRemove, false);
}
// Parts outside the array are dropped silently, so an object wholly outside changes nothing and
// yields 0.
int VoxelGrid::PutVoxelObjectTrim(VoxelObject const& o, Point const& p, Orientation const& r)
{
    return _Apply(o, p, r, Op::Put, true);
}
int VoxelGrid::CheckPutVoxelObjectTrim(VoxelObject const& o, Point const& p, Orientation const& r) const
{
    return const_cast<VoxelGrid*>(this)->_Apply(o, p, r, Op::CheckPut, true);
}
int VoxelGrid::RemoveVoxelObjectTrim(VoxelObject const& o, Point const& p, Orientation const& r)
{
    return _Apply(o, p, r, Op::Remove, true);
}
int VoxelGrid::CheckRemoveVoxelObjectTrim(VoxelObject const& o, Point const& p, Orientation const& r) const
{
    return const_cast<VoxelGrid*>(this)->_Apply(o, p, r, Op::CheckRemove, true);
}

int VoxelGrid::PutVoxelObjectTrim(TurnedObject const& o, Point const& p)
{
    return _Apply<Op::Put>(_PlacedBoxes(o, p, true));
}

int VoxelGrid::RemoveVoxelObjectTrim(TurnedObject const& o, Point const& p)
{
    return _Apply<Op::Remove>(_PlacedBoxes(o, p, true));
}

long VoxelGrid::_Sum(TurnedObject const& o, Point const& p, bool trim) const
{
    long sum = 0;
    _ForEachPlacedBox(o, p, trim, [&](M3DBoundingBox<long> const& b) {
        sum += _SumBox(b);
        return true;
    });
    return sum;
}

int VoxelGrid::CheckPutVoxelObjectTrim(TurnedObject const& o, Point const& p) const
{
    return ClampPenalty(_Sum(o, p, true));
}

int VoxelGrid::CheckRemoveVoxelObjectTrim(TurnedObject const& o, Point const& p) const
{
    return ClampPenalty(-_Sum(o, p, true));
}

// Size and border must match on all three axes, since the cells are copied as one flat run.
void VoxelGrid::CopyCellsFrom(VoxelGrid const& other)
{
    for (int k = 0; k < 3; ++k)
        if (other.m_size[k] != m_size[k] || other.m_border[k] != m_border[k])
            throw std::invalid_argument("voxel grids of different sizes");
    if (&other != this)
        std::copy_n(other.m_cells.get(), RasterCellCount(m_size.x, m_size.y, m_size.z), m_cells.get());
}

// Looks for exactly 0 over the whole array, so neither the shell at its preset 1 nor a cell driven
// negative is included.
long VoxelGrid::CountEmptyCells() const
{
    long const count = RasterCellCount(m_size.x, m_size.y, m_size.z);
    return static_cast<long>(std::count(m_cells.get(), m_cells.get() + count, static_cast<signed char>(0)));
}

// Tests only whether the turned bounding box stays inside the array, border included; occupancy is
// not looked at.
bool VoxelGrid::CanPutVoxelObject(VoxelObject const& o, Point const& p, Orientation const& r) const
{
    if (!VoxelObject::IsValid(o.GetBoundingBox()))
        return true; // an empty object fits anywhere
    return _HullFits(r.ApplyTo(o.GetBoundingBox()), p);
}

bool VoxelGrid::CanPutVoxelObject(TurnedObject const& o, Point const& p) const
{
    return !o.HasHull() || _HullFits(o.GetHull(), p);
}

// Overflowing positions are refused instead of wrapping into a range that seems to fit. The upper
// bound is exclusive, so hi equal to the size still fits.
bool VoxelGrid::_HullFits(M3DBoundingBox<long> const& b, Point const& p) const
{
    for (int k = 0; k < 3; ++k)
    {
        long shift = 0;
        long lo = 0;
        long hi = 0;
        if (m_size[k] < 0 || __builtin_add_overflow(p[k], m_border[k], &shift) ||
            __builtin_add_overflow(b[2 * k], shift, &lo) || __builtin_add_overflow(b[2 * k + 1], shift, &hi))
            return false;
        if (lo < 0 || hi > m_size[k])
            return false;
    }
    return true;
}

// Once the total passes limit, the visitor returns false so that the box walk stops too. penalty
// is then a partial sum: with limit 3 and cells 2, 2, 5 it reports 4. A total equal to limit is
// accepted.
template <typename ForEach> bool VoxelGrid::_SumWithLimit(int& penalty, int limit, ForEach&& forEach) const
{
    long sum = 0;
    bool passed = false;
    forEach([&](M3DBoundingBox<long> const& b) {
        for (long z = b[4]; z < b[5]; ++z)
            for (long y = b[2]; y < b[3]; ++y)
            {
                signed char const* row = &m_cells[_Index(0, y, z)];
                for (long x = b[0]; x < b[1]; ++x)
                {
                    sum += row[x];
                    if (sum > limit)
                    {
                        passed = true;
                        return false;
                    }
                }
            }
        return true;
    });
    penalty = ClampPenalty(sum);
    // When no cell was visited the sum is 0, and the second test still rejects it for a negative
    // limit.
    return !passed && sum <= limit;
}

bool VoxelGrid::CanPutVoxelObjectWithPenaltyLessThan(int& penalty, VoxelObject const& o, Point const& p,
                                                     Orientation const& r, int limit) const
{
    // A box outside the array is refused before any sum, whichever box would pass the limit first.
    if (!CanPutVoxelObject(o, p, r))
        (void)_PlacedBoxes(o, p, r, false);
    // Also reached when the hull sticks out but no box with cells does, as the list above throws
    // only for such a box.
    return _SumWithLimit(penalty, limit, [&](auto&& f) { _ForEachPlacedBox(o, p, r, false, f); });
}

bool VoxelGrid::CanPutVoxelObjectWithPenaltyLessThan(int& penalty, TurnedObject const& o, Point const& p,
                                                     int limit) const
{
    // The visitor does nothing: the walk is made for its range check alone, so a misplaced box
    // throws before penalty is written.
    if (!CanPutVoxelObject(o, p))
        _ForEachPlacedBox(o, p, false, [](M3DBoundingBox<long> const&) { return true; });
    return _SumWithLimit(penalty, limit, [&](auto&& f) { _ForEachPlacedBox(o, p, false, f); });
}

// Trimming leaves no box to refuse, so no hull test comes first.
bool VoxelGrid::CheckPutVoxelObjectTrimWithin(int& penalty, TurnedObject const& o, Point const& p, int limit) const
{
    return _SumWithLimit(penalty, limit, [&](auto&& f) { _ForEachPlacedBox(o, p, true, f); });
}

// Overwrites the counts instead of adjusting them, so a later Remove over the same cells starts
// from the painted value.
void VoxelGrid::PaintVolume(VoxelObject const& o, Point const& p, Orientation const& r, char value)
{
    for (auto const& b : _PlacedBoxes(o, p, r, false))
        for (long z = b[4]; z < b[5]; ++z)
            for (long y = b[2]; y < b[3]; ++y)
                std::fill(&m_cells[_Index(b[0], y, z)], &m_cells[_Index(b[0], y, z)] + (b[1] - b[0]),
                          static_cast<signed char>(value));
}

// Coordinates are those of the array: with border 2 the first usable cell is at 2.
int VoxelGrid::GetCellValue(int x, int y, int z) const
{
    if (x < 0 || y < 0 || z < 0 || x >= m_size.x || y >= m_size.y || z >= m_size.z)
        throw std::out_of_range("voxel grid cell outside the grid");
    return m_cells[_Index(x, y, z)];
}

// Appends without clearing the list. The points are array coordinates including the border, and a
// cell covered by two boxes appears twice.
void VoxelGrid::GetPenaltyCellsTrim(std::list<Point>& cells, VoxelObject const& o, Point const& p,
                                    Orientation const& r) const
{
    for (auto const& b : _PlacedBoxes(o, p, r, true))
        for (long z = b[4]; z < b[5]; ++z)
            for (long y = b[2]; y < b[3]; ++y)
                for (long x = b[0]; x < b[1]; ++x)
                    if (m_cells[_Index(x, y, z)] > 0)
                        cells.emplace_back(x, y, z);
}

// Writes one block per z, with a line per x and the y values along it, so a line is not a row of
// the memory layout.
std::wstring VoxelGrid::_DebugSerialize() const
{
    std::wstring out;
    for (long z = 0; z < m_size.z; ++z)
    {
        for (long x = 0; x < m_size.x; ++x)
        {
            for (long y = 0; y < m_size.y; ++y)
            {
                out += std::to_wstring(static_cast<int>(m_cells[_Index(x, y, z)]));
                out += L' ';
            }
            out += L'\n';
        }
        out += L'\n';
    }
    return out;
}
} // namespace NesterImpl
