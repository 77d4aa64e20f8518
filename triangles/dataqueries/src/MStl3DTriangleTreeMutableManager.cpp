/*
 * Keeps a triangle tree in step with a mesh that is being edited. Mesh events do little work: they
 * take changed triangles out of their leaves and collect them in _pending, or drop the whole tree.
 * Each query first calls _UpdateTree, which either files the pending triangles or rebuilds, so
 * even a query changes the object. Between calls a triangle is meant to be in a leaf or in
 * _pending, not in both.
 */
#include "triangles/dataqueries/MStl3DTriangleTreeMutableManager.h"

#include <stdexcept>

template class MeshQueries::M3DTriangleTreeMutable<
    TrevMesh::StlBase::Handle::StlImpl<TrevMesh::StlBase::Handle::StlBasePolicy>>;

namespace MeshQueries
{

namespace
{
// Called while the base class is being initialised, so a handle without a mesh throws before the
// tree member is constructed.
MStlBase* RequireMesh(MStl3DTriangleTreeMutableManager::Handle const& handle)
{
    if (handle.GetMeshContainer() == nullptr)
        throw std::invalid_argument("the triangle tree manager needs a handle with a mesh");
    return handle.GetMeshContainer();
}
} // namespace

MStl3DTriangleTreeMutableManager::MStl3DTriangleTreeMutableManager(Handle const& handle,
                                                                   unsigned long rebuildThreshold, int mode)
    : MStlCallback(RequireMesh(handle)), _tree(handle, mode), _mesh(handle.GetMeshContainer()),
      _threshold(rebuildThreshold)
{
    // The first build comes before any event is enabled; edits made from then on reach the tree
    // through the handlers below.
    _tree.BuildTree();
    for (MStlCallBackEventID id :
         {STL_EVENT_TRIANGLE_ADDED, STL_EVENT_TRIANGLE_REMOVED, STL_EVENT_POINT_MOVED,
          STL_EVENT_POINT_REPLACED_IN_TRIANGLE, STL_EVENT_POINT_REPLACED_BY_POINT, STL_EVENT_TRANSLATED})
        _EnableEvent(id);
}

MStl3DTriangleTreeMutableManager::~MStl3DTriangleTreeMutableManager()
{
    _pending.clear();
    _tree.DestroyTree();
}

void MStl3DTriangleTreeMutableManager::_OnStlBaseEvent(MStlCallBackEventID id,
                                                       MStlCallBackEventParameters const& parameters)
{
    switch (id)
    {
    case STL_EVENT_TRIANGLE_ADDED:
        if (parameters.m_triangle != nullptr)
            _AddTriangle(Triangle{parameters.m_triangle});
        break;
    case STL_EVENT_TRIANGLE_REMOVED:
        if (parameters.m_triangle != nullptr)
            _RemoveTriangle(Triangle{parameters.m_triangle});
        break;
    case STL_EVENT_POINT_REPLACED_IN_TRIANGLE:
        if (parameters.m_triangle != nullptr)
            _InvalidateTriangle(Triangle{parameters.m_triangle});
        break;
    case STL_EVENT_POINT_MOVED:
        _InvalidateAround(parameters.m_point);
        break;
    case STL_EVENT_POINT_REPLACED_BY_POINT:
        _InvalidateAround(parameters.m_point2);
        break;
    case STL_EVENT_TRANSLATED:
        // Every point moved at once without a point event: every box is stale, so the next query builds
        // the tree afresh.
        _pending.clear();
        _tree.DestroyTree();
        break;
    default:
        break;
    }
}

void MStl3DTriangleTreeMutableManager::_InvalidateAround(MStlPoint* point)
{
    if (point == nullptr || point->GetNumTriangles() == 0)
        return;
    if (point->HasNeighbourArray())
    {
        for (std::uint32_t i = 0; i < point->GetNumTriangles(); ++i)
            _InvalidateTriangle(Triangle{&point->GetNeighbour(i)->element});
        return;
    }
    // A mesh that keeps no neighbour arrays cannot name the point's triangles without a walk over the
    // whole mesh for every moved point; the tree is dropped instead and built afresh at the next query.
    _pending.clear();
    _tree.DestroyTree();
}

// _pending is a set, so a triangle reported several times before a query is filed once.
void MStl3DTriangleTreeMutableManager::_AddTriangle(Triangle triangle)
{
    _pending.insert(triangle);
}

void MStl3DTriangleTreeMutableManager::_RemoveTriangle(Triangle triangle)
{
    // Without a root there are no leaves to look in, and a triangle without a leaf can at most be
    // pending.
    Tree::Leaf* leaf = _tree.GetRoot() != nullptr ? _tree.GetLeafOfTriangle(triangle) : nullptr;
    if (leaf == nullptr)
    {
        _pending.erase(triangle);
        return;
    }
    leaf->_Remove(triangle);
    // The leaf has lost a triangle, so the boxes from it up to the root may be too large and must
    // be computed again.
    Tree::BaseNode::_InvalidateUpwards(leaf);
    _tree._SetLeafOfTriangle(triangle, nullptr);
    ++_changes;
}

// Removing first keeps the triangle from being both in a leaf and pending. Its old leaf was chosen
// for its old position, so it is filed anew at the next query. A filed triangle moved ten times
// between two queries therefore costs one removal and one insertion.
void MStl3DTriangleTreeMutableManager::_InvalidateTriangle(Triangle triangle)
{
    _RemoveTriangle(triangle);
    _AddTriangle(triangle);
}

void MStl3DTriangleTreeMutableManager::_UpdateTree()
{
    double const n = static_cast<double>(_mesh->GetNumTriangles());
    double const pending = static_cast<double>(_pending.size());
    // _changes keeps growing over successive updates until a rebuild resets it, so many small
    // edits also lead to a rebuild in the end. A moved triangle adds two, one when it leaves its
    // leaf and one here.
    _changes += _pending.size();
    // A tree left unbuilt by a failed build is built again rather than left answering nothing.
    if (_tree.GetRoot() == nullptr || _changes >= _threshold || pending > 0.2 * (n - pending))
    {
        _tree.BuildTree();
        _changes = 0;
    }
    else
    {
        // Each triangle leaves the set once it is in a leaf, so that a failure part-way leaves no
        // triangle both in the tree and pending.
        Tree::BaseNode* root = _tree.GetRoot();
        for (auto it = _pending.begin(); it != _pending.end(); it = _pending.erase(it))
            _tree._SetLeafOfTriangle(*it, root->AddTriangle(*it));
    }
    // Matters after a rebuild, which does not touch this set; the insertion loop has already
    // emptied it.
    _pending.clear();
}

bool MStl3DTriangleTreeMutableManager::GetBBox(M3DBoundingBox<double>& out)
{
    _UpdateTree();
    Tree::BaseNode* root = _tree.GetRoot();
    if (root == nullptr)
        return false;
    // Removals leave boxes invalidated, so they are brought up to date before the root's box is
    // read.
    root->UpdateBBox();
    TrianglesGroupBBox3D const& b = root->GetBox();
    out = M3DBoundingBox<double>(b.Min(0), b.Max(0), b.Min(1), b.Max(1), b.Min(2), b.Max(2));
    return true;
}

NearestTriangleResult<MStl3DTriangleTreeMutableManager::Handle> MStl3DTriangleTreeMutableManager::
    NearestTriangle(MMPoint3d<double> const& point, double maxDistance)
{
    _UpdateTree();
    Tree::BaseNode* root = _tree.GetRoot();
    if (root == nullptr)
        return {};
    // The search works with squared distances, so a limit of 5 goes in as 25 and a squared result
    // of 9 is reported as 3. Largest means no limit and is passed on as it is, because squaring it
    // could overflow.
    double best = maxDistance == Tree::Largest ? Tree::Largest : maxDistance * maxDistance;
    Triangle const found = root->NearestTriangle(point, best);
    if (found.triangle == nullptr)
        return {};
    return NearestTriangleResult<Handle>(_tree.GetHandle(), std::sqrt(best), found, point);
}

void MStl3DTriangleTreeMutableManager::GetTrianglesInsideBBox(std::vector<Triangle>& out,
                                                              MMPoint3d<double> const& minCorner,
                                                              MMPoint3d<double> const& maxCorner)
{
    _UpdateTree();
    // Without a root, out keeps what it held.
    if (Tree::BaseNode* root = _tree.GetRoot())
        root->GetTrianglesInsideBBox(out, M3DBoundingBox<double>(minCorner.x, maxCorner.x, minCorner.y,
                                                                 maxCorner.y, minCorner.z, maxCorner.z));
}

ProjectPointResult<MStl3DTriangleTreeMutableManager::Handle> MStl3DTriangleTreeMutableManager::ProjectPoint(
    MMPoint3d<double> const& origin, MMPoint3d<double> const& direction)
{
    _UpdateTree();
    return _tree.ProjectPoint(origin, direction);
}

} // namespace MeshQueries
