#pragma once

#include "rendering/trianglesrendering/EdgeVertexSources.h"
#include "rendering/trianglesrendering/TriangleGeometries.h"

#include <memory>

namespace TrevSDK::Rendering
{

/// A mesh's edges drawn as a line list.
class IEdgeGeometry : public IBaseTrianglesGeometry
{
public:
    virtual void SetUseInternalUnits(bool use) = 0;
    virtual bool GetUseInternalUnits() const = 0;
    virtual void SetConfiguration(EdgeGeometryConfiguration const& configuration) = 0;
    virtual EdgeGeometryConfiguration GetConfiguration() const = 0;
};

/// Makes the line-list source of a mesh's edges.
using EdgeVertexSourceFactory = std::shared_ptr<IVertexSource> (*)(MStlBase&, EdgeGeometryConfiguration const&);

/// An edge geometry over one source made by `Factory`; the source is replaced only when the configuration
/// changes. Invalidate keeps it: its next pass fetches the edges of the mesh afresh.
template <class Factory> class EdgeGeometry : public IEdgeGeometry
{
public:
    EdgeGeometry(MStlBase& mesh, std::shared_ptr<IRenderer> const& renderer, Factory factory);
    EdgeGeometry(std::shared_ptr<MStlBase> const& mesh, std::shared_ptr<IRenderer> const& renderer,
                 Factory factory);

    MBoundingBox3D<float> GetBoundingBox() const override;
    VertexDescription GetVertexDescription() const override;
    GpuContextConfiguration AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration) override;
    void Invalidate() override;

    void SetUseInternalUnits(bool use) override;
    bool GetUseInternalUnits() const override;
    void SetConfiguration(EdgeGeometryConfiguration const& configuration) override;
    EdgeGeometryConfiguration GetConfiguration() const override;

    bool IsStreaming() const override;
    void SetStreaming(bool on) override;

private:
    void Initialize(std::shared_ptr<IRenderer> const& renderer);
    void ReplaceSource();

    std::shared_ptr<MStlBase> _meshOwner;
    MStlBase* _mesh;
    std::shared_ptr<IVertexSourceGeometry> _geometry;
    EdgeGeometryConfiguration _configuration;
    Factory _factory;
    std::shared_ptr<IVertexSource> _source;
};

extern template class EdgeGeometry<EdgeVertexSourceFactory>;

/// The edges drained once; the results do not follow later changes of the mesh.
std::shared_ptr<IGeometry> MakeStaticWireframeGeometry(MStlBase& mesh, EdgeGeometryConfiguration const& configuration,
                                                       std::shared_ptr<IRenderer> const& renderer);
std::shared_ptr<IGeometry> MakeStaticBadEdgeGeometry(MStlBase& mesh, EdgeGeometryConfiguration const& configuration,
                                                     std::shared_ptr<IRenderer> const& renderer);
std::shared_ptr<IGeometry> MakeStaticGraphGeometry(MStlBase& mesh, EdgeGeometryConfiguration const& configuration,
                                                   std::shared_ptr<IRenderer> const& renderer);

/// Edge geometries over a shared mesh or one held by reference (which must outlive them).
std::shared_ptr<IEdgeGeometry> MakeWireframeGeometry(std::shared_ptr<MStlBase> const& mesh,
                                                     std::shared_ptr<IRenderer> const& renderer);
std::shared_ptr<IEdgeGeometry> MakeWireframeGeometry(MStlBase& mesh, std::shared_ptr<IRenderer> const& renderer);
std::shared_ptr<IEdgeGeometry> MakeBadEdgeGeometry(std::shared_ptr<MStlBase> const& mesh,
                                                   std::shared_ptr<IRenderer> const& renderer);
std::shared_ptr<IEdgeGeometry> MakeBadEdgeGeometry(MStlBase& mesh, std::shared_ptr<IRenderer> const& renderer);
std::shared_ptr<IEdgeGeometry> MakeGraphGeometry(std::shared_ptr<MStlBase> const& mesh,
                                                 std::shared_ptr<IRenderer> const& renderer);
std::shared_ptr<IEdgeGeometry> MakeGraphGeometry(MStlBase& mesh, std::shared_ptr<IRenderer> const& renderer);

} // namespace TrevSDK::Rendering
