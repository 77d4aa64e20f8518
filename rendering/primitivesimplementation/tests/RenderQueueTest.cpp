/*
 * Runs RenderQueue against a fake GPU context and checks what it sends there. Renderables are
 * appended to numbered layers, a ViewContext supplies camera, lights, clip planes and viewport,
 * and RenderTo turns these into constant buffers, shader flags and draws. The recording
 * renderables keep the configurations and camera matrices they receive, while the fake context
 * keeps calls, clear colours and buffer contents. The tests compare both sides with numbers worked
 * out from a 400 x 200 target. Their records grow from one RenderTo to the next, so later counts
 * in a test include the earlier renders.
 */
#include "FakeGpuContext.h"

#include "rendering/primitivesimplementation/RenderQueue.h"
#include "rendering/utilities/MathUtilities.h"

#include <gtest/gtest.h>

#include <array>

namespace TrevSDK::Rendering
{
namespace
{

using Testing::FakeGpuContext;
using Testing::SceneFlags;

/// A renderable that draws three vertices and keeps the configurations it was drawn with.
class NamedRenderable : public IRenderable
{
public:
    NamedRenderable(std::string name, char const* technique) : _name(std::move(name)), _technique(technique)
    {
    }
    // The key is the same for all instances, so sorting by it cannot tell them apart.
    std::uint32_t GetSortingKey() const override { return 0; }
    void SetSortingKey(unsigned int) override {}
    StringId GetTechnique() const override { return _technique; }
    GpuContextConfiguration AddCommands(ICommandQueue& queue,
                                        GpuContextConfiguration const& configuration) override
    {
        queue.SetConfiguration(configuration);
        // The vertex buffer id is made up and no such buffer is created; it just gives the draw
        // something to name.
        queue.Draw(VertexBufferId::Make(1, 0), 0, 3);
        drawn.push_back(configuration);
        return configuration;
    }
    // One entry per draw, never emptied, so its size is the number of draws so far and back() is
    // the latest.
    std::vector<GpuContextConfiguration> drawn;

private:
    std::string _name;
    StringId _technique;
};

/// A renderable placed in the world with a fixed box; records its draws and camera updates.
class PlacedRenderable : public NamedRenderable, public ITransformable
{
public:
    // The box reaches 0.1 to each side of (x, 0, 0), so x alone decides whether the object is in
    // view.
    PlacedRenderable(std::string name, float x) : NamedRenderable(std::move(name), "forward_rendering")
    {
        _box.AddPoint(x - 0.1f, -0.1f, -0.1f);
        _box.AddPoint(x + 0.1f, 0.1f, 0.1f);
    }
    MBoundingBox3D<float> GetBoundingBoxInWorld() const override { return _box; }
    MMTransformMatrix GetTransformationToWorld() const override { return GetIdentityMatrix(); }
    void SetTransformationToWorld(MMTransformMatrix const&) override {}
    void SetCameraTransformations(MMTransformMatrix const&, const_array_view<MMTransformMatrix> p) override
    {
        // Keeps the number of matrices of each camera update. A renderable that gets no update
        // leaves the list empty, which is how the culling test notices it.
        projections.push_back(p.size);
    }
    std::vector<std::size_t> projections;

private:
    MBoundingBox3D<float> _box;
};

/// A placed renderable that keeps the camera matrices of its last update.
class CameraRecorder : public PlacedRenderable
{
public:
    CameraRecorder() : PlacedRenderable("camera", 0.0f) {}
    void SetCameraTransformations(MMTransformMatrix const& view,
                                  const_array_view<MMTransformMatrix> p) override
    {
        // The base call keeps the projections record going for this class too.
        PlacedRenderable::SetCameraTransformations(view, p);
        // The parameter hides the member of the same name, hence this->.
        this->view = view;
        // The matrices are copied because the array view does not own them. assign() replaces the
        // former ones, so a test sees the latest update alone.
        matrices.assign(p.data, p.data + p.size);
    }
    MMTransformMatrix view;
    std::vector<MMTransformMatrix> matrices;
};

/// A camera recorder without a box of its own: never culled and no part of a fitted scene.
class UnboxedRecorder : public CameraRecorder
{
public:
    // A default-constructed box has had no point added, and the queue has to take that as having
    // no box.
    MBoundingBox3D<float> GetBoundingBoxInWorld() const override { return {}; }
};

// Members are built in the order they are declared: the queue takes the context and the flags, so
// both have to stand above it.
struct RenderQueueFixture : ::testing::Test
{
    std::shared_ptr<FakeGpuContext> context = std::make_shared<FakeGpuContext>();
    std::shared_ptr<IShaderFlagRepository> flags = std::make_shared<Testing::BitFlags>(SceneFlags());
    RenderQueue queue{context, flags, {}};
    ImageResourceId target = context->factory.MakeImage({400, 200}, PixelFormats::B8G8R8A8);

    // Returns a reference into the factory's map. It ends with the buffer, so take a copy if the
    // queue may replace the buffer meanwhile; an id that is not live makes at() throw.
    std::vector<float> const& VsOf(RenderQueue::LayerData const& layer) const
    {
        return context->factory.Of(layer.vertexConstantBuffer).data;
    }
};

TEST_F(RenderQueueFixture, LayersAreKeptInOrderWithTheQueueContext)
{
    // A null renderable is ignored and does not create a layer either.
    queue.Append(nullptr);
    EXPECT_TRUE(queue.GetLayers().empty());
    auto a = std::make_shared<NamedRenderable>("a", "forward_rendering");
    ViewContext wide;
    wide.projection.width = 7;
    // Set while there are no layers yet, so the context has to be remembered and given to the
    // layers created below.
    queue.SetContext(wide);
    for (unsigned layer : {5u, 2u, 9u})
        queue.Append(a, layer);
    ASSERT_EQ(queue.GetLayers().size(), 3u);
    // GetLayers() is indexed by position, not by layer number: appending 5, 2, 9 gives 2, 5, 9.
    EXPECT_EQ(queue.GetLayers()[0].index, 2u);
    EXPECT_EQ(queue.GetLayers()[2].index, 9u);
    EXPECT_EQ(queue.GetLayers()[1].context.projection.width, 7.0f);

    ViewContext d;
    d.projection.width = 3;
    queue.SetContext(d, 3);
    EXPECT_EQ(queue.GetLayers()[1].context.projection.width, 3.0f);
    // Setting a context without a layer number also replaces the one set for a single layer: the
    // width at position 1 goes from 7 to 3 and back to 7.
    queue.SetContext(wide);
    EXPECT_EQ(queue.GetLayers()[1].context.projection.width, 7.0f);
}

TEST_F(RenderQueueFixture, DrawsEveryLayerIntoTheTarget)
{
    auto layered = std::make_shared<NamedRenderable>("x", "forward_rendering");
    ViewContext c;
    c.viewPort = ViewPort::CreateNormalizedViewPort(0.25, 0, 0.5, 1);
    // Ten planes are given, but the shaders have flags for eight.
    for (unsigned i = 0; i < 10; ++i)
        c.clipPlanes.emplace_back(1, 0, 0, -double(i));
    queue.SetContext(c);
    queue.Append(layered, 1);
    queue.RenderTo(target, Common::Color(0, 0, 0, 1));
    ASSERT_EQ(layered->drawn.size(), 1u);
    auto const& layer = queue.GetLayers()[0];
    auto const& vs = VsOf(layer);
    // 32 bytes of viewport data and 16 for each of the eight planes used: 32 + 8 * 16 = 160. The
    // other two planes are dropped.
    ASSERT_EQ(vs.size() * 4, 160u);
    // Target size, viewport size, then the viewport's centre and half extent as fractions of the
    // target. Half of 400 is 200 pixels wide; the centre is 0.25 + 0.5 / 2 = 0.5 across, and the
    // half extents are 0.25 and 0.5.
    EXPECT_EQ(std::vector<float>(vs.begin(), vs.begin() + 8),
              (std::vector<float>{400, 200, 200, 200, 0.5f, 0.5f, 0.25f, 0.5f}));
    // Without lights the buffer holds just the viewing direction, -z for the default view, and a
    // closing 1.
    EXPECT_EQ(context->factory.Of(layer.pixelConstantBuffer).data, (std::vector<float>{0, 0, -1, 1}));
    std::uint64_t const planes = SceneFlags().Bits(
        {"USE_GLOBAL_CLIPPLANE0", "USE_GLOBAL_CLIPPLANE1", "USE_GLOBAL_CLIPPLANE2", "USE_GLOBAL_CLIPPLANE3",
         "USE_GLOBAL_CLIPPLANE4", "USE_GLOBAL_CLIPPLANE5", "USE_GLOBAL_CLIPPLANE6", "USE_GLOBAL_CLIPPLANE7"});
    EXPECT_EQ(layered->drawn[0].shaderKey.flags & planes, planes);
    EXPECT_EQ(context->calls.front(), "BeginDrawing");
    // The clear has to come straight after BeginDrawing, or it would wipe out layers already
    // drawn.
    EXPECT_EQ(context->calls[1], "Clear " + std::to_string(target.GetIndex()));
    EXPECT_EQ(context->clearColors.front(), (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_TRUE(layered->drawn[0].viewPort == c.viewPort) << "each layer is drawn in its own viewport";
    EXPECT_EQ(context->calls.back(), "EndDrawing");

    // An invalid device draws nothing.
    context->valid = false;
    queue.RenderTo(target, Common::Color(0, 0, 0, 1));
    EXPECT_EQ(layered->drawn.size(), 1u);
}

TEST_F(RenderQueueFixture, LightsFillThePixelBufferAndSetTheirFlags)
{
    auto lit = std::make_shared<NamedRenderable>("lit", "forward_rendering");
    ViewContext c;
    // A camera away from the origin looking along +x: the viewing direction in the world is +x.
    c.viewTransformation = GetViewMatrix({5, 2, 3}, {1, 0, 0}, {0, 1, 0});
    std::vector<DirectionalLightData> lights(5);
    // Red and the x direction differ from light to light, so lights that were swapped or repeated
    // would show in the buffer.
    for (int i = 0; i < 5; ++i)
    {
        lights[i].color = Common::Color(0.25f * float(i), 0.5f, 1, 1);
        lights[i].direction[0] = float(i);
        lights[i].direction[1] = 1;
        lights[i].direction[2] = -2;
    }
    c.directionalLights.assign(lights.begin(), lights.begin() + 2);
    queue.SetContext(c);
    queue.Append(lit, 0);
    queue.RenderTo(target, Common::Color(0, 0, 0, 1));
    ASSERT_EQ(lit->drawn.size(), 1u);
    std::vector<float> const& ps = context->factory.Of(queue.GetLayers()[0].pixelConstantBuffer).data;
    // 16 bytes for the viewing direction and 32 for each light, here 80 bytes or 20 floats.
    ASSERT_EQ(ps.size() * 4, 16u + 32u * 2);
    // Compared with a tolerance, since the direction is worked out from the view matrix; the light
    // values are copied and have to match exactly.
    EXPECT_NEAR(ps[0], 1, 1e-6);
    EXPECT_NEAR(ps[1], 0, 1e-6);
    EXPECT_NEAR(ps[2], 0, 1e-6);
    EXPECT_EQ(ps[3], 1.0f);
    // Each light is its colour followed by its direction, filled up to four floats with 1. Light 1
    // gives 0.25, 0.5, 1, 1 and then 1, 1, -2, 1.
    EXPECT_EQ(std::vector<float>(ps.begin() + 4, ps.end()),
              (std::vector<float>{0, 0.5f, 1, 1, 0, 1, -2, 1, 0.25f, 0.5f, 1, 1, 1, 1, -2, 1}));
    std::uint64_t const two =
        SceneFlags().Bits({"USE_GLOBAL_DIRECTIONAL_LIGHT0", "USE_GLOBAL_DIRECTIONAL_LIGHT1"});
    std::uint64_t const all =
        SceneFlags().Bits({"USE_GLOBAL_DIRECTIONAL_LIGHT0", "USE_GLOBAL_DIRECTIONAL_LIGHT1",
                           "USE_GLOBAL_DIRECTIONAL_LIGHT2", "USE_GLOBAL_DIRECTIONAL_LIGHT3"});
    // Masked with all four flags but compared with two, so the flags of lights 2 and 3 must be
    // off.
    EXPECT_EQ(lit->drawn[0].shaderKey.flags & all, two);

    // Five lights: a new buffer for the first four, and the flags of four.
    ConstantBufferId const first = queue.GetLayers()[0].pixelConstantBuffer;
    c.directionalLights = lights;
    queue.SetContext(c);
    queue.RenderTo(target, Common::Color(0, 0, 0, 1));
    // Fetched again because the buffer was replaced: ps referred to the old one and must not be
    // read from here on.
    std::vector<float> const& more = context->factory.Of(queue.GetLayers()[0].pixelConstantBuffer).data;
    EXPECT_EQ(more.size() * 4, 16u + 32u * 4);
    EXPECT_NE(queue.GetLayers()[0].pixelConstantBuffer, first);
    EXPECT_EQ(lit->drawn.back().shaderKey.flags & all, all);
}

TEST_F(RenderQueueFixture, EachProjectionKindIsMadeFromTheContextWithItsDepthOffsets)
{
    auto camera = std::make_shared<CameraRecorder>();
    queue.Append(camera, 0);
    // Moves the world 5 units along -z, which puts the box around the origin in front of the
    // camera.
    MMTransformMatrix const view = GetTranslationMatrix(0, 0, -5);
    MBoundingBox3D<float> const box = camera->GetBoundingBoxInWorld();
    RenderingApis const api = RenderingApis::OpenGL;
    struct Row
    {
        char const* what;
        float fieldOfView, nearPlane, farPlane;
        MMTransformMatrix expected;
        bool perspective;
    };
    // A fieldOfView of 0 selects an orthographic projection, any other value here a perspective
    // one. Equal near and far planes, such as 7 and 7, ask for a depth range fitted to the scene's
    // box; 1 and 20 are used as they stand.
    Row const rows[] = {
        {"orthographic", 0, 1, 20, GetOrthographicProjectionMatrix(3, 2, 1, 20, api), false},
        {"orthographic fitted", 0, 7, 7, GetOrthographicProjectionMatrix(3, 2, box, view, api), false},
        {"perspective", 0.5f, 1, 20, GetPerspectiveProjectionMatrix(3, 2, 1, 20, api), true},
        {"perspective fitted", 0.5f, 0.25f, 0.25f,
         GetPerspectiveProjectionMatrix(0.25, 0.5, 3, 2, box, view, api), true},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.what);
        ViewContext c;
        c.viewTransformation = view;
        c.projection.fieldOfView = row.fieldOfView;
        c.projection.nearPlane = row.nearPlane;
        c.projection.farPlane = row.farPlane;
        c.projection.width = 3;
        c.projection.height = 2;
        queue.SetContext(c);
        queue.RenderTo(target, Common::Color(0, 0, 0, 1));
        // Matrix 0 is the plain projection and 1 to 3 are the same projection with growing depth
        // offset steps.
        ASSERT_EQ(camera->matrices.size(), 4u);
        EXPECT_TRUE(camera->view == view);
        EXPECT_TRUE(camera->matrices[0] == row.expected);
        for (unsigned k = 1; k < 4; ++k)
            EXPECT_TRUE(camera->matrices[k] ==
                        (row.perspective ? GetPerspectiveDepthOffsetProjectionMatrix(row.expected, k, api)
                                         : GetOrthographicDepthOffsetProjectionMatrix(row.expected, k, api)))
                << k;
    }
}

TEST_F(RenderQueueFixture, AnAbsoluteViewportAndANewClipPlaneCountRemakeTheVertexBuffer)
{
    auto layered = std::make_shared<NamedRenderable>("x", "forward_rendering");
    ViewContext c;
    c.viewPort = ViewPort::CreateAbsoluteViewPort(100, 50, 200, 100); // on the 400 x 200 target
    c.clipPlanes.assign(3, MMPlaneEq<float>(0, 0, 1, 2));
    queue.SetContext(c);
    queue.Append(layered, 0);
    queue.RenderTo(target, Common::Color(0, 0, 0, 1));
    std::vector<float> const vs = VsOf(queue.GetLayers()[0]);
    ASSERT_EQ(vs.size() * 4, 32u + 16u * 3);
    // The viewport is 200 x 100 at (100, 50). Its centre is (200 / 400, 100 / 200) = (0.5, 0.5)
    // and its half extent (100 / 400, 50 / 200) = (0.25, 0.25).
    EXPECT_EQ(std::vector<float>(vs.begin(), vs.begin() + 8),
              (std::vector<float>{400, 200, 200, 100, 0.5f, 0.5f, 0.25f, 0.25f}));
    EXPECT_EQ(std::vector<float>(vs.begin() + 8, vs.begin() + 12), (std::vector<float>{0, 0, 1, 2}));

    // One plane instead of three changes the buffer size from 80 to 48 bytes. The old buffer goes
    // in SetContext, and the next RenderTo makes the new one.
    c.clipPlanes.resize(1);
    queue.SetContext(c);
    EXPECT_TRUE(queue.GetLayers()[0].vertexConstantBuffer.IsAbsent()) << "a new plane count drops the buffer";
    queue.RenderTo(target, Common::Color(0, 0, 0, 1));
    EXPECT_EQ(VsOf(queue.GetLayers()[0]).size() * 4, 32u + 16u);
    // The same count keeps the buffer.
    ConstantBufferId const second = queue.GetLayers()[0].vertexConstantBuffer;
    // Only the plane's values change here, so the size still fits and the id has to stay the same.
    c.clipPlanes[0] = MMPlaneEq<float>(1, 0, 0, 0);
    queue.SetContext(c);
    queue.RenderTo(target, Common::Color(0, 0, 0, 1));
    EXPECT_EQ(queue.GetLayers()[0].vertexConstantBuffer, second);
}

TEST_F(RenderQueueFixture, CullsTransformablesOutsideTheView)
{
    auto inside = std::make_shared<PlacedRenderable>("in", 0.0f);
    auto outside = std::make_shared<PlacedRenderable>("out", 50.0f);
    queue.Append(inside, 0);
    queue.Append(outside, 0);
    queue.Append(outside, 4); // a layer with nothing visible
    queue.RenderTo(target, Common::Color(0, 0, 0, 1));
    EXPECT_EQ(inside->drawn.size(), 1u);
    // One camera update, carrying four projection matrices.
    EXPECT_EQ(inside->projections, (std::vector<std::size_t>{4}));
    EXPECT_TRUE(outside->drawn.empty());
    EXPECT_TRUE(outside->projections.empty());
    // Position 1 is layer 4. Nothing in it is visible, so no constant buffer is made for it.
    EXPECT_TRUE(queue.GetLayers()[1].vertexConstantBuffer.IsAbsent());
}

TEST_F(RenderQueueFixture, ANewTargetRebuildsThePipelineAndClearKeepsTheLayers)
{
    auto a = std::make_shared<NamedRenderable>("a", "forward_rendering");
    queue.Append(a, 6);
    queue.RenderTo(target, Common::Color(0, 0, 0, 1));
    ImageResourceId const other = context->factory.MakeImage({100, 50}, PixelFormats::B8G8R8A8);
    queue.RenderTo(other, Common::Color(0, 0, 0, 1));
    // The first float is the target's width, so it shows that the buffer was filled again for the
    // new target.
    EXPECT_EQ(VsOf(queue.GetLayers()[0])[0], 100.0f);
    EXPECT_EQ(a->drawn.size(), 2u);
    queue.RenderTo(target, Common::Color(0, 0, 0, 1));
    EXPECT_EQ(VsOf(queue.GetLayers()[0])[0], 400.0f);

    std::size_t const live = context->factory.buffers.size();
    queue.Clear();
    ASSERT_EQ(queue.GetLayers().size(), 1u);
    // Clear destroys the vertex and the pixel constant buffer of the one layer but keeps the layer
    // itself.
    EXPECT_EQ(context->factory.buffers.size(), live - 2);
    queue.RenderTo(target, Common::Color(0, 0, 0, 1));
    // Three renders before Clear gave three draws. The one after it adds none, because the kept
    // layer is empty.
    EXPECT_EQ(a->drawn.size(), 3u);
    queue.Append(a, 6);
    EXPECT_EQ(queue.GetLayers().size(), 1u);
}

TEST_F(RenderQueueFixture, DrawingIntoTheInvalidTargetFirstUsesNoMissingPipeline)
{
    // No target has been used before, so the queue has no earlier pipeline to fall back on when it
    // gets the absent id.
    queue.Append(std::make_shared<NamedRenderable>("a", "forward_rendering"));
    EXPECT_NO_THROW(queue.RenderTo(ImageResourceId(), Common::Color(0, 0, 0, 1)));
}

TEST_F(RenderQueueFixture, TheClearColourKeepsItsChannels)
{
    queue.Append(std::make_shared<NamedRenderable>("a", "forward_rendering"));
    // Four different values, so that any swap of channels would show.
    queue.RenderTo(target, Common::Color(0.25f, 0.5f, 0.75f, 1.0f));
    ASSERT_EQ(context->clearColors.size(), 1u);
    EXPECT_EQ(context->clearColors[0], (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
}

TEST_F(RenderQueueFixture, ATransformableWithoutABoxIsDrawnAndLeftOutOfTheFittedScene)
{
    auto boxed = std::make_shared<CameraRecorder>();
    auto unboxed = std::make_shared<UnboxedRecorder>();
    queue.Append(boxed, 0);
    queue.Append(unboxed, 0);
    MMTransformMatrix const view = GetTranslationMatrix(0, 0, -5);
    RenderingApis const api = RenderingApis::OpenGL;
    ViewContext c;
    c.viewTransformation = view;
    // Equal planes ask for a fitted depth range. The field of view is left at its default, which
    // gives an orthographic projection.
    c.projection.nearPlane = c.projection.farPlane = 7;
    c.projection.width = 3;
    c.projection.height = 2;
    queue.SetContext(c);
    queue.RenderTo(target, Common::Color(0, 0, 0, 1));
    ASSERT_EQ(unboxed->drawn.size(), 1u) << "a transformable without a box is never culled";
    ASSERT_EQ(boxed->matrices.size(), 4u);
    // Expected from the first renderable's box alone, though both are in the layer: the empty box
    // must not affect the fit.
    EXPECT_TRUE(boxed->matrices[0] ==
                GetOrthographicProjectionMatrix(3, 2, boxed->GetBoundingBoxInWorld(), view, api));

    // A fitted perspective over a scene without any box falls back to the explicit planes.
    queue.Clear();
    // Clear has removed the boxed renderable, so the scene now has no box to fit to and the planes
    // of 0.25 are used directly.
    queue.Append(unboxed, 0);
    c.projection.fieldOfView = 0.5f;
    c.projection.nearPlane = c.projection.farPlane = 0.25f;
    queue.SetContext(c);
    queue.RenderTo(target, Common::Color(0, 0, 0, 1));
    ASSERT_EQ(unboxed->matrices.size(), 4u);
    EXPECT_TRUE(unboxed->matrices[0] == GetPerspectiveProjectionMatrix(3, 2, 0.25f, 0.25f, api));
}

TEST_F(RenderQueueFixture, ClearGoesBackToTheDefaultContextAndTheEndReleasesTheBuffers)
{
    std::size_t const before = context->factory.buffers.size();
    {
        // A queue in its own scope, so that its destructor has run before the last count is taken.
        RenderQueue own{context, flags, {}};
        ViewContext c;
        c.directionalLights.resize(2);
        c.clipPlanes.resize(1);
        own.SetContext(c);
        auto a = std::make_shared<NamedRenderable>("a", "forward_rendering");
        own.Append(a, 3);
        // Resets the context of the kept layer 3 and also the one handed to new layers, which
        // layer 8 shows below.
        own.Clear();
        EXPECT_TRUE(own.GetLayers()[0].context.directionalLights.empty()) << "the kept layer";
        own.Append(a, 3);
        own.Append(a, 8);
        EXPECT_TRUE(own.GetLayers()[1].context.directionalLights.empty()) << "a new layer";
        own.RenderTo(target, Common::Color(0, 0, 0, 1));
        // 16 and 32 bytes are the sizes without any light or clip plane, so nothing of the old
        // context got into the buffers.
        EXPECT_EQ(context->factory.Of(own.GetLayers()[0].pixelConstantBuffer).data.size() * 4, 16u);
        EXPECT_EQ(context->factory.Of(own.GetLayers()[1].vertexConstantBuffer).data.size() * 4, 32u);
        // Two layers with a vertex and a pixel constant buffer each.
        EXPECT_EQ(context->factory.buffers.size(), before + 4);
    }
    EXPECT_EQ(context->factory.buffers.size(), before) << "the queue's end destroys its layers' buffers";
}

} // namespace
} // namespace TrevSDK::Rendering
