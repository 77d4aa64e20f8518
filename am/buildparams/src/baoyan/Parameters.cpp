/*
 * Gives the roof supports their default distance and defines equality for the output and support
 * parameter groups.
 */
#include "am/buildparams/baoyan/Parameters.h"

#include "../generic/SaxValues.h"

namespace BaoyanBuildParameters
{

ParametersPlatform::SupportParameters::RoofParameters::RoofParameters()
    : Distance(GenericBuildParameters::SaxValues::DefaultLength(0.25))
{
}

bool ParametersPlatform::OutputParameters::operator==(OutputParameters const& other) const
{
    return EnableFileCompression == other.EnableFileCompression && EnableTrevQRX == other.EnableTrevQRX &&
           TrevQRXPerPart == other.TrevQRXPerPart;
}

bool ParametersPlatform::SupportParameters::operator==(SupportParameters const& other) const
{
    // Numbers are compared with exact ==, without a tolerance, so two sets that differ in the last
    // digit of an angle or distance are unequal.
    return SupportsEnabled == other.SupportsEnabled && PlatformHeight == other.PlatformHeight &&
           DraftAngle == other.DraftAngle && AngleThreshold == other.AngleThreshold &&
           SupportLineDistance == other.SupportLineDistance && Offset == other.Offset;
}

} // namespace BaoyanBuildParameters
