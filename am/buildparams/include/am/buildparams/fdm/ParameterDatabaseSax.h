#pragma once
// The root element handler of the generic FDM database document: "GeneralFDM", then the named-profile
// groups "ProcessAndMaterial", "Resolution", "ToolpathPart" and "SupportRaft", each a "Default"
// element followed by one "Profile" element per named profile.

#include "am/buildparams/GenericSaxHandler.h"
#include "am/buildparams/SaxUnitHelper.h"

namespace GenericBuildParametersFDM
{

class ParameterDatabase;

class ParameterDatabaseSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    /// The database is not owned and must outlive the handler. `reference` is kept and never read.
    /// A named-profile group repeated within the document is skipped: reading it again would drop
    /// the profiles the first one gave while their handlers are still pending.
    ParameterDatabaseSax(ParameterDatabase* database, GenericBuildParameters::Units units,
                         ParameterDatabase const* reference);

private:
    ParameterDatabase* m_target;
    ParameterDatabase const* m_reference;
};

} // namespace GenericBuildParametersFDM
