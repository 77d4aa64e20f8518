#pragma once
// Contour sets of the 2D polygon code: rings of points, grouped into borders.
//
// A contour is a ring of points (each knows its successor and predecessor);
// an open contour is the same ring whose last point is the predecessor of the
// first. A border is a doubly linked list of contours and owns them.
//
// A contour keeps its points in blocks of its own (growing geometrically),
// so building and clearing a ring costs a few allocations rather than one
// per point; removed points are reused by later insertions. Points stay at
// their address until the contour is cleared or destroyed.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// The mesh core has border templates of the same names (with other members);
// this library cannot use those, so its own live in a namespace of their own
// and a program may link both libraries. Callers use the aliases below.
namespace Bool2d
{
template <typename C, typename D> struct M3dBorderPoint
{
    C x{};                          ///< x coordinate (internal units for integer borders)
    C y{};                          ///< y coordinate
    D data{};                       ///< caller's payload (contour info, height, distance ...)
    int64_t aux = 0;                ///< auxiliary value copied with the point (marks)
    M3dBorderPoint* next = nullptr; ///< successor in the contour ring
    M3dBorderPoint* prev = nullptr; ///< predecessor in the contour ring
};

template <typename C, typename D, typename P> class M3dBorderContour
{
public:
    using Point = P;

    M3dBorderContour() = default;
    M3dBorderContour(const M3dBorderContour& other) { *this = other; }
    /// Copies points (x, y, data, aux), the four status bytes and the value.
    M3dBorderContour& operator=(const M3dBorderContour& other)
    {
        if (this == &other)
            return *this;
        Clear();
        CopyFlagsFrom(other);
        const uint64_t n = other.count;
        if (n == 0)
            return *this;
        _ReserveBlock(n);
        const P* p = other.first;
        if (n <= _blockSize)
        {
            // The whole ring fits the fresh block: lay it out in order and
            // link it as it is written.
            P* ring = _blocks.back().get();
            for (uint64_t i = 0; i < n; ++i, p = p->next)
            {
                P* q = new (ring + i) P();
                q->x = p->x;
                q->y = p->y;
                q->data = p->data;
                q->aux = p->aux;
                q->next = ring + (i + 1 == n ? 0 : i + 1);
                q->prev = ring + (i == 0 ? n - 1 : i - 1);
            }
            _blockUsed = size_t(n);
            first = ring;
            count = n;
            return *this;
        }
        for (uint64_t i = 0; i < n; ++i, p = p->next)
        {
            P* q = AppendPoint(p->x, p->y, p->data);
            q->aux = p->aux;
        }
        return *this;
    }
    virtual ~M3dBorderContour() { Clear(); }

    /// Copies closed, outer, group, turning bytes and the contour value.
    void CopyFlagsFrom(const M3dBorderContour& other)
    {
        closed = other.closed;
        outer = other.outer;
        group = other.group;
        turn = other.turn;
        value = other.value;
    }

    /// Appends a point at the end of the ring (before the first point).
    P* AppendPoint(C px, C py, D d = D{}) { return InsertAfter(first ? first->prev : nullptr, px, py, d); }

    /// Inserts a new point after `after` (null: the contour must be empty
    /// or the point becomes the new first point's predecessor ... i.e. last).
    P* InsertAfter(P* after, C px, C py, D d = D{})
    {
        P* p = _NewPoint();
        p->x = px;
        p->y = py;
        p->data = d;
        if (!first)
        {
            p->next = p->prev = p;
            first = p;
        }
        else
        {
            if (!after)
                after = first->prev;
            p->prev = after;
            p->next = after->next;
            after->next->prev = p;
            after->next = p;
        }
        ++count;
        return p;
    }

    /// Inserts a new point before `before` (which must belong to this contour).
    P* InsertBefore(P* before, C px, C py, D d = D{})
    {
        P* p = InsertAfter(before->prev, px, py, d);
        if (before == first)
            first = p;
        return p;
    }

    /// Unlinks and deletes one point of this contour; moves the first-point
    /// reference on when needed.
    void RemovePoint(P* p)
    {
        if (count == 1)
        {
            first = nullptr;
        }
        else
        {
            p->prev->next = p->next;
            p->next->prev = p->prev;
            if (first == p)
                first = p->next;
        }
        --count;
        p->next = _free;
        _free = p;
    }

    /// Deletes every point and releases their storage.
    void Clear()
    {
        first = nullptr;
        count = 0;
        _free = nullptr;
        _blocks.clear();
        _blockUsed = _blockSize = 0;
    }

    P* GetFirst() const { return first; }
    P* GetLast() const { return first ? first->prev : nullptr; }
    uint64_t GetNumPoints() const { return count; }
    bool IsClosed() const { return closed != 0; }
    bool IsOuter() const { return outer != 0; }
    void SetClosed(bool c) { closed = c ? 1 : 0; }
    void SetOuter(bool o) { outer = o ? 1 : 0; }

    /// Reverses the ring: successors and predecessors swap; an open contour's
    /// first point becomes its former last point.
    void Reverse()
    {
        if (!first)
            return;
        P* last = first->prev;
        P* p = first;
        for (uint64_t i = 0; i < count; ++i)
        {
            P* n = p->next;
            std::swap(p->next, p->prev);
            p = n;
        }
        if (!closed)
            first = last;
    }

    /// Point-in-contour test by counting the crossings of a horizontal ray:
    /// 0 on the contour, 1 inside (odd count), 2 outside; 2 without points.
    int CalculatePositionXY(double px, double py) const
    {
        if (!first)
            return 2;
        bool inside = false;
        const P* a = first;
        for (uint64_t i = 0; i < count; ++i, a = a->next)
        {
            const P* b = a->next;
            double ax = double(a->x), ay = double(a->y), bx = double(b->x), by = double(b->y);
            // On the segment?
            double cr = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
            if (cr == 0 && std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py &&
                py <= std::max(ay, by))
                return 0;
            if ((ay > py) != (by > py))
            {
                double xc = ax + (py - ay) * (bx - ax) / (by - ay);
                if (xc > px)
                    inside = !inside;
            }
        }
        return inside ? 1 : 2;
    }

    P* first = nullptr;               ///< first point (null when empty)
    uint64_t count = 0;               ///< number of points
    uint8_t closed = 1;               ///< 0 for an open contour
    uint8_t outer = 1;                ///< 1 for an outer contour (clockwise)
    uint8_t group = 0;                ///< group byte, free for callers
    uint8_t turn = 0;                 ///< turning direction byte
    int64_t value = 0;                ///< contour value, free for callers
    M3dBorderContour* next = nullptr; ///< next contour of the border
    M3dBorderContour* prev = nullptr; ///< previous contour of the border

private:
    static constexpr size_t _firstBlockSize = 8;
    static constexpr size_t _maxBlockSize = size_t(1) << 14;

    /// Opens a block for `n` more points at once when the current one has no
    /// room left (copies know their size in advance).
    void _ReserveBlock(uint64_t n)
    {
        if (n == 0 || _blockUsed < _blockSize)
            return;
        _AddBlock(size_t(std::min<uint64_t>(std::max<uint64_t>(n, _firstBlockSize), _maxBlockSize)));
    }

    /// Storage for `size` points, constructed only as they are handed out.
    void _AddBlock(size_t size)
    {
        if (_blocks.size() == _blocks.capacity())
            _blocks.reserve(2 * _blocks.size() + 4);
        _blocks.emplace_back(static_cast<P*>(::operator new(size * sizeof(P))));
        _blockSize = size;
        _blockUsed = 0;
    }

    /// A fresh point (all fields at their defaults) from the free list or
    /// the current block; opens a new, larger block when it is full.
    P* _NewPoint()
    {
        if (_free)
        {
            P* p = _free;
            _free = p->next;
            *p = P{};
            return p;
        }
        if (_blockUsed == _blockSize)
            _AddBlock(_blockSize ? std::min(_blockSize * 2, _maxBlockSize) : _firstBlockSize);
        return new (_blocks.back().get() + _blockUsed++) P();
    }

    /// Gives back a block's storage; its points are trivially destructible.
    struct _BlockDeleter
    {
        void operator()(P* block) const { ::operator delete(static_cast<void*>(block)); }
    };
    static_assert(std::is_trivially_destructible_v<P>, "points are dropped with their blocks");
    std::vector<std::unique_ptr<P, _BlockDeleter>> _blocks; ///< point storage, never moved
    size_t _blockUsed = 0;                                  ///< points handed out of the last block
    size_t _blockSize = 0;                                  ///< capacity of the last block
    P* _free = nullptr;                                     ///< removed points, linked through `next`
};

template <typename C, typename D, typename Contour> class M3dBorder
{
public:
    using ContourType = Contour;

    M3dBorder() = default;
    M3dBorder(const M3dBorder& other) { *this = other; }
    /// Deletes this border's contours and copies every contour of `other`.
    M3dBorder& operator=(const M3dBorder& other)
    {
        if (this == &other)
            return *this;
        Clear();
        for (const Contour* c = other.first; c; c = static_cast<const Contour*>(c->next))
            *AddContour() = *c;
        return *this;
    }
    virtual ~M3dBorder() { Clear(); }

    /// Appends a new empty contour (closed and outer set) and returns it.
    Contour* AddContour() { return Append(new Contour); }

    /// Appends an existing contour (ownership passes to the border).
    Contour* Append(Contour* c)
    {
        c->next = nullptr;
        c->prev = last;
        if (last)
            last->next = c;
        else
            first = c;
        last = c;
        ++count;
        return c;
    }

    /// Unlinks a contour without deleting it (ownership passes to the caller).
    void Unlink(Contour* c)
    {
        if (c->prev)
            c->prev->next = c->next;
        else
            first = static_cast<Contour*>(c->next);
        if (c->next)
            c->next->prev = c->prev;
        else
            last = static_cast<Contour*>(c->prev);
        c->next = c->prev = nullptr;
        --count;
    }

    /// Unlinks and deletes a contour.
    void DeleteContour(Contour* c)
    {
        Unlink(c);
        delete c;
    }

    /// Deletes every contour.
    void Clear()
    {
        while (first)
            DeleteContour(first);
    }

    /// Moves every contour of `other` to the end of this border.
    void TakeContoursOf(M3dBorder& other)
    {
        while (other.first)
        {
            Contour* c = other.first;
            other.Unlink(c);
            Append(c);
        }
    }

    Contour* GetFirst() const { return first; }
    static Contour* Next(const Contour* c) { return static_cast<Contour*>(c->next); }
    uint64_t GetNumContours() const { return count; }

    Contour* first = nullptr; ///< first contour
    Contour* last = nullptr;  ///< last contour
    uint64_t count = 0;       ///< number of contours
};

} // namespace Bool2d

using MLongBorderPoint = Bool2d::M3dBorderPoint<long, void*>;
using MLongBorderContour = Bool2d::M3dBorderContour<long, void*, MLongBorderPoint>;
using MLongBorder = Bool2d::M3dBorder<long, void*, MLongBorderContour>;
using MDoubleBorderPoint = Bool2d::M3dBorderPoint<double, void*>;
using MDoubleBorderContour = Bool2d::M3dBorderContour<double, void*, MDoubleBorderPoint>;
using MDoubleBorder = Bool2d::M3dBorder<double, void*, MDoubleBorderContour>;
