// The additional volume of 3D cores (the core's faces toward its neighbouring core layers hatched once
// more) and the voxeliser that rounds skin areas up to whole pattern cells.

#include "slices/processing/M2DSliceStackPostProcessHatching.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <cmath>

namespace M2DSliceStackPostProcess
{
// Splits the layer along the grid, swaps every non-empty piece for the outline of its cell and
// unites the outlines, so an area that only touches a cell ends up covering all of it. Each path
// returns true, also the ones that leave the layer unchanged.
bool ContourLayerVoxeliser::OperateOn(M2DSliceContourLayer& layer) const
{
    if (layer.GetNumContours() == 0)
        return true;
    // A copy, because SizeY is filled in below and the grid behind m_grid must keep its own value.
    M2DSliceGridSplitParameters grid = *m_grid;
    if (grid.SizeY == 0)
        grid.SizeY = grid.Size; // one size: square cells
    M2DSliceOperatorGridSplit split;
    std::vector<M2DSliceOperatorGridSplit::Area> cells;
    split.input = &layer;
    split.output = &cells;
    split.parameters = grid;
    split.layerIndex = 0;
    if (!split.Operate())
        return true; // a pattern without cells leaves the layer as it is
    M2DSliceContourLayer whole;
    for (auto const& c : cells)
    {
        // Cells the area does not reach would otherwise be added as full cells.
        if (c.GetData()->GetNumContours() == 0)
            continue;
        // The outline is created inside the result first, so a grid that yields no points has to
        // delete it again before the piece itself is added.
        M2DSliceContour* outline = whole.AddNewContour();
        split.CreateCellContour(c.cellIndex, *outline);
        if (outline->GetNumPoints() == 0)
        {
            // grids without cell outlines (hexagons, stripes) keep the area itself
            whole.DeleteContour(outline);
            whole.Add(*c.GetData());
        }
    }
    // The layer is the input of the split, so it may be emptied only once all pieces have been
    // turned into outlines.
    layer.Clear();
    layer.Add(whole, true);
    // Neighbouring cells share edges; the union joins them into connected areas, which would
    // otherwise be processed cell by cell.
    M2DSliceUtilities::BooleanUnify(layer, 0, nullptr);
    return true;
}

// Compares each core with the layer just above and the one just below its layer group, unites the
// parts exposed on either side and passes them on for hatching.
void HatchingSteps::_CalculateAdditionalVolumeOnCore(std::uint64_t layer, M2DSlice* output) const
{
    if (output == nullptr)
        return;
    for (std::size_t k = 0; k < P().Core3d.size(); ++k)
    {
        MCore3d const& core = P().Core3d[k];
        std::uint64_t const n = std::max<std::uint64_t>(core.NumberOfLayers, 1); // below 1 counts as 1
        if (!_IsLastOfGroup(output->GetZArea().z, n) || !core.AdditionalVolume.Enabled)
            return;
        auto const slice = _GetCoreSlice(k, layer);
        if (!slice)
            continue;
        M2DSliceContourLayer const& c = slice->GetBorder();
        ISource2DSlices const* src = k < m_context.coreSources.size() ? m_context.coreSources[k] : nullptr;
        bool const subtract = core.AdditionalVolume.SubtractNeighbours;
        // Leaves the result empty when there is no source, no such layer or no slice, so a missing
        // neighbour adds no volume. Without SubtractNeighbours an existing neighbour exposes the
        // whole core area, whatever its shape.
        auto exposed = [&](std::uint64_t other, M2DSliceContourLayer& out) {
            if (src == nullptr || other >= src->GetNumSlices())
                return;
            auto const s = src->GetSlice(static_cast<unsigned long>(other));
            if (!s)
                return;
            if (subtract)
                M2DSliceUtilities::BooleanSubtract(c, s->GetBorder(), out);
            else
                out.Add(c);
        };
        M2DSliceContourLayer b, d;
        exposed(layer + 1, b);
        // The guard keeps the unsigned subtraction from wrapping. With n = 3 and layer 5 the
        // neighbours are layers 6 and 2, on either side of the group 3 to 5.
        if (layer >= n)
            exposed(layer - n, d);
        M2DSliceContourLayer a;
        // Only two non-empty parts need the union. If both are empty the area stays empty and
        // _MakeAdditionalVolumeHatches returns at once.
        if (b.GetNumContours() == 0)
            a.Add(d);
        else if (d.GetNumContours() == 0)
            a.Add(b);
        else
            M2DSliceUtilities::BooleanUnite(b, d, a);
        _MakeAdditionalVolumeHatches(a, output, k, layer);
    }
}

// Offsets and closes the area once, then hatches it again for each pass with an angle that moves
// on by AngleIncrement.
void HatchingSteps::_MakeAdditionalVolumeHatches(M2DSliceContourLayer& area, M2DSlice* output, std::uint64_t core,
                                                 std::uint64_t layer) const
{
    if (area.GetNumContours() == 0 || core >= P().Core3d.size())
        return;
    MAdditionalVolume const v = P().Core3d[core].AdditionalVolume;
    // A hatch distance of 0 or less makes no lines.
    if (v.HatchDistance <= 0)
        return;
    M2DSliceContourLayer l;
    M2DSliceUtilities::Offset2D(area, l, static_cast<long>(v.Offset));
    // Two opposite offsets of half the distance, 50 and then -50 for a ClosingDistance of 100.
    // Wide shapes return to their place, while details lost in the first step do not come back.
    if (v.ClosingDistance > 0)
    {
        M2DSliceUtilities::Offset2D(l, static_cast<long>(v.ClosingDistance / 2));
        M2DSliceUtilities::Offset2D(l, static_cast<long>(-(v.ClosingDistance / 2)));
    }
    if (l.GetNumContours() == 0)
        return;
    MHatching const& h0 = P().Hatching;
    for (std::int64_t u = 0; u < v.NumberOfPasses; ++u)
    {
        HatchArea h;
        // Each pass gets its own copy, so nothing done to the area in one pass reaches the next.
        h.Area.reset(new M2DSliceContourLayer(l));
        // Layer and pass add up: with increment 67, Angle 0, layer 10 and pass 1 this is 11 * 67 =
        // 737. A rectangular pattern repeats after 90 degrees, so 737 becomes 17 before the gas
        // flow direction is added.
        double const r = double(u + static_cast<std::int64_t>(layer)) * v.AngleIncrement + v.Angle;
        double const g = h0.GasFlowDirection;
        double const a = v.Pattern.Type == M2DSliceGridSplitParameters::Rectangular
                             ? std::fmod(std::fmod(r, 90.0) + g, 360.0)
                             : AdjustAngleToGasFlowStripe(r, g, v.Pattern.Type == M2DSliceGridSplitParameters::Stripe);
        HatchAreas areas;
        // The pass number goes in where _SplitUpAreaToHatch hands over the layer.
        if (v.Pattern.Enabled)
            _DoPatternSplit(*output, h, static_cast<std::uint64_t>(u), areas, &v.Pattern, a, true);
        else
            areas.push_back(h);
        for (HatchArea& ar : areas)
        {
            // An area with a transformation is hatched in its own axes, 0 degrees for even cells
            // and -90 for odd ones, which gives neighbours crossed lines. _MoveToSlice applies the
            // transformation later; areas without one take the angle directly.
            if (!ar.Transformation)
                ar.HatchX = _Hatch(*ar.Area, a, v.HatchDistance, 0, h0.CorrectInsufficientAreas, h0.InsufficientAreaLength);
            else if (ar.CellIndex % 2 == 0)
                ar.HatchX = _Hatch(*ar.Area, 0.0, v.HatchDistance, 1, h0.CorrectInsufficientAreas, h0.InsufficientAreaLength);
            else
                ar.HatchY = _Hatch(*ar.Area, -90.0, v.HatchDistance, 1, h0.CorrectInsufficientAreas, h0.InsufficientAreaLength);
        }
        _PostProcessHatchLayers(areas, &v.Pattern, nullptr);
        for (HatchArea& ar : areas)
        {
            M2DSliceVectorTypeInfo t(e2DSliceVectorTypeHatchingUp);
            t.SetIndex(e2DSliceVectorTypeIndexCore3D, static_cast<std::int64_t>(core));
            t.SetIndex(e2DSliceVectorTypeIndexScanPass, u);
            M2DSliceVectorLayer vl;
            for (MHatchLayer* hl : {ar.HatchX.get(), ar.HatchY.get()})
                if (hl != nullptr)
                {
                    // Short vectors go before the sort, so that they have no influence on the
                    // order of those that stay.
                    hl->FilterOnLength(v.FilterLength);
                    hl->Sort();
                    AddHatchLayerToVectorLayer(*hl, vl, t, false, 1.0f, 5.0f);
                }
            _MoveToSlice(vl, ar.Transformation.get(), *output);
        }
    }
}
} // namespace M2DSliceStackPostProcess
