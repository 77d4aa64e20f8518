/*
 * Keeps a graph's edges and the per-point fans in step. A fan is a growable array of pointers to
 * edge nodes; it owns the array but not the nodes, which belong to the feature's pool. The edge
 * list takes a node from the pool, gives it points, links it and enters it in both fans, and takes
 * the same steps back on removal. Dummies are the exception: they are linked first and get points
 * and fan entries later.
 */
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlGraph.h"

#include <algorithm>
#include <utility>

// ---- per-point edge fans ----

MStlGraphVertexInfo::MStlGraphVertexInfo(MStlGraphVertexInfo const& other)
    : _count(other._count), _capacity(other._capacity)
{
    // The copy keeps the spare capacity, but only the entries in use are copied. Both fans then
    // point to the same nodes.
    if (_capacity > 0)
    {
        _edges = new DLIST_ELEMENT<MStlGraphEdge>*[_capacity];
        std::copy(other._edges, other._edges + _count, _edges);
    }
}

MStlGraphVertexInfo& MStlGraphVertexInfo::operator=(MStlGraphVertexInfo const& other)
{
    if (this != &other)
    {
        // The new array is allocated before the old one is released, so a failed allocation leaves
        // this fan unchanged.
        MStlGraphVertexInfo copy(other);
        *this = std::move(copy);
    }
    return *this;
}

MStlGraphVertexInfo::MStlGraphVertexInfo(MStlGraphVertexInfo&& other) noexcept
    : _count(other._count), _capacity(other._capacity), _edges(other._edges)
{
    // Emptying the source leaves the array with a single owner.
    other._count = other._capacity = 0;
    other._edges = nullptr;
}

MStlGraphVertexInfo& MStlGraphVertexInfo::operator=(MStlGraphVertexInfo&& other) noexcept
{
    if (this != &other)
    {
        delete[] _edges;
        _count = other._count;
        _capacity = other._capacity;
        _edges = other._edges;
        other._count = other._capacity = 0;
        other._edges = nullptr;
    }
    return *this;
}

// Sets the capacity to exactly n, but not below the number of entries: with 3 edges a request for
// 0 still gives 3 slots. An empty fan asked for 0 ends with no array at all.
void MStlGraphVertexInfo::_AllocateNeighbours(unsigned long n)
{
    n = std::max<unsigned long>(n, _count);
    DLIST_ELEMENT<MStlGraphEdge>** grown = n > 0 ? new DLIST_ELEMENT<MStlGraphEdge>*[n] : nullptr;
    if (_count > 0)
        std::copy(_edges, _edges + _count, grown);
    delete[] _edges;
    _edges = grown;
    _capacity = static_cast<std::uint16_t>(n);
}

bool MStlGraphVertexInfo::_AddEdge(DLIST_ELEMENT<MStlGraphEdge>* edge)
{
    if (_count >= MaxEdges)
        return false;
    if (_count == _capacity)
    {
        // Small fans grow by 2 slots; large ones by half their size, so that a hub point stays linear.
        unsigned long const step = _capacity < 16 ? 2ul : _capacity / 2ul;
        // From empty the capacity runs 2, 4 and so on up to 16, then 24 and 36. The cap keeps it
        // within the 16-bit field.
        _AllocateNeighbours(std::min<unsigned long>(_capacity + step, MaxEdges + 1));
    }
    _edges[_count++] = edge;
    return true;
}

void MStlGraphVertexInfo::_RemoveEdge(DLIST_ELEMENT<MStlGraphEdge> const* edge)
{
    auto* end = _edges + _count;
    auto* found = std::find(_edges, end, edge);
    if (found == end)
        return;
    // Closing the gap keeps the order of the remaining edges, on which the first or last match of
    // a lookup depends.
    std::copy(found + 1, end, found);
    --_count;
    unsigned long const spare = static_cast<unsigned long>(_capacity) - _count;
    // Shrink to fit when the last entry went, when a small fan has 2 spare slots, or when more than half of
    // a large one is unused.
    if (_count == 0 || (_capacity <= 16 && spare == 2) || (_capacity > 16 && spare > _count))
        _AllocateNeighbours(_count);
}

// ---- edge lists ----

MStlGraphEdgeList::MStlGraphEdgeList(MStlGraph* graph) : _feature(graph->GetGraphFeature()), _graph(graph) {}

MStlGraphEdgeList::~MStlGraphEdgeList()
{
    ClearList();
}

void MStlGraphEdgeList::_MarkMesh() const
{
    MStlBase* mesh = _graph->GetStl();
    mesh->InvalidateField(MStlValidity::Geometry);
    mesh->InvalidateField(MStlValidity::Graphs);
}

// Relies on each linked node naming this list as its owner: RemoveEdge ignores any other node, and
// the loop would then not end.
void MStlGraphEdgeList::ClearList()
{
    while (GetHead() != nullptr)
        RemoveEdge(GetHead());
}

// Resets a recycled node completely, since the pool hands it out with the state of its former use.
MStlGraphEdgeList::Node* MStlGraphEdgeList::_NewElement()
{
    Node* node = _feature->GetPool()._TakeElement();
    node->next = node->previous = nullptr;
    node->element._SetPoints(nullptr, nullptr);
    node->element._SetEdgeList(nullptr);
    // No value of a former edge survives in the per-edge masks.
    _graph->GetStl()->GetMasks().GetEdgeMasks()._SetDefault(node->element.GetMaskIndex());
    return node;
}

// Nothing is freed: the node goes back to the pool, and must already be out of the list and the
// fans.
void MStlGraphEdgeList::_DeleteElement(Node* element)
{
    if (element == nullptr)
        return;
    element->element._SetEdgeList(nullptr);
    _feature->GetPool()._ReturnElement(element);
}

MStlGraphEdgeList::Node* MStlGraphEdgeList::_NewElement(MStlPoint* a, MStlPoint* b)
{
    if (a == b || a == nullptr || b == nullptr)
        return nullptr;
    Node* node = _NewElement();
    node->element._SetPoints(a, b);
    return node;
}

// Both fans are checked before anything changes, so a refusal leaves no half-entered edge. The
// node then still belongs to the caller, and AddEdge returns it to the pool.
bool MStlGraphEdgeList::_AddEdgeElement(Node* element)
{
    MStlGraphEdge& edge = element->element;
    MStlGraphVertexInfo& first = _feature->_GetInfo(*edge.GetFirstPoint());
    MStlGraphVertexInfo& second = _feature->_GetInfo(*edge.GetSecondPoint());
    // A fan has a 16-bit count: refuse the edge rather than wrap it.
    if (first.GetNumEdges() >= MStlGraphVertexInfo::MaxEdges ||
        second.GetNumEdges() >= MStlGraphVertexInfo::MaxEdges)
        return false;
    _Append(element);
    edge._SetEdgeList(this);
    first._AddEdge(element);
    second._AddEdge(element);
    _MarkMesh();
    return true;
}

void MStlGraphEdgeList::_RemoveEdgeElement(Node* element)
{
    MStlGraphEdge& edge = element->element;
    // The points are needed to find the fans, so these are handled while the edge still has them.
    // A dummy that was not given points has none and is only unlinked.
    if (edge.GetFirstPoint() != nullptr)
        _feature->_GetInfo(*edge.GetFirstPoint())._RemoveEdge(element);
    if (edge.GetSecondPoint() != nullptr)
        _feature->_GetInfo(*edge.GetSecondPoint())._RemoveEdge(element);
    _Unlink(element);
    edge._SetEdgeList(nullptr);
    _MarkMesh();
}

// Does not look for an existing edge between a and b; a caller that wants no duplicates asks
// FindEdge first, as ConvertSurfaceToGraph does.
MStlGraphEdgeList::Node* MStlGraphEdgeList::AddEdge(MStlPoint* a, MStlPoint* b)
{
    Node* node = _NewElement(a, b);
    if (node == nullptr)
        return nullptr;
    if (!_AddEdgeElement(node))
    {
        _DeleteElement(node);
        return nullptr;
    }
    return node;
}

MStlGraphEdgeList::Node* MStlGraphEdgeList::AddEdge(MStlGraphEdge const& source, bool invert)
{
    MStlPoint* a = source.GetFirstPoint();
    MStlPoint* b = source.GetSecondPoint();
    if (a == nullptr || b == nullptr)
        return nullptr;
    MStlBase* mesh = _graph->GetStl();
    // Points cannot be shared between meshes, so the ends are re-created here from their
    // coordinates. If both come out as the same point, AddEdge refuses the edge and null is
    // returned.
    if (source.GetStl() != mesh)
    {
        a = mesh->AddPoint(a->GetX(), a->GetY(), a->GetZ(), false);
        b = mesh->AddPoint(b->GetX(), b->GetY(), b->GetZ(), false);
    }
    if (invert)
        std::swap(a, b);
    Node* node = AddEdge(a, b);
    if (node != nullptr)
        node->element.CopyElementInfo(source);
    return node;
}

void MStlGraphEdgeList::RemoveEdge(Node* element)
{
    if (element == nullptr || element->element.GetEdgeList() != this)
        return;
    _RemoveEdgeElement(element);
    _DeleteElement(element);
}

// Works within one mesh only: the fans belong to the mesh, not to a graph, so they stay valid as
// they are. The owner may be this list, which makes the move a reordering.
void MStlGraphEdgeList::MoveEdge(Node* element, Node* before)
{
    if (element == nullptr || element == before)
        return;
    MStlGraphEdgeList* owner = element->element.GetEdgeList();
    if (owner == nullptr || owner->_graph->GetStl() != _graph->GetStl())
        return;
    _MarkMesh();
    owner->_Unlink(element);
    _InsertBefore(element, before);
    element->element._SetEdgeList(this);
}

// Raises the number of nodes to n with edges that have no points and appear in no fan.
// ValidateDummy fills them in one by one.
void MStlGraphEdgeList::AllocateDummyEdges(unsigned long n)
{
    while (GetCount() < n)
    {
        Node* node = _NewElement();
        _Append(node);
        node->element._SetEdgeList(this);
    }
}

// The element must not have points yet, because fans of earlier points are not updated. On a
// refusal it simply stays a dummy.
void MStlGraphEdgeList::ValidateDummy(Node* element, MStlPoint* a, MStlPoint* b)
{
    if (element == nullptr || a == nullptr || b == nullptr)
        return;
    MStlGraphVertexInfo& first = _feature->_GetInfo(*a);
    MStlGraphVertexInfo& second = _feature->_GetInfo(*b);
    if (a == b || first.GetNumEdges() >= MStlGraphVertexInfo::MaxEdges ||
        second.GetNumEdges() >= MStlGraphVertexInfo::MaxEdges)
        return;
    element->element._SetPoints(a, b);
    first._AddEdge(element);
    second._AddEdge(element);
}
