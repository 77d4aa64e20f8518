#include "am/common/objects/ExternalProperties.h"

#include "am/common/objects/IDCard.h"
#include "am/common/objects/Object.h"
#include "am/common/properties/PersistentPropertiesSax.h"
#include "am/common/properties/PersistentPropertiesUndo.h"
#include "am/common/properties/PersistentPropertyCreator.h"
#include "fileio/sax/MSAXReader.h"

#include <stdexcept>

template <> std::string GetTypeOfProperty<TrevAM::ExternalProperties>(TrevAM::ExternalProperties const&)
{
    return "ExternalProperties";
}

template <> std::string GetTypeOfProperty<TrevAM::SubProperties>(TrevAM::SubProperties const&)
{
    return "SubProperties";
}

bool WriteValueOfProperty(TrevAM::ExternalProperties const& value, MSAXWriter& writer)
{
    PersistentPropertiesSax(const_cast<TrevAM::ExternalProperties*>(&value), true).Write(writer);
    return true;
}

bool HandleValueOfProperty(TrevAM::ExternalProperties& value, MSAXReader& reader)
{
    reader.PushTagHandlerHelper(new PersistentPropertiesSax(&value, false));
    return true;
}

bool WriteValueOfProperty(TrevAM::ExternalProperties const& value, MFile& file)
{
    return PersistentPropertiesUndoWrite(&value, file).Write();
}

bool ReadValueOfProperty(TrevAM::ExternalProperties& value, MFile& file)
{
    value.Clear();
    return PersistentPropertiesUndoRead(&value, file).Read();
}

namespace TrevAM
{
namespace
{

// One creator for both type names.
class PersistentPropertySaxHandlerExternalProperties : public IPersistentPropertyCreator
{
public:
    IPersistentProperty* CreateProperty(std::string const& type) const override
    {
        if (type == "ExternalProperties")
            return new PersistentProperty<ExternalProperties>();
        if (type == "SubProperties")
            return new PersistentProperty<SubProperties>();
        return nullptr;
    }
};

PersistentPropertySaxHandlerExternalProperties const g_externalPropertiesCreator;

template <class Guid> bool ParseGuid(std::string const& text, Guid& guid)
{
    try
    {
        guid.SetString(text);
        return true;
    }
    catch (std::runtime_error const&)
    {
        return false;
    }
}

// The objects whose revision, then whose global id, is `id`, in that order.
std::vector<Object*> ObjectsNamedBy(std::string const& id)
{
    std::vector<Object*> objects;
    MStlRevisionSystem::MRevGuid revision;
    if (ParseGuid(id, revision))
        GetObjectsWithRevision(revision, objects);
    MStlRevisionSystem::MGlobalGuid global;
    if (ParseGuid(id, global))
        GetObjectsWithGlobalID(global, objects);
    return objects;
}

} // namespace

void ExternalProperties::UpdateObject(bool overwrite) const
{
    for (Object* object : ObjectsNamedBy(m_id))
        object->SetExternalProperties(*this, overwrite);
}

void ExternalProperties::UpdateWithObjectProperties(bool overwrite)
{
    for (Object* object : ObjectsNamedBy(m_id))
        object->GetExternalProperties(*this, overwrite);
}

SubProperties* ExternalProperties::GetSubProperties(std::string const& name, bool create)
{
    return TrevAM::GetSubProperties(*this, name, create);
}

SubProperties const* ExternalProperties::GetSubProperties(std::string const& name) const
{
    return TrevAM::GetSubProperties(static_cast<PersistentProperties const&>(*this), name);
}

SubProperties* GetSubProperties(PersistentProperties& set, std::string const& name, bool create)
{
    if (auto* entry = dynamic_cast<PersistentProperty<SubProperties>*>(set._GetFirstProperty(name)))
    {
        if (!create && entry->IsDeleted())
            return nullptr;
        entry->SetDeleted(false);
        return &entry->GetValue();
    }
    if (!create)
        return nullptr;
    return &set._AddProperty<SubProperties>(name, true);
}

SubProperties const* GetSubProperties(PersistentProperties const& set, std::string const& name)
{
    return set.GetProperty<SubProperties>(name);
}

void RemoveSubProperties(PersistentProperties& set, std::string const& name)
{
    set.RemoveProperty(name, false);
}

void RegisterPropertyCreators()
{
}

ExternalProperties* DatabaseExternalProperties::GetProperties(std::string const& id, bool create)
{
    auto* entry = dynamic_cast<PersistentProperty<ExternalProperties>*>(m_database._GetFirstProperty(id));
    if (entry != nullptr && !entry->IsDeleted())
        return &entry->GetValue();
    if (!create)
        return nullptr;
    if (entry != nullptr)
    {
        entry->SetDeleted(false);
        entry->GetValue().SetID(id);
        return &entry->GetValue();
    }
    ExternalProperties& added = m_database._AddProperty<ExternalProperties>(id, true);
    added.SetID(id);
    return &added;
}

ExternalProperties const* DatabaseExternalProperties::GetProperties(std::string const& id) const
{
    return m_database.GetProperty<ExternalProperties>(id);
}

bool DatabaseExternalProperties::HasProperties(std::string const& id) const
{
    return GetProperties(id) != nullptr;
}

void DatabaseExternalProperties::GetAllProperties(std::vector<std::string>& ids) const
{
    for (auto const& [key, value] : m_database.GetEntries())
        if (dynamic_cast<PersistentProperty<ExternalProperties> const*>(value.get()) != nullptr)
            ids.push_back(key);
}

void DatabaseExternalProperties::UpdateObjects(bool overwrite) const
{
    for (auto const& [key, value] : m_database.GetEntries())
        if (auto const* entry = dynamic_cast<PersistentProperty<ExternalProperties> const*>(value.get()))
            entry->GetValue().UpdateObject(overwrite);
}

void DatabaseExternalProperties::UpdateWithObjectProperties(bool overwrite)
{
    for (auto const& [key, value] : m_database.GetEntries())
        if (auto* entry = dynamic_cast<PersistentProperty<ExternalProperties>*>(value.get()))
            entry->GetValue().UpdateWithObjectProperties(overwrite);
}

} // namespace TrevAM
