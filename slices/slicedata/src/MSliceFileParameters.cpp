/*
 * Fills in default distances for slice files, derived from 0.3 and the unit scale in force at run
 * time.
 */
#include "slices/slicedata/MSliceFileParameters.h"

#include "common/shared/MInternalUnits.h"
#include "common/shared/MUnit.h"

namespace
{
std::int64_t ThreeTenthsMm() { return static_cast<std::int64_t>(0.3 * static_cast<double>(MUnit::GetIE())); }
} // namespace

MSliceFileParameters::MSliceFileParameters()
{
    double const unitsPerMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    // The cast truncates to whole units, and the offsets are half the distance: 1000 units per mm
    // give a distance of 300 and an offset of 150.
    m_hatchDistanceX = static_cast<std::int64_t>(0.3 * unitsPerMm);
    m_hatchDistanceY = static_cast<std::int64_t>(0.3 * unitsPerMm);
    m_hatchOffsetX = m_hatchDistanceX / 2;
    m_hatchOffsetY = m_hatchDistanceY / 2;
}

void M2DSliceIOParameters::SetDefaults()
{
    m_writeContours = true;
    m_spacingX = ThreeTenthsMm();
    m_spacingY = ThreeTenthsMm();
}

void M2DSliceIO_SLI_3DS_Parameters::SetDefaults()
{
    m_lengthX = ThreeTenthsMm();
    m_lengthY = ThreeTenthsMm();
}
