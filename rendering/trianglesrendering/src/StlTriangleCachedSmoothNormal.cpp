#include "rendering/trianglesrendering/StlTriangleNormals.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlSurfaceList.h"
#include "triangles/data/topology/MStlTopologyIterators.h"

#include <exception>

namespace TrevSDK::Rendering
{
namespace
{
void Encode(detail::CompressedNormals& c, int k, MMPoint3d<float> const& n)
{
    c.values[3 * k] = detail::EncodeNormalComponent(n.x);
    c.values[3 * k + 1] = detail::EncodeNormalComponent(n.y);
    c.values[3 * k + 2] = detail::EncodeNormalComponent(n.z);
}
} // namespace

StlTriangleCachedSmoothNormal::StlTriangleCachedSmoothNormal(MStlBase& mesh, double cosineThreshold)
    : _mesh(&mesh), _hybrid(&mesh.GetHybrid()), _compact(&mesh.GetHybrid().GetCompact()),
      _threshold(cosineThreshold)
{
}

StlTriangleCachedSmoothNormal::StlTriangleCachedSmoothNormal(StlTriangleCachedSmoothNormal&& other) noexcept
    : _mesh(other._mesh), _hybrid(other._hybrid), _compact(other._compact), _threshold(other._threshold),
      _enabledNeighbours(other._enabledNeighbours), _cache(std::move(other._cache))
{
    other._enabledNeighbours = false;
}

StlTriangleCachedSmoothNormal::~StlTriangleCachedSmoothNormal()
{
    try
    {
        CleanUp();
    }
    catch (...)
    {
        // Neighbour information that cannot be dropped leaves the compact storage in an unknown state.
        std::terminate();
    }
}

void StlTriangleCachedSmoothNormal::Reset()
{
    if (_cache)
    {
        GrowToCompactCount();
        return;
    }
    if (!_enabledNeighbours)
        _enabledNeighbours = detail::EnableCompactNeighboursForPass(*_hybrid);
    // The mask registers itself and unregisters in its destructor, so a failure below frees it cleanly.
    auto cache = std::make_unique<Cache>(_mesh->GetMasks(), detail::CompressedNormals());
    _cache = std::move(cache);
    try
    {
        GrowToCompactCount();
        InitializeStandardMask();
        InitializeCompactMask();
    }
    catch (...)
    {
        _cache.reset();
        throw;
    }
}

void StlTriangleCachedSmoothNormal::CleanUp()
{
    if (_enabledNeighbours)
    {
        _compact->EnableNeighbourInfo(false);
        _enabledNeighbours = false;
    }
}

void StlTriangleCachedSmoothNormal::GrowToCompactCount()
{
    if (_hybrid->GetState() != MStlHybrid::Compact)
        return;
    unsigned long const n = _compact->GetNumTriangles();
    if (_cache->GetSize() < n)
        _cache->_SetSize(n);
}

void StlTriangleCachedSmoothNormal::InitializeStandardMask()
{
    if (_hybrid->GetState() != MStlHybrid::Standard)
        return;
    auto const end = MStlIteratorStlTriangleConst::End(_mesh->GetMainFeature());
    for (auto it = MStlIteratorStlTriangleConst::Begin(_mesh->GetMainFeature()); it != end; ++it)
    {
        MStlTriangle const& t = (*it)->element;
        MMPoint3d<float> const f = StlUtilities::CalculateNormal(t);
        detail::CompressedNormals c;
        for (int k = 0; k < 3; ++k)
            Encode(c, k, StlUtilities::CalculateAverageNormal(*t.GetPoint(k), f, _threshold));
        _cache->SetInfo(t.GetMaskIndex(), c);
    }
}

void StlTriangleCachedSmoothNormal::InitializeCompactMask()
{
    if (_hybrid->GetState() != MStlHybrid::Compact)
        return;
    unsigned long const n = _compact->GetNumTriangles();
    for (unsigned long i = 0; i < n; ++i)
    {
        MStlCompact::MTriangle const& t = _compact->GetTriangle(i);
        detail::CompressedNormals c;
        for (int k = 0; k < 3; ++k)
            Encode(c, k, detail::CompactCornerNormal(*_compact, t, k));
        _cache->SetInfo(i, c);
    }
}

} // namespace TrevSDK::Rendering
