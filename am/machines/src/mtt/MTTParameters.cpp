/*
 * Supplies default values for the MTT parameter set, the complex profile and the slicer
 * configuration. Each SetDefaults resets only certain members, so none of them replaces building a
 * new object.
 */
#include "am/machines/mtt/MTTParameters.h"

void MTTParameters::SetDefaults()
{
    MTTParameters const defaults;
    // The members are copied singly so that m_name and m_id survive the reset.
    m_volume = defaults.m_volume;
    m_downfacing = defaults.m_downfacing;
    m_upfacing = defaults.m_upfacing;
    m_sliceThickness = defaults.m_sliceThickness;
    m_supportFileMask = defaults.m_supportFileMask;
    m_enabled = defaults.m_enabled;
}

MSAXMttSlicer::MTTComplexProfile::MTTComplexProfile()
{
    SetDefaults();
}

// Starts the base parts afresh and copies just the two profiles. SetDefaults is not called, so a
// copy keeps the support flags of its source.
MSAXMttSlicer::MTTComplexProfile::MTTComplexProfile(MTTComplexProfile const& other)
    : ISAXReference(), ISAXPersist(), m_partProfile(other.m_partProfile), m_supportProfile(other.m_supportProfile)
{
}

void MSAXMttSlicer::MTTComplexProfile::SetDefaults()
{
    m_supportProfile.m_downfacing.m_enabled = false;
    m_supportProfile.m_upfacing.m_enabled = false;
}

// The default profile name and the profile map stay as they are.
void MSAXMttSlicer::SetDefaults()
{
    m_sliceThickness = 0.1;
    m_sliceToSingleFile = true;
}
