/*
 * Creates the objects a scene is made of and hands them the same graphics context, debug
 * configuration and, where their constructors take it, shader flag repository. Some methods return
 * an object that the caller still has to fill, while the static ones take a source and apply it
 * before returning. The only graphics resource the factory itself owns is one vertex buffer with a
 * unit square, made once in the constructor and lent by id to the off-screen layers.
 */
#include "rendering/primitivesimplementation/SceneDataFactory.h"

#include "rendering/primitivesimplementation/ConstantMaterial.h"
#include "rendering/primitivesimplementation/Geometry.h"
#include "rendering/primitivesimplementation/Image2d.h"
#include "rendering/primitivesimplementation/Mesh.h"
#include "rendering/primitivesimplementation/OffscreenRenderTarget.h"
#include "rendering/primitivesimplementation/RenderQueue.h"
#include "rendering/primitivesimplementation/StaticGeometry.h"
#include "rendering/primitivesimplementation/SurfaceMaterial.h"
#include "rendering/utilities/Vertices.h"

namespace TrevSDK::Rendering
{

SceneDataFactory::SceneDataFactory(std::shared_ptr<IGpuContext> const& context,
                                   std::shared_ptr<IShaderFlagRepository> const& flags, DebugConfiguration const& debug)
    : _gpuContext(context), _shaderFlagRepository(flags), _debugConfiguration(debug)
{
    // The six vertices match the count that OffscreenRenderTargetLayer::AddCommands passes to
    // Draw; both must change together.
    _unitSquare = _gpuContext->CreateVertexBuffer(6, GetVertexPDescription(), false);
    if (_unitSquare.IsAbsent())
        return;
    MappedVertexBuffer const mapped = _gpuContext->Map(_unitSquare);
    if (!mapped.data)
        return;
    // Writes straight into the mapped memory, so this has to happen before Unmap ends the mapping.
    FillUnitSquare(static_cast<VertexP*>(mapped.data));
    _gpuContext->Unmap(mapped);
}

SceneDataFactory::~SceneDataFactory()
{
    Dispose();
}

// May be called early and more than once: the id is reset to absent, so the destructor's call
// finds nothing left. Layers made earlier hold the same buffer id, so they must not draw
// afterwards.
void SceneDataFactory::Dispose()
{
    if (!_unitSquare.IsAbsent())
        _gpuContext->DestroyVertexBuffer(_unitSquare);
    _unitSquare = VertexBufferId();
}

// Every call makes an independent queue with its own layers and pipeline; the context and the flag
// repository are shared.
std::shared_ptr<IRenderQueue> SceneDataFactory::CreateRenderQueue() const
{
    return std::make_shared<RenderQueue>(_gpuContext, _shaderFlagRepository, _debugConfiguration);
}

std::shared_ptr<IVertexSourceGeometry> SceneDataFactory::CreateGeometry() const
{
    return std::make_shared<Geometry>(_gpuContext, _debugConfiguration);
}

std::shared_ptr<IGeometry> SceneDataFactory::CreateStaticGeometry(IVertexSource& source) const
{
    auto geometry = std::make_shared<StaticGeometry>(_gpuContext, _debugConfiguration);
    geometry->SetSource(source);
    return geometry;
}

// Differs from CreateStaticGeometry only in the call that takes the source.
std::shared_ptr<IGeometry> SceneDataFactory::CreateIndexedStaticGeometry(IVertexSource& source) const
{
    auto geometry = std::make_shared<StaticGeometry>(_gpuContext, _debugConfiguration);
    geometry->SetIndexedSourceWhereShared(source);
    return geometry;
}

std::shared_ptr<IWideLineGeometry> SceneDataFactory::CreateWideLineGeometry() const
{
    return std::make_shared<WideLineGeometry>(*_shaderFlagRepository, _gpuContext, _debugConfiguration);
}

// Source and rounding go in through the constructor, while the width is set afterwards, before the
// caller gets the object.
std::shared_ptr<IGeometry> SceneDataFactory::CreateStaticWideLineGeometry(IVertexSource& source, float width,
                                                                          bool rounding) const
{
    auto geometry = std::make_shared<StaticWideLineGeometry>(*_shaderFlagRepository, _gpuContext, source, rounding,
                                                             _debugConfiguration);
    geometry->SetWidth(width);
    return geometry;
}

std::shared_ptr<IPixelSourceImage2d> SceneDataFactory::CreateImage2d() const
{
    return std::make_shared<Image2d>(_gpuContext, _debugConfiguration);
}

std::shared_ptr<IImage2d> SceneDataFactory::CreateStaticImage2d(IPixelRgbaSource2d& source) const
{
    auto image = std::make_shared<StaticImage2d>(_gpuContext, _debugConfiguration);
    image->SetSource(source);
    return image;
}

std::shared_ptr<IMesh> SceneDataFactory::CreateMesh() const
{
    return std::make_shared<Mesh>(_gpuContext, *_shaderFlagRepository, _debugConfiguration);
}

std::shared_ptr<IConstantMaterial> SceneDataFactory::CreateConstantMaterial() const
{
    return std::make_shared<ConstantMaterial>(_gpuContext, *_shaderFlagRepository, _debugConfiguration);
}

std::shared_ptr<IPhongMaterial> SceneDataFactory::CreatePhongMaterial() const
{
    return std::make_shared<SurfaceMaterial>(*_shaderFlagRepository, _gpuContext, _debugConfiguration);
}

// The target may end up with fewer samples than asked for, as it halves the count until the
// context accepts; its GetAntiAliasing tells the result.
std::shared_ptr<IOffscreenRenderTarget> SceneDataFactory::CreateOffscreenRenderTarget(Size const& size,
                                                                                      AntiAliasing antiAliasing) const
{
    return std::make_shared<OffscreenRenderTarget>(_gpuContext, size, antiAliasing, _debugConfiguration);
}

std::shared_ptr<IOffscreenRenderTargetLayer> SceneDataFactory::CreateOffscreenRenderTargetLayer() const
{
    return std::make_shared<OffscreenRenderTargetLayer>(_unitSquare, _gpuContext, *_shaderFlagRepository,
                                                        _debugConfiguration);
}

} // namespace TrevSDK::Rendering
