#include "am/buildparams/fdm/TotalStrategySax.h"

#include "StrategyItems.h"

#include "am/buildparams/fdm/ParametersGCodeSax.h"
#include "am/buildparams/fdm/ParametersProcessAndMaterialSax.h"
#include "am/buildparams/fdm/ParametersResolutionSax.h"
#include "am/buildparams/fdm/ParametersSupportAndRaftSax.h"
#include "am/buildparams/fdm/ParametersToolpathPartSax.h"

namespace GenericBuildParametersFDM
{

using namespace StrategyItems;

TotalStrategySax::TotalStrategySax(TotalStrategy* strategy, Units units) : m_target(strategy)
{
    Group<ParametersGeneralSax>(*this, "GeneralFDM", &strategy->General, units);
    Group<ParametersProcessAndMaterialSax>(*this, "ProcessAndMaterial", &strategy->ProcessAndMaterial, units);
    Group<ParametersResolutionSax>(*this, "Resolution", &strategy->Resolution, units);
    Group<ParametersToolpathPartSax>(*this, "ToolpathPart", &strategy->ToolpathPart, units);
    Group<ParametersSupportAndRaftSax>(*this, "SupportRaft", &strategy->SupportAndRaft, units);
}

} // namespace GenericBuildParametersFDM
