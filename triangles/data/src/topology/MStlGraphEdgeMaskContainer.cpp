/*
 * Manages the mask indices of a mesh's edges and the optional map from index to edge. The edges
 * are reached through the pool of the mesh's graphs feature; without one there is nothing to
 * compact or record.
 */
#include "triangles/data/topology/MStlGraphEdge.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlGraph.h"

#include "masks/MaskIndexCompaction.h"

namespace
{
// The edge pool of the container's mesh, null while the mesh is being built or taken apart.
MStlGraphEdgeElementPool* PoolOf(MStlBase* mesh)
{
    MStlGraphFeature* feature = mesh != nullptr ? mesh->GetGraphsFeature() : nullptr;
    return feature != nullptr ? &feature->GetPool() : nullptr;
}
} // namespace

void MStlGraphEdgeMaskContainer::Optimise()
{
    MStlGraphEdgeElementPool* pool = PoolOf(_mesh);
    if (pool == nullptr)
        return;
    CompactMaskIndices<MStlGraphEdge>(*pool, m_masks, m_free, m_index_count, m_map);
}

void MStlGraphEdgeMaskContainer::EnableMap()
{
    if (m_map == nullptr)
        m_map = new MBlockArray<MStlGraphEdge*, 1024>();
    // Going through size zero drops old entries, so that every index starts out null again.
    m_map->resize(0);
    m_map->resize(m_index_count, nullptr);
    // Covers all slots of the pool, free ones too, since these are registered as well.
    if (MStlGraphEdgeElementPool* pool = PoolOf(_mesh))
        for (unsigned long i = 0; i < pool->GetNumSlots(); ++i)
            _RecordInMap(pool->GetSlot(i)->element);
}

void MStlGraphEdgeMaskContainer::DisableMap()
{
    delete m_map;
    m_map = nullptr;
}

// n counts only when growing, and the index count is not lowered; otherwise the masks are just
// reallocated.
void MStlGraphEdgeMaskContainer::_ForceSize(unsigned long n, bool grow)
{
    if (!grow)
    {
        _ReallocateMasks();
        return;
    }
    if (m_index_count < n)
        _RaiseIndexCountTo(n);
}

void MStlGraphEdgeMaskContainer::ForceMaskIndex(MStlGraphEdge* edge, unsigned long index)
{
    if (edge != nullptr)
        ExchangeMaskIndex(m_map, m_masks, *edge, index);
}

void MStlGraphEdgeMaskContainer::_SwapMaskInfo(MStlGraphEdge const& a, MStlGraphEdge const& b)
{
    for (MDataMaskBase<MStlGraphEdge>* mask : m_masks)
        mask->SwapInfo(a, b);
}
