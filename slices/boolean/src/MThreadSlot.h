#pragma once
// A value a thread keeps between operations, lent to one borrower at a time.

namespace Bool2d
{
/// Lends this thread's value of type `T` and kind `Tag` for the lifetime of
/// the object; a nested borrow of the same kind gets a value of its own,
/// made afresh. Nothing is shared between threads.
template <typename T, typename Tag> class MThreadSlot
{
public:
    MThreadSlot()
    {
        Slot& s = _Slot();
        if (!s.inUse)
        {
            s.inUse = true;
            _slot = &s;
            _value = &s.value;
        }
        else
            _value = &_own;
    }
    ~MThreadSlot()
    {
        // The slot found at the start: no second look-up of the thread's storage.
        if (_slot)
            _slot->inUse = false;
    }
    MThreadSlot(const MThreadSlot&) = delete;
    MThreadSlot& operator=(const MThreadSlot&) = delete;
    /// The value lent.
    T& Value() const { return *_value; }
    /// True when the value is the thread's, which outlives this borrow;
    /// false for a nested borrow's own.
    bool IsThreads() const { return _slot != nullptr; }

private:
    struct Slot
    {
        T value;
        bool inUse = false;
    };
    static Slot& _Slot()
    {
        thread_local Slot slot;
        return slot;
    }
    Slot* _slot = nullptr;
    T* _value;
    T _own;
};
} // namespace Bool2d
