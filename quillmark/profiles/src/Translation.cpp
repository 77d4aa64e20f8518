/*
 * Puts translated texts into profile metadata, in place, and parses numbers independently of the
 * user's locale. TranslateDatabase walks the groups, TranslateEntry recurses through nested
 * entries, and TranslateString picks each text.
 */
#include "quillmark/profiles/Translation.h"

#include <locale>
#include <sstream>

namespace Translation
{

std::string TranslateString(ResourceDictionary const& dictionary, std::string const& text,
                            std::string const& fallback)
{
    // The fallback is returned without a lookup, so an entry with no display name shows its plain
    // m_name. A text the dictionary lacks comes back unchanged.
    if (text.empty())
        return fallback;
    auto const found = dictionary.m_entries.find(text);
    return found != dictionary.m_entries.end() ? found->second : text;
}

std::string TranslateString(ResourceDictionary const& dictionary, std::string const& text)
{
    return TranslateString(dictionary, text, std::string());
}

void TranslateEntry(ResourceDictionary const& dictionary, MetaParameters::IEntry& entry)
{
    using namespace MetaParameters;
    if (auto* composite = dynamic_cast<Composite*>(&entry))
    {
        composite->m_displayName = TranslateString(dictionary, composite->m_displayName, composite->m_name);
        composite->m_description = TranslateString(dictionary, composite->m_description);
        for (auto& child : composite->m_entries)
            TranslateEntry(dictionary, *child);
    }
    else if (auto* leaf = dynamic_cast<Leaf*>(&entry))
    {
        leaf->m_attributes.displayName =
            TranslateString(dictionary, leaf->m_attributes.displayName, leaf->m_name);
        leaf->m_attributes.description = TranslateString(dictionary, leaf->m_attributes.description);
    }
    else if (auto* list = dynamic_cast<List*>(&entry))
    {
        list->m_displayName = TranslateString(dictionary, list->m_displayName, list->m_name);
        list->m_description = TranslateString(dictionary, list->m_description);
        // A list carries templates for its items; with a leaf template set, the composite template
        // is not visited.
        if (list->m_leafTemplate)
            TranslateEntry(dictionary, *list->m_leafTemplate);
        else if (list->m_compositeTemplate)
            TranslateEntry(dictionary, *list->m_compositeTemplate);
    }
}

void TranslateDatabase(ResourceDictionary const& dictionary, MetaParameters::Database& database)
{
    for (auto& group : database.m_groups)
    {
        // The translation overwrites its own key, so a second pass would look up already
        // translated text.
        group->m_displayName = TranslateString(dictionary, group->m_displayName, group->m_name);
        group->m_description = TranslateString(dictionary, group->m_description);
        for (auto& entry : group->m_profile.m_entries)
            TranslateEntry(dictionary, *entry);
    }
}

} // namespace Translation

namespace
{
template <class T> T ParseNumber(std::string const& text)
{
    std::istringstream stream(text);
    // Fixes the decimal point, so "0.5" reads the same where the user's locale has a comma.
    stream.imbue(std::locale::classic());
    T value{};
    stream >> value;
    // Reading stops at the first character that does not fit: ParseInt gives 12 for "12mm". Text
    // without a leading number, or with one out of range, gives 0.
    return stream.fail() ? T{} : value;
}
} // namespace

int ParseInt(std::string const& text)
{
    return ParseNumber<int>(text);
}

double ParseDouble(std::string const& text)
{
    return ParseNumber<double>(text);
}
