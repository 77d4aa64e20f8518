#pragma once

#include <string>

namespace TrevSDK::Common
{

/// A read-only view of one progress, shown to its delegate.
class IProgressInfo
{
public:
    virtual ~IProgressInfo() = default;
    /// The dotted scope name given by the operation, such as
    /// "TrevSDK.Triangles.Data.MStlCloner.CloneStl" (library, class, method).
    virtual std::string const& GetProgressId() const = 0;
    /// The maximum; 0 means an indeterminate progress.
    virtual unsigned long long GetMaxValue() const = 0;
    /// Whether the operation can be cancelled.
    virtual bool CanBeCancelled() const = 0;
    /// The current value, 0 to the maximum.
    virtual unsigned long long GetValue() const = 0;
};

} // namespace TrevSDK::Common
