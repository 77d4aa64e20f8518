/*
 * Copies profiles from one database into another, matching groups and profiles by name. The option
 * settles what happens when a profile name exists on both sides, and HasConflicts finds such
 * clashes without changing anything. The source is only read; the copies get the target's groups
 * as parents.
 */
#include "quillmark/profiles/ProfileMerge.h"

namespace ProfileParameters
{
namespace
{

Group const* FindSourceGroup(Database const& source, std::string const& name)
{
    for (auto const& group : source.m_groups)
        if (group->GetMeta().m_name == name)
            return group.get();
    return nullptr;
}

} // namespace

void MergeDatabase(Database& target, Database const& source, EMergeOption option, bool importMachineSettings,
                   bool importPrintingSettings)
{
    for (auto& group : target.m_groups)
    {
        Group const* from = FindSourceGroup(source, group->GetMeta().m_name);
        if (!from)
            continue;
        // Groups that are not single-profile keep their own default.
        if (group->GetMeta().m_singleProfile && importMachineSettings && from->m_default)
            group->m_default = std::make_unique<Profile>(*from->m_default, group.get());
        if (!importPrintingSettings)
            continue;
        for (auto const& profile : from->m_profiles)
        {
            // Also finds profiles added earlier in this loop, so a name repeated in the source is
            // handled as a clash. With an option other than Replace or KeepBoth, the target's
            // profile stays.
            Profile* found = group->FindProfile(profile->m_name);
            if (!found)
            {
                group->m_profiles.push_back(std::make_unique<Profile>(*profile, group.get()));
            }
            else if (option == Replace)
            {
                for (auto& slot : group->m_profiles)
                    if (slot.get() == found)
                    {
                        // Assigning to the slot keeps the list position; found dangles afterwards.
                        slot = std::make_unique<Profile>(*profile, group.get());
                        break;
                    }
            }
            else if (option == KeepBoth)
            {
                auto copy = std::make_unique<Profile>(*profile, group.get());
                copy->m_name = group->UniqueProfileName(profile->m_name + " - (imported copy)");
                group->m_profiles.push_back(std::move(copy));
            }
        }
    }
}

bool HasConflicts(Database const& target, Database const& source)
{
    for (auto const& from : source.m_groups)
    {
        Group const* into = target.FindGroup(from->GetMeta().m_name);
        if (!into)
            continue;
        for (auto const& profile : from->m_profiles)
            if (into->FindProfile(profile->m_name))
                return true;
    }
    return false;
}

} // namespace ProfileParameters
