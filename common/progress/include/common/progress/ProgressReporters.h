#pragma once

#include "common/progress/IProgressDelegate.h"

#include <boost/any.hpp>

#include <memory>
#include <string>

namespace TrevSDK::Common
{

namespace Private
{
class ProgressController;
class IProgressReporter;
class ICancelFlag;
} // namespace Private

/// The progress of one operation, for as long as the object lives: the
/// constructor starts it (the delegate's OnProgressStart), the destructor ends
/// it, as cancelled when it was cancelled and otherwise as finished (the
/// delegate's OnProgressFinish). Created on the operation's stack; not copied.
/// Report operations may be called from any thread; only the creating thread
/// publishes the value and reaches the delegate, at most every 100 ms.
class BaseProgressReporter
{
public:
    /// `delegate` may be empty (the shared provider's delegate or the stub
    /// delegate is then used), `scope` is the dotted name
    /// "Library.Class.Method", `maximum` 0 makes the progress indeterminate.
    /// Throws std::logic_error "illegal access to progress controller in the
    /// current mode" when `delegate` is a nested delegate that served a
    /// reporter already or whose parent has ended.
    BaseProgressReporter(std::shared_ptr<IProgressDelegate> const& delegate, std::string const& scope,
                         unsigned long long maximum, bool cancellable);
    /// Ends the progress, as cancelled or as finished (see the class).
    ~BaseProgressReporter();

    BaseProgressReporter(BaseProgressReporter const&) = delete;
    BaseProgressReporter& operator=(BaseProgressReporter const&) = delete;

    /// Passes a named value to the delegate's OnProgressNotify, when somebody
    /// listens and the call is made on the creating thread; otherwise nothing.
    void SendNotification(std::string const& name, boost::any const& value);
    /// A delegate for one nested progress covering `fraction` (0..1) of this
    /// one; pass it to the step's reporter. Throws std::invalid_argument
    /// "nested progress percentage is out of range" outside 0..1.
    std::shared_ptr<IProgressDelegate> CreateNestedDelegate(double fraction);
    /// True once the operation has been cancelled (any thread may ask).
    bool IsCancelled() const;

protected:
    std::shared_ptr<Private::ProgressController> _controller;
    Private::IProgressReporter* _reporter = nullptr;
    Private::ICancelFlag* _cancelFlag = nullptr;
};

/// A progress that counts from 0 to its maximum.
class IncrementalProgressReporter : public BaseProgressReporter
{
public:
    /// As BaseProgressReporter's constructor.
    IncrementalProgressReporter(std::shared_ptr<IProgressDelegate> const& delegate, std::string const& scope,
                                unsigned long long maximum, bool cancellable)
        : BaseProgressReporter(delegate, scope, maximum, cancellable)
    {
    }
    /// Adds 1.
    void operator++();
    /// Adds `amount`.
    void operator+=(unsigned long long amount);
    /// Sets the value (shown at most as the maximum).
    void operator=(unsigned long long value);
    /// Publishes what other threads have added and signals, without a change of value.
    void Pulse();
    /// The maximum given at construction.
    unsigned long long GetMaxValue() const;
};

/// A progress without a maximum, that only says the operation is alive.
class IndeterminateProgressReporter : public BaseProgressReporter
{
public:
    IndeterminateProgressReporter(std::shared_ptr<IProgressDelegate> const& delegate,
                                  std::string const& scope, bool cancellable)
        : BaseProgressReporter(delegate, scope, 0, cancellable)
    {
    }
    /// A throttled sign of life.
    void Pulse();
};

/// A progress of maximum 1000 whose value moves only through its nested progresses.
class BranchingProgressReporter : public BaseProgressReporter
{
public:
    BranchingProgressReporter(std::shared_ptr<IProgressDelegate> const& delegate, std::string const& scope,
                              bool cancellable)
        : BaseProgressReporter(delegate, scope, 1000, cancellable)
    {
    }
    /// A throttled sign of life.
    void Pulse();
};

} // namespace TrevSDK::Common
