#include "rendering/trianglesrendering/TexturedGeometries.h"

#include "rendering/primitivesimplementation/IRenderer.h"
#include "rendering/trianglesrendering/TexturedVertexSources.h"

namespace TrevSDK::Rendering
{

TexturedTriangleGeometry::TexturedTriangleGeometry(MStlTexture const& texture,
                                                   std::shared_ptr<IRenderer> const& renderer)
    : _texture(&texture)
{
    Initialize(renderer);
}

std::shared_ptr<IVertexSource>
TexturedTriangleGeometry::MakeSource(TriangleGeometryConfiguration const& configuration) const
{
    return MakeTexturedVertexSource(*_texture, configuration);
}

std::shared_ptr<ITriangleGeometry> MakeTexturedGeometry(MStlTexture const& texture,
                                                        std::shared_ptr<IRenderer> const& renderer)
{
    return std::make_shared<TexturedTriangleGeometry>(texture, renderer);
}

std::shared_ptr<IGeometry> MakeStaticTexturedGeometry(MStlTexture const& texture,
                                                      TriangleGeometryConfiguration const& configuration,
                                                      std::shared_ptr<IRenderer> const& renderer)
{
    std::shared_ptr<IVertexSource> source = MakeTexturedVertexSource(texture, configuration);
    return renderer->CreateStaticGeometry(*source);
}

} // namespace TrevSDK::Rendering
