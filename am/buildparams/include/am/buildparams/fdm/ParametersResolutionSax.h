#pragma once
// Element handlers of the resolution branch of the FDM strategy format.

#include "am/buildparams/GenericSaxHandler.h"
#include "am/buildparams/SaxUnitHelper.h"
#include "am/buildparams/fdm/ParametersResolution.h"

namespace GenericBuildParametersFDM
{

/// "ResolutionZ", "WireWidthDefault", "BorderAccuracy".
class ParametersResolutionSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    /// The record is not owned and must outlive the handler.
    ParametersResolutionSax(ParametersResolution* target, GenericBuildParameters::Units units);

private:
    ParametersResolution* m_target;
};

/// "BorderReductionEnabled", "BorderReductionAccuracy", "OffsetAccuracy".
class ParametersBorderAccuracySax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersBorderAccuracySax(ParametersBorderAccuracy* target, GenericBuildParameters::Units units);

private:
    ParametersBorderAccuracy* m_target;
};

} // namespace GenericBuildParametersFDM
