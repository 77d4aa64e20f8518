/*
 * Tests how ConstantMaterial and SurfaceMaterial turn the settings of their front and back face
 * into shader flags, a culling mode, required vertex attributes, sampler bindings and the contents
 * of a constant buffer. A test sets faces and lights, calls AddCommands, then reads the returned
 * configuration and looks up the bound buffer in the fake factory. That factory counts buffers,
 * uploads and sampler states, which shows whether a change reused, updated or remade a resource.
 * Expected flags are built from their names, so the tests do not depend on bit positions.
 */
#include "SceneFakes.h"

#include "rendering/primitivesimplementation/ConstantMaterial.h"
#include "rendering/primitivesimplementation/SamplerStates.h"
#include "rendering/primitivesimplementation/SurfaceMaterial.h"

#include <gtest/gtest.h>

#include <cmath>

namespace TrevSDK::Rendering
{
namespace
{

using Common::Color;
using Testing::BufferFactory;
using Testing::RecordingImage;
using Testing::RecordingQueue;
using Testing::SceneFlags;

Color const kWhite(1, 1, 1, 1);
// Zero in all four channels, alpha included: the tests use it to switch a term or a modulation
// off.
Color const kOff(0, 0, 0, 0);
Color const kRed(1, 0, 0, 1);

// Returns the i-th group of four floats, 16 bytes, of a buffer. Entry 18 is floats 72 to 75, so
// the data must hold at least 4 * i + 4 floats.
std::vector<float> Entry(std::vector<float> const& data, int i)
{
    return {data.begin() + 4 * i, data.begin() + 4 * i + 4};
}

// Takes the first constant buffer of the pixel stage without a check, so the configuration must
// come from a material that has bound one.
ConstantBufferId BoundBuffer(GpuContextConfiguration const& c)
{
    return c.pixelShaderMapping.constantBuffers.begin()->buffer;
}

TEST(SamplerStatesTest, WrappingAndFilteringMapToTheDeviceCodes)
{
    struct Case
    {
        int wrapping, filtering;
        std::uint32_t addressMode, filter;
    };
    // Wrapping 1 and 2 trade places: they become address modes 2 and 1, while 0 and 3 keep their
    // number. Of the filtering values only 1 gives filter 2; -1 and 2 give 0. An unknown wrapping
    // such as 7 falls back to 0.
    for (auto const c :
         {Case{0, 0, 0, 0}, Case{1, 1, 2, 2}, Case{2, 2, 1, 0}, Case{3, -1, 3, 0}, Case{7, 1, 0, 2}})
    {
        TexturingOptions options;
        options.wrapping = c.wrapping;
        options.filtering = c.filtering;
        options.borderColor = Color(0.5f, 0, 1, 1);
        SamplerStateDescription const d = GetSamplerStateDescription(options);
        EXPECT_EQ(d.addressMode, c.addressMode) << c.wrapping;
        EXPECT_EQ(d.filter, c.filter) << c.filtering;
        EXPECT_EQ(d.borderColor, options.borderColor);
    }
}

TEST(ConstantMaterialTest, NewMaterialDrawsAWhiteFrontAndCullsBackFaces)
{
    auto factory = std::make_shared<BufferFactory>();
    ConstantMaterial material(factory, SceneFlags(), {});
    RecordingQueue queue;
    GpuContextConfiguration const c = material.AddCommands(queue, {});
    EXPECT_EQ(c.shaderKey.flags, SceneFlags().Bits({"USE_FRONT_AMBIENT_CONSTANT"}));
    EXPECT_EQ(c.dynamicState.culling, CullBack);
    auto const& buffer = factory->Of(BoundBuffer(c));
    // 304 bytes are 19 entries of four floats, the size without any light.
    ASSERT_EQ(buffer.size, 304u);
    EXPECT_EQ(Entry(buffer.data, 0), (std::vector<float>{1, 1, 1, 1}));
    for (int i : {1, 2, 9, 10, 11})
        EXPECT_EQ(Entry(buffer.data, i), (std::vector<float>{0, 0, 0, 0})) << i;
    // Alpha is 1 here, so this entry is opaque black, unlike the zeros checked above.
    EXPECT_EQ(Entry(buffer.data, 3), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(material.GetMinimalVertexDescription().Value(), GetVertexPDescription().Value());
    // The material puts its state into the returned configuration and sends nothing to the queue
    // itself.
    EXPECT_TRUE(queue.calls.empty());
}

TEST(ConstantMaterialTest, CullingFollowsTheEnabledFaces)
{
    struct Case
    {
        bool front, back;
        std::uint32_t culling;
    };
    // A face that is switched off is culled. With both off there is no mode that matches, and the
    // result is CullFront, the same as for a back face alone.
    for (auto const c : {Case{true, true, CullNone}, Case{true, false, CullBack},
                         Case{false, true, CullFront}, Case{false, false, CullFront}})
    {
        auto factory = std::make_shared<BufferFactory>();
        ConstantMaterial material(factory, SceneFlags(), {});
        material.SetFront(c.front ? ConstantMaterialData(kWhite) : ConstantMaterialData::Disabled());
        material.SetBack(c.back ? ConstantMaterialData(kWhite) : ConstantMaterialData::Disabled());
        RecordingQueue queue;
        EXPECT_EQ(material.AddCommands(queue, {}).dynamicState.culling, c.culling) << c.front << c.back;
    }
}

TEST(ConstantMaterialTest, VertexColoursAndTexturesSetTheirFlagsAndAttributes)
{
    auto factory = std::make_shared<BufferFactory>();
    ConstantMaterial material(factory, SceneFlags(), {});
    material.SetFront(ConstantMaterialData::CreateVertexColorMaterial());
    EXPECT_EQ(material.GetShaderFlags(), SceneFlags().Bits({"USE_FRONT_AMBIENT_VERTEX_COLOR"}));
    // The last argument asks for vertex colours and the third for texture coordinates, as the next
    // description shows once an image is set.
    EXPECT_EQ(material.GetMinimalVertexDescription().Value(), VertexDescription(1, 0, 0, 1).Value());

    // An image with the modulation off sets no texture flag, yet is bound and asks for coordinates.
    auto image = std::make_shared<RecordingImage>();
    material.SetBack(ConstantMaterialData(image, kOff));
    EXPECT_EQ(material.GetShaderFlags(), SceneFlags().Bits({"USE_FRONT_AMBIENT_VERTEX_COLOR"}));
    EXPECT_EQ(material.GetMinimalVertexDescription().Value(), VertexDescription(1, 0, 1, 1).Value());
    RecordingQueue queue;
    GpuContextConfiguration const c = material.AddCommands(queue, {});
    EXPECT_EQ(image->bound, (std::vector<std::string>{StringId("BackTexture").ToString()}));
    ASSERT_EQ(c.pixelShaderMapping.samplers.size, 1u);
    // Only the back face has an image, so there is one sampler state.
    EXPECT_EQ(factory->liveSamplerStates, 1);

    // New texturing options drop the sampler state; a new one is made for them.
    ConstantMaterialData clamped(image, kWhite);
    clamped.texturing.wrapping = 1;
    material.SetBack(clamped);
    // The live count stays at one because the old state is released when its replacement is made.
    EXPECT_EQ(factory->liveSamplerStates, 1);
    // The list keeps the states in the order they were made, so the last is the new one. Wrapping
    // 1 gives address mode 2.
    EXPECT_EQ(factory->samplerStates.back().addressMode, 2u);
    EXPECT_EQ(material.GetShaderFlags(),
              SceneFlags().Bits({"USE_FRONT_AMBIENT_VERTEX_COLOR", "USE_BACK_AMBIENT_TEXTURE"}));

    // Another colour with the same texturing keeps the sampler state.
    std::size_t const made = factory->samplerStates.size();
    clamped.modulationColor = kRed;
    material.SetBack(clamped);
    EXPECT_EQ(factory->samplerStates.size(), made);
    EXPECT_EQ(factory->liveSamplerStates, 1);

    // Vertex colours of the back face alone ask for colours too.
    ConstantMaterial back(factory, SceneFlags(), {});
    back.SetFront(ConstantMaterialData(kRed));
    back.SetBack(ConstantMaterialData::CreateVertexColorMaterial());
    EXPECT_EQ(back.GetMinimalVertexDescription().Value(), VertexDescription(1, 0, 0, 1).Value());
}

// Flags follow the faces as they are now; each face's texture comes with its own sampler; the buffer is
// uploaded once per change.
TEST(ConstantMaterialTest, EachFaceHasItsOwnFlagsAndSamplerAndAChangeUploadsOnce)
{
    auto factory = std::make_shared<BufferFactory>();
    ConstantMaterial material(factory, SceneFlags(), {});
    material.SetFront(ConstantMaterialData(kRed));
    material.SetBack(ConstantMaterialData::CreateVertexColorMaterial());
    EXPECT_EQ(material.GetShaderFlags(),
              SceneFlags().Bits({"USE_FRONT_AMBIENT_CONSTANT", "USE_BACK_AMBIENT_VERTEX_COLOR"}));
    // The vertex colour flag of the back face has to disappear: flags are worked out from the
    // present faces and not added to the earlier ones.
    material.SetBack(ConstantMaterialData(kRed));
    EXPECT_EQ(material.GetShaderFlags(),
              SceneFlags().Bits({"USE_FRONT_AMBIENT_CONSTANT", "USE_BACK_AMBIENT_CONSTANT"}));

    RecordingQueue queue;
    ConstantBufferId const buffer = BoundBuffer(material.AddCommands(queue, {}));
    // Read after the first draw, so the upload of the initial data is already counted and any
    // later growth is an extra upload.
    int const updates = factory->Of(buffer).updates;
    material.AddCommands(queue, {});
    material.SetBack(ConstantMaterialData(kRed)); // the same data
    material.AddCommands(queue, {});
    EXPECT_EQ(factory->Of(buffer).updates, updates);

    // A textured front asks for coordinates; front and back sample with their own sampler states.
    auto frontImage = std::make_shared<RecordingImage>(), backImage = std::make_shared<RecordingImage>();
    material.SetFront(ConstantMaterialData(frontImage, kWhite));
    EXPECT_EQ(material.GetMinimalVertexDescription().numberOfTextureCoordinates, 1u);
    ConstantMaterialData clamped(backImage, kWhite);
    // The front keeps the default wrapping, so the two descriptions differ and the faces cannot
    // share a sampler state.
    clamped.texturing.wrapping = 1;
    material.SetBack(clamped);
    GpuContextConfiguration const c = material.AddCommands(queue, {});
    // Asserted first because both items are read next.
    ASSERT_EQ(c.pixelShaderMapping.samplers.size, 2u);
    EXPECT_NE(c.pixelShaderMapping.samplers.items[0].samplerState,
              c.pixelShaderMapping.samplers.items[1].samplerState);
}

TEST(ConstantMaterialTest, ReleasesItsResources)
{
    auto factory = std::make_shared<BufferFactory>();
    {
        ConstantMaterial material(factory, SceneFlags(), {});
        material.SetFront(ConstantMaterialData(std::make_shared<RecordingImage>()));
        // No draw has happened yet: the sampler state is made as soon as a face with an image is
        // set.
        EXPECT_EQ(factory->liveSamplerStates, 1);
    }
    EXPECT_EQ(factory->liveSamplerStates, 0);
    EXPECT_TRUE(factory->buffers.empty());
}

// Unlike a new ConstantMaterial, which draws a white front, a new SurfaceMaterial sets no flag,
// and with neither face in use it ends up at CullFront, the result the culling table above gives
// for two disabled faces.
TEST(SurfaceMaterialTest, NewMaterialNeedsNothingAndCullsFrontFaces)
{
    auto factory = std::make_shared<BufferFactory>();
    SurfaceMaterial material(SceneFlags(), factory, {});
    EXPECT_FALSE(material.NeedsLights());
    EXPECT_EQ(material.GetMinimalVertexDescription().Value(), GetVertexPDescription().Value());
    RecordingQueue queue;
    GpuContextConfiguration const c = material.AddCommands(queue, {});
    EXPECT_EQ(c.shaderKey.flags, 0u);
    EXPECT_EQ(c.dynamicState.culling, CullFront);
    EXPECT_EQ(factory->Of(BoundBuffer(c)).size, 304u);
}

TEST(SurfaceMaterialTest, LightsSizeTheBufferAndSetTheirFlags)
{
    auto factory = std::make_shared<BufferFactory>();
    SurfaceMaterial material(SceneFlags(), factory, {});
    material.SetFront(PhongMaterialData(Color(0.1f, 0.1f, 0.1f, 1), Color(0.5f, 0, 0, 1)));
    EXPECT_TRUE(material.NeedsLights());
    // Needing lights sets the second argument to 1, next to the position.
    EXPECT_EQ(material.GetMinimalVertexDescription().Value(), VertexDescription(1, 1, 0, 0).Value());
    // Six, because the last step passes the whole array to reach beyond the limit of four. Apart
    // from the values set here the lights keep their defaults.
    DirectionalLightData lights[6];
    lights[1].color = Color(0.5f, 0.25f, 1, 1);
    lights[1].direction[0] = 1;
    material.SetDirectionalLights(lights, 2);
    EXPECT_EQ(material.GetShaderFlags(),
              SceneFlags().Bits({"USE_FRONT_AMBIENT_CONSTANT", "USE_FRONT_DIFFUSE_CONSTANT",
                                 "USE_DIRECTIONAL_LIGHT0", "USE_DIRECTIONAL_LIGHT1"}));
    RecordingQueue queue;
    GpuContextConfiguration c = material.AddCommands(queue, {});
    auto const* buffer = &factory->Of(BoundBuffer(c));
    // Each light adds two entries, 32 bytes, to the 304 of the unlit buffer: two lights give 304 +
    // 2 * 32 = 368.
    ASSERT_EQ(buffer->size, 368u);
    // Entry 3 is the front's diffuse colour.
    EXPECT_EQ(Entry(buffer->data, 3), (std::vector<float>{0.5f, 0, 0, 1}));
    // Entry 18 starts with the front's shininess, 10 by default, followed by the normalization
    // factor for that shininess.
    EXPECT_EQ(Entry(buffer->data, 18)[0], 10.0f);
    EXPECT_NEAR(Entry(buffer->data, 18)[1], 0.66637, 1e-5);
    // Lights start at entry 19 and take two entries each, colour then direction, so light 1 is at
    // 19 + 2 * 1 = 21 and 22.
    EXPECT_EQ(Entry(buffer->data, 21), (std::vector<float>{0.5f, 0.25f, 1, 1}));
    // The test set only the first component; -1 is the default of the third. The direction is
    // stored as given, not scaled to length one, and the fourth float is 1.
    EXPECT_EQ(Entry(buffer->data, 22), (std::vector<float>{1, 0, -1, 1}));

    // The same lights again change nothing; a new colour keeps the flags and uploads once more.
    std::uint64_t const flags = material.GetShaderFlags();
    material.SetDirectionalLights(lights, 2);
    material.AddCommands(queue, {});
    // Still the one upload of the first draw: equal lights do not mark the buffer as changed.
    EXPECT_EQ(factory->Of(BoundBuffer(c)).updates, 1);
    lights[0].color = Color(0, 1, 0, 1);
    material.SetDirectionalLights(lights, 2);
    EXPECT_EQ(material.GetShaderFlags(), flags);
    c = material.AddCommands(queue, {});
    EXPECT_EQ(factory->Of(BoundBuffer(c)).updates, 2);

    // Six lights keep four, in a new 432-byte buffer.
    material.SetDirectionalLights(lights, 6);
    EXPECT_EQ(material.GetNumberOfDirectionalLights(), 4u);
    // The buffer id has to be taken from the new configuration, as the buffer of the earlier one
    // is replaced: 304 + 4 * 32 = 432.
    c = material.AddCommands(queue, {});
    EXPECT_EQ(factory->Of(BoundBuffer(c)).size, 432u);
    // One buffer left means the smaller one was destroyed.
    EXPECT_EQ(factory->buffers.size(), 1u);
}

// Goes through three terms, three sources of colour and two faces, 18 rows in all. Each row
// switches on a single term of a single face and must produce that one flag.
TEST(SurfaceMaterialTest, EachTermOfEitherFaceSetsItsOwnFlag)
{
    auto image = std::make_shared<RecordingImage>();
    struct Row
    {
        char const* flag;
        bool back;
        PhongMaterialData face;
    };
    // Builds a face coloured by its vertices. The constant colours are off, so only the modulation
    // that is passed in can set a flag.
    auto vertexColours = [](Color ambient, Color diffuse, Color specular) {
        PhongMaterialData face(kOff, kOff, kOff);
        face.ambientModulation = ambient;
        face.diffuseModulation = diffuse;
        face.specularModulation = specular;
        face.useVertexColors = true;
        return face;
    };
    // Without an image the three colours are the constant terms; with an image in front they are
    // the modulations of the texture.
    Row const rows[] = {
        {"USE_FRONT_AMBIENT_CONSTANT", false, PhongMaterialData(kWhite, kOff, kOff)},
        {"USE_FRONT_DIFFUSE_CONSTANT", false, PhongMaterialData(kOff, kWhite, kOff)},
        {"USE_FRONT_SPECULAR_CONSTANT", false, PhongMaterialData(kOff, kOff, kWhite)},
        {"USE_FRONT_AMBIENT_TEXTURE", false, PhongMaterialData(image, kWhite, kOff, kOff)},
        {"USE_FRONT_DIFFUSE_TEXTURE", false, PhongMaterialData(image, kOff, kWhite, kOff)},
        {"USE_FRONT_SPECULAR_TEXTURE", false, PhongMaterialData(image, kOff, kOff, kWhite)},
        {"USE_FRONT_AMBIENT_VERTEX_COLOR", false, vertexColours(kWhite, kOff, kOff)},
        {"USE_FRONT_DIFFUSE_VERTEX_COLOR", false, vertexColours(kOff, kWhite, kOff)},
        {"USE_FRONT_SPECULAR_VERTEX_COLOR", false, vertexColours(kOff, kOff, kWhite)},
        {"USE_BACK_AMBIENT_CONSTANT", true, PhongMaterialData(kWhite, kOff, kOff)},
        {"USE_BACK_DIFFUSE_CONSTANT", true, PhongMaterialData(kOff, kWhite, kOff)},
        {"USE_BACK_SPECULAR_CONSTANT", true, PhongMaterialData(kOff, kOff, kWhite)},
        {"USE_BACK_AMBIENT_TEXTURE", true, PhongMaterialData(image, kWhite, kOff, kOff)},
        {"USE_BACK_DIFFUSE_TEXTURE", true, PhongMaterialData(image, kOff, kWhite, kOff)},
        {"USE_BACK_SPECULAR_TEXTURE", true, PhongMaterialData(image, kOff, kOff, kWhite)},
        {"USE_BACK_AMBIENT_VERTEX_COLOR", true, vertexColours(kWhite, kOff, kOff)},
        {"USE_BACK_DIFFUSE_VERTEX_COLOR", true, vertexColours(kOff, kWhite, kOff)},
        {"USE_BACK_SPECULAR_VERTEX_COLOR", true, vertexColours(kOff, kOff, kWhite)},
    };
    for (Row const& row : rows)
    {
        auto factory = std::make_shared<BufferFactory>();
        SurfaceMaterial material(SceneFlags(), factory, {});
        material.SetFront(PhongMaterialData(kOff, kOff, kOff)); // the other face stays dark
        if (row.back)
            material.SetBack(row.face);
        else
            material.SetFront(row.face);
        // Compared for equality, so a flag leaking in from another term or from the other face
        // fails the row.
        EXPECT_EQ(material.GetShaderFlags(), SceneFlags().Bits({row.flag})) << row.flag;
    }
}

TEST(SurfaceMaterialTest, SpecularNormalization)
{
    // The expected numbers agree with (n + 2)(n + 4) / (8 pi (2^(-n/2) + n)). For n = 10 that is
    // 168 / (8 pi * 10.03125), about 0.66637; for n = 0 it is 8 / (8 pi) = 1 / pi.
    EXPECT_NEAR(SurfaceMaterial::SpecularNormalization(10), 0.66637, 1e-5);
    EXPECT_NEAR(SurfaceMaterial::SpecularNormalization(0), 1.0 / 3.14159265358979, 1e-7);
    // Negative shininess counts as 0.
    EXPECT_EQ(SurfaceMaterial::SpecularNormalization(-5), SurfaceMaterial::SpecularNormalization(0));
    // Not a number counts as 0 too. A NaN result would fail here, since NaN compares unequal to
    // everything.
    EXPECT_EQ(SurfaceMaterial::SpecularNormalization(std::nanf("")),
              SurfaceMaterial::SpecularNormalization(0));
}

TEST(SurfaceMaterialTest, DiffuseTextureFaceBindsItsImage)
{
    auto factory = std::make_shared<BufferFactory>();
    SurfaceMaterial material(SceneFlags(), factory, {});
    auto image = std::make_shared<RecordingImage>();
    PhongMaterialData face(image, kOff, kWhite);
    material.SetFront(face);
    EXPECT_EQ(material.GetShaderFlags(), SceneFlags().Bits({"USE_FRONT_DIFFUSE_TEXTURE"}));
    // A textured diffuse term needs both the lighting attribute and texture coordinates, but no
    // vertex colours.
    EXPECT_EQ(material.GetMinimalVertexDescription().Value(), VertexDescription(1, 1, 1, 0).Value());
    RecordingQueue queue;
    GpuContextConfiguration const c = material.AddCommands(queue, {});
    EXPECT_EQ(image->bound, (std::vector<std::string>{StringId("FrontTexture").ToString()}));
    // Only the front is in use, so back faces are culled.
    EXPECT_EQ(c.dynamicState.culling, CullBack);

    // Without any modulation the face binds nothing, even with its image.
    auto quiet = std::make_shared<RecordingImage>();
    // This differs from ConstantMaterial, where an image is bound even when its modulation is off.
    material.SetBack(PhongMaterialData(quiet, kOff, kOff, kOff));
    material.AddCommands(queue, {});
    EXPECT_TRUE(quiet->bound.empty());
}

TEST(SurfaceMaterialTest, AChangedNeedForLightsRemakesTheBuffer)
{
    auto factory = std::make_shared<BufferFactory>();
    SurfaceMaterial material(SceneFlags(), factory, {});
    DirectionalLightData light;
    material.SetDirectionalLights(&light, 1);
    RecordingQueue queue;
    // One light is set, but no face needs it, so it takes no room and the size stays 304.
    EXPECT_EQ(factory->Of(BoundBuffer(material.AddCommands(queue, {}))).size, 304u);
    material.SetFront(PhongMaterialData(kOff, kWhite));
    // The diffuse front needs lights, and the light set earlier now counts: 304 + 32 = 336.
    EXPECT_EQ(factory->Of(BoundBuffer(material.AddCommands(queue, {}))).size, 336u);
    // Two buffers made and one left: the size changed, so the first was replaced and released.
    EXPECT_EQ(factory->createdBuffers, 2);
    EXPECT_EQ(factory->buffers.size(), 1u);
}

TEST(SurfaceMaterialTest, ModulationDecidesAttributesAndLightsAndEveryFaceSlotIsWritten)
{
    auto factory = std::make_shared<BufferFactory>();
    SurfaceMaterial material(SceneFlags(), factory, {});
    EXPECT_EQ(material.GetFront().diffuseModulation, kWhite) << "a new face modulates its diffuse term";
    auto image = std::make_shared<RecordingImage>();
    // A texture and vertex colours without any modulation ask for nothing.
    PhongMaterialData unmodulated(image, kOff);
    unmodulated.useVertexColors = true;
    material.SetFront(unmodulated);
    EXPECT_EQ(material.GetMinimalVertexDescription().Value(), GetVertexPDescription().Value());
    // Vertex colours with only the specular modulation on are lit.
    PhongMaterialData specular;
    // Switched off by hand because a new face starts with it white, which would make the face lit
    // without the specular term.
    specular.diffuseModulation = kOff;
    specular.specularModulation = kWhite;
    specular.useVertexColors = true;
    material.SetFront(specular);
    EXPECT_TRUE(material.NeedsLights());
    EXPECT_EQ(material.GetMinimalVertexDescription().Value(), VertexDescription(1, 1, 0, 1).Value());

    RecordingQueue queue;
    ConstantBufferId const first = BoundBuffer(material.AddCommands(queue, {}));
    // A new colour that leaves the need for lights as it was keeps the buffer.
    PhongMaterialData front(Color(0.1f, 0.1f, 0.1f, 1), kWhite);
    // Channels that all differ, so that a swapped channel or a neighbouring slot would show.
    front.ambientModulation = Color(0.25f, 0.5f, 0.75f, 1);
    material.SetFront(front);
    PhongMaterialData back(kOff, kWhite, kOff, 40.0f);
    material.SetBack(back);
    GpuContextConfiguration const c = material.AddCommands(queue, {});
    // Both materials states need lights and their number is unchanged, so the size is the same and
    // the buffer is only updated.
    EXPECT_EQ(BoundBuffer(c), first);
    auto const& data = factory->Of(BoundBuffer(c)).data;
    EXPECT_EQ(Entry(data, 1), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(Entry(data, 2), (std::vector<float>{0.25f, 0.5f, 0.75f, 1})) << "the vertex-colour slot too";
    // Entry 18 serves both faces: shininess and normalization of the front, then the same pair for
    // the back.
    EXPECT_EQ(Entry(data, 18)[2], 40.0f);
    EXPECT_EQ(Entry(data, 18)[3], SurfaceMaterial::SpecularNormalization(40.0f)) << "the back face's own";
    // The front has the default shininess 10 and the back 40, so a factor copied from the other
    // face would be noticed.
    EXPECT_NE(Entry(data, 18)[1], Entry(data, 18)[3]);
}

// Which faces are drawn and lit, what each face slot holds, when the buffer is uploaded again, the
// samplers of the textured faces, and what the end releases.
TEST(SurfaceMaterialTest, FacesDecideCullingLightsSlotsAndSamplersAndTheEndReleasesThem)
{
    auto factory = std::make_shared<BufferFactory>();
    {
        // The inner scope ends the material before the factory, whose counts are read afterwards.
        SurfaceMaterial material(SceneFlags(), factory, {});
        RecordingQueue queue;
        // An ambient term alone draws the front face.
        material.SetFront(PhongMaterialData(kWhite, kOff, kOff));
        material.SetBack(PhongMaterialData(kOff, kOff, kOff));
        EXPECT_EQ(material.AddCommands(queue, {}).dynamicState.culling, CullBack);
        // A lit back face alone needs lights.
        material.SetFront(PhongMaterialData(kOff, kOff, kOff));
        material.SetBack(PhongMaterialData(kOff, kWhite, kOff));
        EXPECT_TRUE(material.NeedsLights());

        // Both slots of each modulation hold the modulation; the front's shininess is its own.
        PhongMaterialData front(kOff, kWhite, kWhite, 20.0f);
        // Replaces the default white modulation with channels that differ, and the specular one
        // gets another order, so mixed-up terms cannot pass.
        front.diffuseModulation = Color(0.5f, 0.25f, 0.125f, 1);
        front.specularModulation = Color(0.25f, 0.125f, 0.5f, 1);
        material.SetFront(front);
        DirectionalLightData light;
        material.SetDirectionalLights(&light, 1);
        ConstantBufferId const buffer = BoundBuffer(material.AddCommands(queue, {}));
        auto const& data = factory->Of(buffer).data;
        // Entries 4 and 5 hold the diffuse modulation, 7 and 8 the specular one, each pair
        // following the constant colour of its term.
        EXPECT_EQ(Entry(data, 4), (std::vector<float>{0.5f, 0.25f, 0.125f, 1}));
        EXPECT_EQ(Entry(data, 5), (std::vector<float>{0.5f, 0.25f, 0.125f, 1}));
        EXPECT_EQ(Entry(data, 7), (std::vector<float>{0.25f, 0.125f, 0.5f, 1}));
        EXPECT_EQ(Entry(data, 8), (std::vector<float>{0.25f, 0.125f, 0.5f, 1}));
        EXPECT_EQ(Entry(data, 18)[0], 20.0f);
        // The same face again uploads nothing; a light of another direction, same count, is uploaded.
        int const updates = factory->Of(buffer).updates;
        material.SetFront(front);
        material.AddCommands(queue, {});
        EXPECT_EQ(factory->Of(buffer).updates, updates);
        light.direction[0] = 1;
        // Clears the default -1 of the third component; otherwise the direction would arrive as
        // (1, 0, -1).
        light.direction[2] = 0;
        material.SetDirectionalLights(&light, 1);
        material.AddCommands(queue, {});
        // Entry 20 is the direction of light 0, right after its colour in entry 19. The count is
        // still one, so the same buffer id can be looked up.
        EXPECT_EQ(Entry(factory->Of(buffer).data, 20), (std::vector<float>{1, 0, 0, 1}));

        // A textured face samples as its texturing says, under its own name; a new colour keeps the
        // sampler, new texturing makes another and releases the old one.
        auto image = std::make_shared<RecordingImage>();
        PhongMaterialData textured(image, kOff, kWhite);
        textured.texturing.wrapping = 1;
        material.SetBack(textured);
        material.AddCommands(queue, {});
        EXPECT_EQ(image->bound, (std::vector<std::string>{StringId("BackTexture").ToString()}));
        // States ever made, not those alive: the untextured front has not asked for one.
        ASSERT_EQ(factory->samplerStates.size(), 1u);
        EXPECT_EQ(factory->samplerStates[0].addressMode,
                  GetSamplerStateDescription(textured.texturing).addressMode);
        textured.ambient = Color(0.1f, 0.1f, 0.1f, 1);
        material.SetBack(textured);
        material.AddCommands(queue, {});
        // Still one state made after the colour change, so the sampler was kept and not remade.
        EXPECT_EQ(factory->samplerStates.size(), 1u);
        textured.texturing.wrapping = 2;
        material.SetBack(textured);
        material.AddCommands(queue, {});
        // The released state stays in the list, which is why its size is 2 while the live count
        // below is 1.
        ASSERT_EQ(factory->samplerStates.size(), 2u);
        EXPECT_EQ(factory->samplerStates[1].addressMode,
                  GetSamplerStateDescription(textured.texturing).addressMode);
        EXPECT_EQ(factory->liveSamplerStates, 1);
    }
    // The end releases the buffer and the sampler.
    EXPECT_TRUE(factory->buffers.empty());
    // Only the live count can show the release, as the list of states made does not shrink.
    EXPECT_EQ(factory->liveSamplerStates, 0);
}

} // namespace
} // namespace TrevSDK::Rendering
