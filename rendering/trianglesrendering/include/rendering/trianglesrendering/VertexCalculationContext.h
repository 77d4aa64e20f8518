#pragma once

class MStlBase;
class MStlHybrid;
class MStlCompactHybrid;

namespace TrevSDK::Rendering
{

/// The view of a mesh that every vertex calculator is handed: the mesh, its storage switch and its
/// compact storage (present in every storage state). Copied freely; owns nothing.
class VertexCalculationContext
{
public:
    VertexCalculationContext() = default;
    explicit VertexCalculationContext(MStlBase const& mesh);

    MStlBase const* Stl() const { return _mesh; }
    MStlHybrid* HybridStl() const { return _hybrid; }
    MStlCompactHybrid* CompactStl() const { return _compact; }

private:
    MStlBase const* _mesh = nullptr;
    MStlHybrid* _hybrid = nullptr;
    MStlCompactHybrid* _compact = nullptr;
};

} // namespace TrevSDK::Rendering
