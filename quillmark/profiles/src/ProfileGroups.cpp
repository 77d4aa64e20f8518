/*
 * Implements profile groups and the database that holds them: finding, copying and deleting
 * profiles, checking validity, and building default profiles from metadata. Profiles are looked up
 * by name, so duplicates get a free name before they join the list. Validity is asked downwards,
 * from database to group to profile, whereas Validate only signals that something changed.
 * LogDatabase dumps the result to standard error.
 */
#include "quillmark/profiles/ProfileDatabase.h"

#include <iostream>
#include <string_view>
#include <unordered_set>

namespace ProfileParameters
{

Group::Group(MetaParameters::Group const& meta, Database& database)
    : ValidatableParent(&database), m_meta(meta)
{
}

void Group::Validate()
{
    _NotifyAndPassUp();
}

// Looks at m_profiles alone: the default profile does not count, and a group without profiles is
// valid.
bool Group::IsValid() const
{
    for (auto const& profile : m_profiles)
        if (!profile->IsValid())
            return false;
    return true;
}

// The group keeps ownership; the pointer dangles once that profile is deleted or replaced.
Profile* Group::FindProfile(std::string const& name) const
{
    for (auto const& profile : m_profiles)
        if (profile->m_name == name)
            return profile.get();
    return nullptr;
}

std::string Group::UniqueProfileName(std::string const& name) const
{
    // The main program keeps one profile per name, so two must never share one.
    if (!FindProfile(name))
        return name;
    // Views into the names held by m_profiles, which stay valid because the list does not change
    // during the search.
    std::unordered_set<std::string_view> taken;
    for (auto const& profile : m_profiles)
        taken.insert(profile->m_name);
    // With "A" and "A (2)" taken, a request for "A" gives "A (3)". The loop ends because the set
    // of taken names is finite.
    for (unsigned long n = 2;; ++n)
    {
        std::string candidate = name + " (" + std::to_string(n) + ")";
        if (!taken.count(candidate))
            return candidate;
    }
}

Profile* Group::DuplicateProfile(Profile const& profile)
{
    auto copy = std::make_unique<Profile>(profile, this);
    copy->m_name = UniqueProfileName("copy of " + profile.m_name);
    // Set explicitly, so the copy can be edited and deleted whatever the flags of its source.
    copy->m_readOnly = false;
    copy->m_canBeDeleted = true;
    m_profiles.push_back(std::move(copy));
    return m_profiles.back().get();
}

Profile* Group::AddDefaultProfile()
{
    // m_default must be set, as it is after CreateDefaultDatabase.
    return DuplicateProfile(*m_default);
}

// Matches by address, not by name. A pointer from elsewhere changes nothing and sends no notice.
void Group::DeleteProfile(Profile const* profile)
{
    for (auto it = m_profiles.begin(); it != m_profiles.end(); ++it)
        if (it->get() == profile)
        {
            m_profiles.erase(it);
            Validate();
            return;
        }
}

void Group::DeleteAllProfiles()
{
    // Profiles with m_canBeDeleted false stay, and the notice below goes out even if nothing was
    // removed.
    std::erase_if(m_profiles, [](auto const& profile) { return profile->m_canBeDeleted; });
    Validate();
}

std::unique_ptr<Profile> Group::CreateDefaultProfile()
{
    auto profile = std::make_unique<Profile>(m_meta.m_profile, this, "<Default>", false, true);
    // Metadata for which CreateDefaultEntry returns null gets no entry in the profile.
    for (auto const& child : m_meta.m_profile.m_entries)
        if (auto entry = CreateDefaultEntry(child.get(), *profile))
            profile->m_entries.push_back(std::move(entry));
    return profile;
}

// Checks nothing itself; the listener, which may be unset, can ask IsValid.
void Database::Validate()
{
    if (m_validityChangedListener)
        m_validityChangedListener();
}

bool Database::IsValid() const
{
    for (auto const& group : m_groups)
        if (!group->IsValid())
            return false;
    return true;
}

Group* Database::FindGroup(std::string const& name) const
{
    for (auto const& group : m_groups)
        if (group->GetMeta().m_name == name)
            return group.get();
    return nullptr;
}

std::unique_ptr<Database> CreateDefaultDatabase(MetaParameters::Database const& meta, std::string const& path)
{
    auto database = std::make_unique<Database>(meta, path);
    for (auto const& groupMeta : meta.m_groups)
    {
        auto group = std::make_unique<Group>(*groupMeta, *database);
        // The group has to exist first, because it becomes the parent of its default profile.
        // m_profiles starts empty.
        group->m_default = group->CreateDefaultProfile();
        database->m_groups.push_back(std::move(group));
    }
    return database;
}

namespace
{

std::string Indent(int depth, char c)
{
    // Two fixed dashes plus the depth: depth 3 with '+' gives "--+++".
    return "--" + std::string(static_cast<std::size_t>(depth), c);
}

void _LogRaw(RawXml const& raw, int depth)
{
    std::cerr << Indent(depth, '+') << raw.m_tag << " " << raw.m_text << "\n";
    for (auto const& child : raw.m_children)
        _LogRaw(*child, depth + 1);
}

void _LogEntry(IEntry const& entry, int depth)
{
    if (auto const* composite = dynamic_cast<Composite const*>(&entry))
    {
        // A profile is passed in at depth 0 and prints no name line; its content starts at depth
        // 1.
        if (depth > 0)
            std::cerr << Indent(depth, '-') << composite->GetName() << "\n";
        for (auto const& child : composite->m_entries)
            _LogEntry(*child, depth + 1);
        for (auto const& raw : composite->m_raw)
            _LogRaw(*raw, depth + 1);
    }
    else if (auto const* leaf = dynamic_cast<Leaf const*>(&entry))
    {
        std::cerr << Indent(depth, '-') << leaf->GetName() << " " << leaf->m_value << "\n";
    }
    else if (auto const* list = dynamic_cast<List const*>(&entry))
    {
        std::cerr << "LC:" << Indent(depth, '-') << list->GetName() << " \n";
        for (auto const& item : list->m_items)
        {
            std::cerr << "LI:";
            _LogEntry(*item, depth + 1);
        }
    }
}

} // namespace

void LogDatabase(Database const& database)
{
    std::cerr << "----------------\n--- Database ---\n----------------\n";
    for (auto const& group : database.m_groups)
    {
        std::cerr << "Group: " << group->GetMeta().m_name << "\n";
        // A group with profiles of its own prints just its name.
        if (group->m_profiles.empty() && group->m_default)
        {
            std::cerr << "--Profile_DEFAULT\n";
            _LogEntry(*group->m_default, 0);
        }
    }
}

} // namespace ProfileParameters
