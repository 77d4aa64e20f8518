/*
 * Keeps contours, vector blocks and point blocks of a slice as linked lists and totals their sizes
 * by walking them. Contours take their points from a pool that the layer creates on first demand
 * and passes to each contour it builds. Clear uses that pool to drop points in bulk before the
 * base class disposes of the list.
 */
#include "slices/slicedata/M2DSliceLayers.h"

M2DSliceContour* M2DSliceContourLayer::_CreateNewContour() { return CreateNewContour(GetDefaultTypeInfo()); }

M2DSliceContour* M2DSliceContourLayer::CreateNewContour(M2DSliceVectorTypeInfo const& info)
{
    if (!m_pool)
        m_pool.reset(new M2DSliceContourPointPool());
    return new M2DSliceContour(m_pool, info);
}

void M2DSliceContourLayer::Clear()
{
    // Bulk release is allowed only when this layer's contours account for all live points of the
    // pool. With 100 live points and 60 counted here, 40 are in use elsewhere and the pool is left
    // alone.
    if (m_pool && m_pool->GetLiveCount() > 0)
    {
        std::uint64_t onPool = 0;
        for (M2DSliceContour const* c = GetFirstContour(); c != nullptr; c = c->GetNextContour())
            if (c->GetPool() == m_pool)
                onPool += c->GetNumPoints();
        if (onPool == m_pool->GetLiveCount())
        {
            // The contours let go of their points first, or they would still point into released
            // memory.
            for (M2DSliceContour* c = GetFirstContour(); c != nullptr; c = c->GetNextContour())
                if (c->GetPool() == m_pool)
                    c->_ForgetPoints();
            m_pool->ReleaseMemory(false);
        }
    }
    Base::Clear();
}

void M2DSliceContourLayer::Add(M2DSliceContourLayer const& other)
{
    if (&other == this)
        return;
    for (M2DSliceContour const* c = other.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        *AddNewContour() = *c;
}

void M2DSliceContourLayer::Add(M2DSliceContourLayer& other, bool move)
{
    if (!move)
    {
        Add(static_cast<M2DSliceContourLayer const&>(other));
        return;
    }
    // Moving a layer into itself would append each contour just taken off the front, and the loop
    // would never end.
    if (&other == this)
        return;
    while (M2DSliceContour* c = other.TakeFirstContour())
        AppendContour(c);
}

bool M2DSliceContourLayer::GetIsClosed() const
{
    // A layer without contours counts as closed.
    for (M2DSliceContour const* c = GetFirstContour(); c != nullptr; c = c->GetNextContour())
        if (!c->IsClosed())
            return false;
    return true;
}

std::uint64_t M2DSliceContourLayer::GetNumPointsTotal() const
{
    std::uint64_t n = 0;
    for (M2DSliceContour const* c = GetFirstContour(); c != nullptr; c = c->GetNextContour())
        n += c->GetNumPoints();
    return n;
}

std::uint64_t M2DSliceVectorLayer::GetNumVectorsTotal() const
{
    std::uint64_t n = 0;
    for (M2DSliceVectorBlock const* b = GetFirstBlock(); b != nullptr; b = b->next)
        n += b->size();
    return n;
}

std::uint64_t M2DSlicePointLayer::GetNumPointsTotal() const
{
    std::uint64_t n = 0;
    for (M2DSlicePointBlock const* b = GetFirstBlock(); b != nullptr; b = b->next)
        n += b->size();
    return n;
}
