// Frames drawn single-sampled by the tile helpers, a band each, against the same frames drawn in one go:
// the same pixels, in the headless GL context of the device's tests (Mesa's llvmpipe in CI); and the same
// frame drawn anti-aliased against the single-sampled one.

#include "Ogl2QtQuickRenderTarget.h"
#include "TileHelpers.h"

#include "OnDeviceTest.h"
#include "VertexList.h"

#include "rendering/pipeline/Pipeline.h"
#include "rendering/primitivesimplementation/SceneDataFactory.h"
#include "rendering/shaders/ShaderSourceManager.h"
#include "rendering/utilities/MathUtilities.h"
#include "testsupport/PngScreenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace TrevSDK::Rendering
{
namespace
{

using Common::Color;
using TrevOgl2Test::Torus;

std::string ShaderFolder()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "shaders" / "ogl2").string() + "/";
}

std::shared_ptr<ShaderSourceManager> Shaders()
{
    return std::make_shared<ShaderSourceManager>(std::make_shared<ShaderFileSystem>(ShaderFolder()), ".vs.glsl",
                                                 ".ps.glsl");
}

class BandedFrameTest : public TrevOgl2Test::OnDeviceTest
{
protected:
    static constexpr std::uint32_t kWidth = 320, kHeight = 240;

    void SetUp() override
    {
        OnDeviceTest::SetUp();
        if (!Ready())
            return;
        auto shaders = Shaders();
        _context = Pipeline::CreateGpuContext(_device, shaders);
        _factory = std::make_unique<SceneDataFactory>(_context, shaders, DebugConfiguration());
        _queue = _factory->CreateRenderQueue();
        _helpers = std::make_shared<TileHelpers>(_device, [] { return Shaders(); }, 4);
        ASSERT_EQ(_helpers->Count(), 4u);
    }
    void TearDown() override
    {
        _helpers.reset();
        _queue.reset();
        _factory.reset();
        _context.reset();
        OnDeviceTest::TearDown();
    }

    /// A row of lit tori seen at a slant, some across the cuts between bands and overlapping each other,
    /// with red back faces, a transparent one, one cut by a clip plane, a wide line, and a small layer
    /// drawn into a corner of the target.
    void Build(bool streamed)
    {
        ViewContext view;
        view.viewTransformation = GetLookAtMatrix({0, -60, 70}, {0, 0, 0}, {0, 0, 1});
        view.projection.fieldOfView = 0.9f;
        view.projection.width = 1.1f;
        view.projection.height = 0.825f;
        view.projection.nearPlane = 1;
        view.projection.farPlane = 300;
        DirectionalLightData light;
        light.color = Color(1, 1, 1, 1);
        light.direction[1] = 0.6f;
        light.direction[2] = -0.8f;
        view.directionalLights = {light};
        _queue->SetContext(view);
        auto torus = std::make_shared<TrevOgl2Test::NormalList>(Torus(9, 3.5f, 48, 24));
        std::shared_ptr<IGeometry> const geometry = _factory->CreateStaticGeometry(*torus);
        for (int i = 0; i < 12; ++i)
        {
            auto material = _factory->CreatePhongMaterial();
            material->SetFront(PhongMaterialData(Color(0.05f, 0.05f, 0.05f, 1),
                                                 Color(0.2f + 0.06f * i, 0.5f, 0.9f - 0.05f * i, 1),
                                                 Color(0.3f, 0.3f, 0.3f, 1), 20));
            material->SetBack(PhongMaterialData(Color(1, 0, 0, 1), Color(0, 0, 0, 1), Color(0, 0, 0, 1), 1));
            auto mesh = _factory->CreateMesh();
            mesh->SetMaterial(material);
            mesh->SetGeometry(geometry);
            mesh->SetTransformationToWorld(GetTranslationMatrix(16.0 * (i % 6) - 40, 20.0 * (i / 6) - 10, 3.0 * (i % 3)));
            if (i == 4)
                mesh->SetTransparency(0.5f);
            if (i == 7)
            {
                MMPlaneEq<float> const plane(1, 0, 0, -4);
                mesh->SetClipPlanes(&plane, 1);
            }
            _queue->Append(mesh);
        }
        TrevOgl2Test::PositionList line({{-45, -25, 0}, {45, 25, 6}});
        auto lineMaterial = _factory->CreateConstantMaterial();
        lineMaterial->SetFront(ConstantMaterialData(Color(0, 0.6f, 0, 1)));
        lineMaterial->SetBack(ConstantMaterialData(Color(0, 0.6f, 0, 1)));
        auto lineMesh = _factory->CreateMesh();
        lineMesh->SetMaterial(lineMaterial);
        lineMesh->SetGeometry(_factory->CreateStaticWideLineGeometry(line, 3, true));
        _queue->Append(lineMesh);
        // A corner layer of its own, as the orientation cube is drawn.
        ViewContext corner = view;
        corner.viewPort = ViewPort::CreateNormalizedViewPort(0.75, 0.7, 0.25, 0.3);
        _queue->SetContext(corner, 5);
        auto cornerMesh = _factory->CreateMesh();
        cornerMesh->SetMaterial(lineMaterial);
        if (streamed)
        {
            auto dynamic = _factory->CreateGeometry();
            dynamic->SetSource(torus);
            dynamic->SetStreaming(true);
            cornerMesh->SetGeometry(dynamic);
        }
        else
            cornerMesh->SetGeometry(geometry);
        cornerMesh->SetTransformationToWorld(GetTranslationMatrix(0, 60, 0));
        _queue->Append(cornerMesh, 5);
    }

    std::vector<unsigned char> Draw(std::shared_ptr<TileHelpers> const& helpers, bool& banded)
    {
        Ogl2QtQuickRenderTarget target({kWidth, kHeight}, AntiAliasing::None, nullptr, _device, helpers);
        target.DrawSingleSampled(*_queue, Color(0.96f, 0.96f, 0.96f, 1));
        banded = target.DrewInBands();
        return Pixels(target);
    }

    // The frame drawn as a view draws it, at the given anti-aliasing level.
    std::vector<unsigned char> DrawAt(AntiAliasing level)
    {
        Ogl2QtQuickRenderTarget target({kWidth, kHeight}, level, nullptr, _device, nullptr);
        target.Draw(*_queue, Color(0.96f, 0.96f, 0.96f, 1));
        return Pixels(target);
    }

    std::vector<unsigned char> Pixels(Ogl2QtQuickRenderTarget& target)
    {
        std::vector<unsigned char> pixels(std::size_t{kWidth} * kHeight * 4);
        ImageDescription out;
        out.size = {kWidth, kHeight};
        out.format = PixelFormats::R8G8B8A8;
        out.rowOrder = 0;
        out.data = pixels.data();
        EXPECT_TRUE(_device->ExtractImageData(target.GetColourTexture(), out));
        return pixels;
    }

    std::shared_ptr<IGpuContext> _context;
    std::unique_ptr<SceneDataFactory> _factory;
    std::shared_ptr<IRenderQueue> _queue;
    std::shared_ptr<TileHelpers> _helpers;
};

TEST_F(BandedFrameTest, HelpersDrawThePixelsOfOneDraw)
{
    if (!Ready())
        return;
    Build(false);
    bool banded = false;
    std::vector<unsigned char> const whole = Draw(nullptr, banded);
    EXPECT_FALSE(banded);
    std::vector<unsigned char> const bands = Draw(_helpers, banded);
    EXPECT_TRUE(banded);
    EXPECT_TRUE(TrevTest::SaveRgbaScreenshot("banded_frame", bands.data(), kWidth, kHeight, TrevTest::Rows::TopFirst));
    std::size_t differing = 0, drawn = 0;
    for (std::size_t i = 0; i < whole.size(); i += 4)
    {
        differing += whole[i] != bands[i] || whole[i + 1] != bands[i + 1] || whole[i + 2] != bands[i + 2];
        drawn += whole[i] != 245 || whole[i + 1] != 245 || whole[i + 2] != 245;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(drawn, whole.size() / 4 / 4) << "the scene covers a good part of the picture";
    // A second frame reuses what the helpers made for the first.
    EXPECT_TRUE(Draw(_helpers, banded) == whole);
    EXPECT_TRUE(banded);
}

// An anti-aliased target draws into a multisampled image and resolves it into its texture: the outlines'
// pixels are blended, the insides and the background are those of the frame drawn single-sampled.
TEST_F(BandedFrameTest, AnAntiAliasedFrameDiffersFromTheSingleSampledOneOnlyAlongTheOutlines)
{
    if (!Ready())
        return;
    Build(false);
    std::vector<unsigned char> const single = DrawAt(AntiAliasing::None);
    bool banded = true;
    EXPECT_TRUE(Draw(nullptr, banded) == single);
    std::vector<unsigned char> const smooth = DrawAt(AntiAliasing::Samples4);
    EXPECT_TRUE(TrevTest::SaveRgbaScreenshot("antialiased_frame", smooth.data(), kWidth, kHeight,
                                             TrevTest::Rows::TopFirst));
    std::size_t differing = 0, drawn = 0;
    for (std::size_t i = 0; i < single.size(); i += 4)
    {
        differing +=
            single[i] != smooth[i] || single[i + 1] != smooth[i + 1] || single[i + 2] != smooth[i + 2];
        drawn += single[i] != 245 || single[i + 1] != 245 || single[i + 2] != 245;
    }
    EXPECT_GT(differing, 0u);
    EXPECT_LT(differing, drawn / 2);
}

TEST_F(BandedFrameTest, AFrameThatStreamsIsDrawnInOneGo)
{
    if (!Ready())
        return;
    Build(true);
    bool banded = true;
    std::vector<unsigned char> const whole = Draw(nullptr, banded);
    std::vector<unsigned char> const again = Draw(_helpers, banded);
    EXPECT_FALSE(banded) << "streamed vertices are made by the device that draws them";
    EXPECT_TRUE(again == whole);
}

} // namespace
} // namespace TrevSDK::Rendering
