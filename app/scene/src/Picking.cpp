/*
 * Finds the point and triangle where a world ray meets a part. _Pick locks the part's mesh, and
 * _PickStl carries the ray into the mesh's own coordinates, asks the triangle tree and carries the
 * hit back to world millimetres.
 */
#include "app/scene/Picking.h"

#include "app/core/Part.h"

#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/dataqueries/M3DTriangleTreeProperty.h"

namespace
{
using Handle = TrevMesh::StlBase::Handle::StlConstImpl<TrevMesh::StlBase::Handle::StlBasePolicy>;
using TreeProperty = MeshQueries::MeshQueriesForMStlCommonImp<Handle>::M3DTriangleTreeProperty;
} // namespace

PickResultStl _PickStl(MStlBase const& mesh, MMTransformMatrix const& partToWorld, Vector3 const& direction,
                       Vector3 const& origin)
{
    PickResultStl result;
    double const unitsPerMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    MMPoint3d<double> start(origin.x, origin.y, origin.z);
    MMPoint3d<double> along(direction.x, direction.y, direction.z);
    // The flag is false for a point and true for a direction, which must not be shifted. A
    // transform without an inverse counts as a miss.
    if (!partToWorld.InverseTransform(start, false) || !partToWorld.InverseTransform(along, true))
        return result;
    start *= unitsPerMm;
    auto const* tree = TreeProperty::GetInstance(Handle(&mesh));
    if (tree == nullptr)
        return result;
    MMPoint3d<double> hit;
    auto const triangle = tree->ProjectPoint(start, along, hit);
    if (triangle.triangle == nullptr)
        return result;
    // The way back reverses the order: first to millimetres, then through the transform, which
    // works in millimetres.
    hit *= 1.0 / unitsPerMm;
    partToWorld.Transform(hit, false);
    result.success = true;
    result.triangle = triangle.triangle;
    result.point = {hit.x, hit.y, hit.z};
    return result;
}

std::unique_ptr<IPickResult> _Pick(Part& part, Vector3 const& direction, Vector3 const& origin)
{
    std::unique_ptr<LockedResource<MStlBase>> lock = part.TryGetLockedStlBase();
    if (!lock || lock->Get() == nullptr)
        return std::make_unique<PickResultNoSucces>();
    PickResultStl const hit = _PickStl(**lock, part.GetTransformToWorld(), direction, origin);
    if (!hit.success)
        return std::make_unique<PickResultNoSucces>();
    // The result takes over the lock because its triangle belongs to the locked mesh.
    return std::make_unique<PickResultPart>(hit.point, hit.triangle, part, std::move(lock));
}
