// The five dual depth peeling programs wired as the standard pipeline runs them (three peel iterations,
// the last-written front accumulation laid over the target), on the OpenGL 2 device: five transparent
// layers drawn in a scrambled order composite as if drawn back to front with alpha blending.

#include "ReadRgba.h"
#include "ShaderTextsDeviceTest.h"

#include "rendering/ogl2/Device.h"
#include "rendering/pipeline/Pipeline.h"
#include "rendering/shaders/ShaderSourceManager.h"
#include "rendering/utilities/Vertices.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace TrevSDK::Rendering
{
namespace
{

using Float4 = std::array<float, 4>;

constexpr unsigned kSide = 8;

struct Layer
{
    float z;      ///< clip-space depth of the full-target quad
    Float4 color; ///< ambient colour; alpha is the layer's opacity
};

// Helpers that create the buffers, squares and images of the peeling frame, all on the fixture's
// context.
class DualDepthPeelingOnDeviceTest : public ShaderTextsDeviceTest
{
protected:
    // Makes a constant buffer of exactly these four-float entries; an entry's index in the vector
    // is its register-like position in the buffer, so order matters.
    ConstantBufferId Buffer(std::vector<Float4> const& entries)
    {
        auto const size = static_cast<unsigned>(entries.size() * sizeof(Float4));
        ConstantBufferId const id = _context->CreateConstantBuffer(size);
        _context->UpdateConstantBuffer(id, entries.data(), size);
        return id;
    }

    // A square of two triangles at one clip depth. With identity matrices it covers the whole
    // target, so each layer touches all 64 pixels.
    VertexBufferId Square(float z)
    {
        VertexP corners[6];
        FillUnitSquare(corners, z);
        VertexBufferId const id = _context->CreateVertexBuffer(6, GetVertexPDescription(), false);
        MappedVertexBuffer const mapped = _context->Map(id);
        std::memcpy(mapped.data, corners, sizeof corners);
        _context->Unmap(mapped);
        return id;
    }

    // An image that one pass draws into and a later pass samples, as the peel does with its colour
    // and depth results.
    ImageResourceId Texture(PixelFormats format)
    {
        TextureResourceDescription d;
        d.size = Size{kSide, kSide};
        d.format = format;
        return _context->CreateTextureResource(d);
    }

    ImageResourceId Target(PixelFormats format)
    {
        RenderTargetResourceDescription d;
        d.size = Size{kSide, kSide};
        d.format = format;
        return _context->CreateRenderTargetResource(d);
    }
};

TEST_F(DualDepthPeelingOnDeviceTest, FiveLayersCompositeInDepthOrder)
{
    // Nearest first: clip z -0.8 is the nearest layer.
    std::vector<Layer> const byDepth{{-0.8f, {0.9f, 0.1f, 0.1f, 0.5f}},
                                     {-0.4f, {0.1f, 0.9f, 0.1f, 0.4f}},
                                     {0.0f, {0.1f, 0.1f, 0.9f, 0.6f}},
                                     {0.4f, {0.8f, 0.8f, 0.1f, 0.3f}},
                                     {0.8f, {0.1f, 0.8f, 0.8f, 0.7f}}};
    // Depths come in the order 0.0, -0.8, 0.8, -0.4, 0.4. Plain alpha blending in this order would
    // end with red at about 0.36 instead of the expected 0.53, so the test can tell sorted from
    // unsorted results.
    std::array<std::size_t, 5> const drawOrder{2, 0, 4, 1, 3};
    Float4 const background{0.2f, 0.3f, 0.4f, 1};

    ImageResourceId const color = Target(PixelFormats::R8G8B8A8);
    ImageResourceId const depth = Target(PixelFormats::D24S8);
    ImageResourceId const resolvedDepth = Target(PixelFormats::D24S8);
    // Front colour and layer depth exist in pairs because a peel reads the previous result while
    // it writes the new one, and OpenGL leaves reading the image being drawn to undefined.
    ImageResourceId const frontPing = Texture(PixelFormats::R16G16B16A16F);
    ImageResourceId const frontPong = Texture(PixelFormats::R16G16B16A16F);
    ImageResourceId const back = Texture(PixelFormats::R16G16B16A16F);
    ImageResourceId const depthPing = Texture(PixelFormats::R32G32F);
    ImageResourceId const depthPong = Texture(PixelFormats::R32G32F);
    for (ImageResourceId id : {color, depth, resolvedDepth, frontPing, frontPong, back, depthPing, depthPong})
        ASSERT_FALSE(id.IsAbsent());
    SamplerStateId const sampling = _context->CreateSamplerState(SamplerStateDescription{2, 0, {}});
    VertexBufferId const quad = Square(0);

    // Three identity matrices of four columns each, 12 entries in all, so a square's z reaches
    // clip space unchanged.
    std::vector<Float4> mesh;
    for (int m = 0; m < 3; ++m)
        for (int column = 0; column < 4; ++column)
        {
            Float4 v{0, 0, 0, 0};
            v[column] = 1;
            mesh.push_back(v);
        }
    // The first component of the pixel side's Mesh entry is the mesh opacity; 1 leaves the layer's
    // own alpha as it is.
    ConstantBufferId const meshVs = Buffer(mesh), meshPs = Buffer({{1, 0, 0, 1}});
    struct Drawn { VertexBufferId vertices; ConstantBufferId material; };
    std::vector<Drawn> layers;
    for (std::size_t i : drawOrder)
    {
        // Entry 0 is the ambient colour and the only colour that is not zero, so a layer's shade
        // is exactly its table colour, without lighting.
        std::vector<Float4> material(19, Float4{0, 0, 0, 0});
        material[0] = byDepth[i].color;
        material[18] = {10, 1, 10, 1};
        layers.push_back({Square(byDepth[i].z), Buffer(material)});
    }
    std::uint64_t const ambient = _manager->FindFlag(StringId("USE_FRONT_AMBIENT_CONSTANT")).second;

    // Draws one full-target pass without a depth test against the scene: the function is Always
    // and nothing is written to depth. The blending argument decides whether the pass replaces the
    // target or is laid over it.
    auto quadDraw = [&](char const* shader, std::vector<std::pair<char const*, ImageResourceId>> const& targets,
                        std::uint32_t blending, std::vector<std::pair<char const*, ImageResourceId>> const& samplers) {
        GpuContextConfiguration c;
        c.vertexDescription = GetVertexPDescription();
        c.shaderKey = {StringId(shader), 0};
        c.dynamicState.colorBlending = c.dynamicState.alphaBlending = blending;
        c.dynamicState.depthFunction = Always;
        c.dynamicState.depthWriting = false;
        for (auto const& [name, image] : targets)
            c.renderTargets.push_back({StringId(name), image, static_cast<std::uint32_t>(
                                                                  _context->GetResourceDescription(image).format)});
        for (auto const& [name, image] : samplers)
            c.pixelShaderMapping.samplers.push_back({StringId(name), image, sampling});
        _context->SetConfiguration(c);
        _context->Draw(quad, 0, 6);
    };
    // Draws all layers in their scrambled order with one program. The material buffer differs per
    // layer, so the configuration is set again before each draw.
    auto geometryDraw = [&](char const* shader, std::vector<std::pair<char const*, ImageResourceId>> const& targets,
                            std::vector<std::pair<char const*, ImageResourceId>> const& samplers) {
        for (Drawn const& layer : layers)
        {
            GpuContextConfiguration c;
            c.vertexDescription = GetVertexPDescription();
            c.shaderKey = {StringId(shader), ambient};
            // All layers land on the same pixels in one pass. A maximum does not depend on the
            // order of its inputs, so the draw order has no effect on the result.
            c.dynamicState.colorBlending = c.dynamicState.alphaBlending = Maximum;
            // Layers must not write depth, or a near one drawn early could hide those behind it
            // from the same pass.
            c.dynamicState.depthWriting = false;
            c.depthStencilTarget = {resolvedDepth, static_cast<std::uint32_t>(PixelFormats::D24S8)};
            c.vertexShaderMapping.constantBuffers.push_back({StringId("Mesh"), meshVs});
            c.pixelShaderMapping.constantBuffers.push_back({StringId("Mesh"), meshPs});
            c.pixelShaderMapping.constantBuffers.push_back({StringId("PhongMaterial"), layer.material});
            for (auto const& [name, image] : targets)
                c.renderTargets.push_back({StringId(name), image, static_cast<std::uint32_t>(
                                                                      _context->GetResourceDescription(image).format)});
            for (auto const& [name, image] : samplers)
                c.pixelShaderMapping.samplers.push_back({StringId(name), image, sampling});
            _context->SetConfiguration(c);
            _context->Draw(layer.vertices, 0, 6);
        }
    };

    // The frame: background and opaque depth, then initialization, three peels each followed by the back
    // blend, and the front accumulation of the last peel over the target.
    _context->Clear(color, background[0], background[1], background[2], background[3]);
    // Depth 1 is the far end of the range, so no opaque surface stands in front of the layers.
    _context->Clear(color, depth, 1.0f);
    _context->Copy(depth, resolvedDepth);
    for (ImageResourceId id : {frontPing, frontPong, back})
        _context->Clear(id, 0, 0, 0, 0);
    quadDraw("dual_depth_clear", {{"dual_depth", depthPing}}, Opaque, {});
    quadDraw("dual_depth_clear", {{"dual_depth", depthPong}}, Opaque, {});
    // The initial depths go into depthPong because the first peel, with i = 0, reads its previous
    // layer from there.
    geometryDraw("dual_depth_initialization", {{"dual_depth", depthPong}}, {});
    // Each dual peel takes the nearest and the farthest layer still left, so five layers need
    // three: -0.8 with 0.8, then -0.4 with 0.4, then 0.0 alone.
    for (int i = 0; i < 3; ++i)
    {
        // The roles swap each time: peels 0 and 2 write the Ping images and read the Pong ones,
        // peel 1 the reverse.
        bool const ping = i % 2 == 0;
        ImageResourceId const front = ping ? frontPing : frontPong, accumulated = ping ? frontPong : frontPing;
        ImageResourceId const layerDepth = ping ? depthPing : depthPong, previous = ping ? depthPong : depthPing;
        // Maximum blending would keep any larger value left from an earlier peel, so both colour
        // images start each peel at zero.
        _context->Clear(front, 0, 0, 0, 0);
        _context->Clear(back, 0, 0, 0, 0);
        quadDraw("dual_depth_clear", {{"dual_depth", layerDepth}}, Opaque, {});
        geometryDraw("dual_depth_peel", {{"color", front}, {"back_color", back}, {"dual_depth", layerDepth}},
                     {{"AccumulatedColorTexture", accumulated}, {"PreviousLayerTexture", previous}});
        // Back layers come off farthest first, so each peel's back colour can be blended over the
        // target at once, before the next peel clears it.
        quadDraw("dual_depth_blend_back", {{"color", color}}, AlphaOver, {{"BackColorTexture", back}});
    }
    // Peel 2, the last, wrote frontPing. With an even number of peels the final front colour would
    // be in frontPong instead.
    quadDraw("dual_depth_final_blend", {{"color", color}}, Premultiplied, {{"ColorTexture", frontPing}});

    // Back to front with alpha blending.
    Float4 expected = background;
    // Red, for example, goes from 0.2 through 0.13, 0.331, 0.1924 and 0.1554 to 0.5277, which is
    // about 134.6 of 255.
    for (auto layer = byDepth.rbegin(); layer != byDepth.rend(); ++layer)
        for (int k = 0; k < 3; ++k)
            expected[k] = layer->color[k] * layer->color[3] + expected[k] * (1 - layer->color[3]);

    std::vector<std::array<unsigned char, 4>> pixels;
    ASSERT_TRUE(TrevOgl2Test::ReadRgba(*_context, color, Size{kSide, kSide}, pixels));
    for (auto const& pixel : pixels)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(pixel[k], expected[k] * 255.0f, 1.5f) << "channel " << k;
}

} // namespace
} // namespace TrevSDK::Rendering
