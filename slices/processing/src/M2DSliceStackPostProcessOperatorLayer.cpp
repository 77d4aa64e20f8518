// One post-processed layer, step by step, and the border creation with the operator's own objects.

#include "slices/processing/M2DSliceStackPostProcessOperator.h"

#include "M2DSliceStackPostProcessFlagFilter.h"
#include "slices/slicedata/M2DSliceConversionUtilities.h"

#include <cmath>

namespace M2DSliceStackPostProcess
{
// Builds the layer in a local slice and asks for the output slices only at the end. The order is
// borders, hatching, additional volume, skins, block split, sorting and scan areas; info must hold
// a valid input slice.
void Operator::_ProcessParallelFor(M2DSliceAreaInfo const* info, std::int64_t layerIndex,
                                   OutputSlices const& outputs) const
{
    Parameters const& p = *m_parameters;
    M2DSlice const* input = info->GetInputSlice();
    M2DSlice slice(input->GetZArea());
    std::int64_t const z = slice.GetZArea().z;

    _CreateBorders(slice, info, p.Borders, layerIndex, z);

    // Skins with borders of their own: their pieces of the ordinary borders give way to borders made
    // with the skin's parameters.
    struct SeparateSkin
    {
        MSkinfills::MSingle const& skin;
        e2DSliceVectorTypeFlag flag;
    } const separate[] = {{p.SkinFills.Up, e2DSliceVectorTypeFlagIsUpFacing},
                          {p.SkinFills.Down, e2DSliceVectorTypeFlagIsDownFacing}};
    for (SeparateSkin const& s : separate)
    {
        if (!s.skin.SeparateBorders)
            continue;
        // Removing the flagged pieces first and keeping only flagged pieces of the new borders
        // prevents the same skin border from appearing twice.
        FilterSliceByFlag(slice, s.flag, false);
        M2DSlice own(input->GetZArea());
        _CreateBorders(own, info, s.skin.Borders, layerIndex, z);
        FilterSliceByFlag(own, s.flag, true);
        slice.Add(own, true);
    }

    std::int64_t const multiples = p.Hatching.OnlyHatchMultiplesOf;
    // The choice depends on the height, not on the layer index. With multiples 3 and a thickness
    // of 50, z 300 is hatched and z 350 is not, as 350 leaves a remainder of 50 by 150. Only the
    // area hatching is skipped; the steps below still run.
    if (multiples < 2 || std::fmod(double(z), double(multiples) * double(m_layer_thickness)) == 0.0)
        _FillAreaToHatch(input, info, layerIndex, slice, info->GetContourLayer(M2DSliceAreaInfo::Core));

    _CalculateAdditionalVolumeOnCore(layerIndex, slice);
    _CalculateSkin(info, slice, layerIndex, p.SkinFills.Down, true);
    _CalculateSkin(info, slice, layerIndex, p.SkinFills.Up, false);

    auto const& grouping = p.VectorSorting.VectorBlockGrouping;
    // Must precede the sorting, so that the sorter works on the split blocks.
    if (grouping.SplitInPolylineBlocks)
    {
        M2DSliceUtilities::OptionsPolylineToVectorBlocks options;
        options.maxGap = long(grouping.PolylineGapDistance);
        M2DSliceComponentVectorsUpdate vectors = slice.GetVectorsUpdate();
        M2DSliceUtilities::SplitInPolylineVectorBlocks(*vectors, options);
    }

    _Sort(input, slice);

    // Fetched only after the last use of input: if the input stack is also an output, this call
    // empties the very slice that input points to.
    std::vector<M2DSlice*> targets = outputs();
    _SplitScanAreas(targets, slice, layerIndex);
    slice.Clear();
}

// Serves both the ordinary borders and a skin's own ones; the borders argument decides which
// settings apply. Operate has to create m_border_creator beforehand, as it is not tested here.
void Operator::_CreateBorders(M2DSlice& slice, M2DSliceAreaInfo const* info, MBorders const& borders,
                              std::int64_t layerIndex, std::int64_t z) const
{
    IBorderCreator::Context context;
    context.slice = &slice;
    context.areaInfo = info;
    context.borders = &borders;
    context.layerThickness = m_layer_thickness;
    context.layerIndex = layerIndex;
    context.z = z;
    m_border_creator->Operate(context);
}

// Without a sorter the vectors keep the order in which the steps above added them.
void Operator::_Sort(M2DSlice const* input, M2DSlice& output) const
{
    if (m_sorter)
        m_sorter->Operate(ISorter::Context{input, &output});
}
} // namespace M2DSliceStackPostProcess
