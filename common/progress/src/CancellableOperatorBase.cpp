/*
 * Answers whether an operation is cancelled by asking the connected progress reporter through a
 * replaceable observer object; as long as the default observer has no reporter, the answer is
 * false.
 */
#include "common/progress/CancellableOperatorBase.h"

#include "common/progress/ProgressReporters.h"

namespace TrevSDK::Common
{

bool DefaultCancelObserver::IsCancelled()
{
    return _reporter != nullptr && _reporter->IsCancelled();
}

CancellableOperatorBase::CancellableOperatorBase()
    : _cancelObserver(std::make_shared<DefaultCancelObserver>())
{
}

void CancellableOperatorBase::_ConnectProgressCancelObserver(BaseProgressReporter* reporter)
{
    _cancelObserver->Initalize(reporter);
}

bool CancellableOperatorBase::_IsCancelled() const
{
    return _cancelObserver->IsCancelled();
}

} // namespace TrevSDK::Common
