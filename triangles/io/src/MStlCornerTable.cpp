#include "MStlCornerTable.h"

#include "triangles/data/mesh/MeshWorkers.h"
#include "triangles/io/MStlRawTriangle.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace
{
// At most this share of the slots of a shard is used (in 1/16): linear probing stays short at that load.
constexpr std::size_t LoadSixteenths = 11;
constexpr std::size_t MinShardCapacity = 16;
constexpr std::size_t HugePage = std::size_t(2) << 20;
// A thread sets this many bytes of a new table at least.
constexpr std::size_t MinBytesPerSettingThread = std::size_t(4) << 20;
} // namespace

MStlCornerTable::MStlCornerTable() = default;
MStlCornerTable::~MStlCornerTable() = default;

void MStlCornerTable::FreeMemory::operator()(Slot* slots) const
{
    std::free(slots);
}

void MStlCornerTable::Clear()
{
    _slots.reset();
    _shardCapacity = _limit = 0;
    std::fill(std::begin(_used), std::end(_used), 0);
    std::vector<MStlPoint*>().swap(_points);
    std::vector<std::uint64_t>().swap(_hashes);
    _wide.clear();
}

void MStlCornerTable::Prefetch(MMPoint3dIntegerTypes<long> const& p) const
{
    if (_shardCapacity != 0 && _InRange(p))
        __builtin_prefetch(&_slots[_Home(_HashOf(p))]);
}

void MStlCornerTable::_Allocate(std::size_t shardCapacity)
{
    std::size_t const capacity = shardCapacity * Shards;
    std::size_t bytes = capacity * sizeof(Slot);
    bool const huge = bytes >= 2 * HugePage;
    if (huge)
        bytes = (bytes + HugePage - 1) / HugePage * HugePage;
    void* memory = huge ? std::aligned_alloc(HugePage, bytes) : std::malloc(bytes);
    if (memory == nullptr)
        throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (huge)
        madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    // All bytes one: every slot free. A large table is set (and its pages taken) by several threads.
    std::size_t const used = capacity * sizeof(Slot);
    unsigned int const threads = TrevSDK::Triangles::Data::WorkerThreadCount(used, MinBytesPerSettingThread);
    auto set = [memory, used, threads](unsigned int t) {
        std::size_t const from = used * t / threads / sizeof(Slot) * sizeof(Slot);
        std::size_t const to = used * (t + 1) / threads / sizeof(Slot) * sizeof(Slot);
        std::memset(static_cast<unsigned char*>(memory) + from, 0xFF, to - from);
    };
    if (threads > 1)
        TrevSDK::Triangles::Data::RunOnWorkers(threads, set);
    else
        set(0);
    _slots.reset(static_cast<Slot*>(memory));
    _shardCapacity = shardCapacity;
    _limit = shardCapacity / 16 * LoadSixteenths;
    std::fill(std::begin(_used), std::end(_used), 0);
}

void MStlCornerTable::Reserve(std::size_t n)
{
    // A shard takes a little more than its share, since the hash does not share the corners out evenly.
    std::size_t const share = n / Shards + n / Shards / 32;
    std::size_t const shardCapacity = std::max(MinShardCapacity, share / LoadSixteenths * 16 + 16);
    if (shardCapacity <= _shardCapacity)
        return;
    std::unique_ptr<Slot[], FreeMemory> old = std::move(_slots);
    std::size_t const oldCapacity = _shardCapacity * Shards;
    _Allocate(shardCapacity);
    _points.reserve(n);
    for (std::size_t i = 0; i < oldCapacity; ++i)
    {
        Slot const& s = old[i];
        if (s.index != Free)
            {
            std::uint64_t const h = _HashOf({s.x, s.y, s.z});
            _Probe(h, s.x, s.y, s.z, _used[_ShardOf(h)])->index = s.index;
        }
    }
}

void MStlCornerTable::_Grow()
{
    Reserve(std::max<std::size_t>(2 * _limit * Shards, MinShardCapacity * Shards));
}

bool MStlCornerTable::Place(MStlRawTriangle const* triangles, std::size_t count, Slot** slots,
                            unsigned int threads, TrevSDK::Triangles::Data::MeshWorkerGroup* workers)
{
    return _Place(triangles, count, slots, threads, _points.size(), true, workers);
}

bool MStlCornerTable::PlaceBeside(MStlRawTriangle const* triangles, std::size_t count, Slot** slots,
                                  std::size_t pointsAtMost)
{
    return _Place(triangles, count, slots, 1, pointsAtMost, false, nullptr);
}

bool MStlCornerTable::_Place(MStlRawTriangle const* triangles, std::size_t count, Slot** slots,
                             unsigned int threads, std::size_t pointsAtMost, bool mayGrow,
                             TrevSDK::Triangles::Data::MeshWorkerGroup* workers)
{
    auto const corner = [triangles](std::size_t i) -> MMPoint3dIntegerTypes<long> const& {
        return triangles[i / 3].corners[i % 3];
    };
    count *= 3;
    if (pointsAtMost + count >= Waiting)
        return false;
    bool const roomy = _shardCapacity != 0 && *std::max_element(std::begin(_used), std::end(_used)) <= _limit;
    if (!roomy && !mayGrow)
        return false;
    if (_shardCapacity == 0)
        Reserve(count);
    if (*std::max_element(std::begin(_used), std::end(_used)) > _limit)
        _Grow();
    unsigned char owner[Shards];
    for (std::size_t s = 0; s < Shards; ++s)
        owner[s] = static_cast<unsigned char>(s % threads);
    // With several threads the corners' hashes are worked out once, each thread those of a stretch of
    // the corners; corners beyond the 32-bit range have hash 0, in the first shard.
    auto const hashOf = [&corner](std::size_t i) -> std::uint64_t {
        return _InRange(corner(i)) ? _HashOf(corner(i)) : 0;
    };
    bool const shared = threads > 1;
    if (shared)
    {
        _hashes.resize(count);
        auto hash = [&](unsigned int t) {
            for (std::size_t i = count * t / threads; i < count * (t + 1) / threads; ++i)
                _hashes[i] = hashOf(i);
        };
        if (workers != nullptr)
            workers->Run(threads, hash);
        else
            TrevSDK::Triangles::Data::RunOnWorkers(threads, hash);
    }
    std::uint64_t const* const hashes = _hashes.data();
    for (;;)
    {
        std::atomic<bool> full{false};
        // Every thread goes through all corners and places those of its own shards; the slots of its
        // corners a little ahead are fetched meanwhile.
        auto place = [&](unsigned int t) {
            // The counts of the thread's shards are kept here while it works: no cache line of them is
            // written by two threads. Only its own are read, as the others are written back meanwhile.
            std::size_t used[Shards];
            for (std::size_t s = t; s < Shards; s += threads)
                used[s] = _used[s];
            constexpr std::size_t Ahead = 256; // a power of two
            std::uint64_t ahead[Ahead];
            auto hashAhead = [&](std::size_t j) {
                std::uint64_t const h = shared ? hashes[j] : hashOf(j);
                ahead[j % Ahead] = h;
                if (owner[_ShardOf(h)] == t)
                    __builtin_prefetch(&_slots[_Home(h)]);
            };
            for (std::size_t j = 0; j < std::min(Ahead, count); ++j)
                hashAhead(j);
            for (std::size_t i = 0; i < count; ++i)
            {
                std::uint64_t const h = ahead[i % Ahead];
                if (i + Ahead < count)
                    hashAhead(i + Ahead); // takes the place of corner i's hash, read just now
                std::size_t const shard = _ShardOf(h);
                if (owner[shard] != t)
                    continue;
                MMPoint3dIntegerTypes<long> const& c = corner(i);
                if (!_InRange(c))
                {
                    slots[i] = nullptr;
                    continue;
                }
                if (used[shard] + 1 >= _shardCapacity)
                {
                    full = true;
                    break;
                }
                slots[i] = _Probe(h, static_cast<std::int32_t>(c.x), static_cast<std::int32_t>(c.y),
                                  static_cast<std::int32_t>(c.z), used[shard]);
            }
            for (std::size_t s = t; s < Shards; s += threads)
                _used[s] = used[s];
        };
        if (threads > 1 && workers != nullptr)
            workers->Run(threads, place);
        else if (threads > 1)
            TrevSDK::Triangles::Data::RunOnWorkers(threads, place);
        else
            place(0);
        if (!full)
            return true;
        if (!mayGrow)
            return false;
        _Grow();
    }
}
