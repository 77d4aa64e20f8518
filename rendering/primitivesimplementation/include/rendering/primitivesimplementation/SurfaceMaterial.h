#pragma once

#include "rendering/pipeline/IShaderSourceManager.h"
#include "rendering/primitivesimplementation/IMaterial.h"
#include "rendering/utilities/DebugConfiguration.h"
#include "rendering/utilities/IGpu.h"

#include <array>
#include <memory>
#include <vector>

namespace TrevSDK::Rendering
{

/// A lit (Phong) material with up to four directional lights of its own. Its buffer is rebuilt at the
/// next draw after a change; it is made anew when its size changes.
class SurfaceMaterial : public IPhongMaterial
{
public:
    SurfaceMaterial(IShaderFlagRepository const& flags, std::shared_ptr<IResourceFactory> const& factory,
                    DebugConfiguration const& debug);
    ~SurfaceMaterial() override;
    SurfaceMaterial(SurfaceMaterial const&) = delete;
    SurfaceMaterial& operator=(SurfaceMaterial const&) = delete;

    VertexDescription GetMinimalVertexDescription() const override;
    GpuContextConfiguration AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration) override;
    PhongMaterialData const& GetFront() const override { return _faces[0]; }
    PhongMaterialData const& GetBack() const override { return _faces[1]; }
    void SetFront(PhongMaterialData const& data) override { SetSide(0, data); }
    void SetBack(PhongMaterialData const& data) override { SetSide(1, data); }
    unsigned GetNumberOfDirectionalLights() const override { return static_cast<unsigned>(_lights.size()); }
    DirectionalLightData const* GetDirectionalLights() const override { return _lights.data(); }
    void SetDirectionalLights(DirectionalLightData const* lights, unsigned int count) override;

    bool NeedsLights() const;
    std::uint64_t GetShaderFlags() const { return _shaderFlags; }
    /// 304 bytes without lights, else 32 more per stored light.
    unsigned GetConstantBufferSize(bool withLights) const;
    /// The first 304 bytes of the buffer: both faces and the shininess entry.
    std::array<float, 76> GetConstantBuffer() const;
    /// Rebuilds and uploads the buffer when something changed.
    void ValidateConstantBuffer();
    /// The specular normalization of an exponent: (4 + s)(2 + s) / ((2^(-s/2) + s) 8 pi), s at least 0.
    static float SpecularNormalization(float shininess);

private:
    void SetSide(int side, PhongMaterialData const& data);
    bool AreIdentical(DirectionalLightData const* lights) const;
    void UpdateShaderFlags();
    std::uint64_t CalculateShaderFlags() const;
    std::uint64_t Flag(char const* name) const;

    IShaderFlagRepository const& _flagRepository;
    std::shared_ptr<IResourceFactory> _factory;
    std::uint64_t _shaderFlags = 0;
    PhongMaterialData _faces[2];
    float _specularNormalization[2] = {1.0f, 1.0f};
    SamplerStateId _samplers[2];
    std::vector<DirectionalLightData> _lights;
    ConstantBufferId _constantBuffer;
    bool _constantBufferValid = false;
};

} // namespace TrevSDK::Rendering
