#pragma once

#include "rendering/trianglesrendering/StlUtilities.h"
#include "rendering/trianglesrendering/VertexCalculationContext.h"

#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlHybrid.h"

#include <cmath>
#include <cstdint>
#include <memory>

class MStlBase;

namespace TrevSDK::Rendering
{

namespace detail
{
/// The three corner normals of one triangle, each component as the low 8 bits of (int)(c * 127), truncated
/// toward zero: bytes 0-2 corner 0, 3-5 corner 1, 6-8 corner 2. No padding.
struct CompressedNormals
{
    std::int8_t values[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

inline std::int8_t EncodeNormalComponent(float c)
{
    return static_cast<std::int8_t>(static_cast<int>(c * 127.0f));
}
inline float DecodeNormalComponent(std::int8_t b)
{
    return static_cast<float>(b) / 127.0f;
}

/// The compact storage's shared normal at corner k of triangle t, normalised (unchanged when of length 0).
inline MMPoint3d<float> CompactCornerNormal(MStlCompact const& compact, MStlCompact::MTriangle const& t,
                                            int k)
{
    float n[3];
    compact.CalculateSharedNormal(t, MStlCompact::IndexOf(t.corners[k]), n);
    return StlUtilities::NormalizedSafe(MMPoint3d<float>(n[0], n[1], n[2]));
}

template <class V> inline void WriteNormal(V& vertex, MMPoint3d<float> const& n)
{
    vertex.nx = n.x;
    vertex.ny = n.y;
    vertex.nz = n.z;
}

/// Switches the compact neighbour information on for a pass when the mesh is in compact storage without
/// it; returns whether it did, so that the pass's end switches it off again.
inline bool EnableCompactNeighboursForPass(MStlHybrid& hybrid)
{
    if (hybrid.GetState() != MStlHybrid::Compact)
        return false;
    MStlCompact const& compact = hybrid.GetCompact();
    if (compact.GetNeighbourOffsets() != nullptr || compact.GetNumTriangles() == 0)
        return false;
    compact.EnableNeighbourInfo(true);
    return true;
}
} // namespace detail

/// The flat unit normal of each triangle from its corner positions, at all three corners (zero for a
/// degenerate triangle).
struct StlTriangleNormal
{
    template <class V>
    void Calculate(V* vertices, MStlTriangle const& triangle, VertexCalculationContext const&)
    {
        MMPoint3d<float> const n = StlUtilities::CalculateNormal(triangle);
        for (int k = 0; k < 3; ++k)
            detail::WriteNormal(vertices[k], n);
    }
    template <class V>
    void Calculate(V* vertices, unsigned long index, VertexCalculationContext const& context)
    {
        MMPoint3d<float> const n = StlUtilities::CalculateNormal(context.CompactStl()->GetTriangle(index));
        for (int k = 0; k < 3; ++k)
            detail::WriteNormal(vertices[k], n);
    }
    void Prepare() {}
    void CleanUp() {}
};

/// Smoothed corner normals: in standard storage the mean direction of the neighbour normals within the
/// smoothing angle (a cosine threshold); in compact storage the storage's shared normal (its fixed limit of
/// about 40 degrees), normalised. A pass over a compact mesh holds the neighbour information, which it
/// builds for the pass when it is missing.
class StlTriangleSmoothNormal
{
public:
    StlTriangleSmoothNormal(MStlHybrid* hybrid, double cosineThreshold)
        : _hybrid(hybrid), _threshold(cosineThreshold)
    {
    }
    StlTriangleSmoothNormal(StlTriangleSmoothNormal&& other) noexcept
        : _hybrid(other._hybrid), _threshold(other._threshold), _enabledNeighbours(other._enabledNeighbours)
    {
        other._enabledNeighbours = false;
    }
    StlTriangleSmoothNormal(StlTriangleSmoothNormal const&) = delete;
    StlTriangleSmoothNormal& operator=(StlTriangleSmoothNormal const&) = delete;
    ~StlTriangleSmoothNormal() { CleanUp(); }

    template <class V>
    void Calculate(V* vertices, MStlTriangle const& triangle, VertexCalculationContext const&)
    {
        MMPoint3d<float> const f = StlUtilities::CalculateNormal(triangle);
        for (int k = 0; k < 3; ++k)
            detail::WriteNormal(vertices[k],
                                StlUtilities::CalculateAverageNormal(*triangle.GetPoint(k), f, _threshold));
    }
    template <class V>
    void Calculate(V* vertices, unsigned long index, VertexCalculationContext const& context)
    {
        MStlCompact const& compact = *context.CompactStl();
        MStlCompact::MTriangle const& t = compact.GetTriangle(index);
        for (int k = 0; k < 3; ++k)
            detail::WriteNormal(vertices[k], detail::CompactCornerNormal(compact, t, k));
    }
    void Prepare()
    {
        if (!_enabledNeighbours)
            _enabledNeighbours = detail::EnableCompactNeighboursForPass(*_hybrid);
    }
    void CleanUp()
    {
        if (_enabledNeighbours)
        {
            _hybrid->GetCompact().EnableNeighbourInfo(false);
            _enabledNeighbours = false;
        }
    }

private:
    MStlHybrid* _hybrid;
    double _threshold;
    bool _enabledNeighbours = false;
};

/// Smoothed corner normals as StlTriangleSmoothNormal gives them, computed once for every triangle of the
/// mesh at the first pass and kept in a per-triangle cache of 9 bytes (registered with the mesh's triangle
/// masks); later passes decode and renormalise them, also after the mesh changed. Move-only.
class StlTriangleCachedSmoothNormal
{
public:
    using Cache = MDataMask<MStlTriangle, detail::CompressedNormals>;

    StlTriangleCachedSmoothNormal(MStlBase& mesh, double cosineThreshold);
    StlTriangleCachedSmoothNormal(StlTriangleCachedSmoothNormal&& other) noexcept;
    StlTriangleCachedSmoothNormal(StlTriangleCachedSmoothNormal const&) = delete;
    StlTriangleCachedSmoothNormal& operator=(StlTriangleCachedSmoothNormal const&) = delete;
    ~StlTriangleCachedSmoothNormal();

    template <class V>
    void Calculate(V* vertices, MStlTriangle const& triangle, VertexCalculationContext const&)
    {
        Write(vertices, _cache->GetInfo(triangle.GetMaskIndex()));
    }
    template <class V> void Calculate(V* vertices, unsigned long index, VertexCalculationContext const&)
    {
        Write(vertices, _cache->GetInfo(index));
    }
    /// Builds the cache at the first pass (neighbour information on for it in compact storage); keeps the
    /// cache at least as long as the compact triangle count.
    void Prepare() { Reset(); }
    void Reset();
    void CleanUp();

    /// The cache, or null before the first pass.
    Cache const* GetCache() const { return _cache.get(); }

private:
    template <class V> static void Write(V* vertices, detail::CompressedNormals const& c)
    {
        // Decoding divides every component by 127 and normalising divides by the length; both scale the
        // vector, so the bytes are normalised directly.
        for (int k = 0; k < 3; ++k)
        {
            float const x = c.values[3 * k], y = c.values[3 * k + 1], z = c.values[3 * k + 2];
            float const squared = x * x + y * y + z * z;
            V& v = vertices[k];
            if (squared > 0.0f)
            {
                float const inverse = 1.0f / std::sqrt(squared);
                v.nx = x * inverse;
                v.ny = y * inverse;
                v.nz = z * inverse;
            }
            else
            {
                v.nx = v.ny = v.nz = 0.0f;
            }
        }
    }
    void InitializeStandardMask();
    void InitializeCompactMask();
    void GrowToCompactCount();

    MStlBase* _mesh;
    MStlHybrid* _hybrid;
    MStlCompactHybrid* _compact;
    double _threshold;
    bool _enabledNeighbours = false;
    std::unique_ptr<Cache> _cache;
};

} // namespace TrevSDK::Rendering
