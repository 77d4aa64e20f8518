#pragma once

#include "common/progress/IProgressDelegate.h"

#include <functional>
#include <memory>
#include <string>

namespace TrevSDK::Common
{

/// A delegate built from callables, for callers that watch or cancel an
/// operation. Set the handlers before the delegate is handed to an operation.
/// Each start clears the cancelled flag, so one delegate can serve one
/// progress after another.
class ProgressDelegateLego : public IProgressDelegate
{
public:
    using InfoHandler = std::function<void(IProgressInfo const&)>;
    using NestingHandler = std::function<std::shared_ptr<IProgressDelegate>(IProgressInfo const&)>;
    using NotifyHandler = std::function<void(std::string const&, boost::any const&)>;

    /// A new delegate without handlers.
    static std::shared_ptr<ProgressDelegateLego> Create();

    /// Replace the handler called on the start, on each update or on the end
    /// of a progress; an empty handler means nothing is called.
    virtual void SetHandlerOnStart(InfoHandler const& handler) = 0;
    virtual void SetHandlerOnUpdate(InfoHandler const& handler) = 0;
    virtual void SetHandlerOnFinish(InfoHandler const& handler) = 0;
    /// Without a nesting handler, nested progresses report to the stub delegate.
    virtual void SetHandlerOnNesting(NestingHandler const& handler) = 0;
    /// Replaces the handler of named notifications; empty means they are dropped.
    virtual void SetHandlerOnNotify(NotifyHandler const& handler) = 0;
    /// Cancels the running progress (any thread).
    virtual void Cancel() = 0;
};

} // namespace TrevSDK::Common
