// The geometry of one part's layer: point trim, beam-compensated border, hatch area, incremental
// offsets, skin and core, the quadrant grid and each quadrant's share of skin and core.
#include "am/buildprocessing/cl/MCLBorderHelpers.h"
#include "am/buildprocessing/cl/MCLSliceProcessor.h"

#include "common/shared/MInternalUnits.h"
#include "slices/boolean/M2dBoolean.h"
#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceBooleanConversions.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// target = source offset by distance, every contour reduced.
void OffsetInto(M2DSliceContourLayer const& source, M2DSliceContourLayer& target, long distance)
{
    target.Clear();
    M2DSliceUtilities::Offset2D(source, target, distance);
    _ReduceBorder(target);
}

M2DSliceVectorTypeInfo TypeOf(M2DSliceContourLayer const& layer)
{
    M2DSliceVectorTypeInfo type;
    M2DSliceUtilities::GetType(layer, type);
    return type;
}

std::uint64_t PointCount(M2DSlicePointLayer const& points)
{
    return points.GetNumPointsTotal();
}
} // namespace

// Swaps the layer's points for those that BooleanTrim keeps against the layer's areas offset by
// one distance. It returns false and leaves the points as they are when the option is off, when
// there are no points, or when there is no area to trim against.
bool MCLSliceProcessor::_TrimPointsZavel(MCLLayer& layer)
{
    if (!m_options.TrimPoints || PointCount(layer._points) == 0 || layer._areas.GetNumPointsTotal() == 0)
        return false;
    MCLPostProcessParameters const& p = *m_current;
    // The default is the sum of the two offsets that _OffsetCurrentLayer applies one after the
    // other. A single individual offset, inside or outside, takes its place. With a compensation
    // of 50 and a hatch offset of 30 the distance is 80; one inside offset of 120 and no outside
    // offset makes it 120; two inside offsets leave it at 80.
    long distance = p.m_beamCompensation + p.m_hatching.GetOffset();
    if (p.m_insideOffsets.size() == 1 && p.m_outsideOffsets.empty())
        distance = p.m_insideOffsets[0];
    else if (p.m_insideOffsets.empty() && p.m_outsideOffsets.size() == 1)
        distance = p.m_outsideOffsets[0];
    M2DSliceContourLayer trim;
    OffsetInto(layer._areas, trim, distance);
    int removed = 0;
    M2DSlicePointLayer kept;
    M2DSliceUtilities::BooleanTrim(layer._points, trim, kept, removed);
    layer._points.Clear();
    layer._points.Add(kept, true);
    return true;
}

// Chains two offsets: the border gives the compensated border, and that gives the hatch area, so
// the distances add up. Both m_layer and m_current must be set. _CalculateAdditionalOffsets and
// _CreateSkinCore read the results and so have to run later.
void MCLSliceProcessor::_OffsetCurrentLayer()
{
    MCLLayer& layer = *m_layer;
    layer._beamCompensatedBorder.SetDefaultTypeInfo(TypeOf(layer._border));
    OffsetInto(layer._border, layer._beamCompensatedBorder, m_current->m_beamCompensation);
    layer._hatchArea.Clear();
    // Without preprocessing or with hatching off, the hatch area is the compensated border itself,
    // so _CreateSkinCore still has an area to split.
    if (m_parameters.m_platform.GetPreprocessSlices() && m_current->m_hatching.GetEnabled())
    {
        layer._hatchArea.SetDefaultTypeInfo(TypeOf(layer._border));
        OffsetInto(layer._beamCompensatedBorder, layer._hatchArea, m_current->m_hatching.GetOffset());
    }
    else
        layer._hatchArea.Add(layer._beamCompensatedBorder);
}

// Every offset starts from the same base and not from the previous offset, so the values are
// distances from one contour: 100 and 200 give contours at 100 and 200, not at 100 and 300.
void MCLSliceProcessor::_CalculateAdditionalOffsets()
{
    MCLLayer& layer = *m_layer;
    // Both parameter sets are updated before they are read: the platform's set chooses the base,
    // the current one supplies the distances.
    m_parameters.m_platform.GetPostProcessParameters().UpdateIndividualOffsets();
    m_current->UpdateIndividualOffsets();
    M2DSliceContourLayer const& base =
        m_parameters.m_platform.GetPostProcessParameters().m_offsetsFromCompensated != 0 ? layer._beamCompensatedBorder : layer._border;
    // The type is taken from the compensated border even when the plain border is the base.
    M2DSliceVectorTypeInfo const type = TypeOf(layer._beamCompensatedBorder);
    auto fill = [&](std::vector<std::unique_ptr<M2DSliceContourLayer>>& layers, std::vector<long> const& values, bool inside) {
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            M2DSliceVectorTypeInfo tag = type;
            auto const n = static_cast<short>(i);
            if (inside)
                M2DSliceUtilities::MergeTypeInfo(tag, M2DSliceUtilities::M2DSliceVectorTypeInfoIncrementalOffsetInside(n), true, true);
            else
                M2DSliceUtilities::MergeTypeInfo(tag, M2DSliceUtilities::M2DSliceVectorTypeInfoIncrementalOffsetOutside(n), true, true);
            layers[i]->SetDefaultTypeInfo(tag);
            OffsetInto(base, *layers[i], values[i]);
            M2DSliceUtilities::SetType(*layers[i], tag);
        }
    };
    // The layers must exist before they are filled, because the lambda indexes them by the
    // position of each value without a bounds check.
    layer.SetNumInsideOffsets(m_current->m_insideOffsets.size());
    fill(layer._insideOffsets, m_current->m_insideOffsets, true);
    layer.SetNumOutsideOffsets(m_current->m_outsideOffsets.size());
    fill(layer._outsideOffsets, m_current->m_outsideOffsets, false);
}

// Splits the hatch area by the skin width: zero makes all of it core, kNoCore makes all of it
// skin, and any other width offsets the area to get the core and leaves the rest as skin. An area
// too narrow to hold a core stays skin as a whole.
void MCLSliceProcessor::_CreateSkinCore()
{
    MCLLayer& layer = *m_layer;
    M2DSliceVectorTypeInfo skinTag = TypeOf(layer._beamCompensatedBorder);
    M2DSliceVectorTypeInfo coreTag = skinTag;
    // Skin and core share the border's type and differ in this index alone.
    skinTag.SetIndex(e2DSliceVectorTypeIndexCore2D, 0);
    coreTag.SetIndex(e2DSliceVectorTypeIndexCore2D, 1);
    long const w = m_current->m_skinWidth;
    layer._skin.Clear();
    layer._core.Clear();
    if (w == 0)
        layer._core.Add(layer._hatchArea);
    else if (w == MCLPostProcessParameters::kNoCore)
        layer._skin.Add(layer._hatchArea);
    else
    {
        layer._skin.Add(layer._hatchArea);
        OffsetInto(layer._hatchArea, layer._core, w);
        // The skin is the hatch area less the core shrunk by 0.0002 mm, so that the two overlap by that much
        // and no strip between them stays unscanned (a positive distance shrinks).
        auto const d = static_cast<long>(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * 0.0002);
        // The cast above drops the fraction: at 12,000 units per mm the overlap is 2 units, while
        // at 1,000 units it becomes 0.
        M2DSliceContourLayer shrunk;
        OffsetInto(layer._core, shrunk, d);
        _Add(shrunk, layer._skin, true);
    }
    // The default is set as well as the contours' own types because _ProcessQuadrant reads the
    // default of each layer to tag its share.
    layer._skin.SetDefaultTypeInfo(skinTag);
    layer._core.SetDefaultTypeInfo(coreTag);
    M2DSliceUtilities::SetType(layer._skin, skinTag);
    M2DSliceUtilities::SetType(layer._core, coreTag);
}

// Lays out the grid row by row, so that the quadrant in row r and column c has the index r *
// columns + c. With quadrants disabled the cell is the whole platform and one quadrant results.
void MCLSliceProcessor::_ProvideQuadrantsInLayer()
{
    MCLLayer& layer = *m_layer;
    MCLPlatformParameters const& platform = m_parameters.m_platform;
    MCLPostProcessParameters const& bounds = platform.GetPostProcessParameters();
    std::int64_t cellX = platform.m_platform[0], cellY = platform.m_platform[1], halfX = 0, halfY = 0;
    if (platform.m_quadrants.m_enabled)
    {
        cellX = platform.m_quadrants.m_sizeX;
        cellY = platform.m_quadrants.m_sizeY;
        halfX = platform.m_quadrants.m_overlapX / 2;
        halfY = platform.m_quadrants.m_overlapY / 2;
    }
    // The division is done in floating point so that a started cell counts: 250 over 100 gives 3.
    // A cell size of zero or less gives one cell instead of a division by zero.
    auto count = [](std::int64_t size, std::int64_t cell) {
        return cell <= 0 ? std::uint64_t(1) : std::uint64_t(std::max<double>(1.0, std::ceil(double(size) / double(cell))));
    };
    std::uint64_t const columns = count(platform.m_platform[0], cellX);
    std::uint64_t const rows = count(platform.m_platform[1], cellY);
    layer.SetNumQuadrants(columns, rows);
    std::int64_t const originX = platform.m_platformTriple[0], originY = platform.m_platformTriple[1];
    for (std::uint64_t r = 0; r < rows; ++r)
        for (std::uint64_t c = 0; c < columns; ++c)
        {
            MCLLayerQuadrant& q = *layer._quadrants[r * columns + c];
            // Cells count from coordinate 0, and each side grows by half the overlap. With a cell
            // of 100 and an overlap of 10, column 1 runs from 95 to 205 and shares 95 to 105 with
            // column 0.
            q._minX = std::int64_t(c) * cellX - halfX;
            q._maxX = std::int64_t(c + 1) * cellX + halfX;
            q._minY = std::int64_t(r) * cellY - halfY;
            q._maxY = std::int64_t(r + 1) * cellY + halfY;
            // The quadrants on the edge of the grid reach out to the platform and the data, so that every
            // part of the skin and the core falls into one of them.
            if (c == 0)
                q._minX = std::min<std::int64_t>({q._minX, originX, bounds.m_dataMin[0]});
            // This is a separate test and not an else, since a single column is both the first and
            // the last.
            if (c + 1 == columns)
                q._maxX = std::max<std::int64_t>({q._maxX, originX + platform.m_platform[0], bounds.m_dataMax[0]});
            if (r == 0)
                q._minY = std::min<std::int64_t>({q._minY, originY, bounds.m_dataMin[1]});
            if (r + 1 == rows)
                q._maxY = std::max<std::int64_t>({q._maxY, originY + platform.m_platform[1], bounds.m_dataMax[1]});
        }
}

// Cuts the quadrant's share out of the layer's skin and core, then divides both shares into
// islands. The quadrant's bounds and the layer's skin and core must be ready; n is only passed on
// to _DivideInIslands.
void MCLSliceProcessor::_ProcessQuadrant(unsigned long n, MCLLayerQuadrant& quadrant, unsigned long quadrantIndex)
{
    MCLLayer& layer = *m_layer;
    M2dBoolean boolean;
    for (int part = 0; part < 2; ++part)
    {
        M2DSliceContourLayer const& source = part == 0 ? layer._skin : layer._core;
        MCLIslandArray& islands = part == 0 ? quadrant._skin : quadrant._core;
        M2DSliceVectorTypeInfo type = islands._area->GetDefaultTypeInfo();
        M2DSliceUtilities::MergeTypeInfo(type, source.GetDefaultTypeInfo(), true, true);
        type.SetIndex(e2DSliceVectorTypeIndexScanArea, std::int64_t(quadrantIndex));
        islands._area->SetDefaultTypeInfo(type);

        // The extremes start inverted so that any real coordinate replaces them.
        std::int64_t minX = std::numeric_limits<std::int64_t>::max(), minY = minX;
        std::int64_t maxX = std::numeric_limits<std::int64_t>::min(), maxY = maxX;
        M2DSliceUtilities::GetExtremes(source, minX, minY, maxX, maxY);
        // A source strictly inside the quadrant is copied, which spares the boolean operation. One
        // that touches an edge goes through the clipping below.
        if (quadrant._minX < minX && quadrant._maxX > maxX && quadrant._minY < minY && quadrant._maxY > maxY)
        {
            islands._area->Clear();
            islands._area->Add(source);
        }
        else if (_AddToBoolean(source, boolean))
        {
            M2dGraphPoint* corners[4] = {boolean.AddPoint(long(quadrant._minX), long(quadrant._minY)),
                                         boolean.AddPoint(long(quadrant._minX), long(quadrant._maxY)),
                                         boolean.AddPoint(long(quadrant._maxX), long(quadrant._maxY)),
                                         boolean.AddPoint(long(quadrant._maxX), long(quadrant._minY))};
            // Two corners can be the same graph point when the quadrant has no width or height; an
            // edge from a point to itself is left out.
            for (int i = 0; i < 4; ++i)
                if (corners[i] != corners[(i + 1) % 4])
                    boolean.GetLines().AddLine(corners[i], corners[(i + 1) % 4], false);
            boolean.DIVIDE(1, 32767);
            M2DSliceBooleanConversions::MakeContourLayer(boolean, *islands._area, true, false, true);
            _ReduceBorder(*islands._area);
            // The same boolean serves both passes, so the skin's lines must be gone before the
            // core is added.
            boolean.Clear();
        }
        // Contours from either branch get the type that carries the quadrant index; copied ones
        // would otherwise lack it.
        M2DSliceUtilities::SetType(*islands._area, type);
    }
    _DivideInIslands(n, quadrant._skin, quadrant);
    _DivideInIslands(n, quadrant._core, quadrant);
}
