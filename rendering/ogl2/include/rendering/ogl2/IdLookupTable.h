#pragma once

#include <cstdint>
#include <vector>

namespace TrevSDK::Rendering
{

/// The slot table behind every resource manager of the OpenGL 2 device: a growable array of entries
/// addressed by typed ids (`IdType`, an `Id<Tag, IndexBits>`), with a free list through the freed
/// entries. Each entry carries a generation that grows at every removal, every reuse and every `Clear`,
/// so an id names its entry from its creation to the entry's removal and never again. The last entry
/// freed is the first reused. `Kind` goes into the top four bits of 28-bit ids (1 textures, 2 render
/// buffers, 3 depth-stencil buffers; 0 for every 32-bit table). Not thread-safe: one device thread.
template <typename T, typename IdType, std::uint32_t Kind> class IdLookupTable
{
public:
    /// The next-free word of an entry in use.
    static constexpr std::uint32_t kInUse = IdType::kIndexMask;
    /// The end of the free list; also the number of entries the table can hold.
    static constexpr std::uint32_t kEndOfList = IdType::kIndexMask - 1;

    /// Stores `value` in the last freed entry, or in a new one when none is free; the invalid id when
    /// the table is full.
    IdType Insert(T const& value)
    {
        if (_freeHead == kEndOfList)
            return InsertNew(value);
        std::uint32_t const index = _freeHead;
        Entry& entry = _entries[index];
        ++entry.generation;
        entry.value = value;
        _freeHead = entry.nextFree;
        entry.nextFree = kInUse;
        return IdType::Make(index, entry.generation, Kind);
    }

    /// Stores `value` in a new entry at the end, whatever the free list holds; the invalid id when the
    /// table is full.
    IdType InsertNew(T const& value)
    {
        if (_entries.size() >= kEndOfList)
            return IdType::Invalid();
        auto const index = static_cast<std::uint32_t>(_entries.size());
        _entries.push_back(Entry{value, 0, kInUse});
        return IdType::Make(index, 0, Kind);
    }

    /// The value an id names, or null when the id is invalid, of another kind, out of range or stale.
    T* Find(IdType const& id)
    {
        return _IsLive(id) ? &_entries[id.GetIndex()].value : nullptr;
    }
    T const* Find(IdType const& id) const
    {
        return _IsLive(id) ? &_entries[id.GetIndex()].value : nullptr;
    }

    /// Frees the entry of a live id (its value reset to an empty `T`) and puts it first on the free
    /// list; false, nothing changed, for an id that names no live entry.
    bool Remove(IdType const& id)
    {
        if (!_IsLive(id))
            return false;
        std::uint32_t const index = id.GetIndex();
        Entry& entry = _entries[index];
        entry.value = T();
        ++entry.generation;
        entry.nextFree = _freeHead;
        _freeHead = index;
        return true;
    }

    /// Frees every entry: every id handed out before becomes stale, and inserts reuse the entries in
    /// index order. An empty table is left as it is.
    void Clear()
    {
        if (_entries.empty())
            return;
        for (std::size_t i = 0; i < _entries.size(); ++i)
        {
            Entry& entry = _entries[i];
            entry.value = T();
            ++entry.generation;
            entry.nextFree = i + 1 < _entries.size() ? static_cast<std::uint32_t>(i + 1) : kEndOfList;
        }
        _freeHead = 0;
    }

    /// Calls `visit` with the value of every live entry, in index order.
    template <typename Visit> void ForEachLive(Visit visit)
    {
        for (Entry& entry : _entries)
            if (entry.nextFree == kInUse)
                visit(entry.value);
    }

    /// The number of entries, live or free.
    std::size_t Size() const { return _entries.size(); }

private:
    struct Entry
    {
        T value;                 // reset to T() when freed
        std::uint32_t generation; // grows at every removal, reuse and Clear
        std::uint32_t nextFree;  // kInUse while live, else the next free index or kEndOfList
    };

    bool _IsLive(IdType const& id) const
    {
        // The kind is compared too: a texture id must not find the render buffer of the same slot.
        return id != IdType::Invalid() && id.GetKind() == Kind && id.GetIndex() < _entries.size() &&
               _entries[id.GetIndex()].generation == id.generation &&
               _entries[id.GetIndex()].nextFree == kInUse;
    }

    std::vector<Entry> _entries;
    std::uint32_t _freeHead = kEndOfList;
};

} // namespace TrevSDK::Rendering
