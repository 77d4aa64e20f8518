/*
 * Edges of a graph live in nodes drawn from the pool of the mesh's graphs feature, and that
 * feature also keeps one fan per point, listing the nodes of the edges that meet there. Adding an
 * edge takes a node, links it into the graph's edge list and enters it in the fans of both end
 * points; removing it undoes all three. Lookups read the fan of one end point, which spans the
 * graphs of the whole mesh. Nodes and fans are shared state, so the graphs must give up their
 * edges before the pool is cleared.
 */
#include "triangles/data/topology/MStlGraph.h"

#include "triangles/data/attributes/MStlBaseElementInfo.h"
#include "triangles/data/mesh/MStlBase.h"

// ---- edges ----

MStlGraph* MStlGraphEdge::GetGraph() const
{
    // An edge has no list while its node lies in the pool, so both this and GetStl can yield null.
    return _list != nullptr ? _list->GetGraph() : nullptr;
}

MStlBase* MStlGraphEdge::GetStl() const
{
    MStlGraph* graph = GetGraph();
    return graph != nullptr ? graph->GetStl() : nullptr;
}

// The fans need no update: both end points list the same node whichever way the edge runs.
void MStlGraphEdge::Invert()
{
    std::swap(_points[0], _points[1]);
}

// ---- graphs ----

MStlGraph::MStlGraph(MStlBase* mesh) : MStlFeatureItem(mesh), _feature(mesh->GetGraphsFeature()), _edges(this)
{
    _feature->InitMaskGraphVertexInfo();
}

MStlGraph::~MStlGraph()
{
    _UnregisterObject(this);
    // Each removal goes through the graph to its mesh, so the list is emptied while the graph is
    // still whole; its own destructor then finds nothing left.
    _edges.ClearList();
}

void MStlGraph::ClearGraph()
{
    _edges.ClearList();
}

MStlGraph& MStlGraph::operator=(MStlGraph const& other)
{
    // Assigning a graph to itself would otherwise lose its edges in ClearGraph.
    if (this == &other)
        return *this;
    ClearGraph();
    // AddEdge also carries over thickness and tolerance and re-creates points that belong to
    // another mesh.
    for (Node const* node = other.GetFirstEdge(); node != nullptr; node = node->next)
        _edges.AddEdge(node->element, false);
    return *this;
}

// The point goes into the mesh only; it becomes part of the graph once an edge uses it.
MStlPoint* MStlGraph::AddVertex(long x, long y, long z)
{
    return GetStl()->AddPoint(x, y, z, false);
}

// Scanning a's fan is enough, because an edge is listed at both its ends. With several matches the
// last one in the fan is returned, whereas MStlGraphFeature::FindEdge stops at the first.
MStlGraph::Node* MStlGraph::_FindEdge(MStlPoint const* a, MStlPoint const* b, bool directed)
{
    if (a == nullptr || b == nullptr)
        return nullptr;
    MStlBase* mesh = a->GetStl();
    if (mesh == nullptr || mesh->GetGraphsFeature() == nullptr)
        return nullptr;
    MStlGraphVertexInfo const& info = mesh->GetGraphsFeature()->GetInfo(*a);
    Node* found = nullptr;
    for (unsigned long i = 0; i < info.GetNumEdges(); ++i)
    {
        Node* node = info.GetEdge(i);
        MStlGraphEdge const& edge = node->element;
        if ((edge.GetFirstPoint() == a && edge.GetSecondPoint() == b) ||
            (!directed && edge.GetFirstPoint() == b && edge.GetSecondPoint() == a))
            found = node;
    }
    return found;
}

MStlGraph::Node* MStlGraph::FindEdge(MStlPoint const* a, MStlPoint const* b, bool directed) const
{
    Node* found = _FindEdge(a, b, directed);
    return found != nullptr && found->element.GetEdgeList() == &_edges ? found : nullptr;
}

// Copies by coordinates, so other may belong to another mesh; thickness and tolerance are not
// copied, unlike in operator=.
void MStlGraph::AddGraph(MStlGraph const* other)
{
    // Adding a graph to itself would make the walk run into the edges it appends.
    if (other == nullptr || other == this)
        return;
    MStlBase* mesh = GetStl();
    for (Node const* node = other->GetFirstEdge(); node != nullptr; node = node->next)
    {
        MStlPoint const* a = node->element.GetFirstPoint();
        MStlPoint const* b = node->element.GetSecondPoint();
        _edges.AddEdge(mesh->AddPoint(a->GetX(), a->GetY(), a->GetZ(), false),
                       mesh->AddPoint(b->GetX(), b->GetY(), b->GetZ(), false));
    }
}

void MStlGraph::AddGraphInverted(MStlGraph const* other)
{
    if (other == nullptr || other == this)
        return;
    MStlBase* mesh = GetStl();
    for (Node const* node = other->GetFirstEdge(); node != nullptr; node = node->next)
    {
        // Reading the ends in reverse turns the copy round and leaves other as it is.
        MStlPoint const* a = node->element.GetSecondPoint();
        MStlPoint const* b = node->element.GetFirstPoint();
        _edges.AddEdge(mesh->AddPoint(a->GetX(), a->GetY(), a->GetZ(), false),
                       mesh->AddPoint(b->GetX(), b->GetY(), b->GetZ(), false));
    }
}

// Between two meshes the edges are copied, and deleteOther decides whether other is removed
// afterwards. Within one mesh the nodes themselves change lists, so nothing is allocated and no
// fan changes; other ends up empty and is removed from its parent feature.
void MStlGraph::AddGraph(MStlGraph* other, bool deleteOther, bool invert)
{
    if (other == nullptr || other == this)
        return;
    if (other->GetStl() != GetStl())
    {
        if (invert)
            AddGraphInverted(other);
        else
            AddGraph(static_cast<MStlGraph const*>(other));
        if (deleteOther && other->GetParentFeature() != nullptr)
            other->GetParentFeature()->RemoveGraph(other);
        return;
    }
    // MoveEdge takes the node off other's list, so each pass meets a new first edge until none is
    // left.
    while (Node* node = other->GetFirstEdge())
    {
        if (invert)
            node->element.Invert();
        _edges.MoveEdge(node, nullptr);
    }
    if (other->GetParentFeature() != nullptr)
        other->GetParentFeature()->RemoveGraph(other);
}

// ---- the edge-node pool ----

MStlGraphEdgeElementPool::MStlGraphEdgeElementPool(MStlBase* mesh) : _mesh(mesh) {}

MStlGraphEdgeElementPool::~MStlGraphEdgeElementPool()
{
    Clear();
}

// The node still carries the points of its former edge; MStlGraphEdgeList::_NewElement resets it.
MStlGraphEdgeElementPool::Node* MStlGraphEdgeElementPool::_TakeElement()
{
    if (_free.GetHead() == nullptr)
        _AllocateExtraPool();
    Node* node = _free.GetHead();
    _free._Unlink(node);
    _last = node;
    return node;
}

void MStlGraphEdgeElementPool::_ReturnElement(Node* node)
{
    node->element._SetEdgeList(nullptr);
    // Put at the head, the node returned last is the next one handed out.
    _free._InsertBefore(node, _free.GetHead());
}

// Slots are registered once per block, not per edge in use, so a slot stays registered while it
// moves between the free list and the graphs.
void MStlGraphEdgeElementPool::_AllocateExtraPool()
{
    Node* block = _blocks.AddBlock();
    MStlGraphEdgeMaskContainer& container = _mesh->GetMasks().GetEdgeMasks();
    for (unsigned long i = 0; i < _blocks.GetBlockSize(); ++i)
    {
        // Registering also enters the edge in the container's map while that is on.
        container.RegisterMaskObject(block[i].element);
        _free._Append(&block[i]);
        block[i].element._SetEdgeList(nullptr);
    }
}

void MStlGraphEdgeElementPool::_Deallocate()
{
    // The free list is threaded through the blocks, so it is dropped before they are deleted.
    _free._SetLinks(nullptr, nullptr, 0);
    _last = nullptr;
    MStlGraphEdgeMaskContainer& container = _mesh->GetMasks().GetEdgeMasks();
    while (_blocks.GetNumBlocks() > 0)
    {
        Node* block = _blocks.GetLastBlock();
        // Runs in the reverse order of registration: with 4 slots it visits 3, 2, 1, 0. Testing
        // the value before it is decremented lets the unsigned counter end after slot 0.
        for (unsigned long i = _blocks.GetBlockSize(); i-- > 0;)
            container.UnregisterMaskObject(block[i].element);
        _blocks.DeleteLastBlock(false);
    }
    _blocks.FreeAll();
}

// Every node dies here, so the edge lists must have been emptied first; _ClearEdgesAndPool keeps
// that order.
void MStlGraphEdgeElementPool::Clear()
{
    _Deallocate();
    // No edge is left, so no fan may list one, also where the per-point mask was permuted for another
    // storage (the graphs were emptied through slots that no longer matched their points).
    if (MStlGraphFeature* feature = _mesh->GetGraphsFeature())
        feature->_ResetVertexInfo();
}

// ---- the graphs feature ----

MStlGraphFeature::MStlGraphFeature(MStlBase* mesh)
    : MStlFeature(mesh, true, false, false, true), _pool(new MStlGraphEdgeElementPool(mesh))
{
    SetAcceptsGraphs(true);
}

MStlGraphFeature::~MStlGraphFeature()
{
    // Removed edges return to the pool, so the feature is cleared before the pool is deleted. The
    // pool in turn may still reset fans through _vertexInfo, which therefore goes last.
    ClearFeature();
    delete _pool;
    _pool = nullptr;
    delete _vertexInfo;
    _vertexInfo = nullptr;
}

void MStlGraphFeature::InitMaskGraphVertexInfo()
{
    if (_vertexInfo == nullptr)
        _vertexInfo =
            new MDataMask<MStlPoint, MStlGraphVertexInfo>(GetStl()->GetMasks(), MStlGraphVertexInfo());
}

// Reading does not create the mask: a missing mask or an index beyond its end gives the shared
// empty fan. The writing counterpart _GetInfo creates the mask on demand.
MStlGraphVertexInfo const& MStlGraphFeature::GetInfo(MStlPoint const& point) const
{
    if (_vertexInfo == nullptr || point.GetMaskIndex() >= _vertexInfo->GetSize())
        return _empty;
    return _vertexInfo->GetInfo(point);
}

MStlGraphVertexInfo& MStlGraphFeature::_GetInfo(MStlPoint const& point)
{
    InitMaskGraphVertexInfo();
    return _vertexInfo->GetInfo(point);
}

DLIST_ELEMENT<MStlGraphEdge>* MStlGraphFeature::FindEdge(MStlPoint const* a, MStlPoint const* b,
                                                         bool eitherDirection) const
{
    if (_vertexInfo == nullptr || a == nullptr || b == nullptr)
        return nullptr;
    MStlGraphVertexInfo const& info = GetInfo(*a);
    for (unsigned long i = 0; i < info.GetNumEdges(); ++i)
    {
        DLIST_ELEMENT<MStlGraphEdge>* node = info.GetEdge(i);
        MStlGraphEdge const& edge = node->element;
        if ((edge.GetFirstPoint() == a && edge.GetSecondPoint() == b) ||
            (eitherDirection && edge.GetFirstPoint() == b && edge.GetSecondPoint() == a))
            return node;
    }
    return nullptr;
}

void MStlGraphEdge::CopyElementInfo(MStlGraphEdge const& source)
{
    MStlBase* mesh = GetStl();
    auto const* from = MStlBaseElementInfoStlDependency::GetDependency(source.GetStl(), false);
    if (from == nullptr || mesh == nullptr)
        return;
    MStlBaseElementInfo const& sourceInfo = from->GetElementInfo();
    MStlGraphEdgeThickness const& thickness = sourceInfo.GetEdgeThickness(source);
    // The reference and the copy serve different ends: the address of the reference shows whether
    // the source uses the default object, and the copy holds the value before the target info,
    // possibly the same object, is written.
    MStlGraphEdgeThickness const value = thickness;
    long const tolerance = sourceInfo.GetEdgeTolerance(source);
    MStlBaseElementInfo& info = MStlBaseElementInfoStlDependency::GetDependency(mesh, true)->GetElementInfo();
    // Within one mesh an edge without its own thickness passes none on; from another mesh even the
    // source's default arrives as an explicit value, so the strut keeps its size.
    if (&thickness != &info.GetDefaultEdgeThickness())
        info.SetEdgeThickness(*this, value);
    // Tolerance is compared by value, so one equal to the target's default is not stored for the
    // edge.
    if (tolerance != info.GetDefaultEdgeTolerance())
        info.SetEdgeTolerance(*this, tolerance);
}
