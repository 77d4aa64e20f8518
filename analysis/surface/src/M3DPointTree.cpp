/*
 * Builds a tree of bounding boxes over the vertices of a mesh, or over a given vertex list, and
 * answers nearest and k-nearest queries on squared distances. Building reorders _vertices in
 * place, so that a node covers one contiguous index range. Both searches enter the child on the
 * query's side first, so that the distance limit has usually shrunk before the other child's box
 * is tested against it. GetInstance keeps the tree in the mesh's dependency storage and has it
 * rebuilt on the first request after a change.
 */
#include "analysis/surface/M3DPointTree.h"

#include "common/threads/StaticLocking.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MValidity.h"
#include "triangles/wrappers/DependencyWrappers.h"

#include <boost/shared_ptr.hpp>
#include <boost/thread/locks.hpp>

#include <algorithm>
#include <atomic>
#include <limits>

namespace MeshQueries
{
namespace
{
constexpr std::size_t LeafSize = 50;
}

// A max-heap on squared distance: entry 0 is the farthest one kept. Once the heap is full, the new
// vertex replaces that entry without a comparison, so the caller must first check that it is
// nearer, as _NNearest does.
void M3DPointTree::BinaryHeap::insert(Vertex3D const& v, double const& distanceSqr)
{
    if (_capacity <= 0)
        return;
    if (_content.size() < static_cast<std::size_t>(_capacity))
    {
        _content.emplace_back(v, distanceSqr);
        // Sifts the new entry up while it is farther than its parent: an entry at index 5 is
        // compared with index 2, then with index 0.
        for (std::size_t i = _content.size() - 1; i > 0;)
        {
            std::size_t const parent = (i - 1) / 2;
            if (!(_content[i].second > _content[parent].second))
                break;
            std::swap(_content[i], _content[parent]);
            i = parent;
        }
        return;
    }
    _content[0] = {v, distanceSqr};
    _HeapIfy(0);
}

void M3DPointTree::BinaryHeap::_HeapIfy(std::size_t i)
{
    for (;;)
    {
        std::size_t pick = i;
        for (std::size_t c : {2 * i + 1, 2 * i + 2})
            if (c < _content.size() && _content[c].second > _content[pick].second)
                pick = c;
        if (pick == i)
            return;
        std::swap(_content[i], _content[pick]);
        i = pick;
    }
}

// Copies the coordinates and keeps the address of each mesh point, so the tree does not follow
// later moves of the points.
M3DPointTree::M3DPointTree(MStlBase const& mesh)
{
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        _vertices.push_back({&*it, it->GetX(), it->GetY(), it->GetZ()});
    _Build();
}

M3DPointTree::M3DPointTree(std::vector<Vertex3D> vertices) : _vertices(std::move(vertices))
{
    _Build();
}

void M3DPointTree::_Build()
{
    // An empty list still gets a root, a leaf without vertices, so the searches can dereference
    // _root unchecked.
    _root = _Make(0, _vertices.size(), _vertices.size() > LeafSize ? 0 : -1, 0);
}

// `unsplit` counts the splits in a row that left one side empty: after three (every axis) the vertices
// cannot be divided by the midpoint rule (they coincide, or the midpoint rounds onto the maximum) and
// the node ends as a larger leaf.
M3DPointTree::Node* M3DPointTree::_Make(std::size_t begin, std::size_t end, int axis, int unsplit)
{
    // n is used again after the recursive calls have added nodes, so _nodes must keep its
    // elements' addresses when it grows.
    Node& n = _nodes.emplace_back();
    // The box starts inverted so that the first vertex sets both ends. A node without vertices
    // keeps it inverted; its box distance then overflows to infinity and any finite limit prunes
    // it.
    double const big = std::numeric_limits<double>::max();
    for (int a = 0; a < 3; ++a)
    {
        n.box[a] = big;
        n.box[3 + a] = -big;
    }
    for (std::size_t i = begin; i < end; ++i)
    {
        double const c[3] = {double(_vertices[i].x), double(_vertices[i].y), double(_vertices[i].z)};
        for (int a = 0; a < 3; ++a)
        {
            n.box[a] = std::min(n.box[a], c[a]);
            n.box[3 + a] = std::max(n.box[3 + a], c[a]);
        }
    }
    n.begin = begin;
    n.end = end;
    if (axis < 0 || end - begin <= LeafSize || unsplit >= 3)
        return &n;
    n.axis = axis;
    // The midpoint of the vertices' own extent, not their median: with x from 0 to 10 the split is
    // 5, and a vertex at exactly 5 goes left. The halves can differ greatly in size.
    double const split = (n.box[axis] + n.box[3 + axis]) * 0.5;
    auto coordinate = [axis](Vertex3D const& v) { return double(axis == 0 ? v.x : (axis == 1 ? v.y : v.z)); };
    auto const middle = std::partition(_vertices.begin() + begin, _vertices.begin() + end,
                                       [&](Vertex3D const& v) { return coordinate(v) <= split; });
    std::size_t const m = static_cast<std::size_t>(middle - _vertices.begin());
    int const next = (axis + 1) % 3;
    // With 60 vertices sharing one x, the x split leaves the right side empty and passes on a
    // count of 1, so y is tried next. A split that does divide the vertices resets the count to 0.
    bool const oneSided = m == begin || m == end;
    int const count = oneSided ? unsplit + 1 : 0;
    n.left = _Make(begin, m, m - begin > LeafSize ? next : -1, count);
    n.right = _Make(m, end, end - m > LeafSize ? next : -1, count);
    return &n;
}

// A lower bound for the distance to every vertex in the node, which is what makes pruning correct.
// It is 0 inside the box; for x from 0 to 10, a query at x = 13 adds 9.
double M3DPointTree::_BoxDistanceSqr(Node const& n, MMPoint3d<double> const& q)
{
    double const c[3] = {q.x, q.y, q.z};
    double d = 0;
    for (int a = 0; a < 3; ++a)
    {
        if (c[a] < n.box[a])
            d += (n.box[a] - c[a]) * (n.box[a] - c[a]);
        else if (c[a] > n.box[3 + a])
            d += (c[a] - n.box[3 + a]) * (c[a] - n.box[3 + a]);
    }
    return d;
}

double M3DPointTree::_DistanceSqr(std::size_t i, MMPoint3d<double> const& q) const
{
    double const dx = double(_vertices[i].x) - q.x, dy = double(_vertices[i].y) - q.y,
                 dz = double(_vertices[i].z) - q.z;
    return dx * dx + dy * dy + dz * dz;
}

// On entry bestSqr is the search limit, and it shrinks with each hit. A vertex exactly at the
// limit is accepted, so among equal distances the last one visited wins; without a hit, vertex and
// bestSqr stay as they were.
bool M3DPointTree::_Nearest(Node const& n, MMPoint3d<double> const& q, Vertex3D& vertex,
                            double& bestSqr) const
{
    if (_BoxDistanceSqr(n, q) > bestSqr)
        return false;
    if (n.axis < 0)
    {
        bool found = false;
        for (std::size_t i = n.begin; i < n.end; ++i)
        {
            double const d = _DistanceSqr(i, q);
            if (d <= bestSqr)
            {
                bestSqr = d;
                vertex = _vertices[i];
                found = true;
            }
        }
        return found;
    }
    // The middle of the gap between the child boxes only decides the visiting order; the box test
    // decides what is skipped. If left ends at 4 and right begins at 8, a query at 5 enters left
    // first.
    double const m = (n.left->box[3 + n.axis] + n.right->box[n.axis]) * 0.5;
    double const c = n.axis == 0 ? q.x : (n.axis == 1 ? q.y : q.z);
    Node const* first = c < m ? n.left : n.right;
    Node const* second = c < m ? n.right : n.left;
    bool const a = _Nearest(*first, q, vertex, bestSqr);
    bool const b = _Nearest(*second, q, vertex, bestSqr);
    return a || b;
}

// Prunes by maxSqr until the heap is full, then also by the farthest vertex kept. The capacity
// must be positive: at 0 the heap would count as full and front() would read an empty vector.
void M3DPointTree::_NNearest(Node const& n, MMPoint3d<double> const& q, BinaryHeap& heap, double maxSqr) const
{
    double const box = _BoxDistanceSqr(n, q);
    auto const& content = heap.GetContent();
    bool const full = content.size() >= static_cast<std::size_t>(heap.GetCapacity());
    if (box > maxSqr || (full && box > content.front().second))
        return;
    if (n.axis < 0)
    {
        for (std::size_t i = n.begin; i < n.end; ++i)
        {
            double const d = _DistanceSqr(i, q);
            // A vertex at exactly maxSqr is accepted, but a full heap takes only a strictly nearer
            // one, so on a tie the vertex found earlier stays.
            if (d <= maxSqr &&
                (content.size() < static_cast<std::size_t>(heap.GetCapacity()) || d < content.front().second))
                heap.insert(_vertices[i], d);
        }
        return;
    }
    double const m = (n.left->box[3 + n.axis] + n.right->box[n.axis]) * 0.5;
    double const c = n.axis == 0 ? q.x : (n.axis == 1 ? q.y : q.z);
    _NNearest(*(c < m ? n.left : n.right), q, heap, maxSqr);
    _NNearest(*(c < m ? n.right : n.left), q, heap, maxSqr);
}

bool M3DPointTree::NearestPoint(MMPoint3d<double> const& query, Vertex3D& vertex, double& bestSqr) const
{
    return _Nearest(*_root, query, vertex, bestSqr);
}

// The result is in heap order, farthest first and the rest not sorted, and holds fewer than k
// entries when fewer vertices lie within maxSqr.
M3DPointTree::BinaryHeap M3DPointTree::NNearestPoints(MMPoint3d<double> const& query, int k,
                                                      double const& maxSqr) const
{
    BinaryHeap heap(k);
    if (k > 0)
        _NNearest(*_root, query, heap, maxSqr);
    return heap;
}

namespace
{
// What the mesh keeps in its dependency slot: the tree, the validity bit that goes stale when the mesh's
// geometry field is marked, and a listener to every mesh event, since not every change marks that field
// (removing a point, adding one to an unsorted list) and a tree left over would hold pointers to points
// the mesh no longer has.
class CachedPointTree : public MStlCallback
{
public:
    explicit CachedPointTree(MStlBase* mesh) : MStlCallback(mesh)
    {
        for (unsigned id = 0; id < STL_EVENT_COUNT; ++id)
            _EnableEvent(static_cast<MStlCallBackEventID>(id));
        _validity.Register(mesh->GetValidity()._IndexToPtr(MStlValidity::Geometry), "M3DPointTreeProperty");
    }

    void _OnStlBaseEvent(MStlCallBackEventID, MStlCallBackEventParameters const&) override
    {
        _changed.store(true, std::memory_order_release);
    }

    // The up-to-date tree, built again when the mesh changed since the last call.
    M3DPointTree const* Get(MStlBase const& mesh)
    {
        // The flag is cleared before the build, so an event arriving while the tree is being built
        // sets it again and the next call rebuilds.
        bool const changed = _changed.exchange(false, std::memory_order_acq_rel);
        if (changed || !_validity.IsValid() || !_tree)
        {
            // Frees the previous tree, so a pointer from an earlier call must not be used after
            // this.
            _tree.reset(new M3DPointTree(mesh));
            _validity.SetValidated();
        }
        return _tree.get();
    }

private:
    boost::shared_ptr<M3DPointTree> _tree;
    MValidityBit _validity;
    std::atomic<bool> _changed{false};
};

using Wrapper = TrevMesh::StlBase::Handle::StlConstDependencyWrapper<TrevMesh::StlBase::Handle::StlBasePolicy,
                                                                     boost::shared_ptr<CachedPointTree>>;
} // namespace

M3DPointTree const* M3DPointTreeProperty::GetInstance(MStlBase const* mesh)
{
    // One mutex serves all meshes and covers lookup and build, but it is released on return, so
    // queries on the tree run outside it.
    boost::unique_lock<boost::recursive_mutex> lock(StdBase::StaticLocking<M3DPointTreeProperty>::mg_mutex);
    if (mesh == nullptr)
        return nullptr;
    boost::shared_ptr<CachedPointTree> cached;
    if (TrevMesh::StlBase::Handle::exist<Wrapper>(mesh, std::string(), true))
        cached = TrevMesh::StlBase::Handle::GetWrapper<Wrapper>(mesh, false)->values[std::string()];
    else
    {
        cached.reset(new CachedPointTree(const_cast<MStlBase*>(mesh)));
        TrevMesh::StlBase::Handle::put<Wrapper>(mesh, cached);
    }
    return cached->Get(*mesh);
}
} // namespace MeshQueries
