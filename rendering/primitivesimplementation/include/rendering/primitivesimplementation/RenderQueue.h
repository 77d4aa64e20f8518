#pragma once

#include "rendering/pipeline/ICommandQueue.h"
#include "rendering/pipeline/IGpuContext.h"
#include "rendering/pipeline/IShaderSourceManager.h"
#include "rendering/primitivesimplementation/IMesh.h"
#include "rendering/primitivesimplementation/IRenderQueue.h"
#include "rendering/utilities/DebugConfiguration.h"
#include "rendering/utilities/Size.h"

#include <array>
#include <memory>

namespace TrevSDK::Rendering
{

class CommandQueue;

/// A part of a target: [left, right) x [bottom, top) in its normalised device coordinates (-1 to 1).
struct TargetTile
{
    double left = -1, bottom = -1, right = 1, top = 1;
};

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
    /// Records what RenderTo would draw into `target` where it lies within `tile`: the clear and every
    /// layer, with only the transformables whose projected box meets the tile. The buffers are filled as
    /// RenderTo fills them, so that the recording, replayed anywhere, draws each pixel of the tile as
    /// RenderTo draws it. Null when the device cannot draw now.
    std::unique_ptr<CommandQueue> RecordTile(ImageResourceId target, Common::Color const& clearColor,
                                             TargetTile const& tile);
    void Clear() override;
    /// Bands that cut the target across (columns) or up (rows): `bounds` holds `count` + 1 rising
    /// coordinates from -1 to 1 (normalised device coordinates).
    struct Bands
    {
        bool across = false;
        std::vector<double> bounds;
    };
    /// `count` bands that hold about as many transformables each, by the centres of their projected boxes,
    /// along the axis where the fewest boxes fall into two bands.
    Bands BalancedBands(unsigned count) const;

    std::vector<LayerData> const& GetLayers() const { return _layers; }

private:
    LayerData& GetLayer(unsigned int index);
    void GiveContext(LayerData& layer, ViewContext const& context);
    void DestroyBuffers(LayerData& layer);
    void RebuildPipeline();
    bool PrepareTarget(ImageResourceId target);
    void Record(ICommandQueue& queue, ImageResourceId target, Common::Color const& clearColor, TargetTile const* tile);
    void ProcessLayer(LayerData& layer, ICommandQueue& queue, TargetTile const* tile);
    void MakeProjections(LayerData const& layer, MMTransformMatrix (&projections)[4]) const;
    void CullAndUpdateTransformables(LayerData& layer, TargetTile const* tile);
    void UpdateConstantBufferVs(LayerData& layer);
    void UpdateConstantBufferPs(LayerData& layer);
    void CollectCommands(LayerData& layer, ICommandQueue& queue);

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
