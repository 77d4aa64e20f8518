#pragma once

#include <memory>

namespace TrevSDK::Common
{

class BaseProgressReporter;

/// Tells an operator whether its current run is cancelled.
class IProgressCancelObserver
{
public:
    virtual ~IProgressCancelObserver() = default;
    /// Connects the reporter of the current run (not owned; it outlives the connection).
    virtual void Initalize(BaseProgressReporter* reporter) = 0;
    /// True when the current run is cancelled.
    virtual bool IsCancelled() = 0;
};

/// Asks the connected reporter; false while none is connected.
class DefaultCancelObserver : public IProgressCancelObserver
{
public:
    /// Keeps `reporter` (may be null) for the questions that follow.
    void Initalize(BaseProgressReporter* reporter) override { _reporter = reporter; }
    /// The connected reporter's IsCancelled; false without one.
    bool IsCancelled() override;

private:
    BaseProgressReporter* _reporter = nullptr;
};

/// A base for operators that ask, between their steps, whether their run is
/// cancelled, through a replaceable cancel observer.
class CancellableOperatorBase
{
public:
    /// Uses a DefaultCancelObserver.
    CancellableOperatorBase();

protected:
    /// Connects the reporter of the run that is starting.
    void _ConnectProgressCancelObserver(BaseProgressReporter* reporter);
    /// The observer's answer.
    bool _IsCancelled() const;

    std::shared_ptr<IProgressCancelObserver> _cancelObserver;
};

} // namespace TrevSDK::Common
