#pragma once

#include <boost/uuid/uuid.hpp>

#include <map>
#include <mutex>
#include <unordered_map>

namespace TrevAM
{

class IDCard;
class Object;

/// One process-wide registry of identity cards under one kind of id. Entries with equal keys
/// keep their registration order. A card has at most one entry; moving it to a new key drops the
/// old entry, whatever its key. All operations take the registry's lock.
class IDRegistry
{
public:
    /// One registered card and its object.
    struct Entry
    {
        Object* owner;      ///< the object holding the card (not owned)
        IDCard const* card; ///< the card (not owned)
    };

    /// Drops the card's entry, if any, and registers it under `key` after the entries already
    /// there.
    void Put(IDCard const& card, Object* owner, boost::uuids::uuid const& key);
    /// Drops the card's entry, if any.
    void Remove(IDCard const& card);
    /// Calls `visit(entry)` for every entry under `key` in order, under the lock, until it
    /// returns false.
    template <class Visit> void Scan(boost::uuids::uuid const& key, Visit&& visit) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto const range = m_entries.equal_range(key);
        for (auto it = range.first; it != range.second; ++it)
        {
            if (!visit(it->second))
                return;
        }
    }

private:
    using Map = std::multimap<boost::uuids::uuid, Entry>;

    mutable std::mutex m_lock;
    Map m_entries;
    std::unordered_map<IDCard const*, Map::iterator> m_byCard;
};

/// The registry by global id.
IDRegistry& GetGlobalIDRegistry();
/// The registry by revision.
IDRegistry& GetRevisionRegistry();

} // namespace TrevAM
