/*
 * Lets geometry and image code run without a GPU and keeps what it did for inspection. Objects
 * that can change their source count the calls made on them, and static ones copy the source's
 * content when they are created. Vertices are read in a fixed order in both cases:
 * PrepareForExtraction, ExtractVertices until it returns zero, then CleanUpAfterExtraction.
 * FakeRenderer hands out these objects and holds on to the recording ones, so a test can look at
 * them after the code under test has used them.
 */
#pragma once
// A renderer that records what the geometries ask of it instead of drawing.

#include "rendering/primitivesimplementation/IRenderer.h"

#include <memory>
#include <vector>

namespace TrevTrianglesRenderingTest
{

/// An inner geometry that counts its calls; AddCommands drains the source once per call.
class RecordingGeometry : public TrevSDK::Rendering::IVertexSourceGeometry
{
public:
    MBoundingBox3D<float> GetBoundingBox() const override
    {
        // Without a source the result is a default box, so asking before SetSource is allowed.
        return source ? source->GetBoundingBox() : MBoundingBox3D<float>{};
    }
    TrevSDK::Rendering::VertexDescription GetVertexDescription() const override
    {
        return source ? source->GetVertexDescription() : TrevSDK::Rendering::VertexDescription{};
    }
    TrevSDK::Rendering::GpuContextConfiguration AddCommands(
        TrevSDK::Rendering::ICommandQueue&, TrevSDK::Rendering::GpuContextConfiguration const& configuration) override
    {
        // Counted before the source is looked at, so a draw without a source counts too.
        ++draws;
        // Starts from zero each time: the number describes the latest draw, not the sum of all
        // draws.
        lastDrawnVertices = 0;
        if (source)
        {
            // Room for 65532 vertices of up to 16 floats, that is 64 bytes each. A vertex format
            // with a larger stride would write past the end.
            std::vector<float> buffer(65532 * 16);
            source->PrepareForExtraction();
            // Each call overwrites the buffer, as nothing but the number of vertices is kept. A
            // source of 70000 single vertices could come as 65532 and 4468, then zero to end the
            // loop.
            while (auto n = source->ExtractVertices(buffer.data(), 65532))
                lastDrawnVertices += n;
            source->CleanUpAfterExtraction();
        }
        auto result = configuration;
        // The caller gets its configuration back with the vertex layout replaced by the source's,
        // or by a default one if there is no source.
        result.vertexDescription = GetVertexDescription();
        return result;
    }
    bool IsStreaming() const override { return streaming; }
    void SetStreaming(bool on) override
    {
        streaming = on;
        // Counts calls, not changes: setting the same value twice adds two.
        ++streamingCalls;
    }
    std::shared_ptr<TrevSDK::Rendering::IVertexSource> GetSource() override { return source; }
    void SetSource(std::shared_ptr<TrevSDK::Rendering::IVertexSource> const& s) override
    {
        // Accepts null, which takes the source away. Nothing is extracted until the next
        // AddCommands.
        source = s;
        ++sourcesSet;
    }
    // Needs no other effect, because AddCommands reads the source afresh on every draw.
    void Invalidate() override { ++invalidations; }

    std::shared_ptr<TrevSDK::Rendering::IVertexSource> source;
    bool streaming = false;
    // Public and never reset by the class, so a test that looks at one step should compare with
    // the value before it.
    int sourcesSet = 0, invalidations = 0, streamingCalls = 0, draws = 0;
    std::uint64_t lastDrawnVertices = 0;
};

/// What a static geometry copied from its source.
class CopiedGeometry : public TrevSDK::Rendering::IGeometry
{
public:
    MBoundingBox3D<float> GetBoundingBox() const override { return box; }
    TrevSDK::Rendering::VertexDescription GetVertexDescription() const override { return description; }
    TrevSDK::Rendering::GpuContextConfiguration AddCommands(
        TrevSDK::Rendering::ICommandQueue&, TrevSDK::Rendering::GpuContextConfiguration const& configuration) override
    {
        // Leaves the configuration as it came, without entering its own vertex layout as
        // RecordingGeometry does.
        return configuration;
    }

    MBoundingBox3D<float> box;
    TrevSDK::Rendering::VertexDescription description;
    // The vertices one after another, each taking its stride divided by four in floats. With a
    // stride of 12 bytes, vertex 2 starts at index 6.
    std::vector<float> floats;
    std::uint64_t vertices = 0;
};

/// An inner image that counts its calls and keeps the source it was given.
class RecordingImage : public TrevSDK::Rendering::IPixelSourceImage2d
{
public:
    TrevSDK::Rendering::ShaderStageMapping AddCommands(TrevSDK::Rendering::ICommandQueue&,
                                                       TrevSDK::Rendering::ShaderStageMapping const& mapping,
                                                       TrevSDK::Rendering::StringId samplerName,
                                                       TrevSDK::Rendering::SamplerStateId) override
    {
        ++bindings;
        // Holds the name from the latest call; earlier names are overwritten, while the bindings
        // counter keeps the total.
        lastSampler = samplerName;
        return mapping;
    }
    void Invalidate() override { ++invalidations; }
    void SetSource(std::shared_ptr<TrevSDK::Rendering::IPixelRgbaSource2d> const& s) override
    {
        // The pixels are not read here or in AddCommands, so a test has to ask the source itself
        // for them.
        source = s;
        ++sourcesSet;
    }
    std::shared_ptr<TrevSDK::Rendering::IPixelRgbaSource2d> GetSource() override { return source; }
    bool IsStreaming() const override { return streaming; }
    void SetStreaming(bool on) override { streaming = on; }

    std::shared_ptr<TrevSDK::Rendering::IPixelRgbaSource2d> source;
    TrevSDK::Rendering::StringId lastSampler;
    bool streaming = false;
    int sourcesSet = 0, invalidations = 0, bindings = 0;
};

/// What a static image copied from its source, row by row.
class CopiedImage : public TrevSDK::Rendering::IImage2d
{
public:
    TrevSDK::Rendering::ShaderStageMapping AddCommands(TrevSDK::Rendering::ICommandQueue&,
                                                       TrevSDK::Rendering::ShaderStageMapping const& mapping,
                                                       TrevSDK::Rendering::StringId,
                                                       TrevSDK::Rendering::SamplerStateId) override
    {
        return mapping;
    }

    TrevSDK::Rendering::Size size;
    // Rows follow each other without padding: the pixel at column x of row y is at y * width + x.
    std::vector<TrevSDK::Rendering::PixelRGBA> pixels;
};

// Hands out recording and copying objects for geometries and plain images. Render targets, queues,
// meshes, materials and wide lines come back as null, so code that uses one of those cannot be
// tested with this class.
class FakeRenderer : public TrevSDK::Rendering::IRenderer
{
public:
    std::shared_ptr<TrevSDK::Rendering::IOffscreenRenderTarget> CreateOffscreenRenderTarget(
        TrevSDK::Rendering::Size const&, TrevSDK::Rendering::AntiAliasing) override
    {
        return nullptr;
    }
    std::shared_ptr<TrevSDK::Rendering::IRenderQueue> CreateRenderQueue() override { return nullptr; }
    std::shared_ptr<TrevSDK::Rendering::IVertexSourceGeometry> CreateGeometry() override
    {
        // The list and the caller share one object, so what the caller does to it shows in the
        // list. The newest object is at the back.
        geometries.push_back(std::make_shared<RecordingGeometry>());
        return geometries.back();
    }
    std::shared_ptr<TrevSDK::Rendering::IGeometry> CreateStaticGeometry(TrevSDK::Rendering::IVertexSource& source) override
    {
        auto copy = std::make_shared<CopiedGeometry>();
        // Box and layout are taken now because the source is a plain reference that the copy does
        // not keep; it may be gone once this function returns.
        copy->box = source.GetBoundingBox();
        copy->description = source.GetVertexDescription();
        // The stride is in bytes and a float has four. A stride that is no multiple of four would
        // be rounded down and make the buffer too small.
        auto const floatsPerVertex = static_cast<unsigned>(TrevSDK::Rendering::GetStride(copy->description) / 4u);
        std::vector<float> buffer(65532u * floatsPerVertex);
        source.PrepareForExtraction();
        while (auto n = source.ExtractVertices(buffer.data(), 65532))
        {
            copy->vertices += n;
            // Takes just the part filled by this call, since the rest may still hold vertices of
            // an earlier one. Ten vertices of three floats append 30 of the buffer's 196596
            // floats.
            copy->floats.insert(copy->floats.end(), buffer.begin(), buffer.begin() + static_cast<long>(n * floatsPerVertex));
        }
        source.CleanUpAfterExtraction();
        return copy;
    }
    /// The vertices as CreateStaticGeometry copies them; counted in `indexedStaticGeometries`.
    std::shared_ptr<TrevSDK::Rendering::IGeometry> CreateIndexedStaticGeometry(
        TrevSDK::Rendering::IVertexSource& source) override
    {
        ++indexedStaticGeometries;
        // Repeated vertices are kept, so a test sees every corner in the order of the source and
        // needs the counter to tell that the indexed path was chosen.
        return CreateStaticGeometry(source);
    }
    int indexedStaticGeometries = 0;
    std::shared_ptr<TrevSDK::Rendering::IWideLineGeometry> CreateWideLineGeometry() override { return nullptr; }
    std::shared_ptr<TrevSDK::Rendering::IGeometry> CreateStaticWideLineGeometry(TrevSDK::Rendering::IVertexSource&, float,
                                                                                bool) override
    {
        return nullptr;
    }
    std::shared_ptr<TrevSDK::Rendering::IPixelSourceImage2d> CreateImage2d() override
    {
        images.push_back(std::make_shared<RecordingImage>());
        return images.back();
    }
    std::shared_ptr<TrevSDK::Rendering::IImage2d> CreateStaticImage2d(TrevSDK::Rendering::IPixelRgbaSource2d& source) override
    {
        auto copy = std::make_shared<CopiedImage>();
        copy->size = source.GetSize();
        // The cast comes before the multiplication, so the product is formed in size_t.
        copy->pixels.resize(std::size_t(copy->size.width) * copy->size.height);
        // ExtractLine writes one full row straight into its place. In an image 2 wide and 3 high,
        // row 2 starts at pixel 4. An image without rows skips the loop.
        for (unsigned long row = 0; row < copy->size.height; ++row)
            source.ExtractLine(row, copy->pixels.data() + row * copy->size.width);
        return copy;
    }
    std::shared_ptr<TrevSDK::Rendering::IMesh> CreateMesh() override { return nullptr; }
    std::shared_ptr<TrevSDK::Rendering::IPhongMaterial> CreatePhongMaterial() override { return nullptr; }
    std::shared_ptr<TrevSDK::Rendering::IConstantMaterial> CreateConstantMaterial() override { return nullptr; }
    std::shared_ptr<TrevSDK::Rendering::IOffscreenRenderTargetLayer> CreateOffscreenRenderTargetLayer() override
    {
        return nullptr;
    }
    TrevSDK::Rendering::GpuInfo GetGpuInfo() const override { return {}; }
    TrevSDK::Rendering::RenderingApis GetApi() const override { return {}; }

    // Both lists are in order of creation and share ownership, so a recording can still be read
    // after the code under test has dropped its pointer. Static copies are not listed; the
    // caller's pointer is the way to them.
    std::vector<std::shared_ptr<RecordingGeometry>> geometries;
    std::vector<std::shared_ptr<RecordingImage>> images;
};

/// A queue that records nothing; the recording geometries never call it.
class NullQueue : public TrevSDK::Rendering::ICommandQueue
{
public:
    void Clear(TrevSDK::Rendering::ImageResourceId, float, float, float, float) override {}
    void Clear(TrevSDK::Rendering::ImageResourceId, TrevSDK::Rendering::ImageResourceId, float, std::uint8_t) override {}
    void Clear(TrevSDK::Rendering::ImageResourceId, TrevSDK::Rendering::ImageResourceId, float) override {}
    void Clear(TrevSDK::Rendering::ImageResourceId, TrevSDK::Rendering::ImageResourceId, std::uint8_t) override {}
    void Copy(TrevSDK::Rendering::ImageResourceId, TrevSDK::Rendering::ImageResourceId) override {}
    TrevSDK::Rendering::ImageResourceId UpdateDynamicTexture(
        std::shared_ptr<TrevSDK::Rendering::IPixelRgbaSource2d> const&) override
    {
        // A default id that refers to no texture made here; StopUsingDynamicTexture accepts it
        // like any other.
        return {};
    }
    void StopUsingDynamicTexture(TrevSDK::Rendering::ImageResourceId) override {}
    void SetConfiguration(TrevSDK::Rendering::GpuContextConfiguration const&) override {}
    void Draw(TrevSDK::Rendering::VertexBufferId, unsigned, unsigned) override {}
    void DrawIndexed(TrevSDK::Rendering::VertexBufferId, TrevSDK::Rendering::IndexBufferId, unsigned, unsigned) override {}
    void DrawDynamic(std::shared_ptr<TrevSDK::Rendering::IVertexSource> const&) override {}
    void InsertDebugMarker(TrevSDK::Rendering::DebugInfoId) override {}
    void BeginDebugEvent(TrevSDK::Rendering::DebugInfoId) override {}
    void EndDebugEvent() override {}
    void Process() override {}
};

} // namespace TrevTrianglesRenderingTest
