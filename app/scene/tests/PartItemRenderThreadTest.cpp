// A part's scene item drawn on a thread of its own while the part is moved, selected, recoloured and
// switched between display modes on the test's thread, as the render thread draws while the user works;
// and drawn frame after frame while only the camera turns, as during a drag.
// The mesh headers name a member "slots", which Qt defines as a keyword: they come first.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/Boxes.h"

#include "PreviewRenderDoubles.h"
#include "SceneTestDoubles.h"

#include "app/core/CameraInfo.h"
#include "app/core/Part.h"
#include "app/scene/PartMeshItem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using TrevSDK::Common::Color;

namespace
{

class KeptConstantMaterial final : public TrevSDK::Rendering::IConstantMaterial
{
public:
    TrevSDK::Rendering::VertexDescription GetMinimalVertexDescription() const override { return {}; }
    TrevSDK::Rendering::GpuContextConfiguration AddCommands(
        TrevSDK::Rendering::ICommandQueue&, TrevSDK::Rendering::GpuContextConfiguration const& c) override
    {
        return c;
    }
    TrevSDK::Rendering::ConstantMaterialData const& GetFront() const override { return front; }
    TrevSDK::Rendering::ConstantMaterialData const& GetBack() const override { return back; }
    void SetFront(TrevSDK::Rendering::ConstantMaterialData const& d) override { front = d; }
    void SetBack(TrevSDK::Rendering::ConstantMaterialData const& d) override { back = d; }
    TrevSDK::Rendering::ConstantMaterialData front, back;
};

/// Meshes and materials that keep what they are given; no offscreen target, so no thumbnail is drawn.
class DrawingRenderer final : public TrevTrianglesRenderingTest::FakeRenderer
{
public:
    std::shared_ptr<TrevSDK::Rendering::IMesh> CreateMesh() override
    {
        meshes.push_back(std::make_shared<PreviewTest::KeptMesh>());
        return meshes.back();
    }
    std::shared_ptr<TrevSDK::Rendering::IPhongMaterial> CreatePhongMaterial() override
    {
        return std::make_shared<PreviewTest::KeptMaterial>();
    }
    std::shared_ptr<TrevSDK::Rendering::IConstantMaterial> CreateConstantMaterial() override
    {
        return std::make_shared<KeptConstantMaterial>();
    }
    /// Every static geometry, by index or not, is made here.
    std::shared_ptr<TrevSDK::Rendering::IGeometry> CreateStaticGeometry(
        TrevSDK::Rendering::IVertexSource& source) override
    {
        ++geometries;
        return FakeRenderer::CreateStaticGeometry(source);
    }
    /// A copy of the lines stands in for the widened geometry, which the fake does not make.
    std::shared_ptr<TrevSDK::Rendering::IGeometry> CreateStaticWideLineGeometry(
        TrevSDK::Rendering::IVertexSource& source, float, bool) override
    {
        ++geometries;
        return FakeRenderer::CreateStaticGeometry(source);
    }
    std::shared_ptr<TrevSDK::Rendering::IVertexSourceGeometry> CreateGeometry() override
    {
        ++geometries;
        return FakeRenderer::CreateGeometry();
    }
    std::vector<std::shared_ptr<PreviewTest::KeptMesh>> meshes;
    int geometries = 0;
};

std::shared_ptr<Part> MakeCubePart()
{
    auto mesh = std::make_unique<MStlBase>();
    double edge = 0.0;
    EXPECT_TRUE(TrevSDK::Triangles::Primitives::CreateBox(*mesh, MMPoint3d<double>(5, 5, 5), 10, 10, 10, edge));
    auto part = std::make_shared<Part>("cube");
    part->AttachStl(mesh, false);
    return part;
}

/// One frame of `item` seen by `camera`; what it queued.
std::size_t DrawFrame(Mesh& item, std::shared_ptr<DrawingRenderer> const& renderer,
                      SceneTest::TestLogger& logger, CameraInfo const& camera = CameraInfo())
{
    auto queue = std::make_shared<SceneTest::RecordingQueue>();
    RenderContext context(renderer, queue, camera, logger);
    item.Render(context);
    return queue->appended.size();
}

} // namespace

TEST(PartItemOnRenderThread, DrawsFromACopyWhileThePartChangesAndThenShowsItsLastState)
{
    std::shared_ptr<Part> const part = MakeCubePart();
    auto item = std::make_unique<Mesh>(part);
    auto renderer = std::make_shared<DrawingRenderer>();
    SceneTest::TestLogger renderLogger;
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread render([&] {
        while (!stop)
        {
            DrawFrame(*item, renderer, renderLogger);
            ++frames;
        }
    });
    // At least a few hundred changes, and until the render thread has drawn a few dozen frames among them.
    for (int i = 0; i < 300 || frames.load() < 30; ++i)
    {
        MMTransformMatrix placement;
        placement.MakeTranslation(MMPoint3d<double>(i % 50, 2.0 * (i % 7), 0.0));
        part->SetTransformToWorld(placement);
        part->SetIsSelected(i % 2 == 0);
        part->SetColor(Color(static_cast<float>(i % 10) / 10.0f, 0.5f, 0.5f, 1.0f));
        part->SetVisualizationModeEnabled(i % 3 == 0 ? VisualizationMode::VM_Wireframe : VisualizationMode::VM_Shading,
                                          true);
    }
    stop = true;
    render.join();

    // The last state: shaded, selected, in the last colour.
    part->SetVisualizationModeEnabled(VisualizationMode::VM_Shading, true);
    part->SetIsSelected(true);
    Color const last(0.25f, 0.75f, 0.5f, 1.0f);
    part->SetColor(last);
    SceneTest::TestLogger logger;
    std::size_t const selected = DrawFrame(*item, renderer, logger);
    EXPECT_GE(selected, 2u) << "the shaded part and its selection brackets";
    ASSERT_FALSE(renderer->meshes.empty());
    auto const* shaded = dynamic_cast<PreviewTest::KeptMaterial const*>(renderer->meshes.front()->material.get());
    ASSERT_NE(shaded, nullptr);
    EXPECT_EQ(shaded->front.diffuse, last);

    part->SetIsSelected(false);
    EXPECT_EQ(DrawFrame(*item, renderer, logger), selected - 1) << "no brackets once deselected";
    part->SetIsVisible(false);
    EXPECT_EQ(DrawFrame(*item, renderer, logger), 0u) << "nothing of a hidden part";
}

// A camera drag redraws every part each frame: what a part uploads is made once, in its first frame.
TEST(PartItemFrames, TurningTheCameraMakesNoGeometryAfterTheFirstFrame)
{
    std::shared_ptr<Part> const part = MakeCubePart();
    part->SetIsSelected(true);
    part->SetVisualizationModeEnabled(VisualizationMode::VM_ShadingAndWireframe, true);
    auto item = std::make_unique<Mesh>(part);
    auto renderer = std::make_shared<DrawingRenderer>();
    SceneTest::TestLogger logger;
    CameraInfo camera;
    camera.viewportWidth = camera.viewportHeight = 200;
    std::size_t const queued = DrawFrame(*item, renderer, logger, camera);
    EXPECT_GE(queued, 3u) << "shaded, wireframe and selection brackets";
    int const geometries = renderer->geometries;
    std::size_t const meshes = renderer->meshes.size();
    EXPECT_GE(geometries, 2) << "the shaded triangles and the wireframe";
    for (int frame = 1; frame <= 10; ++frame)
    {
        camera.view.MakeTranslation(MMPoint3d<double>(frame, -0.5 * frame, -100.0));
        EXPECT_EQ(DrawFrame(*item, renderer, logger, camera), queued) << "frame " << frame;
    }
    EXPECT_EQ(renderer->geometries, geometries);
    EXPECT_EQ(renderer->meshes.size(), meshes);
}
