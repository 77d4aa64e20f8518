// The geometries drawn by the scene objects of the renderer on the OpenGL 2 device (llvmpipe under Xvfb).
#include "FactoryRenderer.h"
#include "TestMeshes.h"

#include "HeadlessGlContext.h"
#include "rendering/ogl2/Device.h"
#include "rendering/pipeline/Pipeline.h"
#include "rendering/primitivesimplementation/SceneDataFactory.h"
#include "rendering/primitivesimplementation/StaticGeometry.h"
#include "rendering/primitivesimplementation/IRenderer.h"
#include "rendering/shaders/ShaderSourceManager.h"
#include "rendering/trianglesrendering/EdgeGeometries.h"
#include "rendering/trianglesrendering/TextureImages.h"
#include "rendering/trianglesrendering/TexturedGeometries.h"
#include "rendering/trianglesrendering/TriangleGeometries.h"
#include "rendering/trianglesrendering/TriangleVertexSources.h"
#include "rendering/utilities/MathUtilities.h"
#include "common/imagebitmap/ImageBitmap.h"
#include "testsupport/PngScreenshot.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/topology/MStlSurface.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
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
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "shaders" / "ogl2").string() + "/";
        auto shaders =
            std::make_shared<ShaderSourceManager>(std::make_shared<ShaderFileSystem>(folder), ".vs.glsl", ".ps.glsl");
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

    /// Red pixels of the geometry seen along -z, one millimetre per `pixelsPerMm` pixels, centred on (cx, cy).
    int RedPixels(std::shared_ptr<IGeometry> const& geometry, float cx, float cy, float pixelsPerMm)
    {
        auto const pixels = Draw(geometry, ConstantMaterialData(TrevSDK::Common::Color(1, 0, 0, 1)), cx, cy,
                                 pixelsPerMm);
        int n = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            n += pixels[i] == 255 && pixels[i + 1] == 0 && pixels[i + 2] == 0;
        return n;
    }

    /// The picture (RGBA, top row first, no multisampling) of the geometry under `material` in the view `queue` holds.
    template <typename Queue, typename Material>
    std::vector<unsigned char> Shoot(Queue const& queue, Material const& material,
                                     std::shared_ptr<IGeometry> const& geometry)
    {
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
        return pixels;
    }

    /// The picture of the geometry under a grey lit material, seen at a slant from the front, lit from the
    /// left.
    std::vector<unsigned char> LitPicture(std::shared_ptr<IGeometry> const& geometry)
    {
        auto material = _renderer->CreatePhongMaterial();
        material->SetFront(PhongMaterialData(TrevSDK::Common::Color(0.1f, 0.1f, 0.1f, 1),
                                             TrevSDK::Common::Color(0.7f, 0.7f, 0.7f, 1),
                                             TrevSDK::Common::Color(0.2f, 0.2f, 0.2f, 1), 20));
        MBoundingBox3D<float> const box = geometry->GetBoundingBox();
        float const cx = (box.GetMin(0) + box.GetMax(0)) / 2, cy = (box.GetMin(1) + box.GetMax(1)) / 2,
                    cz = (box.GetMin(2) + box.GetMax(2)) / 2;
        auto queue = _renderer->CreateRenderQueue();
        ViewContext view;
        view.viewTransformation = GetLookAtMatrix({cx + 60, cy - 80, cz + 50}, {cx, cy, cz}, {0, 0, 1});
        view.projection.width = view.projection.height = 1.5f * box.GetMaximumLength();
        view.projection.nearPlane = 1;
        view.projection.farPlane = 300;
        DirectionalLightData light;
        light.color = TrevSDK::Common::Color(1, 1, 1, 1);
        light.direction[0] = -0.6f;
        light.direction[2] = -0.8f;
        view.directionalLights = {light};
        queue->SetContext(view);
        return Shoot(queue, material, geometry);
    }

    /// The picture (RGBA, top row first) of the geometry under a constant material on both faces, seen along -z.
    std::vector<unsigned char> Draw(std::shared_ptr<IGeometry> const& geometry, ConstantMaterialData const& face,
                                    float cx, float cy, float pixelsPerMm)
    {
        auto queue = _renderer->CreateRenderQueue();
        ViewContext view;
        view.viewTransformation = GetLookAtMatrix({cx, cy, 50}, {cx, cy, 0}, {0, 1, 0});
        view.projection.width = view.projection.height = float(kSide) / pixelsPerMm;
        view.projection.nearPlane = 1;
        view.projection.farPlane = 100;
        queue->SetContext(view);
        auto material = _renderer->CreateConstantMaterial();
        material->SetFront(face);
        material->SetBack(face);
        return Shoot(queue, material, geometry);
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
        int const standard = RedPixels(MakeStaticTriangleGeometry(*box, c, _renderer), 0.5f, 0.5f, float(side));
        EXPECT_EQ(standard, side * side) << side;
        ASSERT_TRUE(box->GetHybrid().SwitchToCompact());
        EXPECT_EQ(RedPixels(MakeStaticTriangleGeometry(*box, c, _renderer), 0.5f, 0.5f, float(side)), standard)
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
        bool const flat = t.GetPoint(0)->GetZ() == t.GetPoint(1)->GetZ() && t.GetPoint(1)->GetZ() == t.GetPoint(2)->GetZ();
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

TEST_F(GeometryOnDevice, BothTextureImagesShowTheBoardScaledExactly)
{
    // A 4 x 4 board, 5 pixels a texel at 20 pixels a millimetre, on the top face of a 1 mm cube with u = x and
    // v = y. The bitmap's row 0 is the top of the picture, at v = 1.
    constexpr int m = 4;
    auto colour = [](int tx, int ty) {
        return std::array<unsigned char, 3>{static_cast<unsigned char>(40 * tx + 30),
                                            static_cast<unsigned char>(40 * ty + 30),
                                            static_cast<unsigned char>((tx + ty) % 2 == 0 ? 255 : 0)};
    };
    TrevSDK::Common::ImageBitmap bitmap;
    bitmap.Create(m, m);
    for (int ty = 0; ty < m; ++ty)
        for (int tx = 0; tx < m; ++tx)
        {
            auto const c = colour(tx, ty);
            bitmap.SetPixel(tx, ty, 0xFF000000u | std::uint64_t(c[0]) << 16 | std::uint64_t(c[1]) << 8 | c[2]);
        }
    auto box = MakeBox();
    MStlTexture* texture = box->AddTexture();
    for (auto* e = box->GetSurface(0)->GetBeginTriangle(); e != nullptr; e = e->next)
    {
        MStlTriangle& t = e->element;
        bool const top = t.GetPoint(0)->GetZ() == 10000 && t.GetPoint(1)->GetZ() == 10000 && t.GetPoint(2)->GetZ() == 10000;
        if (!top)
            continue;
        MStlTextureCoordinates c;
        for (int k = 0; k < 3; ++k)
        {
            c.u[k] = static_cast<float>(t.GetPoint(k)->GetX()) / 10000.0f;
            c.v[k] = static_cast<float>(t.GetPoint(k)->GetY()) / 10000.0f;
        }
        texture->AddTriangle(&t, c, true);
    }
    TriangleGeometryConfiguration config;
    config.useNormals = false;
    auto lazy = Draw(MakeStaticTexturedGeometry(*texture, config, _renderer),
                     ConstantMaterialData(MakeImage(bitmap, _renderer)), 0.5f, 0.5f, 20.0f);
    auto copied = Draw(MakeStaticTexturedGeometry(*texture, config, _renderer),
                       ConstantMaterialData(MakeStaticImage(bitmap, _renderer)), 0.5f, 0.5f, 20.0f);
    EXPECT_EQ(lazy, copied);
    EXPECT_TRUE(TrevTest::SaveRgbaScreenshot("board", lazy.data(), kSide, kSide, TrevTest::Rows::TopFirst));

    int mismatches = 0;
    for (unsigned row = 0; row < kSide; ++row)
        for (unsigned column = 0; column < kSide; ++column)
        {
            // Pixel centres in millimetres; the target's rows run from the top down.
            double const x = 0.5 + (column + 0.5 - kSide / 2.0) / 20.0, y = 0.5 + (kSide / 2.0 - row - 0.5) / 20.0;
            std::array<unsigned char, 3> expected{0, 0, 0};
            if (x > 0 && x < 1 && y > 0 && y < 1)
                expected = colour(int(x * m), m - 1 - int(y * m));
            unsigned char const* got = &lazy[(row * kSide + column) * 4];
            if ((got[0] != expected[0] || got[1] != expected[1] || got[2] != expected[2]) && ++mismatches < 5)
                ADD_FAILURE() << "pixel " << column << "," << row << ": " << int(got[0]) << " " << int(got[1]) << " "
                              << int(got[2]);
        }
    EXPECT_EQ(mismatches, 0);
}

/// The vertices a static geometry stores (the distinct ones where it draws by index).
std::uint64_t StoredVertices(std::shared_ptr<IGeometry> const& geometry)
{
    std::uint64_t n = 0;
    if (auto const* uploaded = dynamic_cast<StaticGeometry const*>(geometry.get()))
        for (auto const& call : uploaded->GetDrawCalls())
            n += call.vertexCount;
    return n;
}

/// Pixels of two pictures whose colours differ, and the lit pixels of the first.
std::pair<int, int> Compare(std::vector<unsigned char> const& before, std::vector<unsigned char> const& after)
{
    int lit = 0, differing = 0;
    for (std::size_t i = 0; i + 2 < before.size() && i + 2 < after.size(); i += 4)
    {
        lit += before[i] != 0;
        differing += before[i] != after[i] || before[i + 1] != after[i + 1] || before[i + 2] != after[i + 2];
    }
    return {lit, differing};
}

/// A closed torus around z in internal units, `around` x `tube` quads of two triangles, each grid point
/// once: the dihedral angles stay below the smoothing angle for 64 x 32.
std::unique_ptr<MStlBase> MakeTorus(int around, int tube)
{
    auto mesh = std::make_unique<MStlBase>();
    std::vector<MStlPoint*> points;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j)
        {
            double const u = 2 * M_PI * i / around, v = 2 * M_PI * j / tube, ring = 30000 + 10000 * std::cos(v);
            long const c[3] = {std::lround(ring * std::cos(u)), std::lround(ring * std::sin(u)),
                               std::lround(10000 * std::sin(v))};
            points.push_back(mesh->AddPoint(c, false));
        }
    auto at = [&](int i, int j) { return points[(i % around) * tube + j % tube]; };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j)
        {
            mesh->AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), nullptr);
            mesh->AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1), nullptr);
        }
    mesh->UpdateExtremes(true);
    return mesh;
}

TEST_F(GeometryOnDevice, SmoothCornersAreStoredOnceAndDrawTheSamePictureAsThePlainUpload)
{
    struct Case
    {
        char const* what;
        std::unique_ptr<MStlBase> mesh;
        std::uint64_t points; ///< the corners stored in standard storage, where every point has one normal
    };
    Case cases[] = {{"fine torus", MakeTorus(64, 32), 64 * 32},
                    // Coarse: a point's neighbours within the smoothing angle differ from corner to corner.
                    {"coarse sphere", ReadStl(Fixture("sphere_binary.stl")), 0}};
    ASSERT_EQ(cases[0].mesh->GetNumTriangles(), 2u * 64 * 32);
    for (Case& m : cases)
    {
        std::uint64_t const corners = 3ull * m.mesh->GetNumTriangles();
        for (bool compact : {false, true})
        {
            if (compact)
                ASSERT_TRUE(m.mesh->GetHybrid().SwitchToCompact());
            for (bool colours : {false, true})
            {
                TriangleGeometryConfiguration c;
                c.useTriangleColors = colours;
                std::string const what =
                    std::string(m.what) + (compact ? ", compact" : ", standard") + (colours ? ", colours" : "");
                std::shared_ptr<IGeometry> const smooth = MakeStaticTriangleGeometry(*m.mesh, c, _renderer);
                std::shared_ptr<IGeometry> const plain =
                    _renderer->CreateStaticGeometry(*MakeTriangleVertexSource(*m.mesh, c));
                EXPECT_EQ(StoredVertices(plain), corners) << what;
                // In compact storage a corner's normal sums its neighbours' from its own triangle on, so the
                // bits of a point's normal may differ from corner to corner: fewer are shared.
                if (m.points != 0 && !compact)
                    EXPECT_EQ(StoredVertices(smooth), m.points) << what;
                else if (m.points != 0)
                    EXPECT_LT(StoredVertices(smooth) * 2, corners) << what;
                else
                {
                    // Buffers where at most half the corners are new are drawn by index, the others as they
                    // come: never more than every corner, and fewer only by at least half.
                    EXPECT_LE(StoredVertices(smooth), corners) << what;
                    if (StoredVertices(smooth) < corners)
                        EXPECT_LE(StoredVertices(smooth) * 2, corners) << what;
                }
                auto const [lit, differing] = Compare(LitPicture(plain), LitPicture(smooth));
                EXPECT_GT(lit, 500) << what;
                EXPECT_EQ(differing, 0) << what;

                c.thresholdAngle = 0;
                EXPECT_EQ(StoredVertices(MakeStaticTriangleGeometry(*m.mesh, c, _renderer)), corners)
                    << what << ": flat normals keep every corner";
            }
        }
    }
}

namespace
{

/// A flat grid of `columns` x `rows` squares of two triangles over 20 x 20 mm at z = 2 mm, in internal units,
/// each grid point once.
std::unique_ptr<MStlBase> MakeGrid(int columns, int rows)
{
    auto mesh = std::make_unique<MStlBase>();
    std::vector<MStlPoint*> points;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i)
        {
            long const c[3] = {200000L * i / columns, 200000L * j / rows, 20000};
            points.push_back(mesh->AddPoint(c, false));
        }
    auto at = [&](int i, int j) { return points[j * (columns + 1) + i]; };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
        {
            mesh->AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), nullptr);
            mesh->AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1), nullptr);
        }
    mesh->UpdateExtremes(true);
    return mesh;
}

} // namespace

// The view shades parts with flat normals and triangle colours: faces in one plane share their corners.
TEST_F(GeometryOnDevice, FlatFacesShareTheCornersOfTheirPlaneAndDrawTheSamePictureAsThePlainUpload)
{
    struct Case
    {
        char const* what;
        std::unique_ptr<MStlBase> mesh;
        std::uint64_t stored;
    };
    Case cases[] = {{"a grid of 10,000 triangles in one plane", MakeGrid(50, 100), 51 * 101},
                    // Two triangles of a face bring four corners of six: too few repeat to draw by index.
                    {"a cube", ReadStl(Fixture("cube_ascii.stl")), 36}};
    for (Case const& m : cases)
    {
        TriangleGeometryConfiguration c;
        c.thresholdAngle = 0.0;
        c.useTriangleColors = true;
        std::shared_ptr<IGeometry> const shared = MakeStaticTriangleGeometry(*m.mesh, c, _renderer);
        std::shared_ptr<IGeometry> const plain =
            _renderer->CreateStaticGeometry(*MakeTriangleVertexSource(*m.mesh, c));
        EXPECT_EQ(StoredVertices(plain), 3 * m.mesh->GetNumTriangles()) << m.what;
        EXPECT_EQ(StoredVertices(shared), m.stored) << m.what;
        auto const [lit, differing] = Compare(LitPicture(plain), LitPicture(shared));
        EXPECT_GT(lit, 500) << m.what;
        EXPECT_EQ(differing, 0) << m.what;
    }
}
