// Scenes drawn through the scene data factory, the render queue and our shader texts on the OpenGL 2
// device (Mesa's llvmpipe in CI), counted pixel by pixel.

#include "OnDeviceTest.h"
#include "ReferenceCompiler.h"
#include "VertexList.h"

#include "rendering/ogl2/Device.h"
#include "rendering/pipeline/Pipeline.h"
#include "rendering/primitivesimplementation/SceneDataFactory.h"
#include "rendering/primitivesimplementation/StaticGeometry.h"
#include "rendering/shaders/ShaderSourceManager.h"
#include "rendering/utilities/MathUtilities.h"
#include "rendering/utilities/Vertices.h"
#include "testsupport/PngScreenshot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

namespace TrevSDK::Rendering
{
namespace
{

using Common::Color;
using TrevOgl2Test::Cube;
using TrevOgl2Test::Torus;
using Vertices = TrevOgl2Test::PositionList;

/// The shader texts the build copies beside the test programs.
std::string ShaderFolder()
{
    // The folder is found from the running program's own path, so the tests do not depend on the
    // working directory. The closing "/" matters because file names are appended directly to this
    // string.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "shaders" / "ogl2").string() + "/";
}

/// Our shader texts, keeping every program text it handed out by key, so that the texts the scene objects
/// asked for can also go through the reference compiler.
class RecordingShaderSources : public IShaderSourceManager, public IShaderFlagRepository
{
public:
    RecordingShaderSources()
        : _texts(std::make_shared<ShaderFileSystem>(ShaderFolder()), ".vs.glsl", ".ps.glsl")
    {
    }
    ShaderSources GetShaderSources(ShaderKey const& key) override
    {
        // Texts come unchanged from the wrapped manager. `emplace` keeps the first entry for a
        // key, so asking again for the same shader adds nothing to the record.
        ShaderSources sources = _texts.GetShaderSources(key);
        _handedOut.emplace(key, sources);
        return sources;
    }
    std::pair<bool, std::uint64_t> FindFlag(StringId name) const override { return _texts.FindFlag(name); }
    std::map<ShaderKey, ShaderSources> const& HandedOut() const { return _handedOut; }

private:
    ShaderSourceManager _texts;
    std::map<ShaderKey, ShaderSources> _handedOut;
};

// Fixture that owns a device context, a scene data factory and one render queue. A test builds
// meshes, appends them to `_queue` and calls `Count`, which draws and leaves the picture in
// `_pixels` for closer checks. `TearDown` then links the shader texts the test asked for in the
// reference compiler, so each test also covers the programs it used.
class SceneOnDeviceTest : public TrevOgl2Test::OnDeviceTest
{
protected:
    // Being even, the side puts the world origin on the corner between four pixels. Shapes with
    // whole-number edges therefore end between pixel centres and can be counted exactly.
    static constexpr unsigned kSide = 64;

    void SetUp() override
    {
        OnDeviceTest::SetUp();
        // Without a device the members below stay null. `TearDown` relies on that when it tests
        // `_shaders` before reading the record.
        if (!Ready())
            return;
        _shaders = std::make_shared<RecordingShaderSources>();
        _context = Pipeline::CreateGpuContext(_device, _shaders);
        // Context and factory share one object, so the flag bits looked up by name and the program
        // texts handed out come from the same manager.
        _factory = std::make_unique<SceneDataFactory>(_context, _shaders, DebugConfiguration());
        _queue = _factory->CreateRenderQueue();
        _queue->SetContext(FrontView());
    }

    /// Looking from (0, 0, 50) at the origin, y up, one unit per pixel, depth from 1 to 100.
    static ViewContext FrontView()
    {
        // With the eye at z = 50, the depth range 1 to 100 keeps geometry between z = 49 and z =
        // -50. In x and y the view reaches from -32 to 32. A new scene has to stay within these
        // bounds or it will be cut.
        ViewContext view;
        view.viewTransformation = GetLookAtMatrix({0, 0, 50}, {0, 0, 0}, {0, 1, 0});
        view.projection.width = view.projection.height = float(kSide);
        view.projection.nearPlane = 1;
        view.projection.farPlane = 100;
        return view;
    }
    void TearDown() override
    {
        // Released in the reverse order of creation, with the device last, so that whatever holds
        // device resources goes before it. `_shaders` is kept because its record is read below.
        _queue.reset();
        _factory.reset();
        _context.reset();
        _device.reset();
        // Every program the test made current also links in the reference compiler.
        if (_shaders == nullptr || !TrevShaderTest::HaveReferenceCompiler())
            return;
        for (auto const& [key, sources] : _shaders->HandedOut())
        {
            auto const linked = TrevShaderTest::LinkWithReferenceCompiler(sources);
            // The failure text names the key and its flags, since one shader name can be linked
            // several times with different flags.
            EXPECT_EQ(linked.status, 0) << "shader " << key.name.Value() << " flags " << key.flags << "\n"
                                        << linked.output;
        }
    }

    /// The picture of the last `Count` (the target hands it out top row first) as a screenshot.
    void SavePicture(std::string const& name)
    {
        EXPECT_TRUE(TrevTest::SaveRgbaScreenshot(name, _pixels.data(), kSide, kSide, TrevTest::Rows::TopFirst));
    }

    // Wraps a geometry in a mesh of one flat colour. Front and back get the same colour, so the
    // winding of the triangles cannot change a count, and no light alters the value that `Count`
    // looks for.
    std::shared_ptr<IMesh> Mesh(std::shared_ptr<IGeometry> const& geometry, Color const& colour)
    {
        auto material = _factory->CreateConstantMaterial();
        material->SetFront(ConstantMaterialData(colour));
        material->SetBack(ConstantMaterialData(colour));
        auto mesh = _factory->CreateMesh();
        mesh->SetMaterial(material);
        mesh->SetGeometry(geometry);
        return mesh;
    }

    /// Pixels of the exact colour after drawing the queue into a new target.
    int Count(std::array<unsigned char, 3> rgb, AntiAliasing aa = AntiAliasing::None)
    {
        // Each call makes its own target, so nothing is left over from an earlier draw and the
        // sample count can differ from call to call. The clear colour is opaque black, which means
        // that asking for {0, 0, 0} counts background pixels too.
        auto target = _factory->CreateOffscreenRenderTarget({kSide, kSide}, aa);
        target->Draw(*_queue, Color(0, 0, 0, 1));
        std::vector<unsigned char> pixels(kSide * kSide * 4);
        ImageDescription out;
        out.size = {kSide, kSide};
        out.format = PixelFormats::R8G8B8A8;
        // The description only points at the local vector, which must hold the full 64 * 64 * 4 =
        // 16384 bytes before extraction.
        out.data = pixels.data();
        EXPECT_TRUE(target->ExtractImageData(out));
        // Kept for `SavePicture` and for tests that inspect single pixels. Several of them call
        // `Count` just for this and ignore the number; the next call overwrites it.
        _pixels = pixels;
        int n = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            n += pixels[i] == rgb[0] && pixels[i + 1] == rgb[1] && pixels[i + 2] == rgb[2];
        // Only red, green and blue are compared. A pixel that is off by one step in a channel is
        // not counted, so this suits flat colours and not lit or blended ones.
        return n;
    }

    std::shared_ptr<RecordingShaderSources> _shaders;
    std::shared_ptr<IGpuContext> _context;
    std::unique_ptr<SceneDataFactory> _factory;
    std::shared_ptr<IRenderQueue> _queue;
    std::vector<unsigned char> _pixels;
};

TEST_F(SceneOnDeviceTest, ACubeAlongAFaceNormalCoversItsSquareAndAClipPlaneHalvesIt)
{
    // Seen along z the cube covers x and y from -10 to 10, which is 20 * 20 = 400 pixels.
    Vertices cube(Cube(20, {0, 0, 0}));
    auto mesh = Mesh(_factory->CreateStaticGeometry(cube), Color(1, 0, 0, 1));
    _queue->Append(mesh);
    EXPECT_EQ(Count({255, 0, 0}), 400);

    MMPlaneEq<float> const half(1, 0, 0, 0); // keeps x >= 0
    // The mesh is already in the queue. The plane has to take effect at the next draw without a
    // new `Append`, leaving 10 columns of 20 rows.
    mesh->SetClipPlanes(&half, 1);
    EXPECT_EQ(Count({255, 0, 0}), 200);
}

TEST_F(SceneOnDeviceTest, ACubeBehindIsHiddenUnlessItIgnoresDepth)
{
    // The front cube covers x from -10 to 10 and the back one from -4 to 16, so only x from 10 to
    // 16 of the back cube stays visible: 6 columns of 20 rows.
    Vertices front(Cube(20, {0, 0, 0})), back(Cube(20, {6, 0, -30}));
    auto near = Mesh(_factory->CreateStaticGeometry(front), Color(1, 0, 0, 1));
    auto far = Mesh(_factory->CreateStaticGeometry(back), Color(0, 1, 0, 1));
    _queue->Append(far);
    _queue->Append(near);
    EXPECT_EQ(Count({0, 255, 0}), 6 * 20); // only the strip beside the front cube
    // With depth reading off the far cube no longer loses to the near one, but it must also be
    // drawn after it. That is why the queue is refilled with the two in the opposite order, and
    // then all 20 * 20 pixels are green.
    far->SetIsDepthReadingDisabled(true);
    _queue->Clear();
    _queue->SetContext(FrontView());
    _queue->Append(near);
    _queue->Append(far);
    EXPECT_EQ(Count({0, 255, 0}), 400);
}

TEST_F(SceneOnDeviceTest, AWideLineCoversLengthTimesWidth)
{
    Vertices line({{-15, 0.5f, 0}, {15, 0.5f, 0}});
    // The last argument turns rounded ends off, so the line stops at x = -15 and x = 15 and its
    // area is a plain rectangle of 120 pixels.
    auto geometry = _factory->CreateStaticWideLineGeometry(line, 4, false);
    _queue->Append(Mesh(geometry, Color(0, 0, 1, 1)));
    EXPECT_EQ(Count({0, 0, 255}), 30 * 4);
    SavePicture("wide_line");
}

TEST_F(SceneOnDeviceTest, EightSamplesAskedGiveFourWithPartlyCoveredEdges)
{
    // This target only shows which level is reported when more is asked than the device gives. The
    // picture below is drawn into another target, made by `Count` with the same request.
    auto target = _factory->CreateOffscreenRenderTarget({kSide, kSide}, AntiAliasing::Samples8);
    EXPECT_EQ(target->GetAntiAliasing(), AntiAliasing::Samples4);
    // The two straight sides lie on pixel borders, so partly covered pixels can come only from the
    // slanted side. It runs across 40 columns, well above the 20 pixels asked for below.
    std::vector<VertexP> triangle = {{-20, -20, 0}, {20, -20, 0}, {-20, 17, 0}}; // a slanted edge
    Vertices source(triangle);
    _queue->Append(Mesh(_factory->CreateStaticGeometry(source), Color(1, 1, 1, 1)));
    // Called for the picture alone. A white triangle on black makes the red channel a direct
    // measure of coverage: 0 outside, 255 inside, something between on the edge.
    Count({255, 255, 255}, AntiAliasing::Samples8);
    int partial = 0;
    for (std::size_t i = 0; i < _pixels.size(); i += 4)
        partial += _pixels[i] > 0 && _pixels[i] < 255;
    EXPECT_GT(partial, 20);
}

} // namespace
} // namespace TrevSDK::Rendering

namespace TrevSDK::Rendering
{
namespace
{

/// A square of side `s` around (c, c) at depth z, facing the camera.
std::vector<VertexP> Square(float s, float z, float c = 0)
{
    // Two triangles sharing the diagonal from (l, l) to (h, h), both counter-clockwise for a
    // viewer on the +z side. `Square(20, 0)` runs from -10 to 10.
    float const l = c - s / 2, h = c + s / 2;
    return {{l, l, z}, {h, l, z}, {h, h, z}, {l, l, z}, {h, h, z}, {l, h, z}};
}

TEST_F(SceneOnDeviceTest, TransparentSquaresCompositeBackToFrontInEveryDrawOrder)
{
    struct Layer
    {
        float z;
        std::array<float, 3> rgb;
        float alpha;
    };
    // Listed from the farthest square to the nearest, as the eye is at z = 50. The loop that
    // computes `expected` depends on this order.
    std::vector<Layer> const layers = {{-20, {1, 0, 0}, 0.5f}, {-10, {0, 1, 0}, 0.4f}, {0, {0, 0, 1}, 0.3f},
                                       {10, {1, 1, 0}, 0.6f}, {20, {0, 1, 1}, 0.25f}};
    // Back to front "over" on the black clear colour.
    std::array<double, 3> expected{0, 0, 0};
    // For the red channel the steps are 0.5, then 0.5 * 0.6 = 0.3, then 0.3 * 0.7 = 0.21, then 0.6
    // + 0.21 * 0.4 = 0.684, then 0.684 * 0.75 = 0.513, or about 131 of 255.
    for (auto const& l : layers)
        for (int c = 0; c < 3; ++c)
            expected[c] = l.rgb[c] * l.alpha + expected[c] * (1 - l.alpha);
    std::vector<std::vector<VertexP>> squares;
    // Each square a little beside the one behind it, so that the picture shows the stack; all of them cover
    // the centre.
    for (auto const& l : layers)
        squares.push_back(Square(20, l.z, l.z / 5));
    // Appended back to front, front to back and mixed. The result must be the same each time, so
    // the order in the queue cannot be what decides the blending. The first index differs in each
    // list and so can name the failure and the screenshot.
    for (std::vector<int> order : {std::vector<int>{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 4, 1, 3}})
    {
        _queue->Clear();
        _queue->SetContext(FrontView());
        std::vector<std::shared_ptr<IMesh>> meshes;
        for (int i : order)
        {
            Vertices source(squares[i]);
            auto mesh = Mesh(_factory->CreateStaticGeometry(source), Color(layers[i].rgb[0], layers[i].rgb[1],
                                                                           layers[i].rgb[2], 1));
            // Opacity is set on the mesh, as its complement: an alpha of 0.25 becomes a
            // transparency of 0.75. The colour itself is passed with alpha 1.
            mesh->SetTransparency(1 - layers[i].alpha);
            _queue->Append(mesh);
            meshes.push_back(mesh);
        }
        Count({0, 0, 0});
        // Pixel (32, 32), at byte (32 * 64 + 32) * 4 = 8320. It lies in the overlap of all five
        // squares, which spans -6 to 6.
        std::size_t const centre = (kSide / 2 * kSide + kSide / 2) * 4;
        // The tolerance of 3 steps leaves room for rounding over the five blends.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(_pixels[centre + c], expected[c] * 255, 3) << "channel " << c << " order " << order[0];
        SavePicture("stack_from_" + std::to_string(order[0]));
    }
}

} // namespace
} // namespace TrevSDK::Rendering

namespace TrevSDK::Rendering
{
namespace
{

using NormalVertices = TrevOgl2Test::NormalList;

TEST_F(SceneOnDeviceTest, PhongFaceUnderAMaterialAndAQueueLightFollowsTheLightingModel)
{
    float const h = 10;
    NormalVertices face({{-h, -h, 0, 0, 0, 1}, {h, -h, 0, 0, 0, 1}, {h, h, 0, 0, 0, 1},
                         {-h, -h, 0, 0, 0, 1}, {h, h, 0, 0, 0, 1}, {-h, h, 0, 0, 0, 1}});
    // The same values as in the material below, kept in double precision for the expected result.
    std::array<double, 3> const ambient{0.1, 0.05, 0.0}, diffuse{0.4, 0.3, 0.2}, specular{0.2, 0.2, 0.2};
    double const shininess = 10;
    auto material = _factory->CreatePhongMaterial();
    material->SetFront(PhongMaterialData(Color(0.1f, 0.05f, 0.0f, 1), Color(0.4f, 0.3f, 0.2f, 0),
                                         Color(0.2f, 0.2f, 0.2f, 0), float(shininess)));
    DirectionalLightData own;
    own.color = Color(1, 1, 1, 1);
    // The direction has unit length and points away from the light, so for the normal (0, 0, 1)
    // n.l is 0.8.
    own.direction[0] = 0.6f;
    own.direction[2] = -0.8f;
    material->SetDirectionalLights(&own, 1);
    auto mesh = _factory->CreateMesh();
    mesh->SetMaterial(material);
    mesh->SetGeometry(_factory->CreateStaticGeometry(face));

    ViewContext view = FrontView();
    DirectionalLightData global;
    global.color = Color(0.5f, 0.5f, 0.5f, 1);
    view.directionalLights = {global}; // along -z
    _queue->SetContext(view);
    _queue->Append(mesh);
    Count({0, 0, 0});

    // colour = ambient + sum of light * (diffuse * n.l + specular * N_s * (n.h)^s), v = (0, 0, -1).
    double const ns = (4 + shininess) * (2 + shininess) / ((std::pow(2.0, -shininess / 2) + shininess) * 8 * M_PI);
    struct Light
    {
        double intensity, nl, nh;
    };
    // The z part of the unit half vector for the mesh's own light. Toward the light is (-0.6, 0,
    // 0.8), toward the viewer (0, 0, 1); their sum (-0.6, 0, 1.8) has the squared length 0.36 +
    // 3.24.
    double const hz = 1.8 / std::sqrt(0.36 + 3.24);
    // The material's light comes first, then the queue's at half intensity, which shines straight
    // at the face. Both must contribute to the pixel.
    Light const lights[] = {{1.0, 0.8, hz}, {0.5, 1.0, 1.0}};
    std::size_t const centre = (kSide / 2 * kSide + kSide / 2) * 4;
    for (int c = 0; c < 3; ++c)
    {
        // Red: 0.1 ambient, about 0.399 from the first light and 0.267 from the second make 0.765,
        // or 195 of 255.
        double value = ambient[c];
        for (auto const& l : lights)
            value += l.intensity * (diffuse[c] * l.nl + specular[c] * ns * std::pow(l.nh, shininess));
        EXPECT_NEAR(_pixels[centre + c], std::min(value, 1.0) * 255, 2) << "channel " << c;
    }
}

TEST_F(SceneOnDeviceTest, RoundedEndsAddAHalfDiscEach)
{
    float const width = 8;
    Vertices line({{-15, 0.5f, 0}, {15, 0.5f, 0}});
    _queue->Append(Mesh(_factory->CreateStaticWideLineGeometry(line, width, true), Color(0, 0, 1, 1)));
    // The two half discs make one disc of diameter 8, so the area is 240 + 50.3, about 290 pixels.
    // The allowed error is the length of the two arcs, about 25.
    double const area = 30 * width + 2 * M_PI * width * width / 8;
    EXPECT_NEAR(Count({0, 0, 255}), area, M_PI * width); // within the boundary pixels of the two ends
    SavePicture("rounded_wide_line");
}

TEST_F(SceneOnDeviceTest, ALitTorusShowsItsRingAndHoleAndIsBrighterTowardTheLight)
{
    float const big = 18, small = 7;
    // The ring reaches from radius 11 to radius 25, so it fits in the 64-pixel picture and leaves
    // a clear hole.
    NormalVertices torus(Torus(big, small, 96, 48));
    auto material = _factory->CreatePhongMaterial();
    material->SetFront(PhongMaterialData(Color(0.05f, 0.05f, 0.05f, 1), Color(0.8f, 0.5f, 0.2f, 0),
                                         Color(0.3f, 0.3f, 0.3f, 0), 20));
    DirectionalLightData light;
    light.color = Color(1, 1, 1, 1);
    light.direction[1] = -0.6f; // from above the ring and in front of it
    light.direction[2] = -0.8f;
    material->SetDirectionalLights(&light, 1);
    auto mesh = _factory->CreateMesh();
    mesh->SetMaterial(material);
    mesh->SetGeometry(_factory->CreateStaticGeometry(torus));
    _queue->Append(mesh);
    Count({0, 0, 0});
    SavePicture("lit_torus");

    // The target's rows run from the top down.
    auto pixel = [&](int x, int y) { return &_pixels[((kSide / 2 - y) * kSide + kSide / 2 + x) * 4]; };
    int covered = 0;
    // A covered pixel is one that is not pure black. The ambient part keeps the unlit surface
    // above zero, so shaded areas count as well.
    for (std::size_t i = 0; i < _pixels.size(); i += 4)
        covered += _pixels[i] != 0 || _pixels[i + 1] != 0 || _pixels[i + 2] != 0;
    // The same as pi * (25 * 25 - 11 * 11), about 1583 pixels.
    double const ring = 4 * M_PI * big * small; // the annulus seen along the axis
    EXPECT_NEAR(covered, ring, 0.03 * ring);
    EXPECT_EQ(pixel(0, 0)[0] + pixel(0, 0)[1] + pixel(0, 0)[2], 0) << "the hole shows the clear colour";
    // Beyond the tube's middle the surface leans out: up at the top of the ring, down at its bottom.
    int const outer = int(big + small / 2);
    int const top = pixel(0, outer)[0], bottom = pixel(0, -outer)[0];
    EXPECT_GT(top, bottom + 60) << "the ring's upper side faces the light";
    EXPECT_GT(bottom, 0) << "the side away from the light still has its ambient part";
}

TEST_F(SceneOnDeviceTest, ATorusDrawnByIndexGivesThePicturesOfItsPlainUpload)
{
    NormalVertices torus(Torus(18, 7, 96, 48));
    auto material = _factory->CreatePhongMaterial();
    material->SetFront(PhongMaterialData(Color(0.05f, 0.05f, 0.05f, 1), Color(0.8f, 0.5f, 0.2f, 0),
                                         Color(0.3f, 0.3f, 0.3f, 0), 20));
    // Back faces are plain red with no lit part. If indexing changed the winding of a triangle,
    // its colour would change and the comparison below would notice.
    material->SetBack(PhongMaterialData(Color(1, 0, 0, 1), Color(0, 0, 0, 0), Color(0, 0, 0, 0), 20));
    DirectionalLightData light;
    light.color = Color(1, 1, 1, 1);
    light.direction[1] = -0.6f;
    light.direction[2] = -0.8f;
    material->SetDirectionalLights(&light, 1);
    ViewContext view = FrontView();
    // Seen at a slant, so that the inner side of the ring and some back faces show too.
    view.viewTransformation = GetLookAtMatrix({0, -30, 40}, {0, 0, 0}, {0, 0, 1});
    auto draw = [&](std::shared_ptr<IGeometry> const& geometry, MeshType type, AntiAliasing aa) {
        _queue->Clear();
        _queue->SetContext(view);
        auto mesh = _factory->CreateMesh();
        mesh->SetMaterial(material);
        mesh->SetGeometry(geometry);
        mesh->SetType(type);
        _queue->Append(mesh);
        Count({0, 0, 0}, aa);
        // Returns a copy, because the next draw replaces `_pixels`.
        return _pixels;
    };
    std::shared_ptr<IGeometry> const plain = _factory->CreateStaticGeometry(torus);
    std::shared_ptr<IGeometry> const indexed = _factory->CreateIndexedStaticGeometry(torus);
    auto const* calls = dynamic_cast<StaticGeometry const*>(indexed.get());
    ASSERT_NE(calls, nullptr);
    // Sums the vertices over all draw calls, since the geometry may be split into several. A plain
    // triangle list of 96 * 48 cells has 27648 vertices, against 4753 distinct grid points.
    std::uint32_t stored = 0;
    for (auto const& call : calls->GetDrawCalls())
        stored += call.vertexCount;
    EXPECT_EQ(stored, 97u * 49u) << "each grid point once (the seam's points are computed anew)";

    struct Case
    {
        char const* what;
        MeshType type;
        AntiAliasing aa;
    };
    // The wireframe case stands last because the screenshot after the loop shows whatever was
    // drawn last.
    Case const cases[] = {{"solid", MeshType::Triangles, AntiAliasing::None},
                          {"solid, multisampled", MeshType::Triangles, AntiAliasing::Samples4},
                          {"wireframe", MeshType::Wireframe, AntiAliasing::None}};
    for (Case const& c : cases)
    {
        std::vector<unsigned char> const before = draw(plain, c.type, c.aa);
        std::vector<unsigned char> const after = draw(indexed, c.type, c.aa);
        int covered = 0, differing = 0;
        for (std::size_t i = 0; i < before.size(); i += 4)
        {
            covered += before[i] != 0 || before[i + 1] != 0 || before[i + 2] != 0;
            // Compares alpha as well as colour, with no tolerance.
            differing += std::memcmp(&before[i], &after[i], 4) != 0;
        }
        // Two empty pictures would also be equal, so enough of the torus must be visible for the
        // comparison to mean anything.
        EXPECT_GT(covered, 300) << c.what;
        EXPECT_EQ(differing, 0) << c.what;
    }
    SavePicture("indexed_torus_wireframe");
}

} // namespace
} // namespace TrevSDK::Rendering
