#pragma once

#include "rendering/primitivesimplementation/IMesh.h"
#include "rendering/primitivesimplementation/IRenderQueue.h"
#include "rendering/primitivesimplementation/IRenderTarget.h"
#include "rendering/primitivesimplementation/WideLineGeometry.h"
#include "rendering/utilities/IGpu.h"
#include "rendering/utilities/RenderingApis.h"

#include <memory>

namespace TrevSDK::Rendering
{

/// The factory of every scene object; the first creating call makes the device in the OpenGL context
/// current on the calling thread.
class IRenderer
{
public:
    virtual ~IRenderer() = default;
    virtual std::shared_ptr<IOffscreenRenderTarget> CreateOffscreenRenderTarget(Size const& size,
                                                                                AntiAliasing antiAliasing) = 0;
    virtual std::shared_ptr<IRenderQueue> CreateRenderQueue() = 0;
    virtual std::shared_ptr<IVertexSourceGeometry> CreateGeometry() = 0;
    /// Reads the source completely during the call.
    virtual std::shared_ptr<IGeometry> CreateStaticGeometry(IVertexSource& source) = 0;
    /// CreateStaticGeometry that stores each distinct vertex once and draws by index where vertices repeat
    /// enough: the same image from fewer vertices, for sources whose primitives share corners with equal
    /// attributes; other sources cost no more than CreateStaticGeometry.
    virtual std::shared_ptr<IGeometry> CreateIndexedStaticGeometry(IVertexSource& source) = 0;
    virtual std::shared_ptr<IWideLineGeometry> CreateWideLineGeometry() = 0;
    virtual std::shared_ptr<IGeometry> CreateStaticWideLineGeometry(IVertexSource& source, float width,
                                                                    bool rounding) = 0;
    virtual std::shared_ptr<IPixelSourceImage2d> CreateImage2d() = 0;
    virtual std::shared_ptr<IImage2d> CreateStaticImage2d(IPixelRgbaSource2d& source) = 0;
    virtual std::shared_ptr<IMesh> CreateMesh() = 0;
    virtual std::shared_ptr<IPhongMaterial> CreatePhongMaterial() = 0;
    virtual std::shared_ptr<IConstantMaterial> CreateConstantMaterial() = 0;
    virtual std::shared_ptr<IOffscreenRenderTargetLayer> CreateOffscreenRenderTargetLayer() = 0;
    /// Empty before the device is made.
    virtual GpuInfo GetGpuInfo() const = 0;
    virtual RenderingApis GetApi() const = 0;
};

} // namespace TrevSDK::Rendering
