#pragma once

#include "math/mathcore/MMPoint3d.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class MStlPoint;
class MStlRawTriangle;
namespace TrevSDK::Triangles::Data
{
class MeshWorkerGroup;
}

// Open-addressing table from corner coordinates to the point made for them, for the reader that makes
// one point of equal corners. A slot holds the coordinates as 32-bit numbers and the number of the point
// (16 bytes, four to a cache line); corners beyond the 32-bit range go to a side map, so every corner is
// compared exactly. The slots form shards of equal size, chosen by the hash, so that several threads can
// place the corners of a batch at once, each in shards of its own. Large tables ask for huge pages, since
// their lookups land all over the table. The corners of one batch may be placed while the points of the
// batch before are still being resolved by another thread (PlaceBeside): that thread writes nothing but
// the point numbers of that batch's slots, which the placing threads read only to see that the slots are
// taken, so the numbers are read and written as relaxed atomics.
// A place of the table: the coordinates as 32-bit numbers and the number of their point.
struct MStlCornerSlot
{
    std::int32_t x, y, z;
    std::uint32_t index; // into the table's points; free or waiting for a point otherwise
};

class MStlCornerTable
{
public:
    using Slot = MStlCornerSlot;

    MStlCornerTable();
    ~MStlCornerTable();
    MStlCornerTable(MStlCornerTable const&) = delete;
    MStlCornerTable& operator=(MStlCornerTable const&) = delete;

    // Frees everything.
    void Clear();
    // Makes room for n corner places in all without growing (keeps what the table holds).
    void Reserve(std::size_t n);
    // The point of the coordinates; when there is none yet, make() gives it and the table keeps it.
    template <class Make> MStlPoint* FindOrAdd(MMPoint3dIntegerTypes<long> const& p, Make&& make)
    {
        if (!_Fits(p))
            return _FindOrAddWide(p, make);
        std::uint64_t const hash = _HashOf(p);
        if (_used[_ShardOf(hash)] + 1 > _limit)
            _Grow();
        return Resolve(_Probe(hash, static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y),
                              static_cast<std::int32_t>(p.z), _used[_ShardOf(hash)]),
                       p, make);
    }
    // Starts loading the first slot of the coordinates into the cache (no effect on the contents), so
    // that the lookups of a triangle's three corners wait for memory once instead of three times.
    void Prefetch(MMPoint3dIntegerTypes<long> const& p) const;

    // Finds or places the corners of the `count` triangles with `threads` threads: slots[3 i + k] is the
    // slot of corner k of triangles[i] afterwards (nullptr for a corner beyond the 32-bit range), a newly
    // placed one Waiting. False (and nothing done) when the point numbers could run out. The threads are
    // the group's when one is given.
    bool Place(MStlRawTriangle const* triangles, std::size_t count, Slot** slots, unsigned int threads,
               TrevSDK::Triangles::Data::MeshWorkerGroup* workers = nullptr);
    // Place while another thread resolves the slots of an earlier batch, which makes at most
    // `pointsAtMost` points in all: false when Place would have to grow the table or could run out of point
    // numbers, which it may do only once the earlier batch is resolved (the corners placed so far keep
    // their slots, so Place then finds them again). Neither grows the table nor reads its points.
    // It places on the calling thread alone: the threads resolving the batches before keep the other
    // cores busy.
    bool PlaceBeside(MStlRawTriangle const* triangles, std::size_t count, Slot** slots, std::size_t pointsAtMost);
    // Points the table holds.
    std::size_t GetNumberOfPoints() const { return _points.size(); }
    // The point of a corner Place handled: make() gives it when the slot still waits (the first of the
    // corners of one place to come here), the side map serves corners without a slot.
    template <class Make> MStlPoint* Resolve(Slot* slot, MMPoint3dIntegerTypes<long> const& p, Make&& make)
    {
        if (slot == nullptr)
            return _FindOrAddWide(p, make);
        if (std::uint32_t const index = _IndexOf(*slot); index < Waiting)
            return _points[index];
        MStlPoint* point = make();
        _SetIndex(*slot, static_cast<std::uint32_t>(_points.size()));
        _points.push_back(point);
        return point;
    }
    // Where the point of a resolved slot is kept, for loading it ahead; nullptr while it waits.
    MStlPoint* const* PointPlace(Slot const* slot) const
    {
        if (slot == nullptr)
            return nullptr;
        std::uint32_t const index = _IndexOf(*slot);
        return index < Waiting ? &_points[index] : nullptr;
    }

private:
    static constexpr std::uint32_t Free = 0xFFFFFFFFu;
    static constexpr std::uint32_t Waiting = 0xFFFFFFFEu;
    static constexpr unsigned int ShardBits = 6;
    static constexpr std::size_t Shards = std::size_t(1) << ShardBits;
    struct FreeMemory
    {
        void operator()(Slot* slots) const;
    };

    static std::uint32_t _IndexOf(Slot const& slot)
    {
        return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(slot.index)).load(std::memory_order_relaxed);
    }
    static void _SetIndex(Slot& slot, std::uint32_t index)
    {
        std::atomic_ref<std::uint32_t>(slot.index).store(index, std::memory_order_relaxed);
    }
    // Place's work, for a table that holds at most `pointsAtMost` points: false when the batch's corners
    // could exceed the point numbers, or when a shard fills up and the table may not grow.
    bool _Place(MStlRawTriangle const* triangles, std::size_t count, Slot** slots, unsigned int threads,
                std::size_t pointsAtMost, bool mayGrow, TrevSDK::Triangles::Data::MeshWorkerGroup* workers);
    static bool _InRange(MMPoint3dIntegerTypes<long> const& p)
    {
        auto in = [](long v) { return v >= INT32_MIN && v <= INT32_MAX; };
        return in(p.x) && in(p.y) && in(p.z);
    }
    bool _Fits(MMPoint3dIntegerTypes<long> const& p) const { return _InRange(p) && _points.size() < Waiting; }
    static std::uint64_t _HashOf(MMPoint3dIntegerTypes<long> const& p)
    {
        std::uint64_t h = static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) * 0x9E3779B97F4A7C15ull;
        h = (h ^ (h >> 31) ^ static_cast<std::uint32_t>(p.y)) * 0xC2B2AE3D27D4EB4Full;
        h = (h ^ (h >> 29) ^ static_cast<std::uint32_t>(p.z)) * 0x165667B19E3779F9ull;
        return h ^ (h >> 32);
    }
    static std::size_t _ShardOf(std::uint64_t hash) { return static_cast<std::size_t>(hash >> (64 - ShardBits)); }
    // The first slot to look at for the hash, inside its shard.
    std::size_t _Home(std::uint64_t hash) const
    {
        // The hash below the shard bits scaled to the shard's capacity (which need not be a power of two).
        std::uint64_t const within = hash << ShardBits;
        return _ShardOf(hash) * _shardCapacity +
               static_cast<std::size_t>((static_cast<unsigned __int128>(within) * _shardCapacity) >> 64);
    }
    // The slot holding the coordinates, or the free slot of the shard where they belong (then filled
    // with them, Waiting, and counted in used).
    Slot* _Probe(std::uint64_t hash, std::int32_t x, std::int32_t y, std::int32_t z, std::size_t& used)
    {
        Slot* const first = _slots.get() + _ShardOf(hash) * _shardCapacity;
        Slot* const end = first + _shardCapacity;
        for (Slot* s = _slots.get() + _Home(hash);; s = s + 1 == end ? first : s + 1)
        {
            if (_IndexOf(*s) == Free)
            {
                s->x = x;
                s->y = y;
                s->z = z;
                _SetIndex(*s, Waiting);
                ++used;
                return s;
            }
            if (s->x == x && s->y == y && s->z == z)
                return s;
        }
    }
    void _Allocate(std::size_t shardCapacity);
    void _Grow();
    template <class Make> MStlPoint* _FindOrAddWide(MMPoint3dIntegerTypes<long> const& p, Make& make)
    {
        auto [it, added] = _wide.try_emplace(std::make_tuple(p.x, p.y, p.z), nullptr);
        if (added)
            it->second = make();
        return it->second;
    }

    std::unique_ptr<Slot[], FreeMemory> _slots;
    std::size_t _shardCapacity = 0; // slots of each shard
    std::size_t _limit = 0;         // most slots of a shard used before the table grows
    std::size_t _used[Shards] = {};
    std::vector<MStlPoint*> _points;
    std::vector<std::uint64_t> _hashes; // of the corners of the batch Place works on with several threads
    std::map<std::tuple<long, long, long>, MStlPoint*> _wide;
};
