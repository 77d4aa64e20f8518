#pragma once

#include "triangles/data/MDataMask.h"

class MStlBase;

// A graph edge of the mesh's graphs feature. Only its mask index is here; the graph code completes it.
class MStlGraphEdge
{
public:
    unsigned long GetMaskIndex() const { return m_mask_index; }
    void SetMaskIndex(unsigned long index) { m_mask_index = index; }

private:
    unsigned long m_mask_index = 0;
};

// The mask container of graph edges. The mesh has no graph-edge pool yet, so compaction and the element
// map cover no slots; sizing and index forcing work on the container itself.
class MStlGraphEdgeMaskContainer : public MDataMaskContainer<MStlGraphEdge>
{
public:
    explicit MStlGraphEdgeMaskContainer(MStlBase* mesh) : _mesh(mesh) {}
    ~MStlGraphEdgeMaskContainer() override = default;

    // Compacts indices over the graph-edge pool (none yet: nothing to do).
    void Optimise() override {}
    // Builds an empty index-to-edge map (one entry per index) / deletes it.
    virtual void EnableMap()
    {
        if (m_map == nullptr)
            m_map = new MBlockArray<MStlGraphEdge*, 1024>();
        m_map->resize(m_index_count, nullptr);
    }
    virtual void DisableMap()
    {
        delete m_map;
        m_map = nullptr;
    }
    // With grow: raises the index count to n (sizing every mask) when it is below; without: sizes every
    // mask to the index count.
    void _ForceSize(unsigned long n, bool grow)
    {
        if (grow)
        {
            if (m_index_count < n)
            {
                m_index_count = n;
                _ReallocateMasks();
            }
        }
        else
        {
            _ReallocateMasks();
        }
    }
    // Gives the edge `index`; the edge that held it takes the edge's old index and every mask swaps the two
    // slots. Needs the element map; nothing when the edge holds the index already or no edge holds it.
    void ForceMaskIndex(MStlGraphEdge* edge, unsigned long index)
    {
        if (m_map == nullptr || edge->GetMaskIndex() == index || index >= m_map->size())
            return;
        MStlGraphEdge* holder = (*m_map)[index];
        if (holder == nullptr)
            return;
        unsigned long const old = edge->GetMaskIndex();
        for (MDataMaskBase<MStlGraphEdge>* mask : m_masks)
            mask->SwapInfo(*edge, *holder);
        (*m_map)[index] = edge;
        (*m_map)[old] = holder;
        holder->SetMaskIndex(old);
        edge->SetMaskIndex(index);
    }

private:
    MStlBase* _mesh;
};
