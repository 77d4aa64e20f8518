#include "am/qrxfileio/BuildTicket.h"

#include "am/common/objects/PropertyNames.h"
#include "am/common/objects/SaxUtilities.h"
#include "am/common/properties/PersistentProperty.h"
#include "common/shared/MUnit.h"

#include <cmath>
#include <memory>

namespace TrevAM
{
namespace
{

std::string const kVolumeId = "BuildVolume";

double DefaultExtent()
{
    return std::round(MUnit::_ConvertMmToStlUnits(250.0));
}

void ReadValue(PersistentProperties const* set, std::string const& key, double& value)
{
    if (double const* stored = set ? set->GetProperty<double>(key) : nullptr)
        value = *stored;
}

} // namespace

BuildTicket::BuildVolume::BuildVolume() : dimx(DefaultExtent()), dimy(dimx), dimz(dimx) {}

BuildTicket::BuildTicket()
{
    _GetVolumeSet();
}

ExternalProperties& BuildTicket::_GetVolumeSet()
{
    return *m_store.GetProperties(kVolumeId, true);
}

BuildTicket::BuildVolume BuildTicket::GetBuildVolume() const
{
    BuildVolume volume;
    ExternalProperties const* set = m_store.GetProperties(kVolumeId);
    ReadValue(set, "posx", volume.posx);
    ReadValue(set, "posy", volume.posy);
    ReadValue(set, "posz", volume.posz);
    ReadValue(set, "dimx", volume.dimx);
    ReadValue(set, "dimy", volume.dimy);
    ReadValue(set, "dimz", volume.dimz);
    return volume;
}

void BuildTicket::SetBuildVolume(BuildVolume const& volume)
{
    ExternalProperties& set = _GetVolumeSet();
    set.SetProperty<double>("posx", volume.posx);
    set.SetProperty<double>("posy", volume.posy);
    set.SetProperty<double>("posz", volume.posz);
    set.SetProperty<double>("dimx", volume.dimx);
    set.SetProperty<double>("dimy", volume.dimy);
    set.SetProperty<double>("dimz", volume.dimz);
}

void BuildTicket::CleanUp()
{
    std::shared_ptr<IPersistentPropertyFilter> filter = std::make_shared<BuildTicketPropertyFilter>();
    for (auto const& [id, entry] : m_store.GetDatabase().GetEntries())
        if (auto* set = dynamic_cast<PersistentProperty<ExternalProperties>*>(entry.get()))
            PersistentPropertyFilter::FilterProperties(set->GetValue(), filter);
}

bool BuildTicketPropertyFilter::Matches(std::string const& name, IPersistentProperty const&)
{
    return name != PropertyNames::ObjectType;
}

bool SaveBuildTicket(std::string const& path, BuildTicket const& ticket)
{
    SaxUtilities::WriteOptions options;
    options.plainXML = true;
    options.projectTag = "TrevalisBuildTicket";
    options.namespaceName = "Trev";
    options.namespaceValue = "urn:Trevalis";
    // The persister only reads the store while writing.
    DatabaseExternalPropertiesSax persister(const_cast<DatabaseExternalProperties*>(&ticket.GetStore()));
    return SaxUtilities::WriteFile(path, persister, options);
}

bool LoadBuildTicket(std::string const& path, BuildTicket& ticket)
{
    DatabaseExternalPropertiesSax persister(&ticket.GetStore());
    return SaxUtilities::ReadFile(path, persister);
}

} // namespace TrevAM
