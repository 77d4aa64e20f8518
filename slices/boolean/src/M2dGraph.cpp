#include "slices/boolean/M2dGraph.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "slices/boolean/M2dExactIntersection.h"

#include "GraphMidpoint.h"
#include "MThreadScratch.h"

int MSORT_2D_BOOL_POINTS(const M2dGraphPoint* a, const M2dGraphPoint* b)
{
    if (a->x != b->x)
        return a->x > b->x ? 1 : -1;
    if (a->y != b->y)
        return a->y > b->y ? 1 : -1;
    MUInt128 l = MUInt128(a->xNumerator) * b->denominator;
    MUInt128 r = MUInt128(b->xNumerator) * a->denominator;
    if (l != r)
        return l > r ? 1 : -1;
    l = MUInt128(a->yNumerator) * b->denominator;
    r = MUInt128(b->yNumerator) * a->denominator;
    if (l != r)
        return l > r ? 1 : -1;
    return 0;
}

// ---------------------------------------------------------------- point

bool M2dGraphPoint::PointIsClosed() const
{
    int16_t s = 0;
    for (const M2dGraphLineElement* l : lines)
    {
        if (l->IsMirror())
            continue;
        s = int16_t(s + (l->start == this ? 1 : -1));
    }
    return s == 0;
}

void M2dGraphPoint::_ReplaceByPointInAllNeighbours(M2dGraphPoint* q)
{
    while (!lines.empty())
    {
        M2dGraphLineElement* l = lines.front();
        if (l->start == this)
            l->start = q;
        else
            l->end = q;
        q->lines.push_back(l);
        lines.erase(lines.begin());
    }
}

// ---------------------------------------------------------------- line

void M2dGraphLine::SetInfoPair(int64_t a, int64_t b)
{
    int64_t* p = GetInfoPair();
    if (!p)
    {
        p = new int64_t[2];
        info = reinterpret_cast<int64_t>(p);
        flagsA = uint8_t((flagsA & ~0x30) | 0x10);
    }
    p[0] = a;
    p[1] = b;
}

namespace
{
constexpr double kParallelEps = 3.140185e-16;
/// Up to this many points a search for points with two lines walks the sorted points.
constexpr size_t kWalkPointsUpTo = 256;

struct V2
{
    double x, y;
};

double DistanceOfSegments(const M2dGraphLine& l1, const M2dGraphLine& l2)
{
    const V2 p0{l1.start->GetX(), l1.start->GetY()}, p1{l1.end->GetX(), l1.end->GetY()};
    const V2 q0{l2.start->GetX(), l2.start->GetY()}, q1{l2.end->GetX(), l2.end->GetY()};
    const V2 u{p1.x - p0.x, p1.y - p0.y}, v{q1.x - q0.x, q1.y - q0.y}, w{p0.x - q0.x, p0.y - q0.y};
    const double a = u.x * u.x + u.y * u.y, b = u.x * v.x + u.y * v.y, c = v.x * v.x + v.y * v.y;
    const double d = u.x * w.x + u.y * w.y, e = v.x * w.x + v.y * w.y;
    const double D = a * c - b * b;
    double s, t;
    if (D >= kParallelEps)
    {
        s = (b * e - c * d) / D;
        t = (a * e - b * d) / D;
    }
    else if (a > c)
    {
        if (a < kParallelEps)
            s = 0.5;
        else
            s = -d / a; // projection of the other's start on this line
        t = 0;
    }
    else
    {
        if (c < kParallelEps)
            t = 0.5;
        else
            t = e / c; // projection of this start on the other line
        s = 0;
    }
    auto at = [](const V2& o, const V2& dir, double k) {
        if (k <= 0)
            return o;
        if (k >= 1)
            return V2{o.x + dir.x, o.y + dir.y};
        return V2{o.x + k * dir.x, o.y + k * dir.y};
    };
    const V2 ps = at(p0, u, s), qt = at(q0, v, t);
    return std::hypot(ps.x - qt.x, ps.y - qt.y);
}
} // namespace

double M2dGraphLine::Distance(const M2dGraphLine& other) const
{
    return DistanceOfSegments(*this, other);
}

double M2dGraphLine::OutwardsDistance(const M2dGraphLine& other) const
{
    const double ux = end->GetX() - start->GetX(), uy = end->GetY() - start->GetY();
    const double vx = other.end->GetX() - other.start->GetX(), vy = other.end->GetY() - other.start->GetY();
    if (ux * vx + uy * vy < 0)
    {
        // start, end, other start turn counter-clockwise
        const double ox = other.start->GetX(), oy = other.start->GetY();
        const double cr =
            (start->GetX() - ox) * (end->GetY() - oy) - (start->GetY() - oy) * (end->GetX() - ox);
        if (cr > 0)
            return DistanceOfSegments(*this, other);
    }
    return 1.7976931348623157e308;
}

// ---------------------------------------------------------------- masks

template <typename E> uint64_t M2dGraph::MDataMaskOwner::Container<E>::_Get()
{
    uint64_t i;
    if (!freeList.empty())
    {
        i = freeList.back();
        freeList.pop_back();
    }
    else
    {
        // Elements keep their index in 32 bits.
        if (count >= UINT32_MAX)
            throw std::length_error("too many elements in a 2D graph");
        i = count++;
        if (count > capacity)
        {
            capacity = std::min<uint64_t>(std::max<uint64_t>(1024, capacity * 2), UINT32_MAX);
            for (MDataMaskBase<E>* m : masks)
                m->_SetSize(capacity);
        }
    }
    for (MDataMaskBase<E>* m : masks)
        m->_SetDefault(i);
    return i;
}
template struct M2dGraph::MDataMaskOwner::Container<M2dGraphPoint>;
template struct M2dGraph::MDataMaskOwner::Container<M2dGraphLine>;

namespace
{
template <typename E> bool AddMaskTo(M2dGraph::MDataMaskOwner::Container<E>& c, IDataMask* mask)
{
    auto* typed = dynamic_cast<MDataMaskBase<E>*>(mask);
    if (!typed)
        return false;
    typed->_SetSize(std::max<uint64_t>(c.capacity, c.count));
    c.masks.push_back(typed);
    return true;
}

template <typename E> bool RemoveMaskFrom(M2dGraph::MDataMaskOwner::Container<E>& c, const IDataMask* mask)
{
    auto it = std::find_if(c.masks.begin(), c.masks.end(),
                           [mask](MDataMaskBase<E>* m) { return static_cast<const IDataMask*>(m) == mask; });
    if (it == c.masks.end())
        return false;
    c.masks.erase(it);
    return true;
}
} // namespace

bool M2dGraph::MDataMaskOwner::RegisterMask(IDataMask* mask)
{
    return mask && (AddMaskTo(points, mask) || AddMaskTo(lines, mask));
}

void M2dGraph::MDataMaskOwner::UnregisterMask(const IDataMask* mask)
{
    if (!RemoveMaskFrom(lines, mask))
        RemoveMaskFrom(points, mask);
}

void M2dGraph::MDataMaskOwner::_CopyLineMaskInfo(const M2dGraphLine& from, const M2dGraphLine& to)
{
    for (MDataMaskBase<M2dGraphLine>* m : lines.masks)
        m->CopyInfo(from, to);
}

// ---------------------------------------------------------------- line list

M2dGraph::MLineList::~MLineList()
{
    RemoveAll();
}

void M2dGraph::MLineList::RemoveAll()
{
    while (_head)
        RemoveLine(_head);
}

void M2dGraph::MLineList::SetLinkedToPoints(bool linked)
{
    if (linked == _linked)
        return;
    _linked = linked;
    for (M2dGraphLineElement* l = _head; l; l = l->next)
    {
        if (linked)
        {
            _graph->_PushLine(l->start, l);
            _graph->_PushLine(l->end, l);
        }
        else
        {
            l->start->_RemoveLine(l);
            l->end->_RemoveLine(l);
        }
    }
}

// ---------------------------------------------------------------- graph

M2dGraph::M2dGraph()
    : _points(this), _lines(this, true)
{
}

void M2dGraph::_ForgetLines(MLineList& list)
{
    for (M2dGraphLineElement* l = list._head; l; l = l->next)
        l->_FreeInfo();
    list._head = list._tail = nullptr;
    list._count = 0;
}

void M2dGraph::_ReleaseLines(MLineList& list)
{
    for (M2dGraphLineElement* l = list._head; l;)
    {
        M2dGraphLineElement* n = l->next;
        _RemoveLineInfo(l);
        l->_FreeInfo();
        _linePool.Release(l);
        l = n;
    }
    list._head = list._tail = nullptr;
    list._count = 0;
}

M2dGraph::~M2dGraph()
{
    // Everything goes with the pools: lines only give back owned info pairs
    // (they are trivially destructible otherwise), points with long line
    // arrays free them; mask indices and free lists need no upkeep any more.
    _ForgetLines(_lines); // the list's destructor has nothing left to do
    // Only points with heap line arrays own anything.
    for (M2dGraphPoint* p : _heapLinePoints)
        p->~M2dGraphPoint();
}

__attribute__((always_inline)) inline M2dGraphPoint* M2dGraph::_NewPointLike(const M2dGraphPoint& key)
{
    M2dGraphPoint* p = _pointPool.AllocateDefault();
    p->x = key.x;
    p->y = key.y;
    p->xNumerator = key.xNumerator;
    p->yNumerator = key.yNumerator;
    p->denominator = key.denominator;
    p->maskIndex = uint32_t(_masks.points.Get());
    return p;
}

void M2dGraph::_DeletePoint(M2dGraphPoint* p)
{
    _box.valid = 0;
    _shadowBox.valid = 0;
    _points._Erase(p);
    _masks.points.Release(p->maskIndex);
    if (p->lines.IsOnHeap())
        _heapLinePoints.erase(p);
    _pointPool.Release(p);
}

void M2dGraph::Clear()
{
    // Every index is handed out from 0 again below: lines and points go
    // straight back to their pools.
    _ReleaseLines(_lines);
    const bool allListed = _pointPool.GetLiveCount() == _points.size();
    _points._Clear();
    if (allListed)
    {
        // Every point of the pool is in the list: only those with line arrays
        // on the heap own anything, and the pool takes all back at once.
        for (M2dGraphPoint* p : _heapLinePoints)
            p->~M2dGraphPoint();
        _pointPool.ReleaseAll();
    }
    else
        for (M2dGraphPoint* p : _points._ordered)
            if (p)
                _pointPool.Release(p);
    _points._ordered.clear();
    _heapLinePoints.clear();
    _nextLineID = 1;
    _twoLineOrderPending = false;
    _box = MBoundingBox{};
    _shadowBox = _EmptyBox();
    _maxLineSpan = 0;
    // Nothing holds an index any more: hand them out from 0 again, as a new graph does.
    _masks.points.count = 0;
    _masks.points.freeList.clear();
    _masks.lines.count = 0;
    _masks.lines.freeList.clear();
}

__attribute__((always_inline)) inline M2dGraphPoint* M2dGraph::_AddIntegerPoint(int64_t x, int64_t y, bool inBulk)
{
    // An integer position: no fraction to reduce, and the table is probed
    // with the key's fields at hand.
    const size_t hash = MPointList::_HashOf(x, y, 0, 0, 1);
    size_t slot = 0;
    if (!_points._slots.empty())
    {
        const MPointList::Slot* slots = _points._slots.data();
        const size_t mask = _points._slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask)
        {
            const MPointList::Slot& s = slots[i];
            if (!s.point)
            {
                slot = i;
                break;
            }
            if (s.hash == hash)
            {
                const M2dGraphPoint& q = *s.point;
                if (q.x == x && q.y == y && q.xNumerator == 0 && q.yNumerator == 0 && q.denominator == 1)
                    return s.point;
            }
        }
    }
    M2dGraphPoint* p = _pointPool.AllocateDefault(); // an integer point at the origin
    p->x = x;
    p->y = y;
    if (inBulk)
        p->maskIndex = uint32_t(_masks.points.count++);
    else
        p->maskIndex = uint32_t(_masks.points.Get());
    _points._InsertAt(p, hash, slot);
    if (!inBulk)
        _WidenBoxesBy(*p);
    return p;
}

M2dGraphPoint* M2dGraph::AddPoint(long x, long y)
{
    return _AddIntegerPoint(x, y, false);
}

namespace
{
/// The greatest common divisor by halving and subtracting, the smaller and
/// the larger chosen without branches (their outcomes follow no pattern).
uint64_t GcdOf(uint64_t a, uint64_t b)
{
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    const int shift = std::countr_zero(a | b);
    a >>= std::countr_zero(a);
#if defined(__x86_64__)
    // The comparison is a coin toss, which a branch would guess wrong half
    // the time: the loop is held to conditional moves. b is never 0 at the
    // top, where tzcnt (read as bsf by processors without it) gives its
    // trailing zeros. A borrow leaves b = a - b, which is not 0.
    uint64_t back, oldB;
    asm("1:\n\t"
        "tzcnt %[b], %%rcx\n\t"
        "shr %%cl, %[b]\n\t"
        "mov %[a], %[back]\n\t"
        "sub %[b], %[back]\n\t" // back = a - b
        "mov %[b], %[oldB]\n\t"
        "sub %[a], %[b]\n\t"    // b = b - a, borrowing when b < a
        "cmovb %[oldB], %[a]\n\t" // then a = the old b
        "cmovb %[back], %[b]\n\t" // and b = a - the old b
        "jnz 1b"
        : [a] "+r"(a), [b] "+r"(b), [back] "=&r"(back), [oldB] "=&r"(oldB)
        :
        : "rcx", "cc");
#else
    do
    {
        b >>= std::countr_zero(b);
        // a, b = min(a, b), |b - a| by masks.
        const uint64_t diff = b - a;
        const uint64_t mask = uint64_t(0) - uint64_t(b < a);
        a += diff & mask;
        b = (diff ^ mask) - mask;
    } while (b != 0);
#endif
    return a << shift;
}
} // namespace

M2dGraphPoint* M2dGraph::AddPoint(M2dGraphPoint& key)
{
    // Points are kept with reduced fractions, so equal positions have equal fields.
    if (key.denominator > 1)
    {
        // gcd(x, y, d); most crossings are in lowest terms already, which
        // the first pair mostly shows.
        uint64_t g = GcdOf(key.xNumerator, key.denominator);
        if (g > 1)
            g = GcdOf(g, key.yNumerator);
        if (g > 1)
        {
            key.xNumerator /= g;
            key.yNumerator /= g;
            key.denominator /= g;
        }
    }
    else
        key.denominator = 1;
    const size_t hash = MPointList::_Hash(key);
    size_t slot;
    if (M2dGraphPoint* found = _points._Find(key, hash, slot))
        return found;
    M2dGraphPoint* p = _NewPointLike(key);
    _points._InsertAt(p, hash, slot);
    _WidenBoxesBy(*p);
    return p;
}

[[gnu::flatten]] void M2dGraph::AddIntegerPoints(std::span<const MIntegerKey> keys, std::span<M2dGraphPoint*> out)
{
    // The table slots are far apart in memory: fetch them some keys ahead.
    // After the reservation the table does not grow during the loop.
    // A small table lies in the cache anyway: fetching ahead only costs there.
    constexpr size_t ahead = 8;
    constexpr size_t fetchFromSlots = 4096;
    _points._Reserve(_points.size() + keys.size());
    const MPointList::Slot* slots = _points._slots.data();
    const size_t mask = _points._slots.size() - 1;
    const bool fetch = _points._slots.size() >= fetchFromSlots;
    const MDataMaskOwner::Container<M2dGraphPoint>& indices = _masks.points;
    if (keys.empty() || !indices.freeList.empty() || !indices.masks.empty() ||
        indices.count + keys.size() > indices.capacity)
    {
        for (size_t i = 0; i < keys.size(); ++i)
        {
            if (fetch && i + ahead < keys.size())
                __builtin_prefetch(
                    &slots[MPointList::_HashOf(keys[i + ahead].x, keys[i + ahead].y, 0, 0, 1) & mask]);
            out[i] = _AddIntegerPoint(keys[i].x, keys[i].y, false);
        }
        return;
    }
    // The mask indices are the next ones in turn, and the boxes widen once:
    // a key found in the list lies in every valid box already.
    MBoundingBox keyBox{1, keys[0].x, keys[0].x, keys[0].y, keys[0].y};
    for (size_t i = 0; i < keys.size(); ++i)
    {
        if (fetch && i + ahead < keys.size())
            __builtin_prefetch(&slots[MPointList::_HashOf(keys[i + ahead].x, keys[i + ahead].y, 0, 0, 1) & mask]);
        const int64_t x = keys[i].x, y = keys[i].y;
        keyBox.xMin = std::min(keyBox.xMin, x);
        keyBox.xMax = std::max(keyBox.xMax, x);
        keyBox.yMin = std::min(keyBox.yMin, y);
        keyBox.yMax = std::max(keyBox.yMax, y);
        out[i] = _AddIntegerPoint(x, y, true);
    }
    _WidenBoxesBy(keyBox);
}

namespace
{
/// The points of a chain given to M2dGraph::_AddChain, one after another:
/// the current one's coordinates and the info of the line that starts at it,
/// and a second position some points ahead for fetching.
class MBorderChainSource
{
public:
    explicit MBorderChainSource(const MLongBorderPoint* first) : _at(first), _fetchAt(first) {}
    int64_t X() const { return _at->x; }
    int64_t Y() const { return _at->y; }
    int64_t Info() const { return reinterpret_cast<int64_t>(_at->data); }
    void Next() { _at = _at->next; }
    void StartFetch(size_t ahead)
    {
        for (size_t k = 0; k < ahead; ++k)
            _fetchAt = _fetchAt->next;
    }
    int64_t FetchX() const { return _fetchAt->x; }
    int64_t FetchY() const { return _fetchAt->y; }
    void NextFetch() { _fetchAt = _fetchAt->next; }

private:
    const MLongBorderPoint* _at;
    const MLongBorderPoint* _fetchAt;
};

/// As MBorderChainSource, over keys and the infos of the lines from them.
class MKeyChainSource
{
public:
    MKeyChainSource(const M2dGraph::MIntegerKey* keys, const int64_t* infos) : _keys(keys), _infos(infos) {}
    int64_t X() const { return _keys[_at].x; }
    int64_t Y() const { return _keys[_at].y; }
    int64_t Info() const { return _infos[_at]; }
    void Next() { ++_at; }
    void StartFetch(size_t ahead) { _fetchAt = ahead; }
    int64_t FetchX() const { return _keys[_fetchAt].x; }
    int64_t FetchY() const { return _keys[_fetchAt].y; }
    void NextFetch() { ++_fetchAt; }

private:
    const M2dGraph::MIntegerKey* _keys;
    const int64_t* _infos;
    size_t _at = 0;
    size_t _fetchAt = 0;
};
} // namespace

template <class Source> M2dGraph::MChainYRange M2dGraph::_AddChain(Source source, size_t n, bool reverse, uint8_t flagsA)
{
    const size_t steps = n - 1;
    MPointList& list = _points;
    if ((list._size + n) * 2 > list._slots.size() || list._ordered.size() + n > list._ordered.capacity())
        list._Reserve(list._size + n);
    // After the reservation the table does not grow during the walk.
    MPointList::Slot* const slots = list._slots.data();
    const size_t mask = list._slots.size() - 1;
    // The table slots are far apart in memory: a large table has them
    // fetched some points ahead (a small one lies in the cache anyway).
    constexpr size_t ahead = 8;
    const bool fetch = list._slots.size() >= 4096;
    if (fetch)
        source.StartFetch(std::min(ahead, n));

    // New points and lines come side by side from runs of their pools, and
    // their mask indices are the next ones in turn, where that is possible.
    _pointPool.RestartWhenEmpty();
    _linePool.RestartWhenEmpty();
    MDataMaskOwner::Container<M2dGraphPoint>& pointIndices = _masks.points;
    MDataMaskOwner::Container<M2dGraphLine>& lineIndices = _masks.lines;
    const bool pointsInTurn = pointIndices.freeList.empty() && pointIndices.masks.empty() &&
                              pointIndices.count + n <= pointIndices.capacity;
    const bool linesInTurn = lineIndices.freeList.empty() && lineIndices.masks.empty() &&
                             lineIndices.count + steps <= lineIndices.capacity;
    using PointPool = decltype(_pointPool);
    using LinePool = decltype(_linePool);
    PointPool::Slot* const pointRun = _pointPool.TakeRun(n);
    LinePool::Slot* const lineRun = steps ? _linePool.TakeRun(steps) : nullptr;
    size_t newPoints = 0, newLines = 0;

    auto pointAt = [&](int64_t x, int64_t y) -> M2dGraphPoint* {
        const size_t hash = MPointList::_HashOf(x, y, 0, 0, 1);
        size_t i = hash & mask;
        for (;; i = (i + 1) & mask)
        {
            const MPointList::Slot& s = slots[i];
            if (!s.point)
                break;
            if (s.hash == hash)
            {
                const M2dGraphPoint& q = *s.point;
                if (q.x == x && q.y == y && q.xNumerator == 0 && q.yNumerator == 0 && q.denominator == 1)
                    return s.point;
            }
        }
        M2dGraphPoint* p = pointRun ? PointPool::MakeDefault(pointRun + newPoints) : _pointPool.AllocateDefault();
        ++newPoints;
        p->x = x;
        p->y = y;
        p->maskIndex = uint32_t(pointsInTurn ? pointIndices.count++ : pointIndices.Get());
        slots[i] = MPointList::Slot{p, hash};
        ++list._size;
        p->listIndex = uint32_t(list._ordered.size());
        list._ordered.push_back(p);
        list._dirty = true;
        if (!pointsInTurn)
            _WidenBoxesBy(*p);
        return p;
    };

    MLineList& lines = _lines;

    MBoundingBox keyBox{1, source.X(), source.X(), source.Y(), source.Y()};
    M2dGraphPoint* prev = pointAt(source.X(), source.Y());
    for (size_t k = 0; k < steps; ++k)
    {
        if (fetch && k + ahead < n)
        {
            __builtin_prefetch(&slots[MPointList::_HashOf(source.FetchX(), source.FetchY(), 0, 0, 1) & mask]);
            source.NextFetch();
        }
        // The line from the point before starts there: its info first.
        const int64_t info = source.Info();
        source.Next();
        const int64_t x = source.X(), y = source.Y();
        keyBox.xMin = std::min(keyBox.xMin, x);
        keyBox.xMax = std::max(keyBox.xMax, x);
        keyBox.yMin = std::min(keyBox.yMin, y);
        keyBox.yMax = std::max(keyBox.yMax, y);
        M2dGraphPoint* cur = pointAt(x, y);
        if (cur != prev)
        {
            M2dGraphPoint* const from = reverse ? cur : prev;
            M2dGraphPoint* const to = reverse ? prev : cur;
            M2dGraphLineElement* e =
                lineRun ? LinePool::MakeDefault(lineRun + newLines) : _linePool.AllocateDefault();
            ++newLines;
            e->maskIndex = uint32_t(linesInTurn ? lineIndices.count++ : lineIndices.Get());
            e->start = from;
            e->end = to;
            e->parent = e;
            e->id = _nextLineID++;
            e->info = info;
            e->flagsA = flagsA;
            _NoteLineSpan(*from, *to);
            lines._Enter(e);
        }
        prev = cur;
    }
    if (pointRun)
        _pointPool.GiveBackRunTail(n - newPoints);
    if (lineRun)
        _linePool.GiveBackRunTail(steps - newLines);
    if (pointsInTurn)
        _WidenBoxesBy(keyBox);
    return MChainYRange{keyBox.yMin, keyBox.yMax};
}

[[gnu::flatten]] M2dGraph::MChainYRange M2dGraph::_AddBorderChain(const MLongBorderPoint* first, uint64_t steps,
                                                                  bool reverse, bool mirror)
{
    return _AddChain(MBorderChainSource(first), size_t(steps) + 1, reverse, mirror ? M2dGraphLine::FlagMirror : 0);
}

[[gnu::flatten]] void M2dGraph::AddIntegerChain(std::span<const MIntegerKey> keys, const int64_t* infos,
                                                int64_t& yMin, int64_t& yMax)
{
    const MChainYRange r = _AddChain(MKeyChainSource(keys.data(), infos), keys.size(), false, 0);
    yMin = r.yMin;
    yMax = r.yMax;
}

bool M2dGraph::DoSanityCheck() const
{
    for (const M2dGraphPoint* p : _points)
        (void)p;
    return true;
}

void M2dGraph::CalculateBoundingBox()
{
    if (_shadowBox.valid)
    {
        _box = _shadowBox;
        return;
    }
    _box.xMin = _box.yMin = 2147483647;
    _box.xMax = _box.yMax = -2147483648LL;
    // Order does not matter here: walk the array as it is.
    for (const M2dGraphPoint* p : _points._ordered)
    {
        if (!p)
            continue;
        _box.xMin = std::min(_box.xMin, p->x);
        _box.xMax = std::max(_box.xMax, p->x);
        _box.yMin = std::min(_box.yMin, p->y);
        _box.yMax = std::max(_box.yMax, p->y);
    }
    _box.valid = 1;
    _shadowBox = _box;
}

void M2dGraph::Translate(long dx, long dy)
{
    for (M2dGraphPoint* p : _points)
    {
        p->x += dx;
        p->y += dy;
    }
    _box.valid = 0;
    _shadowBox.valid = 0;
}

void M2dGraph::RemoveLinesWithType(unsigned char type)
{
    for (M2dGraphLineElement* l = _lines.GetHead(); l;)
    {
        M2dGraphLineElement* n = l->next;
        if (l->GetLineType() == type)
            _lines.RemoveLine(l);
        l = n;
    }
}

namespace
{
/// A line at a point as the angular order sees it: the direction away from
/// the point (of the uncut line), its quadrant class, whether the line
/// starts (-1) or ends (+1) there, and its ID.
struct AngleRecord
{
    M2dGraphLineElement* line;
    int64_t a, b;
    uint64_t id;
    int8_t key;
    uint8_t cls; // 1 straight down, 2 right half, 3 straight up, 4 left half
};

inline void MakeAngleRecord(const M2dGraphPoint& p, M2dGraphLineElement* l, AngleRecord& r)
{
    const M2dGraphLine* par = l->parent;
    r.line = l;
    r.id = l->GetID();
    if (l->start == &p)
    {
        r.a = par->end->x - par->start->x;
        r.b = par->end->y - par->start->y;
        r.key = -1;
    }
    else
    {
        r.a = par->start->x - par->end->x;
        r.b = par->start->y - par->end->y;
        r.key = 1;
    }
    r.cls = r.a == 0 ? (r.b < 0 ? 1 : 3) : (r.a > 0 ? 2 : 4);
}

/// Counter-clockwise from straight down; true when `t` comes first (the
/// order of M2dGraphRayCastIntersection::HasSmallerAngleThan).
inline bool AngleBefore(const AngleRecord& t, const AngleRecord& o)
{
    if (t.cls != o.cls)
        return t.cls < o.cls;
    if (t.cls == 2 || t.cls == 4)
    {
        const MInt128 l = MInt128(o.a) * t.b, r = MInt128(t.a) * o.b;
        if (l != r)
            return l < r;
    }
    if (t.key != o.key)
        return t.key < o.key;
    if (t.id == o.id)
        return false;
    return t.cls <= 2 ? t.id > o.id : t.id < o.id;
}

/// Orders the point's lines through `recs` and `order`, room for as many
/// records as the point has lines.
inline void OrderLinesThrough(M2dGraphPoint& p, AngleRecord* recs, const AngleRecord** order)
{
    const size_t n = p.lines.size();
    for (size_t i = 0; i < n; ++i)
    {
        MakeAngleRecord(p, p.lines[i], recs[i]);
        order[i] = &recs[i];
    }
    // Insertion sort of the records' addresses: arrays are short, and equal
    // records keep their order.
    for (size_t i = 1; i < n; ++i)
    {
        const AngleRecord* r = order[i];
        size_t j = i;
        while (j > 0 && AngleBefore(*r, *order[j - 1]))
        {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = r;
    }
    for (size_t i = 0; i < n; ++i)
        p.lines[i] = order[i]->line;
}

/// The order of more than eight lines, through arrays on the heap.
__attribute__((noinline)) void OrderLongLines(M2dGraphPoint& p)
{
    std::vector<AngleRecord> recs(p.lines.size());
    std::vector<const AngleRecord*> order(p.lines.size());
    OrderLinesThrough(p, recs.data(), order.data());
}

/// The order of four lines where two lines cross: two pairs of pieces of
/// one cut line each, one piece of a pair starting at the point and the
/// other ending there, the two cut lines not parallel. A piece takes the
/// direction of its uncut line, so a pair's directions are exact opposites
/// and the four directions differ: the order is the one of the angles alone,
/// the direction of either pair in the first half turn (from straight down
/// up to, not including, straight up), the other pair's, then their
/// opposites in the same order. False, leaving the array as it is, for any
/// other four lines.
inline bool OrderCrossing(M2dGraphPoint& p)
{
    M2dGraphLineElement* const l0 = p.lines[0];
    const M2dGraphLineElement* const parent = l0->parent;
    // The piece of the first line's cut line, then the other two.
    size_t j = 1;
    while (j < 4 && p.lines[j]->parent != parent)
        ++j;
    if (j == 4)
        return false;
    M2dGraphLineElement* const lj = p.lines[j];
    M2dGraphLineElement* const lk = p.lines[j == 1 ? 2 : 1];
    M2dGraphLineElement* const lm = p.lines[j == 3 ? 2 : 3];
    const M2dGraphLineElement* const other = lk->parent;
    if (lm->parent != other || other == parent)
        return false;
    const bool s0 = l0->start == &p, sj = lj->start == &p, sk = lk->start == &p, sm = lm->start == &p;
    if (s0 == sj || sk == sm)
        return false;
    // The directions of the two cut lines, and the pieces running that way.
    const int64_t ax = parent->end->x - parent->start->x, ay = parent->end->y - parent->start->y;
    const int64_t bx = other->end->x - other->start->x, by = other->end->y - other->start->y;
    const MInt128 cross = MInt128(ax) * by - MInt128(ay) * bx;
    if (cross == 0)
        return false;
    M2dGraphLineElement* const aAlong = s0 ? l0 : lj;
    M2dGraphLineElement* const aBack = s0 ? lj : l0;
    M2dGraphLineElement* const bAlong = sk ? lk : lm;
    M2dGraphLineElement* const bBack = sk ? lm : lk;
    // A direction is in the first half turn when it points right or straight down.
    const bool aFirstHalf = ax > 0 || (ax == 0 && ay < 0);
    const bool bFirstHalf = bx > 0 || (bx == 0 && by < 0);
    M2dGraphLineElement* const u = aFirstHalf ? aAlong : aBack;
    M2dGraphLineElement* const uBack = aFirstHalf ? aBack : aAlong;
    M2dGraphLineElement* const v = bFirstHalf ? bAlong : bBack;
    M2dGraphLineElement* const vBack = bFirstHalf ? bBack : bAlong;
    // Within the first half turn the first direction turns counter-clockwise to the second.
    const bool uFirst = (cross > 0) == (aFirstHalf == bFirstHalf);
    p.lines[0] = uFirst ? u : v;
    p.lines[1] = uFirst ? v : u;
    p.lines[2] = uFirst ? uBack : vBack;
    p.lines[3] = uFirst ? vBack : uBack;
    return true;
}

/// The order of three or more lines (kept apart: the common case of two
/// stays a small function). Small arrays are the rule: a local buffer
/// avoids heap traffic for them.
__attribute__((noinline)) void OrderManyLines(M2dGraphPoint& p)
{
    if (p.lines.size() > 8)
    {
        OrderLongLines(p);
        return;
    }
    // Most points of four lines are crossings of two lines.
    if (p.lines.size() == 4 && OrderCrossing(p))
        return;
    AngleRecord recs[8];
    const AngleRecord* order[8];
    OrderLinesThrough(p, recs, order);
}
} // namespace

void M2dGraph::OrderLinesAroundPoint(M2dGraphPoint& p)
{
    const size_t n = p.lines.size();
    if (n < 2)
        return;
    if (n > 2)
    {
        OrderManyLines(p);
        return;
    }
    // The common case of a point inside a contour: one comparison.
    AngleRecord r0, r1;
    MakeAngleRecord(p, p.lines[0], r0);
    MakeAngleRecord(p, p.lines[1], r1);
    if (AngleBefore(r1, r0))
        std::swap(p.lines[0], p.lines[1]);
}

void M2dGraphPointLinesSorter::ALLOC(unsigned short) {}

void M2dGraphPointLinesSorter::OrderLinesAroundPoint(M2dGraphPoint& p)
{
    M2dGraph::OrderLinesAroundPoint(p);
}

void M2dGraph::_SplitLinesToMaximalLength(long maxLength)
{
    for (M2dGraphLineElement* l = _SplitWalkStart(); l; l = l->next)
    {
        if (_splitLeavesComb && l->IsShellConnecting())
            continue;
        for (;;)
        {
            const int64_t x0 = l->start->x, y0 = l->start->y, x1 = l->end->x, y1 = l->end->y;
            const double dx = double(x1 - x0), dy = double(y1 - y0);
            if (!(dx * dx + dy * dy > double(maxLength) * double(maxLength)))
                break;
            if (dx * dx + dy * dy > _splitLeavesLongerSquared)
                break;
            const double len = std::sqrt(dx * dx + dy * dy);
            double px = double(GraphMidpoint(x0, x1)), py = double(GraphMidpoint(y0, y1));
            const double nx = double(y0 - y1) / len, ny = double(x1 - x0) / len;
            for (int guard = 0; guard < 8; ++guard)
            {
                const int64_t ix = int64_t(px), iy = int64_t(py);
                const MInt128 cr = MInt128(ix - x0) * (y1 - y0) - MInt128(iy - y0) * (x1 - x0);
                if (cr <= 0)
                    break;
                px += nx;
                py += ny;
            }
            M2dGraphPoint* m = AddPoint(long(int64_t(px)), long(int64_t(py)));
            if (m == l->start || m == l->end)
                break;
            _InsertPointOnSegment(m, l);
        }
    }
}

void M2dGraph::_InsertPointOnSegment(M2dGraphPoint* p, M2dGraphLineElement* l)
{
    _ForgetLineSpans();
    if (p == l->start || p == l->end)
        return;
    M2dGraphLineElement* n = _lines.AddLine(p, l->end, l->IsMirror());
    n->CopyStateFrom(*l);
    n->id = l->id;
    _masks.CopyLineMaskInfo(*l, *n);
    if (_lines.IsLinkedToPoints())
    {
        l->end->_RemoveLine(l);
        _PushLine(p, l);
    }
    l->end = p;
}

template <typename Candidate>
void M2dGraph::_PointsWithTwoLines(Candidate candidate, std::vector<M2dGraphPoint*>& found)
{
    _points._Sort();
    found.clear();
    // A small graph lies in the cache: walking its sorted points finds the
    // same points in their order without sorting them again.
    if (!_lines.IsLinkedToPoints() || _HasOtherLinkedLists() || _points.size() <= kWalkPointsUpTo)
    {
        for (M2dGraphPoint* p : _points)
            if (p->lines.size() == 2 && candidate(*p))
                found.push_back(p);
        return;
    }
    // Every line of a point's array is in the line list: walking the list
    // (neighbours lie close in memory) finds each such point once per line end.
    for (M2dGraphLineElement* l = _lines.GetHead(); l; l = l->next)
        for (M2dGraphPoint* p : {l->start, l->end})
            if (p->lines.size() == 2 && p->lines[0] == l && candidate(*p))
                found.push_back(p);
    std::sort(found.begin(), found.end(),
              [](const M2dGraphPoint* a, const M2dGraphPoint* b) { return a->listIndex < b->listIndex; });
}

void M2dGraph::_OrderPendingCandidates(const std::vector<M2dGraphPoint*>& candidates)
{
    // The points' lines are as the classification left them: ordering them
    // now gives the order it would have given. A merge reads the order of
    // these points only; the others may stay as they are.
    if (_twoLineOrderPending)
        for (M2dGraphPoint* p : candidates)
            if (p->lines.size() == 2)
                OrderLinesAroundPoint(*p);
}

void M2dGraph::MergeLinesWithSameParent()
{
    // Only a point where two lines of one ID and one parent meet can merge,
    // and a merge at one point leaves that property of every other point as
    // it was: visiting these points in point order is visiting all points.
    // Merging frees lines only: the sorted array stays as it is.
    struct CandidateTag;
    Bool2d::MThreadScratch<M2dGraphPoint*, CandidateTag> candidateScratch;
    std::vector<M2dGraphPoint*>& candidates = *candidateScratch;
    _PointsWithTwoLines([](const M2dGraphPoint& p) { return _IsSameParentCandidate(p); }, candidates);
    _MergeSameParentAt(candidates);
}

void M2dGraph::_MergeSameParentAt(const std::vector<M2dGraphPoint*>& candidates)
{
    _ForgetLineSpans();
    _OrderPendingCandidates(candidates);
    for (M2dGraphPoint* p : candidates)
    {
        if (p->lines.size() != 2)
            continue;
        M2dGraphLineElement* a = p->lines[0];
        M2dGraphLineElement* b = p->lines[1];
        if (a->id != b->id || a->parent != b->parent)
            continue;
        M2dGraphPoint* far;
        if (a->start == p && b->end == p)
        {
            far = b->start;
            a->start = far;
        }
        else if (a->end == p && b->start == p)
        {
            far = b->end;
            a->end = far;
        }
        else
            continue;
        p->_RemoveLine(a);
        _PushLine(far, a);
        _lines.RemoveLine(b); // takes b out of p and far
        OrderLinesAroundPoint(*a->start);
        OrderLinesAroundPoint(*a->end);
    }
}

void M2dGraph::MergeLinesWithSameID(bool normal, bool mirror)
{
    _ForgetLineSpans();
    if (!normal && !mirror)
        return;
    // As in MergeLinesWithSameParent, a merge leaves the other points'
    // candidacy as it was. Merging frees lines only: the sorted array stays.
    struct CandidateTag;
    Bool2d::MThreadScratch<M2dGraphPoint*, CandidateTag> candidateScratch;
    std::vector<M2dGraphPoint*>& candidates = *candidateScratch;
    _PointsWithTwoLines([](const M2dGraphPoint& p) { return p.lines[0]->id == p.lines[1]->id; }, candidates);
    _OrderPendingCandidates(candidates);
    for (M2dGraphPoint* p : candidates)
    {
        if (p->lines.size() != 2)
            continue;
        M2dGraphLineElement* a = p->lines[0];
        M2dGraphLineElement* b = p->lines[1];
        if (a->id != b->id)
            continue;
        if (!(a->IsMirror() ? mirror : normal))
            continue;
        M2dGraphPoint* far;
        if (a->start == p && b->end == p)
        {
            far = b->start;
            a->start = far;
        }
        else if (a->end == p && b->start == p)
        {
            far = b->end;
            a->end = far;
        }
        else
            continue;
        if (far == (a->start == far ? a->end : a->start))
        {
            // The two lines formed a closed loop of two; leave them alone.
            if (a->start == far)
                a->start = p;
            else
                a->end = p;
            continue;
        }
        std::replace(far->lines.begin(), far->lines.end(), b, a);
        p->lines.clear();
        _lines._Unlink(b);
        _DeleteLineElement(b);
    }
}

void M2dGraph::AddGraph(M2dGraph& other, bool reverse, bool mirror, bool toInteger, bool move)
{
    // This graph's point for each of the other's points with lines, by the other's mask index.
    std::vector<M2dGraphPoint*> counterpart(size_t(other._masks.points.count), nullptr);
    for (M2dGraphPoint* op : other._points)
        if (!op->lines.empty())
            counterpart[op->maskIndex] = AddPoint(*op);
    for (M2dGraphLineElement* ol = other._lines.GetHead(); ol; ol = ol->next)
    {
        M2dGraphPoint* s = counterpart[ol->start->maskIndex];
        M2dGraphPoint* e = counterpart[ol->end->maskIndex];
        if (s == e)
            continue;
        M2dGraphLineElement* l = reverse ? _lines.AddLine(e, s, false) : _lines.AddLine(s, e, false);
        const uint64_t id = l->id;
        l->CopyStateFrom(*ol);
        l->id = id;
        l->ClearClassified();
        if (mirror)
            l->SetMirror(true);
    }
    if (move)
        other.Clear();
    if (toInteger)
        SwitchToIntegerCoordinates();
}

void M2dGraph::SwitchToIntegerCoordinates()
{
    _ForgetLineSpans();
    _points._Sort();
    const MPointList::Vec order = _points._ordered;
    M2dGraphPoint* last = nullptr;
    for (M2dGraphPoint* p : order)
    {
        if (p->IsInteger())
        {
            last = p;
        }
        else if (last && last->x == p->x && last->y == p->y)
        {
            p->_ReplaceByPointInAllNeighbours(last);
            if (last->lines.IsOnHeap())
                _heapLinePoints.insert(last);
            _DeletePoint(p);
        }
        else
        {
            // Flooring keeps the point at the front of its group: the order stays valid.
            _points._Erase(p);
            p->xNumerator = p->yNumerator = 0;
            p->denominator = 1;
            _points._Insert(p);
            last = p;
        }
    }
    for (M2dGraphLineElement* l = _lines.GetHead(); l;)
    {
        M2dGraphLineElement* n = l->next;
        if (l->start == l->end)
            _lines.RemoveLine(l);
        l = n;
    }
}

void M2dGraph::SwapWith(M2dGraph& other)
{
    _points._Swap(other._points);
    std::swap(_lines._head, other._lines._head);
    std::swap(_lines._tail, other._lines._tail);
    std::swap(_lines._count, other._lines._count);
    std::swap(_masks, other._masks);
    std::swap(_box, other._box);
    std::swap(_shadowBox, other._shadowBox);
    _linePool.Swap(other._linePool);
    _pointPool.Swap(other._pointPool);
    std::swap(_maxLineSpan, other._maxLineSpan);
    std::swap(_heapLinePoints, other._heapLinePoints);
}
