#pragma once

#include "rendering/utilities/VertexSource.h"
#include "rendering/utilities/Vertices.h"

#include <array>
#include <memory>
#include <vector>

struct RenderContext;

namespace TrevSDK::Rendering
{
class IMesh;
class IRenderer;
} // namespace TrevSDK::Rendering

/// The smallest extent of a box given by its three extents: z when both x and y exceed it, else the
/// smaller of x and y.
double SmallestExtent(double x, double y, double z);

/// The corner brackets around a part's world box: three segments into the box at each of the eight
/// corners of the box grown by a margin, 48 vertices.
class PartSelectionVertexSource final : public TrevSDK::Rendering::IVertexSource
{
public:
    /// Rebuilds the 48 vertices around `box` (minimum x, y, z, then maximum x, y, z, millimetres) grown by
    /// `margin` millimetres on every side.
    void Update(std::array<double, 6> const& box, float margin);
    std::vector<TrevSDK::Rendering::VertexP> const& GetVertices() const { return _vertices; }

    TrevSDK::Rendering::VertexDescription GetVertexDescription() const override { return {1, 0, 0, 0}; }
    MBoundingBox3D<float> GetBoundingBox() const override;
    std::uint64_t GetVertexCountUpperBound() const override { return 48; }
    void PrepareForExtraction() override { _cursor = 0; }
    std::uint64_t ExtractVertices(void* destination, unsigned long maximum) override;

private:
    std::array<double, 6> _box{};
    std::vector<TrevSDK::Rendering::VertexP> _vertices;
    std::size_t _cursor = 0;
};

/// The selection outline of one part in the platform-edge colour; made and drawn on the render thread.
class PartSelectionViewObject
{
public:
    explicit PartSelectionViewObject(std::shared_ptr<TrevSDK::Rendering::IRenderer> const& renderer);
    ~PartSelectionViewObject();
    /// Appends the brackets around the part's world `box` (as `PartSelectionVertexSource::Update` takes it),
    /// rebuilt when the box or the camera's scale has changed since the last frame.
    void Render(RenderContext& context, std::array<double, 6> const& box);

private:
    void _UpdateGeometry(RenderContext& context, std::array<double, 6> const& box, double scale);

    std::shared_ptr<TrevSDK::Rendering::IMesh> _mesh;
    std::shared_ptr<PartSelectionVertexSource> _source;
    std::array<double, 6> _builtBox{};
    double _builtScale = -1.0; ///< the camera scale the geometry was built for; none yet
};
