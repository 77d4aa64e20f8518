#pragma once
// Per-thread scratch arrays: a small operation reuses the memory that the
// previous one on the same thread grew, instead of asking the allocator
// again. Nothing is shared between threads.

#include "MThreadSlot.h"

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
    MThreadScratch() = default;
    ~MThreadScratch()
    {
        if (_slot.IsThreads() && _slot.Value().capacity() > keepUpTo)
            std::vector<T>().swap(_slot.Value());
    }
    MThreadScratch(const MThreadScratch&) = delete;
    MThreadScratch& operator=(const MThreadScratch&) = delete;
    std::vector<T>& operator*() { return _slot.Value(); }
    std::vector<T>* operator->() { return &_slot.Value(); }

private:
    MThreadSlot<std::vector<T>, Tag> _slot;
};
} // namespace Bool2d
