#include "MStlCornerTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace
{
std::uint64_t _Hash(std::int32_t x, std::int32_t y, std::int32_t z)
{
    std::uint64_t h = static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 31) ^ static_cast<std::uint32_t>(y)) * 0xC2B2AE3D27D4EB4Full;
    h = (h ^ (h >> 29) ^ static_cast<std::uint32_t>(z)) * 0x165667B19E3779F9ull;
    return h ^ (h >> 32);
}

// At most this share of the slots is used (in 1/16): linear probing stays short at that load.
constexpr std::size_t LoadSixteenths = 11;
constexpr std::size_t MinCapacity = 1024;
constexpr std::size_t HugePage = std::size_t(2) << 20;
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
    _capacity = _limit = _used = 0;
    std::vector<MStlPoint*>().swap(_points);
    _wide.clear();
}

std::size_t MStlCornerTable::_Home(std::int32_t x, std::int32_t y, std::int32_t z) const
{
    // The hash scaled to the capacity (which need not be a power of two).
    return static_cast<std::size_t>((static_cast<unsigned __int128>(_Hash(x, y, z)) * _capacity) >> 64);
}

MStlCornerTable::Slot* MStlCornerTable::_Probe(std::int32_t x, std::int32_t y, std::int32_t z)
{
    Slot* const slots = _slots.get();
    for (std::size_t i = _Home(x, y, z);; i = i + 1 == _capacity ? 0 : i + 1)
    {
        Slot& s = slots[i];
        if (s.index == Free)
        {
            s.x = x;
            s.y = y;
            s.z = z;
            return &s;
        }
        if (s.x == x && s.y == y && s.z == z)
            return &s;
    }
}

void MStlCornerTable::Prefetch(MMPoint3dIntegerTypes<long> const& p) const
{
    if (_capacity != 0 && _Fits(p))
        __builtin_prefetch(&_slots[_Home(static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y),
                                         static_cast<std::int32_t>(p.z))]);
}

void MStlCornerTable::_Allocate(std::size_t capacity)
{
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
    // All bytes one: every slot free.
    std::memset(memory, 0xFF, capacity * sizeof(Slot));
    _slots.reset(static_cast<Slot*>(memory));
    _capacity = capacity;
    _limit = capacity / 16 * LoadSixteenths;
}

void MStlCornerTable::Reserve(std::size_t n)
{
    std::size_t const capacity = std::max(MinCapacity, n / LoadSixteenths * 16 + 16);
    if (capacity <= _capacity)
        return;
    std::unique_ptr<Slot[], FreeMemory> old = std::move(_slots);
    std::size_t const oldCapacity = _capacity;
    _Allocate(capacity);
    _points.reserve(n);
    for (std::size_t i = 0; i < oldCapacity; ++i)
    {
        Slot const& s = old[i];
        if (s.index != Free)
            _Probe(s.x, s.y, s.z)->index = s.index;
    }
}

void MStlCornerTable::_Grow()
{
    Reserve(2 * std::max(_used, MinCapacity / 2));
}
