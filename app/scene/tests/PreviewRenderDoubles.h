/*
 * Lets drawing code run against plain in-memory objects and leaves behind what it set for a test
 * to read. KeepingRenderer hands out a mesh or Phong material and keeps a share of the same object
 * in a list, so a test reads the very object the drawing code wrote to. Those objects add no
 * rendering commands and answer the remaining queries with fixed values. The lists grow in
 * creation order, which is the key by which tests tell one mesh or material from another.
 */
#pragma once
// A renderer whose meshes and materials only keep what they are given, for drawing code run without GL.

#include "FakeRenderer.h"

#include "rendering/primitivesimplementation/IMesh.h"

namespace PreviewTest
{

class KeptConstantMaterial final : public TrevSDK::Rendering::IConstantMaterial
{
public:
    TrevSDK::Rendering::VertexDescription GetMinimalVertexDescription() const override { return {}; }
    TrevSDK::Rendering::GpuContextConfiguration AddCommands(
        TrevSDK::Rendering::ICommandQueue&, TrevSDK::Rendering::GpuContextConfiguration const& c) override
    {
        // Passing the configuration through unchanged means that the material leaves no trace in a
        // command sequence; only its stored data can be checked.
        return c;
    }
    TrevSDK::Rendering::ConstantMaterialData const& GetFront() const override { return front; }
    TrevSDK::Rendering::ConstantMaterialData const& GetBack() const override { return back; }
    void SetFront(TrevSDK::Rendering::ConstantMaterialData const& d) override { front = d; }
    void SetBack(TrevSDK::Rendering::ConstantMaterialData const& d) override { back = d; }

    TrevSDK::Rendering::ConstantMaterialData front, back;
};

class KeptMaterial final : public TrevSDK::Rendering::IPhongMaterial
{
public:
    TrevSDK::Rendering::VertexDescription GetMinimalVertexDescription() const override { return {}; }
    TrevSDK::Rendering::GpuContextConfiguration AddCommands(
        TrevSDK::Rendering::ICommandQueue&, TrevSDK::Rendering::GpuContextConfiguration const& c) override
    {
        return c;
    }
    // The count of 0 goes with the null pointer below: a caller that loops over the count never
    // reads through the pointer.
    unsigned GetNumberOfDirectionalLights() const override { return 0; }
    TrevSDK::Rendering::DirectionalLightData const* GetDirectionalLights() const override { return nullptr; }
    void SetDirectionalLights(TrevSDK::Rendering::DirectionalLightData const*, unsigned int) override {}
    TrevSDK::Rendering::PhongMaterialData const& GetFront() const override { return front; }
    TrevSDK::Rendering::PhongMaterialData const& GetBack() const override { return back; }
    void SetFront(TrevSDK::Rendering::PhongMaterialData const& d) override { front = d; }
    void SetBack(TrevSDK::Rendering::PhongMaterialData const& d) override
    {
        back = d;
        // Counts calls, because the stored data alone cannot tell a back that was never set from
        // one set to default values.
        ++backSets;
    }

    TrevSDK::Rendering::PhongMaterialData front, back;
    int backSets = 0;
};

class KeptMesh final : public TrevSDK::Rendering::IMesh
{
public:
    std::uint32_t GetSortingKey() const override { return sortingKey; }
    void SetSortingKey(unsigned int key) override { sortingKey = key; }
    TrevSDK::Rendering::StringId GetTechnique() const override { return {}; }
    TrevSDK::Rendering::GpuContextConfiguration AddCommands(
        TrevSDK::Rendering::ICommandQueue&, TrevSDK::Rendering::GpuContextConfiguration const& c) override
    {
        return c;
    }
    // This box stays default whatever geometry is set, so checks on extents have to read the box
    // kept with the geometry.
    MBoundingBox3D<float> GetBoundingBoxInWorld() const override { return {}; }
    MMTransformMatrix GetTransformationToWorld() const override { return transform; }
    void SetTransformationToWorld(MMTransformMatrix const& t) override { transform = t; }
    void SetCameraTransformations(MMTransformMatrix const&,
                                  TrevSDK::Rendering::const_array_view<MMTransformMatrix>) override
    {
    }
    unsigned GetNumberOfClipPlanes() const override { return 0; }
    MMPlaneEq<float> const* GetClipPlanes() const override { return nullptr; }
    void SetClipPlanes(MMPlaneEq<float> const*, unsigned long) override {}
    std::shared_ptr<TrevSDK::Rendering::IMaterial> GetMaterial() override { return material; }
    void SetMaterial(std::shared_ptr<TrevSDK::Rendering::IMaterial> const& m) override { material = m; }
    std::shared_ptr<TrevSDK::Rendering::IGeometry> GetGeometry() override { return geometry; }
    void SetGeometry(std::shared_ptr<TrevSDK::Rendering::IGeometry> const& g) override { geometry = g; }
    float GetTransparency() const override { return transparency; }
    void SetTransparency(float t) override { transparency = t; }
    bool GetIsDepthReadingDisabled() const override { return false; }
    void SetIsDepthReadingDisabled(bool) override {}
    bool GetIsAlphaBlendingEnabled() const override { return false; }
    void SetIsAlphaBlendingEnabled(bool) override {}
    TrevSDK::Rendering::MeshType GetType() const override { return type; }
    void SetType(TrevSDK::Rendering::MeshType t) override { type = t; }
    void SetDebugLabel(char const*) override {}

    /// Vertices of the geometry last set (copied by the renderer).
    std::uint64_t Vertices() const
    {
        // The cast gives null both when no geometry was set and when it is of another type, so
        // either case counts as 0 vertices.
        auto const* copied = dynamic_cast<TrevTrianglesRenderingTest::CopiedGeometry const*>(geometry.get());
        return copied != nullptr ? copied->vertices : 0;
    }

    std::shared_ptr<TrevSDK::Rendering::IMaterial> material;
    std::shared_ptr<TrevSDK::Rendering::IGeometry> geometry;
    MMTransformMatrix transform;
    // Starts as Points so that a check for Triangles passes only if the drawing code called
    // SetType.
    TrevSDK::Rendering::MeshType type = TrevSDK::Rendering::MeshType::Points;
    std::uint32_t sortingKey = 0;
    float transparency = 0.0f;
};

class KeepingRenderer final : public TrevTrianglesRenderingTest::FakeRenderer
{
public:
    std::shared_ptr<TrevSDK::Rendering::IMesh> CreateMesh() override
    {
        // The position in the list is the mesh's identity for the tests: the first mesh made is 0,
        // the next 1. Creating meshes in another order in the drawing code therefore changes what
        // those tests look at.
        meshes.push_back(std::make_shared<KeptMesh>());
        return meshes.back();
    }
    std::shared_ptr<TrevSDK::Rendering::IPhongMaterial> CreatePhongMaterial() override
    {
        materials.push_back(std::make_shared<KeptMaterial>());
        return materials.back();
    }
    // Shared ownership keeps each mesh readable even after the drawing code lets go of it.
    // Clearing the list restarts the numbering at 0 without destroying meshes still held
    // elsewhere.
    std::vector<std::shared_ptr<KeptMesh>> meshes;
    std::vector<std::shared_ptr<KeptMaterial>> materials;
};

} // namespace PreviewTest
