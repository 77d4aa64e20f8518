#include "quillmark/profiles/MetaParameters.h"
#include "quillmark/profiles/Translation.h"

#include "server/xml/IParser.h"
#include "server/xml/XMLParsing.h"

namespace MetaParameters
{
namespace
{

std::string ReadAttribute(IParser& parser, char const* name)
{
    std::string value;
    parser.ReadAttribute(name, value);
    return value;
}

std::string FoldBool(std::string const& text)
{
    if (text == "true" || text == "true " || text == "True" || text == "True ")
        return "True";
    return text;
}

std::vector<std::string> _ParseOptions(std::string const& text)
{
    std::vector<std::string> options;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t const end = text.find(';', start);
        if (end == std::string::npos)
        {
            options.push_back(text.substr(start));
            break;
        }
        options.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return options;
}

// Rules 1 to 3 of the classification: the element describes a leaf (or a list).
bool _IsLeafOrList(IParser& parser)
{
    if (parser.HasAttribute("Options") || parser.HasAttribute("Type"))
        return true;
    std::string text;
    parser.ReadValue(text);
    return !text.empty();
}

LeafType _ParseType(IParser& parser)
{
    if (parser.HasAttribute("Options"))
        return LeafType::Option;
    if (parser.HasAttribute("Type"))
        return LeafType(ReadAttribute(parser, "Type"));
    return LeafType::Unknown;
}

std::unique_ptr<Leaf> _ParseLeaf(IParser& parser, std::string const& tag, LeafType type)
{
    std::unique_ptr<Leaf> leaf;
    if (type == LeafType::Option)
    {
        auto options = std::make_unique<LeafOptions>(tag);
        options->m_options = _ParseOptions(ReadAttribute(parser, "Options"));
        leaf = std::move(options);
    }
    else
    {
        leaf = std::make_unique<Leaf>(tag, type);
    }
    std::string value;
    parser.ReadValue(value);
    leaf->m_defaultValue = type == LeafType::Bool ? FoldBool(value) : value;

    Leaf::Attributes& a = leaf->m_attributes;
    a.displayName = ReadAttribute(parser, "DisplayName");
    a.prefix = ReadAttribute(parser, "Prefix");
    a.postfix = ReadAttribute(parser, "Postfix");
    if (parser.HasAttribute("Min"))
        a.min = ParseDouble(ReadAttribute(parser, "Min"));
    if (parser.HasAttribute("Max"))
        a.max = ParseDouble(ReadAttribute(parser, "Max"));
    if (parser.HasAttribute("Precision"))
        a.precision = ParseInt(ReadAttribute(parser, "Precision"));
    a.description = ReadAttribute(parser, "Description");
    a.visibilitySource = ReadAttribute(parser, "VisibilitySource");
    a.visibilityIdentifier = ReadAttribute(parser, "VisibilityIdentifier");
    if (!a.visibilityIdentifier.empty())
        a.visibleValue = ReadAttribute(parser, "VisibleValue");
    if (ReadAttribute(parser, "Visible") == "False")
        a.visible = false;
    if (a.prefix.empty())
        a.prefix = ReadAttribute(parser, "PreFix");
    if (a.postfix.empty())
        a.postfix = ReadAttribute(parser, "PostFix");
    return leaf;
}

bool HandleTagComposite(Composite& composite, IParser& parser, std::string const& tag);
bool HandleTagList(List& list, IParser& parser, std::string const& tag);

std::unique_ptr<Composite> _ParseComposite(IParser& parser, std::string const& tag)
{
    auto composite = std::make_unique<Composite>(tag);
    parser.PushTagHandlerLambdaData(*composite, HandleTagComposite);
    composite->m_description = ReadAttribute(parser, "Description");
    composite->m_visibilitySource = ReadAttribute(parser, "VisibilitySource");
    if (!composite->m_visibilitySource.empty())
        composite->m_visibleValue = ReadAttribute(parser, "VisibleValue");
    composite->m_displayName = ReadAttribute(parser, "DisplayName");
    return composite;
}

bool HandleTagComposite(Composite& composite, IParser& parser, std::string const& tag)
{
    if (!_IsLeafOrList(parser))
    {
        composite.m_entries.push_back(_ParseComposite(parser, tag));
        return true;
    }
    LeafType const type = _ParseType(parser);
    if (type == LeafType::ListContainer && !parser.HasAttribute("Options"))
    {
        auto list = std::make_unique<List>(tag);
        parser.PushTagHandlerLambdaData(*list, HandleTagList);
        list->m_displayName = ReadAttribute(parser, "DisplayName");
        list->m_description = ReadAttribute(parser, "Description");
        if (parser.HasAttribute("Multiplicity"))
            list->m_multiplicity = ParseInt(ReadAttribute(parser, "Multiplicity"));
        composite.m_entries.push_back(std::move(list));
        return true;
    }
    composite.m_entries.push_back(_ParseLeaf(parser, tag, type));
    return true;
}

bool HandleTagList(List& list, IParser& parser, std::string const& tag)
{
    if (_IsLeafOrList(parser))
        list.m_leafTemplate = _ParseLeaf(parser, tag, _ParseType(parser));
    else
        list.m_compositeTemplate = _ParseComposite(parser, tag);
    return true;
}

bool HandleTagProfile(Profile& profile, IParser& parser, std::string const& tag)
{
    if (tag == "Profile")
        return true;
    return HandleTagComposite(profile, parser, tag);
}

bool HandleTagGroup(Database& database, IParser& parser, std::string const& tag)
{
    auto group = std::make_unique<Group>();
    group->m_name = tag;
    group->m_singleProfile = !parser.HasAttribute("ProfilesXMLName");
    group->m_description = ReadAttribute(parser, "Description");
    group->m_displayName = ReadAttribute(parser, "DisplayName");
    parser.PushTagHandlerLambdaData(group->m_profile, HandleTagProfile);
    database.m_groups.push_back(std::move(group));
    return true;
}

bool HandleTagDictionary(ResourceDictionary& dictionary, IParser& parser, std::string const& tag)
{
    if (tag == "Entry")
    {
        dictionary.m_currentKey = ReadAttribute(parser, "Key");
    }
    else if (tag == "Translation")
    {
        std::string text;
        parser.ReadValue(text);
        // Only the first translation of an entry reaches its key.
        if (!dictionary.m_currentKey.empty())
            dictionary.m_entries[dictionary.m_currentKey] = text;
        dictionary.m_currentKey.clear();
    }
    return true;
}

struct DatabaseReading
{
    Database& database;
    ResourceDictionary& dictionary;
};

bool DatabaseHandler(DatabaseReading& reading, IParser& parser, std::string const& tag)
{
    if (tag == "Quillmark")
        parser.PushTagHandlerLambdaData(reading.database, HandleTagGroup);
    else if (tag == "ResourceDictionary")
        parser.PushTagHandlerLambdaData(reading.dictionary, HandleTagDictionary);
    return true;
}

} // namespace

std::unique_ptr<Database> ParseDatabase(std::vector<unsigned char> const& bytes)
{
    auto database = std::make_unique<Database>();
    ResourceDictionary dictionary;
    DatabaseReading reading{*database, dictionary};
    std::unique_ptr<ITagHandler> root =
        std::make_unique<TagHandlerLambdaData<DatabaseReading>>(reading, DatabaseHandler);
    if (!ParseXMLData(bytes, root))
        return nullptr;
    Translation::TranslateDatabase(dictionary, *database);
    return database;
}

} // namespace MetaParameters
