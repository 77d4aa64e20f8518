#pragma once

#include "triangles/data/mesh/MCyclicMemoryPool.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

// A point of a cyclic contour: two coordinates, the users' point data and value, the links of the
// cycle and the pool's free flag. Its first word links the pool's free list while it is free.
template <class T, class D> struct M3dBorderPoint
{
    T x{};                          // first coordinate (in the plane the contour is projected to)
    T y{};                          // second coordinate
    D data{};                       // point data of the users
    std::int64_t value = 0;         // a value for the users
    M3dBorderPoint* next = nullptr; // next point of the cycle
    M3dBorderPoint* prev = nullptr; // previous point of the cycle
    bool free = false;              // set while the element lies free in its pool
};

// A contour of points in a cyclic doubly linked chain whose points come from a pool that contours can
// share. C is the concrete contour class (the type of the border links). Not thread-safe.
template <class T, class D, class P, class C> class M3dBorderContourBase
{
public:
    using Pool = MCyclicMemoryPool<P>;
    using PoolPtr = boost::shared_ptr<Pool>;

    // An empty, closed, outer, unmarked contour sharing the given pool; an empty pointer makes a pool
    // of its own. Throws std::bad_alloc.
    explicit M3dBorderContourBase(PoolPtr pool = PoolPtr()) : m_pool(pool ? pool : boost::make_shared<Pool>())
    {
    }
    // A copy of `other` on the given pool (an empty pointer makes a pool of its own): its points in order
    // (coordinates, data and value of each) and its four status bytes and data word.
    // Throws std::bad_alloc.
    M3dBorderContourBase(M3dBorderContourBase const& other, PoolPtr pool)
        : m_pool(pool ? pool : boost::make_shared<Pool>())
    {
        _CopyPointsFrom(other);
        CopyStatusFrom(other);
    }
    // Frees every point, then lets go of its share of the pool. Never throws.
    virtual ~M3dBorderContourBase() { _FreeAllPoints(); }
    M3dBorderContourBase(M3dBorderContourBase const&) = delete;
    M3dBorderContourBase& operator=(M3dBorderContourBase const&) = delete;

    // Frees every point; the pool stays.
    virtual void MakeEmpty() { _FreeAllPoints(); }

    // Appends a point before the first one (at the end of the cycle) and returns it.
    // Throws std::bad_alloc.
    P* AppendPoint(T x, T y, D data = D{}, std::int64_t value = 0)
    {
        return InsertAfter(m_first != nullptr ? m_first->prev : nullptr, x, y, data, value);
    }
    // Inserts a point after `after` (a point of this contour, or null for the end of the cycle) and
    // returns it. Throws std::bad_alloc.
    P* InsertAfter(P* after, T x, T y, D data = D{}, std::int64_t value = 0)
    {
        P* p = m_pool->Allocate();
        p->x = x;
        p->y = y;
        p->data = data;
        p->value = value;
        _Link(p, after);
        return p;
    }

    // Inserts a point before `before` (a point of this contour) and returns it; before the first point the
    // new one becomes the first. Throws std::bad_alloc.
    P* InsertBefore(P* before, T x, T y, D data = D{}, std::int64_t value = 0)
    {
        P* p = InsertAfter(before->prev, x, y, data, value);
        if (before == m_first)
            m_first = p;
        return p;
    }

    // Appends n points at the end of the cycle, taken from the pool in runs; set(i, point) fills the i-th
    // new point's fields (it gets a cleared point; the links are made here). Throws std::bad_alloc
    // (the points appended so far stay).
    template <class F> void AppendPoints(std::uint64_t n, F&& set)
    {
        std::uint64_t done = 0;
        while (done < n)
        {
            P* run = nullptr;
            std::uint64_t const got = m_pool->AllocateRun(n - done, run);
            for (std::uint64_t k = 0; k < got; ++k)
            {
                P* p = run + k;
                set(done + k, *p);
                p->free = false;
                if (m_first == nullptr)
                {
                    p->next = p->prev = p;
                    m_first = p;
                }
                else
                {
                    P* last = m_first->prev;
                    p->prev = last;
                    p->next = m_first;
                    last->next = p;
                    m_first->prev = p;
                }
            }
            m_count += got;
            done += got;
        }
    }

    // Appends a copy of `source` (every field but the links) at the end of the cycle and returns it. The
    // math core's point types, which carry other fields than the ones above, add points this way.
    // Throws std::bad_alloc.
    P* AppendCopy(P const& source)
    {
        P* p = m_pool->Allocate();
        *p = source;
        p->free = false;
        _Link(p, m_first != nullptr ? m_first->prev : nullptr);
        return p;
    }

    // Copies the points of `other` (every field but the links), in their order, in front of this contour's
    // points; with makeEmpty the other contour is then emptied (MakeEmpty). A null contour does nothing;
    // other may be this contour. Throws std::bad_alloc (this contour then holds the copies made so far).
    void InsertAtFront(C* other, bool makeEmpty)
    {
        if (other == nullptr)
            return;
        std::vector<P const*> sources;
        sources.reserve(other->GetNumPoints());
        P const* q = other->GetFirstPoint();
        for (std::uint64_t i = 0; i < other->GetNumPoints(); ++i, q = q->next)
            sources.push_back(q);
        P* oldFirst = m_first;
        P* newFirst = nullptr;
        for (P const* source : sources)
        {
            P* p = m_pool->Allocate();
            *p = *source;
            p->free = false;
            _Link(p, oldFirst != nullptr ? oldFirst->prev : nullptr);
            if (newFirst == nullptr)
                newFirst = p;
        }
        if (newFirst != nullptr)
            m_first = newFirst;
        if (makeEmpty)
            other->MakeEmpty();
    }

    // Unlinks a point of this contour and gives it back to the pool; when it was the first point, its
    // successor becomes the first (none when it was the only one).
    void RemovePoint(P* p)
    {
        if (p->next == p)
            m_first = nullptr;
        else
        {
            p->prev->next = p->next;
            p->next->prev = p->prev;
            if (m_first == p)
                m_first = p->next;
        }
        --m_count;
        m_pool->Free(p);
    }

    // Reverses the order of the points; an open contour's first point becomes its former last point.
    void Reverse()
    {
        if (m_first == nullptr)
            return;
        P* last = m_first->prev;
        P* p = m_first;
        for (std::uint64_t i = 0; i < m_count; ++i)
        {
            P* next = p->next;
            std::swap(p->next, p->prev);
            p = next;
        }
        if (!m_closed)
            m_first = last;
    }

    // Splices copies of the cycle that contains b in after point a of this contour: the contour then
    // runs ... a, b, b1, ..., bn, b, a, (a's old successor) .... b's cycle is not changed; it may be this
    // contour itself. The count grows by the cycle's length plus 2. Throws std::bad_alloc.
    void ConnectWith(P* a, P* b)
    {
        std::vector<P const*> cycle;
        P const* q = b;
        do
        {
            cycle.push_back(q);
            q = q->next;
        } while (q != b && q != nullptr);
        cycle.push_back(b);
        cycle.push_back(a);
        P* at = a;
        for (P const* source : cycle)
            at = InsertAfter(at, source->x, source->y, source->data, source->value);
    }

    // Where a point lies against the closed ring of the points' x and y, by counting the crossings of a
    // horizontal ray: 0 on an edge, 1 inside (odd count), 2 outside; 2 for an empty contour.
    int CalculatePositionXY(double px, double py) const
    {
        if (m_first == nullptr)
            return 2;
        bool inside = false;
        P const* a = m_first;
        for (std::uint64_t i = 0; i < m_count; ++i, a = a->next)
        {
            P const* b = a->next;
            double const ax = double(a->x), ay = double(a->y), bx = double(b->x), by = double(b->y);
            double const cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
            if (cross == 0 && std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py &&
                py <= std::max(ay, by))
                return 0;
            if ((ay > py) != (by > py))
            {
                double const xc = ax + (py - ay) * (bx - ax) / (by - ay);
                if (xc > px)
                    inside = !inside;
            }
        }
        return inside ? 1 : 2;
    }

    // Forgets the points without giving them back, for an owner that releases all of the pool's
    // memory at once (every live element of the pool must belong to contours it treats alike).
    void _ForgetPoints()
    {
        m_first = nullptr;
        m_count = 0;
    }

    // Gives this empty contour n points made in place, run by run, in the runs its pool hands out unmade
    // (the pool holds no other points): make(at, prev) constructs the next point at `at` with its final
    // fields, `prev` its previous link and the next link null, and returns it; the links are closed into a
    // ring here. Each point is written once. Throws std::bad_alloc when the pool cannot grow; the contour
    // then holds the points made so far.
    template <class Make> void _FillFromPool(std::uint64_t n, Make&& make)
    {
        P* first = nullptr;
        P* last = nullptr;
        std::uint64_t made = 0;
        auto const close = [&] {
            if (first != nullptr)
            {
                first->prev = last;
                last->next = first;
            }
            _AdoptRing(first, made);
        };
        try
        {
            while (made < n)
            {
                P* run = nullptr;
                std::uint64_t const got = m_pool->TakeRun(n - made, run);
                for (std::uint64_t k = 0; k < got; ++k)
                {
                    P* p = make(static_cast<void*>(run + k), last);
                    if (last == nullptr)
                        first = p;
                    else
                        last->next = p;
                    last = p;
                }
                made += got;
            }
        }
        catch (...)
        {
            close();
            throw;
        }
        close();
    }

    // Makes an empty contour hold a ring of n points from `first` on that the caller took from this
    // contour's pool (TakeRun), constructed and linked in order, as AppendPoints would leave them.
    void _AdoptRing(P* first, std::uint64_t n)
    {
        m_first = n != 0 ? first : nullptr;
        m_count = n;
    }

    // Makes a point of this contour the first one (the cycle itself is not changed).
    void _SetFirstPoint(P* p) { m_first = p; }

    P* GetFirstPoint() const { return m_first; }
    // The point before the first one (the end of an open contour); null when empty.
    P* GetLastPoint() const { return m_first != nullptr ? m_first->prev : nullptr; }
    std::uint64_t GetNumPoints() const { return m_count; }
    bool IsClosed() const { return m_closed; }
    void SetClosed(bool closed) { m_closed = closed; }
    bool IsOuter() const { return m_outer; }
    void SetOuter(bool outer) { m_outer = outer; }
    bool GetMark() const { return m_mark; }
    void SetMark(bool mark) { m_mark = mark; }
    // A second free status byte for the users (0 for a new contour).
    std::uint8_t GetStatusByte() const { return m_statusByte; }
    void SetStatusByte(std::uint8_t value) { m_statusByte = value; }
    // The group byte (0 on creation): hole merging bridges a hole only to an outer contour of its group.
    unsigned char GetGroup() const { return m_group; }
    void SetGroup(unsigned char group) { m_group = group; }
    // The turning-direction byte: 0 undetermined (on creation), 1 counter-clockwise, 2 clockwise.
    unsigned char GetTurningDirection() const { return m_turningDirection; }
    void SetTurningDirection(unsigned char direction) { m_turningDirection = direction; }

    // Makes this contour a copy of `other`: its points (every field but the links) in their order and
    // its closed, outer, mark, status, group and turning-direction bytes and value (not the data word).
    // Throws std::bad_alloc.
    void CopyFrom(C const& other)
    {
        if (static_cast<void const*>(&other) == static_cast<void const*>(this))
            return;
        MakeEmpty();
        _AppendCopies(other.GetFirstPoint(), other.GetNumPoints());
        CopyFlagsFrom(other);
    }
    // Takes other's closed, outer, mark, status, group and turning-direction bytes and its value (not the
    // data word), also from a contour of another point type.
    template <class Other> void CopyFlagsFrom(Other const& other)
    {
        m_closed = other.IsClosed();
        m_outer = other.IsOuter();
        m_mark = other.GetMark();
        m_statusByte = other.GetStatusByte();
        m_group = other.GetGroup();
        m_turningDirection = other.GetTurningDirection();
        m_value = other.GetValue();
    }
    std::int64_t GetValue() const { return m_value; }
    void SetValue(std::int64_t value) { m_value = value; }
    // The contour's pointer-sized data word for the users (null for a new contour).
    void* GetData() const { return m_data; }
    void SetData(void* data) { m_data = data; }
    // Copies the four status bytes (closed, outer, mark, status byte), the value and the data word.
    void CopyStatusFrom(M3dBorderContourBase const& other)
    {
        m_closed = other.m_closed;
        m_outer = other.m_outer;
        m_mark = other.m_mark;
        m_statusByte = other.m_statusByte;
        m_value = other.m_value;
        m_data = other.m_data;
    }
    C* GetNextContour() const { return m_nextContour; }
    C* GetPreviousContour() const { return m_previousContour; }
    void _SetNextContour(C* c) { m_nextContour = c; }
    void _SetPreviousContour(C* c) { m_previousContour = c; }
    // The pool the points come from (shared with the contours made with it).
    PoolPtr const& GetPool() const { return m_pool; }

protected:
    // Appends copies of the points of `other` (every field but the links) in their order, allocated from
    // this contour's pool. `other` must not be this contour. Throws std::bad_alloc.
    void _CopyPointsFrom(M3dBorderContourBase const& other) { _AppendCopies(other.m_first, other.m_count); }

private:
    // Appends copies of n points (every field but the links) from q on, following the links, at the end of
    // the cycle: the same as AppendCopy for each in turn. Throws std::bad_alloc (the copies made so far
    // stay).
    void _AppendCopies(P const* q, std::uint64_t n)
    {
        P* last = GetLastPoint();
        for (; n > 0; --n, q = q->next)
        {
            P* p = m_pool->Allocate();
            *p = *q;
            p->free = false;
            if (last == nullptr)
            {
                p->next = p->prev = p;
                m_first = p;
            }
            else
            {
                p->prev = last;
                p->next = m_first;
                last->next = p;
                m_first->prev = p;
            }
            last = p;
            ++m_count;
        }
    }

    // Links a fresh point after `after` (null: at the end of the cycle) and counts it.
    void _Link(P* p, P* after)
    {
        if (m_first == nullptr)
        {
            p->next = p->prev = p;
            m_first = p;
        }
        else
        {
            if (after == nullptr)
                after = m_first->prev;
            p->prev = after;
            p->next = after->next;
            after->next->prev = p;
            after->next = p;
        }
        ++m_count;
    }

    // Every point goes, so the ring is not relinked on the way: each point's successor is read before
    // the point is freed.
    void _FreeAllPoints() noexcept
    {
        if (m_count != 0 && m_pool->GetLiveCount() == m_count)
        {
            // Every live element of the pool is a point of this contour (a pool of its own, or one whose
            // other contours are empty): they all go back at once, as freeing the last one would do.
            m_pool->ReleaseMemory(false);
            m_first = nullptr;
            m_count = 0;
            return;
        }
        P* p = m_first;
        std::uint64_t const n = m_count;
        m_first = nullptr;
        m_count = 0;
        for (std::uint64_t i = 0; i < n; ++i)
        {
            P* next = p->next;
            m_pool->Free(p);
            p = next;
        }
    }

    P* m_first = nullptr;
    std::uint64_t m_count = 0;
    bool m_closed = true;
    bool m_outer = true;
    bool m_mark = false;
    std::uint8_t m_statusByte = 0;
    unsigned char m_group = 0;
    unsigned char m_turningDirection = 0;
    std::int64_t m_value = 0;
    void* m_data = nullptr;
    C* m_nextContour = nullptr;
    C* m_previousContour = nullptr;
    PoolPtr m_pool;
};

// The contour class of a point type P.
template <class T, class D, class P>
class M3dBorderContour : public M3dBorderContourBase<T, D, P, M3dBorderContour<T, D, P>>
{
    using Base = M3dBorderContourBase<T, D, P, M3dBorderContour<T, D, P>>;

public:
    // See M3dBorderContourBase.
    explicit M3dBorderContour(typename Base::PoolPtr pool = typename Base::PoolPtr()) : Base(pool) {}
};

// A list of contours that the border owns.
template <class T, class D, class C> class M3dBorder
{
public:
    M3dBorder() = default;
    // Deletes every contour.
    virtual ~M3dBorder() { Clear(); }
    // A border with a copy of each contour of `other`, in order: each made by this class's own
    // _CreateNewContour (a derived class's override does not run during construction) and copied as
    // CopyContoursFrom does. Throws std::bad_alloc (the copies made so far are deleted).
    M3dBorder(M3dBorder const& other)
    {
        try
        {
            CopyContoursFrom(other);
        }
        catch (...)
        {
            Clear();
            throw;
        }
    }
    // Deletes this border's contours, then copies every contour of `other`. Throws std::bad_alloc.
    M3dBorder& operator=(M3dBorder const& other)
    {
        if (this != &other)
        {
            Clear();
            CopyContoursFrom(other);
        }
        return *this;
    }
    // Appends copies of the other border's contours (made by _CreateNewContour), in their order: a
    // contour type with an assignment copies through it (it may carry more than the points and status
    // bytes), any other through CopyFrom.
    void CopyContoursFrom(M3dBorder const& other)
    {
        for (C const* c = other.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            C* copy = AddNewContour();
            if constexpr (std::is_copy_assignable_v<C>)
                *copy = *c;
            else
                copy->CopyFrom(*c);
        }
    }

    // Connects every hole to an outer contour of the same group by two coincident bridge edges, so that
    // the border is left with outer contours only where a bridge can be found (see M3dBorderMerge.h).
    // Measures use the points' x and y. Holes that no outer contour can take stay as they are.
    void MergeToOnlyOuterContours();
    // Bridges `hole` into `outer` when a bridge crossing no edge of the border exists: the hole is then
    // unlinked and destroyed and the answer is true; otherwise nothing changes.
    bool _TryToConnectContours(C* outer, C* hole);

    // Appends a contour made by _CreateNewContour and returns it (owned by the border).
    C* AddNewContour()
    {
        C* c = _CreateNewContour();
        if (m_last == nullptr)
            m_first = c;
        else
        {
            m_last->_SetNextContour(c);
            c->_SetPreviousContour(m_last);
        }
        m_last = c;
        ++m_count;
        return c;
    }
    // Deletes every contour.
    void Clear()
    {
        while (m_first != nullptr)
        {
            C* next = m_first->GetNextContour();
            delete m_first;
            m_first = next;
        }
        m_last = nullptr;
        m_count = 0;
    }
    C* GetFirstContour() const { return m_first; }
    C* GetLastContour() const { return m_last; }
    std::uint64_t GetNumContours() const { return m_count; }

    // Takes the first contour out of the list and hands it to the caller; null when there is none.
    C* TakeFirstContour()
    {
        C* c = m_first;
        if (c != nullptr)
            UnlinkContour(c);
        return c;
    }
    // Appends a contour that belongs to no border; the border owns it from then on.
    void AppendContour(C* c)
    {
        c->_SetNextContour(nullptr);
        c->_SetPreviousContour(m_last);
        if (m_last == nullptr)
            m_first = c;
        else
            m_last->_SetNextContour(c);
        m_last = c;
        ++m_count;
    }
    // Unlinks a contour of this border and deletes it.
    void DeleteContour(C* c)
    {
        UnlinkContour(c);
        delete c;
    }
    // Moves every contour of `other`, in order, to the end of this border.
    void TakeContoursOf(M3dBorder& other)
    {
        while (C* c = other.TakeFirstContour())
            AppendContour(c);
    }
    // Unlinks a contour of this border and hands it to the caller.
    void UnlinkContour(C* c)
    {
        C* previous = c->GetPreviousContour();
        C* next = c->GetNextContour();
        if (previous != nullptr)
            previous->_SetNextContour(next);
        else
            m_first = next;
        if (next != nullptr)
            next->_SetPreviousContour(previous);
        else
            m_last = previous;
        c->_SetNextContour(nullptr);
        c->_SetPreviousContour(nullptr);
        --m_count;
    }

protected:
    // A new contour with a pool of its own.
    virtual C* _CreateNewContour() { return new C(); }

private:
    C* m_first = nullptr;
    C* m_last = nullptr;
    std::uint64_t m_count = 0;
};

#include "triangles/data/topology/M3dBorderMerge.h"
