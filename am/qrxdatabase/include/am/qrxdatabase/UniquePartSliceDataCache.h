#pragma once

#include "slices/slicedata/SliceDataCaching.h"

namespace TrevAM
{

class UniquePart;

/// The slice stacks cached for one unique part. It is in the slicers' list of cache databases from its
/// creation but answers their target search only once activated ("Activated"); with "AcceptSubStls" it
/// takes stacks keyed by the unique part's mesh instead of by the unique part.
class UniquePartSliceDataCache : public DatabaseCachedSliceStacks
{
public:
    explicit UniquePartSliceDataCache(UniquePart* owner);
    ~UniquePartSliceDataCache() override = default;

    void ActivateSliceCaching(bool on);
    void ActivateSliceCachingSubStls(bool on);
    bool SliceCachingSubStlsActivated() const;
    UniquePart* GetUniquePart() const { return m_owner; }

protected:
    bool _OnIsSuitedTargetFor(CachedSliceStackKeyInfo const& key) const override;

private:
    bool _Flag(std::string const& name) const;

    UniquePart* m_owner;
};

} // namespace TrevAM
