// Constructors of the strategy records whose defaults are lengths: they ask
// the process-wide internal unit each time they run, so a record made after
// the unit changes carries the new scale.

#include "DefaultDistance.h"

#include "am/buildparams/fdm/ParametersMaterial.h"
#include "am/buildparams/fdm/ParametersProcess.h"
#include "am/buildparams/fdm/ParametersResolution.h"
#include "am/buildparams/fdm/ParametersSupportAndRaft.h"

namespace GenericBuildParametersFDM
{

ParametersMaterial::Hopping::Hopping() : Treshold(DefaultDistance(10.0)), Value(DefaultDistance(0.5)) {}

ParametersMaterial::Retraction::Retraction()
    : Treshold(DefaultDistance(10.0)), Value(DefaultDistance(2.0)), PrimeValue(DefaultDistance(2.0))
{
}

// The nozzle diameter is held in internal units like every other length the
// converter stores, so its default is 0.2 mm in those units.
ParametersMaterial::Nozzle::Nozzle() : DiameterNozzle(static_cast<double>(DefaultDistance(0.2))) {}

ParametersProcess::AuxiliaryStructure::AuxiliaryStructure() : Size(DefaultDistance(20.0)) {}

ParametersBorderAccuracy::ParametersBorderAccuracy()
    : BorderReductionAccuracy(DefaultDistance(0.1)), OffsetAccuracy(DefaultDistance(0.1))
{
}

ParametersResolution::ParametersResolution()
    : ResolutionZ(DefaultDistance(0.2)), WireWidthDefault(DefaultDistance(0.4))
{
}

ParametersSupportAndRaft::Support::Roof::Roof()
    : Gap(DefaultDistance(0.2)), LineDistance(DefaultDistance(0.5))
{
}

ParametersSupportAndRaft::Support::Support()
    : DistanceToPart(DefaultDistance(1.0)), XYExtension(DefaultDistance(1.0)),
      LineDistance(DefaultDistance(4.0))
{
}

ParametersSupportAndRaft::Raft::Instance::Instance()
    : Extension(DefaultDistance(1.0)), Thickness(DefaultDistance(0.2)), LineDistance(DefaultDistance(4.0))
{
}

ParametersSupportAndRaft::Skirt::Skirt() : Extension(DefaultDistance(3.0)) {}

std::string ParametersSupportAndRaft::ToString(EAdhesionStrategy strategy)
{
    switch (strategy)
    {
    case EAdhesionStrategy::Raft:
        return "Raft";
    case EAdhesionStrategy::Brim:
        return "Brim";
    default:
        return "None";
    }
}

} // namespace GenericBuildParametersFDM
