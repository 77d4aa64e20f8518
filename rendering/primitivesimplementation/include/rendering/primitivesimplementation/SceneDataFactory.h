#pragma once

#include "rendering/pipeline/IGpuContext.h"
#include "rendering/pipeline/IShaderSourceManager.h"
#include "rendering/primitivesimplementation/IMesh.h"
#include "rendering/primitivesimplementation/IRenderQueue.h"
#include "rendering/primitivesimplementation/IRenderTarget.h"
#include "rendering/primitivesimplementation/WideLineGeometry.h"
#include "rendering/utilities/DebugConfiguration.h"

#include <memory>

namespace TrevSDK::Rendering
{

/// Makes every scene object from the GPU context, the flag repository and the debug configuration, and
/// owns the unit square the offscreen layers draw (they must not be drawn after Dispose).
class SceneDataFactory
{
public:
    SceneDataFactory(std::shared_ptr<IGpuContext> const& context, std::shared_ptr<IShaderFlagRepository> const& flags,
                     DebugConfiguration const& debug);
    ~SceneDataFactory();
    SceneDataFactory(SceneDataFactory const&) = delete;
    SceneDataFactory& operator=(SceneDataFactory const&) = delete;

    /// Releases the unit square; may be called more than once.
    void Dispose();
    DebugConfiguration GetDebugConfiguration() const { return _debugConfiguration; }
    VertexBufferId GetUnitSquare() const { return _unitSquare; }

    std::shared_ptr<IRenderQueue> CreateRenderQueue() const;
    std::shared_ptr<IVertexSourceGeometry> CreateGeometry() const;
    /// Reads the source completely during the call.
    std::shared_ptr<IGeometry> CreateStaticGeometry(IVertexSource& source) const;
    /// CreateStaticGeometry with each distinct vertex stored once and drawn by index, in the buffers where
    /// vertices repeat enough for that to pay (StaticGeometry::SetIndexedSourceWhereShared).
    std::shared_ptr<IGeometry> CreateIndexedStaticGeometry(IVertexSource& source) const;
    std::shared_ptr<IWideLineGeometry> CreateWideLineGeometry() const;
    std::shared_ptr<IGeometry> CreateStaticWideLineGeometry(IVertexSource& source, float width, bool rounding) const;
    std::shared_ptr<IPixelSourceImage2d> CreateImage2d() const;
    std::shared_ptr<IImage2d> CreateStaticImage2d(IPixelRgbaSource2d& source) const;
    std::shared_ptr<IMesh> CreateMesh() const;
    std::shared_ptr<IConstantMaterial> CreateConstantMaterial() const;
    std::shared_ptr<IPhongMaterial> CreatePhongMaterial() const;
    std::shared_ptr<IOffscreenRenderTarget> CreateOffscreenRenderTarget(Size const& size,
                                                                        AntiAliasing antiAliasing) const;
    std::shared_ptr<IOffscreenRenderTargetLayer> CreateOffscreenRenderTargetLayer() const;

private:
    std::shared_ptr<IGpuContext> _gpuContext;
    std::shared_ptr<IShaderFlagRepository> _shaderFlagRepository;
    DebugConfiguration _debugConfiguration;
    VertexBufferId _unitSquare;
};

} // namespace TrevSDK::Rendering
