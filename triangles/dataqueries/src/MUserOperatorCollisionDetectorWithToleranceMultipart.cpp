/*
 * Finds which pairs of placed parts come within a tolerance of each other. Parts are sorted by
 * triangle count; the largest builds a search tree, is tested against the smaller ones left and is
 * dropped, until one part remains. Each pair is thus tested once and is listed with the tree's
 * part first. Standard and compact meshes can be mixed, as overloads and templates hide how each
 * names its triangles.
 */
#include "triangles/dataqueries/MUserOperatorCollisionDetectorWithToleranceMultipart.h"

#include "triangles/dataqueries/CollisionWithToleranceQuery.h"
#include "triangles/dataqueries/M3DTriangleTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using StlHandle = TrevMesh::StlBase::Handle::StlConstImpl<TrevMesh::StlBase::Handle::StlBasePolicy>;
using CompactHandle = TrevMesh::StlCompact::Handle::MeshConst<TrevMesh::StlCompact::Handle::FeaturesCheckerAssert>;

std::vector<TrevMesh::StlBase::Handle::Triangle> TrianglesOf(StlHandle const& h)
{
    return {h.BeginTriangle(), h.EndTriangle()};
}
std::vector<unsigned long> TrianglesOf(CompactHandle const& h)
{
    std::vector<unsigned long> v(h.GetNumberOfTriangles());
    for (unsigned long i = 0; i < v.size(); ++i)
        v[i] = i;
    return v;
}
// The invalid value must be of the tree's triangle type, not the other part's, because the search
// reports the tree triangle it found.
TrevMesh::StlBase::Handle::Triangle Invalid(StlHandle const&)
{
    return TrevMesh::StlBase::Handle::ConstantsInvalid<void>::INVALID_TRIANGLE;
}
unsigned long Invalid(CompactHandle const&) { return CompactHandle::INVALID_TRIANGLE; }

// Whether any triangle of `other` (mapped by m) comes within the tolerance of the tree.
template <class TreeHandle, class Tree, class OtherHandle>
bool DoCollide(Tree const& tree, TreeHandle const& treeHandle, OtherHandle const& other,
               MMTransformMatrix const& m, double tolerance)
{
    // An empty part collides with nothing, even at infinite tolerance. Only a yes or no is needed,
    // so the loop ends at the first triangle with a hit, and the pair's smallest distance is not
    // worked out.
    auto const triangles = TrianglesOf(other);
    if (triangles.empty() || tree.GetRoot() == nullptr)
        return false;
    double const start = std::isinf(tolerance) ? std::numeric_limits<double>::infinity() : tolerance * tolerance;
    for (auto const& t : triangles)
    {
        MeshQueries::CollisionWithToleranceQuery<TreeHandle> query(other, t, treeHandle, tolerance, m);
        double best = start;
        auto found = Invalid(treeHandle);
        tree._NearestObject(tree.GetRoot(), query, best, found);
        if (!(found == Invalid(treeHandle)))
            return true;
    }
    return false;
}

unsigned long CountOf(MUserOperatorCollisionDetectorWithToleranceMultipart::Part const& p)
{
    if (auto const* s = std::get_if<MStlBase const*>(&p.mesh))
        return (*s)->GetMainFeature()->GetNumTriangles();
    return std::get<MStlCompact const*>(p.mesh)->GetNumTriangles();
}
} // namespace

unsigned long MUserOperatorCollisionDetectorWithToleranceMultipart::AddPart(MStlBase const* mesh,
                                                                           MMTransformMatrix transform)
{
    // The pointer is stored, not the mesh, so the mesh must stay alive until Operate has run. The
    // index returned is the one that the collision pairs use.
    _parts.push_back(Part{mesh, std::move(transform)});
    return _parts.size() - 1;
}

unsigned long MUserOperatorCollisionDetectorWithToleranceMultipart::AddPart(MStlCompact const* mesh,
                                                                           MMTransformMatrix transform)
{
    _parts.push_back(Part{mesh, std::move(transform)});
    return _parts.size() - 1;
}

int MUserOperatorCollisionDetectorWithToleranceMultipart::Operate()
{
    if (_parts.empty())
        return 1;
    _collisions.clear();
    std::vector<std::pair<unsigned long, unsigned long>> order;
    for (unsigned long i = 0; i < _parts.size(); ++i)
        order.emplace_back(CountOf(_parts[i]), i);
    // Ties in count are settled by index, which makes the result order repeatable. Counts of 5, 9
    // and 5 sort to parts 0, 2, 1: part 1 is tested against 0 and 2, then part 2 against 0.
    std::sort(order.begin(), order.end());
    std::vector<unsigned long> indices;
    for (auto const& o : order)
        indices.push_back(o.second);

    // Reads indices by reference after p has been popped, so p never meets itself or a part that
    // already had its turn as the tree.
    auto runAgainst = [&](auto const& treeHandle, auto const& tree, unsigned long p) {
        for (unsigned long q : indices)
        {
            // Maps q into the coordinates of p, in which the tree was built.
            MMTransformMatrix m = _parts[p].transform;
            m.Invert();
            m.PostMultiply(_parts[q].transform);
            bool hit;
            if (auto const* s = std::get_if<MStlBase const*>(&_parts[q].mesh))
                hit = DoCollide(tree, treeHandle, StlHandle(*s), m, _params.tolerance);
            else
                hit = DoCollide(tree, treeHandle, CompactHandle(std::get<MStlCompact const*>(_parts[q].mesh)), m,
                                _params.tolerance);
            if (hit)
                _collisions.emplace_back(p, q);
        }
    };
    MeshQueries::TreeParams params;
    params.precalculateBoxes = true;
    params.leafCapacity = 10;
    while (indices.size() >= 2)
    {
        unsigned long const p = indices.back();
        indices.pop_back();
        if (auto const* s = std::get_if<MStlBase const*>(&_parts[p].mesh))
        {
            StlHandle handle(*s);
            MeshQueries::M3DTriangleTree<StlHandle> tree(handle, 0);
            tree.BuildTree();
            runAgainst(handle, *tree.GetTree(), p);
        }
        else
        {
            CompactHandle handle(std::get<MStlCompact const*>(_parts[p].mesh));
            auto const ids = TrianglesOf(handle);
            MeshQueries::M3DObjectTree<unsigned long> tree(
                ids.begin(), ids.end(), MeshQueries::WrapperTreeUtilities::BBoxCalculator<CompactHandle>(handle),
                params);
            runAgainst(handle, tree, p);
        }
    }
    return 0;
}
