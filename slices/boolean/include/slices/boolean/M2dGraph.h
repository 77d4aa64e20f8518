#pragma once
// The planar line graph on which every 2D polygon operation runs: a sorted set
// of points with exact (integer plus rational) coordinates and directed lines
// between them; every point knows the lines that meet there.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <unordered_set>
#include <vector>

#include "common/memory/MSharedMemoryBlockPool.h"
#include "common/memory/MSharedRunAllocator.h"
#include "fileio/sax/ISAXPersist.h"
#include "slices/boolean/M3dBorder.h"
#include "triangles/data/masks/MDataMask.h"

namespace Bool2d
{
/// An element of a doubly linked list: the payload followed by the links.
/// (The mesh core's list element has this name too, hence the namespace.)
template <typename T> struct DLIST_ELEMENT : public T
{
    DLIST_ELEMENT* next = nullptr; ///< next element of the list
    DLIST_ELEMENT* prev = nullptr; ///< previous element of the list
};
} // namespace Bool2d

struct M2dGraphLine;
struct M2dGraphIntersection;
using M2dGraphLineElement = Bool2d::DLIST_ELEMENT<M2dGraphLine>;

/// Element store with a free list; element addresses stay valid until the
/// element is given back. Elements lie side by side in runs of the shared
/// block pool, each run twice as long as the one before (up to the longest the
/// pool hands out); the runs go back to the pool when the store dies, so the
/// next operation finds its memory at hand without asking the system.
template <typename T, size_t BlockSize> class MElementPool
{
public:
    union Slot {
        Slot* nextFree;
        alignas(T) unsigned char storage[sizeof(T)];
    };
    static_assert(alignof(Slot) <= MSharedMemoryBlockPool::BlockSize, "runs are aligned to blocks");

    MElementPool() = default;
    MElementPool(const MElementPool&) = delete;
    MElementPool& operator=(const MElementPool&) = delete;
    ~MElementPool()
    {
        MSharedMemoryBlockPool& shared = MMemoryPool::GetGlobalSharedMemoryBlockPool();
        for (const Run& r : _runs)
            shared.DeAllocateRun(r.slots, r.blocks);
    }
    /// A value-initialised element.
    T* Allocate() { return new (_TakeSlot()->storage) T(); }
    /// A default-initialised element, for a T whose members all have their
    /// initial values in their declarations: only those values are written,
    /// where value-initialising clears the whole slot first (for a larger
    /// element a string instruction with a slow start).
    T* AllocateDefault() { return new (_TakeSlot()->storage) T; }
    /// Destroys an element and keeps its slot for reuse.
    void Release(T* t)
    {
        t->~T();
        Slot* s = reinterpret_cast<Slot*>(t);
        s->nextFree = _free;
        _free = s;
        --_live;
    }
    size_t GetLiveCount() const { return _live; }
    /// Takes every element back at once, without destroying any (that is
    /// the caller's): the longest run stays for the next elements, which
    /// are handed out from its start again; the others go back to the pool.
    void ReleaseAll()
    {
        if (_runs.size() > 1)
        {
            MSharedMemoryBlockPool& shared = MMemoryPool::GetGlobalSharedMemoryBlockPool();
            for (size_t i = 0; i + 1 < _runs.size(); ++i)
                shared.DeAllocateRun(_runs[i].slots, _runs[i].blocks);
            const Run last = _runs.back();
            _runs.clear();
            _runs.push_back(last); // within the capacity: no allocation
        }
        _free = nullptr;
        if (!_runs.empty())
            _next = _runs.front().slots;
        _live = 0;
    }
    void Swap(MElementPool& o)
    {
        std::swap(_runs, o._runs);
        std::swap(_free, o._free);
        std::swap(_next, o._next);
        std::swap(_end, o._end);
        std::swap(_live, o._live);
    }
    /// `n` unused slots side by side, taken at once, when no given-back slot
    /// waits for reuse and the current run has room for them; else null
    /// (then the elements come one by one). The caller makes elements in them
    /// in order (MakeDefault) and gives the ones it did not use back with
    /// GiveBackRunTail before it takes any other element of this pool.
    Slot* TakeRun(size_t n)
    {
        if (_free || size_t(_end - _next) < n)
            return nullptr;
        Slot* s = _next;
        _next += n;
        _live += n;
        return s;
    }
    /// Gives back the last `unused` slots of the run taken last.
    void GiveBackRunTail(size_t unused)
    {
        _next -= unused;
        _live -= unused;
    }
    /// A default-initialised element (see AllocateDefault) in a slot of a taken run.
    static T* MakeDefault(Slot* s) { return new (s->storage) T; }
    /// With no element alive, forgets the given-back slots: new elements come
    /// side by side from the start of the newest run again (the older runs go
    /// back to the shared pool).
    void RestartWhenEmpty()
    {
        if (_live != 0 || _runs.empty() || (!_free && _next == _runs.back().slots))
            return;
        ReleaseAll();
    }

private:
    struct Run
    {
        Slot* slots;
        size_t blocks;
    };
    /// A slot for a new element: the last one given back, else the next unused one.
    Slot* _TakeSlot()
    {
        Slot* s = _free;
        if (s)
            _free = s->nextFree;
        else
        {
            if (_next == _end)
                _AddRun();
            s = _next++;
        }
        ++_live;
        return s;
    }
    static constexpr size_t _blockBytes = MSharedMemoryBlockPool::BlockSize;
    /// The first run holds at least BlockSize elements.
    static constexpr size_t _firstRunBlocks =
        std::bit_ceil((BlockSize * sizeof(Slot) + _blockBytes - 1) / _blockBytes);
    static_assert(_firstRunBlocks <= MSharedMemoryBlockPool::MaxRunBlocks, "elements too large for a run");

    void _AddRun()
    {
        const size_t blocks = _runs.empty()
                                  ? _firstRunBlocks
                                  : std::min(2 * _runs.back().blocks, MSharedMemoryBlockPool::MaxRunBlocks);
        if (_runs.size() == _runs.capacity())
            _runs.reserve(2 * _runs.size() + 4);
        void* run = MMemoryPool::GetGlobalSharedMemoryBlockPool().AllocateRun(blocks);
        _runs.push_back(Run{static_cast<Slot*>(run), blocks});
        _next = _runs.back().slots;
        _end = _next + blocks * _blockBytes / sizeof(Slot);
    }

    std::vector<Run> _runs;
    Slot* _free = nullptr;
    Slot* _next = nullptr; ///< the first unused slot of the newest run
    Slot* _end = nullptr;  ///< the end of the newest run
    size_t _live = 0;
};

/// The lines of one point: up to four kept inline, on the heap when longer.
class MLineArray
{
public:
    using value_type = M2dGraphLineElement*;
    MLineArray() = default;
    MLineArray(const MLineArray& o) { *this = o; }
    MLineArray& operator=(const MLineArray& o)
    {
        if (this != &o)
        {
            _size = 0;
            for (value_type v : o)
                push_back(v);
        }
        return *this;
    }
    ~MLineArray()
    {
        if (_data != _inline)
            delete[] _data;
    }
    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    value_type* begin() { return _data; }
    value_type* end() { return _data + _size; }
    const value_type* begin() const { return _data; }
    const value_type* end() const { return _data + _size; }
    value_type& operator[](size_t i) { return _data[i]; }
    const value_type& operator[](size_t i) const { return _data[i]; }
    value_type& front() { return _data[0]; }
    void push_back(value_type v)
    {
        if (_size == _capacity)
            _Grow();
        _data[_size++] = v;
    }
    /// push_back that calls beforeSpill() first when the entries are about
    /// to move to the heap (one test of the size in the common case).
    template <typename BeforeSpill> void PushBack(value_type v, BeforeSpill beforeSpill)
    {
        if (_size == _capacity)
        {
            if (_capacity == kInline)
                beforeSpill();
            _Grow();
        }
        _data[_size++] = v;
    }
    /// Removes one entry, keeping the order of the others.
    value_type* erase(value_type* it)
    {
        value_type* last = end();
        for (value_type* q = it; q + 1 < last; ++q)
            *q = *(q + 1);
        --_size;
        return it;
    }
    void clear() { _size = 0; }
    /// Removes every entry for which drop(entry) holds, keeping the order of the others.
    template <typename Drop> void EraseWhere(Drop drop)
    {
        uint32_t w = 0;
        for (uint32_t r = 0; r < _size; ++r)
            if (!drop(_data[r]))
                _data[w++] = _data[r];
        _size = w;
    }
    /// Whether the entries live on the heap (once there were more than four).
    bool IsOnHeap() const { return _data != _inline; }
    /// Whether the next push_back moves the entries to the heap.
    bool WouldSpill() const { return _size == _capacity && _capacity == kInline; }

private:
    static constexpr uint32_t kInline = 4;
    __attribute__((noinline)) void _Grow()
    {
        // The capacity is at least kInline: the array at least doubles.
        const uint32_t grown = std::max<uint32_t>(2 * _capacity, 2 * kInline);
        value_type* n = new value_type[grown];
        std::copy(_data, _data + _size, n);
        if (_data != _inline)
            delete[] _data;
        _data = n;
        _capacity = grown;
    }
    value_type* _data = _inline;        ///< the entries: `_inline` while there were at most four
    value_type _inline[kInline] = {};   ///< room for the first four entries
    uint32_t _size = 0;
    uint32_t _capacity = kInline;
};

/// A graph point. The exact position is (x + xNumerator / denominator,
/// y + yNumerator / denominator), numerators below the denominator.
///
/// The fields that every walk reads (position, lines, list position, marks)
/// lie together at the front; the rational part follows.
struct M2dGraphPoint
{
    int64_t x = 0;            ///< floor of the exact x
    int64_t y = 0;            ///< floor of the exact y
    MLineArray lines;         ///< attached lines (angular order once sorted)
    uint32_t listIndex = 0;   ///< position in the point list's ordered array
    uint8_t visited = 0;      ///< scratch mark of graph walks
    uint8_t side = 0;         ///< 1 when strictly on the far side of the current ray
    uint32_t maskIndex = 0;   ///< slot in the graph's per-point masks
    uint64_t xNumerator = 0;  ///< fractional part of x over the denominator
    uint64_t yNumerator = 0;  ///< fractional part of y over the denominator
    uint64_t denominator = 1; ///< >= 1; 1 for an integer point

    /// The slot in the graph's per-point masks (the masks read it through these).
    unsigned long GetMaskIndex() const { return maskIndex; }
    void SetMaskIndex(unsigned long i) { maskIndex = uint32_t(i); }

    /// Number of attached lines.
    uint16_t GetLineCount() const { return static_cast<uint16_t>(lines.size()); }
    /// True when both numerators are 0.
    bool IsInteger() const { return xNumerator == 0 && yNumerator == 0; }
    /// Exact x and y in double precision.
    double GetX() const { return double(x) + double(xNumerator) / double(denominator); }
    double GetY() const { return double(y) + double(yNumerator) / double(denominator); }

    /// Gives every line at the point its classification from the first
    /// classified one, walking the lines in angular order. True for a point
    /// without lines; false when no line is classified yet.
    bool DETERMINE_POS_AT_LEFT_OF_SEGMENTS();
    /// True when as many normal lines start here as end here.
    bool PointIsClosed() const;
    /// Moves every line of this point to `replacement`; the caller deletes this point.
    void _ReplaceByPointInAllNeighbours(M2dGraphPoint* replacement);
    /// Removes one line from the array, keeping the order of the others.
    void _RemoveLine(M2dGraphLineElement* line);
};

/// The point order: x, y, then the x and y fractions. 1, -1 or 0.
int MSORT_2D_BOOL_POINTS(const M2dGraphPoint* a, const M2dGraphPoint* b);

/// A directed line between two graph points.
struct M2dGraphLine
{
    enum : uint8_t
    {
        FlagMirror = 0x01,         ///< crossing does not change the coverage count
        FlagShellConnecting = 0x02 ///< line of the connecting comb
    };
    enum : uint8_t
    {
        FlagClassified = 0x08,
        FlagStartGreater = 0x10,
        FlagStartYGreaterEq = 0x20,
        FlagActive = 0x40
    };

    M2dGraphPoint* start = nullptr;        ///< start point
    M2dGraphPoint* end = nullptr;          ///< end point
    M2dGraphLineElement* parent = nullptr; ///< uncut segment this line was cut from (itself when never cut)
    uint64_t id = 0;                       ///< running number; pieces keep the ID of their line
    int64_t info = 0;                      ///< caller's value, or owned pair when info kind is 1
    uint32_t maskIndex = 0;                ///< slot in the graph's per-line masks
    int16_t classification = 0;            ///< coverage count on the left side
    uint8_t flagsA = 0; ///< bit 0 mirror, bit 1 connecting, bits 2-3 type, bits 4-5 info kind
    uint8_t flagsB = 0; ///< bits 0-2 extraction marks, 3 classified, 4/5 extremes, 6 active
    M2dGraphIntersection* intersections = nullptr; ///< intersections found on this line

    uint64_t GetID() const { return id; }
    /// The slot in the graph's per-line masks (the masks read it through these).
    unsigned long GetMaskIndex() const { return maskIndex; }
    void SetMaskIndex(unsigned long i) { maskIndex = uint32_t(i); }
    bool IsMirror() const { return (flagsA & FlagMirror) != 0; }
    void SetMirror(bool m) { flagsA = m ? (flagsA | FlagMirror) : (flagsA & ~FlagMirror); }
    bool IsShellConnecting() const { return (flagsA & FlagShellConnecting) != 0; }
    unsigned GetLineType() const { return (flagsA >> 2) & 3u; }
    void SetLineType(unsigned t) { flagsA = uint8_t((flagsA & ~0x0C) | ((t & 3u) << 2)); }
    unsigned GetInfoKind() const { return (flagsA >> 4) & 3u; }
    bool IsClassified() const { return (flagsB & FlagClassified) != 0; }
    void ClearClassified() { flagsB &= uint8_t(~FlagClassified); }
    unsigned GetExtractionMark() const { return flagsB & 7u; }
    void SetExtractionMark(unsigned m) { flagsB = uint8_t((flagsB & ~7u) | (m & 7u)); }

    /// Stores the classification and sets the classified bit.
    void SetClassification(short c)
    {
        classification = c;
        flagsB |= FlagClassified;
    }
    /// Sets the extreme bits from the current end points.
    void InitExtremes()
    {
        flagsB &= uint8_t(~(FlagStartGreater | FlagStartYGreaterEq));
        // The integer parts decide for all but points that share them.
        const bool startGreater = start->x != end->x   ? start->x > end->x
                                  : start->y != end->y ? start->y > end->y
                                                       : MSORT_2D_BOOL_POINTS(start, end) > 0;
        if (startGreater)
            flagsB |= FlagStartGreater;
        if (start->y >= end->y)
            flagsB |= FlagStartYGreaterEq;
    }
    /// Least and greatest integer y of the two end points.
    int64_t GetYMin() const { return (flagsB & FlagStartYGreaterEq) ? end->y : start->y; }
    int64_t GetYMax() const { return (flagsB & FlagStartYGreaterEq) ? start->y : end->y; }
    /// Sets an owned pair of two values as info (info kind 1).
    void SetInfoPair(int64_t a, int64_t b);
    /// The owned pair, or null when the info is a plain value.
    int64_t* GetInfoPair() const { return GetInfoKind() == 1 ? reinterpret_cast<int64_t*>(info) : nullptr; }
    /// Frees an owned pair and sets the info to 0.
    void _FreeInfo()
    {
        if (GetInfoKind() == 1)
            delete[] reinterpret_cast<int64_t*>(info);
        flagsA &= uint8_t(~0x30);
        info = 0;
    }
    /// Copies classification, both flag bytes and the info (an owned pair by value).
    void CopyStateFrom(const M2dGraphLine& source);

    /// The next line of the contour at the end point: the first line in
    /// angular order after this one that starts there with the same
    /// classification (and, with `sameInfo`, the same info unless this
    /// line's info is below 2). Null when none.
    M2dGraphLineElement* FindNextSegment(bool sameInfo);
    /// The same backwards at the start point, for lines ending there.
    M2dGraphLineElement* FindPreviousSegment(bool sameInfo);
    /// FindNextSegment (forward) or FindPreviousSegment.
    template <bool Forward> M2dGraphLineElement* FindAdjacentSegment(bool sameInfo);
    /// Distance between the two segments in internal units.
    double Distance(const M2dGraphLine& other) const;
    /// As Distance, but the largest double unless the lines run in opposite
    /// directions and the other's start lies strictly left of this line.
    double OutwardsDistance(const M2dGraphLine& other) const;
};

/// A graph can be named by persisted files (see MSax2dGraph).
class M2dGraph : public ISAXReference
{
public:
    /// The point list: find-or-insert by exact position in constant time,
    /// iteration in MSORT_2D_BOOL_POINTS order (sorted lazily after insertions).
    class MPointList
    {
    public:
        explicit MPointList(M2dGraph* graph) : _graph(graph) {}
        using Vec = std::vector<M2dGraphPoint*, MSharedRunAllocator<M2dGraphPoint*>>;
        Vec::const_iterator begin() const
        {
            _Sort();
            return _ordered.begin();
        }
        Vec::const_iterator end() const
        {
            _Sort();
            return _ordered.end();
        }
        size_t size() const { return _size; }
        bool empty() const { return _size == 0; }
        M2dGraphPoint* GetHead() const { return empty() ? nullptr : *begin(); }
        /// Kept for callers of the older interface; the list always iterates sorted.
        void _EnableSortInfo(bool) {}

    private:
        friend class M2dGraph;
        /// The table hash of an exact position.
        static size_t _HashOf(int64_t x, int64_t y, uint64_t xNumerator, uint64_t yNumerator,
                              uint64_t denominator)
        {
            uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ULL;
            h = (h ^ (h >> 29)) + uint64_t(y) * 0xBF58476D1CE4E5B9ULL;
            h = (h ^ (h >> 31)) + xNumerator * 0x94D049BB133111EBULL + yNumerator * 0x632BE59BD9B4E019ULL +
                denominator;
            h ^= h >> 32;
            return size_t(h);
        }
        static size_t _Hash(const M2dGraphPoint& p)
        {
            return _HashOf(p.x, p.y, p.xNumerator, p.yNumerator, p.denominator);
        }
        static bool _Same(const M2dGraphPoint& a, const M2dGraphPoint& b)
        {
            return a.x == b.x && a.y == b.y && a.xNumerator == b.xNumerator && a.yNumerator == b.yNumerator &&
                   a.denominator == b.denominator;
        }
        void _Grow(size_t capacity);
        /// The first free slot of the probe chain of `hash` (the table is not empty).
        size_t _FreeSlot(size_t hash) const;
        /// Makes room for `n` points in all without rehashing.
        void _Reserve(size_t n);
        M2dGraphPoint* _Find(const M2dGraphPoint& reducedKey) const;
        /// As _Find; when absent, `slot` receives the free slot where the key goes.
        M2dGraphPoint* _Find(const M2dGraphPoint& reducedKey, size_t hash, size_t& slot) const;
        void _Insert(M2dGraphPoint* p);
        /// Inserts a point that _Find(key, hash, slot) did not find, at that slot.
        __attribute__((always_inline)) void _InsertAt(M2dGraphPoint* p, size_t hash, size_t slot)
        {
            if ((_size + 1) * 2 > _slots.size())
            {
                _Grow(0);
                slot = _FreeSlot(hash);
            }
            _slots[slot] = Slot{p, hash};
            ++_size;
            p->listIndex = uint32_t(_ordered.size());
            _ordered.push_back(p);
            _dirty = true;
        }
        void _Erase(M2dGraphPoint* p);
        /// Empties the table; the ordered array keeps its points for the
        /// caller, who frees them and then clears it.
        void _Clear();
        void _Sort() const;
        /// Sorts the points into MSORT_2D_BOOL_POINTS order and sets their listIndex.
        static void _RadixSortByPosition(Vec& points);
        void _Swap(MPointList& o);

        M2dGraph* _graph;
        struct Slot
        {
            M2dGraphPoint* point = nullptr; ///< null for a free slot
            size_t hash = 0;                ///< _Hash of the point
        };
        std::vector<Slot, MSharedRunAllocator<Slot>> _slots; ///< open-addressing table (linear probing)
        size_t _size = 0;
        mutable Vec _ordered;
        mutable bool _dirty = false;
        mutable bool _erased = false; ///< some entries of _ordered are null (erased points)
        mutable size_t _sortedCount = 0; ///< leading entries sorted by the last sort
    };

    /// A list of lines; a list linked to points keeps the points' line arrays.
    class MLineList
    {
    public:
        MLineList(M2dGraph* graph, bool linkedToPoints) : _graph(graph), _linked(linkedToPoints) {}
        ~MLineList();
        MLineList(const MLineList&) = delete;
        MLineList& operator=(const MLineList&) = delete;

        /// Adds a line from `from` to `to` at the tail; null when from == to.
        M2dGraphLineElement* AddLine(M2dGraphPoint* from, M2dGraphPoint* to, bool mirror);
        /// AddLine for a piece of `whole` between two points on it: the piece
        /// takes the whole line's state, id and mask values and has it as its
        /// parent. Its box lies within the whole line's, so the span bound holds.
        M2dGraphLineElement* AddPieceOf(M2dGraphPoint* from, M2dGraphPoint* to, M2dGraphLineElement* whole);
        /// Unlinks and deletes a line (its mask index is given back).
        void RemoveLine(M2dGraphLineElement* line);
        /// RemoveLine for every line for which drop(line) holds, in list
        /// order; a point's array is cut once for all its lines that go.
        template <typename Drop> void RemoveLinesWhere(Drop drop)
        {
            // Only the arrays of a graph whose own list is the only one linked
            // hold nothing but lines of this list.
            const bool cut = _linked && this == &_graph->_lines && !_graph->_HasOtherLinkedLists();
            // The lines still in the arrays are alive: those that went before left them.
            auto gone = [&drop](const M2dGraphLineElement* o) { return drop(*o); };
            for (M2dGraphLineElement* l = _head; l;)
            {
                M2dGraphLineElement* n = l->next;
                if (drop(*l))
                {
                    if (!cut)
                        RemoveLine(l);
                    else
                    {
                        l->start->lines.EraseWhere(gone);
                        l->end->lines.EraseWhere(gone);
                        _Unlink(l);
                        _graph->_DeleteLineElement(l);
                    }
                }
                l = n;
            }
        }
        /// Moves a line to the tail of `target`, updating point arrays when
        /// exactly one of the lists is linked to points.
        void MoveLineTo(M2dGraphLineElement* line, MLineList& target);
        /// Links (true) or unlinks (false) every line of the list with its points.
        void SetLinkedToPoints(bool linked);
        bool IsLinkedToPoints() const { return _linked; }

        M2dGraphLineElement* GetHead() const { return _head; }
        M2dGraphLineElement* GetTail() const { return _tail; }
        uint64_t GetCount() const { return _count; }
        /// Removes every line.
        void RemoveAll();

    private:
        friend class M2dGraph;
        /// A new line from `from` to `to` with its mask index, not yet in
        /// the list (its other fields at their initial values).
        M2dGraphLineElement* _NewLine(M2dGraphPoint* from, M2dGraphPoint* to);
        /// Puts a new line, its fields set, at the tail: its info, and at its
        /// points when the list is linked to them.
        void _Enter(M2dGraphLineElement* e);
        void _Append(M2dGraphLineElement* e);
        void _Unlink(M2dGraphLineElement* e);
        M2dGraph* _graph;
        bool _linked;
        M2dGraphLineElement* _head = nullptr;
        M2dGraphLineElement* _tail = nullptr;
        uint64_t _count = 0;
    };

    /// Hands out point and line mask indices and keeps the masks registered
    /// with it sized: the mesh core's data masks over graph points
    /// (MDataMaskBase<M2dGraphPoint>) and graph lines (MDataMaskBase<M2dGraphLine>).
    /// A mask registers itself when it is made with this owner and leaves
    /// when it is destroyed.
    class MDataMaskOwner : public IDataMaskOwner
    {
    public:
        /// Registers a mask with the point or line container by its element
        /// kind; false for a null mask or one of another kind.
        bool RegisterMask(IDataMask* mask) override;
        /// Removes a mask from whichever container holds it.
        void UnregisterMask(const IDataMask* mask) override;
        /// Makes every line mask copy its value from one line to the other.
        void CopyLineMaskInfo(const M2dGraphLine& from, const M2dGraphLine& to)
        {
            if (!lines.masks.empty()) // mostly none are registered: no call then
                _CopyLineMaskInfo(from, to);
        }
        void _CopyLineMaskInfo(const M2dGraphLine& from, const M2dGraphLine& to);

        template <typename E> struct Container
        {
            /// A free index: a released one first, else the next new one
            /// (growing every registered mask); registered masks get their
            /// default value there.
            uint64_t Get()
            {
                if (freeList.empty() && count < capacity && masks.empty())
                    return count++;
                return _Get();
            }
            uint64_t _Get();
            void Release(uint64_t i) { freeList.push_back(i); }
            uint64_t count = 0;
            uint64_t capacity = 0;
            std::vector<uint64_t> freeList;
            std::vector<MDataMaskBase<E>*> masks;
        };
        Container<M2dGraphPoint> points;
        Container<M2dGraphLine> lines;
    };

    struct MBoundingBox
    {
        uint8_t valid = 0;
        int64_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    };

    M2dGraph();
    virtual ~M2dGraph();
    M2dGraph(const M2dGraph&) = delete;
    M2dGraph& operator=(const M2dGraph&) = delete;

    /// Removes every line and point; the next line ID becomes 1.
    virtual void Clear();
    /// The point at these integer coordinates, inserted when absent.
    virtual M2dGraphPoint* AddPoint(long x, long y);
    /// The point equal to `key` (with rational part), inserted when absent.
    virtual M2dGraphPoint* AddPoint(M2dGraphPoint& key);
    /// An integer position handed to AddIntegerPoints.
    struct MIntegerKey
    {
        int64_t x = 0; ///< x in internal units
        int64_t y = 0; ///< y in internal units
    };
    /// The same as out[i] = M2dGraph::AddPoint(keys[i].x, keys[i].y) for
    /// i = 0, 1, ... in turn (`out` holds at least keys.size() entries),
    /// faster for long runs of keys.
    void AddIntegerPoints(std::span<const MIntegerKey> keys, std::span<M2dGraphPoint*> out);
    /// Walks the point list; true.
    virtual bool DoSanityCheck() const;

    /// The same as AddIntegerPoints(keys, p) followed, for i = 0, 1, ...,
    /// keys.size() - 2 in turn, by l = _lines.AddLine(p[i], p[i + 1], false)
    /// and l->info = infos[i] unless the two are one point; made in one
    /// pass, the points and lines side by side from their pools where they
    /// have room. Sets `yMin` and `yMax` to the least and greatest y of the
    /// keys (`keys` holds at least one).
    void AddIntegerChain(std::span<const MIntegerKey> keys, const int64_t* infos, int64_t& yMin, int64_t& yMax);
    /// Computes the integer bounding box (from the 32-bit limits) and sets it
    /// valid. A valid box follows later insertions; Translate and point
    /// deletions make it invalid.
    void CalculateBoundingBox();
    const MBoundingBox& GetBoundingBox() const { return _box; }
    /// Adds the offset to every point's integer x and y.
    void Translate(long dx, long dy);
    /// Removes every line whose line type equals `type`.
    void RemoveLinesWithType(unsigned char type);
    /// Rejoins two pieces of one cut line meeting at a point with only them.
    void MergeLinesWithSameParent();
    /// Rejoins two lines of the same ID meeting at a point with only them.
    void MergeLinesWithSameID(bool normal, bool mirror);
    /// Adds all lines of `other` (see the documentation of the graph).
    void AddGraph(M2dGraph& other, bool reverse, bool mirror, bool toInteger, bool move);
    /// Rounds every point to its floor and merges points that coincide.
    void SwitchToIntegerCoordinates();
    /// Exchanges points, lines, masks, boxes and pools with `other`.
    void SwapWith(M2dGraph& other);
    /// Orders the lines around one point counter-clockwise from straight down.
    static void OrderLinesAroundPoint(M2dGraphPoint& p);

    /// Makes room for about `n` more points (a hint; nothing else changes).
    void ReservePoints(size_t n) { _points._Reserve(_points.size() + n); }
    MPointList& GetPoints() { return _points; }
    const MPointList& GetPoints() const { return _points; }
    MLineList& GetLines() { return _lines; }
    const MLineList& GetLines() const { return _lines; }
    MDataMaskOwner& GetMaskOwner() { return _masks; }
    uint64_t GetNextLineID() const { return _nextLineID; }

protected:
    friend class MLineList;
    virtual void _AddLineInfo(M2dGraphLine*) {}
    virtual void _RemoveLineInfo(M2dGraphLine* line) { line->_FreeInfo(); }
    virtual void _SplitLinesToMaximalLength(long maxLength);
    virtual void _InsertPointOnSegment(M2dGraphPoint* point, M2dGraphLineElement* line);
    virtual void _OnInsertedPointBetween(M2dGraphPoint*, M2dGraphPoint*, M2dGraphPoint*) {}

    /// True when a line list other than the graph's own is linked to points.
    virtual bool _HasOtherLinkedLists() const { return false; }
    /// The points with exactly two lines for which `candidate` holds, in point order.
    template <typename Candidate>
    void _PointsWithTwoLines(Candidate candidate, std::vector<M2dGraphPoint*>& found);
    /// Points of two lines may not have their lines in angular order: the
    /// classification left them so where nothing read the order, and the
    /// merges order those they look at first. Cleared by Clear.
    bool _twoLineOrderPending = false;
    /// Whether MergeLinesWithSameParent looks at a point with two lines.
    static bool _IsSameParentCandidate(const M2dGraphPoint& p)
    {
        return p.lines[0]->parent == p.lines[1]->parent && p.lines[0]->id == p.lines[1]->id;
    }
    /// MergeLinesWithSameParent at the points it would look at, given in point order.
    void _MergeSameParentAt(const std::vector<M2dGraphPoint*>& candidates);
    /// Orders the points of two lines among merge candidates when their order is pending.
    void _OrderPendingCandidates(const std::vector<M2dGraphPoint*>& candidates);
    /// Removes a point without lines from the point list and frees it.
    void _DeletePoint(M2dGraphPoint* p);
    /// Empties a list whose lines go with the graph's pools: frees their
    /// owned info pairs only (no mask, pool or point array upkeep).
    void _ForgetLines(MLineList& list);
    /// Empties a list of the graph's lines as Clear does: owned info goes,
    /// the lines go straight back to the pool, their mask indices and point
    /// arrays are left as they are (for Clear to reset).
    void _ReleaseLines(MLineList& list);
    M2dGraphPoint* _NewPointLike(const M2dGraphPoint& key);
    /// AddPoint(x, y) of this class, for the callers within it; `inBulk`
    /// takes the next mask index in turn (the caller made sure that it is
    /// the one to take) and leaves widening the boxes to the caller.
    M2dGraphPoint* _AddIntegerPoint(int64_t x, int64_t y, bool inBulk);
    /// The least and greatest y of a chain given to _AddBorderChain or AddIntegerChain.
    struct MChainYRange
    {
        int64_t yMin = 0, yMax = 0;
    };
    /// The same as p[i] = M2dGraph::AddPoint(b[i].x, b[i].y) for the border
    /// points b[0] = `first`, b[i + 1] = b[i]->next, ..., b[steps] in turn,
    /// each p[i + 1] followed by l = _lines.AddLine(p[i], p[i + 1], mirror)
    /// (from p[i + 1] to p[i] with `reverse`) and l->info = b[i]->data
    /// unless the two are one point; made in one pass, the points and lines
    /// side by side from their pools where they have room.
    MChainYRange _AddBorderChain(const MLongBorderPoint* first, uint64_t steps, bool reverse, bool mirror);
    /// The walk of _AddBorderChain and AddIntegerChain over the `n` points
    /// of a chain as `source` gives them (see M2dGraph.cpp).
    template <class Source> MChainYRange _AddChain(Source source, size_t n, bool reverse, uint8_t flagsA);
    /// Widens the valid bounding boxes to a point just inserted.
    void _WidenBoxesBy(const M2dGraphPoint& p)
    {
        if (_shadowBox.valid)
        {
            _shadowBox.xMin = std::min(_shadowBox.xMin, p.x);
            _shadowBox.xMax = std::max(_shadowBox.xMax, p.x);
            _shadowBox.yMin = std::min(_shadowBox.yMin, p.y);
            _shadowBox.yMax = std::max(_shadowBox.yMax, p.y);
        }
        if (_box.valid)
        {
            // A valid box stays exact under insertions.
            _box.xMin = std::min(_box.xMin, p.x);
            _box.xMax = std::max(_box.xMax, p.x);
            _box.yMin = std::min(_box.yMin, p.y);
            _box.yMax = std::max(_box.yMax, p.y);
        }
    }
    /// Widens the valid bounding boxes to the box of points just inserted.
    void _WidenBoxesBy(const MBoundingBox& keys)
    {
        for (MBoundingBox* b : {&_shadowBox, &_box})
            if (b->valid)
            {
                b->xMin = std::min(b->xMin, keys.xMin);
                b->xMax = std::max(b->xMax, keys.xMax);
                b->yMin = std::min(b->yMin, keys.yMin);
                b->yMax = std::max(b->yMax, keys.yMax);
            }
    }
    M2dGraphLineElement* _NewLineElement();
    void _DeleteLineElement(M2dGraphLineElement* e);

    MPointList _points;
    MLineList _lines;
    MDataMaskOwner _masks;
    MBoundingBox _box;
    /// The box CalculateBoundingBox would compute, kept up by every insertion;
    /// its valid flag drops where the box could shrink (deletions, Translate).
    MBoundingBox _shadowBox = _EmptyBox();
    static MBoundingBox _EmptyBox()
    {
        return MBoundingBox{1, 2147483647, -2147483648LL, 2147483647, -2147483648LL};
    }
    M2dGraphPoint _keyPoint;
    uint64_t _nextLineID = 1;

    /// The points whose line arrays live on the heap: the only ones that need
    /// their destructor when the graph goes.
    std::unordered_set<M2dGraphPoint*> _heapLinePoints;
    /// Adds a line to a point's array, keeping _heapLinePoints up to date.
    void _PushLine(M2dGraphPoint* p, M2dGraphLineElement* l)
    {
        // First: a failed push leaves a harmless entry.
        p->lines.PushBack(l, [this, p] { _heapLinePoints.insert(p); });
    }

    /// At least |dx| + |dy| of every line of the graph (saturating), or
    /// UINT64_MAX once line ends moved to other points.
    uint64_t _maxLineSpan = 0;
    /// Line ends moved to other points: the span bound is lost.
    void _ForgetLineSpans() { _maxLineSpan = UINT64_MAX; }
    /// Keeps the span bound for a new line from `from` to `to`.
    void _NoteLineSpan(const M2dGraphPoint& from, const M2dGraphPoint& to)
    {
        // |b - a| (the compiler picks it without a branch: the sign follows no pattern).
        auto gap = [](int64_t a, int64_t b) { return b < a ? uint64_t(a) - uint64_t(b) : uint64_t(b) - uint64_t(a); };
        const uint64_t dx = gap(from.x, to.x), dy = gap(from.y, to.y);
        _maxLineSpan = std::max(_maxLineSpan, dx > UINT64_MAX - dy ? UINT64_MAX : dx + dy);
    }
    /// False when no line can be longer than `maxLength`.
    bool _MayHaveLinesLongerThan(long maxLength) const
    {
        return maxLength < 0 || _maxLineSpan > uint64_t(maxLength);
    }
    /// Lines whose squared length exceeds this are left whole by the split
    /// walk (their cuts are chosen elsewhere); set around one split walk.
    double _splitLeavesLongerSquared = HUGE_VAL;
    /// Whether the split walk leaves the lines of the connecting comb whole.
    bool _splitLeavesComb = false;
    /// The last line of a leading part of the line list known to hold no line
    /// longer than the split length at hand (null: none known); set around
    /// one split walk.
    M2dGraphLineElement* _shortLinesEnd = nullptr;
    /// Where a split walk begins: after the lines known to be short.
    M2dGraphLineElement* _SplitWalkStart() const
    {
        return _shortLinesEnd ? _shortLinesEnd->next : _lines.GetHead();
    }
    // Kept in the graph, not behind pointers: every new line and point
    // starts at its pool's free list, one load nearer.
    MElementPool<M2dGraphLineElement, 46> _linePool;
    MElementPool<M2dGraphPoint, 46> _pointPool;
};

// The line and point upkeep of every graph walk, inline: calls between the
// library's own functions would otherwise go through the dynamic linker's
// table and not be inlined.

inline void M2dGraphPoint::_RemoveLine(M2dGraphLineElement* line)
{
    // One pass: find the line, then move the entries after it up.
    M2dGraphLineElement** const last = lines.end();
    for (M2dGraphLineElement** q = lines.begin(); q != last; ++q)
        if (*q == line)
        {
            lines.erase(q);
            return;
        }
}

inline void M2dGraph::MLineList::_Append(M2dGraphLineElement* e)
{
    e->next = nullptr;
    e->prev = _tail;
    if (_tail)
        _tail->next = e;
    else
        _head = e;
    _tail = e;
    ++_count;
}

inline void M2dGraph::MLineList::_Unlink(M2dGraphLineElement* e)
{
    if (e->prev)
        e->prev->next = e->next;
    else
        _head = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        _tail = e->prev;
    e->next = e->prev = nullptr;
    --_count;
}

inline M2dGraphLineElement* M2dGraph::_NewLineElement()
{
    M2dGraphLineElement* e = _linePool.Allocate();
    e->maskIndex = uint32_t(_masks.lines.Get());
    _AddLineInfo(e);
    return e;
}

__attribute__((always_inline)) inline void M2dGraph::_DeleteLineElement(M2dGraphLineElement* e)
{
    _masks.lines.Release(e->maskIndex);
    _RemoveLineInfo(e);
    e->_FreeInfo();
    _linePool.Release(e);
}

inline M2dGraphLineElement* M2dGraph::MLineList::_NewLine(M2dGraphPoint* from, M2dGraphPoint* to)
{
    M2dGraph& g = *_graph;
    // The mask index first: with nothing called between making the element
    // and setting its fields, each field is written once.
    const uint32_t maskIndex = uint32_t(g._masks.lines.Get());
    M2dGraphLineElement* e = g._linePool.AllocateDefault();
    e->start = from;
    e->end = to;
    e->maskIndex = maskIndex;
    return e;
}

inline void M2dGraph::MLineList::_Enter(M2dGraphLineElement* e)
{
    _Append(e);
    _graph->_AddLineInfo(e);
    if (_linked)
    {
        _graph->_PushLine(e->start, e);
        _graph->_PushLine(e->end, e);
    }
}

inline M2dGraphLineElement* M2dGraph::MLineList::AddLine(M2dGraphPoint* from, M2dGraphPoint* to, bool mirror)
{
    if (from == to)
        return nullptr;
    M2dGraph& g = *_graph;
    M2dGraphLineElement* e = _NewLine(from, to);
    e->parent = e;
    e->id = g._nextLineID++;
    e->flagsA = mirror ? M2dGraphLine::FlagMirror : 0;
    g._NoteLineSpan(*from, *to);
    _Enter(e);
    return e;
}

inline M2dGraphLineElement* M2dGraph::MLineList::AddPieceOf(M2dGraphPoint* from, M2dGraphPoint* to,
                                                           M2dGraphLineElement* whole)
{
    if (from == to)
        return nullptr;
    M2dGraph& g = *_graph;
    M2dGraphLineElement* e = _NewLine(from, to);
    e->parent = whole;
    e->id = whole->id;
    ++g._nextLineID; // as AddLine, which names the piece before it takes the whole's id
    e->CopyStateFrom(*whole);
    _Enter(e);
    g._masks.CopyLineMaskInfo(*whole, *e);
    return e;
}

inline void M2dGraph::MLineList::RemoveLine(M2dGraphLineElement* line)
{
    if (_linked)
    {
        line->start->_RemoveLine(line);
        line->end->_RemoveLine(line);
    }
    _Unlink(line);
    _graph->_DeleteLineElement(line);
}

inline void M2dGraph::MLineList::MoveLineTo(M2dGraphLineElement* line, MLineList& target)
{
    _Unlink(line);
    if (_linked && !target._linked)
    {
        line->start->_RemoveLine(line);
        line->end->_RemoveLine(line);
    }
    else if (!_linked && target._linked)
    {
        _graph->_PushLine(line->start, line);
        _graph->_PushLine(line->end, line);
    }
    target._Append(line);
}

template <bool Forward> inline M2dGraphLineElement* M2dGraphLine::FindAdjacentSegment(bool sameInfo)
{
    M2dGraphPoint* p = Forward ? end : start;
    const size_t n = p->lines.size();
    if (n < 2)
        return nullptr;
    auto fits = [this, p, sameInfo](const M2dGraphLineElement* c) {
        return (Forward ? c->start : c->end) == p && c->classification == classification &&
               !(sameInfo && info >= 2 && c->info != info);
    };
    if (n == 2)
    {
        // Most points of a contour: the other line, whichever place this
        // one has (a coin toss that is picked without a branch).
        M2dGraphLineElement* const l0 = p->lines[0];
        M2dGraphLineElement* const l1 = p->lines[1];
        const bool first = static_cast<M2dGraphLine*>(l0) == this;
        if (!first && static_cast<M2dGraphLine*>(l1) != this)
            return nullptr;
        M2dGraphLineElement* const c = p->lines[size_t(first)];
        return fits(c) ? c : nullptr;
    }
    size_t i = 0;
    while (i < n && static_cast<M2dGraphLine*>(p->lines[i]) != this)
        ++i;
    if (i == n)
        return nullptr;
    for (size_t k = 1, at = i; k < n; ++k)
    {
        if constexpr (Forward)
            at = at + 1 == n ? 0 : at + 1;
        else
            at = at == 0 ? n - 1 : at - 1;
        M2dGraphLineElement* c = p->lines[at];
        if (fits(c))
            return c;
    }
    return nullptr;
}

inline M2dGraphLineElement* M2dGraphLine::FindNextSegment(bool sameInfo) { return FindAdjacentSegment<true>(sameInfo); }

inline M2dGraphLineElement* M2dGraphLine::FindPreviousSegment(bool sameInfo)
{
    return FindAdjacentSegment<false>(sameInfo);
}

inline void M2dGraphLine::CopyStateFrom(const M2dGraphLine& s)
{
    classification = s.classification;
    const bool hadPair = GetInfoKind() == 1;
    int64_t* own = hadPair ? reinterpret_cast<int64_t*>(info) : nullptr;
    flagsA = s.flagsA;
    flagsB = s.flagsB;
    if (s.GetInfoKind() == 1)
    {
        if (!own)
            own = new int64_t[2];
        const int64_t* src = reinterpret_cast<const int64_t*>(s.info);
        own[0] = src[0];
        own[1] = src[1];
        info = reinterpret_cast<int64_t>(own);
    }
    else
    {
        delete[] own;
        info = s.info;
    }
}

inline M2dGraphPoint* M2dGraph::MPointList::_Find(const M2dGraphPoint& key, size_t hash, size_t& slot) const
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

inline bool M2dGraphPoint::DETERMINE_POS_AT_LEFT_OF_SEGMENTS()
{
    const size_t n = lines.size();
    if (n == 0)
        return true;
    size_t first = n;
    for (size_t i = 0; i < n; ++i)
        if (lines[i]->IsClassified())
        {
            first = i;
            break;
        }
    if (first == n)
        return false;
    M2dGraphLineElement* l0 = lines[first];
    int c = l0->classification;
    if (l0->end == this && !l0->IsMirror())
        c += 1;
    // Walks on from `first`, wrapping round, without a division per step.
    for (size_t k = 1, at = first; k < n; ++k)
    {
        at = at + 1 == n ? 0 : at + 1;
        M2dGraphLineElement* l = lines[at];
        const int step = l->IsMirror() ? 0 : 1;
        if (l->start == this)
        {
            c -= step;
            l->SetClassification(short(c));
        }
        else
        {
            l->SetClassification(short(c));
            c += step;
        }
    }
    return true;
}

/// Orders a point's lines in angular order (counter-clockwise from straight
/// down) by the directions of their parent lines.
class M2dGraphPointLinesSorter
{
public:
    /// Ensures room for `n` records and empties the array.
    void ALLOC(unsigned short n);
    /// Rewrites the point's line array in angular order.
    void OrderLinesAroundPoint(M2dGraphPoint& p);
};
