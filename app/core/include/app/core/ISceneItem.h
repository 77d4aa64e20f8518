#pragma once

#include "app/core/SceneTypes.h"

#include <limits>
#include <memory>

struct RenderContext;

/// What a pick found: whether something was hit and where (world millimetres).
class IPickResult
{
public:
    virtual ~IPickResult() = default;
    virtual bool IsSuccess() const = 0;
    virtual Vector3 GetPoint() const = 0;
};

class Part;

/// A hit on a part (the selection asks picks for it).
class IPartPickResult : public IPickResult
{
public:
    virtual Part& GetPart() const = 0;
};

/// The ray of one pick.
class IPickingParameters
{
public:
    virtual ~IPickingParameters() = default;
    virtual Vector3 GetOrigin() const = 0;
    virtual Vector3 GetDirection() const = 0;
    virtual bool IsValid() const = 0;
    virtual double GetMaxDistance() const = 0;
};

/// A ray from an origin along a direction, without a distance limit.
class DefaultPickParams final : public IPickingParameters
{
public:
    DefaultPickParams(Vector3 const& direction, Vector3 const& origin) : _direction(direction), _origin(origin) {}
    Vector3 GetOrigin() const override { return _origin; }
    Vector3 GetDirection() const override { return _direction; }
    bool IsValid() const override { return true; }
    double GetMaxDistance() const override { return std::numeric_limits<double>::max(); }

private:
    Vector3 _direction;
    Vector3 _origin;
};

/// Anything the 3D scene draws: the platform, a part, a helper. The scene owns its items; `Render` runs on
/// the render thread and `Pick` on the UI thread, never both at once (the scene's item lock).
class ISceneItem
{
public:
    virtual ~ISceneItem() = default;
    /// Appends the item's renderables to the context's queue; render objects are made here, lazily.
    virtual void Render(RenderContext& context) = 0;
    /// The item's box in world millimetres (feeds the camera fits).
    virtual BoundingBox GetBoundingBox() const = 0;
    /// Intersects the ray with the item; never null (a miss is a result whose `IsSuccess` is false).
    virtual std::unique_ptr<IPickResult> Pick(IPickingParameters const& parameters) = 0;
};
