/*
 * Stands in for the GPU and the command stream so that pipeline tests can compare plain data.
 * Switches and limits that a test sets on the factory decide which creations succeed, and its
 * maps, counters and lists show afterwards what was asked for, what still lives and what was
 * released. The queue turns commands into strings in the order they arrive. A renderable writes
 * its configuration and a draw into the queue, then puts its own name into the string just
 * recorded. Handles carry made-up indices, which let a test match a recorded call to the resource
 * behind it.
 */
#pragma once

// A resource factory that keeps images as descriptions and records what is made and released, and a
// command queue that records every command with the configuration it was given.

#include "rendering/pipeline/ICommandQueue.h"
#include "rendering/pipeline/IPipeline.h"
#include "rendering/utilities/IGpu.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace TrevSDK::Rendering::Testing
{

// Refusal is signalled by a default-constructed id, never by an exception. Images, sampler states,
// constant buffers and debug infos draw their numbers from one counter, while vertex and index
// buffers have counters of their own.
class FakeFactory : public IResourceFactory
{
public:
    std::map<std::uint32_t, RenderTargetResourceDescription> images; ///< live images by index
    std::vector<RenderTargetResourceDescription> attempts;           ///< every render target asked for
    // Refused requests are listed too, since the entry is added before the format is checked.
    std::vector<TextureResourceDescription> textureAttempts;
    // Applies to textures and render targets alike, but not to images made through MakeImage.
    std::set<PixelFormats> refusedFormats;
    // The largest count still accepted: with 2 here, a request for 2 samples succeeds and one for
    // 3 is refused.
    std::uint32_t maximumSamples = 16;
    // Keeps one entry per destroy call, in order, so an image released twice appears twice.
    std::vector<std::uint32_t> destroyedImages;
    std::vector<SamplerStateDescription> samplerStates; ///< every one made
    int liveSamplerStates = 0;
    int liveDebugInfos = 0;
    std::vector<std::string> debugLabels;
    std::vector<Common::Color> debugColors;
    std::map<std::uint32_t, std::string> imageLabels; ///< by image index
    bool failVertexBuffers = false;
    int liveVertexBuffers = 0;
    std::uint32_t madeVertexBuffers = 0; ///< vertex buffer i is 500 + i
    // Only ever grows, so a released index is not handed out again and a new image cannot be
    // mistaken for an old one. The kinds of resource that share it leave gaps in each other's
    // numbering.
    std::uint32_t next = 0;

    unsigned maximumVertices = 65532;
    bool failMaps = false;
    std::map<std::uint32_t, std::vector<unsigned char>> vertexMemory; ///< live buffers by index
    std::vector<std::string> vertexCalls;                              ///< creates, maps, unmaps, destroys

    unsigned GetMaximumNumberOfVerticesPerBuffer() const override { return maximumVertices; }
    std::vector<bool> vertexBuffersDynamic; ///< the dynamic flag of every created buffer, in order
    VertexBufferId CreateVertexBuffer(unsigned count, VertexDescription const& d, bool dynamic) override
    {
        // A refused buffer leaves no trace: no call string, no dynamic flag, no live count and no
        // used-up index.
        if (failVertexBuffers)
            return {};
        // Grows in step with madeVertexBuffers, so entry i belongs to vertex buffer 500 + i.
        vertexBuffersDynamic.push_back(dynamic);
        ++liveVertexBuffers;
        std::uint32_t const index = 500 + madeVertexBuffers++;
        // The count is widened to size_t before the multiplication, so the byte count is not
        // computed in unsigned. Four vertices with a stride of 20 give 80 zeroed bytes.
        vertexMemory[index].assign(std::size_t{count} * GetStride(d), 0);
        vertexCalls.push_back("Create " + std::to_string(index) + " " + std::to_string(count));
        return VertexBufferId::Make(index, 0);
    }
    MappedVertexBuffer Map(VertexBufferId id) override
    {
        // Recorded before the outcome is known, so a failed map shows up in vertexCalls as well.
        vertexCalls.push_back("Map " + std::to_string(id.index));
        auto const found = vertexMemory.find(id.index);
        // An injected failure and a buffer that is not live look the same to the caller: a null
        // data pointer together with the id that was asked for.
        if (failMaps || found == vertexMemory.end())
            return {nullptr, id};
        // The pointer leads into the stored bytes themselves, so what a caller writes can be read
        // back from vertexMemory. It is valid until the buffer is destroyed; creating further
        // buffers does not move it, because map elements stay where they are.
        return {found->second.data(), id};
    }
    void Unmap(MappedVertexBuffer mapped) override { vertexCalls.push_back("Unmap " + std::to_string(mapped.id.index)); }
    void DestroyVertexBuffer(VertexBufferId id) override
    {
        vertexCalls.push_back("Destroy " + std::to_string(id.index));
        vertexMemory.erase(id.index);
        // Decremented whether or not the id was live, so releasing a buffer twice drives the count
        // below zero instead of going unnoticed.
        --liveVertexBuffers;
    }
    bool failIndexBuffers = false;
    std::uint32_t madeIndexBuffers = 0;                          ///< index buffer i is 900 + i
    std::map<std::uint32_t, std::vector<std::uint16_t>> indexMemory; ///< live index buffers by index
    IndexBufferId CreateIndexBuffer(std::uint16_t const* indices, unsigned count) override
    {
        if (failIndexBuffers)
            return {};
        std::uint32_t const index = 900 + madeIndexBuffers++;
        // Copies the indices, so the caller's array may go away after the call. The pointer must
        // cover count elements.
        indexMemory[index].assign(indices, indices + count);
        vertexCalls.push_back("CreateIndices " + std::to_string(index) + " " + std::to_string(count));
        return IndexBufferId::Make(index, 0);
    }
    void DestroyIndexBuffer(IndexBufferId id) override
    {
        vertexCalls.push_back("DestroyIndices " + std::to_string(id.index));
        indexMemory.erase(id.index);
    }

    TextureCapabilities GetTextureCapabilities() const override { return {}; }
    unsigned GetMaximumNumberOfSimultaneousRenderTargets() const override { return 4; }
    RenderTargetResourceDescription GetResourceDescription(ImageResourceId id) override
    {
        auto const found = images.find(id.GetIndex());
        // An index that was never made, or whose image has been destroyed, gives a default
        // description rather than an error.
        return found == images.end() ? RenderTargetResourceDescription{} : found->second;
    }
    ImageResourceId CreateTextureResource(TextureResourceDescription const& d) override
    {
        textureAttempts.push_back(d);
        if (refusedFormats.count(d.format) != 0)
            return {};
        // Textures are kept in the same map as render targets, described as having one sample. The
        // last argument is the kind stored in the id: 1 for a texture, 2 for a render target.
        return Add({d.size, d.format, 1}, 1);
    }
    ImageResourceId CreateRenderTargetResource(RenderTargetResourceDescription const& d) override
    {
        // Recorded before the refusal check, so the list shows the whole series of fallbacks a
        // caller went through and not just the one that worked.
        attempts.push_back(d);
        if (refusedFormats.count(d.format) != 0 || d.multiSampling > maximumSamples)
            return {};
        return Add(d, 2);
    }
    void DestroyImageResource(ImageResourceId id) override
    {
        destroyedImages.push_back(id.GetIndex());
        images.erase(id.GetIndex());
    }
    ImageDescription Lock(ImageResourceId) override { return {}; }
    void Unlock(ImageResourceId) override {}
    bool ExtractImageData(ImageResourceId, ImageDescription) override { return false; }
    /// Makes CreateSamplerState fail (the attempt is still recorded).
    bool failSamplerStates = false;
    SamplerStateId CreateSamplerState(SamplerStateDescription const& d) override
    {
        samplerStates.push_back(d);
        if (failSamplerStates)
            return {};
        // Counts successes only, whereas samplerStates also holds the failed attempts; the two
        // differ once failSamplerStates has been set.
        ++liveSamplerStates;
        return SamplerStateId::Make(900 + next++, 0);
    }
    void DestroySamplerState(SamplerStateId) override { --liveSamplerStates; }
    // A later label replaces an earlier one for the same image. The label must not be null,
    // because it is assigned to a std::string.
    void SetLabel(ImageResourceId image, char const* label) override { imageLabels[image.index] = label; }
    ConstantBufferId CreateConstantBuffer(unsigned) override { return ConstantBufferId::Make(next++, 0); }
    void DestroyConstantBuffer(ConstantBufferId) override {}
    void UpdateConstantBuffer(ConstantBufferId, void const*, unsigned) override {}
    DebugInfoId CreateDebugInfo(DebugInfo const& info) override
    {
        ++liveDebugInfos;
        debugLabels.push_back(info.label);
        debugColors.push_back(info.color);
        return DebugInfoId::Make(700 + next++, 0);
    }
    DebugInfo GetDebugInfo(DebugInfoId) override { return {}; }
    void DestroyDebugInfo(DebugInfoId) override { --liveDebugInfos; }

    /// A live image of that size, format and sample count, as an owner outside the pipeline makes one.
    ImageResourceId MakeImage(Size size, PixelFormats format, std::uint32_t samples = 1)
    {
        return Add({size, format, samples}, 2);
    }

private:
    ImageResourceId Add(RenderTargetResourceDescription const& d, std::uint32_t kind)
    {
        std::uint32_t const index = next++;
        images[index] = d;
        return ImageResourceId::Make(index, 0, kind);
    }
};

// Commands that take ids are written with the bare indices, so a test builds the expected text
// from the ids it holds. Some entries, such as ClearDepthStencil and Marker, carry no arguments,
// and Process and the dynamic texture methods leave no entry.
class RecordingQueue : public ICommandQueue
{
public:
    std::vector<std::string> calls;
    std::vector<GpuContextConfiguration> configurations; ///< one per SetConfiguration

    void Clear(ImageResourceId target, float r, float g, float b, float a) override
    {
        calls.push_back("ClearColor " + std::to_string(target.GetIndex()) + " " + Number(r) + " " + Number(g) + " " +
                        Number(b) + " " + Number(a));
    }
    void Clear(ImageResourceId, ImageResourceId, float, std::uint8_t) override { calls.push_back("ClearDepthStencil"); }
    void Clear(ImageResourceId colour, ImageResourceId depth, float value) override
    {
        calls.push_back("ClearDepth " + std::to_string(colour.GetIndex()) + " " + std::to_string(depth.GetIndex()) +
                        " " + Number(value));
    }
    void Clear(ImageResourceId, ImageResourceId, std::uint8_t) override { calls.push_back("ClearStencil"); }
    void Copy(ImageResourceId source, ImageResourceId destination) override
    {
        calls.push_back("Copy " + std::to_string(source.GetIndex()) + " " + std::to_string(destination.GetIndex()));
    }
    ImageResourceId UpdateDynamicTexture(std::shared_ptr<IPixelRgbaSource2d> const&) override { return {}; }
    void StopUsingDynamicTexture(ImageResourceId) override {}
    void SetConfiguration(GpuContextConfiguration const& configuration) override
    {
        calls.push_back("SetConfiguration");
        // Both lists grow together, so the n-th "SetConfiguration" in calls belongs to
        // configurations[n]. The configuration is copied, and later changes by the caller do not
        // reach it.
        configurations.push_back(configuration);
    }
    void Draw(VertexBufferId buffer, unsigned first, unsigned count) override
    {
        calls.push_back("Draw " + std::to_string(buffer.index) + " " + std::to_string(first) + " " +
                        std::to_string(count));
    }
    void DrawIndexed(VertexBufferId buffer, IndexBufferId indices, unsigned first, unsigned count) override
    {
        calls.push_back("DrawIndexed " + std::to_string(buffer.index) + " " + std::to_string(indices.index) + " " +
                        std::to_string(first) + " " + std::to_string(count));
    }
    void DrawDynamic(std::shared_ptr<IVertexSource> const&) override { calls.push_back("DrawDynamic"); }
    void InsertDebugMarker(DebugInfoId) override { calls.push_back("Marker"); }
    void BeginDebugEvent(DebugInfoId id) override { calls.push_back("Begin " + std::to_string(id.index)); }
    void EndDebugEvent() override { calls.push_back("End"); }
    void Process() override {}

    // Shortens the six decimals of std::to_string so that expected strings stay readable: 0.5 goes
    // from "0.500000" to "0.5", and 1 from "1.000000" through "1." to "1". For 10 the trimming
    // stops at the point, which protects the zero in front of it. Values that round to zero at six
    // decimals lose their digits and print as "0" or "-0".
    static std::string Number(float value)
    {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return text;
    }
};

/// A renderable that records, on its queue, its name and the configuration it was drawn with.
class NamedRenderable : public IRenderable
{
public:
    NamedRenderable(std::string name, char const* technique, std::uint32_t key = 0)
        : _name(std::move(name)), _technique(technique), _key(key)
    {
    }
    std::uint32_t GetSortingKey() const override { return _key; }
    void SetSortingKey(unsigned int key) override { _key = key; }
    StringId GetTechnique() const override { return _technique; }
    GpuContextConfiguration AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration) override
    {
        // The configuration goes in before the draw, so in calls each named draw follows the
        // configuration it used.
        queue.SetConfiguration(configuration);
        queue.DrawDynamic(nullptr);
        drawn.push_back(configuration);
        // Relies on RecordingQueue::DrawDynamic having just appended its entry, which makes back()
        // this draw. Nothing may be recorded between the two steps, or the name would overwrite
        // another call. With a different kind of queue the cast gives null and only drawn keeps a
        // record.
        if (auto* recording = dynamic_cast<RecordingQueue*>(&queue))
            recording->calls.back() = "DrawDynamic " + _name;
        // Handed back unchanged, so this renderable reports no state of its own to the caller.
        return configuration;
    }
    std::vector<GpuContextConfiguration> drawn;

private:
    std::string _name;
    StringId _technique;
    std::uint32_t _key;
};

} // namespace TrevSDK::Rendering::Testing
