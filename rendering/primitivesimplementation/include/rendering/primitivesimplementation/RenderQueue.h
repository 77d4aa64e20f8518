#pragma once

#include "rendering/pipeline/ICommandQueue.h"
#include "rendering/pipeline/IGpuContext.h"
#include "rendering/pipeline/IShaderSourceManager.h"
#include "rendering/primitivesimplementation/IMesh.h"
#include "rendering/primitivesimplementation/IRenderQueue.h"
#include "rendering/utilities/DebugConfiguration.h"
#include "rendering/utilities/Size.h"

#include <array>

namespace TrevSDK::Rendering
{

/// The render queue over the standard pipeline: per layer it culls the transformables against the
/// camera, gives the visible ones their matrices, fills the two "RenderQueue" buffers and lets the
/// pipeline draw the layer. The pipeline is rebuilt whenever the target changes.
class RenderQueue : public IRenderQueue
{
public:
    struct LayerData
    {
        std::uint32_t index = 0;
        ViewContext context;
        std::vector<std::shared_ptr<IRenderable>> renderables;
        std::vector<std::shared_ptr<IRenderable>> transformableRenderables;
        std::vector<ITransformable*> transformables;
        std::vector<IRenderable*> renderList;
        ConstantBufferId vertexConstantBuffer;
        ConstantBufferId pixelConstantBuffer;
    };

    RenderQueue(std::shared_ptr<IGpuContext> const& context, std::shared_ptr<IShaderFlagRepository> const& flags,
                DebugConfiguration const& debug);
    ~RenderQueue() override;
    RenderQueue(RenderQueue const&) = delete;
    RenderQueue& operator=(RenderQueue const&) = delete;

    bool Validate() override;
    void Append(std::shared_ptr<IRenderable> const& renderable, unsigned int layer) override;
    void Append(std::shared_ptr<IRenderable> const& renderable) override { Append(renderable, 0); }
    void SetContext(ViewContext const& context) override;
    void SetContext(ViewContext const& context, unsigned int layer) override;
    void RenderTo(ImageResourceId target, Common::Color const& clearColor) override;
    void Clear() override;

    std::vector<LayerData> const& GetLayers() const { return _layers; }

private:
    LayerData& GetLayer(unsigned int index);
    void GiveContext(LayerData& layer, ViewContext const& context);
    void DestroyBuffers(LayerData& layer);
    void RebuildPipeline();
    void ProcessLayer(LayerData& layer);
    void CullAndUpdateTransformables(LayerData& layer);
    void UpdateConstantBufferVs(LayerData& layer);
    void UpdateConstantBufferPs(LayerData& layer);
    void CollectCommands(LayerData& layer);

    std::shared_ptr<IGpuContext> _gpuContext;
    std::shared_ptr<IShaderFlagRepository> _shaderFlagRepository;
    std::unique_ptr<IPipeline> _pipeline;
    ViewContext _context;
    std::vector<LayerData> _layers;
    ImageResourceId _target;
    Size _targetSize;
    std::unique_ptr<ICommandQueue> _commandQueue;
    DebugConfiguration _debugConfiguration;
    std::array<std::uint64_t, 4> _lightFlags{};
    std::array<std::uint64_t, 8> _clipPlaneFlags{};
};

} // namespace TrevSDK::Rendering
