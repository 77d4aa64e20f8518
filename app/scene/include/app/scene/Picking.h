#pragma once

#include "app/core/ISceneItem.h"
#include "app/core/LockedResource.h"

#include "math/mathcore/MMTransformMatrix.h"

#include <memory>

class MStlBase;
class MStlTriangle;
class Part;

/// No hit.
class PickResultNoSucces final : public IPickResult
{
public:
    bool IsSuccess() const override { return false; }
    Vector3 GetPoint() const override { return {}; }
};

/// A hit that carries only its point.
class PickResultSimple final : public IPickResult
{
public:
    explicit PickResultSimple(Vector3 const& point) : _point(point) {}
    bool IsSuccess() const override { return true; }
    Vector3 GetPoint() const override { return _point; }

private:
    Vector3 _point;
};

/// A hit on a part. It holds the part's mesh lock until it is destroyed, so that the triangle stays valid:
/// destroy it promptly.
class PickResultPart final : public IPartPickResult
{
public:
    PickResultPart(Vector3 const& point, MStlTriangle const* triangle, Part& part,
                   std::unique_ptr<LockedResource<MStlBase>> lock)
        : _point(point), _triangle(triangle), _part(part), _lock(std::move(lock))
    {
    }
    bool IsSuccess() const override { return true; }
    Vector3 GetPoint() const override { return _point; }
    MStlTriangle const* GetTriangle() const { return _triangle; }
    Part& GetPart() const override { return _part; }
    /// The hit part's mesh, locked while this result lives.
    MStlBase* GetMesh() const { return _lock ? _lock->Get() : nullptr; }

private:
    Vector3 _point;
    MStlTriangle const* _triangle;
    Part& _part;
    std::unique_ptr<LockedResource<MStlBase>> _lock;
};

/// What a ray meets on one mesh.
struct PickResultStl
{
    bool success = false;
    MStlTriangle const* triangle = nullptr;
    Vector3 point; ///< world millimetres
};

/// The hit of the ray (world millimetres) on `mesh` placed by `partToWorld` nearest to the origin, on
/// either side of it.
PickResultStl _PickStl(MStlBase const& mesh, MMTransformMatrix const& partToWorld, Vector3 const& direction,
                       Vector3 const& origin);

/// The ray against a part; a part without a mesh or whose mesh is busy is not hit (never waits).
std::unique_ptr<IPickResult> _Pick(Part& part, Vector3 const& direction, Vector3 const& origin);
