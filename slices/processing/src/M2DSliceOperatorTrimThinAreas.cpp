/*
 * Cuts out of a border the pieces that an island evaluation classes as Other. Operate offsets the
 * border into a second layer, hands both to the evaluation, gathers the matching island contours,
 * offsets these by a fixed amount and subtracts them from the border in place. RemoveThinAreas
 * runs the same steps for one layer and passes the result on.
 */
#include "slices/processing/M2DSliceOperatorTrimThinAreas.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/processing/M2DSliceOperatorIslandEvaluate.h"

#include "common/shared/MInternalUnits.h"

#include <cmath>

bool M2DSliceOperatorTrimThinAreas::Operate()
{
    // The border is required; the Part's callers always give one, so a missing one only refuses.
    if (m_border == nullptr)
        return false;
    M2DSliceUtilities::M2dOffsetParameters parameters = M2DSliceUtilities::GetDefaultOffsetParametersRounded();
    parameters.thickness.value = static_cast<std::int64_t>(
        std::round(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * 0.001));
    parameters.roundingLength = 100;
    M2DSliceContourLayer offset;
    M2DSliceUtilities::Offset2D(*m_border, offset, long(m_offset), &parameters);

    // Both borders and the parameters go in before Operate, and the islands are fetched only after
    // it.
    M2DSliceOperatorIslandEvaluate islands;
    islands.SetBorderOriginal(*m_border);
    islands.SetBorderOffset(offset);
    islands.SetParameters(long(m_offset), 0.0);
    islands.Operate();
    M2DSliceOperatorIslandEvaluate::IsLands found;
    islands.GetIslands(found);

    M2DSliceContourLayer lost;
    for (M2DSliceOperatorIslandEvaluate::IsLand const& island : found)
        if (island.status == M2DSliceOperatorIslandEvaluate::Other)
            *lost.AddNewContour() = island.contour;
    // With nothing gathered the border stays exactly as it came, and the call still succeeds.
    if (lost.GetFirstContour() == nullptr)
        return true;
    M2DSliceUtilities::Offset2D(lost, -100, &parameters);
    M2DSliceUtilities::BooleanSubtract(*m_border, lost, *m_border);
    return true;
}

bool M2DSliceUtilities::RemoveThinAreas(M2DSliceContourLayer& layer, long offset)
{
    M2DSliceOperatorTrimThinAreas trim;
    trim.SetBorder(&layer);
    trim.SetOffset(offset);
    return trim.Operate();
}
