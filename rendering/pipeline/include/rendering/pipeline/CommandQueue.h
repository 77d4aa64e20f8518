#pragma once

#include "rendering/pipeline/ImmediateCommandQueue.h"

#include <memory>
#include <vector>

namespace TrevSDK::Rendering
{

namespace Pipeline
{
/// The immediate queue over the context.
std::unique_ptr<ICommandQueue> CreateCommandQueue(std::shared_ptr<IGpuContext> const& context);
} // namespace Pipeline

/// Records every call and replays the calls in order at Process. Dynamic textures are made at once
/// (empty) and filled when the upload is replayed.
class CommandQueue final : public ICommandQueue
{
public:
    using Replay = ImmediateCommandQueue<detail_ImmediateCommandQueue::EmptyBase>;

    class ICommand
    {
    public:
        virtual ~ICommand() = default;
        virtual void Execute(Replay& queue) = 0;
    };

    explicit CommandQueue(std::shared_ptr<IGpuContext> const& context);
    ~CommandQueue() override;

    void Clear(ImageResourceId target, float red, float green, float blue, float alpha) override;
    void Clear(ImageResourceId colorTarget, ImageResourceId depthStencilTarget, float depth, std::uint8_t stencil) override;
    void Clear(ImageResourceId colorTarget, ImageResourceId depthStencilTarget, float depth) override;
    void Clear(ImageResourceId colorTarget, ImageResourceId depthStencilTarget, std::uint8_t stencil) override;
    void Copy(ImageResourceId source, ImageResourceId destination) override;
    ImageResourceId UpdateDynamicTexture(std::shared_ptr<IPixelRgbaSource2d> const& source) override;
    void StopUsingDynamicTexture(ImageResourceId texture) override;
    void SetConfiguration(GpuContextConfiguration const& configuration) override;
    void Draw(VertexBufferId buffer, unsigned firstVertex, unsigned vertexCount) override;
    void DrawIndexed(VertexBufferId buffer, IndexBufferId indices, unsigned firstIndex, unsigned indexCount) override;
    void DrawDynamic(std::shared_ptr<IVertexSource> const& source) override;
    void InsertDebugMarker(DebugInfoId id) override;
    void BeginDebugEvent(DebugInfoId id) override;
    void EndDebugEvent() override;
    void Process() override;

    /// Runs the recorded calls, in order, on `queue` (another context's), and keeps them.
    void ReplayOn(Replay& queue) const;
    /// True when a recorded call streams (dynamic vertices or a dynamic texture): it makes resources of
    /// this queue's context while it runs, so only this queue can run it.
    bool Streams() const { return _streams; }

private:
    template <typename F> void Record(F call);
    void ReleaseCommands() noexcept;

    Replay _immediate;
    std::vector<std::shared_ptr<ICommand>> _commands;
    bool _streams = false;
};

} // namespace TrevSDK::Rendering
