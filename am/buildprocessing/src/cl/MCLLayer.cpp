/*
 * Holds the contours of one layer and regroups them between processing steps. An island array cuts
 * its flat divided border into islands, each an outer contour followed by its holes, and later
 * joins them again; the layer keeps such arrays per quadrant beside its border, offsets and
 * support. At the end the pieces are gathered into an output slice, as areas or as vectors
 * depending on preprocessing. Contours are handed over rather than copied while regrouping, so
 * each has one owner at a time.
 */
#include "am/buildprocessing/cl/MCLLayer.h"

#include "slices/slicedata/M2DSliceContoursToVectors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
void Extremes(M2DSliceContour const& c, std::int64_t& minX, std::int64_t& maxX, std::int64_t& minY, std::int64_t& maxY)
{
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
    {
        minX = std::min(minX, p->x);
        maxX = std::max(maxX, p->x);
        minY = std::min(minY, p->y);
        maxY = std::max(maxY, p->y);
    }
}

// Starts the box inverted, with min above max, so the first point sets both limits. A contour
// without points leaves it inverted, and the overlap tests then reject it.
void StartExtremes(std::int64_t& minX, std::int64_t& maxX, std::int64_t& minY, std::int64_t& maxY)
{
    minX = minY = std::numeric_limits<std::int32_t>::max();
    maxX = maxY = std::numeric_limits<std::int32_t>::min();
}

// Signed area by the trapezoid rule, positive for clockwise contours with y upwards: (0,0),
// (0,10), (10,10), (10,0) gives 10 * 10 = 100, and the reverse order gives -100. The point list
// must be circular, since the last point's next has to be the first.
double Orientation(M2DSliceContour const& c)
{
    double s = 0;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        s += (double(p->next->x) - double(p->x)) * (double(p->y) + double(p->next->y)) / 2;
    return s;
}

// Even-odd position of the point against one contour: 0 on it, else the crossings to its left.
int CrossingsOf(M2DSliceContour const& c, double x, double y, int& crossings)
{
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
    {
        M2DSliceContourPoint const* q = p->next;
        double const px = double(p->x), py = double(p->y), qx = double(q->x), qy = double(q->y);
        if (px == x && py == y)
            return 0;
        // A horizontal edge at the height of the point has no single crossing, so it is tested for
        // holding the point and otherwise left out of the count.
        if (py == y && qy == y)
        {
            if ((x - qx) * (x - px) <= 0)
                return 0;
            continue;
        }
        // An edge counts when exactly one end lies above y. A vertex at height y is thus counted
        // once where the contour passes through that height, and zero or two times where it merely
        // touches it.
        if ((py > y) != (qy > y))
        {
            double const xi = px + (y - py) * (qx - px) / (qy - py);
            if (xi == x)
                return 0;
            if (xi < x)
                ++crossings;
        }
    }
    // Not on the contour. The count itself is in crossings, which is added to and not reset, so
    // several contours can share it.
    return -1;
}
} // namespace

// Returns 0 on a contour, 1 inside and 2 outside. Crossings are summed over the whole layer: in
// the hole of a square ring there is one from the outer contour and one from the hole, so 2 in
// total and the point is outside.
int CalculatePosition(M2DSliceContourLayer const& layer, double x, double y)
{
    int crossings = 0;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        if (CrossingsOf(*c, x, y, crossings) == 0)
            return 0;
    return crossings % 2 == 1 ? 1 : 2;
}

void MCLIsland::UpdateExtremes()
{
    StartExtremes(_minX, _maxX, _minY, _maxY);
    for (M2DSliceContour const* c = _contours.GetData()->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        Extremes(*c, _minX, _maxX, _minY, _maxY);
}

// After the box overlap, the centre of the other island's box must lie strictly inside these
// contours; a centre in a hole does not count. Both boxes must be current from UpdateExtremes.
bool MCLIsland::ContainsIsland(MCLIsland& other)
{
    return _minX < other._maxX && other._minX < _maxX && _minY < other._maxY && other._minY < _maxY &&
           CalculatePosition(*_contours.GetData(), (double(other._minX) + double(other._maxX)) / 2,
                             (double(other._minY) + double(other._maxY)) / 2) == 1;
}

MCLIslandArray::MCLIslandArray(MCLLayerQuadrant* quadrant)
    : _quadrant(quadrant), _area(new M2DSliceContourLayer), _transformation(new M2DSliceUtilities::TransformationMatrix)
{
}

MCLIslandArray::~MCLIslandArray()
{
    Clear();
}

void MCLIslandArray::Clear()
{
    _area->Clear();
    _dividedBorder.GetData()->Clear();
    for (std::uint64_t i = 0; i < _numIslands && i < _islands.size(); ++i)
        _islands[i]->_contours.GetData()->Clear();
}

MCLLayer* MCLIslandArray::GetLayer() const
{
    return _quadrant != nullptr ? _quadrant->_layer : nullptr;
}

// Shrinking lowers the count and keeps the objects for reuse. Growing beyond the stored ones
// replaces them all by new islands, so contours still needed must have been moved out before.
void MCLIslandArray::_SetNumIslands(std::uint64_t n)
{
    _numIslands = n;
    if (n > _islands.size())
    {
        _islands.clear();
        for (std::uint64_t i = 0; i < n; ++i)
            _islands.push_back(std::make_unique<MCLIsland>());
    }
}

// Expects the islands to be empty at the start, because the first contour of an island is taken
// below as its outer one. Outer contours are placed first so that the holes have islands to go to.
void MCLIslandArray::MoveIslandsToArray()
{
    M2DSliceContourLayer& border = *_dividedBorder.GetData();
    _SetNumIslands(border.GetNumContours());
    for (M2DSliceContour* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        c->SetOuter(Orientation(*c) >= 0);
    std::uint64_t k = 0;
    for (M2DSliceContour* c = border.GetFirstContour(); c != nullptr;)
    {
        // Read before UnlinkContour takes c out of the list.
        M2DSliceContour* next = c->GetNextContour();
        if (c->IsOuter())
        {
            c->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexArea, std::int64_t(k));
            border.UnlinkContour(c);
            MCLIsland& island = *_islands[k];
            island._contours.GetData()->AppendContour(c);
            island.UpdateExtremes();
            ++k;
        }
        c = next;
    }
    // k is at most the number of contours reserved above, so this just lowers the count; a rebuild
    // here would discard the islands just filled.
    _SetNumIslands(k);
    while (M2DSliceContour* hole = border.TakeFirstContour())
    {
        std::int64_t minX, maxX, minY, maxY;
        StartExtremes(minX, maxX, minY, maxY);
        Extremes(*hole, minX, maxX, minY, maxY);
        // Among the islands whose outer contour holds the hole, the innermost one (the smallest outer
        // contour) gets it, whatever the order in which the holes come: a hole of an island lying in
        // another island's hole lies in both outer contours.
        std::uint64_t found = k;
        double foundArea = 0;
        for (std::uint64_t i = 0; i < k; ++i)
        {
            MCLIsland& island = *_islands[i];
            if (!(island._minX < maxX && minX < island._maxX && island._minY < maxY && minY < island._maxY))
                continue;
            // A hole is placed by a point of its own against the island's outer contour: the centre of its
            // rectangle may lie outside it (an L-shaped hole), and then the hole would be lost.
            M2DSliceContour const& outer = *island._contours.GetData()->GetFirstContour();
            M2DSliceContourPoint const* p = hole->GetFirstPoint();
            int position = 0;
            // Points lying on the outer contour decide nothing, so the walk goes on to the first
            // one off it. If there is none, position stays 0 and the island is passed over.
            for (std::uint64_t j = 0; j < hole->GetNumPoints() && position == 0; ++j, p = p->next)
            {
                int crossings = 0;
                position = CrossingsOf(outer, double(p->x), double(p->y), crossings) == 0 ? 0
                           : crossings % 2 == 1                                           ? 1
                                                                                          : 2;
            }
            if (position != 1)
                continue;
            double const area = std::abs(Orientation(outer));
            // A hole inside an outer contour of area 1600 that itself lies within one of area
            // 10000 goes to the island of 1600, in whichever order the two are met.
            if (found == k || area < foundArea)
            {
                found = i;
                foundArea = area;
            }
        }
        if (found == k)
        {
            // TakeFirstContour handed the hole over to this loop, so a hole that no island takes
            // must be freed here.
            delete hole;
            continue;
        }
        hole->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexArea, std::int64_t(found));
        _islands[found]->_contours.GetData()->AppendContour(hole);
    }
}

void MCLIslandArray::MoveIslandsToDividedBorder()
{
    M2DSliceContourLayer& border = *_dividedBorder.GetData();
    for (std::uint64_t i = 0; i < _numIslands; ++i)
        border.TakeContoursOf(*_islands[i]->_contours.GetData());
    _numIslands = 0;
}

MCLLayer::~MCLLayer()
{
    Clear();
}

void MCLLayer::Clear()
{
    _border.Clear();
    _beamCompensatedBorder.Clear();
    _core.Clear();
    _skin.Clear();
    _support.Clear();
    for (auto& q : _quadrants)
    {
        q->_skin.Clear();
        q->_core.Clear();
    }
    for (auto& o : _insideOffsets)
        o->Clear();
    for (auto& o : _outsideOffsets)
        o->Clear();
}

// An unchanged count keeps the layers with their contents; another count discards them and starts
// with new ones.
void MCLLayer::SetNumInsideOffsets(std::uint64_t n)
{
    if (n == _insideOffsets.size())
        return;
    _insideOffsets.clear();
    for (std::uint64_t i = 0; i < n; ++i)
        _insideOffsets.push_back(std::make_unique<M2DSliceContourLayer>());
}

void MCLLayer::SetNumOutsideOffsets(std::uint64_t n)
{
    if (n == _outsideOffsets.size())
        return;
    _outsideOffsets.clear();
    for (std::uint64_t i = 0; i < n; ++i)
        _outsideOffsets.push_back(std::make_unique<M2DSliceContourLayer>());
}

// Quadrants are kept by their position in the list, not by row and column: going from 2 x 3 to 3 x
// 2 leaves the same 6 objects with their contents.
void MCLLayer::SetNumQuadrants(std::uint64_t nx, std::uint64_t ny)
{
    if (nx == _numQuadrantsX && ny == _numQuadrantsY)
        return;
    _numQuadrantsX = nx;
    _numQuadrantsY = ny;
    // The quadrants live on the heap, so growing the grid never moves those their islands point back to.
    std::uint64_t const n = nx * ny;
    while (_quadrants.size() > n)
        _quadrants.pop_back();
    while (_quadrants.size() < n)
        _quadrants.push_back(std::make_unique<MCLLayerQuadrant>());
    for (auto& q : _quadrants)
        q->_layer = this;
}

namespace
{
void AddContours(M2DSliceContourLayer& target, M2DSliceContourLayer& source, bool move)
{
    target.Add(source, move);
}
} // namespace

// Without preprocessing, the compensated border, the support and the offsets are moved out of the
// layer even when move is false, so the layer must be refilled before it is used again.
void _ConvertMCLLayerToM2DSlice(M2DSlice& slice, MCLLayer& layer, bool move, bool preprocessed)
{
    slice.Clear();
    slice.CopyVectorsFrom(layer._vectors, true);
    slice.CopyPointsFrom(layer._points, true);
    slice.GetZArea().SetZ(layer._z);
    {
        M2DSliceComponentContoursUpdate guard = slice.GetBorderUpdate();
        AddContours(slice.GetBorderComponent().GetData(), layer._border, move);
    }
    M2DSliceContourLayer areas;
    M2DSliceVectorLayer vectors;
    M2DSliceUtilities::ContextContoursToVectors context;
    // With preprocessing these areas are left out, and just support and offsets are turned into
    // vectors, which join those already copied from the layer.
    if (!preprocessed)
    {
        AddContours(areas, layer._beamCompensatedBorder, true);
        for (auto& quadrant : layer._quadrants)
            for (MCLIslandArray* islands : {&quadrant->_skin, &quadrant->_core})
            {
                M2DSliceContourLayer temporary;
                AddContours(temporary, *islands->_dividedBorder.GetData(), move);
                // Without island division the divided border is already in the platform frame.
                if (auto const& back = islands->_dividedBorder.GetTransformation())
                    M2DSliceUtilities::Transform(temporary, *back, M2DSliceUtilities::TransformOptions());
                areas.Add(temporary, true);
            }
    }
    // The flag must be set before the contours are passed on below; the scan order puts blocks
    // carrying it in the support category.
    for (M2DSliceContour* c = layer._support.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        c->GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    std::vector<M2DSliceContourLayer*> rest{&layer._support};
    for (auto& o : layer._insideOffsets)
        rest.push_back(o.get());
    for (auto& o : layer._outsideOffsets)
        rest.push_back(o.get());
    for (M2DSliceContourLayer* l : rest)
    {
        if (!preprocessed)
            areas.Add(*l, true);
        else
            M2DSliceUtilities::AddContoursToVectorLayer(*l, vectors, context);
    }
    if (areas.GetNumContours() > 0)
    {
        M2DSliceComponentContoursUpdate guard = slice.GetAreasUpdate();
        slice.GetAreasComponent().GetData().Add(areas, true);
    }
    if (vectors.GetNumBlocks() > 0)
    {
        M2DSliceComponentVectorsUpdate guard = slice.GetVectorsUpdate();
        slice.GetVectorsComponent().GetData().Add(vectors, true);
    }
}
