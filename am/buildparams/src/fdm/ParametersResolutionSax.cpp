#include "am/buildparams/fdm/ParametersResolutionSax.h"

#include "StrategyItems.h"

namespace GenericBuildParametersFDM
{

using namespace StrategyItems;

ParametersResolutionSax::ParametersResolutionSax(ParametersResolution* target, Units units) : m_target(target)
{
    Distance(*this, "ResolutionZ", target->ResolutionZ, units);
    Distance(*this, "WireWidthDefault", target->WireWidthDefault, units);
    Group<ParametersBorderAccuracySax>(*this, "BorderAccuracy", &target->BorderAccuracy, units);
}

ParametersBorderAccuracySax::ParametersBorderAccuracySax(ParametersBorderAccuracy* target, Units units)
    : m_target(target)
{
    Flag(*this, "BorderReductionEnabled", target->BorderReductionEnabled);
    Distance(*this, "BorderReductionAccuracy", target->BorderReductionAccuracy, units);
    Distance(*this, "OffsetAccuracy", target->OffsetAccuracy, units);
}

} // namespace GenericBuildParametersFDM
