/*
 * Marks triangles that lie within a tolerance of other geometry. With two meshes, each is queried
 * triangle by triangle against a search tree built on the other, and both get marks. With one
 * mesh, the gaps between its own surfaces are measured by running the wall thickness operator on
 * the mesh turned inside out. Marks are only added here; none are cleared first.
 */
#include "triangles/dataqueries/MUserOperatorCollisionDetectorWithTolerance.h"

#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/dataqueries/CollisionWithToleranceQuery.h"
#include "triangles/dataqueries/M3DTriangleTree.h"
#include "triangles/dataqueries/MUserOperatorWallThickness.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using StlHandle = TrevMesh::StlBase::Handle::StlConstImpl<TrevMesh::StlBase::Handle::StlBasePolicy>;
using Triangle = TrevMesh::StlBase::Handle::Triangle;

void InvertAll(MStlBase* mesh)
{
    StlHandle const handle(mesh);
    for (auto it = handle.BeginTriangle(); it != handle.EndTriangle(); ++it)
        const_cast<MStlTriangle*>((*it).triangle)->Invert(0);
}

// Turns every triangle of a mesh round and back again when it goes out of scope, also on an exception.
class InvertedScope
{
public:
    explicit InvertedScope(MStlBase* mesh) : _mesh(mesh) { InvertAll(_mesh); }
    ~InvertedScope() { InvertAll(_mesh); }
    InvertedScope(InvertedScope const&) = delete;
    InvertedScope& operator=(InvertedScope const&) = delete;

private:
    // Not owned; the mesh must outlive the scope, since the destructor flips its triangles again.
    MStlBase* _mesh;
};
} // namespace

int MUserOperatorCollisionDetectorWithTolerance::Operate()
{
    if (_first == nullptr)
        return 1;
    // Without a marker set beforehand, the marks go to the mesh's own store.
    if (_firstMarker == nullptr)
        _firstMarker = &_first->GetMarkTriangles();
    if (_second != nullptr && _secondMarker == nullptr)
        _secondMarker = &_second->GetMarkTriangles();
    if (_second != nullptr)
        _Operate_2Parts();
    else
        _Operate_1Part();
    return 0;
}

void MUserOperatorCollisionDetectorWithTolerance::_MarkNear(MStlBase* treePart, MMTransformMatrix const& treeTransform,
                                                            MStlBase* queryPart, MMTransformMatrix const& queryTransform,
                                                            IStlMarkTriangles& marker) const
{
    StlHandle const treeHandle(treePart);
    MeshQueries::M3DTriangleTree<StlHandle> tree(treeHandle, 0);
    tree.BuildTree();
    StlHandle const queryHandle(queryPart);
    std::vector<Triangle> const triangles(queryHandle.BeginTriangle(), queryHandle.EndTriangle());
    if (triangles.empty() || tree.GetTree() == nullptr || tree.GetTree()->GetRoot() == nullptr)
        return;
    // Brings query coordinates into the tree's frame: out through queryTransform, then back
    // through the inverse of treeTransform. The tree can then stay in its own coordinates.
    MMTransformMatrix m = treeTransform;
    m.Invert();
    m.PostMultiply(queryTransform);
    double const tolerance = _params.tolerance;
    double const start = std::isinf(tolerance) ? std::numeric_limits<double>::infinity() : tolerance * tolerance;
    auto const* root = tree.GetTree()->GetRoot();
    for (Triangle const& t : triangles)
    {
        MeshQueries::CollisionWithToleranceQuery<StlHandle> query(queryHandle, t, treeHandle, tolerance, m);
        // The search lowers best as it finds nearer triangles, so each query triangle must start
        // again from the full squared tolerance; a bound left by a previous one would hide hits.
        double best = start;
        Triangle found = TrevMesh::StlBase::Handle::ConstantsInvalid<void>::INVALID_TRIANGLE;
        tree.GetTree()->_NearestObject(root, query, best, found);
        if (!(found == TrevMesh::StlBase::Handle::ConstantsInvalid<void>::INVALID_TRIANGLE))
            marker.MarkTriangle(*const_cast<MStlTriangle*>(t.triangle));
    }
}

void MUserOperatorCollisionDetectorWithTolerance::_Operate_2Parts()
{
    // Each part in turn is the query against a tree on the other; the stored state is not exchanged.
    _MarkNear(_second, _secondTransform, _first, _firstTransform, *_firstMarker);
    _MarkNear(_first, _firstTransform, _second, _secondTransform, *_secondMarker);
}

void MUserOperatorCollisionDetectorWithTolerance::_Operate_1Part()
{
    double const tolerance = _params.tolerance;
    MDataMask<MStlTriangle, float> values(_first->GetMasks(), static_cast<float>(tolerance + 1.0));
    {
        // The operator looks for a wall against the normal, through the material. Flipped normals
        // make it look outwards, so it finds the gap to a facing surface instead.
        InvertedScope const inverted(_first);
        MUserOperatorWallThickness wall;
        MUserOperatorWallThickness::MParams p;
        // Results are clamped to this range. With tolerance 0.5, a gap of 0.3 reads 0.5 and is
        // marked, while a triangle facing nothing reads 1.5 and is not.
        p.minimumThickness = tolerance;
        p.maximumThickness = tolerance + 1.0;
        wall.SetParams(p);
        wall.SetModel(_first);
        wall.SetOutputMask(values);
        wall.Operate();
        // Marking is done on the inverted mesh, as the measurement; marks do not depend on orientation.
        StlHandle const handle(_first);
        for (auto it = handle.BeginTriangle(); it != handle.EndTriangle(); ++it)
            if (static_cast<double>(values.GetInfo(*(*it).triangle)) <= tolerance + 1.1920928955078125e-7)
                _firstMarker->MarkTriangle(*const_cast<MStlTriangle*>((*it).triangle));
    }
}
