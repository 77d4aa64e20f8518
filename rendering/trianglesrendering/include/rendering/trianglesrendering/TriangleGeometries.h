#pragma once

#include "rendering/primitivesimplementation/IGeometry.h"
#include "rendering/trianglesrendering/TriangleGeometryConfiguration.h"

#include <memory>

class MStlBase;

namespace TrevSDK::Rendering
{

class IRenderer;

/// A geometry over a mesh that rebuilds its vertices from the mesh when invalidated.
class IBaseTrianglesGeometry : public IGeometry, public IStreamableResource
{
public:
    /// The mesh changed: the vertices are read from it again before the next draw.
    virtual void Invalidate() = 0;
};

/// A mesh's triangles drawn as its configuration says; every change of a setting rebuilds the vertex source.
class ITriangleGeometry : public IBaseTrianglesGeometry
{
public:
    virtual void SetUseNormals(bool use) = 0;
    virtual bool UseNormals() const = 0;
    /// A negative angle is stored as 0 (flat normals).
    virtual void SetThresholdAngle(double angle) = 0;
    virtual double GetThresholdAngle() const = 0;
    virtual void SetShowVisibleOnly(bool visibleOnly) = 0;
    virtual bool ShowVisibleOnly() const = 0;
    virtual void SetShowMarkedOnly(bool markedOnly) = 0;
    virtual bool ShowMarkedOnly() const = 0;
    /// Stores both; the colour alone rebuilds only while colours are used.
    virtual void SetUseTriangleColors(bool use, Common::Color const& defaultColor) = 0;
    virtual void SetUseTriangleColors(bool use) = 0;
    virtual bool UseTriangleColors() const = 0;
    virtual Common::Color GetDefaultTriangleColor() const = 0;
    virtual void SetUseInternalUnits(bool use) = 0;
    virtual bool GetUseInternalUnits() const = 0;
    /// Does not change the inner geometry's streaming (SetStreaming does).
    virtual void SetConfiguration(TriangleGeometryConfiguration const& configuration) = 0;
    virtual TriangleGeometryConfiguration GetConfiguration() const = 0;
};

/// The triangle geometry of a mesh held by reference (it must outlive the geometry) or shared.
class PartTriangleGeometry : public ITriangleGeometry
{
public:
    PartTriangleGeometry(MStlBase& mesh, std::shared_ptr<IRenderer> const& renderer);
    PartTriangleGeometry(std::shared_ptr<MStlBase> const& mesh, std::shared_ptr<IRenderer> const& renderer);

    MBoundingBox3D<float> GetBoundingBox() const override;
    VertexDescription GetVertexDescription() const override;
    /// Draws nothing for a marked-only geometry over a mesh without marked triangles.
    GpuContextConfiguration AddCommands(ICommandQueue& queue,
                                        GpuContextConfiguration const& configuration) override;
    void Invalidate() override;

    void SetUseNormals(bool use) override;
    bool UseNormals() const override;
    void SetThresholdAngle(double angle) override;
    double GetThresholdAngle() const override;
    void SetShowVisibleOnly(bool visibleOnly) override;
    bool ShowVisibleOnly() const override;
    void SetShowMarkedOnly(bool markedOnly) override;
    bool ShowMarkedOnly() const override;
    void SetUseTriangleColors(bool use, Common::Color const& defaultColor) override;
    void SetUseTriangleColors(bool use) override;
    bool UseTriangleColors() const override;
    Common::Color GetDefaultTriangleColor() const override;
    void SetUseInternalUnits(bool use) override;
    bool GetUseInternalUnits() const override;
    void SetConfiguration(TriangleGeometryConfiguration const& configuration) override;
    TriangleGeometryConfiguration GetConfiguration() const override;

    /// The inner geometry's flag; a change also rebuilds the source (cached normals while streaming).
    bool IsStreaming() const override;
    void SetStreaming(bool on) override;

    bool ShouldAddCommands() const;

private:
    void Initialize(std::shared_ptr<IRenderer> const& renderer);
    void Reset();

    std::shared_ptr<MStlBase> _meshOwner;
    MStlBase* _mesh;
    std::shared_ptr<IVertexSourceGeometry> _geometry;
    TriangleGeometryConfiguration _configuration;
    std::shared_ptr<IVertexSource> _source;
};

/// Drains the configuration's vertex source once; the result does not follow later changes of the mesh.
std::shared_ptr<IGeometry> MakeStaticTriangleGeometry(MStlBase& mesh,
                                                      TriangleGeometryConfiguration const& configuration,
                                                      std::shared_ptr<IRenderer> const& renderer);
/// MakeStaticTriangleGeometry of the marked triangles only.
std::shared_ptr<IGeometry> MakeStaticMarkedTriangleGeometry(
    MStlBase& mesh, TriangleGeometryConfiguration const& configuration,
    std::shared_ptr<IRenderer> const& renderer);

/// A PartTriangleGeometry with the default configuration.
std::shared_ptr<ITriangleGeometry> MakeTriangleGeometry(std::shared_ptr<MStlBase> const& mesh,
                                                        std::shared_ptr<IRenderer> const& renderer);
std::shared_ptr<ITriangleGeometry> MakeTriangleGeometry(MStlBase& mesh,
                                                        std::shared_ptr<IRenderer> const& renderer);
/// A PartTriangleGeometry of the marked triangles only.
std::shared_ptr<ITriangleGeometry> MakeMarkedTriangleGeometry(std::shared_ptr<MStlBase> const& mesh,
                                                              std::shared_ptr<IRenderer> const& renderer);
std::shared_ptr<ITriangleGeometry> MakeMarkedTriangleGeometry(MStlBase& mesh,
                                                              std::shared_ptr<IRenderer> const& renderer);

} // namespace TrevSDK::Rendering
