#include "am/common/objects/ExternalProperties.h"

#include "am/common/properties/PersistentPropertiesSax.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

namespace TrevAM
{

DatabaseExternalPropertiesSax::DatabaseExternalPropertiesSax(DatabaseExternalProperties* store) : m_store(store)
{
}

DatabaseExternalPropertiesSax::~DatabaseExternalPropertiesSax() = default;

void DatabaseExternalPropertiesSax::_StartSet(std::string const& id)
{
    m_current = m_store->GetProperties(id, true);
    m_propertyReader = std::make_unique<PersistentPropertiesSax>(m_current, false);
}

bool DatabaseExternalPropertiesSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // The file's root element: its children come back here.
    if (reader.GetNumParentTags() == 0 || reader.GetParentTag(1).empty())
        return tag != "Properties";
    if (tag == "Properties")
    {
        std::string id;
        id = reader._GetAttribute("ID");
        // A "Properties" element without an id (yet) gets no set: its properties are passed over
        // until an "ID" child names it, and never land in the previous element's set.
        m_current = nullptr;
        m_propertyReader.reset();
        if (!id.empty())
            _StartSet(id);
        return true;
    }
    if (tag == "ID" && reader.GetParentTag(1) == "Properties")
    {
        std::string id;
        if (reader.ReadValue(id) && !id.empty())
            _StartSet(id);
        return true;
    }
    if (tag == "Property" && m_propertyReader != nullptr && reader.GetParentTag(1) == "Properties")
        return m_propertyReader->HandleTag(tag, reader);
    return false;
}

bool DatabaseExternalPropertiesSax::Write(MSAXWriter& writer) const
{
    for (auto const& [key, value] : m_store->GetDatabase().GetEntries())
    {
        auto const* entry = dynamic_cast<PersistentProperty<ExternalProperties> const*>(value.get());
        if (entry == nullptr)
            continue;
        MSAXTagWriter tag(writer, "Properties");
        writer.WriteAttribute("ID", key);
        if (!PersistentPropertiesSax(const_cast<ExternalProperties*>(&entry->GetValue()), true).Write(writer))
            return false;
    }
    return true;
}

bool DatabaseExternalPropertiesSaxValidityCheck::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Properties")
        m_found = true;
    // Only the root element is entered, so that its "Properties" children are seen.
    return tag != "Properties" && reader.GetParentTag(1).empty();
}

bool DatabaseExternalProperties::Save(std::string const& path) const
{
    try
    {
        TrevSAX::SAXWriter writer(nullptr);
        writer.SetProjectTag("ExternalPropertyFile");
        writer.SetProjectNamespaceName("");
        writer.SetProjectNamespaceValue("");
        writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
        if (!writer.OpenXMLBase64(path.c_str()))
            return false;
        if (!DatabaseExternalPropertiesSax(const_cast<DatabaseExternalProperties*>(this)).Write(writer))
        {
            writer.GetBase().Abandon();
            return false;
        }
        return writer.Close();
    }
    catch (TrevSDK::FileIO::MSAXError::MMissingReference const&)
    {
        return false;
    }
}

bool DatabaseExternalProperties::Load(std::string const& path)
{
    try
    {
        TrevSAX::SAXReader reader(nullptr);
        DatabaseExternalPropertiesSax root(this);
        reader.Parse(path.c_str(), &root);
        reader.InitHelpersAfterLoading();
        return true;
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        return false;
    }
}

bool DatabaseExternalProperties::IsValidPropertyFile(std::string const& path)
{
    try
    {
        TrevSAX::SAXReader reader(nullptr);
        DatabaseExternalPropertiesSaxValidityCheck root;
        reader.Parse(path.c_str(), &root);
        reader.InitHelpersAfterLoading();
        return root.IsValidFile();
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        return false;
    }
}

} // namespace TrevAM
