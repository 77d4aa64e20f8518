#pragma once
// A boolean engine a thread keeps between small operations.

#include "slices/boolean/M2dBoolean.h"

#include "MThreadSlot.h"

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
        std::unique_ptr<M2dBoolean>& engine = _slot.Value();
        if (!engine)
            engine = std::make_unique<M2dBoolean>();
        _engine = engine.get();
    }
    ~MThreadEngineLease()
    {
        if (!_slot.IsThreads())
            return;
        if (!_kept || _engine->GetPoints().size() > kKeepUpToPoints ||
            _engine->GetMaskOwner().lines.count > kKeepUpToLines)
            _slot.Value().reset();
        else
        {
            _engine->Clear();
            _engine->keepConnectingLines = false;
            _engine->mergeSameParent = true;
            _engine->mergeSameID = true;
            _engine->keepPointsOrdered = true;
        }
    }
    MThreadEngineLease(const MThreadEngineLease&) = delete;
    MThreadEngineLease& operator=(const MThreadEngineLease&) = delete;
    M2dBoolean* get() const { return _engine; }
    M2dBoolean* operator->() const { return _engine; }
    /// The operation is done: the engine may be lent again.
    void Keep() { _kept = true; }

private:
    // Every thread keeps an engine of each kind with its tables and its pools' longest runs, so what is
    // kept adds up over the kinds and the threads: only engines of small operations stay, whose set-up
    // would cost about as much as the operation itself.
    static constexpr size_t kKeepUpToPoints = 1024;
    static constexpr uint64_t kKeepUpToLines = 2048;
    MThreadSlot<std::unique_ptr<M2dBoolean>, Tag> _slot;
    M2dBoolean* _engine = nullptr;
    bool _kept = false;
};
} // namespace Bool2d
