#include "ProjectPlatformProperties.h"

#include "am/buildparams/fdm/TotalStrategySax.h"
#include "am/common/objects/Object.h"
#include "am/common/objects/SaxUtilities.h"
#include "am/common/properties/FileContent.h"
#include "am/common/properties/PersistentProperties.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"

#include <exception>
#include <vector>

namespace FDMProcessing::ProjectPlatform
{

namespace
{

using GenericBuildParameters::Units;
using GenericBuildParametersFDM::TotalStrategy;
using GenericBuildParametersFDM::TotalStrategySax;

/// The first file-content entry of `key`, deleted or not; null when there is none.
PersistentProperty<TrevAM::FileContent>* FindFileContent(PersistentProperties& properties, std::string const& key)
{
    auto const range = properties.GetEntries().equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (auto* typed = dynamic_cast<PersistentProperty<TrevAM::FileContent>*>(it->second.get()))
            return typed;
    return nullptr;
}

/// The reader offers the root element itself to the object it reads into: this one takes the root
/// ("FDMParameters") and hands its children to the strategy's handler.
class StrategyDocument : public ISAXPersist
{
public:
    explicit StrategyDocument(ISAXPersist* strategy) : m_strategy(strategy) {}

    bool HandleTag(std::string const& /*tag*/, MSAXReader& reader) override
    {
        if (!reader.GetParentTag(1).empty())
            return false; // only one root element
        reader.PushTagHandler(m_strategy);
        m_found = true;
        return true;
    }

    bool Found() const { return m_found; }

private:
    ISAXPersist* m_strategy;
    bool m_found = false;
};

} // namespace

PersistentProperties& PropertiesOf(TrevAM::Object& object)
{
    if (object.GetQRXProperties() == nullptr)
        object.InitQRXProperties();
    return *object.GetQRXProperties();
}

bool WriteStrategy(PersistentProperties& properties, std::string const& key, TotalStrategy const& strategy)
{
    TrevAM::FileContent* content = nullptr;
    if (auto* existing = FindFileContent(properties, key))
    {
        existing->SetDeleted(false);
        content = &existing->GetValue();
    }
    else
    {
        content = &properties._AddProperty<TrevAM::FileContent>(key, true);
    }
    try
    {
        content->CreateTempFile(true);
        TrevAM::SaxUtilities::WriteOptions options;
        options.projectTag = "FDMParameters";
        TotalStrategy copy = strategy;
        TotalStrategySax const handler(&copy, Units::Millimeter);
        return TrevAM::SaxUtilities::WriteFile(content->GetTempFile()->GetPath(), handler, options);
    }
    catch (std::exception const&)
    {
        return false; // no temporary folder, or the file system refused the write
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        return false;
    }
}

bool ReadStrategy(PersistentProperties const& properties, std::string const& key, TotalStrategy& strategy)
{
    // The first file-content entry of the key, as WriteStrategy chose it (entries of other types may come
    // first).
    std::vector<TrevAM::FileContent const*> contents;
    properties.GetProperties(key, contents);
    if (contents.empty())
        return true;
    TrevAM::FileContent const* content = contents.front();
    if (!content->GetTempFile())
        return false;
    TotalStrategy read = strategy;
    try
    {
        TotalStrategySax handler(&read, Units::Millimeter);
        StrategyDocument document(&handler);
        if (!TrevAM::SaxUtilities::ReadFile(content->GetTempFile()->GetPath(), document) || !document.Found())
            return false;
    }
    catch (std::exception const&)
    {
        return false; // a value the strategy refuses
    }
    strategy = read;
    return true;
}

std::int64_t GetInteger(PersistentProperties const* properties, std::string const& key, std::int64_t fallback)
{
    std::int64_t const* value = properties != nullptr ? properties->GetProperty<std::int64_t>(key) : nullptr;
    return value != nullptr ? *value : fallback;
}

std::string GetText(PersistentProperties const* properties, std::string const& key)
{
    std::string const* value = properties != nullptr ? properties->GetProperty<std::string>(key) : nullptr;
    return value != nullptr ? *value : std::string();
}

} // namespace FDMProcessing::ProjectPlatform
