/*
 * Draws a shared vertex source either from GPU buffers, filled at the first draw after a change,
 * or by handing the source to the queue at each draw. Changing the source or the mode frees the
 * buffers at once and marks them for upload, which waits for the next non-streaming AddCommands.
 * Box and layout come straight from the source, so they are available before any upload.
 */
#include "rendering/primitivesimplementation/Geometry.h"

namespace TrevSDK::Rendering
{

Geometry::Geometry(std::shared_ptr<IResourceFactory> const& factory, DebugConfiguration const& debug)
    : _staticGeometry(factory, debug)
{
}

MBoundingBox3D<float> Geometry::GetBoundingBox() const
{
    return _source ? _source->GetBoundingBox() : MBoundingBox3D<float>();
}

VertexDescription Geometry::GetVertexDescription() const
{
    return _source ? _source->GetVertexDescription() : VertexDescription();
}

void Geometry::SetSource(std::shared_ptr<IVertexSource> const& source)
{
    _source = source;
    Invalidate();
}

// Call this after the source's vertices change; otherwise non-streaming draws keep using the
// buffers already uploaded.
void Geometry::Invalidate()
{
    _staticGeometry.Clear();
    _needsUpload = true;
}

void Geometry::SetStreaming(bool on)
{
    if (on == _streaming)
        return;
    _streaming = on;
    Invalidate();
}

void Geometry::ValidateGeometry()
{
    if (!_needsUpload)
        return;
    _needsUpload = false;
    if (_source)
        _staticGeometry.SetSource(*_source);
}

GpuContextConfiguration Geometry::AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration)
{
    if (_streaming)
    {
        // Without a source there is nothing to stream: no command at all.
        if (!_source)
            return configuration;
        queue.SetConfiguration(configuration);
        queue.DrawDynamic(_source);
        return configuration;
    }
    ValidateGeometry();
    return _staticGeometry.AddCommands(queue, configuration);
}

} // namespace TrevSDK::Rendering
