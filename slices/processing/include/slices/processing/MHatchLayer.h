#pragma once
// Hatch vectors on scan lines of a rotated frame, the pooled singly linked list that holds them and the
// hatch layer with its ordering and set operations.

#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

// The direction of a hatch frame. A slice point (x, y) has hatch coordinates u = x cos t - y sin t and
// v = x sin t + y cos t (computed in double, truncated towards zero); scan lines are lines of constant u.
class MHatchDirection
{
public:
    enum MDirection : std::int32_t
    {
        Axes = 0,      // t = 0: (u, v) = (x, y)
        Rotated90 = 2, // t = 90: (u, v) = (-y, x) exactly
        AnyAngle = 100
    };

    MHatchDirection();
    MHatchDirection(MHatchDirection const&) = default;
    MHatchDirection& operator=(MHatchDirection const&) = default;
    virtual ~MHatchDirection() = default;

    // Axes (angle 0, identity) or Rotated90 (the exact quarter turn); other values only store the mode.
    void SetDirection(MDirection mode);
    // AnyAngle with both rotations from sin and cos of the angle.
    void SetDirection(double degrees);

    MDirection GetMode() const { return m_mode; }
    double GetAngle() const { return m_angle; }
    // Slice frame to hatch frame.
    void ToHatchFrame(std::int64_t x, std::int64_t y, std::int64_t& u, std::int64_t& v) const;
    // Hatch frame back to the slice frame (not rounded).
    void ToSliceFrame(double u, double v, double& x, double& y) const;

protected:
    MDirection m_mode = Axes;
    std::int64_t m_reserved = 0;
    double m_angle = 0.0;
    double m_back[4] = {1.0, 0.0, 0.0, 1.0};    // cos, sin, -sin, cos
    double m_forward[4] = {1.0, 0.0, 0.0, 1.0}; // cos, -sin, sin, cos
};

// One vector on the scan line u from v = start to v = end (either direction).
struct MHatchVector
{
    std::int64_t u = 0;
    std::int64_t start = 0;
    std::int64_t end = 0;

    // True when the closed intervals of the two vectors along v meet (touching counts); lines are not compared.
    bool OverlapsWith(MHatchVector const& other) const;
};

template <class T> struct MSListElement
{
    T value{};
    MSListElement* next = nullptr;
};

// Owns the storage of list elements: blocks of zeroed elements that live as long as the allocator.
template <class T> class MDefaultSListAllocator
{
public:
    // n new zeroed elements linked in a chain; writes its last element.
    MSListElement<T>* AllocateChain(std::size_t n, MSListElement<T>*& last)
    {
        m_blocks.push_back(std::make_unique<MSListElement<T>[]>(n));
        MSListElement<T>* block = m_blocks.back().get();
        for (std::size_t i = 0; i + 1 < n; ++i)
            block[i].next = &block[i + 1];
        last = &block[n - 1];
        return block;
    }

private:
    std::vector<std::unique_ptr<MSListElement<T>[]>> m_blocks;
};

template <class T, class Allocator> class MSList;

// Takes list elements from a pool list (refilled by 1024 elements when empty) and hands them back to its
// end. The pool takes a lock, so lists on one pool may live on different threads. Lists on the default
// pool take and give elements through a cache of the calling thread, which takes them from the pool and
// gives them back in runs, so that threads hatching at the same time do not wait for the pool's lock at
// every vector; what a thread holds goes back to the pool when the thread ends.
template <class T> class MPooledSListAllocator
{
public:
    using Pool = MSList<T, MDefaultSListAllocator<T>>;
    static constexpr std::size_t RefillCount = 1024;
    // Elements a thread's cache takes from the pool at a time; it gives them back when it holds more than
    // twice as many.
    static constexpr std::size_t CacheRun = 256;

    explicit MPooledSListAllocator(Pool* pool = nullptr) : m_pool(pool != nullptr ? pool : &GetDefaultPool()) {}

    MSListElement<T>* Allocate();
    // Hands the chain first..last (count elements) back to the end of the pool.
    void Release(MSListElement<T>* first, MSListElement<T>* last, std::size_t count);
    Pool* GetPool() const { return m_pool; }

    // The pool shared by every layer made without one.
    static Pool& GetDefaultPool();

private:
    class ThreadCache;
    static ThreadCache& _GetThreadCache();

    Pool* m_pool;
};

// A singly linked list (count, head, tail) whose elements come from its allocator.
template <class T, class Allocator> class MSList
{
public:
    using Element = MSListElement<T>;

    MSList() = default;
    explicit MSList(Allocator allocator) : m_allocator(allocator) {}
    MSList(MSList const&) = delete;
    MSList& operator=(MSList const&) = delete;
    ~MSList() { Clear(); }

    std::size_t GetCount() const { return m_count; }
    Element* GetHead() const { return m_head; }
    Element* GetTail() const { return m_tail; }
    Allocator& GetAllocator() { return m_allocator; }
    std::mutex& GetLock() { return m_lock; }

    Element* InsertAtEnd(T const& value) { return InsertAfter(value, m_tail); }
    // After `after`, or at the head when it is null.
    Element* InsertAfter(T const& value, Element* after)
    {
        Element* e = _New();
        e->value = value;
        _Link(e, after);
        return e;
    }
    // Links an element taken from elsewhere.
    void _Link(Element* e, Element* after)
    {
        if (after == nullptr)
        {
            e->next = m_head;
            m_head = e;
        }
        else
        {
            e->next = after->next;
            after->next = e;
        }
        if (e->next == nullptr)
            m_tail = e;
        ++m_count;
    }
    // Unlinks the element after `before` (the head when null) and returns it.
    Element* _UnlinkAfter(Element* before)
    {
        Element* e = before == nullptr ? m_head : before->next;
        if (e == nullptr)
            return nullptr;
        (before == nullptr ? m_head : before->next) = e->next;
        if (m_tail == e)
            m_tail = before;
        e->next = nullptr;
        --m_count;
        return e;
    }
    // Unlinks the first n elements (at most the count) as a chain; writes its last element.
    Element* _UnlinkFirst(std::size_t n, Element*& last)
    {
        n = n < m_count ? n : m_count;
        Element* first = m_head;
        last = nullptr;
        if (n == 0)
            return nullptr;
        last = first;
        for (std::size_t i = 1; i < n; ++i)
            last = last->next;
        m_head = last->next;
        if (m_head == nullptr)
            m_tail = nullptr;
        last->next = nullptr;
        m_count -= n;
        return first;
    }
    // Takes a whole chain over at the end.
    void _AppendChain(Element* first, Element* last, std::size_t count)
    {
        if (first == nullptr)
            return;
        last->next = nullptr;
        if (m_tail == nullptr)
            m_head = first;
        else
            m_tail->next = first;
        m_tail = last;
        m_count += count;
    }
    // Removes every element (pooled lists hand them back).
    void Clear()
    {
        if constexpr (std::is_same_v<Allocator, MPooledSListAllocator<T>>)
        {
            if (m_head != nullptr)
                m_allocator.Release(m_head, m_tail, m_count);
        }
        m_head = m_tail = nullptr;
        m_count = 0;
    }
    // Hands n fresh elements from the allocator (pool lists only).
    void _Refill(std::size_t n)
    {
        Element* last = nullptr;
        Element* first = m_allocator.AllocateChain(n, last);
        _AppendChain(first, last, n);
    }

private:
    Element* _New()
    {
        if constexpr (std::is_same_v<Allocator, MPooledSListAllocator<T>>)
            return m_allocator.Allocate();
        else
        {
            if (m_head == nullptr)
                _Refill(1);
            return _UnlinkAfter(nullptr);
        }
    }

    std::size_t m_count = 0;
    Element* m_head = nullptr;
    Element* m_tail = nullptr;
    Allocator m_allocator{};
    std::mutex m_lock; // guards a list used as a pool
};

// The elements of the default pool that one thread holds: a chain taken from the pool, or given back by
// the thread's lists, in front of it.
template <class T> class MPooledSListAllocator<T>::ThreadCache
{
public:
    using Element = MSListElement<T>;

    ThreadCache() = default;
    ThreadCache(ThreadCache const&) = delete;
    ThreadCache& operator=(ThreadCache const&) = delete;
    ~ThreadCache() { _GiveAll(); }

    Element* Take()
    {
        if (m_head == nullptr)
            _Fill();
        Element* e = m_head;
        m_head = e->next;
        if (m_head == nullptr)
            m_tail = nullptr;
        --m_count;
        e->next = nullptr;
        return e;
    }

    void Give(Element* first, Element* last, std::size_t count)
    {
        if (count >= CacheRun)
        {
            // A long chain goes to the pool at once.
            std::lock_guard<std::mutex> lock(GetDefaultPool().GetLock());
            GetDefaultPool()._AppendChain(first, last, count);
            return;
        }
        last->next = m_head;
        if (m_head == nullptr)
            m_tail = last;
        m_head = first;
        m_count += count;
        if (m_count > 2 * CacheRun)
            _GiveAll();
    }

private:
    void _Fill()
    {
        Pool& pool = GetDefaultPool();
        std::lock_guard<std::mutex> lock(pool.GetLock());
        if (pool.GetCount() < CacheRun)
            pool._Refill(RefillCount);
        m_head = pool._UnlinkFirst(CacheRun, m_tail);
        m_count = CacheRun;
    }

    void _GiveAll()
    {
        if (m_head == nullptr)
            return;
        Pool& pool = GetDefaultPool();
        std::lock_guard<std::mutex> lock(pool.GetLock());
        pool._AppendChain(m_head, m_tail, m_count);
        m_head = m_tail = nullptr;
        m_count = 0;
    }

    Element* m_head = nullptr;
    Element* m_tail = nullptr;
    std::size_t m_count = 0;
};

template <class T> MSListElement<T>* MPooledSListAllocator<T>::Allocate()
{
    MSListElement<T>* e = nullptr;
    if (m_pool == &GetDefaultPool())
        e = _GetThreadCache().Take();
    else
    {
        std::lock_guard<std::mutex> lock(m_pool->GetLock());
        if (m_pool->GetCount() == 0)
            m_pool->_Refill(RefillCount);
        e = m_pool->_UnlinkAfter(nullptr);
    }
    e->value = T{};
    return e;
}

template <class T>
void MPooledSListAllocator<T>::Release(MSListElement<T>* first, MSListElement<T>* last, std::size_t count)
{
    if (m_pool == &GetDefaultPool())
    {
        _GetThreadCache().Give(first, last, count);
        return;
    }
    std::lock_guard<std::mutex> lock(m_pool->GetLock());
    m_pool->_AppendChain(first, last, count);
}

template <class T> typename MPooledSListAllocator<T>::ThreadCache& MPooledSListAllocator<T>::_GetThreadCache()
{
    // The default pool is made before the first cache, so it is still there when the main thread's cache
    // goes at exit.
    GetDefaultPool();
    static thread_local ThreadCache cache;
    return cache;
}

template <class T> typename MPooledSListAllocator<T>::Pool& MPooledSListAllocator<T>::GetDefaultPool()
{
    static Pool g_default_memory_pool;
    return g_default_memory_pool;
}

// The vectors of one hatched area in one frame.
class MHatchLayer : public MHatchDirection
{
public:
    using Pool = MSList<MHatchVector, MDefaultSListAllocator<MHatchVector>>;
    using List = MSList<MHatchVector, MPooledSListAllocator<MHatchVector>>;
    using Element = MSListElement<MHatchVector>;
    static constexpr std::int64_t Unset = -2147483648LL;

    explicit MHatchLayer(Pool* pool = nullptr);
    // Direction, spacing, sweep offset and copies of all vectors (bounds recomputed; extremes not copied).
    MHatchLayer(MHatchLayer const& other);
    MHatchLayer& operator=(MHatchLayer const& other);
    ~MHatchLayer() override = default;

    void Clear();
    std::size_t GetNumVectors() const { return m_list.GetCount(); }
    Element* GetFirst() const { return m_list.GetHead(); }
    // The vectors in list order.
    std::vector<MHatchVector> GetVectors() const;
    List& GetList() { return m_list; }

    // Appends (no `after`), extends `after` when it lies on the same line and ends where the vector starts,
    // or inserts after it. Returns the element holding the vector.
    Element* AddVector(MHatchVector const& vector, Element* after = nullptr);

    void ZigZag();
    void Invert(bool order, bool direction);
    void Translate(std::int64_t du, std::int64_t dv);
    void Sort();
    void Randomize();
    void FilterOnLength(std::int64_t minimum);
    void Retract(std::int64_t atEnd, std::int64_t atStart);
    void ExtendTo(MHatchLayer const& other, long maximum);
    void ExtendToCrossHatchings(std::int64_t spacing, std::int64_t offset);
    void Fragment(std::int64_t gap, std::int64_t spacing, std::int64_t offset);
    MHatchLayer& operator-=(MHatchLayer const& other);
    MHatchLayer& operator^=(MHatchLayer const& other);
    MHatchLayer& operator+=(MHatchLayer const& other);

    void SetExtremes(std::int64_t uMin, std::int64_t uMax, std::int64_t vMin, std::int64_t vMax);
    void GetExtremes(std::int64_t& uMin, std::int64_t& uMax, std::int64_t& vMin, std::int64_t& vMax) const;
    // The bounds of the vectors themselves (Unset until a vector is added).
    void GetBounds(std::int64_t& uMin, std::int64_t& vMin, std::int64_t& uMax, std::int64_t& vMax) const;

    std::int64_t spacing = 0;
    std::int64_t sweepOffset = 0;

    void _RecalculateBoundaries();
    // The complement over every line: gaps between the vectors, full lines added a spacing beyond the
    // first and last line until lines at or past uFirst and uLast exist (and on missing lines between).
    void _Flip(std::int64_t uFirst, std::int64_t uLast);

private:
    void _UpdateBoundaries(MHatchVector const& v);
    void _Replace(std::vector<MHatchVector> const& vectors);

    List m_list;
    std::int64_t m_extremes[4] = {0, 0, 0, 0}; // u-min, v-min, u-max, v-max
    std::int64_t m_bounds[4] = {Unset, Unset, Unset, Unset};
};
