/*
 * Reports reading progress to an optional delegate, giving each blob a nested delegate; without a
 * delegate there is no reporter and nothing can be cancelled.
 */
#include "triangles/data/persistence/MSaxStlBase.h"

#include "common/progress/ProgressReporters.h"

#include <algorithm>

void MSaxStlBase::SetReporterDelegate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& delegate,
                                      unsigned long totalSize)
{
    _reporter.reset();
    _delegate = delegate;
    _totalSize = totalSize;
    if (_delegate)
        _reporter = std::make_unique<TrevSDK::Common::IncrementalProgressReporter>(_delegate, "", 1000, true);
}

bool MSaxStlBase::IsCancelled() const
{
    return _reporter && _reporter->IsCancelled();
}

std::shared_ptr<TrevSDK::Common::IProgressDelegate> MSaxStlBase::_CreateBlobDelegate(double blobBytes) const
{
    if (!_reporter)
        return nullptr;
    // A blob of 250 bytes in a total of 1000 gets 0.25. An unknown total gives 0, and a blob
    // larger than the total is held at 1.
    double const share =
        _totalSize != 0 ? std::clamp(blobBytes / static_cast<double>(_totalSize), 0.0, 1.0) : 0.0;
    return _reporter->CreateNestedDelegate(share);
}

std::shared_ptr<TrevSDK::Common::IProgressDelegate> MSaxStlBase::_NestedOrNone() const
{
    return _reporter ? _reporter->CreateNestedDelegate(0.0) : nullptr;
}
