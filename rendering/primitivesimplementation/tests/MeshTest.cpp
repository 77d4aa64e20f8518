#include "SceneFakes.h"

#include "rendering/primitivesimplementation/ConstantMaterial.h"
#include "rendering/primitivesimplementation/Mesh.h"
#include "rendering/primitivesimplementation/SurfaceMaterial.h"
#include "rendering/utilities/MathUtilities.h"

#include <gtest/gtest.h>

#include <cmath>

namespace TrevSDK::Rendering
{
namespace
{

using Testing::BufferFactory;
using Testing::RecordingQueue;
using Testing::SceneFlags;

class FakeGeometry : public IGeometry
{
public:
    // With empty set, no point is added and the box stays uninitialised, which stands for a
    // geometry without extent. Otherwise the box runs from (0,0,0) to (1,2,3), a different size on
    // each axis so that mixed-up axes show.
    explicit FakeGeometry(VertexDescription d, bool empty = false) : _description(d)
    {
        if (!empty)
        {
            _box.AddPoint(0, 0, 0);
            _box.AddPoint(1, 2, 3);
        }
    }
    MBoundingBox3D<float> GetBoundingBox() const override { return _box; }
    VertexDescription GetVertexDescription() const override { return _description; }
    // Both calls land in the queue's record, so an empty record proves that the mesh never reached
    // its geometry. The configuration goes back unchanged, which lets the tests read exactly what
    // the mesh prepared.
    GpuContextConfiguration AddCommands(ICommandQueue& queue, GpuContextConfiguration const& c) override
    {
        queue.SetConfiguration(c);
        queue.Draw(VertexBufferId::Make(1, 0), 0, 3);
        return c;
    }

private:
    VertexDescription _description;
    MBoundingBox3D<float> _box;
};

struct MeshFixture : ::testing::Test
{
    // Declared before the mesh because members are initialised in order and the mesh takes the
    // factory in its initialiser. It also outlives the mesh, whose buffers live in it.
    std::shared_ptr<BufferFactory> factory = std::make_shared<BufferFactory>();
    Mesh mesh{factory, SceneFlags(), {}};
    RecordingQueue queue;

    // The constant material is content with positions alone, so this pair draws. The surface
    // material refuses the same geometry in the first test.
    void MakeDrawable()
    {
        mesh.SetMaterial(std::make_shared<ConstantMaterial>(factory, SceneFlags(), DebugConfiguration{}));
        mesh.SetGeometry(std::make_shared<FakeGeometry>(GetVertexPDescription()));
    }
    // Reads the first constant buffer of the vertex stage, so the configuration must come from an
    // AddCommands call that bound one. With nothing bound, begin() must not be dereferenced.
    BufferFactory::Buffer const& Vs(GpuContextConfiguration const& c) const
    {
        return factory->Of(c.vertexShaderMapping.constantBuffers.begin()->buffer);
    }
    BufferFactory::Buffer const& Ps(GpuContextConfiguration const& c) const
    {
        return factory->Of(c.pixelShaderMapping.constantBuffers.begin()->buffer);
    }
};

// Covers two refusals: first neither part is set, then both are set but do not fit. In each case
// the incoming flags value 5 must come back untouched and nothing may be queued.
TEST_F(MeshFixture, DrawsNothingWithoutAFittingMaterialAndGeometry)
{
    GpuContextConfiguration given;
    given.shaderKey.flags = 5;
    EXPECT_EQ(mesh.AddCommands(queue, given).shaderKey.flags, 5u);
    mesh.SetMaterial(std::make_shared<SurfaceMaterial>(SceneFlags(), factory, DebugConfiguration{}));
    std::static_pointer_cast<SurfaceMaterial>(mesh.GetMaterial())
        ->SetFront(PhongMaterialData(Common::Color(1, 1, 1, 1), Common::Color(1, 1, 1, 1)));
    mesh.SetGeometry(std::make_shared<FakeGeometry>(GetVertexPDescription())); // lit needs normals
    EXPECT_EQ(mesh.AddCommands(queue, given).shaderKey.flags, 5u);
    EXPECT_TRUE(queue.calls.empty());
}

// Opacity is one minus transparency, so 0.25 gives 0.75 in the first float of the pixel buffer. A
// transparency above zero selects depth peeling, and zero selects forward rendering.
TEST_F(MeshFixture, TransparencyPicksTheTechniqueAndTheOpacity)
{
    MakeDrawable();
    mesh.SetTransparency(0.25f);
    EXPECT_FLOAT_EQ(mesh.GetTransparency(), 0.25f);
    EXPECT_EQ(mesh.GetTechnique(), StringId("dual_depth_peeling"));
    EXPECT_EQ(Ps(mesh.AddCommands(queue, {})).data, (std::vector<float>{0.75f, 0, 0, 1}));
    // Values below the range are clamped to zero, which also switches the technique back.
    mesh.SetTransparency(-1);
    EXPECT_EQ(mesh.GetTransparency(), 0.0f);
    EXPECT_EQ(mesh.GetTechnique(), StringId("forward_rendering"));
    // NaN fails ordinary comparisons, so a plain clamp could let it through; the mesh must end up
    // at 1 instead.
    mesh.SetTransparency(std::nanf(""));
    EXPECT_EQ(mesh.GetTransparency(), 1.0f);
}

// The vertex buffer holds 48 floats of matrices followed by four floats for each plane. Eight
// planes give (48 + 32) * 4 = 320 bytes, and two give (48 + 8) * 4 = 224.
TEST_F(MeshFixture, ClipPlanesSizeTheVertexBuffer)
{
    MakeDrawable();
    std::vector<MMPlaneEq<float>> planes;
    for (int i = 0; i < 10; ++i)
        planes.emplace_back(1, 0, 0, -i);
    // Ten planes are offered but the first eight are kept, one for each clip flag.
    mesh.SetClipPlanes(planes.data(), planes.size());
    EXPECT_EQ(mesh.GetNumberOfClipPlanes(), 8u);
    EXPECT_EQ(mesh.GetClipFlags(),
              SceneFlags().Bits({"USE_CLIPPLANE0", "USE_CLIPPLANE1", "USE_CLIPPLANE2", "USE_CLIPPLANE3",
                                 "USE_CLIPPLANE4", "USE_CLIPPLANE5", "USE_CLIPPLANE6", "USE_CLIPPLANE7"}));
    GpuContextConfiguration c = mesh.AddCommands(queue, {});
    EXPECT_EQ(c.shaderKey.flags & mesh.GetClipFlags(), mesh.GetClipFlags());
    EXPECT_EQ(Vs(c).size, 320u);
    // Plane 7 starts at float 48 + 28 = 76, and its fourth value, d, is -7 because plane i was
    // built with d = -i.
    EXPECT_EQ(Vs(c).data[48 + 4 * 7 + 3], -7.0f);

    // Remembers the buffer id: as long as the plane count stays the same, the contents are
    // rewritten in place and the id must not change.
    ConstantBufferId const first = c.vertexShaderMapping.constantBuffers.begin()->buffer;
    mesh.SetClipPlanes(planes.data(), 8); // the same planes
    planes[0] = MMPlaneEq<float>(0, 1, 0, 2);
    mesh.SetClipPlanes(planes.data(), 8); // one changed, same count
    c = mesh.AddCommands(queue, {});
    EXPECT_EQ(c.vertexShaderMapping.constantBuffers.begin()->buffer, first);
    EXPECT_EQ(Vs(c).data[48 + 1], 1.0f);
    // A plane that differs only in d, or only in z, is taken too.
    planes[1] = MMPlaneEq<float>(1, 0, 0, 42);
    mesh.SetClipPlanes(planes.data(), 8);
    c = mesh.AddCommands(queue, {});
    // Plane 1 starts at float 52, so its d sits at 55. A change check that looked at the normal
    // alone would leave the old -1 here.
    EXPECT_EQ(Vs(c).data[48 + 4 + 3], 42.0f);
    planes[2] = MMPlaneEq<float>(0, 0, 1, -2);
    mesh.SetClipPlanes(planes.data(), 8);
    // Only the sign of z differs from the planes set just before, so skipping this update would
    // leave 1 at float 58.
    planes[2] = MMPlaneEq<float>(0, 0, -1, -2);
    mesh.SetClipPlanes(planes.data(), 8);
    c = mesh.AddCommands(queue, {});
    EXPECT_EQ(Vs(c).data[48 + 8 + 2], -1.0f);
    std::size_t const live = factory->buffers.size();

    // A smaller count changes the buffer size, which calls for a new buffer. The live count stays
    // level because the old one goes as the new one arrives.
    mesh.SetClipPlanes(planes.data(), 2);
    c = mesh.AddCommands(queue, {});
    EXPECT_NE(c.vertexShaderMapping.constantBuffers.begin()->buffer, first);
    EXPECT_EQ(Vs(c).size, 224u);
    EXPECT_EQ(factory->buffers.size(), live) << "the buffer of the old size is destroyed";
}

// Lines take the second projection and points the third. When fewer are given the last one is
// used, and with none the identity. The choice is made in SetCameraTransformations, so SetType
// must come before it.
TEST_F(MeshFixture, EachTypePicksItsProjection)
{
    MMTransformMatrix const p0 = GetTranslationMatrix(1, 0, 0), p1 = GetTranslationMatrix(2, 0, 0);
    MMTransformMatrix const both[] = {p0, p1};
    mesh.SetType(MeshType::Points);
    mesh.SetCameraTransformations(GetIdentityMatrix(), {both, 2});
    EXPECT_TRUE(mesh.GetProjection() == p1);
    mesh.SetType(MeshType::Lines);
    EXPECT_TRUE(mesh.GetProjection() == p1); // not before the next camera update
    mesh.SetCameraTransformations(GetIdentityMatrix(), {both, 1});
    EXPECT_TRUE(mesh.GetProjection() == p0);
    mesh.SetCameraTransformations(GetTranslationMatrix(0, 0, 5), {});
    EXPECT_TRUE(mesh.GetProjection() == GetIdentityMatrix());
    EXPECT_TRUE(mesh.GetView() == GetTranslationMatrix(0, 0, 5));
    mesh.SetCameraTransformations(GetTranslationMatrix(0, 0, 7), {});
    EXPECT_TRUE(mesh.GetView() == GetTranslationMatrix(0, 0, 7)) << "a new view alone is stored";

    // One projection per kind: points take the third.
    MMTransformMatrix const p2 = GetTranslationMatrix(3, 0, 0);
    MMTransformMatrix const three[] = {p0, p1, p2};
    mesh.SetType(MeshType::Points);
    mesh.SetCameraTransformations(GetIdentityMatrix(), {three, 3});
    EXPECT_TRUE(mesh.GetProjection() == p2);
    mesh.SetType(MeshType::Lines);
    mesh.SetCameraTransformations(GetIdentityMatrix(), {three, 3});
    EXPECT_TRUE(mesh.GetProjection() == p1);
}

// A type value outside the known ones, here 9, is drawn as solid triangles. Wireframe keeps the
// triangle primitive and changes the fill mode only.
TEST_F(MeshFixture, TypeAndSwitchesSetTheDynamicState)
{
    MakeDrawable();
    struct Case
    {
        MeshType type;
        std::uint32_t fill, primitive;
    };
    for (auto const c : {Case{MeshType::Triangles, Solid, Triangles}, Case{MeshType::Wireframe, Wireframe, Triangles},
                         Case{MeshType::Lines, Solid, Lines}, Case{MeshType::Points, Solid, Points},
                         Case{static_cast<MeshType>(9), Solid, Triangles}})
    {
        mesh.SetType(c.type);
        DynamicState const s = mesh.AddCommands(queue, {}).dynamicState;
        EXPECT_EQ(s.fillMode, c.fill);
        EXPECT_EQ(s.primitiveType, c.primitive);
    }
    mesh.SetIsAlphaBlendingEnabled(true);
    mesh.SetIsDepthReadingDisabled(true);
    DynamicState s = mesh.AddCommands(queue, {}).dynamicState;
    EXPECT_EQ(s.colorBlending, AlphaOver);
    EXPECT_EQ(s.alphaBlending, AlphaOver);
    EXPECT_EQ(s.depthFunction, Always);
    EXPECT_TRUE(s.depthWriting);
    // Blend modes chosen by the caller win over the mesh's own switch, which replaces them only
    // when colour and alpha are both opaque.
    GpuContextConfiguration premultiplied;
    premultiplied.dynamicState.colorBlending = premultiplied.dynamicState.alphaBlending = Premultiplied;
    s = mesh.AddCommands(queue, premultiplied).dynamicState;
    EXPECT_EQ(s.colorBlending, Premultiplied);
    GpuContextConfiguration mixed;
    mixed.dynamicState.alphaBlending = Premultiplied; // colour stays opaque
    s = mesh.AddCommands(queue, mixed).dynamicState;
    EXPECT_EQ(s.colorBlending, Opaque) << "only when both modes are opaque";
    EXPECT_EQ(s.alphaBlending, Premultiplied);
}

// Three column-major matrices of 16 floats each: world at 0, the combined projection, view and
// world at 16, and the normal matrix at 32.
TEST_F(MeshFixture, VertexBufferHoldsTheMatrices)
{
    MakeDrawable();
    MMTransformMatrix const world = GetTranslationMatrix(1, 2, 3);
    MMTransformMatrix const view = GetTranslationMatrix(0, 0, -10);
    MMTransformMatrix const projection = GetOrthographicProjectionMatrixOgl(4, 4, 1, 20);
    mesh.SetTransformationToWorld(world);
    mesh.SetCameraTransformations(view, {&projection, 1});
    auto const data = Vs(mesh.AddCommands(queue, {})).data;
    ASSERT_EQ(data.size(), 48u);
    EXPECT_EQ(data[12], 1.0f); // column 3 holds the translation
    EXPECT_EQ(data[14], 3.0f);
    // The grouping matters because the floats are compared exactly, and another order of
    // multiplication may round differently.
    MMTransformMatrix const all = (projection * view) * world;
    for (unsigned short k = 0; k < 4; ++k)
        for (unsigned short i = 0; i < 4; ++i)
            EXPECT_EQ(data[16 + 4 * k + i], static_cast<float>(all.GetElement(i, k, false)));
    EXPECT_EQ(data[32], 1.0f);
    EXPECT_EQ(data[44], 0.0f); // the normal matrix has no translation
}

// Without a geometry, or with one whose box is empty, the result stays uninitialised even though a
// translation is set. Otherwise x from 0 to 1 moves by 10 to 10 to 11, while z keeps its maximum
// of 3.
TEST_F(MeshFixture, BoundingBoxInWorld)
{
    MBoundingBox3D<float> const none = mesh.GetBoundingBoxInWorld();
    EXPECT_FALSE(IsInitialized(none));
    mesh.SetTransformationToWorld(GetTranslationMatrix(10, 0, 0));
    mesh.SetGeometry(std::make_shared<FakeGeometry>(GetVertexPDescription(), true));
    EXPECT_FALSE(IsInitialized(mesh.GetBoundingBoxInWorld()));
    mesh.SetGeometry(std::make_shared<FakeGeometry>(GetVertexPDescription()));
    MBoundingBox3D<float> const box = mesh.GetBoundingBoxInWorld();
    EXPECT_EQ(box.GetMin(0), 10.0f);
    EXPECT_EQ(box.GetMax(0), 11.0f);
    EXPECT_EQ(box.GetMax(2), 3.0f);
}

// The two buffers are still there after the material is removed, so they do not depend on it. The
// factory is held outside the inner scope so that it can be inspected once the mesh is gone.
TEST(MeshResourcesTest, DestroysItsBuffers)
{
    auto factory = std::make_shared<BufferFactory>();
    {
        Mesh mesh(factory, SceneFlags(), {});
        mesh.SetMaterial(std::make_shared<ConstantMaterial>(factory, SceneFlags(), DebugConfiguration{}));
        mesh.SetGeometry(std::make_shared<FakeGeometry>(GetVertexPDescription()));
        RecordingQueue queue;
        mesh.AddCommands(queue, {});
        mesh.SetMaterial(nullptr);
        EXPECT_EQ(factory->buffers.size(), 2u);
    }
    EXPECT_TRUE(factory->buffers.empty());
}

} // namespace
} // namespace TrevSDK::Rendering
