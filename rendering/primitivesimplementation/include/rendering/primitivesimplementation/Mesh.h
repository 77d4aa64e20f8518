/*
 * Draws one shared geometry with one shared material under a world transformation, a camera and
 * the mesh's own clip planes. Most setters declared inline only store state, and AddCommands later
 * turns that state into a draw configuration. Camera data arrives separately through
 * SetCameraTransformations, which depends on the mesh type, so the type has to be set first.
 * Material and geometry start empty and can be replaced between draws.
 */
#pragma once

#include "rendering/pipeline/IShaderSourceManager.h"
#include "rendering/primitivesimplementation/IMesh.h"
#include "rendering/utilities/DebugConfiguration.h"
#include "rendering/utilities/IGpu.h"

#include <vector>

namespace TrevSDK::Rendering
{

/// A mesh with two buffers of its own, both named "Mesh": transformations and clip planes for the
/// vertex stage, opacity for the pixel stage. Both are rebuilt and uploaded on every draw.
class Mesh : public IMesh
{
public:
    Mesh(std::shared_ptr<IResourceFactory> const& factory, IShaderFlagRepository const& flags,
         DebugConfiguration const& debug);
    ~Mesh() override;
    // A copy would hold the same two buffer ids as the original, so the mesh is shared by pointer
    // instead.
    Mesh(Mesh const&) = delete;
    Mesh& operator=(Mesh const&) = delete;

    std::uint32_t GetSortingKey() const override { return _sortingKey; }
    void SetSortingKey(unsigned int key) override { _sortingKey = key; }
    /// Depth peeling while any transparency is set, else forward rendering.
    StringId GetTechnique() const override;
    GpuContextConfiguration AddCommands(ICommandQueue& queue, GpuContextConfiguration const& configuration) override;

    std::shared_ptr<IMaterial> GetMaterial() override { return _material; }
    void SetMaterial(std::shared_ptr<IMaterial> const& material) override { _material = material; }
    std::shared_ptr<IGeometry> GetGeometry() override { return _geometry; }
    void SetGeometry(std::shared_ptr<IGeometry> const& geometry) override { _geometry = geometry; }
    // Opacity is the stored form: the default 1.0 reads as transparency 0, and 0.75 reads as 0.25.
    // Float rounding can make the result differ slightly from the value once set.
    float GetTransparency() const override { return 1.0f - _opacity; }
    void SetTransparency(float transparency) override;
    bool GetIsDepthReadingDisabled() const override { return _depthReadingDisabled; }
    void SetIsDepthReadingDisabled(bool disabled) override { _depthReadingDisabled = disabled; }
    bool GetIsAlphaBlendingEnabled() const override { return _alphaBlendingEnabled; }
    void SetIsAlphaBlendingEnabled(bool enabled) override { _alphaBlendingEnabled = enabled; }
    MeshType GetType() const override { return _type; }
    /// Takes effect for the projection at the next SetCameraTransformations.
    void SetType(MeshType type) override { _type = type; }
    // The label is dropped, so the pointer is never read or kept.
    void SetDebugLabel(char const*) override {}

    MBoundingBox3D<float> GetBoundingBoxInWorld() const override;
    MMTransformMatrix GetTransformationToWorld() const override { return _transformationToWorld; }
    void SetTransformationToWorld(MMTransformMatrix const& m) override;
    // Only one projection is kept, picked by mesh type. Given two matrices, a points mesh gets the
    // second, since the last one serves the remaining kinds.
    void SetCameraTransformations(MMTransformMatrix const& view,
                                  const_array_view<MMTransformMatrix> projections) override;

    unsigned GetNumberOfClipPlanes() const override { return static_cast<unsigned>(_clipPlanes.size()); }
    // Points into the mesh's own vector: a later change of the planes can invalidate it, and it
    // may be null when the count is 0.
    MMPlaneEq<float> const* GetClipPlanes() const override { return _clipPlanes.data(); }
    /// Keeps the first eight planes.
    void SetClipPlanes(MMPlaneEq<float> const* planes, unsigned long count) override;

    bool CanRender() const;
    std::uint64_t GetClipFlags() const { return _clipFlags; }
    MMTransformMatrix const& GetView() const { return _view; }
    MMTransformMatrix const& GetProjection() const { return _projection; }

private:
    void RecalculateFlags();
    // Takes no count, so the caller must first make sure that the array holds as many planes as
    // the mesh keeps.
    bool AreIdentical(MMPlaneEq<float> const* planes) const;
    void ValidateVsConstantBuffer();
    void ValidatePsConstantBuffer();

    std::shared_ptr<IResourceFactory> _factory;
    // Held by reference, unlike the shared factory, so the repository must outlive the mesh.
    IShaderFlagRepository const& _flagRepository;
    std::uint32_t _sortingKey = 0;
    MeshType _type = MeshType::Triangles;
    float _opacity = 1.0f;
    bool _depthReadingDisabled = false;
    bool _alphaBlendingEnabled = false;
    std::shared_ptr<IMaterial> _material;
    std::shared_ptr<IGeometry> _geometry;
    MMTransformMatrix _transformationToWorld;
    MMTransformMatrix _view;
    MMTransformMatrix _projection;
    std::vector<MMPlaneEq<float>> _clipPlanes;
    std::uint64_t _clipFlags = 0;
    ConstantBufferId _vsConstantBuffer;
    ConstantBufferId _psConstantBuffer;
};

} // namespace TrevSDK::Rendering
