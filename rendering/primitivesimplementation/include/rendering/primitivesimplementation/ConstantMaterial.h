#pragma once

#include "rendering/pipeline/IShaderSourceManager.h"
#include "rendering/primitivesimplementation/IMaterial.h"
#include "rendering/utilities/DebugConfiguration.h"
#include "rendering/utilities/IGpu.h"

#include <memory>

namespace TrevSDK::Rendering
{

/// An unlit material: per face a constant colour, a texture and vertex colours, each switched on by a
/// colour other than (0, 0, 0, 0). A new one shows a white front face and culls back faces.
class ConstantMaterial : public IConstantMaterial
{
public:
    ConstantMaterial(std::shared_ptr<IResourceFactory> const& factory, IShaderFlagRepository const& flags,
                     DebugConfiguration const& debug);
    ~ConstantMaterial() override;
    ConstantMaterial(ConstantMaterial const&) = delete;
    ConstantMaterial& operator=(ConstantMaterial const&) = delete;

    VertexDescription GetMinimalVertexDescription() const override;
    GpuContextConfiguration AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration) override;
    ConstantMaterialData const& GetFront() const override { return _faces[0]; }
    ConstantMaterialData const& GetBack() const override { return _faces[1]; }
    void SetFront(ConstantMaterialData const& data) override { SetSide(0, data); }
    void SetBack(ConstantMaterialData const& data) override { SetSide(1, data); }

    /// Recomputes the flags, makes missing sampler states and uploads the buffer.
    void Update();
    std::uint64_t GetShaderFlags() const { return _shaderFlags; }

private:
    void SetSide(int side, ConstantMaterialData const& data);
    std::uint64_t Flag(char const* name) const;

    std::shared_ptr<IResourceFactory> _factory;
    IShaderFlagRepository const& _flagRepository;
    std::uint64_t _shaderFlags = 0;
    ConstantMaterialData _faces[2];
    SamplerStateId _samplers[2];
    ConstantBufferId _constantBuffer;
    bool _updated = false;
};

} // namespace TrevSDK::Rendering
