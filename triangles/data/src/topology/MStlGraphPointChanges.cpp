// How graph edges follow the mesh when points are replaced, freed or their
// pools cleared.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlGraphIterators.h"

#include <vector>

namespace
{
using Node = DLIST_ELEMENT<MStlGraphEdge>;

// The fan is changed while its edges are handled, so they are taken out first.
std::vector<Node*> EdgesOf(MStlGraphVertexInfo const& fan)
{
    std::vector<Node*> edges;
    edges.reserve(fan.GetNumEdges());
    for (unsigned long i = 0; i < fan.GetNumEdges(); ++i)
        edges.push_back(fan.GetEdge(i));
    return edges;
}

void MarkGraphs(MStlBase* mesh)
{
    mesh->InvalidateField(MStlValidity::Geometry);
    mesh->InvalidateField(MStlValidity::Graphs);
}
} // namespace

void MStlGraphFeature::_ReplacePoint(MStlPoint* replaced, MStlPoint* kept)
{
    if (replaced == nullptr || kept == nullptr || replaced == kept || GetInfo(*replaced).GetNumEdges() == 0)
        return;
    std::vector<Node*> const edges = EdgesOf(GetInfo(*replaced));
    MStlGraphVertexInfo& from = _GetInfo(*replaced);
    MStlGraphVertexInfo& to = _GetInfo(*kept);
    for (Node* node : edges)
    {
        MStlGraphEdge& edge = node->element;
        MStlGraphEdgeList* list = edge.GetEdgeList();
        int const end = edge.GetFirstPoint() == replaced ? 0 : 1;
        if (edge.GetPoint(end) != replaced)
            continue;
        // No edge runs from a point to itself (AddEdge refuses such an edge), and a
        // fan cannot grow past its 16-bit count: such an edge goes.
        if (edge.GetPoint(1 - end) == kept || to.GetNumEdges() >= MStlGraphVertexInfo::MaxEdges)
        {
            if (list != nullptr)
                list->RemoveEdge(node);
            else
                from._RemoveEdge(node);
            continue;
        }
        from._RemoveEdge(node);
        edge._SetPoint(end, kept);
        to._AddEdge(node);
    }
    MarkGraphs(GetStl());
}

void MStlGraphFeature::_RemoveEdgesAt(MStlPoint const& point)
{
    if (GetInfo(point).GetNumEdges() == 0)
        return;
    for (Node* node : EdgesOf(GetInfo(point)))
    {
        if (MStlGraphEdgeList* list = node->element.GetEdgeList())
            list->RemoveEdge(node);
        else
            _GetInfo(point)._RemoveEdge(node);
    }
    MarkGraphs(GetStl());
}

void MStlGraphFeature::_ClearEdgesAndPool()
{
    for (auto it = MStlIteratorFeatureGraph::Begin(this, true),
              end = MStlIteratorFeatureGraph::End(this, true);
         it != end; ++it)
        it->ClearGraph();
    _pool->Clear();
}

void MStlGraphFeature::_ResetVertexInfo()
{
    if (_vertexInfo == nullptr)
        return;
    for (unsigned long i = 0; i < _vertexInfo->GetSize(); ++i)
        if (_vertexInfo->GetInfo(i).GetCapacity() != 0)
            _vertexInfo->SetInfo(i, MStlGraphVertexInfo());
}
