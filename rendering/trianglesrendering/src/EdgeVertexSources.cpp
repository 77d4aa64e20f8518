#include "rendering/trianglesrendering/EdgeVertexSources.h"

#include "EdgeSources.h"

#include <memory>

namespace TrevSDK::Rendering
{
namespace
{
template <class ItemSource, class StandardEdges, class CompactEdges>
std::shared_ptr<IVertexSource> Make(MStlBase& mesh, EdgeGeometryConfiguration const& configuration)
{
    if (configuration.useInternalUnits)
        return std::make_shared<detail::CustomEdgeSource<true, ItemSource, StandardEdges, CompactEdges>>(
            mesh);
    return std::make_shared<detail::CustomEdgeSource<false, ItemSource, StandardEdges, CompactEdges>>(mesh);
}
} // namespace

std::shared_ptr<IVertexSource> MakeWireframeVertexSource(MStlBase& mesh,
                                                         EdgeGeometryConfiguration const& configuration)
{
    return Make<detail::WireframeContourSource, detail::StandardContourEdgeSource,
                detail::CompactContourEdgeSource>(mesh, configuration);
}

std::shared_ptr<IVertexSource> MakeBadEdgeVertexSource(MStlBase& mesh,
                                                       EdgeGeometryConfiguration const& configuration)
{
    return Make<detail::BadContourSource, detail::StandardContourEdgeSource,
                detail::CompactContourEdgeSource>(mesh, configuration);
}

std::shared_ptr<IVertexSource> MakeGraphVertexSource(MStlBase& mesh,
                                                     EdgeGeometryConfiguration const& configuration)
{
    return Make<detail::PartGraphSource, detail::StandardGraphEdgeSource, detail::CompactGraphEdgeSource>(
        mesh, configuration);
}

} // namespace TrevSDK::Rendering
