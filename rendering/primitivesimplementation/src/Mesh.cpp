/*
 * Joins a material and a geometry into one drawable with its own transformation, opacity and clip
 * planes. The setters mostly store state; AddCommands turns it into two constant buffers, shader
 * flags and dynamic state. The configuration then passes through the material and finally the
 * geometry, which issues the draw. Camera matrices must be set before drawing, as the vertex
 * buffer is rebuilt from them at each draw.
 */
#include "rendering/primitivesimplementation/Mesh.h"

#include "rendering/utilities/MathUtilities.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace TrevSDK::Rendering
{
namespace
{

constexpr unsigned kMaximumPlanes = 8;
// Three matrices of 64 bytes, then 16 bytes per plane: 320 bytes at the maximum of eight planes.
constexpr unsigned kVsBytes = 192 + 16 * kMaximumPlanes;

/// The 16 floats of a matrix, the row index varying fastest.
void ToConstantBuffer(MMTransformMatrix const& m, float* out)
{
    for (unsigned short k = 0; k < 4; ++k)
        for (unsigned short i = 0; i < 4; ++i)
            out[4 * k + i] = static_cast<float>(m.GetElement(i, k, false));
}

unsigned ProjectionIndex(MeshType type)
{
    switch (type)
    {
    case MeshType::Lines: return 1;
    case MeshType::Points: return 2;
    default: return 0;
    }
}

} // namespace

Mesh::Mesh(std::shared_ptr<IResourceFactory> const& factory, IShaderFlagRepository const& flags,
           DebugConfiguration const&)
    : _factory(factory), _flagRepository(flags)
{
}

Mesh::~Mesh()
{
    if (!_vsConstantBuffer.IsAbsent())
        _factory->DestroyConstantBuffer(_vsConstantBuffer);
    if (!_psConstantBuffer.IsAbsent())
        _factory->DestroyConstantBuffer(_psConstantBuffer);
}

StringId Mesh::GetTechnique() const
{
    static StringId const forward("forward_rendering");
    static StringId const peeling("dual_depth_peeling");
    // Any opacity below 1 selects peeling, so a transparency of 0.25 (opacity 0.75) does, while 0
    // stays with forward rendering.
    return _opacity < 1.0f ? peeling : forward;
}

void Mesh::SetTransparency(float transparency)
{
    float opacity = 1.0f - transparency;
    // NaN needs its own case because std::clamp would return it unchanged, and GetTechnique would
    // then choose forward rendering. It becomes opacity 0; a transparency of -0.5 gives 1.5 and is
    // clamped to 1.
    opacity = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
    if (opacity != _opacity)
        _opacity = opacity;
}

MBoundingBox3D<float> Mesh::GetBoundingBoxInWorld() const
{
    if (!_geometry)
        return {};
    MBoundingBox3D<float> const box = _geometry->GetBoundingBox();
    // An uninitialised box is returned as it is, since it has no meaningful corners to transform.
    if (!IsInitialized(box))
        return box;
    return Transform(box, GetTransformationToWorld());
}

void Mesh::SetTransformationToWorld(MMTransformMatrix const& m)
{
    if (m != _transformationToWorld)
        _transformationToWorld = m;
}

void Mesh::SetCameraTransformations(MMTransformMatrix const& view, const_array_view<MMTransformMatrix> projections)
{
    MMTransformMatrix candidate = GetIdentityMatrix();
    // Lines take projection 1, points 2 and the other types 0, limited to the last one given: with
    // a single projection, points use index 0. An empty list leaves the identity.
    if (!projections.empty())
        candidate = projections[std::min<std::size_t>(ProjectionIndex(_type), projections.size - 1)];
    if (view != _view || candidate != _projection)
    {
        _view = view;
        _projection = candidate;
    }
}

void Mesh::RecalculateFlags()
{
    _clipFlags = 0;
    for (std::size_t i = 0; i < _clipPlanes.size(); ++i)
        _clipFlags |= _flagRepository.FindFlag(StringId("USE_CLIPPLANE" + std::to_string(i))).second;
}

// `planes` must hold at least as many entries as are stored, so SetClipPlanes compares the counts
// first. A NaN coefficient counts as a difference.
bool Mesh::AreIdentical(MMPlaneEq<float> const* planes) const
{
    for (std::size_t i = 0; i < _clipPlanes.size(); ++i)
    {
        MMPlaneEq<float> const& a = _clipPlanes[i];
        MMPlaneEq<float> const& b = planes[i];
        if (!(a.D() == b.D()) || !(a.A() == b.A()) || !(a.B() == b.B()) || !(a.C() == b.C()))
            return false;
    }
    return true;
}

void Mesh::SetClipPlanes(MMPlaneEq<float> const* planes, unsigned long count)
{
    // A null pointer means no planes, and planes past the eighth are dropped: a count of 10 stores
    // 8.
    std::size_t const n = planes ? std::min<unsigned long>(count, kMaximumPlanes) : 0;
    if (n != _clipPlanes.size())
    {
        // Both the flags and the buffer size depend on the number of planes, so a new count
        // recalculates the flags and drops the buffer, which the next draw creates in the new
        // size. New values at the same count need neither.
        _clipPlanes.assign(planes, planes + n);
        RecalculateFlags();
        if (!_vsConstantBuffer.IsAbsent())
            _factory->DestroyConstantBuffer(_vsConstantBuffer);
        _vsConstantBuffer = ConstantBufferId();
        return;
    }
    if (!AreIdentical(planes))
        _clipPlanes.assign(planes, planes + n);
}

// The geometry has to supply everything the material reads; a textured ConstantMaterial, for
// instance, needs texture coordinates.
bool Mesh::CanRender() const
{
    return _material && _geometry &&
           IsSubSet(_material->GetMinimalVertexDescription(), _geometry->GetVertexDescription());
}

void Mesh::ValidateVsConstantBuffer()
{
    unsigned const n = std::min<unsigned>(static_cast<unsigned>(_clipPlanes.size()), kMaximumPlanes);
    float block[kVsBytes / 4];
    for (unsigned i = 0; i < kVsBytes / 16; ++i)
    {
        block[4 * i] = block[4 * i + 1] = block[4 * i + 2] = 0.0f;
        block[4 * i + 3] = 1.0f;
    }
    // Floats 0 to 15 hold the world matrix, 16 to 31 the combined projection, view and world
    // matrix, 32 to 47 the normal matrix, and the planes follow from 48.
    ToConstantBuffer(_transformationToWorld, block);
    ToConstantBuffer((_projection * _view) * _transformationToWorld, block + 16);
    ToConstantBuffer(ToNormalMatrix(_transformationToWorld), block + 32);
    for (unsigned i = 0; i < n; ++i)
    {
        float* out = block + 48 + 4 * i;
        out[0] = _clipPlanes[i].A();
        out[1] = _clipPlanes[i].B();
        out[2] = _clipPlanes[i].C();
        out[3] = _clipPlanes[i].D();
    }
    // Only the part in use is uploaded: two planes give 192 + 32 = 224 bytes. This must match the
    // size the buffer was created with, which SetClipPlanes ensures.
    unsigned const size = 192 + 16 * n;
    if (_vsConstantBuffer.IsAbsent())
        _vsConstantBuffer = _factory->CreateConstantBuffer(size);
    _factory->UpdateConstantBuffer(_vsConstantBuffer, block, size);
}

void Mesh::ValidatePsConstantBuffer()
{
    float const data[4] = {_opacity, 0.0f, 0.0f, 1.0f};
    if (_psConstantBuffer.IsAbsent())
        _psConstantBuffer = _factory->CreateConstantBuffer(16);
    _factory->UpdateConstantBuffer(_psConstantBuffer, data, 16);
}

GpuContextConfiguration Mesh::AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration)
{
    if (!CanRender())
        return configuration;
    GpuContextConfiguration copy = configuration;
    copy.shaderKey.flags |= _clipFlags;
    MeshType const type = GetType();
    copy.dynamicState.fillMode = type == MeshType::Wireframe ? FillMode::Wireframe : FillMode::Solid;
    copy.dynamicState.primitiveType = type == MeshType::Lines    ? PrimitiveType::Lines
                                      : type == MeshType::Points ? PrimitiveType::Points
                                                                 : PrimitiveType::Triangles;
    if (_depthReadingDisabled)
        copy.dynamicState.depthFunction = Always;
    // Blending is changed only while both modes are still opaque, so a mode already chosen in the
    // incoming configuration is kept.
    if (_alphaBlendingEnabled && copy.dynamicState.colorBlending == Opaque && copy.dynamicState.alphaBlending == Opaque)
        copy.dynamicState.colorBlending = copy.dynamicState.alphaBlending = AlphaOver;
    ValidateVsConstantBuffer();
    ValidatePsConstantBuffer();
    static StringId const mesh("Mesh");
    copy.vertexShaderMapping.constantBuffers.push_back({mesh, _vsConstantBuffer});
    copy.pixelShaderMapping.constantBuffers.push_back({mesh, _psConstantBuffer});
    // The material goes first because the geometry sets the configuration on the queue and draws
    // with it; anything added afterwards would miss this draw.
    copy = _material->AddCommands(queue, copy);
    return _geometry->AddCommands(queue, copy);
}

} // namespace TrevSDK::Rendering
