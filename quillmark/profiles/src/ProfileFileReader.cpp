#include "quillmark/profiles/ProfileFile.h"

#include "app/frameworkqt/PlatformServices.h"
#include "common/logging/Logging.h"
#include "fileio/sax/MSAXError.h"
#include "server/xml/IParser.h"
#include "server/xml/XMLParsing.h"

namespace ProfileParameters
{
namespace
{

using TrevSDK::FileIO::MSAXError::MParse;

bool IsTrueText(std::string const& text)
{
    return text == "true" || text == "true " || text == "True" || text == "True ";
}

std::string ReadAttribute(IParser& parser, char const* name)
{
    std::string value;
    parser.ReadAttribute(name, value);
    return value;
}

// Unknown elements, kept with their text at any depth up to the cap.
class RawHandler : public ITagHandler
{
public:
    RawHandler(RawXml& raw, int depth) : m_raw(raw), m_depth(depth) {}

    bool HandleTag(IParser& parser, std::string const& name) override
    {
        if (m_depth >= kMaxRawXmlDepth)
            throw MParse();
        std::string text;
        parser.ReadValue(text);
        m_raw.m_children.push_back(std::make_unique<RawXml>(name, std::move(text)));
        std::unique_ptr<ITagHandler> child =
            std::make_unique<RawHandler>(*m_raw.m_children.back(), m_depth + 1);
        parser.PushTagHandler(child);
        return true;
    }

private:
    RawXml& m_raw;
    int m_depth;
};

std::unique_ptr<Leaf> ReadLeaf(MetaParameters::Leaf const& meta, IValidatable& parent, IParser& parser)
{
    auto leaf = std::make_unique<Leaf>(meta, parent);
    if (meta.m_attributes.visible)
    {
        parser.ReadValue(leaf->m_value);
        if (meta.m_type == MetaParameters::LeafType::Bool && IsTrueText(leaf->m_value))
            leaf->m_value = "True";
    }
    else
    {
        // A hidden parameter always holds its default, whatever the file says.
        leaf->m_value = meta.m_defaultValue;
    }
    leaf->InitValidity();
    return leaf;
}

bool EntryReader(Composite& bound, IParser& parser, std::string const& tag);

// Entries in the described order: the first read one of each name, a default
// one for a name the file lacked; later ones of the same name are dropped.
void Complete(Composite& composite)
{
    std::vector<std::unique_ptr<IEntry>> read = std::move(composite.m_entries);
    composite.m_entries.clear();
    for (auto const& described : composite.GetMeta().m_entries)
    {
        std::unique_ptr<IEntry> taken;
        for (auto& entry : read)
            if (entry && entry->GetName() == described->m_name)
            {
                taken = std::move(entry);
                break;
            }
        if (!taken)
            taken = CreateDefaultEntry(described.get(), composite);
        if (taken)
            composite.m_entries.push_back(std::move(taken));
    }
}

void PushEntryReader(IParser& parser, Composite& composite, bool complete)
{
    if (complete)
        parser.PushTagHandlerLambdaDataDone(composite, EntryReader, Complete);
    else
        parser.PushTagHandlerLambdaData(composite, EntryReader);
}

bool ListReader(List& list, IParser& parser, std::string const&)
{
    auto const& meta = list.GetMeta();
    if (meta.m_leafTemplate)
    {
        list.m_items.push_back(ReadLeaf(*meta.m_leafTemplate, list, parser));
    }
    else if (meta.m_compositeTemplate)
    {
        auto composite = std::make_unique<Composite>(*meta.m_compositeTemplate, &list);
        PushEntryReader(parser, *composite, true);
        list.m_items.push_back(std::move(composite));
    }
    return true;
}

bool EntryReader(Composite& bound, IParser& parser, std::string const& tag)
{
    MetaParameters::IEntry const* described = bound.GetMeta()._GetElement(tag);
    if (auto const* leafMeta = dynamic_cast<MetaParameters::Leaf const*>(described))
    {
        bound.m_entries.push_back(ReadLeaf(*leafMeta, bound, parser));
    }
    else if (auto const* listMeta = dynamic_cast<MetaParameters::List const*>(described))
    {
        auto list = std::make_unique<List>(*listMeta, &bound);
        parser.PushTagHandlerLambdaData(*list, ListReader);
        bound.m_entries.push_back(std::move(list));
    }
    else if (auto const* compositeMeta = dynamic_cast<MetaParameters::Composite const*>(described))
    {
        auto composite = std::make_unique<Composite>(*compositeMeta, &bound);
        PushEntryReader(parser, *composite, true);
        bound.m_entries.push_back(std::move(composite));
    }
    else
    {
        std::string text;
        parser.ReadValue(text);
        bound.m_raw.push_back(std::make_unique<RawXml>(tag, std::move(text)));
        std::unique_ptr<ITagHandler> raw = std::make_unique<RawHandler>(*bound.m_raw.back(), 1);
        parser.PushTagHandler(raw);
    }
    return true;
}

bool ProfileReader(Group& group, IParser& parser, std::string const& tag)
{
    MetaParameters::Profile const& meta = group.GetMeta().m_profile;
    Profile* profile = nullptr;
    if (tag == "Default")
    {
        group.m_default = std::make_unique<Profile>(meta, &group, "<Default>", false, true);
        profile = group.m_default.get();
    }
    else if (parser.HasAttribute("Name"))
    {
        std::string const canBeDeleted = ReadAttribute(parser, "CanBeDeleted");
        group.m_profiles.push_back(std::make_unique<Profile>(
            meta, &group, ReadAttribute(parser, "Name"), IsTrueText(ReadAttribute(parser, "ReadOnly")),
            canBeDeleted.empty() || IsTrueText(canBeDeleted)));
        profile = group.m_profiles.back().get();
    }
    else
    {
        return false; // skipped with everything inside it
    }
    PushEntryReader(parser, *profile, true);
    return true;
}

struct FileReading
{
    MetaParameters::Database const& meta;
    Database& database;
};

bool DatabaseHandler(FileReading& reading, IParser& parser, std::string const& tag)
{
    if (tag == "Trev:FabrivoBuildParameterFile" || tag == "FabrivoBuildParameterFile")
    {
        reading.database.m_version = VersionInfo(ReadAttribute(parser, "Version"));
        return true;
    }
    MetaParameters::Group const* groupMeta = reading.meta._GetGroup(tag);
    if (!groupMeta)
        return true;
    reading.database.m_groups.push_back(std::make_unique<Group>(*groupMeta, reading.database));
    Group& group = *reading.database.m_groups.back();
    if (groupMeta->m_singleProfile)
    {
        // The machine settings keep the file's order and count of entries.
        group.m_default = std::make_unique<Profile>(groupMeta->m_profile, &group, std::string(), false, true);
        PushEntryReader(parser, *group.m_default, false);
    }
    else
    {
        parser.PushTagHandlerLambdaData(group, ProfileReader);
    }
    return true;
}

std::string SetAside(std::string const& path)
{
    for (int n = 1; n < 1000; ++n)
    {
        std::string const target = path + ".bad" + (n == 1 ? std::string() : "." + std::to_string(n));
        if (PlatformServices::FileExists(target))
            continue;
        if (PlatformServices::CopyFile(target, path, false))
            return target;
        return std::string();
    }
    return std::string();
}

} // namespace

// Reads through `parse`, which runs the XML layer over a root handler.
template <class Parse>
std::unique_ptr<Database> ReadDatabase(MetaParameters::Database const& meta, Parse parse)
{
    auto database = std::make_unique<Database>(meta);
    {
        FileReading reading{meta, *database};
        std::unique_ptr<ITagHandler> root =
            std::make_unique<TagHandlerLambdaData<FileReading>>(reading, DatabaseHandler);
        if (!parse(root))
            return nullptr;
    }
    for (auto& group : database->m_groups)
        if (!group->m_default)
            group->m_default = group->CreateDefaultProfile();
    return database;
}

std::unique_ptr<Database> ParseDatabase(MetaParameters::Database const& meta,
                                        std::vector<unsigned char> const& bytes)
{
    return ReadDatabase(meta,
                        [&bytes](std::unique_ptr<ITagHandler>& root) { return ParseXMLData(bytes, root); });
}

std::unique_ptr<Database> TryParseDatabaseFile(MetaParameters::Database const& meta, std::string const& path)
{
    try
    {
        // Streamed from the file, so a large file is never held whole beside its model. An empty
        // file counts as malformed.
        auto database =
            ReadDatabase(meta, [&path](std::unique_ptr<ITagHandler>& root) { return ParseXML(path, root); });
        if (database)
            database->m_path = path;
        return database;
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        return nullptr;
    }
}

std::unique_ptr<Database> ParseDatabase(MetaParameters::Database const& meta, std::string const& path,
                                        std::string* warning)
{
    if (!PlatformServices::FileExists(path))
    {
        // No file at all (or one that cannot be opened): nothing to keep.
        return CreateDefaultDatabase(meta, path);
    }
    if (auto database = TryParseDatabaseFile(meta, path))
        return database;
    // The user's profiles must survive the next save of the defaults.
    std::string const aside = SetAside(path);
    std::string const message =
        aside.empty()
            ? "The profile file " + path +
                  " could not be read and could not be copied aside; the default profiles are shown."
            : "The profile file " + path + " could not be read; it was kept as " + aside +
                  " and the default profiles are shown.";
    TrevSDK::Common::Logging::GetLogger("Quillmark.Profiles").Warning(message);
    if (warning)
        *warning = message;
    return CreateDefaultDatabase(meta, path);
}

} // namespace ProfileParameters
