#include "quillmark/profiles/MetaParameters.h"

#include <array>
#include <iostream>
#include <utility>

namespace MetaParameters
{
namespace
{

// The (value, text) pairs in the order lookups walk them.
std::array<std::pair<LeafType::EType, char const*>, 7> const& LeafTypeString()
{
    static std::array<std::pair<LeafType::EType, char const*>, 7> const table{{
        {LeafType::Unknown, "Unknown"},
        {LeafType::String, "String"},
        {LeafType::Bool, "Bool"},
        {LeafType::Int, "Int"},
        {LeafType::Double, "Double"},
        {LeafType::Option, "Option"},
        {LeafType::ListContainer, "ListContainer"},
    }};
    return table;
}

std::string Indent(int depth)
{
    return "--" + std::string(static_cast<std::size_t>(depth), '-');
}

} // namespace

LeafType::LeafType(std::string const& text)
{
    for (auto const& [value, name] : LeafTypeString())
        if (text == name)
        {
            m_type = value;
            return;
        }
}

std::string LeafType::AsString() const
{
    for (auto const& [value, name] : LeafTypeString())
        if (value == m_type)
            return name;
    return std::string();
}

IEntry const* Composite::_GetElement(std::string const& name) const
{
    for (auto const& entry : m_entries)
        if (entry->m_name == name)
            return entry.get();
    return nullptr;
}

Group const* Database::_GetGroup(std::string const& name) const
{
    for (auto const& group : m_groups)
        if (group->m_name == name)
            return group.get();
    return nullptr;
}

void LogEntry(IEntry const& entry, int depth)
{
    std::string const indent = Indent(depth);
    if (auto const* composite = dynamic_cast<Composite const*>(&entry))
    {
        std::cerr << indent << composite->m_name << "\n";
        for (auto const& child : composite->m_entries)
            LogEntry(*child, depth + 1);
    }
    else if (auto const* leaf = dynamic_cast<Leaf const*>(&entry))
    {
        std::cerr << indent << leaf->m_name << " " << leaf->m_defaultValue << " " << leaf->m_type.AsString()
                  << " " << leaf->m_attributes.displayName << "\n";
        if (auto const* options = dynamic_cast<LeafOptions const*>(leaf))
        {
            std::cerr << indent << "| ";
            for (auto const& option : options->m_options)
                std::cerr << option << " | ";
            std::cerr << "\n";
        }
    }
    else if (auto const* list = dynamic_cast<List const*>(&entry))
    {
        std::cerr << indent << list->m_name << (list->m_leafTemplate ? " List Leaf" : " List Composite")
                  << list->m_multiplicity << " " << list->m_displayName << "\n";
        if (list->m_leafTemplate)
            LogEntry(*list->m_leafTemplate, depth + 1);
        else if (list->m_compositeTemplate)
            LogEntry(*list->m_compositeTemplate, depth + 1);
    }
}

void LogDatabase(Database const& database)
{
    std::cerr << "Groups\n";
    for (auto const& group : database.m_groups)
    {
        std::cerr << "--Group:" << group->m_name << "\n";
        for (auto const& entry : group->m_profile.m_entries)
            LogEntry(*entry, 0);
    }
}

} // namespace MetaParameters
