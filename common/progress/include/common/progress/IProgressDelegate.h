#pragma once

#include "common/progress/IProgressInfo.h"

#include <boost/any.hpp>

#include <memory>
#include <string>

namespace TrevSDK::Common
{

/// Implemented by whoever shows or controls the progress of an operation.
/// Start, update and notify are called on the thread that created the
/// operation's reporter, finish on the thread that destroys it, nesting on the
/// thread that asks for a nested delegate, and IsProgressCancelled on any
/// thread (keep the answer in an atomic).
class IProgressDelegate
{
public:
    virtual ~IProgressDelegate() = default;
    /// A progress has started; the value shown is 0.
    virtual void OnProgressStart(IProgressInfo const& info) = 0;
    /// The progress has moved; at most every 100 ms per progress, except when
    /// a nested progress forces its parent to signal.
    virtual void OnProgressUpdate(IProgressInfo const& info) = 0;
    /// The progress has ended; `info` shows the final state.
    virtual void OnProgressFinish(IProgressInfo const& info) = 0;
    /// Polled by the operation; once true the operation treats itself as cancelled.
    virtual bool IsProgressCancelled() const = 0;
    /// The operation shown by `info` starts a nested progress: the answer is
    /// the delegate it reports to; an empty pointer means the stub delegate.
    virtual std::shared_ptr<IProgressDelegate> OnProgressNesting(IProgressInfo const& info) = 0;
    /// A named notification with a value of any type.
    virtual void OnProgressNotify(std::string const& name, boost::any const& value) = 0;
};

} // namespace TrevSDK::Common
