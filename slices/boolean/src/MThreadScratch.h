#pragma once
// Per-thread scratch arrays: a small operation reuses the memory that the
// previous one on the same thread grew, instead of asking the allocator
// again. Nothing is shared between threads.

#include <cstddef>
#include <vector>

namespace Bool2d
{
/// Borrows this thread's vector of kind `Tag` for the lifetime of the
/// object, as the previous borrower left it (callers clear or assign it
/// first); a nested borrow of the same kind gets a vector of its own.
/// A vector grown beyond `keepUpTo` elements gives its memory back when
/// returned.
template <typename T, typename Tag, size_t keepUpTo = (size_t(1) << 16)> class MThreadScratch
{
public:
    MThreadScratch()
    {
        Slot& s = _Slot();
        if (!s.inUse)
        {
            s.inUse = true;
            _slot = &s;
            _v = &s.v;
        }
        else
            _v = &_own;
    }
    ~MThreadScratch()
    {
        // The slot found at the start: no second look-up of the thread's storage.
        if (_slot)
        {
            if (_v->capacity() > keepUpTo)
                std::vector<T>().swap(*_v);
            _slot->inUse = false;
        }
    }
    MThreadScratch(const MThreadScratch&) = delete;
    MThreadScratch& operator=(const MThreadScratch&) = delete;
    std::vector<T>& operator*() { return *_v; }
    std::vector<T>* operator->() { return _v; }

private:
    struct Slot
    {
        std::vector<T> v;
        bool inUse = false;
    };
    static Slot& _Slot()
    {
        thread_local Slot slot;
        return slot;
    }
    Slot* _slot = nullptr;
    std::vector<T>* _v;
    std::vector<T> _own;
};
} // namespace Bool2d
