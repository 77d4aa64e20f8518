#pragma once

// The numbers that a mesh writer gives the points its triangles use: an open-addressing table keyed
// by the point's address, far cheaper than a node-based map for a million points.

#include <cstddef>
#include <cstdint>
#include <vector>

class MStlPoint;

namespace Format_3MF
{

class PointNumbering
{
public:
    static constexpr std::int32_t kUnnumbered = -1;

    /// Empties the table and sizes it for up to `points` points.
    void Reset(std::size_t points)
    {
        std::size_t capacity = 16;
        while (capacity < points * 2)
            capacity *= 2;
        _slots.assign(capacity, Slot{});
        _size = 0;
    }

    /// Adds the point, unnumbered, unless it is in the table.
    void Add(MStlPoint const* point)
    {
        if (2 * (_size + 1) > _slots.size())
            _Grow();
        Slot& slot = _Find(point);
        if (slot.point == nullptr)
        {
            slot.point = point;
            ++_size;
        }
    }

    /// The point's number slot; null for a point not in the table.
    std::int32_t* Find(MStlPoint const* point)
    {
        if (_slots.empty())
            return nullptr;
        Slot& slot = _Find(point);
        return slot.point == nullptr ? nullptr : &slot.number;
    }

    /// Starts loading the point's first slot into the cache; a loop that prefetches a few points
    /// ahead of the ones it adds or finds hides most of the table's memory latency.
    void Prefetch(MStlPoint const* point) const
    {
        if (!_slots.empty())
            __builtin_prefetch(&_slots[_Home(point)]);
    }

    std::size_t Size() const { return _size; }

private:
    struct Slot
    {
        MStlPoint const* point = nullptr;
        std::int32_t number = kUnnumbered;
    };

    // Where the point's search starts: Fibonacci hashing of the address spreads neighbouring
    // allocations over the table.
    std::size_t _Home(MStlPoint const* point) const
    {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(point) >> 3) *
                                        UINT64_C(11400714819323198485) >> 20) &
               (_slots.size() - 1);
    }

    Slot& _Find(MStlPoint const* point)
    {
        std::size_t const mask = _slots.size() - 1;
        std::size_t at = _Home(point);
        while (_slots[at].point != nullptr && _slots[at].point != point)
            at = (at + 1) & mask;
        return _slots[at];
    }

    void _Grow()
    {
        std::vector<Slot> old;
        old.swap(_slots);
        _slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        for (Slot const& slot : old)
            if (slot.point != nullptr)
                _Find(slot.point) = slot;
    }

    std::vector<Slot> _slots;
    std::size_t _size = 0;
};

} // namespace Format_3MF
