// A part's scene item drawn on a thread of its own while the part is moved, selected, recoloured and
// switched between display modes on the test's thread, as the render thread draws while the user works;
// drawn frame after frame while only the camera turns, as during a drag; and its picture for the part list,
// made while a worker thread holds, replaces or moves the part's mesh.
// The mesh headers name a member "slots", which Qt defines as a keyword: they come first.
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/Boxes.h"

#include "PreviewRenderDoubles.h"
#include "SceneTestDoubles.h"

#include "app/core/CameraInfo.h"
#include "app/core/OEM.h"
#include "app/core/Part.h"
#include "app/scene/PartMeshItem.h"
#include "app/scene/RenderHelpers.h"
#include "app/scene/WiredBox3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

using TrevSDK::Common::Color;

namespace
{

/// Meshes and materials that keep what they are given; no offscreen target, so no thumbnail is drawn.
class DrawingRenderer : public TrevTrianglesRenderingTest::FakeRenderer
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
        return std::make_shared<PreviewTest::KeptConstantMaterial>();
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

std::unique_ptr<MStlBase> MakeBox(double sx, double sy, double sz)
{
    auto mesh = std::make_unique<MStlBase>();
    double edge = 0.0;
    EXPECT_TRUE(TrevSDK::Triangles::Primitives::CreateBox(*mesh, MMPoint3d<double>(sx / 2, sy / 2, sz / 2), sx, sy,
                                                          sz, edge));
    return mesh;
}

std::shared_ptr<Part> MakeCubePart()
{
    auto mesh = MakeBox(10, 10, 10);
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
    part->SetIsVisible(true);
    part->SetIsPrintPreview(true);
    EXPECT_EQ(DrawFrame(*item, renderer, logger), 0u) << "nothing of a part shown as its print preview";
}

// A camera drag redraws every part each frame: what a part uploads is made once, in its first frame, in
// every display mode, also in those that draw no shaded triangles.
TEST(PartItemFrames, TurningTheCameraMakesNoGeometryAfterTheFirstFrame)
{
    struct Case
    {
        char const* name;
        VisualizationMode::EVisualizationMode group;
        bool badEdges;
        std::size_t queued; ///< what a frame draws, the selection brackets included
        int geometries;     ///< at least
    };
    for (Case const& c : {Case{"shading and wireframe", VisualizationMode::VM_ShadingAndWireframe, false, 3, 2},
                          Case{"wireframe", VisualizationMode::VM_Wireframe, false, 2, 1},
                          Case{"wireframe and bad edges", VisualizationMode::VM_Wireframe, true, 3, 2},
                          Case{"triangles", VisualizationMode::VM_Triangles, false, 3, 1}})
    {
        std::shared_ptr<Part> const part = MakeCubePart();
        part->SetIsSelected(true);
        part->SetVisualizationModeEnabled(c.group, true);
        part->SetVisualizationModeEnabled(VisualizationMode::VM_BadEdges, c.badEdges);
        auto item = std::make_unique<Mesh>(part);
        auto renderer = std::make_shared<DrawingRenderer>();
        SceneTest::TestLogger logger;
        CameraInfo camera;
        camera.viewportWidth = camera.viewportHeight = 200;
        std::size_t const queued = DrawFrame(*item, renderer, logger, camera);
        EXPECT_EQ(queued, c.queued) << c.name;
        int const geometries = renderer->geometries;
        std::size_t const meshes = renderer->meshes.size();
        EXPECT_GE(geometries, c.geometries) << c.name;
        for (int frame = 1; frame <= 10; ++frame)
        {
            camera.view.MakeTranslation(MMPoint3d<double>(frame, -0.5 * frame, -100.0));
            EXPECT_EQ(DrawFrame(*item, renderer, logger, camera), queued) << c.name << ", frame " << frame;
        }
        EXPECT_EQ(renderer->geometries, geometries) << c.name;
        EXPECT_EQ(renderer->meshes.size(), meshes) << c.name;
    }
}

namespace
{

/// A 144 x 144 thumbnail target with an alpha channel that takes every command as it is; what it draws and
/// hands back is the test's.
class ThumbnailTarget : public TrevSDK::Rendering::IOffscreenRenderTarget
{
public:
    TrevSDK::Rendering::Size GetSize() const override { return {144, 144}; }
    TrevSDK::Rendering::AntiAliasing GetAntiAliasing() const override { return {}; }
    TrevSDK::Rendering::ShaderStageMapping AddCommands(TrevSDK::Rendering::ICommandQueue&,
                                                       TrevSDK::Rendering::ShaderStageMapping const& mapping,
                                                       TrevSDK::Rendering::StringId,
                                                       TrevSDK::Rendering::SamplerStateId) override
    {
        return mapping;
    }
    void SetAlphaChannel(bool) override {}
    bool HasAlphaChannel() const override { return true; }
};

/// Draws thumbnails into the targets `MakeTarget` gives, through queues that record what they are handed.
class ThumbnailRenderer : public DrawingRenderer
{
public:
    std::shared_ptr<TrevSDK::Rendering::IOffscreenRenderTarget> CreateOffscreenRenderTarget(
        TrevSDK::Rendering::Size const&, TrevSDK::Rendering::AntiAliasing) override
    {
        return MakeTarget();
    }
    std::shared_ptr<TrevSDK::Rendering::IRenderQueue> CreateRenderQueue() override
    {
        return std::make_shared<SceneTest::RecordingQueue>();
    }

protected:
    virtual std::shared_ptr<TrevSDK::Rendering::IOffscreenRenderTarget> MakeTarget() = 0;
};

/// What one thumbnail render drew: the camera and, for the mesh, its placement and the box of its geometry.
struct Picture
{
    MMTransformMatrix camera; ///< world to the picture's square, -1 to 1 across
    MMTransformMatrix placement;
    MBoundingBox3D<float> geometry;
    TrevSDK::Rendering::PhongMaterialData front, back; ///< the mesh's material as drawn
    float transparency = 0.0f;
    Color clear;
    std::vector<TrevSDK::Rendering::DirectionalLightData> lights;
};

/// A thumbnail target that keeps what each draw showed; it gives no pixels back, so no picture reaches the part.
class PictureTarget final : public ThumbnailTarget
{
public:
    explicit PictureTarget(std::vector<Picture>& pictures) : _pictures(pictures) {}
    void Draw(TrevSDK::Rendering::IRenderQueue& queue, Color const& clear) override
    {
        auto& recorded = dynamic_cast<SceneTest::RecordingQueue&>(queue);
        ASSERT_FALSE(recorded.contexts.empty());
        for (auto const& [renderable, layer] : recorded.appended)
        {
            auto const* mesh = dynamic_cast<PreviewTest::KeptMesh const*>(renderable.get());
            ASSERT_NE(mesh, nullptr);
            ASSERT_NE(mesh->geometry, nullptr);
            Picture picture{recorded.contexts.back().context.viewTransformation, mesh->transform,
                            mesh->geometry->GetBoundingBox()};
            if (auto const* material = dynamic_cast<PreviewTest::KeptMaterial const*>(mesh->material.get()))
            {
                picture.front = material->front;
                picture.back = material->back;
            }
            picture.transparency = mesh->transparency;
            picture.clear = clear;
            picture.lights = recorded.contexts.back().context.directionalLights;
            _pictures.push_back(picture);
        }
    }
    bool ExtractImageData(TrevSDK::Rendering::ImageDescription) override { return false; }

private:
    std::vector<Picture>& _pictures;
};

/// Draws thumbnails into picture targets; `duringGeometry` runs once, while the first geometry is made.
class PicturingRenderer final : public ThumbnailRenderer
{
public:
    std::shared_ptr<TrevSDK::Rendering::IOffscreenRenderTarget> MakeTarget() override
    {
        return std::make_shared<PictureTarget>(pictures);
    }
    std::shared_ptr<TrevSDK::Rendering::IGeometry> CreateStaticGeometry(
        TrevSDK::Rendering::IVertexSource& source) override
    {
        if (auto run = std::exchange(duringGeometry, nullptr))
            run();
        return DrawingRenderer::CreateStaticGeometry(source);
    }

    std::vector<Picture> pictures;
    std::function<void()> duringGeometry;
};

/// Where the corners of the drawn geometry land in the picture, and how large they are in the world.
struct Framing
{
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    double world[3] = {0, 0, 0}; ///< the extents along x, y, z
};

Framing FramingOf(Picture const& picture)
{
    Framing framing;
    double worldLo[3] = {1e300, 1e300, 1e300}, worldHi[3] = {-1e300, -1e300, -1e300};
    for (int i = 0; i < 8; ++i)
    {
        MMPoint3d<double> p((i & 4) ? picture.geometry.GetMax(0) : picture.geometry.GetMin(0),
                            (i & 2) ? picture.geometry.GetMax(1) : picture.geometry.GetMin(1),
                            (i & 1) ? picture.geometry.GetMax(2) : picture.geometry.GetMin(2));
        picture.placement.Transform(p, false);
        for (int axis = 0; axis < 3; ++axis)
        {
            worldLo[axis] = std::min(worldLo[axis], p[axis]);
            worldHi[axis] = std::max(worldHi[axis], p[axis]);
        }
        picture.camera.Transform(p, false);
        for (int axis = 0; axis < 2; ++axis)
        {
            framing.lo[axis] = std::min(framing.lo[axis], p[axis]);
            framing.hi[axis] = std::max(framing.hi[axis], p[axis]);
        }
    }
    for (int axis = 0; axis < 3; ++axis)
        framing.world[axis] = worldHi[axis] - worldLo[axis];
    return framing;
}

/// The whole part is inside the picture and fills most of it.
void ExpectFramed(Picture const& picture, std::string const& label)
{
    Framing const f = FramingOf(picture);
    for (int axis = 0; axis < 2; ++axis)
    {
        EXPECT_GE(f.lo[axis], -1.0) << label << ", axis " << axis;
        EXPECT_LE(f.hi[axis], 1.0) << label << ", axis " << axis;
    }
    EXPECT_GT(std::max(f.hi[0] - f.lo[0], f.hi[1] - f.lo[1]), 1.0) << label << ": the part is drawn too small";
}

/// Holds the part's mesh lock on a thread of its own, as an operation on a worker thread does, until released.
class MeshHolder
{
public:
    explicit MeshHolder(Part& part)
        : _thread([this, &part] {
              LockedResource<MStlBase> const lock = part.GetLockedStlBase();
              _held.set_value();
              std::unique_lock wait(_mutex);
              _wake.wait(wait, [this] { return _released; });
          })
    {
        _held.get_future().wait();
    }
    ~MeshHolder()
    {
        {
            std::lock_guard const guard(_mutex);
            _released = true;
        }
        _wake.notify_one();
        _thread.join();
    }
    MeshHolder(MeshHolder const&) = delete;
    MeshHolder& operator=(MeshHolder const&) = delete;

private:
    std::promise<void> _held;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _released = false;
    std::thread _thread;
};

} // namespace

// The picture is framed by the part as drawn, whatever the copy of the part's state the item holds: a mesh
// that a worker attached before anyone was told, or a transform set while a worker held the mesh, whose
// box is made only when the mesh is next locked.
TEST(PartItemOnRenderThread, ThePictureOfAPartIsFramedByTheMeshAndTransformItShows)
{
    struct Case
    {
        char const* name;
        bool startsWithMesh;
        std::function<void(Part&)> change; ///< after the item was made
    };
    Case const cases[] = {
        {"a mesh attached by a worker before the notification", false,
         [](Part& part) {
             std::unique_ptr<MStlBase> mesh = MakeBox(10, 10, 10);
             std::thread([&] { part.AttachStl(mesh, false); }).join();
         }},
        {"a part moved while a worker held its mesh", true,
         [](Part& part) {
             MeshHolder const holder(part);
             MMTransformMatrix moved;
             moved.MakeTranslation(MMPoint3d<double>(500, -300, 20));
             part.SetTransformToWorld(moved);
         }},
    };
    for (Case const& c : cases)
    {
        std::shared_ptr<Part> const part = c.startsWithMesh ? MakeCubePart() : std::make_shared<Part>("imported");
        auto item = std::make_unique<Mesh>(part);
        c.change(*part);
        auto renderer = std::make_shared<PicturingRenderer>();
        SceneTest::TestLogger logger;
        DrawFrame(*item, renderer, logger);
        ASSERT_EQ(renderer->pictures.size(), 1u) << c.name;
        ExpectFramed(renderer->pictures.back(), c.name);
    }
}

// A part turned while its picture is being made (a rotation on the application's thread while the render
// thread draws) gets a new picture in the next frame, showing it as it now stands.
TEST(PartItemOnRenderThread, APartTurnedWhileItsPictureIsMadeGetsAPictureOfItsNewPlacement)
{
    auto mesh = MakeBox(40, 10, 10);
    auto part = std::make_shared<Part>("bar");
    part->AttachStl(mesh, false);
    auto item = std::make_unique<Mesh>(part);
    auto renderer = std::make_shared<PicturingRenderer>();
    // The frame holds the part's mesh while it makes the picture: the turn comes from another thread.
    renderer->duringGeometry = [&part] {
        std::thread([&part] {
            MMTransformMatrix turned;
            turned.MakeRotationXYZ(0, 0, 90);
            part->SetTransformToWorld(turned);
            part->InvalidateThumbnail();
        }).join();
    };
    SceneTest::TestLogger logger;
    DrawFrame(*item, renderer, logger);
    DrawFrame(*item, renderer, logger);
    ASSERT_FALSE(renderer->pictures.empty());
    Picture const& last = renderer->pictures.back();
    ExpectFramed(last, "after the turn");
    Framing const f = FramingOf(last);
    std::vector<double> const box = part->GetBoundingBox();
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(f.world[axis], box[axis + 3] - box[axis], 1e-3 * (1 + std::abs(f.world[axis])))
            << "axis " << axis << ": the picture shows the part as it stands";
}

// The triangle edges are those of the shaded geometry drawn with them: a geometry change that a frame
// cannot act on while a worker holds the mesh is drawn, edges too, once the mesh is free.
TEST(PartItemFrames, TriangleEdgesFollowTheShadedGeometryMadeAfterTheMeshWasBusy)
{
    std::shared_ptr<Part> const part = MakeCubePart();
    part->SetVisualizationModeEnabled(VisualizationMode::VM_Triangles, true);
    part->SetVisualizationModeEnabled(VisualizationMode::VM_BadEdges, false);
    part->SetIsSelected(false);
    auto item = std::make_unique<Mesh>(part);
    auto renderer = std::make_shared<DrawingRenderer>();
    SceneTest::TestLogger logger;
    ASSERT_EQ(DrawFrame(*item, renderer, logger), 2u) << "the shaded triangles and their edges";
    std::shared_ptr<PreviewTest::KeptMesh> const shaded = renderer->meshes.front();
    auto edges = [&renderer] { return renderer->meshes.back(); };
    EXPECT_EQ(edges()->geometry, shaded->geometry);

    part->NotifyGeometryChanged();
    {
        MeshHolder const worker(*part);
        EXPECT_EQ(DrawFrame(*item, renderer, logger), 2u) << "the last geometry while the mesh is busy";
    }
    std::shared_ptr<TrevSDK::Rendering::IGeometry> const old = shaded->geometry;
    EXPECT_EQ(DrawFrame(*item, renderer, logger), 2u);
    EXPECT_NE(shaded->geometry, old) << "the shaded geometry is made again once the mesh is free";
    EXPECT_EQ(edges()->geometry, shaded->geometry);
}

// A mesh that carries its own triangle colours is lit through them: the part's colour weighs the vertex
// colours instead of painting the triangles.
TEST(PartItemFrames, AColouredMeshIsLitThroughItsVertexColours)
{
    Color const colour(0.25f, 0.75f, 0.5f, 1.0f);
    Color const black(0, 0, 0, 1), grey1(0.1f, 0.1f, 0.1f, 1.0f), grey2(0.2f, 0.2f, 0.2f, 1.0f);
    for (bool const coloured : {false, true})
    {
        auto mesh = MakeBox(10, 10, 10);
        if (coloured)
            ASSERT_NE(mesh->GetColorMasks().CreateMainTriangleColorMask(), nullptr);
        auto part = std::make_shared<Part>("cube");
        part->AttachStl(mesh, false);
        part->SetColor(colour);
        Mesh item(part);
        auto renderer = std::make_shared<DrawingRenderer>();
        SceneTest::TestLogger logger;
        ASSERT_GE(DrawFrame(item, renderer, logger), 1u);
        ASSERT_FALSE(renderer->meshes.empty());
        auto const* shaded =
            dynamic_cast<PreviewTest::KeptMaterial const*>(renderer->meshes.front()->material.get());
        ASSERT_NE(shaded, nullptr);
        auto const& front = shaded->front;
        EXPECT_EQ(front.useVertexColors, coloured);
        EXPECT_EQ(front.ambient, coloured ? black : grey1) << coloured;
        EXPECT_EQ(front.diffuse, coloured ? black : colour) << coloured;
        EXPECT_EQ(front.specular, coloured ? black : grey2) << coloured;
        EXPECT_EQ(front.shininess, 20.0f);
        if (coloured)
        {
            EXPECT_EQ(front.ambientModulation, grey1);
            EXPECT_EQ(front.diffuseModulation, colour);
            EXPECT_EQ(front.specularModulation, grey2);
        }
        else
        {
            // Triangles without a colour of their own carry the default red.
            auto const* geometry = dynamic_cast<TrevTrianglesRenderingTest::CopiedGeometry const*>(
                renderer->meshes.front()->geometry.get());
            ASSERT_NE(geometry, nullptr);
            ASSERT_EQ(geometry->description.GetColorCount(), 1u);
            ASSERT_GT(geometry->vertices, 0u);
            std::size_t const stride = TrevSDK::Rendering::GetStride(geometry->description) / 4u;
            unsigned char bytes[4];
            std::memcpy(bytes, &geometry->floats[stride - 1], 4);
            EXPECT_EQ(bytes[0], 255);
            EXPECT_EQ(bytes[1], 0);
            EXPECT_EQ(bytes[2], 0);
            EXPECT_EQ(bytes[3], 255);
        }
    }
}

namespace
{
/// Two triangles folded along the x axis by `degrees`, 10 mm on a side.
std::unique_ptr<MStlBase> MakeFold(double degrees)
{
    double const a = degrees * M_PI / 180;
    auto mesh = std::make_unique<MStlBase>();
    mesh->AddTriangle(0, 0, 0, 100000, 0, 0, 0, 100000, 0, nullptr);
    mesh->AddTriangle(100000, 0, 0, 0, 0, 0, 0, std::lround(-100000 * std::cos(a)),
                      std::lround(100000 * std::sin(a)), nullptr);
    mesh->UpdateExtremes(true);
    return mesh;
}

std::shared_ptr<Part> MakeFoldPart(double degrees)
{
    auto mesh = MakeFold(degrees);
    auto part = std::make_shared<Part>("fold");
    part->AttachStl(mesh, false);
    return part;
}

/// How many different normals the vertices of the part's shaded geometry carry.
std::size_t DistinctNormals(PreviewTest::KeptMesh const& shaded)
{
    auto const* geometry =
        dynamic_cast<TrevTrianglesRenderingTest::CopiedGeometry const*>(shaded.geometry.get());
    EXPECT_NE(geometry, nullptr);
    if (geometry == nullptr)
        return 0;
    EXPECT_EQ(geometry->description.GetPositionCount(), 1u);
    EXPECT_EQ(geometry->description.GetNormalCount(), 1u);
    std::size_t const stride = TrevSDK::Rendering::GetStride(geometry->description) / 4u;
    std::vector<std::array<float, 3>> normals;
    for (std::size_t v = 0; v < geometry->vertices; ++v)
    {
        float const* n = &geometry->floats[v * stride + 3];
        bool const known = std::any_of(normals.begin(), normals.end(), [n](std::array<float, 3> const& m) {
            return std::abs(m[0] - n[0]) < 1e-4f && std::abs(m[1] - n[1]) < 1e-4f &&
                   std::abs(m[2] - n[2]) < 1e-4f;
        });
        if (!known)
            normals.push_back({n[0], n[1], n[2]});
    }
    return normals.size();
}
} // namespace

// Smooth shading blends the faces of a fold below 15 degrees and keeps sharper folds, and the switch
// makes the shaded geometry again: a fold shows its two flat faces only, or blended normals on its edge.
TEST(PartItemFrames, SmoothShadingBlendsFoldsBelowFifteenDegreesOnly)
{
    struct Row
    {
        double fold;
        bool smooth, blended;
    };
    for (Row const row : {Row{10, false, false}, Row{10, true, true}, Row{20, true, false}})
    {
        SCOPED_TRACE(std::to_string(row.fold) + (row.smooth ? " degrees, smooth" : " degrees, flat"));
        std::shared_ptr<Part> const part = MakeFoldPart(row.fold);
        part->SetIsSelected(false);
        auto item = std::make_unique<Mesh>(part);
        auto renderer = std::make_shared<DrawingRenderer>();
        SceneTest::TestLogger logger;
        ASSERT_GE(DrawFrame(*item, renderer, logger), 1u);
        ASSERT_FALSE(renderer->meshes.empty());
        EXPECT_EQ(DistinctNormals(*renderer->meshes.front()), 2u) << "flat at first";
        part->SetVisualizationModeEnabled(VisualizationMode::VM_SmoothShading, row.smooth);
        ASSERT_GE(DrawFrame(*item, renderer, logger), 1u);
        EXPECT_EQ(DistinctNormals(*renderer->meshes.front()) > 2u, row.blended);
    }
}

// Each display style draws its layers with their own mesh type and colour: the shaded triangles (type 0,
// sorted by key 15), the triangle edges over the shaded geometry (type 1, black), the crease wireframe and
// the bad edges (type 2, black and yellow). The mesh keeps its crease wireframe only while a style draws it.
TEST(PartItemFrames, EachStyleDrawsItsLayersWithTheirTypeAndColour)
{
    using TrevSDK::Rendering::MeshType;
    struct Layer
    {
        MeshType type;
        bool lit; ///< the part's Phong material, else a constant colour
        Color colour;
    };
    Color const black(0, 0, 0, 1), yellow(1, 1, 0, 1);
    struct Row
    {
        char const* what;
        VisualizationMode::EVisualizationMode group;
        bool badEdges;
        std::vector<Layer> layers;
        bool wireframe; ///< the mesh's crease wireframe is made
    };
    Row const rows[] = {
        {"shading", VisualizationMode::VM_Shading, false, {{MeshType::Triangles, true, {}}}, false},
        {"triangles",
         VisualizationMode::VM_Triangles,
         false,
         {{MeshType::Triangles, true, {}}, {MeshType::Wireframe, false, black}},
         false},
        {"wireframe", VisualizationMode::VM_Wireframe, false, {{MeshType::Lines, false, black}}, true},
        {"shading and wireframe",
         VisualizationMode::VM_ShadingAndWireframe,
         false,
         {{MeshType::Triangles, true, {}}, {MeshType::Lines, false, black}},
         true},
        {"shading and bad edges",
         VisualizationMode::VM_Shading,
         true,
         {{MeshType::Triangles, true, {}}, {MeshType::Lines, false, yellow}},
         true},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::shared_ptr<Part> const part = MakeCubePart();
        part->SetIsSelected(false);
        // From the wireframe first, so that a style without it must let it go.
        part->SetVisualizationModeEnabled(VisualizationMode::VM_Wireframe, true);
        part->SetVisualizationModeEnabled(VisualizationMode::VM_BadEdges, false);
        Mesh item(part);
        auto renderer = std::make_shared<DrawingRenderer>();
        SceneTest::TestLogger logger;
        DrawFrame(item, renderer, logger);
        part->SetVisualizationModeEnabled(row.group, true);
        part->SetVisualizationModeEnabled(VisualizationMode::VM_BadEdges, row.badEdges);
        auto queue = std::make_shared<SceneTest::RecordingQueue>();
        RenderContext context(renderer, queue, CameraInfo(), logger);
        item.Render(context);
        ASSERT_EQ(queue->appended.size(), row.layers.size());
        for (std::size_t i = 0; i < row.layers.size(); ++i)
        {
            auto const* mesh = dynamic_cast<PreviewTest::KeptMesh const*>(queue->appended[i].first.get());
            ASSERT_NE(mesh, nullptr) << i;
            EXPECT_EQ(mesh->type, row.layers[i].type) << i;
            if (row.layers[i].lit)
            {
                EXPECT_NE(dynamic_cast<PreviewTest::KeptMaterial const*>(mesh->material.get()), nullptr) << i;
                EXPECT_EQ(mesh->sortingKey, 15u) << i;
                continue;
            }
            auto const* constant =
                dynamic_cast<PreviewTest::KeptConstantMaterial const*>(mesh->material.get());
            ASSERT_NE(constant, nullptr) << i;
            EXPECT_EQ(constant->front.color, row.layers[i].colour) << i;
        }
        auto const held = part->TryGetLockedStlBase();
        ASSERT_NE(held, nullptr);
        EXPECT_EQ((*held)->GetWireframe(false) != nullptr, row.wireframe);
    }
}

// Flipped triangles show their back faces red and shiny; without the switch the back is the front.
TEST(PartItemFrames, FlippedTrianglesShowRedShinyBackFaces)
{
    for (bool const flipped : {true, false})
    {
        std::shared_ptr<Part> const part = MakeCubePart();
        part->SetVisualizationModeEnabled(VisualizationMode::VM_FlippedTriangles, flipped);
        Mesh item(part);
        auto renderer = std::make_shared<DrawingRenderer>();
        SceneTest::TestLogger logger;
        ASSERT_GE(DrawFrame(item, renderer, logger), 1u);
        auto const* material =
            dynamic_cast<PreviewTest::KeptMaterial const*>(renderer->meshes.front()->material.get());
        ASSERT_NE(material, nullptr);
        auto expected = material->front;
        if (flipped)
        {
            expected.ambient = Color(1, 0, 0, 1);
            expected.specular = Color(0.6f, 0.6f, 0.6f, 1);
            expected.shininess = 20.0f;
        }
        EXPECT_EQ(material->back.ambient, expected.ambient) << flipped;
        EXPECT_EQ(material->back.diffuse, expected.diffuse) << flipped;
        EXPECT_EQ(material->back.specular, expected.specular) << flipped;
        EXPECT_EQ(material->back.shininess, expected.shininess) << flipped;
    }
}

// The small scene objects' materials by shading style: 0 unlit in the colour; 1 lit in the colour's
// ambient; 2 and 3 lit in its diffuse, with a grey or a coloured highlight; other styles leave the
// highlight at the default.
TEST(SimpleItemMaterials, EachShadingStyleGivesItsMaterial)
{
    Color const c(0.25f, 0.5f, 0.75f, 1.0f), grey(0.1f, 0.1f, 0.1f, 1.0f), black(0, 0, 0, 1);
    auto renderer = std::make_shared<DrawingRenderer>();
    auto const unlit = std::dynamic_pointer_cast<PreviewTest::KeptMesh>(
        RenderHelpers::CreateMesh(std::shared_ptr<TrevSDK::Rendering::IGeometry>(), *renderer, c, 0));
    ASSERT_NE(unlit, nullptr);
    auto const* constant = dynamic_cast<PreviewTest::KeptConstantMaterial const*>(unlit->material.get());
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->front.color, c);
    struct Row
    {
        RenderHelpers::Shading shading;
        Color ambient, diffuse, specular;
    };
    for (Row const& row :
         {Row{1, c, grey, black}, Row{2, grey, c, grey}, Row{3, grey, c, Color(0.25f, 0.5f, 0.75f, 1)},
          Row{7, grey, c, TrevSDK::Rendering::PhongMaterialData().specular}})
    {
        auto const mesh = std::dynamic_pointer_cast<PreviewTest::KeptMesh>(RenderHelpers::CreateMesh(
            std::shared_ptr<TrevSDK::Rendering::IGeometry>(), *renderer, c, row.shading));
        ASSERT_NE(mesh, nullptr);
        auto const* lit = dynamic_cast<PreviewTest::KeptMaterial const*>(mesh->material.get());
        ASSERT_NE(lit, nullptr) << row.shading;
        EXPECT_EQ(lit->front.ambient, row.ambient) << row.shading;
        EXPECT_EQ(lit->front.diffuse, row.diffuse) << row.shading;
        EXPECT_EQ(lit->front.specular, row.specular) << row.shading;
        EXPECT_EQ(lit->front.shininess, 20.0f) << row.shading;
    }
    // Made from a mesh, the faces of folds below 15 degrees are blended.
    for (auto const& [fold, blended] : {std::pair{10.0, true}, std::pair{20.0, false}})
    {
        auto const mesh = std::dynamic_pointer_cast<PreviewTest::KeptMesh>(
            RenderHelpers::CreateMesh(*MakeFold(fold), renderer, c, 2));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(DistinctNormals(*mesh) > 2u, blended) << fold;
    }
}

namespace
{
/// Keeps what each wide-line geometry was asked for.
class WideLineRenderer final : public DrawingRenderer
{
public:
    std::shared_ptr<TrevSDK::Rendering::IGeometry> CreateStaticWideLineGeometry(
        TrevSDK::Rendering::IVertexSource& source, float width, bool flag) override
    {
        widths.push_back(width);
        flags.push_back(flag);
        return DrawingRenderer::CreateStaticWideLineGeometry(source, width, flag);
    }
    std::vector<float> widths;
    std::vector<bool> flags;
};
} // namespace

// The wire box draws its twelve edges as wide lines in one colour on both sides, made anew with the
// asked width at every frame, placed by the given transform.
TEST(WiredBoxFrames, EachFrameMakesTheLinesAnewAtItsWidthAndPlacement)
{
    auto renderer = std::make_shared<WideLineRenderer>();
    Color const colour(0.2f, 0.4f, 0.6f, 1.0f);
    WiredBox3D box({1, 2, 3}, {10, 20, 30}, renderer, colour);
    MMTransformMatrix shift;
    shift.MakeTranslation(MMPoint3d<double>(5, 0, 0));
    SceneTest::RecordingQueue queue;
    box.Render(queue, shift, 2.5f);
    box.Render(queue, MMTransformMatrix(), 4.0f);
    EXPECT_EQ(renderer->widths, (std::vector<float>{2.5f, 4.0f}));
    EXPECT_EQ(renderer->flags, (std::vector<bool>{true, true}));
    ASSERT_EQ(queue.appended.size(), 2u);
    auto const* mesh = dynamic_cast<PreviewTest::KeptMesh const*>(queue.appended[0].first.get());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->type, TrevSDK::Rendering::MeshType::Triangles);
    EXPECT_EQ(mesh->Vertices(), 24u);
    auto const* material = dynamic_cast<PreviewTest::KeptConstantMaterial const*>(mesh->material.get());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->front.color, colour);
    EXPECT_EQ(material->back.color, colour);
    box.Render(queue, shift, 1.0f);
    MMPoint3d<double> const moved = mesh->GetTransformationToWorld()(MMPoint3d<double>(0, 0, 0), false);
    EXPECT_DOUBLE_EQ(moved.x, 5.0);
}

// The picture shows the part in light grey, lit along the picture's view, opaque, on a magenta key that
// the reduction leaves out; the mesh then gets its own look back for the scene.
TEST(PartItemOnRenderThread, ThePictureIsLightGreyOnTheKeyAndTheMeshGetsItsLookBack)
{
    std::shared_ptr<Part> const part = MakeCubePart();
    Color const colour(0.25f, 0.75f, 0.5f, 1.0f);
    part->SetColor(colour);
    part->SetVisualizationModeEnabled(VisualizationMode::VM_FlippedTriangles, true);
    auto item = std::make_unique<Mesh>(part);
    auto renderer = std::make_shared<PicturingRenderer>();
    SceneTest::TestLogger logger;
    DrawFrame(*item, renderer, logger);
    ASSERT_EQ(renderer->pictures.size(), 1u);
    auto const shaded = renderer->meshes.front();
    shaded->transparency = 0.5f;
    part->InvalidateThumbnail();
    DrawFrame(*item, renderer, logger);
    ASSERT_EQ(renderer->pictures.size(), 2u);
    Picture const& picture = renderer->pictures.back();
    Color const black(0, 0, 0, 1), grey(0.9f, 0.9f, 0.9f, 1);
    for (auto const* side : {&picture.front, &picture.back})
    {
        EXPECT_EQ(side->ambient, black);
        EXPECT_EQ(side->diffuse, grey);
        EXPECT_EQ(side->specular, black);
        EXPECT_EQ(side->shininess, 20.0f);
        EXPECT_FALSE(side->useVertexColors);
    }
    EXPECT_EQ(picture.transparency, 0.0f) << "drawn opaque";
    EXPECT_EQ(picture.clear, Color(1, 0, 1, 0)) << "on the magenta key";
    ASSERT_EQ(picture.lights.size(), 1u);
    // Seen from the isometric corner, the light comes along the view, not straight down.
    EXPECT_GT(std::abs(picture.lights[0].direction[0]), 0.1f);
    EXPECT_GT(std::abs(picture.lights[0].direction[1]), 0.1f);
    EXPECT_EQ(shaded->transparency, 0.5f) << "the mesh's own transparency back";
    auto const* material = dynamic_cast<PreviewTest::KeptMaterial const*>(shaded->material.get());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->front.diffuse, colour);
    EXPECT_EQ(material->back.ambient, Color(1, 0, 0, 1));
}

// The picture's view is fitted to the part's box grown by 1.2 in every direction: a bar along any axis
// spans 1 / 1.2 of the picture's wider side, centred.
TEST(PartItemOnRenderThread, APictureKeepsAMarginOfTheFactorAlongEveryAxis)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        double size[3] = {10, 10, 10};
        size[axis] = 100;
        auto mesh = MakeBox(size[0], size[1], size[2]);
        auto part = std::make_shared<Part>("bar");
        part->AttachStl(mesh, false);
        auto item = std::make_unique<Mesh>(part);
        auto renderer = std::make_shared<PicturingRenderer>();
        SceneTest::TestLogger logger;
        DrawFrame(*item, renderer, logger);
        ASSERT_EQ(renderer->pictures.size(), 1u) << axis;
        Framing const f = FramingOf(renderer->pictures.back());
        double const wider = std::max(f.hi[0] - f.lo[0], f.hi[1] - f.lo[1]);
        EXPECT_NEAR(wider, 2.0 / 1.2, 0.02) << "bar along axis " << axis;
        EXPECT_NEAR(f.lo[0], -f.hi[0], 1e-6) << axis;
        EXPECT_NEAR(f.lo[1], -f.hi[1], 1e-6) << axis;
    }
}

namespace
{
/// A thumbnail target whose picture has a 2 x 2 block of colour in its top left corner on the magenta key
/// (or only the key), handed over in the row order asked for, as the device does.
class CornerTarget final : public ThumbnailTarget
{
public:
    explicit CornerTarget(bool const& covered) : _covered(covered) {}
    void Draw(TrevSDK::Rendering::IRenderQueue&, Color const&) override {}
    bool ExtractImageData(TrevSDK::Rendering::ImageDescription image) override
    {
        auto* bytes = static_cast<unsigned char*>(image.data);
        for (std::uint32_t row = 0; row < 144; ++row)
            for (std::uint32_t x = 0; x < 144; ++x)
            {
                std::uint32_t const fromTop = image.rowOrder == 1 ? 143 - row : row;
                bool const corner = _covered && fromTop < 2 && x < 2;
                unsigned char* p = bytes + (row * 144 + x) * 4;
                p[0] = corner ? 10 : 255, p[1] = corner ? 20 : 0, p[2] = corner ? 30 : 255,
                p[3] = corner ? 255 : 0;
            }
        return true;
    }

private:
    bool const& _covered;
};

class CornerRenderer final : public ThumbnailRenderer
{
public:
    std::shared_ptr<TrevSDK::Rendering::IOffscreenRenderTarget> MakeTarget() override
    {
        return std::make_shared<CornerTarget>(covered);
    }
    bool covered = true;
};
} // namespace

// The part keeps its picture bottom row first, and a render that shows nothing of the part leaves the
// last picture in place.
TEST(PartItemOnRenderThread, ThePartKeepsItsPictureBottomRowFirstAndAnEmptyRenderChangesNothing)
{
    std::shared_ptr<Part> const part = MakeCubePart();
    auto item = std::make_unique<Mesh>(part);
    auto renderer = std::make_shared<CornerRenderer>();
    SceneTest::TestLogger logger;
    DrawFrame(*item, renderer, logger);
    ASSERT_EQ(part->GetThumbnailWidth(), 72u);
    unsigned char const* pixels = part->GetThumbnailPixels();
    ASSERT_NE(pixels, nullptr);
    auto pixel = [&](int x, int row) {
        unsigned char const* p = part->GetThumbnailPixels() + (row * 72 + x) * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(0, 71), (std::vector<int>{10, 20, 30, 255})) << "the picture's top row is stored last";
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 0, 255, 0}));

    renderer->covered = false;
    part->InvalidateThumbnail();
    DrawFrame(*item, renderer, logger);
    ASSERT_NE(part->GetThumbnailPixels(), nullptr);
    EXPECT_EQ(pixel(0, 71), (std::vector<int>{10, 20, 30, 255})) << "kept";
}

// A selected part's brackets are wide lines (triangles) in the edge colour on both sides, made again only
// when the part's box or the view's scale changed, as wide on the screen as their margin.
TEST(PartItemFrames, TheBracketsAreMadeAgainOnlyForANewBoxOrScale)
{
    std::shared_ptr<Part> const part = MakeCubePart();
    part->SetIsSelected(true);
    part->SetVisualizationModeEnabled(VisualizationMode::VM_BadEdges, false);
    Mesh item(part);
    auto renderer = std::make_shared<WideLineRenderer>();
    SceneTest::TestLogger logger;
    CameraInfo camera;
    camera.viewportWidth = camera.viewportHeight = 200;
    camera.projection.MakeScale3D(0.01, 0.01, 1); // 0.5 mm per pixel
    auto frame = [&] {
        auto queue = std::make_shared<SceneTest::RecordingQueue>();
        RenderContext context(renderer, queue, camera, logger);
        item.Render(context);
        return queue;
    };
    auto const first = frame();
    ASSERT_EQ(first->appended.size(), 2u) << "the part and its brackets";
    auto const* brackets = dynamic_cast<PreviewTest::KeptMesh const*>(first->appended[1].first.get());
    ASSERT_NE(brackets, nullptr);
    EXPECT_EQ(brackets->type, TrevSDK::Rendering::MeshType::Triangles);
    auto const* material = dynamic_cast<PreviewTest::KeptConstantMaterial const*>(brackets->material.get());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->front.color, OEM::_PlatformEdgesColour());
    EXPECT_EQ(material->back.color, OEM::_PlatformEdgesColour());
    float const margin = static_cast<float>(std::pow(10.0, 0.25)) * 0.25f;
    ASSERT_EQ(renderer->widths.size(), 1u);
    EXPECT_FLOAT_EQ(renderer->widths[0], margin / 0.5f);
    EXPECT_TRUE(renderer->flags[0]);
    frame();
    EXPECT_EQ(renderer->widths.size(), 1u) << "nothing changed";
    MMTransformMatrix moved;
    moved.MakeTranslation(MMPoint3d<double>(20, 0, 0));
    part->SetTransformToWorld(moved);
    frame();
    EXPECT_EQ(renderer->widths.size(), 2u) << "a new box";
    camera.projection.MakeScale3D(0.02, 0.02, 1); // 0.25 mm per pixel
    frame();
    ASSERT_EQ(renderer->widths.size(), 3u) << "a new scale";
    EXPECT_FLOAT_EQ(renderer->widths[2], margin / 0.25f);
}
