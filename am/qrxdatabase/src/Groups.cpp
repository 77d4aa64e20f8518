/*
 * Keeps groups of part instances without a member list: an instance belongs to a group when its
 * own property set holds true under the group's identifier. AddPart and RemovePart write or drop
 * that mark, and GetParts finds the members by walking the platform's instances. Groups holds the
 * Group objects through shared pointers, while a Group only points to its platform, which must
 * still exist when GetParts is called.
 */
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "triangles/data/persistence/MGuid.h"

#include <algorithm>

namespace TrevAM
{

namespace
{
std::string NewGroupIdentifier()
{
    MStlRevisionSystem::MRevGuid guid;
    guid.MakeUnique();
    return guid.GetString(true);
}
} // namespace

Group::Group(Platform* platform) : m_platform(platform), m_identifier(NewGroupIdentifier()) {}

// Takes the identifier as given, so a group rebuilt with a stored identifier finds the instances
// already marked with it.
Group::Group(Platform* platform, std::string const& identifier, std::string const& name)
    : m_platform(platform), m_identifier(identifier), m_name(name)
{
}

void Group::AddPart(PartInstance* instance)
{
    if (instance != nullptr && instance->GetQRXProperties() != nullptr)
        instance->GetQRXProperties()->SetProperty(m_identifier, true);
}

void Group::RemovePart(PartInstance* instance)
{
    if (instance != nullptr && instance->GetQRXProperties() != nullptr)
        instance->GetQRXProperties()->RemoveProperty(m_identifier, false);
}

// Appends to out without clearing it. Members come in platform order, and a mark stored as false
// counts as absent.
void Group::GetParts(std::vector<PartInstance*>& out) const
{
    if (m_platform == nullptr)
        return;
    for (auto const& instance : m_platform->GetPartInstanceList())
    {
        PersistentProperties const* properties = instance->GetQRXProperties();
        bool const* member = properties != nullptr ? properties->GetProperty<bool>(m_identifier) : nullptr;
        if (member != nullptr && *member)
            out.push_back(instance.get());
    }
}

Groups::~Groups()
{
    while (!m_groups.empty())
        m_groups.pop_back();
}

std::shared_ptr<Group> Groups::AddGroup()
{
    m_groups.push_back(std::make_shared<Group>(m_platform));
    return m_groups.back();
}

std::shared_ptr<Group> Groups::AddGroup(std::string const& identifier, std::string const& name)
{
    m_groups.push_back(std::make_shared<Group>(m_platform, identifier, name));
    return m_groups.back();
}

void Groups::RemoveGroup(Group* group)
{
    auto listed = std::find_if(m_groups.begin(), m_groups.end(),
                               [group](std::shared_ptr<Group> const& held) { return held.get() == group; });
    if (listed != m_groups.end())
        m_groups.erase(listed);
}

} // namespace TrevAM
