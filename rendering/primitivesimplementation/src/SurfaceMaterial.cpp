/*
 * Turns the Phong data of a front and a back face and up to four directional lights into shader
 * flags, culling, samplers and one constant buffer. The setters store the data, recompute the
 * flags and mark the constant buffer stale; AddCommands does the GPU work, filling the buffer and
 * creating samplers when they are first needed. A buffer's size is fixed at creation, so a setter
 * that changes the size destroys it and ValidateConstantBuffer makes a new one. Side 0 is the
 * front and side 1 the back in `_faces`, `_samplers`, `_specularNormalization` and `kNames`.
 */
#include "rendering/primitivesimplementation/SurfaceMaterial.h"

#include "BufferWriting.h"
#include "rendering/primitivesimplementation/IImage2d.h"
#include "rendering/primitivesimplementation/SamplerStates.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace TrevSDK::Rendering
{
namespace
{

// The face block is 76 floats, or 19 entries of 16 bytes. Each light adds 32 bytes, so four lights
// make 304 + 128 = 432.
constexpr unsigned kFaceBytes = 304;
constexpr unsigned kMaximumLights = 4;
constexpr unsigned kMaximumBytes = kFaceBytes + 32 * kMaximumLights;

struct FaceNames
{
    char const* ambientConstant;
    char const* diffuseConstant;
    char const* specularConstant;
    char const* ambientTexture;
    char const* diffuseTexture;
    char const* specularTexture;
    char const* ambientVertexColor;
    char const* diffuseVertexColor;
    char const* specularVertexColor;
    char const* textureName;
};

// Indexed by side like `_faces`, and filled by position, so the order must follow the fields of
// FaceNames.
FaceNames const kNames[2] = {
    {"USE_FRONT_AMBIENT_CONSTANT", "USE_FRONT_DIFFUSE_CONSTANT", "USE_FRONT_SPECULAR_CONSTANT",
     "USE_FRONT_AMBIENT_TEXTURE", "USE_FRONT_DIFFUSE_TEXTURE", "USE_FRONT_SPECULAR_TEXTURE",
     "USE_FRONT_AMBIENT_VERTEX_COLOR", "USE_FRONT_DIFFUSE_VERTEX_COLOR", "USE_FRONT_SPECULAR_VERTEX_COLOR",
     "FrontTexture"},
    {"USE_BACK_AMBIENT_CONSTANT", "USE_BACK_DIFFUSE_CONSTANT", "USE_BACK_SPECULAR_CONSTANT",
     "USE_BACK_AMBIENT_TEXTURE", "USE_BACK_DIFFUSE_TEXTURE", "USE_BACK_SPECULAR_TEXTURE",
     "USE_BACK_AMBIENT_VERTEX_COLOR", "USE_BACK_DIFFUSE_VERTEX_COLOR", "USE_BACK_SPECULAR_VERTEX_COLOR",
     "BackTexture"},
};

// Modulation has an effect only where there is an image or vertex colours to modulate, so callers
// test for those as well.
bool IsModulated(PhongMaterialData const& f)
{
    return IsOn(f.ambientModulation) || IsOn(f.diffuseModulation) || IsOn(f.specularModulation);
}

// Ambient is left out here and in the next function, because it does not depend on a light.
bool IsConstantLit(PhongMaterialData const& f)
{
    return IsOn(f.diffuse) || IsOn(f.specular);
}

bool IsLitByTextureOrVertexColors(PhongMaterialData const& f)
{
    return (f.useVertexColors || f.texturing.image) && (IsOn(f.diffuseModulation) || IsOn(f.specularModulation));
}

// Tells whether the face contributes any colour at all; AddCommands derives the culling from it.
bool IsEnabled(PhongMaterialData const& f)
{
    return IsOn(f.ambient) || IsOn(f.diffuse) || IsOn(f.specular) ||
           ((f.useVertexColors || f.texturing.image) && IsModulated(f));
}

bool FaceNeedsLights(PhongMaterialData const& f)
{
    return IsConstantLit(f) || IsLitByTextureOrVertexColors(f);
}

} // namespace

SurfaceMaterial::SurfaceMaterial(IShaderFlagRepository const& flags, std::shared_ptr<IResourceFactory> const& factory,
                                 DebugConfiguration const&)
    : _flagRepository(flags), _factory(factory)
{
    // White modulation does nothing by itself; it counts once the face gets an image or uses
    // vertex colours.
    for (auto& face : _faces)
        face.diffuseModulation = Common::Color(1.0f, 1.0f, 1.0f, 1.0f);
    UpdateShaderFlags();
}

SurfaceMaterial::~SurfaceMaterial()
{
    if (!_constantBuffer.IsAbsent())
        _factory->DestroyConstantBuffer(_constantBuffer);
    for (auto const sampler : _samplers)
        if (!sampler.IsAbsent())
            _factory->DestroySamplerState(sampler);
}

// Factor for the specular term, computed in double and cached per side by SetSide. NaN and
// negative shininess count as 0, which gives 4 * 2 / (1 * 25.13), about 0.318; a shininess of 10
// gives about 0.666.
float SurfaceMaterial::SpecularNormalization(float shininess)
{
    double const s = std::isnan(shininess) ? 0.0 : std::max(static_cast<double>(shininess), 0.0);
    double const n = (4.0 + s) * (2.0 + s) / ((std::pow(2.0, -s / 2.0) + s) * 25.132741228718345);
    // Infinite shininess ends in infinity divided by infinity, a NaN, which fails this test and
    // gives 0.
    return n > 0.0 ? static_cast<float>(n) : 0.0f;
}

std::uint64_t SurfaceMaterial::Flag(char const* name) const
{
    return _flagRepository.FindFlag(StringId(name)).second;
}

bool SurfaceMaterial::NeedsLights() const
{
    return FaceNeedsLights(_faces[0]) || FaceNeedsLights(_faces[1]);
}

void SurfaceMaterial::SetSide(int side, PhongMaterialData const& data)
{
    if (!(_faces[side] != data))
        return;
    // A sampler is built from the texturing settings, so it is dropped when they change.
    // AddCommands creates the next one on demand.
    if (_faces[side].texturing != data.texturing && !_samplers[side].IsAbsent())
    {
        _factory->DestroySamplerState(_samplers[side]);
        _samplers[side] = SamplerStateId();
    }
    // Has to be read before the new data is stored, since NeedsLights looks at both faces as they
    // are now.
    bool const neededLights = NeedsLights();
    _faces[side] = data;
    // The light entries are part of the buffer only while a face needs them, so a change here
    // means another size.
    if (NeedsLights() != neededLights && !_constantBuffer.IsAbsent())
    {
        _factory->DestroyConstantBuffer(_constantBuffer);
        _constantBuffer = ConstantBufferId();
    }
    _constantBufferValid = false;
    _specularNormalization[side] = SpecularNormalization(data.shininess);
    UpdateShaderFlags();
}

// `lights` must hold at least as many entries as `_lights`; the caller compares the counts first.
// A NaN direction never equals itself and so counts as a change.
bool SurfaceMaterial::AreIdentical(DirectionalLightData const* lights) const
{
    for (std::size_t i = 0; i < _lights.size(); ++i)
    {
        DirectionalLightData const& a = _lights[i];
        DirectionalLightData const& b = lights[i];
        if (a.color != b.color || !(a.direction[0] == b.direction[0]) || !(a.direction[1] == b.direction[1]) ||
            !(a.direction[2] == b.direction[2]))
            return false;
    }
    return true;
}

void SurfaceMaterial::SetDirectionalLights(DirectionalLightData const* lights, unsigned int count)
{
    // A null pointer means no lights, and lights past the fourth are ignored.
    unsigned const n = lights ? std::min(count, kMaximumLights) : 0u;
    // Another count changes the buffer size and the set of light flags, so both are renewed.
    if (n != _lights.size())
    {
        if (!_constantBuffer.IsAbsent())
        {
            _factory->DestroyConstantBuffer(_constantBuffer);
            _constantBuffer = ConstantBufferId();
        }
        _lights.assign(lights, lights + n);
        _constantBufferValid = false;
        UpdateShaderFlags();
        return;
    }
    if (n == 0 || AreIdentical(lights))
        return;
    // With the same count the flags and the size still hold; only the contents are stale.
    _lights.assign(lights, lights + n);
    _constantBufferValid = false;
}

// The sources of colour add up: a face with a constant diffuse, an image and vertex colours gets
// all three diffuse flags.
std::uint64_t SurfaceMaterial::CalculateShaderFlags() const
{
    std::uint64_t flags = 0;
    for (int side = 0; side < 2; ++side)
    {
        PhongMaterialData const& f = _faces[side];
        FaceNames const& names = kNames[side];
        if (IsOn(f.ambient))
            flags |= Flag(names.ambientConstant);
        if (IsOn(f.diffuse))
            flags |= Flag(names.diffuseConstant);
        if (IsOn(f.specular))
            flags |= Flag(names.specularConstant);
        if (f.texturing.image)
        {
            if (IsOn(f.ambientModulation))
                flags |= Flag(names.ambientTexture);
            if (IsOn(f.diffuseModulation))
                flags |= Flag(names.diffuseTexture);
            if (IsOn(f.specularModulation))
                flags |= Flag(names.specularTexture);
        }
        if (f.useVertexColors)
        {
            if (IsOn(f.ambientModulation))
                flags |= Flag(names.ambientVertexColor);
            if (IsOn(f.diffuseModulation))
                flags |= Flag(names.diffuseVertexColor);
            if (IsOn(f.specularModulation))
                flags |= Flag(names.specularVertexColor);
        }
    }
    return flags;
}

// Must run after each change to the faces or to the number of lights, as AddCommands uses the
// stored result. Two lights set USE_DIRECTIONAL_LIGHT0 and USE_DIRECTIONAL_LIGHT1, where the
// repository knows them.
void SurfaceMaterial::UpdateShaderFlags()
{
    _shaderFlags = CalculateShaderFlags();
    for (std::size_t i = 0; i < _lights.size(); ++i)
    {
        std::string const name = "USE_DIRECTIONAL_LIGHT" + std::to_string(i);
        auto const [found, bits] = _flagRepository.FindFlag(StringId(name));
        if (found)
            _shaderFlags |= bits;
    }
}

unsigned SurfaceMaterial::GetConstantBufferSize(bool withLights) const
{
    if (!withLights)
        return kFaceBytes;
    // Three lights give 304 + 96 = 400 bytes.
    return _lights.size() < kMaximumLights ? kFaceBytes + 32u * static_cast<unsigned>(_lights.size()) : kMaximumBytes;
}

// Each side takes 36 floats, nine colours of four: the front fills 0 to 35, the back 36 to 71, and
// the last entry holds the shininess and normalization pairs. The modulation colours are written
// twice because the layout has two slots for each. The order has to match the shader's
// PhongMaterial block.
std::array<float, 76> SurfaceMaterial::GetConstantBuffer() const
{
    std::array<float, 76> data;
    FillEntries(data.data(), 19);
    for (int side = 0; side < 2; ++side)
    {
        PhongMaterialData const& f = _faces[side];
        float* out = data.data() + 36 * side;
        WriteColor(out + 0, f.ambient);
        WriteColor(out + 4, f.ambientModulation);
        WriteColor(out + 8, f.ambientModulation);
        WriteColor(out + 12, f.diffuse);
        WriteColor(out + 16, f.diffuseModulation);
        WriteColor(out + 20, f.diffuseModulation);
        WriteColor(out + 24, f.specular);
        WriteColor(out + 28, f.specularModulation);
        WriteColor(out + 32, f.specularModulation);
    }
    data[72] = _faces[0].shininess;
    data[73] = _specularNormalization[0];
    data[74] = _faces[1].shininess;
    data[75] = _specularNormalization[1];
    return data;
}

void SurfaceMaterial::ValidateConstantBuffer()
{
    if (!_constantBuffer.IsAbsent() && _constantBufferValid)
        return;
    bool const lit = NeedsLights();
    unsigned const size = lit ? GetConstantBufferSize(true) : kFaceBytes;
    // Always the largest size, so no allocation is needed; only the first `size` bytes are
    // uploaded.
    float block[kMaximumBytes / 4];
    FillEntries(block, kMaximumBytes / 16);
    auto const faces = GetConstantBuffer();
    std::memcpy(block, faces.data(), kFaceBytes);
    if (lit)
        for (std::size_t i = 0; i < _lights.size() && i < kMaximumLights; ++i)
        {
            // Lights follow the face block, eight floats each: light 0 starts at float 76, light 1
            // at 84.
            float* out = block + kFaceBytes / 4 + 8 * i;
            WriteColor(out, _lights[i].color);
            out[4] = _lights[i].direction[0];
            out[5] = _lights[i].direction[1];
            out[6] = _lights[i].direction[2];
            out[7] = 1.0f;
        }
    // A buffer that still exists has the right size, because the setters destroy it whenever the
    // size changes.
    if (_constantBuffer.IsAbsent())
        _constantBuffer = _factory->CreateConstantBuffer(size);
    _factory->UpdateConstantBuffer(_constantBuffer, block, size);
    _constantBufferValid = true;
}

// The least a geometry must supply for this material: a position, plus normals, a texture
// coordinate or a colour only if some face reads them.
VertexDescription SurfaceMaterial::GetMinimalVertexDescription() const
{
    VertexDescription description(1, 0, 0, 0);
    if (NeedsLights())
        description.numberOfNormals = 1;
    for (auto const& f : _faces)
    {
        if (IsModulated(f) && f.texturing.image)
            description.numberOfTextureCoordinates = 1;
        if (IsModulated(f) && f.useVertexColors)
            description.numberOfColors = 1;
    }
    return description;
}

GpuContextConfiguration SurfaceMaterial::AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration)
{
    GpuContextConfiguration result = configuration;
    bool const front = IsEnabled(_faces[0]);
    bool const back = IsEnabled(_faces[1]);
    // Both faces on culls nothing and front only culls the back; back only, or neither, culls the
    // front.
    result.dynamicState.culling = front ? (back ? CullNone : CullBack) : CullFront;
    result.shaderKey.flags |= _shaderFlags;
    // Has to come before the push below, since it may create the buffer whose id is passed on.
    ValidateConstantBuffer();
    result.pixelShaderMapping.constantBuffers.push_back({StringId("PhongMaterial"), _constantBuffer});
    for (int side = 0; side < 2; ++side)
    {
        PhongMaterialData const& f = _faces[side];
        if (!IsModulated(f) || !f.texturing.image)
            continue;
        if (_samplers[side].IsAbsent())
            _samplers[side] = _factory->CreateSamplerState(GetSamplerStateDescription(f.texturing));
        // The mapping is passed in and taken back, so the back image is added to what the front
        // one bound.
        result.pixelShaderMapping = f.texturing.image->AddCommands(queue, result.pixelShaderMapping,
                                                                   StringId(kNames[side].textureName), _samplers[side]);
    }
    return result;
}

} // namespace TrevSDK::Rendering
