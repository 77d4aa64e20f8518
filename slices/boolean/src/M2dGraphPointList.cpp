// The point list of the line graph: an open-addressing table for lookups by
// exact position and an array kept in point order for the sweeps.

#include <algorithm>

#include "slices/boolean/M2dExactIntersection.h"
#include "slices/boolean/M2dGraph.h"

size_t M2dGraph::MPointList::_Hash(const M2dGraphPoint& p)
{
    uint64_t h = uint64_t(p.x) * 0x9E3779B97F4A7C15ULL;
    h = (h ^ (h >> 29)) + uint64_t(p.y) * 0xBF58476D1CE4E5B9ULL;
    h = (h ^ (h >> 31)) + p.xNumerator * 0x94D049BB133111EBULL + p.yNumerator * 0x632BE59BD9B4E019ULL +
        p.denominator;
    h ^= h >> 32;
    return size_t(h);
}

M2dGraphPoint* M2dGraph::MPointList::_Find(const M2dGraphPoint& key) const
{
    size_t slot;
    return _Find(key, _Hash(key), slot);
}

M2dGraphPoint* M2dGraph::MPointList::_Find(const M2dGraphPoint& key, size_t hash, size_t& slot) const
{
    slot = 0;
    if (_slots.empty())
        return nullptr;
    const size_t mask = _slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask)
    {
        const Slot& s = _slots[i];
        if (!s.point)
        {
            slot = i;
            return nullptr;
        }
        // The stored hash spares reading points that merely share the probe chain.
        if (s.hash == hash && _Same(*s.point, key))
            return s.point;
    }
}

void M2dGraph::MPointList::_PrefetchInteger(int64_t x, int64_t y) const
{
    if (_slots.empty())
        return;
    M2dGraphPoint key;
    key.x = x;
    key.y = y;
    __builtin_prefetch(&_slots[_Hash(key) & (_slots.size() - 1)]);
}

void M2dGraph::MPointList::_Reserve(size_t n)
{
    size_t want = 1024;
    while (want < 2 * n)
        want *= 2;
    if (want > _slots.size())
        _Grow(want);
    // Callers reserve contour by contour: grow geometrically, or the copies add up quadratically.
    if (n > _ordered.capacity())
        _ordered.reserve(std::max(n, 2 * _ordered.capacity()));
}

size_t M2dGraph::MPointList::_FreeSlot(size_t hash) const
{
    const size_t mask = _slots.size() - 1;
    size_t i = hash & mask;
    while (_slots[i].point)
        i = (i + 1) & mask;
    return i;
}

void M2dGraph::MPointList::_Grow(size_t capacity)
{
    std::vector<Slot> old;
    old.swap(_slots);
    _slots.assign(std::max<size_t>(capacity, std::max<size_t>(1024, old.size() * 2)), Slot{});
    for (const Slot& s : old)
        if (s.point)
            _slots[_FreeSlot(s.hash)] = s;
}

void M2dGraph::MPointList::_Insert(M2dGraphPoint* p)
{
    const size_t hash = _Hash(*p);
    _InsertAt(p, hash, _slots.empty() ? 0 : _FreeSlot(hash));
}

void M2dGraph::MPointList::_InsertAt(M2dGraphPoint* p, size_t hash, size_t slot)
{
    if ((_size + 1) * 2 > _slots.size())
    {
        _Grow(0);
        slot = _FreeSlot(hash);
    }
    _slots[slot] = Slot{p, hash};
    ++_size;
    p->listIndex = _ordered.size();
    _ordered.push_back(p);
    _dirty = true;
}

void M2dGraph::MPointList::_Erase(M2dGraphPoint* p)
{
    const size_t mask = _slots.size() - 1;
    size_t i = _Hash(*p) & mask;
    while (_slots[i].point != p)
        i = (i + 1) & mask;
    // Backward-shift deletion keeps every probe chain unbroken.
    for (size_t j = (i + 1) & mask; _slots[j].point; j = (j + 1) & mask)
    {
        const size_t home = _slots[j].hash & mask;
        const bool movable = (j > i) ? (home <= i || home > j) : (home <= i && home > j);
        if (movable)
        {
            _slots[i] = _slots[j];
            i = j;
        }
    }
    _slots[i] = Slot{};
    --_size;
    _ordered[p->listIndex] = nullptr;
    _dirty = true;
}

void M2dGraph::MPointList::_Clear()
{
    std::fill(_slots.begin(), _slots.end(), Slot{});
    _size = 0;
    _ordered.clear();
    _sortedCount = 0;
    _dirty = false;
}

namespace
{
// Stable LSD radix sort of the entries by (ux, uy), 11 bits per pass, using
// only as many passes as the value ranges need.
struct RadixEntry
{
    uint64_t ux, uy;
    M2dGraphPoint* p;
};

void RadixSortByKeys(std::vector<RadixEntry>& v, uint64_t maxX, uint64_t maxY)
{
    constexpr unsigned digitBits = 11;
    constexpr size_t buckets = size_t(1) << digitBits;
    std::vector<RadixEntry> tmp(v.size());
    std::vector<size_t> count(buckets);
    auto pass = [&](bool onX, unsigned shift) {
        std::fill(count.begin(), count.end(), 0);
        for (const RadixEntry& e : v)
            ++count[((onX ? e.ux : e.uy) >> shift) & (buckets - 1)];
        size_t sum = 0;
        for (size_t& c : count)
        {
            const size_t n = c;
            c = sum;
            sum += n;
        }
        for (const RadixEntry& e : v)
            tmp[count[((onX ? e.ux : e.uy) >> shift) & (buckets - 1)]++] = e;
        v.swap(tmp);
    };
    for (unsigned shift = 0; shift < 64 && (shift == 0 || (maxY >> shift) != 0); shift += digitBits)
        pass(false, shift);
    for (unsigned shift = 0; shift < 64 && (shift == 0 || (maxX >> shift) != 0); shift += digitBits)
        pass(true, shift);
}
} // namespace

void M2dGraph::MPointList::_RadixSortByPosition(Vec& points)
{
    if (points.empty())
        return;
    int64_t xMin = points[0]->x, yMin = points[0]->y;
    for (const M2dGraphPoint* p : points)
    {
        xMin = std::min(xMin, p->x);
        yMin = std::min(yMin, p->y);
    }
    std::vector<RadixEntry> entries(points.size());
    uint64_t maxX = 0, maxY = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        M2dGraphPoint* p = points[i];
        entries[i] = RadixEntry{uint64_t(p->x) - uint64_t(xMin), uint64_t(p->y) - uint64_t(yMin), p};
        maxX = std::max(maxX, entries[i].ux);
        maxY = std::max(maxY, entries[i].uy);
    }
    RadixSortByKeys(entries, maxX, maxY);
    for (size_t i = 0; i < entries.size(); ++i)
        points[i] = entries[i].p;
    // Points sharing an integer position differ in their fractions.
    auto less = [](const M2dGraphPoint* a, const M2dGraphPoint* b) { return MSORT_2D_BOOL_POINTS(a, b) < 0; };
    for (size_t r = 0; r < entries.size();)
    {
        size_t e = r + 1;
        while (e < entries.size() && entries[e].ux == entries[r].ux && entries[e].uy == entries[r].uy)
            ++e;
        if (e - r > 1)
            std::sort(points.begin() + long(r), points.begin() + long(e), less);
        r = e;
    }
}

void M2dGraph::MPointList::_Sort() const
{
    if (!_dirty)
        return;
    // Drop erased entries; the part sorted last time stays sorted.
    size_t sorted = 0, w = 0;
    for (size_t r = 0; r < _ordered.size(); ++r)
    {
        if (!_ordered[r])
            continue;
        if (r < _sortedCount)
            ++sorted;
        _ordered[w++] = _ordered[r];
    }
    _ordered.resize(w);
    auto less = [](const M2dGraphPoint* a, const M2dGraphPoint* b) {
        if (a->x != b->x)
            return a->x < b->x;
        if (a->y != b->y)
            return a->y < b->y;
        return MSORT_2D_BOOL_POINTS(a, b) < 0;
    };
    if (sorted * 2 < _ordered.size())
    {
        // Mostly new points: a radix sort on the integer parts, then the
        // fractions decide within each run of one integer position.
        _RadixSortByPosition(_ordered);
    }
    else
    {
        // A few points appended: sort them and merge them in.
        std::sort(_ordered.begin() + long(sorted), _ordered.end(), less);
        std::inplace_merge(_ordered.begin(), _ordered.begin() + long(sorted), _ordered.end(), less);
    }
    for (size_t i = 0; i < _ordered.size(); ++i)
        _ordered[i]->listIndex = i;
    _sortedCount = _ordered.size();
    _dirty = false;
}

void M2dGraph::MPointList::_Swap(MPointList& o)
{
    std::swap(_slots, o._slots);
    std::swap(_size, o._size);
    std::swap(_ordered, o._ordered);
    std::swap(_dirty, o._dirty);
    std::swap(_sortedCount, o._sortedCount);
}
