#pragma once
// The thickness records of a mesh's graph edges, walked the same way by the slicer and the sliceable.

#include "triangles/data/attributes/MStlBaseElementInfo.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlGraph.h"

// Calls `visit` with the thickness record (its own or the default) of every graph edge of `mesh`: in
// standard storage every edge of every graph of the graph feature in graph and list order, otherwise
// every edge of the compact storage by index (none on disk, where the compact storage is empty).
template <class Visit>
void ForEachGraphEdgeThickness(MStlBase const& mesh, MStlBaseElementInfo const& info, Visit&& visit)
{
    if (mesh.GetHybrid().GetState() == MStlHybrid::Standard)
    {
        MStlFeature const* graphs = mesh.GetGraphsFeature();
        if (graphs == nullptr)
            return;
        for (unsigned long g = 0; g < graphs->GetNumGraphs(false); ++g)
            for (auto const* e = graphs->GetGraph(g)->GetFirstEdge(); e != nullptr; e = e->next)
                visit(info.GetEdgeThickness(e->element));
        return;
    }
    unsigned long const n = mesh.GetHybrid().GetCompact().GetNumEdges();
    for (unsigned long i = 0; i < n; ++i)
        visit(info.GetEdgeThickness(i));
}
