/*
 * Keeps named property values of mixed types in a multimap, so one name can carry several entries.
 * The set owns its values through unique pointers and copies them with Clone. Add appends clones
 * without looking for a match, while AddProperty and MergeWithProperties first look for an entry
 * of the same name and type. Deletion has two stages: RemoveProperty can leave an entry in place
 * marked as deleted, and PurgeDeletedProperties erases what is marked.
 */
#include "am/common/properties/PersistentProperties.h"

#include <utility>

void PersistentPropertiesSimple::RegisterPropertyCreators() {}

PersistentProperties::PersistentProperties()
{
    PersistentPropertiesSimple::RegisterPropertyCreators();
}

PersistentProperties::PersistentProperties(PersistentProperties const& other) : PersistentProperties()
{
    Add(other);
}

PersistentProperties::PersistentProperties(PersistentProperties&& other) noexcept
    : m_properties(std::move(other.m_properties))
{
    // A moved-from container is only promised to be valid, so the clear is what guarantees an
    // empty source.
    other.m_properties.clear();
}

PersistentProperties& PersistentProperties::operator=(PersistentProperties const& other)
{
    if (this == &other)
        return *this;
    // Clone first so that a failing clone leaves this set as it was.
    PersistentProperties copy(other);
    // The old entries end up in the local copy and are destroyed with it on return.
    m_properties.swap(copy.m_properties);
    return *this;
}

PersistentProperties& PersistentProperties::operator=(PersistentProperties&& other) noexcept
{
    if (this != &other)
    {
        m_properties = std::move(other.m_properties);
        other.m_properties.clear();
    }
    return *this;
}

PersistentProperties::~PersistentProperties() = default;

void PersistentProperties::Clear()
{
    m_properties.clear();
}

void PersistentProperties::Add(PersistentProperties const& other)
{
    // Clone everything before inserting anything: adding a set to itself must
    // see only the entries it had when the call began.
    std::vector<std::pair<std::string, std::unique_ptr<IPersistentProperty>>> clones;
    clones.reserve(other.m_properties.size());
    for (auto const& [name, value] : other.m_properties)
        clones.emplace_back(name, std::unique_ptr<IPersistentProperty>(value->Clone()));
    for (auto& [name, value] : clones)
        m_properties.emplace(std::move(name), std::move(value));
}

// An entry of the same name and type takes the value by merging; otherwise a clone is appended.
// With a long and a string under "a", adding another long merges into the long and leaves the
// string alone.
void PersistentProperties::AddProperty(std::string const& name, IPersistentProperty const& value)
{
    std::string const type = value.GetType();
    auto range = m_properties.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second->GetType() == type)
        {
            it->second->MergeWith(value);
            return;
        }
    }
    _InsertProperty(name, std::unique_ptr<IPersistentProperty>(value.Clone()));
}

void PersistentProperties::RemoveProperty(std::string const& name, bool keepAsDeleted)
{
    auto range = m_properties.equal_range(name);
    if (keepAsDeleted)
    {
        for (auto it = range.first; it != range.second; ++it)
            it->second->SetDeleted(true);
        return;
    }
    m_properties.erase(range.first, range.second);
}

void PersistentProperties::PurgeDeletedProperties()
{
    for (auto it = m_properties.begin(); it != m_properties.end();)
    {
        if (it->second->IsDeleted())
            it = m_properties.erase(it);
        else
            ++it;
    }
}

bool PersistentProperties::HasProperty(std::string const& name) const
{
    IPersistentProperty const* first = _GetFirstProperty(name);
    return first != nullptr && !first->IsDeleted();
}

bool PersistentProperties::operator==(PersistentProperties const& other) const
{
    // Equal sizes let the loop advance both iterators while testing only one end.
    if (m_properties.size() != other.m_properties.size())
        return false;
    auto mine = m_properties.begin();
    auto theirs = other.m_properties.begin();
    for (; mine != m_properties.end(); ++mine, ++theirs)
    {
        if (!mine->second->IsEqual(*theirs->second))
            return false;
    }
    return true;
}

// Leaves one entry per name and type found in the other set: the first match stays and later ones
// are erased, even without overwrite. With longs 1 and 2 under "a" here and 3 there, overwriting
// merges 3 into the first, and not overwriting keeps 1; the second goes in both cases.
void PersistentProperties::MergeWithProperties(PersistentProperties const& other, bool overwrite)
{
    if (this == &other)
        return; // every entry already matches itself
    for (auto const& [name, value] : other.m_properties)
    {
        std::string const type = value->GetType();
        auto range = m_properties.equal_range(name);
        bool matched = false;
        for (auto it = range.first; it != range.second;)
        {
            if (it->second->GetType() != type)
            {
                ++it;
                continue;
            }
            if (!matched)
            {
                matched = true;
                if (overwrite)
                    it->second->MergeWith(*value);
                ++it;
            }
            else
            {
                it = m_properties.erase(it);
            }
        }
        // Entries that have no counterpart here are added whatever overwrite says.
        if (!matched)
            _InsertProperty(name, std::unique_ptr<IPersistentProperty>(value->Clone()));
    }
}

void PersistentProperties::MergeWith(IMergeablePropertyValue const& other, bool overwrite)
{
    // A value that is not a property set is ignored without an error.
    if (auto const* set = dynamic_cast<PersistentProperties const*>(&other))
        MergeWithProperties(*set, overwrite);
}

// The returned reference stays valid while other entries come and go, until this entry itself is
// erased.
IPersistentProperty& PersistentProperties::_InsertProperty(std::string const& name,
                                                           std::unique_ptr<IPersistentProperty> value)
{
    // A multimap inserts after the entries of an equal key.
    auto it = m_properties.emplace(name, std::move(value));
    return *it->second;
}

IPersistentProperty* PersistentProperties::_GetFirstProperty(std::string const& name) const
{
    auto it = m_properties.lower_bound(name);
    // The lower bound may be a later name: looking for "b" among "a" and "c" lands on "c".
    if (it == m_properties.end() || it->first != name)
        return nullptr;
    return it->second.get();
}

// Returns the position after the erased entry, so a caller can go on iterating.
PersistentProperties::Entries::const_iterator PersistentProperties::_Erase(Entries::const_iterator position)
{
    return m_properties.erase(position);
}
