/*
 * Wraps one or several sliceable objects behind the same slicing interface. The cached variant
 * reads the extremes once at construction and keeps finished slices in a z window around the last
 * requested height, so a repeated height is answered from m_cache without slicing again. Slicing
 * updates that cache first and then assigns the stored slice to the caller's target. The vector
 * variant stores nothing: it merges the extremes of its members and adds up their slices.
 */
#include "slices/slicer/SliceableCached.h"

#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <algorithm>

// The raw pointer is not owned here, so inner must be non-null and outlive this object. Later
// changes to its extremes are not picked up.
SliceableCached::SliceableCached(ISliceable const* inner, CacheOptions const& options)
    : m_options(options), m_inner(inner)
{
    m_inner->GetExtremes(m_extremes[0], m_extremes[1], m_extremes[2], m_extremes[3], m_extremes[4], m_extremes[5]);
}

SliceableCached::SliceableCached(std::shared_ptr<ISliceable const> inner, CacheOptions const& options)
    : SliceableCached(inner.get(), options)
{
    // Moving the shared pointer last keeps inner.get() valid for the delegated constructor, and
    // m_inner still points at the same object.
    m_owner = std::move(inner);
}

SliceableCached::~SliceableCached() = default;

void SliceableCached::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                                     std::int64_t& zMin, std::int64_t& zMax) const
{
    xMin = m_extremes[0];
    xMax = m_extremes[1];
    yMin = m_extremes[2];
    yMax = m_extremes[3];
    zMin = m_extremes[4];
    zMax = m_extremes[5];
}

void SliceableCached::_OnCreateSliceStackBegin(ContextSliceStack& context) const
{
    m_inner->CreateSliceStackBegin(context);
}

bool SliceableCached::_OnPreSliceCheck(ContextPreSliceCheck& context) const { return m_inner->PreSliceCheck(context); }

void SliceableCached::_UpdateCache(ContextSlice const& request) const
{
    if (!m_cache)
        m_cache = std::make_unique<M2DSliceStack>();
    // Slices outside the window are dropped from both ends, which relies on the stack being
    // ordered by ascending z. With zWindow 100 and z 1000, half is 50: heights below 950 or above
    // 1050 go, while 950 and 1050 themselves stay.
    std::int64_t const z = request.zArea.z;
    std::int64_t const half = m_options.zWindow / 2;
    // Compare in 128 bits: z +- half may leave the 64-bit range.
    while (m_cache->GetNumSlices() > 0 &&
           static_cast<__int128>(m_cache->GetSlice(0ul)->GetZArea().z) < static_cast<__int128>(z) - half)
        m_cache->RemoveSlicePosition(m_cache->GetSlice(0ul)->GetZArea().z);
    while (m_cache->GetNumSlices() > 0 &&
           static_cast<__int128>(m_cache->GetSlice(m_cache->GetNumSlices() - 1)->GetZArea().z) >
               static_cast<__int128>(z) + half)
        m_cache->RemoveSlicePosition(m_cache->GetSlice(m_cache->GetNumSlices() - 1)->GetZArea().z);
    if (m_cache->GetSliceAtPosition(z) != nullptr)
        return;
    ContextSlice fresh;
    fresh.zArea = request.zArea;
    // The target is the slice inside the cache, so the inner object fills the cache entry
    // directly.
    fresh.target = m_cache->AddSlicePosition(request.zArea);
    m_inner->SliceContext(fresh);
}

bool SliceableCached::_OnSliceContext(ContextSlice& context) const
{
    _UpdateCache(context);
    // Without a target the call still fills the cache.
    if (M2DSlice const* cached = m_cache->GetSliceAtPosition(context.zArea.z); cached != nullptr && context.target)
        *context.target = *cached;
    return true;
}

void SliceableCached::PrepareEntireCache(std::vector<M2DSliceZArea> const& zAreas)
{
    m_cache = std::make_unique<M2DSliceStack>();
    for (M2DSliceZArea const& area : zAreas)
    {
        ContextSlice fresh;
        fresh.zArea = area;
        fresh.target = m_cache->AddSlicePosition(area);
        m_inner->SliceContext(fresh);
    }
    // Half of this maximum is still about 4.6e18, so later requests practically never evict the
    // prepared slices. A height that was not prepared is sliced on demand and added.
    m_options.zWindow = std::numeric_limits<std::int64_t>::max();
}

void SliceableVector::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                                     std::int64_t& zMin, std::int64_t& zMax) const
{
    // Inverted start values let the first member replace all six. With no members they are
    // returned as they are, with each minimum above its maximum.
    xMin = yMin = zMin = std::numeric_limits<std::int64_t>::max();
    xMax = yMax = zMax = std::numeric_limits<std::int64_t>::min();
    for (auto const& member : m_members)
    {
        std::int64_t e[6];
        member->GetExtremes(e[0], e[1], e[2], e[3], e[4], e[5]);
        xMin = std::min(xMin, e[0]);
        xMax = std::max(xMax, e[1]);
        yMin = std::min(yMin, e[2]);
        yMax = std::max(yMax, e[3]);
        zMin = std::min(zMin, e[4]);
        zMax = std::max(zMax, e[5]);
    }
}

bool SliceableVector::_OnSliceContext(ContextSlice& context) const
{
    if (m_members.empty())
        return true;
    M2DSliceVectorTypeInfo const border(e2DSliceVectorTypeBorder);
    for (auto const& member : m_members)
    {
        // Each member gets its own empty slice, so its output is complete before it is merged into
        // the caller's target.
        M2DSlice temporary;
        temporary.GetBorderUpdate()->SetDefaultTypeInfo(border);
        ContextSlice fresh;
        fresh.zArea = context.zArea;
        fresh.target = &temporary;
        member->SliceContext(fresh);
        if (context.target != nullptr)
            context.target->Add(temporary, true);
    }
    return true;
}
