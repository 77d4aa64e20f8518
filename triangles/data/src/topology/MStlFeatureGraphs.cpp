// The graph operations of the feature tree.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlGraphIterators.h"

#include <string>
#include <vector>

namespace
{
// Every change of a mesh's graphs marks fields 3 and 0.
void MarkGraphs(MStlBase* mesh)
{
    // A feature may have no mesh, and then there is nothing to mark.
    if (mesh == nullptr)
        return;
    mesh->InvalidateField(MStlValidity::Graphs);
    mesh->InvalidateField(MStlValidity::Geometry);
}
} // namespace

MStlGraph* MStlFeature::GetGraph(unsigned long i) const
{
    return _graphs->GetItem(i);
}

// Counts the graphs held directly and, when recursive, those of all descendants: two here and one
// in a child give 3.
unsigned long MStlFeature::GetNumGraphs(bool recursive) const
{
    unsigned long n = _graphs->GetNumItems();
    if (recursive)
        for (MStlFeature* f : _features->_GetItems())
            n += f->GetNumGraphs(true);
    return n;
}

unsigned long MStlFeature::GetNumEdges() const
{
    unsigned long n = 0;
    // Begin and End must get the same feature and the same flag, because the loop ends only when
    // the two iterators compare equal.
    for (auto it = MStlIteratorFeatureGraphConst::Begin(this, true),
              end = MStlIteratorFeatureGraphConst::End(this, true);
         it != end; ++it)
        n += it->GetNumEdges();
    return n;
}

// The graph is created in this feature's mesh and owned by this list. A null result means that
// graphs are not accepted, so callers must check for it.
MStlGraph* MStlFeature::AddNewGraph()
{
    if (!_acceptsGraphs)
        return nullptr;
    auto* graph = new MStlGraph(GetStl());
    _graphs->AddItem(graph);
    MarkGraphs(GetStl());
    return graph;
}

MStlGraph* MStlFeature::AddNewGraphAfter(MStlGraph const* after)
{
    if (!_acceptsGraphs)
        return nullptr;
    auto* graph = new MStlGraph(GetStl());
    _graphs->AddItemAfter(graph, after);
    MarkGraphs(GetStl());
    return graph;
}

void MStlFeature::MoveGraph(MStlGraph* graph)
{
    // A graph only moves within its own mesh: its edges live in that mesh's pool.
    if (!_acceptsGraphs || graph == nullptr || graph->GetParentFeature() == this ||
        graph->GetStl() != GetStl())
        return;
    if (MStlFeature* old = graph->GetParentFeature())
        old->_graphs->RemoveItem(graph);
    _graphs->AddItem(graph);
    MarkGraphs(GetStl());
}

MStlGraph* MStlFeature::CopyGraph(MStlGraph* source, bool removeSource)
{
    if (!_acceptsGraphs || source == nullptr)
        return nullptr;
    // Inside one mesh the source is returned, moved if needed, and removeSource has no effect.
    if (source->GetStl() == GetStl())
    {
        MoveGraph(source);
        return source;
    }
    MStlGraph* copy = AddNewGraph();
    std::string const name = source->GetName();
    copy->SetName(name.c_str());
    *copy = *source;
    if (removeSource)
    {
        // The mesh is read before the source is deleted, and the source leaves its parent's list
        // first so that no dead pointer stays there. Unlike a copied curve, a graph without a
        // parent is deleted too.
        MStlBase* sourceMesh = source->GetStl();
        if (MStlFeature* parent = source->GetParentFeature())
            parent->_graphs->RemoveItem(source);
        MarkGraphs(sourceMesh);
        delete source;
    }
    // Marked once more because the edges arrived after AddNewGraph had marked the mesh.
    MarkGraphs(GetStl());
    return copy;
}

void MStlFeature::RemoveGraph(MStlGraph* graph)
{
    if (!_graphs->RemoveItem(graph))
        return;
    MarkGraphs(GetStl());
    delete graph;
}

void MStlFeature::ClearGraphList()
{
    // The list is read anew each round, and the counter limits the rounds to the number of graphs
    // at the start.
    for (unsigned long n = _graphs->GetNumItems(); n > 0 && _graphs->GetNumItems() > 0; --n)
    {
        MStlGraph* g = _graphs->GetItem(0);
        _graphs->RemoveItem(g);
        MarkGraphs(GetStl());
        delete g;
    }
}

void MStlFeature::_CopyGraphsFrom(MStlFeature const& source)
{
    // The snapshot is needed because CopyGraph moves graphs of the same mesh out of the source's
    // list during the loop.
    for (MStlGraph* g : std::vector<MStlGraph*>(source._graphs->_GetItems()))
        CopyGraph(g, false);
}
