#include "IDRegistry.h"

namespace TrevAM
{

void IDRegistry::Put(IDCard const& card, Object* owner, boost::uuids::uuid const& key)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto const known = m_byCard.find(&card);
    if (known != m_byCard.end())
    {
        m_entries.erase(known->second);
        m_byCard.erase(known);
    }
    // A multimap inserts after the equal keys, which keeps registration order.
    m_byCard.emplace(&card, m_entries.emplace(key, Entry{owner, &card}));
}

void IDRegistry::Remove(IDCard const& card)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto const known = m_byCard.find(&card);
    if (known == m_byCard.end())
        return;
    m_entries.erase(known->second);
    m_byCard.erase(known);
}

IDRegistry& GetGlobalIDRegistry()
{
    static IDRegistry registry;
    return registry;
}

IDRegistry& GetRevisionRegistry()
{
    static IDRegistry registry;
    return registry;
}

} // namespace TrevAM
