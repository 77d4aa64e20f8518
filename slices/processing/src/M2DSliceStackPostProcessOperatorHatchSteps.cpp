// The hatching steps of a post-processed layer: area hatching, additional volume, skins and the split
// into scan areas. Until the hatching is in place they leave the layer as the borders made it, and the
// finished layer goes whole into the first output.

#include "slices/processing/M2DSliceStackPostProcessOperator.h"

namespace M2DSliceStackPostProcess
{
void Operator::_FillAreaToHatch(M2DSlice const*, M2DSliceAreaInfo const*, std::int64_t, M2DSlice&,
                                M2DSliceContourLayer const&) const
{
    // TODO(issue 35): area hatching with cores, patterns and offset rings.
}

void Operator::_CalculateAdditionalVolumeOnCore(std::int64_t, M2DSlice&) const
{
    // TODO(issue 35): additional volume on the 3D cores.
}

void Operator::_CalculateSkin(M2DSliceAreaInfo const*, M2DSlice&, std::int64_t, MSkinfills::MSingle const&, bool) const
{
    // TODO(issue 35): down- and up-skin hatching.
}

void Operator::_SplitScanAreas(std::vector<M2DSlice*>& outputs, M2DSlice& slice, std::int64_t) const
{
    // TODO(issue 35): the split into scan areas; without one the layer moves into the first output.
    if (!outputs.empty() && outputs.front() != nullptr)
        outputs.front()->Add(slice, true);
}
} // namespace M2DSliceStackPostProcess
