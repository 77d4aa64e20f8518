/*
 * Wraps the shared 2D offset and layer calls so that callers state a direction and a positive
 * distance instead of a signed one.
 */
#include "M2DSliceSupportVolumeShared.h"

#include "common/shared/MInternalUnits.h"

#include <cmath>

namespace SupportVolumeDetail
{
M2DSliceUtilities::M2dOffsetParameters Rounded()
{
    return M2DSliceUtilities::GetDefaultOffsetParametersRounded();
}

M2DSliceUtilities::M2dOffsetParameters RoundedFine()
{
    M2DSliceUtilities::M2dOffsetParameters p = M2DSliceUtilities::GetDefaultOffsetParametersRounded();
    // Computed on each call from the current unit scale: 10000 units per mm give 10. Rounding
    // keeps a product just below a whole number from losing a unit.
    p.roundingLength = std::llround(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * 0.001);
    return p;
}

M2DSliceUtilities::M2dOffsetParameters Sharp()
{
    return M2DSliceUtilities::GetDefaultOffsetParametersUnRounded();
}

void Grow(M2DSliceContourLayer const& in, M2DSliceContourLayer& out, std::int64_t d,
          M2DSliceUtilities::M2dOffsetParameters const& p)
{
    // Offset2D shrinks for a positive distance, so growing negates d.
    M2DSliceUtilities::Offset2D(in, out, long(-d), &p);
}

void Shrink(M2DSliceContourLayer const& in, M2DSliceContourLayer& out, std::int64_t d,
            M2DSliceUtilities::M2dOffsetParameters const& p)
{
    M2DSliceUtilities::Offset2D(in, out, long(d), &p);
}

void CopyLayer(M2DSliceContourLayer const& from, M2DSliceContourLayer& to)
{
    // Without this test, Clear would empty the source before it is copied.
    if (&from == &to)
        return;
    to.Clear();
    to.Add(from);
}
} // namespace SupportVolumeDetail
