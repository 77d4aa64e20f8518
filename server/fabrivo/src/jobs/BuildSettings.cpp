#include "server/fabrivo/jobs/BuildSettings.h"

#include "am/buildparams/fabrivo/TotalBuildProfile.h"

namespace Fabrivo::Server
{

void BuildSettings::Select(std::string const& key, std::string const& value)
{
    namespace P = FabrivoBuildParameters::Properties;
    if (key == P::ProfileSlice) {
        slicingProfile = value;
    } else if (key == P::ProfileSupport) {
        supportProfile = value;
    } else if (key == P::ProfileStrategy) {
        strategyProfile = value;
    } else if (key == P::ProfileMaterial) {
        nozzle1Material = value;
        nozzle2Material = value;
    }
}

} // namespace Fabrivo::Server
