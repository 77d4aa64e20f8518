#pragma once
// A boolean engine a thread keeps between small operations.

#include "slices/boolean/M2dBoolean.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Bool2d
{
/// Lends this thread's engine of kind `Tag`, cleared, for one operation, so
/// that small operations find their tables and pools at hand instead of
/// building them. An operation nested in another of the same kind gets an
/// engine of its own; an engine that failed (the operation did not reach
/// Keep) or grew large is dropped afterwards, so that its memory goes back
/// to the pools.
template <typename Tag> class MThreadEngineLease
{
public:
    MThreadEngineLease()
    {
        Slot& s = _Slot();
        if (!s.inUse)
        {
            s.inUse = true;
            _slot = &s;
            if (!s.engine)
                s.engine = std::make_unique<M2dBoolean>();
            _engine = s.engine.get();
        }
        else
        {
            _own = std::make_unique<M2dBoolean>();
            _engine = _own.get();
        }
    }
    ~MThreadEngineLease()
    {
        if (!_slot)
            return;
        if (!_kept || _engine->GetPoints().size() > kKeepUpToPoints ||
            _engine->GetMaskOwner().lines.count > kKeepUpToLines)
            _slot->engine.reset();
        else
        {
            _engine->Clear();
            _engine->keepConnectingLines = false;
            _engine->mergeSameParent = true;
            _engine->mergeSameID = true;
            _engine->keepPointsOrdered = true;
        }
        _slot->inUse = false;
    }
    MThreadEngineLease(const MThreadEngineLease&) = delete;
    MThreadEngineLease& operator=(const MThreadEngineLease&) = delete;
    M2dBoolean* get() const { return _engine; }
    M2dBoolean* operator->() const { return _engine; }
    /// The operation is done: the engine may be lent again.
    void Keep() { _kept = true; }

private:
    static constexpr size_t kKeepUpToPoints = 4096;
    static constexpr uint64_t kKeepUpToLines = 8192;
    struct Slot
    {
        std::unique_ptr<M2dBoolean> engine;
        bool inUse = false;
    };
    static Slot& _Slot()
    {
        thread_local Slot slot;
        return slot;
    }
    Slot* _slot = nullptr;
    M2dBoolean* _engine = nullptr;
    std::unique_ptr<M2dBoolean> _own;
    bool _kept = false;
};
} // namespace Bool2d
