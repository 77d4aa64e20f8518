#pragma once

#include "rendering/utilities/VertexSource.h"

#include <memory>
#include <vector>

namespace TrevSDK::Rendering
{

/// Common part of the two line adaptors: the input (shared or borrowed) and one chunk of staging memory.
/// Without an input (or one without positions) the adaptor is empty: all-zero description, empty box,
/// bound 0, nothing extracted.
class LineAdaptorSource : public IVertexSource
{
public:
    void SetSource(std::shared_ptr<IVertexSource> const& source);
    /// The caller keeps `source` alive while the adaptor is used.
    void SetSource(IVertexSource& source);
    MBoundingBox3D<float> GetBoundingBox() const override;
    void PrepareForExtraction() override;

protected:
    std::shared_ptr<IVertexSource> _ownedSource;
    IVertexSource* _source = nullptr;
    std::vector<unsigned char> _scratch;
};

/// A line list turned into six vertices (two triangles) per segment that the wide-line shaders widen:
/// one more position, the second point on the segment's line.
class WideLineVertexSource : public LineAdaptorSource
{
public:
    VertexDescription GetVertexDescription() const override;
    std::uint64_t GetVertexCountUpperBound() const override;
    std::uint64_t ExtractVertices(void* buffer, unsigned long maxCount) override;
};

/// Every vertex turned into a six-vertex square for the round ends: one more colour holding the corner.
class CircleVertexSource : public LineAdaptorSource
{
public:
    VertexDescription GetVertexDescription() const override;
    std::uint64_t GetVertexCountUpperBound() const override;
    std::uint64_t ExtractVertices(void* buffer, unsigned long maxCount) override;
};

} // namespace TrevSDK::Rendering
