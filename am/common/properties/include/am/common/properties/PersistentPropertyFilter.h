#pragma once

#include "am/common/properties/PersistentProperties.h"

#include <memory>
#include <string>

/// A caller's predicate over the entries of a set.
class IPersistentPropertyFilter
{
public:
    virtual ~IPersistentPropertyFilter() = default;
    /// True when the entry passes.
    virtual bool Matches(std::string const& name, IPersistentProperty const& property) = 0;
};

/// Copying and thinning sets by a filter.
class PersistentPropertyFilter
{
public:
    /// Each entry of `source` that passes is added to `target` with its
    /// AddProperty (merged into the first same-named entry of its type, or
    /// inserted as a clone). A null filter passes nothing.
    static void CopyProperties(PersistentProperties const& source, PersistentProperties& target,
                               std::shared_ptr<IPersistentPropertyFilter>& filter);
    /// Destroys every entry of `set` that does not pass. A null filter passes nothing.
    static void FilterProperties(PersistentProperties& set, std::shared_ptr<IPersistentPropertyFilter>& filter);
};
