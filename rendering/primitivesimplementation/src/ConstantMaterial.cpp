/*
 * Turns the settings of a front and a back face into shader flags, sampler states and one constant
 * buffer, and adds them to a draw's configuration. A change goes through SetSide, which drops a
 * stale sampler and has Update rebuild the rest at once. AddCommands then mostly copies the
 * results, and runs Update itself only if nothing has done so before. The material owns the buffer
 * and both samplers and destroys them through the factory.
 */
#include "rendering/primitivesimplementation/ConstantMaterial.h"

#include "BufferWriting.h"
#include "rendering/primitivesimplementation/IImage2d.h"
#include "rendering/primitivesimplementation/SamplerStates.h"

namespace TrevSDK::Rendering
{
namespace
{

// 304 bytes are 76 floats, or 19 entries of four; SurfaceMaterial has the same size without
// lights.
constexpr unsigned kBufferSize = 304;
char const* const kAmbientConstant[2] = {"USE_FRONT_AMBIENT_CONSTANT", "USE_BACK_AMBIENT_CONSTANT"};
char const* const kAmbientTexture[2] = {"USE_FRONT_AMBIENT_TEXTURE", "USE_BACK_AMBIENT_TEXTURE"};
char const* const kAmbientVertexColor[2] = {"USE_FRONT_AMBIENT_VERTEX_COLOR", "USE_BACK_AMBIENT_VERTEX_COLOR"};
char const* const kTextureNames[2] = {"FrontTexture", "BackTexture"};

} // namespace

ConstantMaterial::ConstantMaterial(std::shared_ptr<IResourceFactory> const& factory,
                                   IShaderFlagRepository const& flags, DebugConfiguration const&)
    : _factory(factory), _flagRepository(flags)
{
    _faces[0].color = Common::Color(1.0f, 1.0f, 1.0f, 1.0f);
    _constantBuffer = _factory->CreateConstantBuffer(kBufferSize);
}

ConstantMaterial::~ConstantMaterial()
{
    if (!_constantBuffer.IsAbsent())
        _factory->DestroyConstantBuffer(_constantBuffer);
    for (auto const sampler : _samplers)
        if (!sampler.IsAbsent())
            _factory->DestroySamplerState(sampler);
}

std::uint64_t ConstantMaterial::Flag(char const* name) const
{
    return _flagRepository.FindFlag(StringId(name)).second;
}

void ConstantMaterial::SetSide(int side, ConstantMaterialData const& data)
{
    // The old sampler has to go before Update runs, because Update creates one only where none is
    // held.
    if (_faces[side].texturing != data.texturing && !_samplers[side].IsAbsent())
    {
        _factory->DestroySamplerState(_samplers[side]);
        _samplers[side] = SamplerStateId();
    }
    if (!(_faces[side] != data))
        return;
    _faces[side] = data;
    Update();
}

void ConstantMaterial::Update()
{
    _updated = true;
    _shaderFlags = 0;
    for (int side = 0; side < 2; ++side)
    {
        ConstantMaterialData const& face = _faces[side];
        // A disabled face adds no flags, though its colours are still written to the buffer below.
        if (face == ConstantMaterialData::Disabled())
            continue;
        if (IsOn(face.color))
            _shaderFlags |= Flag(kAmbientConstant[side]);
        // A modulation colour of (0, 0, 0, 0) keeps this flag off, but the sampler is still
        // created and AddCommands still binds the image.
        if (face.texturing.image && IsOn(face.modulationColor))
            _shaderFlags |= Flag(kAmbientTexture[side]);
        if (face.useVertexColors && IsOn(face.modulationColor))
            _shaderFlags |= Flag(kAmbientVertexColor[side]);
    }
    for (int side = 0; side < 2; ++side)
        if (_faces[side].texturing.image && _samplers[side].IsAbsent())
            _samplers[side] = _factory->CreateSamplerState(GetSamplerStateDescription(_faces[side].texturing));
    if (_constantBuffer.IsAbsent())
        return;
    float data[kBufferSize / 4];
    // Entries not written below stay (0, 0, 0, 1). The front colours start at float 0 and the back
    // ones at float 36 (byte 144), each with the modulation colour in two entries in a row.
    FillEntries(data, kBufferSize / 16);
    WriteColor(data + 0, _faces[0].color);
    WriteColor(data + 4, _faces[0].modulationColor);
    WriteColor(data + 8, _faces[0].modulationColor);
    WriteColor(data + 36, _faces[1].color);
    WriteColor(data + 40, _faces[1].modulationColor);
    WriteColor(data + 44, _faces[1].modulationColor);
    _factory->UpdateConstantBuffer(_constantBuffer, data, kBufferSize);
}

// Mesh::CanRender checks this against the geometry's layout, so an image on either face rules out
// a geometry without texture coordinates.
VertexDescription ConstantMaterial::GetMinimalVertexDescription() const
{
    VertexDescription description(1, 0, 0, 0);
    if (_faces[0].texturing.image || _faces[1].texturing.image)
        description.numberOfTextureCoordinates = 1;
    if (_faces[0].useVertexColors || _faces[1].useVertexColors)
        description.numberOfColors = 1;
    return description;
}

GpuContextConfiguration ConstantMaterial::AddCommands(ICommandQueue& queue,
                                                      GpuContextConfiguration const& configuration)
{
    if (!_updated)
        Update();
    GpuContextConfiguration result = configuration;
    result.shaderKey.flags |= _shaderFlags;
    bool const front = _faces[0] != ConstantMaterialData::Disabled();
    bool const back = _faces[1] != ConstantMaterialData::Disabled();
    // With only the front enabled back faces are culled, with both nothing is; a disabled front
    // gives CullFront whatever the back is.
    result.dynamicState.culling = front ? (back ? CullNone : CullBack) : CullFront;
    result.pixelShaderMapping.constantBuffers.push_back({StringId("PhongMaterial"), _constantBuffer});
    for (int side = 0; side < 2; ++side)
        if (auto const& image = _faces[side].texturing.image)
            result.pixelShaderMapping =
                image->AddCommands(queue, result.pixelShaderMapping, StringId(kTextureNames[side]), _samplers[side]);
    return result;
}

} // namespace TrevSDK::Rendering
