/*
 * Turns the arguments for a new progress into a concrete connection object. The static creator
 * first settles which of the pointers take part, then the factory makes two independent choices:
 * who receives signals and who receives counts. The signalling choice becomes the base class S of
 * the counting template, so callers get one object behind the ProgressConnection interface.
 */
#include "ProgressConnection.h"

#include "ProgressCounting.h"

#include <atomic>

namespace TrevSDK::Common::Private
{

using Counter = std::atomic<unsigned long long>;

std::unique_ptr<ProgressConnection> ProgressConnection::CreateProgressConnection(unsigned long long maximum,
                                                                                 IProgressObserver* observer,
                                                                                 IProgressInfo* info,
                                                                                 ProgressConnection* parent,
                                                                                 unsigned long long share)
{
    ProgressSignalingParams signaling;
    // The record only serves the observer, so it is dropped when there is none.
    signaling.info = observer != nullptr ? info : nullptr;
    signaling.observer = observer;
    signaling.parentSignaling = parent != nullptr ? parent->AsParentSignaling() : nullptr;

    ProgressIncrementingParams incrementing;
    incrementing.maximum = maximum;
    // A share of 0 would add nothing, so the child is not linked for counting, though it may still
    // signal through the parent. An indeterminate parent returns null here too.
    incrementing.parentIncremental =
        (share != 0 && parent != nullptr) ? parent->AsParentIncremental() : nullptr;
    incrementing.share = incrementing.parentIncremental != nullptr ? share : 0;

    return ProgressConnectionFactory(signaling, incrementing).CreateProgressConnection();
}

template <typename S>
std::unique_ptr<ProgressConnection> ProgressConnectionFactory::_CreateIncrementalConnection() const
{
    // The kinds that add to a parent use its pointer without a check, so this test must come
    // before choosing one.
    if (_incrementing.parentIncremental != nullptr)
        return std::make_unique<ProgressConnectionSelfAndParentIncremental<S, Counter>>(_signaling,
                                                                                        _incrementing);
    return std::make_unique<ProgressConnectionSelfOnlyIncremental<S, Counter>>(_signaling, _incrementing);
}

template <typename S>
std::unique_ptr<ProgressConnection> ProgressConnectionFactory::_CreateIndeterminateConnection() const
{
    if (_incrementing.parentIncremental != nullptr)
        return std::make_unique<ProgressConnectionParentOnlyIncremental<S>>(_signaling, _incrementing);
    return std::make_unique<ProgressConnectionPureIndeterminate<S>>(_signaling, _incrementing);
}

std::unique_ptr<ProgressConnection> ProgressConnectionFactory::CreateProgressConnection() const
{
    // An incremental kind under a parent divides by the maximum, so 0 must not reach it. For
    // example, maximum 200 with an observer but no signalling parent gives an incremental kind
    // over ProgressConnectionSelfOnlySignaling.
    bool const counts = _incrementing.maximum != 0;
    bool const observed = _signaling.observer != nullptr;
    bool const parentSignals = _signaling.parentSignaling != nullptr;
    if (observed && parentSignals)
        return counts ? _CreateIncrementalConnection<ProgressConnectionSelfAndParentSignaling>()
                      : _CreateIndeterminateConnection<ProgressConnectionSelfAndParentSignaling>();
    if (observed)
        return counts ? _CreateIncrementalConnection<ProgressConnectionSelfOnlySignaling>()
                      : _CreateIndeterminateConnection<ProgressConnectionSelfOnlySignaling>();
    if (parentSignals)
        return counts ? _CreateIncrementalConnection<ProgressConnectionParentOnlySignaling>()
                      : _CreateIndeterminateConnection<ProgressConnectionParentOnlySignaling>();
    return counts ? _CreateIncrementalConnection<ProgressConnectionPureQuiet>()
                  : _CreateIndeterminateConnection<ProgressConnectionPureQuiet>();
}

} // namespace TrevSDK::Common::Private
