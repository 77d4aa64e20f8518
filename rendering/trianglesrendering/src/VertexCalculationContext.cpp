#include "rendering/trianglesrendering/VertexCalculationContext.h"

#include "triangles/data/mesh/MStlBase.h"

namespace TrevSDK::Rendering
{

VertexCalculationContext::VertexCalculationContext(MStlBase const& mesh)
    : _mesh(&mesh),
      // Sources only read the storages; the surface cursors and neighbour caches they set are mutable state
      // of the storage, not of the geometry.
      _hybrid(const_cast<MStlHybrid*>(&mesh.GetHybrid())),
      _compact(const_cast<MStlCompactHybrid*>(&mesh.GetHybrid().GetCompact()))
{
}

} // namespace TrevSDK::Rendering
