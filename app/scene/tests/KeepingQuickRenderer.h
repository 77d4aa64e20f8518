/*
 * Passes what a scene asks of a Qt Quick renderer on to one held renderer, so that a scene can run
 * on test doubles without a window. Geometry, images, meshes, queues and the answers about the GPU
 * come from that held object. The constant material is made on the spot, and the calls that
 * concern Qt Quick itself answer with an empty value or do nothing. The held renderer is the sole
 * state, so two instances share nothing through this class.
 */
#pragma once
// The keeping renderer handed to a scene as its view hands it one: no Qt Quick target, every object
// made by the keeping renderer.

#include "PreviewRenderDoubles.h"

#include "rendering/qtquickrenderer/IQtQuickRenderer.h"

#include <memory>

namespace PreviewTest
{

class KeepingQuickRenderer final : public TrevSDK::Rendering::IQtQuickRenderer
{
public:
    using Size = TrevSDK::Rendering::Size;
    using AntiAliasing = TrevSDK::Rendering::AntiAliasing;
    using Source = TrevSDK::Rendering::IVertexSource;

    std::shared_ptr<TrevSDK::Rendering::IOffscreenRenderTarget> CreateOffscreenRenderTarget(
        Size const& size, AntiAliasing antiAliasing) override
    {
        return kept.CreateOffscreenRenderTarget(size, antiAliasing);
    }
    std::shared_ptr<TrevSDK::Rendering::IRenderQueue> CreateRenderQueue() override
    {
        return kept.CreateRenderQueue();
    }
    std::shared_ptr<TrevSDK::Rendering::IVertexSourceGeometry> CreateGeometry() override
    {
        return kept.CreateGeometry();
    }
    std::shared_ptr<TrevSDK::Rendering::IGeometry> CreateStaticGeometry(Source& source) override
    {
        return kept.CreateStaticGeometry(source);
    }
    std::shared_ptr<TrevSDK::Rendering::IGeometry> CreateIndexedStaticGeometry(Source& source) override
    {
        return kept.CreateIndexedStaticGeometry(source);
    }
    std::shared_ptr<TrevSDK::Rendering::IWideLineGeometry> CreateWideLineGeometry() override
    {
        return kept.CreateWideLineGeometry();
    }
    std::shared_ptr<TrevSDK::Rendering::IGeometry> CreateStaticWideLineGeometry(Source& source, float width,
                                                                                bool rounding) override
    {
        return kept.CreateStaticWideLineGeometry(source, width, rounding);
    }
    std::shared_ptr<TrevSDK::Rendering::IPixelSourceImage2d> CreateImage2d() override
    {
        return kept.CreateImage2d();
    }
    std::shared_ptr<TrevSDK::Rendering::IImage2d> CreateStaticImage2d(
        TrevSDK::Rendering::IPixelRgbaSource2d& source) override
    {
        return kept.CreateStaticImage2d(source);
    }
    std::shared_ptr<TrevSDK::Rendering::IMesh> CreateMesh() override { return kept.CreateMesh(); }
    std::shared_ptr<TrevSDK::Rendering::IPhongMaterial> CreatePhongMaterial() override
    {
        return kept.CreatePhongMaterial();
    }
    // Made here and not through kept, so kept is not told about this material.
    std::shared_ptr<TrevSDK::Rendering::IConstantMaterial> CreateConstantMaterial() override
    {
        return std::make_shared<KeptConstantMaterial>();
    }
    std::shared_ptr<TrevSDK::Rendering::IOffscreenRenderTargetLayer> CreateOffscreenRenderTargetLayer()
        override
    {
        return kept.CreateOffscreenRenderTargetLayer();
    }
    TrevSDK::Rendering::GpuInfo GetGpuInfo() const override { return kept.GetGpuInfo(); }
    TrevSDK::Rendering::RenderingApis GetApi() const override { return kept.GetApi(); }

    // The window, size and antialiasing are not read, so a null window is fine; the answer is a
    // value-initialised info each time.
    TrevSDK::Rendering::QtQuickRenderTargetInfo CreateQtQuickRenderTarget(QQuickWindow const*, Size const&,
                                                                          AntiAliasing) override
    {
        return {};
    }
    // Both overloads are overridden: with one alone, its name would hide the other in calls made
    // through this class.
    TrevSDK::Rendering::QtQuickRenderTargetInfo CreateQtQuickRenderTarget(QQuickWindow const*, Size const&,
                                                                          int) override
    {
        return {};
    }
    // Enter and exit have no effect here, so their order and nesting do not matter.
    void EnterCustomRenderFunction() override {}
    void ExitCustomRenderFunction() override {}

    // Public and held by value: a scene works through the interface while a test can look into
    // kept directly, for as long as this renderer lives.
    KeepingRenderer kept;
};

} // namespace PreviewTest
