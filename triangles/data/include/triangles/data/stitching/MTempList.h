#pragma once

// Pooled temporary elements and the sorted intrusive lists the stitchers sweep with.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class MStlSurfaceBorderPoint;

// The length and unit direction of an edge as the stitcher's pair step works them out, with the
// coordinates of the two ends they were worked out from (internal units).
struct MKeptEdge
{
    std::int64_t ends[6] = {0, 0, 0, 0, 0, 0}; ///< start x, y, z, end x, y, z
    double length = 0;
    double direction[3] = {0, 0, 0};
    bool kept = false;
};

// One border edge: it starts at the border point and ends at the point's successor; the box spans both
// mesh points (internal units).
struct M3dTempElement
{
    MStlSurfaceBorderPoint* point = nullptr;
    std::int64_t yMin = 0, yMax = 0, zMin = 0, zMax = 0, xMin = 0, xMax = 0;
    /// What is kept of the edge from the point's mesh point to its successor's (held by the list's owner),
    /// or nullptr.
    MKeptEdge const* edge = nullptr;
};

template <class T> struct MTempListElement
{
    T payload;
    MTempListElement* previous = nullptr;
    MTempListElement* next = nullptr;
    std::int32_t isFree = 0;
};

// The process-wide pool of one element type: blocks of 51 elements, freed elements reused first, the memory
// given back when no element is live. Locked: stitchers on several threads may share it.
template <class T> class MTempElementPool
{
public:
    using Element = MTempListElement<T>;
    static constexpr std::size_t BlockSize = 51;

    Element* Allocate()
    {
        std::lock_guard<std::mutex> lock(_lock);
        Element* e;
        if (!_free.empty())
        {
            e = _free.back();
            _free.pop_back();
        }
        else
        {
            if (_blocks.empty() || _used == BlockSize)
            {
                _blocks.push_back(std::make_unique<Element[]>(BlockSize));
                _used = 0;
            }
            e = &_blocks.back()[_used++];
        }
        ++_live;
        *e = Element();
        return e;
    }
    void Free(Element* e)
    {
        std::lock_guard<std::mutex> lock(_lock);
        e->isFree = 1;
        _free.push_back(e);
        if (--_live == 0)
        {
            _free.clear();
            _blocks.clear();
            _used = 0;
        }
    }
    std::size_t GetNumLive() const
    {
        std::lock_guard<std::mutex> lock(_lock);
        return _live;
    }

private:
    mutable std::mutex _lock;
    std::vector<std::unique_ptr<Element[]>> _blocks;
    std::vector<Element*> _free;
    std::size_t _used = 0;
    std::size_t _live = 0;
};

// An intrusive doubly linked list of pooled elements with a cursor at the element inserted last.
template <class T> class MTempList
{
public:
    using Element = MTempListElement<T>;
    using Pool = MTempElementPool<T>;

    MTempList() : _pool(&GetDefaultAllocator()) {}
    // Returns every listed element to the pool.
    ~MTempList() { Clear(); }
    MTempList(MTempList const&) = delete;
    MTempList& operator=(MTempList const&) = delete;

    // The process-wide pool of the element type.
    static Pool& GetDefaultAllocator();

    Element* NewElement() { return _pool->Allocate(); }
    void FreeElement(Element* e) { _pool->Free(e); }

    Element* GetFirst() const { return _first; }
    Element* GetLast() const { return _last; }
    std::size_t GetCount() const { return _count; }
    bool IsEmpty() const { return _count == 0; }

    void AddAtFront(Element* e)
    {
        e->previous = nullptr;
        e->next = _first;
        if (_first != nullptr)
            _first->previous = e;
        else
            _last = e;
        _first = e;
        ++_count;
        _cursor = e;
    }
    // Inserts before every element whose key (Key(element)) is not less, searching from the cursor.
    template <class Key> void AddSorted(Element* e, Key key)
    {
        if (e == nullptr)
            return;
        if (_first == nullptr)
        {
            e->previous = e->next = nullptr;
            _first = _last = e;
            _count = 1;
            _cursor = e;
            return;
        }
        auto const k = key(e);
        Element* c = _cursor != nullptr ? _cursor : _first;
        if (key(c) < k)
        {
            while (c != nullptr && key(c) < k)
                c = c->next;
            if (c == nullptr)
                _LinkAfter(e, _last);
            else
                _LinkBefore(e, c);
        }
        else
        {
            while (c != nullptr && !(key(c) < k))
                c = c->previous;
            if (c == nullptr)
                _LinkBefore(e, _first);
            else
                _LinkAfter(e, c);
        }
        ++_count;
        _cursor = e;
    }
    // Unlinks the element (not freed).
    void Unlink(Element* e)
    {
        if (e->previous != nullptr)
            e->previous->next = e->next;
        else
            _first = e->next;
        if (e->next != nullptr)
            e->next->previous = e->previous;
        else
            _last = e->previous;
        if (_cursor == e)
            _cursor = e->next != nullptr ? e->next : e->previous;
        e->previous = e->next = nullptr;
        --_count;
    }
    void Clear()
    {
        while (_first != nullptr)
        {
            Element* e = _first;
            Unlink(e);
            FreeElement(e);
        }
    }

private:
    void _LinkBefore(Element* e, Element* at)
    {
        e->next = at;
        e->previous = at->previous;
        if (at->previous != nullptr)
            at->previous->next = e;
        else
            _first = e;
        at->previous = e;
    }
    void _LinkAfter(Element* e, Element* at)
    {
        e->previous = at;
        e->next = at->next;
        if (at->next != nullptr)
            at->next->previous = e;
        else
            _last = e;
        at->next = e;
    }

    Pool* _pool;
    std::size_t _count = 0;
    Element* _first = nullptr;
    Element* _last = nullptr;
    Element* _cursor = nullptr;
};

// Always true (kept for callers that check their lists in debug code).
bool CheckListSanity(MTempList<M3dTempElement>& list);
