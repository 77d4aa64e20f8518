#pragma once

#include "rendering/pipeline/IShaderSourceManager.h"
#include "rendering/primitivesimplementation/Geometry.h"
#include "rendering/primitivesimplementation/StaticGeometry.h"

namespace TrevSDK::Rendering
{

/// A line list drawn as lines of a width in pixels, optionally with round ends.
class IWideLineGeometry : public IVertexSourceGeometry
{
public:
    /// Widths below 1 are raised to 1.
    virtual void SetWidth(float width) = 0;
    virtual float GetWidth() const = 0;
    virtual void SetRounding(bool on) = 0;
    virtual bool IsRounding() const = 0;
};

/// Wide lines over a shared source, uploaded at the first draw after a change or streamed.
class WideLineGeometry : public IWideLineGeometry
{
public:
    WideLineGeometry(IShaderFlagRepository const& flags, std::shared_ptr<IResourceFactory> const& factory,
                     DebugConfiguration const& debug);
    ~WideLineGeometry() override;
    WideLineGeometry(WideLineGeometry const&) = delete;
    WideLineGeometry& operator=(WideLineGeometry const&) = delete;

    MBoundingBox3D<float> GetBoundingBox() const override;
    VertexDescription GetVertexDescription() const override { return _lines.GetVertexDescription(); }
    GpuContextConfiguration AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration) override;
    /// The segment adaptor, not the source given to SetSource.
    std::shared_ptr<IVertexSource> GetSource() override { return _lines.GetSource(); }
    void SetSource(std::shared_ptr<IVertexSource> const& source) override;
    void Invalidate() override;
    void SetWidth(float width) override;
    float GetWidth() const override { return _width; }
    void SetRounding(bool on) override { _rounding = on; }
    bool IsRounding() const override { return _rounding; }
    bool IsStreaming() const override { return _lines.IsStreaming(); }
    void SetStreaming(bool on) override;

private:
    std::shared_ptr<IResourceFactory> _factory;
    Geometry _lines;
    Geometry _circles;
    float _width = 1.0f;
    std::uint64_t _wideLineFlags = 0;
    std::uint64_t _circleFlags = 0;
    bool _rounding = false;
    ConstantBufferId _constantBuffer;
};

/// Wide lines drained from a source once, at construction; the rounding is fixed then.
class StaticWideLineGeometry : public IGeometry
{
public:
    StaticWideLineGeometry(IShaderFlagRepository const& flags, std::shared_ptr<IResourceFactory> const& factory,
                           IVertexSource& source, bool rounding, DebugConfiguration const& debug);
    ~StaticWideLineGeometry() override;
    StaticWideLineGeometry(StaticWideLineGeometry const&) = delete;
    StaticWideLineGeometry& operator=(StaticWideLineGeometry const&) = delete;

    MBoundingBox3D<float> GetBoundingBox() const override;
    VertexDescription GetVertexDescription() const override { return _lines.GetVertexDescription(); }
    GpuContextConfiguration AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration) override;
    void SetWidth(float width);
    float GetWidth() const { return _width; }

private:
    void UpdateConstantBuffer();

    StaticGeometry _lines;
    StaticGeometry _circles;
    std::shared_ptr<IResourceFactory> _factory;
    ConstantBufferId _constantBuffer;
    float _width = 1.0f;
    std::uint64_t _wideLineFlags = 0;
    std::uint64_t _circleFlags = 0;
    bool _rounding = false;
};

} // namespace TrevSDK::Rendering
