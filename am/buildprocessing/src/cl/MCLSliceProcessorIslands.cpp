// Islands and hatches: the skin and the core of every quadrant are cut into a rotated grid of
// islands whose hatch directions alternate like a chessboard, and every island is hatched.
#include "am/buildprocessing/cl/MCLSliceProcessor.h"

#include "common/shared/MUnit.h"
#include "math/mathcore/MNumericHelpers.h"
#include "slices/processing/M2DSliceOperatorDetermineRegions.h"
#include "slices/processing/M2DSliceOperatorGridSplit.h"
#include "slices/processing/M2DSliceOperatorHatching.h"
#include "slices/processing/MHatchLayer.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace
{
// Moves every region of `work` (an outer contour with the holes that lie in it, found by their
// position rather than their order) that is narrower than `sizeX` and lower than `sizeY` into `small`.
void _MoveSmallRegions(M2DSliceContourLayer& work, M2DSliceContourLayer& small, long sizeX, long sizeY)
{
    M2DSliceOperatorDetermineRegions regions;
    regions.DetermineRegions(&work);
    // The regions hand out const pointers, while unlinking needs mutable ones, so this map leads
    // from one to the other. The lookup with at() throws if a region names a contour that is not
    // in the work layer.
    std::unordered_map<M2DSliceContour const*, M2DSliceContour*> owned;
    for (M2DSliceContour* c = work.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        owned.emplace(c, c);
    for (M2DSliceRegion const& region : regions.GetRegions())
    {
        // The bounding box decides, and both sides must be strictly smaller. With islands of 5000
        // by 5000, a region of 4999 by 4999 is moved, while one of 5000 by 100 stays and is
        // divided.
        if (region.GetContoursConst().empty() || region.GetMaxX() - region.GetMinX() >= sizeX ||
            region.GetMaxY() - region.GetMinY() >= sizeY)
            continue;
        for (M2DSliceContour const* c : region.GetContoursConst())
        {
            M2DSliceContour* const contour = owned.at(c);
            // A contour is a node in its layer's list, so it has to leave one list before it joins
            // the other.
            work.UnlinkContour(contour);
            small.AppendContour(contour);
        }
    }
}
} // namespace

// Turns the area into the frame of the island grid, splits it there and leaves the divided border
// in that frame. The way back is kept in _transformation, which ProcessHatching applies to the
// finished vectors.
void MCLSliceProcessor::_DivideInIslands(unsigned long n, MCLIslandArray& islands, MCLLayerQuadrant const&)
{
    MCLIslandParameters const& parameters = m_current->m_islands;
    M2DSliceContourLayer& divided = *islands._dividedBorder.GetData();
    M2DSliceContourLayer const& area = *islands._area;
    // With islands disabled the area is taken over unrotated and _transformation is not set here,
    // though ProcessHatching still applies it.
    if (!parameters.m_enabled)
    {
        divided.Add(area);
        return;
    }
    // The grid turns from layer to layer: with an increment of 67 and an orientation of 45, layer
    // 2 gets 2 * 67 + 45 = 179. The stored transformation has the opposite sign because it undoes
    // this rotation.
    double const theta = double(n) * parameters.m_orientationIncrement + parameters.m_orientation;
    islands._transformation->MakeRotation(-theta);
    M2DSliceUtilities::TransformationMatrix rotation;
    rotation.MakeRotation(theta);
    M2DSliceUtilities::MergeTypeInfo(divided, area.GetDefaultTypeInfo(), true, true);

    // Areas smaller than one island are not worth dividing: they go into the divided border whole.
    M2DSliceContourLayer work;
    work.Add(area);
    // Runs before the rotation, so the sizes are compared with bounding boxes in the slice's own
    // frame.
    if (parameters.m_filterSmallAreas)
        _MoveSmallRegions(work, divided, parameters.m_sizeX, parameters.m_sizeY);
    M2DSliceUtilities::Transform(work, rotation, M2DSliceUtilities::TransformOptions());
    islands._dividedBorder.SetTransformation(islands._transformation);
    // The small areas are turned too, so that the whole divided border shares one frame. This must
    // come before the cells are added, since they are cut from the rotated work layer and would be
    // turned twice.
    M2DSliceUtilities::Transform(divided, rotation, M2DSliceUtilities::TransformOptions());

    M2DSliceOperatorGridSplit split;
    // An unknown type keeps the split's own default.
    switch (parameters.m_type)
    {
    case 0: split.parameters.Type = M2DSliceGridSplitParameters::Rectangular; break;
    case 1: split.parameters.Type = M2DSliceGridSplitParameters::Hexagonal; break;
    case 2: split.parameters.Type = M2DSliceGridSplitParameters::Stripe; break;
    default: break;
    }
    split.parameters.Size = parameters.m_sizeX;
    split.parameters.SizeY = parameters.m_sizeY;
    split.parameters.Overlap = 2;
    split.parameters.IntergridThickness = 0;
    split.parameters.ShiftX = parameters.m_shiftX;
    split.parameters.ShiftY = parameters.m_shiftY;
    split.parameters.ShiftFactor = 1;
    split.input = &work;
    split.layerIndex = n;
    split.options.colour = true;
    split.options.workInGridFrame = true;
    std::vector<M2DSliceOperatorGridSplit::Area> cells;
    split.output = &cells;
    split.Operate();
    for (M2DSliceOperatorGridSplit::Area& cell : cells)
    {
        M2DSliceContourLayer& contours = *cell.GetData();
        M2DSliceUtilities::SetType(contours, area.GetDefaultTypeInfo());
        M2DSliceVectorTypeInfo pattern;
        // The cell's colour becomes the chessboard pattern: colour 0 gets index 2, any other
        // colour gets 0. ProcessHatching hatches an index of 2 or more at right angles to the
        // rest.
        pattern.SetIndex(e2DSliceVectorTypeIndexPattern, cell.colour == 0 ? 2 : 0);
        M2DSliceUtilities::MergeTypeInfo(contours, pattern, true, true);
        divided.TakeContoursOf(contours);
    }
    // This also reaches the small areas, which did not pass through the loop above.
    for (M2DSliceContour* c = divided.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        c->GetTypeInfo().MergeWith(area.GetDefaultTypeInfo(), true, true);
    islands.MoveIslandsToArray();
    islands.MoveIslandsToDividedBorder();
}

// Writes the hatch lines into one new vector block in their list order, and with meandering on
// joins neighbouring lines by a connecting vector. An empty hatch layer adds no block.
void AddHatchLayerToVectorLayer(MHatchLayer& hatches, M2DSliceVectorLayer& vectors, MCLHatchingParameters const& hatching)
{
    if (hatches.GetNumVectors() == 0)
        return;
    M2DSliceVectorBlock* block = vectors._CreateNewVectorBlock();
    vectors.AppendBlock(block);
    block->GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
    block->reserve(hatches.GetNumVectors());
    // The casts cut towards zero, so 12.9 becomes 12 and -12.9 becomes -12.
    auto image = [&](std::int64_t c, std::int64_t t, std::int64_t& x, std::int64_t& y) {
        double dx = 0, dy = 0;
        hatches.ToSliceFrame(double(c), double(t), dx, dy);
        x = static_cast<std::int64_t>(dx);
        y = static_cast<std::int64_t>(dy);
    };
    auto const reach = static_cast<std::int64_t>(float(hatches.spacing) * hatching.GetMeanderingFactor());
    MHatchVector const* previous = nullptr;
    std::int64_t endX = 0, endY = 0;
    for (MHatchLayer::Element* e = hatches.GetFirst(); e != nullptr; e = e->next)
    {
        MHatchVector const& line = e->value;
        std::int64_t x1, y1, x2, y2;
        image(line.u, line.start, x1, y1);
        image(line.u, line.end, x2, y2);
        // Lines are joined only if they lie exactly one spacing apart, overlap, and the gap from
        // the previous end to the new start is below the reach. With a spacing of 100 and a factor
        // of 1.5 the reach is 150: an end at 1000 and a start at 1040 are joined, but not if a
        // line between them is missing and they lie 200 apart.
        if (hatching.GetMeanderingEnabled() && previous != nullptr && std::llabs(previous->u - line.u) == hatches.spacing &&
            previous->OverlapsWith(line) && std::llabs(previous->end - line.start) < reach)
            block->emplace_back(endX, endY, x1, y1);
        block->emplace_back(x1, y1, x2, y2);
        previous = &line;
        // The converted end is kept so that a connecting vector starts exactly where the last line
        // stopped.
        endX = x2;
        endY = y2;
    }
}

// Hatches the divided border group by group in the island frame and appends the vectors to the
// layer after turning them back. _DivideInIslands must have filled the islands first.
void MCLSliceProcessor::ProcessHatching(MCLIslandArray& islands, unsigned long n, MCLHatchingParameters const& hatching)
{
    // With a turning angle of 67 and an initial angle of 30, layer 10 gives 700, which wraps to
    // 340; the second direction is 430, which wraps to 70.
    double const a = std::fmod(double(n) * hatching.m_turningAngle + hatching.m_initialAngle, 360.0);
    double const b = std::fmod(a + 90.0, 360.0);
    M2DSliceContourLayer const& divided = *islands._dividedBorder.GetData();
    for (M2DSliceContour const* c = divided.GetFirstContour(); c != nullptr;)
    {
        std::vector<M2DSliceContour const*> group;
        M2DSliceVectorTypeInfo const& type = c->GetTypeInfo();
        // Only neighbours in the list with equal types form a group. The first contour always
        // matches its own type, so each round consumes at least one and the outer loop ends.
        while (c != nullptr && c->GetTypeInfo() == type)
        {
            group.push_back(c);
            c = c->GetNextContour();
        }
        MHatchLayer lines;
        lines.SetDirection(type.GetIndex(e2DSliceVectorTypeIndexPattern) >= 2 ? b : a);
        lines.spacing = hatching.GetDistance();
        M2DSliceOperatorHatching hatcher;
        hatcher.contourList = &group;
        hatcher.outputLayer = &lines;
        hatcher.spacing = hatching.GetDistance();
        hatcher.Operate();
        // Retracting comes first so that the sort and the meandering distances work with the final
        // line ends.
        lines.Retract(hatching.GetRetract(), hatching.GetRetract());
        lines.Sort();
        M2DSliceVectorLayer vectors;
        M2DSliceVectorTypeInfo blockType = type;
        blockType.SetType(e2DSliceVectorTypeHatching);
        vectors.SetDefaultTypeInfo(blockType);
        AddHatchLayerToVectorLayer(lines, vectors, hatching);
        M2DSliceUtilities::Transform(vectors, *islands._transformation, M2DSliceUtilities::TransformOptions());
        m_layer->_vectors.Add(vectors, true);
    }
}

// Does nothing when hatching is off or no layer is set. Vectors are appended, so within each
// quadrant those of the skin come before those of the core.
void MCLSliceProcessor::ProcessHatching(unsigned long n, MCLHatchingParameters const& hatching)
{
    if (!hatching.GetEnabled() || m_layer == nullptr)
        return;
    for (auto& quadrant : m_layer->_quadrants)
    {
        ProcessHatching(quadrant->_skin, n, hatching);
        ProcessHatching(quadrant->_core, n, hatching);
    }
}

// Builds one of four interleaved sets of cells, each set using every second column and row.
// Variant 0 is unshifted, 1 moves by one cell in both directions, 2 in y only and 3 in x only.
void MCLSliceProcessor::_CreateRectangularMap(MCLIslandParameters const& islands, M2DSliceContourLayer& map, unsigned long n,
                                              unsigned char variant, M2DSliceContourLayer const& area)
{
    // Both sizes are divisors further down, so they are checked before the map is touched.
    long const sx = islands.m_sizeX, sy = islands.m_sizeY;
    if (sx <= 0)
        throw std::invalid_argument("IslandsSizeX must be greater than 0");
    if (sy <= 0)
        throw std::invalid_argument("IslandsSizeY must be greater than 0");
    // Half the gap is taken off each side of a cell, with a small minimum. The limit of a third
    // keeps the cell from vanishing: at a size of 300, g is at most 100 and a width of 100
    // remains.
    long g = std::max(islands.m_gap / 2, static_cast<long>(double(MUnit::GetIE()) * 0.0001));
    g = std::min({g, sx / 3, sy / 3});
    std::int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    M2DSliceUtilities::GetExtremes(area, minX, minY, maxX, maxY);
    map.Clear();
    if (area.GetNumContours() == 0)
        return;
    // The double modulo makes a negative shift positive: a shift of -30 on layer 2 with a size of
    // 100 gives -60, then 40.
    long x0 = TrevSDK::Math::Core::GetFirstMultipleSmallerThan(long(minX), 2 * sx, long((islands.m_shiftX * long(n)) % sx + sx) % sx);
    long y0 = TrevSDK::Math::Core::GetFirstMultipleSmallerThan(long(minY), 2 * sy, long((long(n) * islands.m_shiftY) % sy + sy) % sy);
    if (variant == 1 || variant == 3)
        x0 += sx;
    if (variant == 1 || variant == 2)
        y0 += sy;
    auto add = [&map](std::initializer_list<std::pair<long, long>> points, bool outer) {
        M2DSliceContour* c = map.CreateNewContour();
        for (auto const& [x, y] : points)
            c->AppendPoint(x, y);
        c->SetOuter(outer);
        map.AppendContour(c);
    };
    for (long y = y0; y < maxY; y += 2 * sy)
        for (long x = x0; x < maxX; x += 2 * sx)
        {
            add({{x + g, y + g}, {x + g, y + sy - g}, {x + sx - g, y + sy - g}, {x + sx - g, y + g}}, true);
            // Two open lines lead from the cell to the next cells of the same variant. With sizes
            // of 100, g of 5 and the cell at 0, the square spans 5 to 95 and each line runs from
            // 95 to 205, where the next cell starts.
            add({{x + g, y + sy - g}, {x + g, y + 2 * sy + g}}, false);
            add({{x + sx - g, y + g}, {x + 2 * sx + g, y + g}}, false);
        }
}
