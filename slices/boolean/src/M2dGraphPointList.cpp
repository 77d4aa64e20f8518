// The point list of the line graph: an open-addressing table for lookups by
// exact position and an array kept in point order for the sweeps.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "slices/boolean/M2dExactIntersection.h"
#include "slices/boolean/M2dGraph.h"
#include "MThreadScratch.h"

namespace
{
/// The least table size: small graphs are the common case.
constexpr size_t kMinSlots = 64;
/// Point counts up to which a comparison sort orders the points.
constexpr size_t kComparisonSortUpTo = 256;
/// Up to this many points appended to a sorted list merge in through arrays on the stack.
constexpr size_t kFewAdded = 64;
/// Up to this many points with packed keys are sorted by insertion alone.
constexpr size_t kInsertionSortUpTo = 64;
} // namespace

M2dGraphPoint* M2dGraph::MPointList::_Find(const M2dGraphPoint& key) const
{
    size_t slot;
    return _Find(key, _Hash(key), slot);
}

void M2dGraph::MPointList::_Reserve(size_t n)
{
    size_t want = kMinSlots;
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
    decltype(_slots) old;
    old.swap(_slots);
    _slots.assign(std::max<size_t>(capacity, std::max<size_t>(kMinSlots, old.size() * 2)), Slot{});
    for (const Slot& s : old)
        if (s.point)
            _slots[_FreeSlot(s.hash)] = s;
}

void M2dGraph::MPointList::_Insert(M2dGraphPoint* p)
{
    const size_t hash = _Hash(*p);
    _InsertAt(p, hash, _slots.empty() ? 0 : _FreeSlot(hash));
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
    _erased = true;
}

void M2dGraph::MPointList::_Clear()
{
    if (_size * 8 < _slots.size())
    {
        // A table kept from a larger graph: empty the slots in use only.
        // Every point is still in the table, so each search ends at its slot.
        const size_t mask = _slots.size() - 1;
        for (const M2dGraphPoint* p : _ordered)
        {
            if (!p)
                continue;
            size_t i = _Hash(*p) & mask;
            while (_slots[i].point != p)
                i = (i + 1) & mask;
            _slots[i] = Slot{};
        }
    }
    else
    {
        // A free slot is all zero bits (a null point and hash 0).
        static_assert(std::is_trivially_copyable_v<Slot>);
        if (!_slots.empty()) // an empty table has no storage to clear
            std::memset(static_cast<void*>(_slots.data()), 0, _slots.size() * sizeof(Slot));
    }
    _size = 0;
    _sortedCount = 0;
    _dirty = false;
    _erased = false;
}

namespace
{
// Scratch arrays of the sorts, in memory that the next sort reuses.
template <typename T> using Scratch = std::vector<T, MSharedRunAllocator<T>>;
using PointVec = M2dGraph::MPointList::Vec;

// Stable LSD radix sort of the entries by (ux, uy), 11 bits per pass, using
// only as many passes as the value ranges need; the counts of every pass
// are taken in one walk.
// points[i]->listIndex = i for every i from `from` on; the points lie apart
// in memory, so they are fetched some entries ahead.
void SetListIndices(const PointVec& points, size_t from)
{
    constexpr size_t ahead = 16;
    const size_t n = points.size();
    size_t i = from;
    for (; i + ahead < n; ++i)
    {
        __builtin_prefetch(points[i + ahead], 1);
        points[i]->listIndex = uint32_t(i);
    }
    for (; i < n; ++i)
        points[i]->listIndex = uint32_t(i);
}

template <typename Key> struct RadixEntry
{
    Key ux, uy;    ///< x and y less their least values
    uint32_t from; ///< the point's index in the unsorted array
};

constexpr unsigned kDigitBits = 11;
constexpr size_t kBuckets = size_t(1) << kDigitBits;

unsigned DigitCount(uint64_t max)
{
    unsigned n = 1;
    while (n * kDigitBits < 64 && (max >> (n * kDigitBits)) != 0)
        ++n;
    return n;
}

template <typename Key> void RadixSortByKeys(Scratch<RadixEntry<Key>>& v, uint64_t maxX, uint64_t maxY)
{
    constexpr size_t mask = kBuckets - 1;
    const unsigned digitsY = DigitCount(maxY), digitsX = DigitCount(maxX);
    // counts[d] for the digits of y, counts[digitsY + d] for those of x.
    std::vector<size_t> counts(size_t(digitsY + digitsX) * kBuckets, 0);
    size_t* cy = counts.data();
    size_t* cx = counts.data() + size_t(digitsY) * kBuckets;
    for (const RadixEntry<Key>& e : v)
    {
        const uint64_t ky = e.uy, kx = e.ux;
        for (unsigned d = 0; d < digitsY; ++d)
            ++cy[d * kBuckets + ((ky >> (d * kDigitBits)) & mask)];
        for (unsigned d = 0; d < digitsX; ++d)
            ++cx[d * kBuckets + ((kx >> (d * kDigitBits)) & mask)];
    }
    Scratch<RadixEntry<Key>> tmp(v.size());
    auto pass = [&](bool onX, unsigned d) {
        size_t* c = (onX ? cx : cy) + size_t(d) * kBuckets;
        const unsigned shift = d * kDigitBits;
        const uint64_t first = onX ? uint64_t(v[0].ux) : uint64_t(v[0].uy);
        // A digit that is the same everywhere leaves the order as it is.
        if (c[(first >> shift) & mask] == v.size())
            return;
        size_t sum = 0;
        for (size_t b = 0; b < kBuckets; ++b)
        {
            const size_t n = c[b];
            c[b] = sum;
            sum += n;
        }
        if (onX)
            for (const RadixEntry<Key>& e : v)
                tmp[c[(uint64_t(e.ux) >> shift) & mask]++] = e;
        else
            for (const RadixEntry<Key>& e : v)
                tmp[c[(uint64_t(e.uy) >> shift) & mask]++] = e;
        v.swap(tmp);
    };
    for (unsigned d = 0; d < digitsY; ++d)
        pass(false, d);
    for (unsigned d = 0; d < digitsX; ++d)
        pass(true, d);
}

// Sorts by insertion, testing against the least element first so that the
// inner loop needs no bound. The points of a small graph come contour by
// contour, in long ordered runs: insertion moves few of them, where the
// partitioning of std::sort compares them against pivots like coin tosses.
// It is a stable sort; the callers' orders have no ties that it could keep
// differently.
template <typename T, typename Less> void InsertionSort(T* a, size_t n, Less less)
{
    for (size_t i = 1; i < n; ++i)
    {
        const T e = a[i];
        if (less(e, a[0]))
        {
            std::move_backward(a, a + i, a + i + 1);
            a[0] = e;
            continue;
        }
        size_t j = i;
        while (less(e, a[j - 1]))
        {
            a[j] = a[j - 1];
            --j;
        }
        a[j] = e;
    }
}

// Orders a and b, the smaller first, without a branch.
inline void OrderPair(uint64_t& a, uint64_t& b)
{
    const uint64_t x = a, y = b;
    const bool swap = y < x;
    a = swap ? y : x;
    b = swap ? x : y;
}

// A sorting network for 16 words in 60 comparisons (10 layers): it sorts
// every input, which the 0-1 principle lets a test of all 2^16 inputs of
// zeros and ones show.
constexpr uint8_t kNetwork16[][2] = {
    {0, 13}, {1, 12}, {2, 15}, {3, 14}, {4, 8},  {5, 6},   {7, 11},  {9, 10},  {0, 5},   {1, 7},
    {2, 9},  {3, 4},  {6, 13}, {8, 14}, {10, 15}, {11, 12}, {0, 1},   {2, 3},   {4, 5},   {6, 8},
    {7, 9},  {10, 11}, {12, 13}, {14, 15}, {0, 2}, {1, 3},   {4, 10},  {5, 11},  {6, 7},   {8, 9},
    {12, 14}, {13, 15}, {1, 2}, {3, 12}, {4, 6},  {5, 7},   {8, 10},  {9, 11},  {13, 14}, {1, 4},
    {2, 6},  {5, 8},  {7, 10}, {9, 13}, {11, 14}, {2, 4},   {3, 6},   {9, 12},  {11, 13}, {3, 5},
    {6, 8},  {7, 9},  {10, 12}, {3, 4}, {5, 6},   {7, 8},   {9, 10},  {11, 12}, {6, 7},   {8, 9}};

template <size_t... K> inline void ApplyNetwork16(uint64_t* v, std::index_sequence<K...>)
{
    (OrderPair(v[kNetwork16[K][0]], v[kNetwork16[K][1]]), ...);
}

inline void SortSixteen(uint64_t* v)
{
    ApplyNetwork16(v, std::make_index_sequence<sizeof(kNetwork16) / sizeof(kNetwork16[0])>());
}

// Merges two ordered runs into `out`, the smaller word chosen without a
// branch (which run it comes from follows no pattern).
inline void MergeRuns(const uint64_t* a, const uint64_t* aEnd, const uint64_t* b, const uint64_t* bEnd, uint64_t* out)
{
    while (a != aEnd && b != bEnd)
    {
        const uint64_t x = *a, y = *b;
        const bool takeB = y < x;
        *out++ = takeB ? y : x;
        a += !takeB;
        b += takeB;
    }
    while (a != aEnd)
        *out++ = *a++;
    while (b != bEnd)
        *out++ = *b++;
}

/// Room for the words of SortDistinctWords: the count rounded up to blocks of 16.
constexpr size_t kWordRoom = (kComparisonSortUpTo + 15) / 16 * 16;

// Sorts n <= kComparisonSortUpTo distinct words below UINT64_MAX (`words`
// and `spare` have room for kWordRoom); returns the array that holds them
// sorted. A few by insertion; else blocks of 16 (the last one filled up with
// UINT64_MAX) through the network, then merged. The points of a small graph
// come contour by contour, their order along x rising and falling by turns:
// an insertion sort moves about half of them past each other, with a branch
// that guesses wrong at the end of every insertion, where the network and
// the merges take no branch that depends on the words.
const uint64_t* SortDistinctWords(uint64_t* words, uint64_t* spare, size_t n)
{
    if (n <= 8)
    {
        InsertionSort(words, n, [](uint64_t a, uint64_t b) { return a < b; });
        return words;
    }
    const size_t blocks = (n + 15) / 16;
    std::fill(words + n, words + blocks * 16, UINT64_MAX);
    for (size_t b = 0; b < blocks; ++b)
        SortSixteen(words + 16 * b);
    if (blocks == 1)
        return words;
    if (blocks == 2)
    {
        // Each block ends in UINT64_MAX, which no word passes: n steps need no bound.
        uint64_t a[17], b[17];
        std::copy(words, words + 16, a);
        std::copy(words + 16, words + 32, b);
        a[16] = b[16] = UINT64_MAX;
        const uint64_t* x = a;
        const uint64_t* y = b;
        for (size_t k = 0; k < n; ++k)
        {
            const uint64_t u = *x, v = *y;
            const bool takeY = v < u;
            spare[k] = takeY ? v : u;
            x += !takeY;
            y += takeY;
        }
        return spare;
    }
    const size_t total = blocks * 16;
    uint64_t* from = words;
    uint64_t* to = spare;
    for (size_t width = 16; width < total; width *= 2)
    {
        for (size_t lo = 0; lo < total; lo += 2 * width)
        {
            const size_t mid = std::min(lo + width, total), hi = std::min(lo + 2 * width, total);
            MergeRuns(from + lo, from + mid, from + mid, from + hi, to + lo);
        }
        std::swap(from, to);
    }
    return from;
}

// Sorts a few points in point order through copies of their integer
// positions, so that most comparisons read no point. With `setListIndices`
// (a sort of the whole list) every point learns its position.
void SortFew(PointVec::iterator first, PointVec::iterator last, bool setListIndices)
{
    struct Key
    {
        int64_t x, y;
        M2dGraphPoint* point;
    };
    // The callers sort at most kComparisonSortUpTo points: the keys fit on the stack.
    const size_t n = size_t(last - first);
    int64_t xMin = INT64_MAX, xMax = INT64_MIN, yMin = INT64_MAX, yMax = INT64_MIN;
    uint64_t fractions = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const M2dGraphPoint* p = first[long(i)];
        xMin = std::min(xMin, p->x);
        xMax = std::max(xMax, p->x);
        yMin = std::min(yMin, p->y);
        yMax = std::max(yMax, p->y);
        fractions |= p->xNumerator | p->yNumerator;
    }
    if (n > 0 && fractions == 0)
    {
        // Integer points only, which are unique: when both integer parts and
        // the point's index fit in one word below UINT64_MAX, the words are
        // sorted alone.
        const unsigned xBits = unsigned(std::bit_width(uint64_t(xMax) - uint64_t(xMin)));
        const unsigned yBits = unsigned(std::bit_width(uint64_t(yMax) - uint64_t(yMin)));
        const unsigned indexBits = unsigned(std::bit_width(n - 1));
        if (xBits + yBits + indexBits < 64)
        {
            const unsigned yShift = indexBits, xShift = yBits + indexBits;
            uint64_t words[kWordRoom], spare[kWordRoom];
            M2dGraphPoint* points[kComparisonSortUpTo];
            for (size_t i = 0; i < n; ++i)
            {
                M2dGraphPoint* p = first[long(i)];
                points[i] = p;
                words[i] = ((uint64_t(p->x) - uint64_t(xMin)) << xShift) |
                           ((uint64_t(p->y) - uint64_t(yMin)) << yShift) | i;
            }
            const uint64_t* sorted = SortDistinctWords(words, spare, n);
            const uint64_t indexMask = (uint64_t(1) << indexBits) - 1;
            for (size_t i = 0; i < n; ++i)
            {
                M2dGraphPoint* p = points[sorted[i] & indexMask];
                first[long(i)] = p;
                if (setListIndices)
                    p->listIndex = uint32_t(i);
            }
            return;
        }
    }
    if (n > 0 && uint64_t(xMax) - uint64_t(xMin) <= UINT32_MAX &&
        uint64_t(yMax) - uint64_t(yMin) <= UINT32_MAX)
    {
        // Both integer parts in one word: one comparison for most pairs.
        struct Packed
        {
            uint64_t key;
            M2dGraphPoint* point;
        };
        Packed packed[kComparisonSortUpTo];
        for (size_t i = 0; i < n; ++i)
        {
            M2dGraphPoint* p = first[long(i)];
            packed[i] =
                Packed{((uint64_t(p->x) - uint64_t(xMin)) << 32) | (uint64_t(p->y) - uint64_t(yMin)), p};
        }
        // Integer points only: unique points have unique words.
        auto byKey = [](const Packed& a, const Packed& b) { return a.key < b.key; };
        auto byKeyAndFractions = [](const Packed& a, const Packed& b) {
            if (a.key != b.key)
                return a.key < b.key;
            return MSORT_2D_BOOL_POINTS(a.point, b.point) < 0;
        };
        if (n <= kInsertionSortUpTo)
        {
            if (fractions == 0)
                InsertionSort(packed, n, byKey);
            else
                InsertionSort(packed, n, byKeyAndFractions);
        }
        else if (fractions == 0)
            std::sort(packed, packed + n, byKey);
        else
            std::sort(packed, packed + n, byKeyAndFractions);
        for (size_t i = 0; i < n; ++i)
        {
            first[long(i)] = packed[i].point;
            if (setListIndices)
                packed[i].point->listIndex = uint32_t(i);
        }
        return;
    }
    Key keys[kComparisonSortUpTo];
    for (size_t i = 0; i < n; ++i)
        keys[i] = Key{first[long(i)]->x, first[long(i)]->y, first[long(i)]};
    std::sort(keys, keys + n, [](const Key& a, const Key& b) {
        if (a.x != b.x)
            return a.x < b.x;
        if (a.y != b.y)
            return a.y < b.y;
        return MSORT_2D_BOOL_POINTS(a.point, b.point) < 0;
    });
    for (size_t i = 0; i < n; ++i)
    {
        first[long(i)] = keys[i].point;
        if (setListIndices)
            keys[i].point->listIndex = uint32_t(i);
    }
}

struct RawPosition
{
    int64_t x, y;
};

// Sorts the points into MSORT_2D_BOOL_POINTS order by their integer parts
// (offset by the least x and y); runs of one integer position are sorted
// by their fractions. Writes every point's position into its listIndex, in
// the unsorted order: that is the points' order in memory, mostly.
template <typename Key>
void SortByPosition(PointVec& points, Scratch<RawPosition>& raw, int64_t xMin, int64_t yMin, uint64_t maxX,
                    uint64_t maxY)
{
    const PointVec input(points);
    Scratch<RadixEntry<Key>> entries(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        entries[i] = RadixEntry<Key>{Key(uint64_t(raw[i].x) - uint64_t(xMin)),
                                     Key(uint64_t(raw[i].y) - uint64_t(yMin)), uint32_t(i)};
    Scratch<RawPosition>().swap(raw);
    RadixSortByKeys(entries, maxX, maxY);
    // Points are unique: the fraction order has no ties, so the runs' order does not depend on the sort used.
    auto less = [&input](const RadixEntry<Key>& a, const RadixEntry<Key>& b) {
        return MSORT_2D_BOOL_POINTS(input[a.from], input[b.from]) < 0;
    };
    Scratch<uint32_t> position(points.size());
    for (size_t r = 0; r < entries.size();)
    {
        size_t e = r + 1;
        while (e < entries.size() && entries[e].ux == entries[r].ux && entries[e].uy == entries[r].uy)
            ++e;
        if (e - r > 1)
            std::sort(entries.begin() + long(r), entries.begin() + long(e), less);
        for (size_t i = r; i < e; ++i)
        {
            points[i] = input[entries[i].from];
            position[entries[i].from] = uint32_t(i);
        }
        r = e;
    }
    constexpr size_t ahead = 16;
    for (size_t i = 0; i < input.size(); ++i)
    {
        if (i + ahead < input.size())
            __builtin_prefetch(input[i + ahead], 1);
        input[i]->listIndex = position[i];
    }
}
} // namespace

void M2dGraph::MPointList::_RadixSortByPosition(Vec& points)
{
    if (points.empty())
        return;
    // One walk over the points reads their positions; the passes after it
    // run over the compact entries only.
    Scratch<RawPosition> raw(points.size());
    int64_t xMin = points[0]->x, yMin = points[0]->y, xMax = xMin, yMax = yMin;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const M2dGraphPoint* p = points[i];
        if (i + 16 < points.size())
            __builtin_prefetch(points[i + 16]);
        raw[i] = RawPosition{p->x, p->y};
        xMin = std::min(xMin, p->x);
        xMax = std::max(xMax, p->x);
        yMin = std::min(yMin, p->y);
        yMax = std::max(yMax, p->y);
    }
    const uint64_t maxX = uint64_t(xMax) - uint64_t(xMin), maxY = uint64_t(yMax) - uint64_t(yMin);
    if (maxX <= UINT32_MAX && maxY <= UINT32_MAX)
        SortByPosition<uint32_t>(points, raw, xMin, yMin, maxX, maxY);
    else
        SortByPosition<uint64_t>(points, raw, xMin, yMin, maxX, maxY);
}

void M2dGraph::MPointList::_Sort() const
{
    if (!_dirty)
        return;
    // Drop erased entries; the part sorted last time stays sorted.
    size_t sorted = std::min(_sortedCount, _ordered.size());
    // Entries before this one keep their place (and their list index).
    size_t firstMoved = _ordered.size();
    if (_erased)
    {
        size_t w = 0;
        sorted = 0;
        for (size_t r = 0; r < _ordered.size(); ++r)
        {
            if (!_ordered[r])
            {
                firstMoved = std::min(firstMoved, w);
                continue;
            }
            if (r < _sortedCount)
                ++sorted;
            _ordered[w++] = _ordered[r];
        }
        _ordered.resize(w);
        _erased = false;
    }
    auto less = [](const M2dGraphPoint* a, const M2dGraphPoint* b) {
        if (a->x != b->x)
            return a->x < b->x;
        if (a->y != b->y)
            return a->y < b->y;
        return MSORT_2D_BOOL_POINTS(a, b) < 0;
    };
    if (_ordered.size() <= kComparisonSortUpTo && sorted * 2 < _ordered.size())
    {
        // Few points, mostly new: the counting passes of the radix sort cost more than comparing.
        SortFew(_ordered.begin(), _ordered.end(), true);
    }
    else if (sorted * 2 < _ordered.size())
    {
        // Mostly new points: a radix sort on the integer parts, then the
        // fractions decide within each run of one integer position.
        _RadixSortByPosition(_ordered);
    }
    else
    {
        // A few points appended: sort them and merge them in. Each finds its
        // place by a binary search (points are unique: no ties), so the
        // sorted points between are moved as a block, not compared.
        if (_ordered.size() - sorted <= kComparisonSortUpTo)
            SortFew(_ordered.begin() + long(sorted), _ordered.end(), false);
        else
            std::sort(_ordered.begin() + long(sorted), _ordered.end(), less);
        const size_t count = _ordered.size() - sorted;
        size_t firstAt = _ordered.size();
        auto merge = [&](M2dGraphPoint** added, size_t* at) {
            std::copy(_ordered.begin() + long(sorted), _ordered.end(), added);
            size_t lo = 0;
            for (size_t k = 0; k < count; ++k)
            {
                lo = size_t(std::lower_bound(_ordered.begin() + long(lo), _ordered.begin() + long(sorted),
                                             added[k], less) -
                            _ordered.begin());
                at[k] = lo;
            }
            if (count > 0)
                firstAt = at[0];
            // Fill from the back: old entry i moves up by the number of added points before it.
            size_t w = _ordered.size();
            size_t r = sorted;
            for (size_t k = count; k-- > 0;)
            {
                const size_t n = r - at[k];
                w -= n;
                r -= n;
                std::copy_backward(_ordered.begin() + long(r), _ordered.begin() + long(r + n),
                                   _ordered.begin() + long(w + n));
                _ordered[--w] = added[k];
            }
        };
        if (count <= kFewAdded)
        {
            // The common case after a split: a few crossings, merged through arrays on the stack.
            M2dGraphPoint* added[kFewAdded];
            size_t at[kFewAdded];
            merge(added, at);
        }
        else
        {
            struct AddedTag;
            struct AtTag;
            Bool2d::MThreadScratch<M2dGraphPoint*, AddedTag> addedScratch;
            Bool2d::MThreadScratch<size_t, AtTag> atScratch;
            addedScratch->resize(count);
            atScratch->resize(count);
            merge(addedScratch->data(), atScratch->data());
        }
        // The added points go in from the first one's place on; the sorted
        // points before it stay where they are.
        SetListIndices(_ordered, std::min(firstMoved, firstAt));
    }
    _sortedCount = _ordered.size();
    _dirty = false;
}

void M2dGraph::MPointList::_Swap(MPointList& o)
{
    std::swap(_slots, o._slots);
    std::swap(_size, o._size);
    std::swap(_ordered, o._ordered);
    std::swap(_dirty, o._dirty);
    std::swap(_erased, o._erased);
    std::swap(_sortedCount, o._sortedCount);
}
