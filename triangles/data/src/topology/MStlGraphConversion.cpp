/*
 * Turns graph edges into triangles and triangles into graph edges, for a single item or for a
 * whole feature tree. The feature versions walk source recursively, create a matching item in
 * target for each one found and hand the pair to the single-item conversion.
 */
#include "triangles/data/topology/MStlGraphConversion.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlGraphIterators.h"

// Each edge becomes a thin triangle whose third corner lies one unit above the second in z: the
// edge (0,0,0) to (10,0,0) gets the corner (10,0,1).
void ConvertGraphToSurface(MStlGraph const& graph, MStlSurface& surface)
{
    MStlBase* mesh = surface.GetStl();
    for (auto it = MStlIteratorGraphEdgeConst::Begin(&graph); it != MStlIteratorGraphEdgeConst::End(&graph);
         ++it)
    {
        MStlPoint const* a = it->GetFirstPoint();
        MStlPoint const* b = it->GetSecondPoint();
        MStlPoint* p = mesh->AddPoint(a->GetX(), a->GetY(), a->GetZ(), false);
        MStlPoint* q = mesh->AddPoint(b->GetX(), b->GetY(), b->GetZ(), false);
        MStlPoint* r = mesh->AddPoint(b->GetX(), b->GetY(), b->GetZ() + 1, false);
        surface.GetTriangleList().AddTriangle(p, q, r);
    }
}

void ConvertSurfaceToGraph(MStlSurface const& surface, MStlGraph& graph)
{
    for (auto const* node = surface.GetBeginTriangleConst(); node != nullptr; node = node->next)
    {
        MStlPoint* corners[3];
        for (int c = 0; c < 3; ++c)
        {
            MStlPoint const* p = node->element.GetPoint(c);
            corners[c] = graph.AddVertex(p->GetX(), p->GetY(), p->GetZ());
        }
        for (int c = 0; c < 3; ++c)
        {
            MStlPoint* from = corners[c];
            MStlPoint* to = corners[(c + 1) % 3];
            // Neighbouring triangles share an edge, usually in opposite directions, so the lookup
            // ignores direction to keep it from being added twice.
            if (graph.FindEdge(from, to, false) == nullptr)
                graph.GetEdgeList().AddEdge(from, to);
        }
    }
}

void ConvertEdgesToTriangles(MStlFeature const& source, MStlFeature& target)
{
    for (unsigned long i = 0; i < source.GetNumGraphs(false); ++i)
        if (MStlSurface* surface = target.AddNewSurface(nullptr))
            ConvertGraphToSurface(*source.GetGraph(i), *surface);
    // When target yields no new sub-feature, that whole branch of source is left out.
    for (unsigned long i = 0; i < source.GetNumFeatures(false); ++i)
        if (MStlFeature* sub = target.AddNewFeature())
            ConvertEdgesToTriangles(*source.GetFeature(i), *sub);
}

void ConvertTrianglesToEdges(MStlFeature const& source, MStlFeature& target)
{
    for (unsigned long i = 0; i < source.GetNumSurfaces(false); ++i)
    {
        MStlSurface const* surface = source.GetSurface(i);
        if (MStlGraph* graph = target.AddNewGraph())
        {
            ConvertSurfaceToGraph(*surface, *graph);
            // Names carry over in this direction, for graphs as well as for sub-features.
            graph->SetName(surface->GetName());
        }
    }
    for (unsigned long i = 0; i < source.GetNumFeatures(false); ++i)
    {
        MStlFeature const* sub = source.GetFeature(i);
        if (MStlFeature* copy = target.AddNewFeature())
        {
            ConvertTrianglesToEdges(*sub, *copy);
            copy->SetName(sub->GetName());
        }
    }
}
