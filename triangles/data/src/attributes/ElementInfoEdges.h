#pragma once

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlGraphIterators.h"

#include <vector>

namespace ElementInfoEdges
{
// Calls f(maskIndex, first, second) for every graph edge of the mesh, the ends as long[3]: in standard
// storage graph by graph over the graphs feature with its sub-features, each graph in list order; in
// compact storage by compact edge index; in on-disk storage for none.
template <class F> void ForEach(MStlBase const& mesh, F&& f)
{
    MStlHybrid::MState const state = mesh.GetHybrid().GetState();
    if (state == MStlHybrid::Standard)
    {
        for (auto it = MStlIteratorFeatureGraphConst::Begin(&mesh),
                  end = MStlIteratorFeatureGraphConst::End(&mesh);
             it != end; ++it)
            for (auto const* node = (*it)->GetFirstEdge(); node != nullptr; node = node->next)
            {
                MStlPoint const* a = node->element.GetFirstPoint();
                MStlPoint const* b = node->element.GetSecondPoint();
                if (a == nullptr || b == nullptr)
                    continue;
                long const first[3] = {a->GetX(), a->GetY(), a->GetZ()};
                long const second[3] = {b->GetX(), b->GetY(), b->GetZ()};
                f(node->element.GetMaskIndex(), first, second);
            }
        return;
    }
    if (state != MStlHybrid::Compact)
        return;
    MStlCompactHybrid const& compact = const_cast<MStlBase&>(mesh).GetHybrid().GetCompact();
    for (unsigned long i = 0; i < compact.GetNumEdges(); ++i)
    {
        auto const& edge = compact.GetEdge(i);
        if (edge.ends[0] == nullptr || edge.ends[1] == nullptr)
            continue;
        long const first[3] = {edge.ends[0]->x, edge.ends[0]->y, edge.ends[0]->z};
        long const second[3] = {edge.ends[1]->x, edge.ends[1]->y, edge.ends[1]->z};
        f(i, first, second);
    }
}

// The mask indices of the mesh's edges in persisted order: in standard storage the mesh's edge numbering
// when it is active (the graphs' writing and reading order), else the iteration order of ForEach; in
// compact storage 0 to the compact edge count; none on disk. Edge pointers are given where there are any.
inline void PersistedOrder(MStlBase const& mesh, std::vector<unsigned long>& indices)
{
    indices.clear();
    if (mesh.GetHybrid().GetState() == MStlHybrid::Standard)
    {
        auto const* numbered = mesh.GetIndexed().GetEdgeArray();
        if (numbered != nullptr && numbered->size() > 0)
        {
            indices.reserve(numbered->size());
            for (unsigned long i = 0; i < numbered->size(); ++i)
                indices.push_back((*numbered)[i]->GetMaskIndex());
            return;
        }
    }
    ForEach(mesh, [&](unsigned long index, long const*, long const*) { indices.push_back(index); });
}
} // namespace ElementInfoEdges
