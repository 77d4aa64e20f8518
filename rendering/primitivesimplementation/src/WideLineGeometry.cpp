/*
 * Draws line segments with an adjustable width in one pass of quads, and with rounding a second
 * pass of circles at the vertices. Both classes wrap the given source in the adaptors that widen
 * it, then share DrawBoth for the commands. The width lives in a 16-byte constant buffer bound to
 * the vertex shader, so SetWidth rewrites that buffer and leaves the geometry alone.
 * WideLineGeometry keeps its source and can be invalidated, while StaticWideLineGeometry takes its
 * vertices in the constructor.
 */
#include "rendering/primitivesimplementation/WideLineGeometry.h"

#include "rendering/primitivesimplementation/WideLineSources.h"
#include "rendering/utilities/MathUtilities.h"

#include <cmath>

namespace TrevSDK::Rendering
{
namespace
{

StringId LineWidthName()
{
    static StringId const name("LineWidth");
    return name;
}

// Widths below 1 are raised: 0.25 gives 1 and 3.5 stays. As no NaN gets through, the equality test
// in SetWidth can recognise an unchanged width.
float RaisedWidth(float width)
{
    return width > 1.0f ? width : 1.0f; // a NaN gives 1
}

// The width is the first of four floats; the other three pad the data to the 16 bytes the buffers
// are created with.
void Upload(IResourceFactory& factory, ConstantBufferId buffer, float width)
{
    float const data[4] = {width, 0.0f, 0.0f, 0.0f};
    factory.UpdateConstantBuffer(buffer, data, sizeof data);
}

std::uint64_t Flag(IShaderFlagRepository const& flags, char const* name)
{
    return flags.FindFlag(StringId(name)).second;
}

/// The line pass and, with rounding, the circle pass; the result is the configuration of the last one.
template <typename Lines, typename Circles>
GpuContextConfiguration DrawBoth(ICommandQueue& queue, GpuContextConfiguration const& configuration,
                                 ConstantBufferId buffer, std::uint64_t lineFlags, std::uint64_t circleFlags,
                                 bool rounding, Lines& lines, Circles& circles)
{
    GpuContextConfiguration first = configuration;
    first.vertexShaderMapping.constantBuffers.push_back({LineWidthName(), buffer});
    // Copied after the width buffer is bound and before the line flags are set, so both passes see
    // the width but the circle pass does not inherit the line flags.
    GpuContextConfiguration second = first;
    first.shaderKey.flags |= lineFlags;
    GpuContextConfiguration const result = lines.AddCommands(queue, first);
    if (!rounding)
        return result;
    second.shaderKey.flags |= circleFlags;
    return circles.AddCommands(queue, second);
}

} // namespace

WideLineGeometry::WideLineGeometry(IShaderFlagRepository const& flags, std::shared_ptr<IResourceFactory> const& factory,
                                   DebugConfiguration const& debug)
    : _factory(factory), _lines(factory, debug), _circles(factory, debug), _wideLineFlags(Flag(flags, "USE_WIDE_LINES")),
      _circleFlags(Flag(flags, "USE_CIRCLES"))
{
    // Filled at once, because SetWidth skips the upload when the width equals the initial one.
    _constantBuffer = _factory->CreateConstantBuffer(16);
    Upload(*_factory, _constantBuffer, _width);
}

WideLineGeometry::~WideLineGeometry()
{
    if (!_constantBuffer.IsAbsent())
        _factory->DestroyConstantBuffer(_constantBuffer);
}

// The source box covers only the centre lines, so it grows by half the width: a width of 4 adds 2.
MBoundingBox3D<float> WideLineGeometry::GetBoundingBox() const
{
    return AddOffset(_lines.GetBoundingBox(), 0.5f * _width);
}

// Both adaptors read the same source. The circles are set up even without rounding; DrawBoth
// decides whether they are drawn.
void WideLineGeometry::SetSource(std::shared_ptr<IVertexSource> const& source)
{
    auto lines = std::make_shared<WideLineVertexSource>();
    lines->SetSource(source);
    _lines.SetSource(lines);
    auto circles = std::make_shared<CircleVertexSource>();
    circles->SetSource(source);
    _circles.SetSource(circles);
}

// Lines and circles come from the same source, so a change makes both outdated.
void WideLineGeometry::Invalidate()
{
    _lines.Invalidate();
    _circles.Invalidate();
}

void WideLineGeometry::SetWidth(float width)
{
    float const raised = RaisedWidth(width);
    if (raised == _width)
        return;
    _width = raised;
    Upload(*_factory, _constantBuffer, _width);
}

void WideLineGeometry::SetStreaming(bool on)
{
    _lines.SetStreaming(on);
    _circles.SetStreaming(on);
}

GpuContextConfiguration WideLineGeometry::AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration)
{
    return DrawBoth(queue, configuration, _constantBuffer, _wideLineFlags, _circleFlags, _rounding, _lines, _circles);
}

StaticWideLineGeometry::StaticWideLineGeometry(IShaderFlagRepository const& flags,
                                               std::shared_ptr<IResourceFactory> const& factory, IVertexSource& source,
                                               bool rounding, DebugConfiguration const& debug)
    : _lines(factory, debug), _circles(factory, debug), _factory(factory), _wideLineFlags(Flag(flags, "USE_WIDE_LINES")),
      _circleFlags(Flag(flags, "USE_CIRCLES")), _rounding(rounding)
{
    // The adaptors live only in this constructor, so `_lines` and `_circles` must take their
    // vertices within SetSource and keep no reference.
    WideLineVertexSource lines;
    lines.SetSource(source);
    _lines.SetSource(lines);
    // With rounding the source is read a second time, so it must be able to deliver its vertices
    // again. Without it no circle vertices are uploaded.
    if (_rounding)
    {
        CircleVertexSource circles;
        circles.SetSource(source);
        _circles.SetSource(circles);
    }
    _constantBuffer = _factory->CreateConstantBuffer(16);
    UpdateConstantBuffer();
}

StaticWideLineGeometry::~StaticWideLineGeometry()
{
    if (!_constantBuffer.IsAbsent())
        _factory->DestroyConstantBuffer(_constantBuffer);
}

MBoundingBox3D<float> StaticWideLineGeometry::GetBoundingBox() const
{
    return AddOffset(_lines.GetBoundingBox(), 0.5f * _width);
}

// Needs no source: the uploaded vertices do not contain the width.
void StaticWideLineGeometry::SetWidth(float width)
{
    float const raised = RaisedWidth(width);
    if (raised == _width)
        return;
    _width = raised;
    UpdateConstantBuffer();
}

void StaticWideLineGeometry::UpdateConstantBuffer()
{
    Upload(*_factory, _constantBuffer, _width);
}

GpuContextConfiguration StaticWideLineGeometry::AddCommands(ICommandQueue& queue,
                                                            GpuContextConfiguration const& configuration)
{
    return DrawBoth(queue, configuration, _constantBuffer, _wideLineFlags, _circleFlags, _rounding, _lines, _circles);
}

} // namespace TrevSDK::Rendering
