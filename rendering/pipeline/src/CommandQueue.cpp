/*
 * Provides two command queues: one passes each call straight to the immediate queue it derives
 * from, the other stores calls as closures and runs them later. Recorded commands keep their call
 * order and run either on a queue the caller supplies, which leaves the list intact, or on the
 * internal immediate queue in Process, which then empties it. The calls that stream data, namely
 * dynamic textures and dynamic vertices, also raise a flag that stays set until the list is
 * released.
 */
#include "rendering/pipeline/CommandQueue.h"

namespace TrevSDK::Rendering
{
namespace
{

// The immediate queue as ICommandQueue.
class VirtualImmediateQueue final : public ImmediateCommandQueue<ICommandQueue>
{
public:
    using ImmediateCommandQueue<ICommandQueue>::ImmediateCommandQueue;
    // The Base:: qualifier in these overrides binds the call statically; without it, an override
    // would call itself without end.
    void Clear(ImageResourceId t, float r, float g, float b, float a) override { Base::Clear(t, r, g, b, a); }
    void Clear(ImageResourceId c, ImageResourceId ds, float depth, std::uint8_t stencil) override
    {
        Base::Clear(c, ds, depth, stencil);
    }
    void Clear(ImageResourceId c, ImageResourceId ds, float depth) override { Base::Clear(c, ds, depth); }
    void Clear(ImageResourceId c, ImageResourceId ds, std::uint8_t stencil) override { Base::Clear(c, ds, stencil); }
    void Copy(ImageResourceId s, ImageResourceId d) override { Base::Copy(s, d); }
    ImageResourceId UpdateDynamicTexture(std::shared_ptr<IPixelRgbaSource2d> const& s) override
    {
        return Base::UpdateDynamicTexture(s);
    }
    void StopUsingDynamicTexture(ImageResourceId t) override { Base::StopUsingDynamicTexture(t); }
    void SetConfiguration(GpuContextConfiguration const& c) override { Base::SetConfiguration(c); }
    void Draw(VertexBufferId b, unsigned f, unsigned n) override { Base::Draw(b, f, n); }
    void DrawIndexed(VertexBufferId b, IndexBufferId i, unsigned f, unsigned n) override { Base::DrawIndexed(b, i, f, n); }
    void DrawDynamic(std::shared_ptr<IVertexSource> const& s) override { Base::DrawDynamic(s); }
    void InsertDebugMarker(DebugInfoId id) override { Base::InsertDebugMarker(id); }
    void BeginDebugEvent(DebugInfoId id) override { Base::BeginDebugEvent(id); }
    void EndDebugEvent() override { Base::EndDebugEvent(); }
    void Process() override { Base::Process(); }

private:
    using Base = ImmediateCommandQueue<ICommandQueue>;
};

// Wraps one closure behind the virtual Execute, so that lambdas of different types fit in the same
// list.
template <typename F> class Command final : public CommandQueue::ICommand
{
public:
    explicit Command(F call) : _call(std::move(call)) {}
    void Execute(CommandQueue::Replay& queue) override { _call(queue); }

private:
    F _call;
};

} // namespace

std::unique_ptr<ICommandQueue> Pipeline::CreateCommandQueue(std::shared_ptr<IGpuContext> const& context)
{
    return std::make_unique<VirtualImmediateQueue>(context);
}

CommandQueue::CommandQueue(std::shared_ptr<IGpuContext> const& context) : _immediate(context) {}

CommandQueue::~CommandQueue() { ReleaseCommands(); }

// Takes a closure that must own what it needs, since it runs after the recording call has
// returned. Ids and numbers are therefore captured by value and sources as shared pointers.
template <typename F> void CommandQueue::Record(F call)
{
    _commands.push_back(std::make_shared<Command<F>>(std::move(call)));
}

void CommandQueue::ReleaseCommands() noexcept
{
    // Pops from the back, so the list lets go of the newest command first and of the sources it
    // captured with it.
    while (!_commands.empty())
        _commands.pop_back();
    _streams = false;
}

void CommandQueue::ReplayOn(Replay& queue) const
{
    // Runs oldest first and removes nothing, so the same recording can be replayed again until it
    // is released.
    for (std::shared_ptr<ICommand> const& command : _commands)
        command->Execute(queue);
}

void CommandQueue::Clear(ImageResourceId t, float r, float g, float b, float a)
{
    Record([=](Replay& q) { q.Clear(t, r, g, b, a); });
}

void CommandQueue::Clear(ImageResourceId c, ImageResourceId ds, float depth, std::uint8_t stencil)
{
    Record([=](Replay& q) { q.Clear(c, ds, depth, stencil); });
}

void CommandQueue::Clear(ImageResourceId c, ImageResourceId ds, float depth)
{
    Record([=](Replay& q) { q.Clear(c, ds, depth); });
}

void CommandQueue::Clear(ImageResourceId c, ImageResourceId ds, std::uint8_t stencil)
{
    Record([=](Replay& q) { q.Clear(c, ds, stencil); });
}

void CommandQueue::Copy(ImageResourceId s, ImageResourceId d)
{
    Record([=](Replay& q) { q.Copy(s, d); });
}

ImageResourceId CommandQueue::UpdateDynamicTexture(std::shared_ptr<IPixelRgbaSource2d> const& source)
{
    _streams = true;
    // The texture is created now because the caller needs its id for later commands, while the
    // upload is only recorded. The source is dereferenced here, so it must not be null. The upload
    // uses the context of the replaying queue, where this id must be valid too.
    ImageResourceId const texture = _immediate.CreateDynamicTexture(*source);
    Record([texture, source](Replay& q) { UpdateTextureFromSource(q.GetContext(), texture, *source); });
    return texture;
}

void CommandQueue::StopUsingDynamicTexture(ImageResourceId t)
{
    _streams = true;
    Record([=](Replay& q) { q.StopUsingDynamicTexture(t); });
}

void CommandQueue::SetConfiguration(GpuContextConfiguration const& configuration)
{
    // Captures a copy, so the caller may change its configuration afterwards, for example between
    // two draws, without altering what was recorded.
    Record([configuration](Replay& q) { q.SetConfiguration(configuration); });
}

void CommandQueue::Draw(VertexBufferId b, unsigned f, unsigned n)
{
    Record([=](Replay& q) { q.Draw(b, f, n); });
}

void CommandQueue::DrawIndexed(VertexBufferId b, IndexBufferId i, unsigned f, unsigned n)
{
    Record([=](Replay& q) { q.DrawIndexed(b, i, f, n); });
}

void CommandQueue::DrawDynamic(std::shared_ptr<IVertexSource> const& source)
{
    _streams = true;
    Record([source](Replay& q) { q.DrawDynamic(source); });
}

void CommandQueue::InsertDebugMarker(DebugInfoId id)
{
    Record([=](Replay& q) { q.InsertDebugMarker(id); });
}

void CommandQueue::BeginDebugEvent(DebugInfoId id)
{
    Record([=](Replay& q) { q.BeginDebugEvent(id); });
}

void CommandQueue::EndDebugEvent()
{
    Record([](Replay& q) { q.EndDebugEvent(); });
}

void CommandQueue::Process()
{
    for (std::shared_ptr<ICommand> const& command : _commands)
        command->Execute(_immediate);
    // The immediate queue finishes before the commands are released, so captured sources live
    // through its Process. A second call with nothing newly recorded replays no commands.
    _immediate.Process();
    ReleaseCommands();
}

} // namespace TrevSDK::Rendering
