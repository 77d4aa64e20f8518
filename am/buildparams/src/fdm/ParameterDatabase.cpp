#include "am/buildparams/fdm/ParameterDatabase.h"

#include "../RestoreOnFailure.h"

#include "am/buildparams/Documents.h"
#include "am/buildparams/fdm/ParameterDatabaseSax.h"

#include <exception>

namespace GenericBuildParametersFDM
{

namespace
{

// One section of a composed strategy: the named profile's values, else the built-in defaults.
template <class T>
bool ComposeSection(GenericBuildParameters::NamedProfiles<T> const& profiles, std::string const& name, T& out)
{
    if (GenericBuildParameters::NamedProfile<T> const* profile = profiles.GetProfile(name))
    {
        out = static_cast<T const&>(*profile);
        return true;
    }
    out = T();
    return false;
}

} // namespace

bool ParameterDatabase::operator==(ParameterDatabase const& other) const
{
    return FileRootName == other.FileRootName && General == other.General &&
           ProcessAndMaterial == other.ProcessAndMaterial && Resolution == other.Resolution &&
           ToolpathPart == other.ToolpathPart && SupportAndRaft == other.SupportAndRaft;
}

bool ParameterDatabase::ComposeTotalBuildProfile(TotalStrategyNamed const& names, TotalStrategy& out) const
{
    out.General.GCode = General.GCode;
    bool found = ComposeSection(ProcessAndMaterial, names.ProcessAndMaterialName, out.ProcessAndMaterial);
    found = ComposeSection(Resolution, names.ResolutionName, out.Resolution) && found;
    found = ComposeSection(ToolpathPart, names.ToolpathPartName, out.ToolpathPart) && found;
    found = ComposeSection(SupportAndRaft, names.SupportAndRaftName, out.SupportAndRaft) && found;
    return found;
}

bool ParameterDatabase::Save(std::string const& path, bool archive)
{
    return GenericBuildParameters::SaveDocument(path, archive, FileRootName,
                                                [this] { return _CreateSaxHandler(false); });
}

bool ParameterDatabase::Load(std::string const& path)
{
    // The document is read into this database (through its own, possibly overridden, handler and
    // reset); what it held is kept aside and put back unless the whole file was read.
    return GenericBuildParameters::RestoreOnFailure(*this, [this, &path] {
        return GenericBuildParameters::LoadDocument(path, FileRootName, [this] {
            ISAXPersist* handler = _CreateSaxHandler(true);
            _Reset();
            return handler;
        });
    });
}

ISAXPersist* ParameterDatabase::_CreateSaxHandler(bool forLoading)
{
    (void)forLoading;
    return new ParameterDatabaseSax(this, GenericBuildParameters::Units::Millimeter, nullptr);
}

void ParameterDatabase::_Reset()
{
    General = ParametersGeneral();
    ProcessAndMaterial.GetProfiles().clear();
    Resolution.GetProfiles().clear();
    ToolpathPart.GetProfiles().clear();
    SupportAndRaft.GetProfiles().clear();
}

} // namespace GenericBuildParametersFDM
