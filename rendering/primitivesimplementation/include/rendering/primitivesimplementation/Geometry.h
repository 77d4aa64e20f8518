#pragma once

#include "rendering/primitivesimplementation/StaticGeometry.h"

namespace TrevSDK::Rendering
{

/// A geometry over a shared source: uploaded into an embedded static geometry at the first draw after a
/// change, or, while streaming, drained again through the queue on every draw.
class Geometry : public IVertexSourceGeometry
{
public:
    Geometry(std::shared_ptr<IResourceFactory> const& factory, DebugConfiguration const& debug);

    MBoundingBox3D<float> GetBoundingBox() const override;
    VertexDescription GetVertexDescription() const override;
    GpuContextConfiguration AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration) override;
    std::shared_ptr<IVertexSource> GetSource() override { return _source; }
    /// Keeps the source and marks the geometry for upload; nothing is uploaded here.
    void SetSource(std::shared_ptr<IVertexSource> const& source) override;
    void Invalidate() override;
    bool IsStreaming() const override { return _streaming; }
    void SetStreaming(bool on) override;

    /// Uploads the source when the geometry is marked for upload.
    void ValidateGeometry();
    bool NeedsUpload() const { return _needsUpload; }

private:
    std::shared_ptr<IVertexSource> _source;
    StaticGeometry _staticGeometry;
    bool _streaming = false;
    bool _needsUpload = false;
};

} // namespace TrevSDK::Rendering
