#include "rendering/trianglesrendering/EdgeGeometries.h"

#include "rendering/primitivesimplementation/IRenderer.h"

namespace TrevSDK::Rendering
{

template <class Factory>
EdgeGeometry<Factory>::EdgeGeometry(MStlBase& mesh, std::shared_ptr<IRenderer> const& renderer, Factory factory)
    : _mesh(&mesh), _factory(factory)
{
    Initialize(renderer);
}

template <class Factory>
EdgeGeometry<Factory>::EdgeGeometry(std::shared_ptr<MStlBase> const& mesh, std::shared_ptr<IRenderer> const& renderer,
                                    Factory factory)
    : _meshOwner(mesh), _mesh(mesh.get()), _factory(factory)
{
    Initialize(renderer);
}

template <class Factory> void EdgeGeometry<Factory>::Initialize(std::shared_ptr<IRenderer> const& renderer)
{
    _configuration.useInternalUnits = false;
    _geometry = renderer->CreateGeometry();
    _source = _factory(*_mesh, _configuration);
    _geometry->SetSource(_source);
}

template <class Factory> void EdgeGeometry<Factory>::ReplaceSource()
{
    _source.reset();
    _source = _factory(*_mesh, _configuration);
    _geometry->SetSource(_source);
}

template <class Factory> MBoundingBox3D<float> EdgeGeometry<Factory>::GetBoundingBox() const
{
    return _geometry->GetBoundingBox();
}

template <class Factory> VertexDescription EdgeGeometry<Factory>::GetVertexDescription() const
{
    return _geometry->GetVertexDescription();
}

template <class Factory>
GpuContextConfiguration EdgeGeometry<Factory>::AddCommands(ICommandQueue& queue,
                                                           GpuContextConfiguration const& configuration)
{
    return _geometry->AddCommands(queue, configuration);
}

template <class Factory> void EdgeGeometry<Factory>::Invalidate()
{
    _geometry->Invalidate();
}

template <class Factory> void EdgeGeometry<Factory>::SetUseInternalUnits(bool use)
{
    if (_configuration.useInternalUnits == use)
        return;
    _configuration.useInternalUnits = use;
    ReplaceSource();
}

template <class Factory> bool EdgeGeometry<Factory>::GetUseInternalUnits() const
{
    return _configuration.useInternalUnits;
}

template <class Factory> void EdgeGeometry<Factory>::SetConfiguration(EdgeGeometryConfiguration const& configuration)
{
    SetUseInternalUnits(configuration.useInternalUnits);
}

template <class Factory> EdgeGeometryConfiguration EdgeGeometry<Factory>::GetConfiguration() const
{
    return _configuration;
}

template <class Factory> bool EdgeGeometry<Factory>::IsStreaming() const
{
    return _geometry->IsStreaming();
}

template <class Factory> void EdgeGeometry<Factory>::SetStreaming(bool on)
{
    _geometry->SetStreaming(on);
}

template class EdgeGeometry<EdgeVertexSourceFactory>;

namespace
{

std::shared_ptr<IGeometry> MakeStatic(EdgeVertexSourceFactory factory, MStlBase& mesh,
                                      EdgeGeometryConfiguration const& configuration,
                                      std::shared_ptr<IRenderer> const& renderer)
{
    std::shared_ptr<IVertexSource> source = factory(mesh, configuration);
    return renderer->CreateStaticGeometry(*source);
}

template <class Mesh>
std::shared_ptr<IEdgeGeometry> MakeDynamic(EdgeVertexSourceFactory factory, Mesh&& mesh,
                                           std::shared_ptr<IRenderer> const& renderer)
{
    return std::make_shared<EdgeGeometry<EdgeVertexSourceFactory>>(mesh, renderer, factory);
}

} // namespace

std::shared_ptr<IGeometry> MakeStaticWireframeGeometry(MStlBase& mesh, EdgeGeometryConfiguration const& configuration,
                                                       std::shared_ptr<IRenderer> const& renderer)
{
    return MakeStatic(&MakeWireframeVertexSource, mesh, configuration, renderer);
}

std::shared_ptr<IGeometry> MakeStaticBadEdgeGeometry(MStlBase& mesh, EdgeGeometryConfiguration const& configuration,
                                                     std::shared_ptr<IRenderer> const& renderer)
{
    return MakeStatic(&MakeBadEdgeVertexSource, mesh, configuration, renderer);
}

std::shared_ptr<IGeometry> MakeStaticGraphGeometry(MStlBase& mesh, EdgeGeometryConfiguration const& configuration,
                                                   std::shared_ptr<IRenderer> const& renderer)
{
    return MakeStatic(&MakeGraphVertexSource, mesh, configuration, renderer);
}

std::shared_ptr<IEdgeGeometry> MakeWireframeGeometry(std::shared_ptr<MStlBase> const& mesh,
                                                     std::shared_ptr<IRenderer> const& renderer)
{
    return MakeDynamic(&MakeWireframeVertexSource, mesh, renderer);
}

std::shared_ptr<IEdgeGeometry> MakeWireframeGeometry(MStlBase& mesh, std::shared_ptr<IRenderer> const& renderer)
{
    return MakeDynamic(&MakeWireframeVertexSource, mesh, renderer);
}

std::shared_ptr<IEdgeGeometry> MakeBadEdgeGeometry(std::shared_ptr<MStlBase> const& mesh,
                                                   std::shared_ptr<IRenderer> const& renderer)
{
    return MakeDynamic(&MakeBadEdgeVertexSource, mesh, renderer);
}

std::shared_ptr<IEdgeGeometry> MakeBadEdgeGeometry(MStlBase& mesh, std::shared_ptr<IRenderer> const& renderer)
{
    return MakeDynamic(&MakeBadEdgeVertexSource, mesh, renderer);
}

std::shared_ptr<IEdgeGeometry> MakeGraphGeometry(std::shared_ptr<MStlBase> const& mesh,
                                                 std::shared_ptr<IRenderer> const& renderer)
{
    return MakeDynamic(&MakeGraphVertexSource, mesh, renderer);
}

std::shared_ptr<IEdgeGeometry> MakeGraphGeometry(MStlBase& mesh, std::shared_ptr<IRenderer> const& renderer)
{
    return MakeDynamic(&MakeGraphVertexSource, mesh, renderer);
}

} // namespace TrevSDK::Rendering
