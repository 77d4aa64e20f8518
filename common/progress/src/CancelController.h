#pragma once

#include "common/progress/IProgressDelegate.h"

#include <atomic>
#include <memory>

namespace TrevSDK::Common::Private
{

/// Answers whether a running progress has been cancelled. Any thread may ask.
class ICancelFlag
{
public:
    virtual ~ICancelFlag() = default;
    /// True once the progress is cancelled; stays true.
    virtual bool IsTurnedOn() const = 0;
    virtual bool CanBeCancelled() const = 0;
};

/// The stop controller of a running progress. Stop controllers form a tree
/// along the nesting of progresses and are always owned by shared pointers.
class CancelController : public ICancelFlag
{
public:
    /// The stop controller of a progress that starts reporting, given the
    /// parent's stop controller (or null), the progress's delegate (which
    /// outlives the progress) and its cancellable flag. Without a parent:
    /// a Master when cancellable and the delegate is not the stub, else a
    /// Stub. Under a Stub: the parent itself. Under a Master or Nested: a Stub
    /// when not cancellable, the parent itself on the stub delegate, else a
    /// Nested. Throws std::bad_weak_ptr when the parent is not owned by a
    /// shared pointer.
    static std::shared_ptr<CancelController> Create(CancelController* parent, IProgressDelegate& delegate,
                                                    bool cancellable);

protected:
    /// The shared pointer that owns this controller.
    virtual std::shared_ptr<CancelController> _Shared() = 0;
};

/// Never cancelled.
class ProgressStopControllerStub final : public CancelController,
                                         public std::enable_shared_from_this<ProgressStopControllerStub>
{
public:
    bool IsTurnedOn() const override { return false; }
    bool CanBeCancelled() const override { return false; }

protected:
    std::shared_ptr<CancelController> _Shared() override { return shared_from_this(); }
};

/// Asks its delegate until it says yes, then stays on.
class ProgressStopControllerMaster : public CancelController,
                                     public std::enable_shared_from_this<ProgressStopControllerMaster>
{
public:
    explicit ProgressStopControllerMaster(IProgressDelegate& delegate) : _delegate(delegate) {}
    bool IsTurnedOn() const override;
    bool CanBeCancelled() const override { return true; }
    /// Latches the flag (a nested progress that was cancelled turns its parent on).
    void _TurnOn() const { _turnedOn.store(true); }

protected:
    std::shared_ptr<CancelController> _Shared() override { return shared_from_this(); }
    bool _IsLatched() const { return _turnedOn.load(); }
    IProgressDelegate& _delegate;

private:
    mutable std::atomic<bool> _turnedOn{false};
};

/// A Master that also follows its parent, and turns the parent on when its
/// own delegate says yes.
class ProgressStopControllerNested final : public ProgressStopControllerMaster
{
public:
    ProgressStopControllerNested(IProgressDelegate& delegate,
                                 std::shared_ptr<ProgressStopControllerMaster> parent)
        : ProgressStopControllerMaster(delegate), _parent(std::move(parent))
    {
    }
    bool IsTurnedOn() const override;

private:
    std::shared_ptr<ProgressStopControllerMaster> _parent;
};

} // namespace TrevSDK::Common::Private
