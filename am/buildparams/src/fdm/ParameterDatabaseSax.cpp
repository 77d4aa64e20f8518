#include "am/buildparams/fdm/ParameterDatabaseSax.h"

#include "StrategyItems.h"

#include "am/buildparams/NamedProfiles.h"
#include "am/buildparams/fdm/ParameterDatabase.h"
#include "am/buildparams/fdm/ParametersGCodeSax.h"
#include "am/buildparams/fdm/ParametersProcessAndMaterialSax.h"
#include "am/buildparams/fdm/ParametersResolutionSax.h"
#include "am/buildparams/fdm/ParametersSupportAndRaftSax.h"
#include "am/buildparams/fdm/ParametersToolpathPartSax.h"

namespace GenericBuildParametersFDM
{

using namespace StrategyItems;

namespace
{

// A named-profile group without a fresh handler for a repeat: a second element of the group is
// skipped, since its handler would empty the collection while the profile handlers of the first
// one still wait for the end of parsing.
template <class TSax, class T>
void Profiles(GenericSaxHandler& handler, char const* name,
              GenericBuildParameters::NamedProfiles<T>& profiles, Units units)
{
    handler.PushHandler(new GenericBuildParameters::SingleItemHandlerFromSaxPersist(
        name, new GenericBuildParameters::NamedProfilesSax<T, TSax>(&profiles, units), nullptr));
}

} // namespace

ParameterDatabaseSax::ParameterDatabaseSax(ParameterDatabase* database, Units units,
                                           ParameterDatabase const* reference)
    : m_target(database), m_reference(reference)
{
    Group<ParametersGeneralSax>(*this, "GeneralFDM", &database->GetGeneral(), units);
    Profiles<ParametersProcessAndMaterialSax>(*this, "ProcessAndMaterial", database->GetProcessAndMaterial(),
                                              units);
    Profiles<ParametersResolutionSax>(*this, "Resolution", database->GetResolution(), units);
    Profiles<ParametersToolpathPartSax>(*this, "ToolpathPart", database->GetToolpathPart(), units);
    Profiles<ParametersSupportAndRaftSax>(*this, "SupportRaft", database->GetSupportAndRaft(), units);
}

} // namespace GenericBuildParametersFDM
