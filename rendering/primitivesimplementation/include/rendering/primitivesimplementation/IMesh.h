#pragma once

#include "math/mathcore/MBoundingBox.h"
#include "math/mathcore/MMPlaneEq.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "rendering/pipeline/IPipeline.h"
#include "rendering/primitivesimplementation/IGeometry.h"
#include "rendering/primitivesimplementation/IMaterial.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace TrevSDK::Rendering
{

/// Consecutive values given by a pointer and a count.
template <typename T> struct const_array_view
{
    T const* data = nullptr;
    std::size_t size = 0;

    bool empty() const { return size == 0; }
    T const& operator[](std::size_t i) const { return data[i]; }
};

/// Something placed in the world and seen by a camera.
class ITransformable
{
public:
    virtual ~ITransformable() = default;
    virtual MBoundingBox3D<float> GetBoundingBoxInWorld() const = 0;
    virtual MMTransformMatrix GetTransformationToWorld() const = 0;
    virtual void SetTransformationToWorld(MMTransformMatrix const& m) = 0;
    /// The camera and one projection per drawing kind (surfaces, lines, points); with fewer matrices the
    /// last one serves the remaining kinds.
    virtual void SetCameraTransformations(MMTransformMatrix const& view,
                                          const_array_view<MMTransformMatrix> projections) = 0;
};

/// Something cut by up to eight planes of its own.
class IClippable
{
public:
    virtual ~IClippable() = default;
    virtual unsigned GetNumberOfClipPlanes() const = 0;
    virtual MMPlaneEq<float> const* GetClipPlanes() const = 0;
    virtual void SetClipPlanes(MMPlaneEq<float> const* planes, unsigned long count) = 0;
};

/// How a mesh's geometry is drawn; other values draw as triangles.
enum class MeshType : std::uint32_t
{
    Triangles = 0,
    Wireframe = 1,
    Lines = 2,
    Points = 3,
};

/// One geometry drawn with one material under a world transformation.
class IMesh : public IRenderable, public ITransformable, public IClippable
{
public:
    virtual std::shared_ptr<IMaterial> GetMaterial() = 0;
    virtual void SetMaterial(std::shared_ptr<IMaterial> const& material) = 0;
    virtual std::shared_ptr<IGeometry> GetGeometry() = 0;
    virtual void SetGeometry(std::shared_ptr<IGeometry> const& geometry) = 0;
    virtual float GetTransparency() const = 0;
    /// 0 opaque to 1 invisible; a transparent mesh is drawn by depth peeling.
    virtual void SetTransparency(float transparency) = 0;
    virtual bool GetIsDepthReadingDisabled() const = 0;
    virtual void SetIsDepthReadingDisabled(bool disabled) = 0;
    virtual bool GetIsAlphaBlendingEnabled() const = 0;
    virtual void SetIsAlphaBlendingEnabled(bool enabled) = 0;
    virtual MeshType GetType() const = 0;
    virtual void SetType(MeshType type) = 0;
    virtual void SetDebugLabel(char const* label) = 0;
};

} // namespace TrevSDK::Rendering
