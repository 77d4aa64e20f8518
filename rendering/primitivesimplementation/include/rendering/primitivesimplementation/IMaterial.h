#pragma once

#include "common/shared/Color.h"
#include "rendering/pipeline/GpuContextConfiguration.h"
#include "rendering/pipeline/ICommandQueue.h"
#include "rendering/primitives/MaterialData.h"
#include "rendering/utilities/VertexDescription.h"

namespace TrevSDK::Rendering
{

/// How a mesh's surface is shaded: shader flags, its buffer and textures, and the culled faces.
class IMaterial
{
public:
    virtual ~IMaterial() = default;
    /// The vertex attributes a geometry must at least have to be drawn with this material.
    virtual VertexDescription GetMinimalVertexDescription() const = 0;
    /// The configuration extended by the material.
    virtual GpuContextConfiguration AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration) = 0;
};

/// An unlit material.
class IConstantMaterial : public IMaterial
{
public:
    virtual ConstantMaterialData const& GetFront() const = 0;
    virtual ConstantMaterialData const& GetBack() const = 0;
    virtual void SetFront(ConstantMaterialData const& data) = 0;
    virtual void SetBack(ConstantMaterialData const& data) = 0;
};

/// One directional light.
struct DirectionalLightData
{
    Common::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float direction[3] = {0.0f, 0.0f, -1.0f};
};

/// Something lit by up to four directional lights of its own.
class ILightable
{
public:
    virtual ~ILightable() = default;
    virtual unsigned GetNumberOfDirectionalLights() const = 0;
    virtual DirectionalLightData const* GetDirectionalLights() const = 0;
    /// Keeps the first four lights.
    virtual void SetDirectionalLights(DirectionalLightData const* lights, unsigned int count) = 0;
};

/// A lit (Phong) material.
class IPhongMaterial : public IMaterial, public ILightable
{
public:
    virtual PhongMaterialData const& GetFront() const = 0;
    virtual PhongMaterialData const& GetBack() const = 0;
    virtual void SetFront(PhongMaterialData const& data) = 0;
    virtual void SetBack(PhongMaterialData const& data) = 0;
};

} // namespace TrevSDK::Rendering
