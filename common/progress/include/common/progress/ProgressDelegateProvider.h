#pragma once

#include "common/progress/IProgressDelegate.h"

#include <functional>
#include <memory>

namespace TrevSDK::Common
{

/// Supplies a delegate to operations that are started without one.
class ProgressDelegateProvider
{
public:
    using Provider = std::function<std::shared_ptr<IProgressDelegate>(IProgressInfo const&)>;

    /// A copy of the shared provider function (empty when none is set).
    static Provider GetSharedProvider();
    /// Replaces the shared provider function; an empty one removes it.
    static void SetSharedProvider(Provider provider);
    /// The shared provider's answer for `info`; an empty pointer when no
    /// provider is set. The provider is called without any lock held.
    static std::shared_ptr<IProgressDelegate> ProvideDelegate(IProgressInfo const& info);
    /// The process-wide delegate that ignores everything, is never cancelled
    /// and answers nesting with an empty pointer; always the same object.
    /// Progresses on it skip all signalling.
    static std::shared_ptr<IProgressDelegate> GetStubDelegate();
};

} // namespace TrevSDK::Common
