/*
 * Keeps a renderer geometry in step with a mesh and a set of drawing options, and makes static
 * geometries from the same options. A setter of ConfiguredTriangleGeometry stores its value and,
 * if that changes what is drawn, calls Reset, which asks MakeSource for a new vertex source and
 * hands it to the renderer's geometry. PartTriangleGeometry supplies MakeSource from its mesh and
 * queues nothing when only marked triangles are wanted and there are none. Initialize has to run
 * first, because it creates the geometry the other methods forward to.
 */
#include "rendering/trianglesrendering/TriangleGeometries.h"

#include "rendering/primitivesimplementation/IRenderer.h"
#include "rendering/trianglesrendering/TriangleVertexSources.h"
#include "triangles/data/mesh/MStlBase.h"

namespace TrevSDK::Rendering
{

// The mesh is only referred to, so the caller has to keep it alive as long as this geometry.
// Initialize runs here and not in the base constructor, because it reaches MakeSource, which needs
// _mesh and the derived class in place.
PartTriangleGeometry::PartTriangleGeometry(MStlBase& mesh, std::shared_ptr<IRenderer> const& renderer) : _mesh(&mesh)
{
    Initialize(renderer);
}

// Shares ownership, so the mesh lives at least as long as this geometry. The pointer must not be
// null: Initialize leads to MakeSource, which dereferences it.
PartTriangleGeometry::PartTriangleGeometry(std::shared_ptr<MStlBase> const& mesh,
                                           std::shared_ptr<IRenderer> const& renderer)
    : _meshOwner(mesh), _mesh(mesh.get())
{
    Initialize(renderer);
}

std::shared_ptr<IVertexSource> PartTriangleGeometry::MakeSource(TriangleGeometryConfiguration const& configuration) const
{
    return MakeTriangleVertexSource(*_mesh, configuration);
}

// The marked count is read at the time of the call and not stored, so this test follows later
// marking without a notice.
bool PartTriangleGeometry::ShouldAddCommands() const
{
    return !ShowMarkedOnly() || _mesh->GetNumberOfMarkedTriangles() != 0;
}

GpuContextConfiguration PartTriangleGeometry::AddCommands(ICommandQueue& queue,
                                                          GpuContextConfiguration const& configuration)
{
    // With nothing queued the GPU state is as it was, so the incoming configuration is handed back
    // unchanged.
    if (!ShouldAddCommands())
        return configuration;
    return ConfiguredTriangleGeometry::AddCommands(queue, configuration);
}

void ConfiguredTriangleGeometry::Initialize(std::shared_ptr<IRenderer> const& renderer)
{
    _configuration = TriangleGeometryConfiguration{};
    _geometry = renderer->CreateGeometry();
    Reset();
}

// The order matters: the geometry gets the new source first and is invalidated last, so that the
// invalidation applies to the new source.
void ConfiguredTriangleGeometry::Reset()
{
    _source.reset();
    _source = MakeSource(_configuration);
    _geometry->SetSource(_source);
    _geometry->Invalidate();
}

MBoundingBox3D<float> ConfiguredTriangleGeometry::GetBoundingBox() const
{
    return _geometry->GetBoundingBox();
}

VertexDescription ConfiguredTriangleGeometry::GetVertexDescription() const
{
    return _geometry->GetVertexDescription();
}

GpuContextConfiguration ConfiguredTriangleGeometry::AddCommands(ICommandQueue& queue,
                                                                GpuContextConfiguration const& configuration)
{
    return _geometry->AddCommands(queue, configuration);
}

// Goes through Reset, so the source is built anew from the mesh too, instead of just marking the
// geometry.
void ConfiguredTriangleGeometry::Invalidate()
{
    Reset();
}

namespace
{

// Returns whether the value changed, which lets the setters skip the rebuild when they are given
// the value already held.
template <class T> bool Store(T& stored, T const& value)
{
    if (stored == value)
        return false;
    stored = value;
    return true;
}

} // namespace

void ConfiguredTriangleGeometry::SetUseNormals(bool use)
{
    if (Store(_configuration.useNormals, use))
        Reset();
}

bool ConfiguredTriangleGeometry::UseNormals() const
{
    return _configuration.useNormals;
}

void ConfiguredTriangleGeometry::SetThresholdAngle(double angle)
{
    // Negative angles become 0.0 before the comparison: with 0.0 stored, passing -1.0 is no change
    // and rebuilds nothing.
    if (angle < 0.0)
        angle = 0.0;
    // NaN never equals the stored angle, so it always counts as a change.
    if (Store(_configuration.thresholdAngle, angle))
        Reset();
}

double ConfiguredTriangleGeometry::GetThresholdAngle() const
{
    return _configuration.thresholdAngle;
}

void ConfiguredTriangleGeometry::SetShowVisibleOnly(bool visibleOnly)
{
    if (Store(_configuration.showVisibleOnly, visibleOnly))
        Reset();
}

bool ConfiguredTriangleGeometry::ShowVisibleOnly() const
{
    return _configuration.showVisibleOnly;
}

void ConfiguredTriangleGeometry::SetShowMarkedOnly(bool markedOnly)
{
    if (Store(_configuration.showMarkedOnly, markedOnly))
        Reset();
}

bool ConfiguredTriangleGeometry::ShowMarkedOnly() const
{
    return _configuration.showMarkedOnly;
}

void ConfiguredTriangleGeometry::SetUseTriangleColors(bool use, Common::Color const& defaultColor)
{
    // Two separate statements, because joining the calls with || would skip the second and lose
    // the colour whenever the flag changed. A new colour given while colours stay off is kept but
    // rebuilds nothing, as the colourless source does not read it.
    bool const useChanged = Store(_configuration.useTriangleColors, use);
    bool const colorChanged = Store(_configuration.defaultTriangleColor, defaultColor);
    if (useChanged || (use && colorChanged))
        Reset();
}

// Leaves the stored default colour alone, so switching colours off and on again brings the same
// one back.
void ConfiguredTriangleGeometry::SetUseTriangleColors(bool use)
{
    if (Store(_configuration.useTriangleColors, use))
        Reset();
}

bool ConfiguredTriangleGeometry::UseTriangleColors() const
{
    return _configuration.useTriangleColors;
}

Common::Color ConfiguredTriangleGeometry::GetDefaultTriangleColor() const
{
    return _configuration.defaultTriangleColor;
}

void ConfiguredTriangleGeometry::SetUseInternalUnits(bool use)
{
    if (Store(_configuration.useInternalUnits, use))
        Reset();
}

bool ConfiguredTriangleGeometry::GetUseInternalUnits() const
{
    return _configuration.useInternalUnits;
}

void ConfiguredTriangleGeometry::SetConfiguration(TriangleGeometryConfiguration const& configuration)
{
    TriangleGeometryConfiguration const& c = _configuration;
    // Fields are compared one by one, so a field added to the configuration has to be added here
    // too, or a change in it alone would be dropped. Several changes cost one Reset, where the
    // single setters would cost one apiece.
    if (c.useNormals == configuration.useNormals && c.streaming == configuration.streaming &&
        c.thresholdAngle == configuration.thresholdAngle && c.showVisibleOnly == configuration.showVisibleOnly &&
        c.showMarkedOnly == configuration.showMarkedOnly && c.useTriangleColors == configuration.useTriangleColors &&
        c.defaultTriangleColor == configuration.defaultTriangleColor &&
        c.useInternalUnits == configuration.useInternalUnits)
        return;
    _configuration = configuration;
    Reset();
}

TriangleGeometryConfiguration ConfiguredTriangleGeometry::GetConfiguration() const
{
    return _configuration;
}

bool ConfiguredTriangleGeometry::IsStreaming() const
{
    return _geometry->IsStreaming();
}

void ConfiguredTriangleGeometry::SetStreaming(bool on)
{
    // The geometry is told on every call, and before Reset gives it the source chosen for that
    // mode; the source is rebuilt just on a change.
    _geometry->SetStreaming(on);
    if (Store(_configuration.streaming, on))
        Reset();
}

namespace
{

std::shared_ptr<IGeometry> MakeStatic(MStlBase& mesh, TriangleGeometryConfiguration const& configuration,
                                      std::shared_ptr<IRenderer> const& renderer)
{
    // The source is held here just until the return, and the configuration is read once: a later
    // change to it does not reach the static geometry.
    std::shared_ptr<IVertexSource> source = MakeTriangleVertexSource(mesh, configuration);
    // Corners repeat where their attributes are equal: with smooth normals in all triangles around a point
    // within the threshold angle, with flat normals across a plane (the flat faces of most printed parts);
    // the renderer draws those by index and the rest as they come.
    return renderer->CreateIndexedStaticGeometry(*source);
}

} // namespace

std::shared_ptr<IGeometry> MakeStaticTriangleGeometry(MStlBase& mesh, TriangleGeometryConfiguration const& configuration,
                                                      std::shared_ptr<IRenderer> const& renderer)
{
    return MakeStatic(mesh, configuration, renderer);
}

std::shared_ptr<IGeometry> MakeStaticMarkedTriangleGeometry(MStlBase& mesh,
                                                            TriangleGeometryConfiguration const& configuration,
                                                            std::shared_ptr<IRenderer> const& renderer)
{
    // Works on a copy to leave the caller's configuration untouched; its own marked flag is
    // overridden.
    TriangleGeometryConfiguration marked = configuration;
    marked.showMarkedOnly = true;
    return MakeStatic(mesh, marked, renderer);
}

std::shared_ptr<ITriangleGeometry> MakeTriangleGeometry(std::shared_ptr<MStlBase> const& mesh,
                                                        std::shared_ptr<IRenderer> const& renderer)
{
    return std::make_shared<PartTriangleGeometry>(mesh, renderer);
}

// The geometry does not own the mesh in this overload, unlike the one taking a shared_ptr; the
// mesh has to outlive it.
std::shared_ptr<ITriangleGeometry> MakeTriangleGeometry(MStlBase& mesh, std::shared_ptr<IRenderer> const& renderer)
{
    return std::make_shared<PartTriangleGeometry>(mesh, renderer);
}

std::shared_ptr<ITriangleGeometry> MakeMarkedTriangleGeometry(std::shared_ptr<MStlBase> const& mesh,
                                                              std::shared_ptr<IRenderer> const& renderer)
{
    auto geometry = std::make_shared<PartTriangleGeometry>(mesh, renderer);
    // The constructor has already built a source from the default configuration; if that one shows
    // unmarked triangles too, this call replaces it.
    geometry->SetShowMarkedOnly(true);
    return geometry;
}

std::shared_ptr<ITriangleGeometry> MakeMarkedTriangleGeometry(MStlBase& mesh, std::shared_ptr<IRenderer> const& renderer)
{
    auto geometry = std::make_shared<PartTriangleGeometry>(mesh, renderer);
    geometry->SetShowMarkedOnly(true);
    return geometry;
}

} // namespace TrevSDK::Rendering
