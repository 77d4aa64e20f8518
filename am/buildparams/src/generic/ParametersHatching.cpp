#include "am/buildparams/generic/ParametersHatching.h"

namespace GenericBuildParameters
{

ParametersHatchingSax::ParametersHatchingSax(ParametersHatching* parameters, Units units)
    : SaxUnitHelper(units), m_sax(parameters, SaxUnitHelper::GetConversionFactor(units))
{
}

} // namespace GenericBuildParameters
