/*
 * Passes each Create call with its arguments unchanged to a SceneDataFactory, so that code written
 * against IRenderer can make real GPU objects in a test. The adapter keeps nothing it creates: the
 * shared pointers go straight to the caller. The two queries at the end do not reach the factory.
 */
#pragma once
// An IRenderer whose factory calls go to the scene objects of one GPU context, for drawing without Qt.

#include "rendering/primitivesimplementation/SceneDataFactory.h"
#include "rendering/primitivesimplementation/IRenderer.h"

namespace TrevTrianglesRenderingTest
{

using namespace TrevSDK::Rendering;

/// The renderer's factory part over the scene objects of one GPU context.
class FactoryRenderer : public IRenderer
{
public:
    // The factory is borrowed, not owned, and must outlive this object. GeometryOnDevice releases
    // its renderer before its factory, which keeps to this order.
    explicit FactoryRenderer(SceneDataFactory& factory) : _factory(factory) {}
    std::shared_ptr<IOffscreenRenderTarget> CreateOffscreenRenderTarget(Size const& size, AntiAliasing aa) override
    {
        return _factory.CreateOffscreenRenderTarget(size, aa);
    }
    std::shared_ptr<IRenderQueue> CreateRenderQueue() override { return _factory.CreateRenderQueue(); }
    std::shared_ptr<IVertexSourceGeometry> CreateGeometry() override { return _factory.CreateGeometry(); }
    std::shared_ptr<IGeometry> CreateStaticGeometry(IVertexSource& source) override
    {
        return _factory.CreateStaticGeometry(source);
    }
    std::shared_ptr<IGeometry> CreateIndexedStaticGeometry(IVertexSource& source) override
    {
        return _factory.CreateIndexedStaticGeometry(source);
    }
    std::shared_ptr<IWideLineGeometry> CreateWideLineGeometry() override { return _factory.CreateWideLineGeometry(); }
    std::shared_ptr<IGeometry> CreateStaticWideLineGeometry(IVertexSource& source, float width, bool rounding) override
    {
        return _factory.CreateStaticWideLineGeometry(source, width, rounding);
    }
    std::shared_ptr<IPixelSourceImage2d> CreateImage2d() override { return _factory.CreateImage2d(); }
    std::shared_ptr<IImage2d> CreateStaticImage2d(IPixelRgbaSource2d& source) override
    {
        return _factory.CreateStaticImage2d(source);
    }
    std::shared_ptr<IMesh> CreateMesh() override { return _factory.CreateMesh(); }
    std::shared_ptr<IPhongMaterial> CreatePhongMaterial() override { return _factory.CreatePhongMaterial(); }
    std::shared_ptr<IConstantMaterial> CreateConstantMaterial() override { return _factory.CreateConstantMaterial(); }
    std::shared_ptr<IOffscreenRenderTargetLayer> CreateOffscreenRenderTargetLayer() override
    {
        return _factory.CreateOffscreenRenderTargetLayer();
    }
    // A value-initialised description, not one read from the context, so code whose behaviour
    // depends on GPU limits sees empty values here.
    GpuInfo GetGpuInfo() const override { return {}; }
    // The enumerator with value zero, whichever device the factory draws on.
    RenderingApis GetApi() const override { return {}; }

private:
    // Being a reference, it can be neither null nor rebound, and the class cannot be assigned.
    SceneDataFactory& _factory;
};

} // namespace TrevTrianglesRenderingTest
