#pragma once

#include "slices/slicer/ISliceable.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class M2DSliceStack;

// Slices an inner sliceable once per z and keeps each result in a slice stack of its own; a repeated
// request for a z, or a whole list of z areas sliced ahead, is answered by copying the cached slice. The
// cache key is the z alone. One instance serves one thread at a time.
class SliceableCached : public ISliceable
{
public:
    struct CacheOptions
    {
        // Height of the window kept around the latest request (internal units); the default evicts nothing.
        std::int64_t zWindow = std::numeric_limits<std::int64_t>::max();
    };

    // Does not own the inner, which must outlive this object; asks it for its extremes at once.
    SliceableCached(ISliceable const* inner, CacheOptions const& options);
    // Shares ownership of the inner; asks it for its extremes at once.
    SliceableCached(std::shared_ptr<ISliceable const> inner, CacheOptions const& options);
    ~SliceableCached() override;

    // Slices every given z area now into a fresh cache and then keeps everything (window = maximum).
    void PrepareEntireCache(std::vector<M2DSliceZArea> const& zAreas);
    // The cache stack, or null before the first request.
    M2DSliceStack const* GetCache() const { return m_cache.get(); }

protected:
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    void _OnCreateSliceStackBegin(ContextSliceStack& context) const override;
    bool _OnPreSliceCheck(ContextPreSliceCheck& context) const override;
    bool _OnSliceContext(ContextSlice& context) const override;

private:
    void _UpdateCache(ContextSlice const& request) const;

    CacheOptions m_options;
    ISliceable const* m_inner;
    std::shared_ptr<ISliceable const> m_owner;
    std::int64_t m_extremes[6] = {0, 0, 0, 0, 0, 0};
    mutable std::unique_ptr<M2DSliceStack> m_cache;
};

// A list of sliceables sliced into one and the same target, side by side: each member is sliced into a
// temporary slice whose contours are typed as slice borders, and its content is moved into the target.
class SliceableVector : public ISliceable
{
public:
    SliceableVector() = default;
    // Appends a shared copy; members are sliced in the order added, duplicates twice.
    void AddSliceable(std::shared_ptr<ISliceable>& member) { m_members.push_back(member); }

protected:
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    bool _OnSliceContext(ContextSlice& context) const override;

private:
    std::vector<std::shared_ptr<ISliceable>> m_members;
};
