// The geometries drawn by the scene objects of the renderer on the OpenGL 2 device (llvmpipe under Xvfb).
#include "FactoryRenderer.h"
#include "TestMeshes.h"

#include "HeadlessGlContext.h"
#include "rendering/ogl2/Device.h"
#include "rendering/pipeline/Pipeline.h"
#include "rendering/primitivesimplementation/SceneDataFactory.h"
#include "rendering/qtquickrenderer/IRenderer.h"
#include "rendering/shaders/ShaderSourceManager.h"
#include "rendering/trianglesrendering/EdgeGeometries.h"
#include "rendering/trianglesrendering/TriangleGeometries.h"
#include "rendering/utilities/MathUtilities.h"
#include "triangles/data/topology/MStlSurface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace TrevSDK::Rendering;
using namespace TrevTrianglesRenderingTest;

namespace
{
class GeometryOnDevice : public ::testing::Test
{
protected:
    static constexpr unsigned kSide = 64;

    void SetUp() override
    {
        _gl = std::make_unique<TrevOgl2Test::HeadlessGlContext>();
        if (!_gl->Problem().empty())
            GTEST_SKIP() << _gl->Problem();
        _device = Ogl2::CreateDevice(DebugConfiguration(), false);
        ASSERT_TRUE(_device->Validate());
        std::string const folder =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "shaders" / "ogl2").string() +
            "/";
        auto shaders = std::make_shared<ShaderSourceManager>(std::make_shared<ShaderFileSystem>(folder),
                                                             ".vs.glsl", ".ps.glsl");
        _context = Pipeline::CreateGpuContext(_device, shaders);
        _factory = std::make_unique<SceneDataFactory>(_context, shaders, DebugConfiguration());
        _renderer = std::make_shared<TrevTrianglesRenderingTest::FactoryRenderer>(*_factory);
    }
    void TearDown() override
    {
        _renderer.reset();
        _factory.reset();
        _context.reset();
        _device.reset();
    }

    /// Red pixels of the geometry seen along -z, one millimetre per `pixelsPerMm` pixels, centred on (cx,
    /// cy).
    int RedPixels(std::shared_ptr<IGeometry> const& geometry, float cx, float cy, float pixelsPerMm)
    {
        auto queue = _renderer->CreateRenderQueue();
        ViewContext view;
        view.viewTransformation = GetLookAtMatrix({cx, cy, 50}, {cx, cy, 0}, {0, 1, 0});
        view.projection.width = view.projection.height = float(kSide) / pixelsPerMm;
        view.projection.nearPlane = 1;
        view.projection.farPlane = 100;
        queue->SetContext(view);
        auto material = _renderer->CreateConstantMaterial();
        material->SetFront(ConstantMaterialData(TrevSDK::Common::Color(1, 0, 0, 1)));
        material->SetBack(ConstantMaterialData(TrevSDK::Common::Color(1, 0, 0, 1)));
        auto mesh = _renderer->CreateMesh();
        mesh->SetMaterial(material);
        mesh->SetGeometry(geometry);
        queue->Append(mesh);
        auto target = _renderer->CreateOffscreenRenderTarget({kSide, kSide}, AntiAliasing::None);
        target->Draw(*queue, TrevSDK::Common::Color(0, 0, 0, 1));
        std::vector<unsigned char> pixels(kSide * kSide * 4);
        ImageDescription out;
        out.size = {kSide, kSide};
        out.format = PixelFormats::R8G8B8A8;
        out.data = pixels.data();
        EXPECT_TRUE(target->ExtractImageData(out));
        int n = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            n += pixels[i] == 255 && pixels[i + 1] == 0 && pixels[i + 2] == 0;
        return n;
    }

    std::unique_ptr<TrevOgl2Test::HeadlessGlContext> _gl;
    std::shared_ptr<Ogl2::Device> _device;
    std::shared_ptr<IGpuContext> _context;
    std::unique_ptr<SceneDataFactory> _factory;
    std::shared_ptr<IRenderer> _renderer;
};
} // namespace

TEST_F(GeometryOnDevice, StaticCubeCoversItsSquareInBothStorages)
{
    // A 1 mm cube drawn at s pixels per millimetre covers s x s pixels.
    for (int side : {5, 16, 33})
    {
        auto box = MakeBox();
        TriangleGeometryConfiguration const c;
        int const standard =
            RedPixels(MakeStaticTriangleGeometry(*box, c, _renderer), 0.5f, 0.5f, float(side));
        EXPECT_EQ(standard, side * side) << side;
        ASSERT_TRUE(box->GetHybrid().SwitchToCompact());
        EXPECT_EQ(RedPixels(MakeStaticTriangleGeometry(*box, c, _renderer), 0.5f, 0.5f, float(side)),
                  standard)
            << side;
    }
}

TEST_F(GeometryOnDevice, MarkedGeometryDrawsTheMarkedFaceOnlyOnceMarked)
{
    auto box = MakeBox();
    auto geometry = MakeMarkedTriangleGeometry(*box, _renderer);
    EXPECT_EQ(RedPixels(geometry, 0.5f, 0.5f, 20.0f), 0);
    // Both triangles of one face; along -z the face at z = 1 or z = 0 covers the same square.
    int marked = 0;
    for (auto* e = box->GetSurface(0)->GetBeginTriangle(); e != nullptr && marked < 2; e = e->next)
    {
        MStlTriangle& t = e->element;
        bool const flat =
            t.GetPoint(0)->GetZ() == t.GetPoint(1)->GetZ() && t.GetPoint(1)->GetZ() == t.GetPoint(2)->GetZ();
        if (flat)
        {
            t.Mark();
            ++marked;
        }
    }
    ASSERT_EQ(marked, 2);
    geometry->Invalidate();
    EXPECT_EQ(RedPixels(geometry, 0.5f, 0.5f, 20.0f), 400);
}
