#include "triangles/data/mesh/MStlPointContainer.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlElementPools.h"
#include "triangles/data/mesh/MStlPointList.h"
#include "triangles/data/mesh/MeshWorkers.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
// A list linked in sort order by the sort of a large list: its ends and every twentieth node from the
// head on (the starts of the shadow index's runs).
struct SortedLinks
{
    MStlPointContainer::Node* head = nullptr;
    MStlPointContainer::Node* tail = nullptr;
    std::vector<MStlPointContainer::Node*> starts;
};

// A point's sort key beside its node, for sorting large lists.
struct Keyed
{
    long a, b, c;
    unsigned short m;
    MStlPointContainer::Node* node;
};

bool _KeyedLess(Keyed const& l, Keyed const& r)
{
    if (l.a != r.a)
        return l.a < r.a;
    if (l.b != r.b)
        return l.b < r.b;
    if (l.c != r.c)
        return l.c < r.c;
    return l.m < r.m;
}

// Fewer keys than this are sorted by one thread; a part of fewer than twice as many is not split.
constexpr std::size_t MinPerSortThread = 200000;
constexpr std::size_t MinPerSortPart = 100000;

// Sorts [first, last) with up to `threads` threads: the range is split at a sampled key (by the calling
// thread), then both parts are sorted at the same time. The order is a sorted one, the same as
// std::sort's wherever no two keys are equal.
void _SortKeyed(Keyed* first, Keyed* last, unsigned int threads)
{
    std::size_t const n = static_cast<std::size_t>(last - first);
    if (threads < 2 || n < 2 * MinPerSortPart)
    {
        std::sort(first, last, _KeyedLess);
        return;
    }
    constexpr std::size_t Samples = 63;
    std::vector<Keyed> sample;
    sample.reserve(Samples);
    for (std::size_t i = 0; i < Samples; ++i)
        sample.push_back(first[i * (n - 1) / (Samples - 1)]);
    std::nth_element(sample.begin(), sample.begin() + Samples / 2, sample.end(), _KeyedLess);
    Keyed const pivot = sample[Samples / 2];
    Keyed* middle = std::partition(first, last, [&pivot](Keyed const& k) { return _KeyedLess(k, pivot); });
    if (middle == first)
        middle = std::partition(first, last, [&pivot](Keyed const& k) { return !_KeyedLess(pivot, k); });
    if (middle == last)
    {
        std::sort(first, last, _KeyedLess);
        return;
    }
    unsigned int const lower = threads / 2;
    TrevSDK::Triangles::Data::RunOnWorkers(2, [&](unsigned int t) {
        if (t == 0)
            _SortKeyed(first, middle, lower);
        else
            _SortKeyed(middle, last, threads - lower);
    });
}

// The sort key of a point in a sort mode (1 or 2).
Keyed _KeyOf(MStlPointContainer::Node* node, MStlPointSortMode mode)
{
    MStlPoint const& p = node->element;
    if (mode == 1)
        return {p.GetZ(), p.GetX(), p.GetY(), p.GetMultiplicity(), node};
    return {p.GetX(), p.GetY(), p.GetZ(), p.GetMultiplicity(), node};
}

// The number of bits that hold every value from 0 to `span`.
unsigned int _BitsFor(unsigned long long span)
{
    unsigned int bits = 0;
    while (bits < 64 && (span >> bits) != 0)
        ++bits;
    return bits;
}

// Sorts the items of the points of every share (forShare(t, f) calls f with the nodes of share t) with
// `threads` threads and links the nodes in that order (`sorted`), reading no link of them before. A first
// walk over the shares counts the items of each key interval that `bounds` (sorted) delimit; a second one
// puts every item straight into its place in one array (its interval's stretch, there the part of its share),
// so that the items are held once. Every thread then sorts intervals of its own, one after another, with
// sortRange(first, last), which sorts by `less`: with more intervals than threads the scratch memory a sort
// of one needs stays small. Interval b holds the keys not below bounds[b - 1] and below bounds[b]; the
// intervals follow one another in key order, so the order is the one sorted order as long as no two keys are
// equal; false (no link changed) when two are or when the shares do not hold `count` points together, the
// same ones in both walks. Once the order is known the threads link the nodes, each for a stretch of it.
template <class Item, class ForShare, class Collect, class Less, class SortRange>
bool _SortPartitioned(SortedLinks& sorted, ForShare const& forShare, std::size_t count, unsigned int threads,
                      std::vector<Item> const& bounds, Collect const& collect, Less const& less,
                      SortRange const& sortRange)
{
    using Node = MStlPointContainer::Node;
    auto intervalOf = [&bounds, &less](Item const& item) {
        return static_cast<std::size_t>(std::upper_bound(bounds.begin(), bounds.end(), item, less) -
                                        bounds.begin());
    };
    std::size_t const intervals = bounds.size() + 1;
    // at[t * intervals + b]: the items of share t in interval b, then where the next of them goes.
    std::vector<std::size_t> at(static_cast<std::size_t>(threads) * intervals, 0);
    TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int t) {
        std::size_t* const mine = at.data() + static_cast<std::size_t>(t) * intervals;
        forShare(t, [mine, &collect, &intervalOf](Node* node) { ++mine[intervalOf(collect(node))]; });
    });
    // Interval b takes the stretch from begin[b] on.
    std::vector<std::size_t> begin(intervals + 1, 0);
    std::vector<std::size_t> end(at.size());
    for (std::size_t b = 0; b < intervals; ++b)
    {
        begin[b + 1] = begin[b];
        for (unsigned int t = 0; t < threads; ++t)
        {
            std::size_t const n = at[t * intervals + b];
            at[t * intervals + b] = begin[b + 1];
            begin[b + 1] += n;
            end[t * intervals + b] = begin[b + 1];
        }
    }
    if (begin[intervals] != count)
        return false;
    // Left uninitialised: every item is written once below.
    std::unique_ptr<Item[]> const items(new Item[count]);
    std::vector<char> placed(threads, 1);
    TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int t) {
        std::size_t* const next = at.data() + static_cast<std::size_t>(t) * intervals;
        std::size_t const* const last = end.data() + static_cast<std::size_t>(t) * intervals;
        char& fits = placed[t];
        Item* const to = items.get();
        forShare(t, [next, last, to, &fits, &collect, &intervalOf](Node* node) {
            Item const item = collect(node);
            std::size_t const b = intervalOf(item);
            if (next[b] < last[b])
                to[next[b]++] = item;
            else
                fits = 0;
        });
        for (std::size_t b = 0; b < intervals; ++b)
            if (next[b] != last[b])
                fits = 0;
    });
    if (std::find(placed.begin(), placed.end(), 0) != placed.end())
        return false;
    std::vector<char> distinct(intervals, 1);
    TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int t) {
        for (std::size_t b = t; b < intervals; b += threads)
        {
            Item* const first = items.get() + begin[b];
            Item* const last = items.get() + begin[b + 1];
            sortRange(first, last);
            for (Item* item = first; item != last; ++item)
                if (item != first && !less(item[-1], *item))
                    distinct[b] = 0;
        }
    });
    if (std::find(distinct.begin(), distinct.end(), 0) != distinct.end())
        return false;
    Item const* const sortedItems = items.get();
    sorted.starts.resize((count + 19) / 20);
    TrevSDK::Triangles::Data::RunOnWorkers(threads, [&sorted, sortedItems, count, threads](unsigned int t) {
        for (std::size_t i = count * t / threads; i < count * (t + 1) / threads; ++i)
        {
            Node* const node = sortedItems[i].node;
            node->next = i + 1 < count ? sortedItems[i + 1].node : nullptr;
            if (i % 20 == 0)
                sorted.starts[i / 20] = node;
        }
    });
    sorted.head = sortedItems[0].node;
    sorted.tail = sortedItems[count - 1].node;
    return true;
}

// Links the points of `list` in sort order (`sorted`) without reading the list's links before: the slots of
// the pool, which lie one after another in memory, are shared out to `threads` threads, which collect
// the keys of their points and sort them as _SortPartitioned does. A first walk over the slots finds the
// spans of the key's parts; where these fit into 64 bits together, the keys are sorted as single
// integers (the parts' offsets from their smallest values side by side, which orders them as the parts
// do). The order is the only sorted one as long as no two keys are equal. False (no link changed) when
// two keys are equal or the slots do not hold exactly `count` points of the list.
bool _SortBySlots(SortedLinks& sorted, MStlPointElementPool const& pool, MStlPointList const* list,
                  unsigned long count, MStlPointSortMode mode, unsigned int threads)
{
    using Node = MStlPointContainer::Node;
    struct Packed
    {
        unsigned long long key;
        Node* node;
    };
    // The smallest and largest of each part of the keys met, and how many keys.
    struct Range
    {
        long lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        unsigned short mHi = 0;
        std::size_t n = 0;
        void Add(long const* v, unsigned short m)
        {
            for (int d = 0; d < 3; ++d)
            {
                lo[d] = n > 0 ? std::min(lo[d], v[d]) : v[d];
                hi[d] = n > 0 ? std::max(hi[d], v[d]) : v[d];
            }
            mHi = std::max(mHi, m);
            ++n;
        }
        void Add(Range const& other)
        {
            if (other.n == 0)
                return;
            for (int d = 0; d < 3; ++d)
            {
                lo[d] = n > 0 ? std::min(lo[d], other.lo[d]) : other.lo[d];
                hi[d] = n > 0 ? std::max(hi[d], other.hi[d]) : other.hi[d];
            }
            mHi = std::max(mHi, other.mHi);
            n += other.n;
        }
    };
    // Calls f with every node of the list among the slots of share t, in slot order.
    auto forShare = [&](unsigned int t, auto const& f) { pool.ForEachOfListInShare(list, t, threads, f); };
    // The walk that finds the spans also samples about SamplesPerShare keys of every share, evenly; the
    // bounds of the key intervals the sort deals the keys out to lie at even ranks of the samples.
    constexpr std::size_t SamplesPerShare = 256;
    std::size_t const perShare = count / threads + 1;
    std::size_t const sampleStep = std::max<std::size_t>(1, perShare / SamplesPerShare);
    std::vector<Range> ranges(threads);
    std::vector<std::vector<Keyed>> samples(threads);
    TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int t) {
        std::size_t seen = 0;
        samples[t].reserve(perShare / sampleStep + 1);
        forShare(t, [&ranges, &samples, &seen, sampleStep, t, mode](Node* node) {
            Keyed const key = _KeyOf(node, mode);
            long const v[3] = {key.a, key.b, key.c};
            ranges[t].Add(v, key.m);
            if (seen++ % sampleStep == 0)
                samples[t].push_back(key);
        });
    });
    Range all;
    for (Range const& range : ranges)
        all.Add(range);
    if (all.n != count || count == 0)
        return false;
    std::vector<Keyed> sampled;
    for (std::vector<Keyed> const& share : samples)
        sampled.insert(sampled.end(), share.begin(), share.end());
    std::sort(sampled.begin(), sampled.end(), _KeyedLess);
    // Each thread sorts IntervalsPerThread intervals of the keys in turn.
    constexpr unsigned int IntervalsPerThread = 4;
    unsigned int const intervals = threads * IntervalsPerThread;
    std::vector<Keyed> bounds;
    for (unsigned int b = 1; b < intervals && !sampled.empty(); ++b)
        bounds.push_back(sampled[b * sampled.size() / intervals]);
    unsigned int bits[4];
    for (int d = 0; d < 3; ++d)
        bits[d] = _BitsFor(static_cast<unsigned long long>(all.hi[d]) - static_cast<unsigned long long>(all.lo[d]));
    bits[3] = _BitsFor(all.mHi);
    bool const packs = bits[0] + bits[1] + bits[2] + bits[3] <= 64;
    auto pack = [&bits, &all, mode](Node* node) {
        Keyed const k = _KeyOf(node, mode);
        long const v[3] = {k.a, k.b, k.c};
        unsigned long long key = 0;
        for (int d = 0; d < 3; ++d)
            key = (bits[d] == 0 ? key : key << bits[d]) |
                  (static_cast<unsigned long long>(v[d]) - static_cast<unsigned long long>(all.lo[d]));
        return Packed{bits[3] == 0 ? key : (key << bits[3]) | k.m, node};
    };
    if (packs)
    {
        // The packed keys are sorted by their digits, lowest first, over the bits they use.
        unsigned int const keyBits = bits[0] + bits[1] + bits[2] + bits[3];
        auto byDigits = [keyBits](Packed* first, Packed* last) {
            constexpr unsigned int DigitBits = 11;
            constexpr std::size_t Digits = std::size_t{1} << DigitBits;
            std::size_t const n = static_cast<std::size_t>(last - first);
            if (n < 2 || keyBits == 0)
                return;
            std::unique_ptr<Packed[]> const spare(new Packed[n]);
            std::vector<std::size_t> counts(Digits);
            Packed* from = first;
            Packed* to = spare.get();
            for (unsigned int shift = 0; shift < keyBits; shift += DigitBits)
            {
                std::fill(counts.begin(), counts.end(), 0);
                for (std::size_t i = 0; i < n; ++i)
                    ++counts[(from[i].key >> shift) & (Digits - 1)];
                std::size_t at = 0;
                for (std::size_t& c : counts)
                    at += std::exchange(c, at);
                for (std::size_t i = 0; i < n; ++i)
                    to[counts[(from[i].key >> shift) & (Digits - 1)]++] = from[i];
                std::swap(from, to);
            }
            if (from != first)
                std::copy(from, from + n, first);
        };
        // Packing keeps the order of the keys, so the bounds' packed keys bound the same intervals.
        std::vector<Packed> packedBounds;
        for (Keyed const& bound : bounds)
            packedBounds.push_back(pack(bound.node));
        return _SortPartitioned<Packed>(
            sorted, forShare, count, threads, packedBounds, [&pack](Node* node) { return pack(node); },
            [](Packed const& l, Packed const& r) { return l.key < r.key; }, byDigits);
    }
    return _SortPartitioned<Keyed>(
        sorted, forShare, count, threads, bounds, [mode](Node* node) { return _KeyOf(node, mode); },
        _KeyedLess, [](Keyed* first, Keyed* last) { std::sort(first, last, _KeyedLess); });
}

template <class A, class B, class C>
int Compare4(A a1, B b1, C c1, A a2, B b2, C c2, unsigned short m1, unsigned short m2)
{
    if (a1 != a2)
        return a1 > a2 ? 1 : -1;
    if (b1 != b2)
        return b1 > b2 ? 1 : -1;
    if (c1 != c2)
        return c1 > c2 ? 1 : -1;
    if (m1 != m2)
        return m1 > m2 ? 1 : -1;
    return 0;
}
} // namespace

int _MSortZXY(MStlPoint const* a, MStlPoint const* b)
{
    return Compare4(a->GetZ(), a->GetX(), a->GetY(), b->GetZ(), b->GetX(), b->GetY(), a->GetMultiplicity(),
                    b->GetMultiplicity());
}

int _MSortXYZ(MStlPoint const* a, MStlPoint const* b)
{
    return Compare4(a->GetX(), a->GetY(), a->GetZ(), b->GetX(), b->GetY(), b->GetZ(), a->GetMultiplicity(),
                    b->GetMultiplicity());
}

int (*const m_sort_functions[3])(MStlPoint const*, MStlPoint const*) = {nullptr, &_MSortZXY, &_MSortXYZ};

MStlPointContainer::MStlPointContainer(MStlBase* mesh) : _mesh(mesh)
{
    m_comparator = m_sort_functions[1];
    m_shadow = new H_LSHADOW_LIST<MStlPoint>();
}

MStlPointContainer::~MStlPointContainer()
{
    // The nodes belong to the pool; the owner has given them back (ClearContainer).
    S_LIST<MStlPoint>::_SetLinks(nullptr, nullptr, 0);
}

MStlPointContainer::Node* MStlPointContainer::_NewElement()
{
    return _mesh->GetMemoryPool().GetPointPool().NewElement();
}

void MStlPointContainer::_DeleteElement(Node* node)
{
    if (node == nullptr)
        return;
    _mesh->GetMemoryPool().GetPointPool().DeleteElement(node);
    node->element._SetOwner(MStlPoint::OWNER_POINT_LIST, 0);
}

void MStlPointContainer::_SetOwner(Node* node)
{
    node->element._SetOwnerPointList(&_mesh->GetPointList());
}

void MStlPointContainer::_ReplaceInMesh(MStlPoint* replaced, MStlPoint* kept)
{
    _mesh->ReplacePointByPoint(replaced, kept);
}

void MStlPointContainer::SetSortMode(MStlPointSortMode mode, bool merge, bool keep_order)
{
    if (mode == _mode || mode > 2)
        return;
    _mode = mode;
    if (m_sort_functions[mode] != m_comparator)
    {
        m_comparator = m_sort_functions[mode];
        delete m_shadow;
        m_shadow = nullptr;
    }
    if (mode != 0)
    {
        if (keep_order)
            _BuildShadowList();
        else
            Resort(merge);
        return;
    }
    delete m_shadow;
    m_shadow = nullptr;
    m_comparator = nullptr;
}

void MStlPointContainer::Resort(bool merge)
{
    if (m_count == 0)
    {
        m_comparator = m_sort_functions[_mode];
        delete m_shadow;
        m_shadow = new H_LSHADOW_LIST<MStlPoint>();
        return;
    }
    if (_mode == 0)
        return;
    m_comparator = m_sort_functions[_mode];
    if (m_count > 100000)
    {
        _ResortLarge(merge);
        return;
    }
    Node* node = m_head;
    m_head = m_tail = nullptr;
    m_count = 0;
    delete m_shadow;
    m_shadow = new H_LSHADOW_LIST<MStlPoint>();
    while (node != nullptr)
    {
        Node* next = node->next;
        node->next = nullptr;
        node->element.ResetMultiplicity();
        _AddPointElement(node, merge);
        node = next;
    }
}

void MStlPointContainer::_ResortLarge(bool merge)
{
    unsigned int const threads = TrevSDK::Triangles::Data::WorkerThreadCount(m_count, MinPerSortThread);
    MStlPointList* const list = &_mesh->GetPointList();
    if (!merge && threads > 1 && &list->GetContainer() == this)
    {
        // Without merging and with no two keys equal the points keep their multiplicities (points at one
        // place already have strictly rising ones), and only the links change.
        SortedLinks sorted;
        unsigned int const parts = TrevSDK::Triangles::Data::WorkerThreadCount(m_count, MinPerSortPart);
        if (_SortBySlots(sorted, _mesh->GetMemoryPool().GetPointPool(), list, m_count, _mode, parts))
        {
            m_head = sorted.head;
            m_tail = sorted.tail;
            _BuildShadowList(sorted.starts, m_count);
            return;
        }
    }
    // The sort keys are copied beside the node pointers, so that the comparisons of a large list read one
    // contiguous array instead of chasing every node; the order is the comparator's.
    std::vector<Keyed> keyed;
    auto collect = [&] {
        keyed.clear();
        keyed.reserve(m_count);
        for (Node* node = m_head; node != nullptr; node = node->next)
        {
            if (merge)
                node->element.ResetMultiplicity();
            keyed.push_back(_KeyOf(node, _mode));
        }
    };
    collect();
    bool sorted = false;
    if (threads > 1)
    {
        // Any sort gives the same order when no two keys are equal; with equal keys the order of the
        // single-threaded sort is kept by sorting the list's order once more that way.
        _SortKeyed(keyed.data(), keyed.data() + keyed.size(), threads);
        sorted = std::adjacent_find(keyed.begin(), keyed.end(), [](Keyed const& l, Keyed const& r) {
                     return !_KeyedLess(l, r) && !_KeyedLess(r, l);
                 }) == keyed.end();
        if (!sorted)
            collect();
    }
    if (!sorted)
        std::sort(keyed.begin(), keyed.end(), _KeyedLess);
    std::vector<Node*> nodes;
    nodes.reserve(keyed.size());
    for (Keyed const& k : keyed)
        nodes.push_back(k.node);
    std::vector<Keyed>().swap(keyed);
    Node* kept = nodes[0];
    m_head = kept;
    std::size_t kept_count = 1; // nodes[0, kept_count) are the kept nodes in list order
    for (std::size_t i = 1; i < nodes.size(); ++i)
    {
        Node* node = nodes[i];
        MStlPoint& p = node->element;
        MStlPoint const& k = kept->element;
        bool const samePlace = p.GetX() == k.GetX() && p.GetY() == k.GetY() && p.GetZ() == k.GetZ();
        if (merge && samePlace)
        {
            _ReplaceInMesh(&p, &kept->element);
            _DeleteElement(node);
            --m_count;
            continue;
        }
        // Without merge points at one place keep strictly rising multiplicities.
        if (samePlace && p.GetMultiplicity() <= k.GetMultiplicity())
            p.SetMultiplicity(static_cast<unsigned short>(k.GetMultiplicity() + 1));
        kept->next = node;
        kept = node;
        nodes[kept_count++] = node;
    }
    kept->next = nullptr;
    m_tail = kept;
    nodes.resize(kept_count);
    _BuildShadowList(nodes);
}

void MStlPointContainer::_FreeShadowList()
{
    delete m_shadow;
    m_shadow = nullptr;
}

void MStlPointContainer::_BuildShadowList()
{
    delete m_shadow;
    m_shadow = nullptr;
    m_comparator = m_sort_functions[_mode];
    if (m_count == 0)
    {
        m_shadow = new H_LSHADOW_LIST<MStlPoint>();
        return;
    }
    m_shadow = new H_LSHADOW_LIST<MStlPoint>();
    m_shadow->_BeginBuild(m_count / 20 + 2);
    Node* runStart = m_head;
    unsigned long inRun = 0;
    for (Node* node = m_head; node != nullptr; node = node->next)
    {
        if (inRun == 20)
        {
            m_shadow->_PushBack({runStart, 20});
            runStart = node;
            inRun = 0;
        }
        ++inRun;
    }
    // The last run's count leaves out the tail, which the tail entry holds.
    m_shadow->_PushBack({runStart, inRun - 1});
    m_shadow->_PushBack({m_tail, 1});
    m_shadow->CONTROLE(m_shadow->GetLast() - 1);
}

void MStlPointContainer::_BuildShadowList(std::vector<Node*> const& order)
{
    std::vector<Node*> starts;
    starts.reserve((order.size() + 19) / 20);
    for (std::size_t i = 0; i < order.size(); i += 20)
        starts.push_back(order[i]);
    _BuildShadowList(starts, order.size());
}

void MStlPointContainer::_BuildShadowList(std::vector<Node*> const& starts, std::size_t count)
{
    delete m_shadow;
    m_shadow = nullptr;
    m_comparator = m_sort_functions[_mode];
    m_shadow = new H_LSHADOW_LIST<MStlPoint>();
    if (count == 0)
        return;
    m_shadow->_BeginBuild(count / 20 + 2);
    for (std::size_t k = 0; k + 1 < starts.size(); ++k)
        m_shadow->_PushBack({starts[k], 20});
    // The last run holds the nodes from its start on; its count leaves out the tail.
    m_shadow->_PushBack({starts.back(), static_cast<unsigned long>(count - 20 * (starts.size() - 1)) - 1});
    m_shadow->_PushBack({m_tail, 1});
    m_shadow->CONTROLE(m_shadow->GetLast() - 1);
}

void MStlPointContainer::ClearContainer()
{
    Node* node = m_head;
    m_head = m_tail = nullptr;
    m_count = 0;
    while (node != nullptr)
    {
        Node* next = node->next;
        node->next = nullptr;
        _DeleteElement(node);
        node = next;
    }
    _ResetAfterClear();
}

void MStlPointContainer::ClearContainerBeforePoolClear()
{
    bool const given = _ForEachInPoolOrder([this](Node* node) {
        node->next = nullptr;
        _DeleteElement(node);
    });
    if (!given)
    {
        ClearContainer();
        return;
    }
    m_head = m_tail = nullptr;
    m_count = 0;
    _ResetAfterClear();
}

bool MStlPointContainer::_ForEachInPoolOrder(std::function<void(Node*)> const& f) const
{
    MStlPointElementPool const& pool = _mesh->GetMemoryPool().GetPointPool();
    MStlPointList const* list = &_mesh->GetPointList();
    unsigned long owned = 0;
    pool.ForEachOfListInShare(list, 0, 1, [&](Node*) { ++owned; });
    if (owned != m_count)
        return false;
    pool.ForEachOfListInShare(list, 0, 1, f);
    return true;
}

void MStlPointContainer::_ResetAfterClear()
{
    if (m_shadow != nullptr)
    {
        delete m_shadow;
        m_shadow = new H_LSHADOW_LIST<MStlPoint>();
        m_comparator = m_sort_functions[_mode];
    }
    else if (m_comparator == nullptr)
    {
        m_shadow = new H_LSHADOW_LIST<MStlPoint>();
        m_comparator = m_sort_functions[_mode];
    }
}

void MStlPointContainer::_AppendNode(Node* node)
{
    node->next = nullptr;
    if (m_tail != nullptr)
        m_tail->next = node;
    else
        m_head = node;
    Node* const oldTail = m_tail;
    m_tail = node;
    ++m_count;
    if (m_shadow != nullptr)
    {
        long const l = m_shadow->GetLast();
        if (oldTail == nullptr)
        {
            m_shadow->At(0).node = node;
            m_shadow->At(l) = {node, 1};
        }
        else
        {
            m_shadow->At(l).node = node;
            ++m_shadow->At(l - 1).count;
            m_shadow->CONTROLE(l - 1);
        }
    }
}

MStlPointContainer::Node* MStlPointContainer::_AddPointElement(Node* node, bool merge)
{
    if (m_comparator == nullptr)
    {
        _AppendNode(node);
        _SetOwner(node);
        return node;
    }
    if (m_shadow == nullptr)
        _BuildShadowList();
    unsigned long const before = m_count;
    LIJST_ELEMENT_GESORTEERD_INVOEGEN(node);
    _SetOwner(node);
    if (m_count != before)
        return node;
    if (merge)
    {
        Node* existing = GESORTEERD_ELEMENT(&node->element);
        _ReplaceInMesh(&node->element, &existing->element);
        _DeleteElement(node);
        return existing;
    }
    while (m_count == before)
    {
        node->element.SetMultiplicity(static_cast<unsigned short>(node->element.GetMultiplicity() + 1));
        LIJST_ELEMENT_GESORTEERD_INVOEGEN(node);
        _SetOwner(node);
    }
    return node;
}

MStlPointContainer::Node* MStlPointContainer::_RemovePointAfter(Node* before, bool del)
{
    _mesh->InvalidateField(MStlValidity::Extremes);
    Node* r = before != nullptr ? before->next : m_head;
    if (r == nullptr)
        return nullptr;
    if (_mesh->_HasCallbacks(STL_EVENT_POINT_REMOVED))
    {
        MStlCallBackEventParameters p;
        p.m_point = &r->element;
        _mesh->_RaiseEvent(STL_EVENT_POINT_REMOVED, p);
    }
    Node* const following = r->next;
    if (before != nullptr)
    {
        LIJST_ELEMENT_VERWIJDEREN_ACHTER(before);
    }
    else
    {
        m_head = r->next;
        r->next = nullptr;
        if (m_head == nullptr)
            m_tail = nullptr;
        --m_count;
        if (m_shadow != nullptr && m_comparator != nullptr)
        {
            if (m_count > 0)
            {
                auto& first = m_shadow->At(0);
                first.node = m_head;
                if (first.count > 0)
                    --first.count;
                m_shadow->CONTROLE(0);
            }
            else
            {
                long const l = m_shadow->GetLast();
                m_shadow->At(l) = {nullptr, 0};
                m_shadow->At(0) = {nullptr, 0};
                m_shadow->CONTROLE(l);
            }
        }
    }
    r->element._SetOwner(MStlPoint::OWNER_POINT_LIST, 0);
    if (del)
        _DeleteElement(r);
    return following;
}

MStlPointContainer::Node* MStlPointContainer::FindPointBefore(MStlPoint const* point)
{
    if (m_count == 0)
        return nullptr;
    if (m_comparator == nullptr || m_shadow == nullptr)
    {
        // No order to search by: walk the list for the node itself.
        for (Node* node = m_head; node->next != nullptr; node = node->next)
            if (&node->next->element == point)
                return node;
        return nullptr;
    }
    if (m_comparator(point, &m_head->element) <= 0)
        return nullptr;
    int const toTail = m_comparator(point, &m_tail->element);
    if (toTail > 0)
        return nullptr;
    // The walk starts at the last run that begins before the point (for the tail: the run before it).
    long const start =
        toTail == 0 ? m_shadow->GetLast() - 1 : m_shadow->_RunBefore(point, m_comparator);
    for (Node* node = m_shadow->At(start).node; node->next != nullptr; node = node->next)
    {
        int const c = m_comparator(point, &node->next->element);
        if (c == 0)
            return node;
        if (c < 0)
            return nullptr;
    }
    return nullptr;
}

void MStlPointContainer::AddPointsFromOtherStl(std::map<MStlPoint*, MStlPoint*>& map,
                                               MStlPointContainer const& other)
{
    if (other.m_count == 0)
        return;
    auto announce = [this](Node* node) {
        if (_mesh->_HasCallbacks(STL_EVENT_POINT_ADDED))
        {
            MStlCallBackEventParameters p;
            p.m_point = &node->element;
            _mesh->_RaiseEvent(STL_EVENT_POINT_ADDED, p);
        }
    };
    auto copyOf = [this](Node const* source) {
        Node* node = _NewElement();
        node->element = source->element;
        node->next = nullptr;
        _SetOwner(node);
        return node;
    };
    if (m_comparator != nullptr && m_shadow != nullptr && _mode == other._mode && m_count > 0)
    {
        map.clear();
        Node* prev = nullptr;
        Node* cur = m_head;
        for (Node* source = other.m_head; source != nullptr; source = source->next)
        {
            int c = 1;
            while (cur != nullptr && (c = m_comparator(&source->element, &cur->element)) > 0)
            {
                prev = cur;
                cur = cur->next;
            }
            if (cur != nullptr && c == 0)
            {
                map.emplace(&source->element, &cur->element);
                continue;
            }
            Node* node = copyOf(source);
            node->next = cur;
            if (prev != nullptr)
                prev->next = node;
            else
                m_head = node;
            if (cur == nullptr)
                m_tail = node;
            ++m_count;
            prev = node;
            announce(node);
            map.emplace(&source->element, &node->element);
        }
        _BuildShadowList();
        return;
    }
    for (Node* source = other.m_head; source != nullptr; source = source->next)
    {
        Node* node = copyOf(source);
        node->next = nullptr;
        if (m_tail != nullptr)
            m_tail->next = node;
        else
            m_head = node;
        m_tail = node;
        ++m_count;
        announce(node);
        map.emplace(&source->element, &node->element);
    }
    if (m_comparator != nullptr && _mode != other._mode)
        Resort(false);
    _BuildShadowList();
}

void MStlPointContainer::_Reserve(unsigned long const& n)
{
    if (m_count == 0 && m_shadow != nullptr)
        m_shadow->_Reset(n / 20 + 1);
}
