#pragma once

#include "rendering/trianglesrendering/TriangleGeometries.h"

#include <memory>

class MStlTexture;

namespace TrevSDK::Rendering
{

/// The triangles one texture covers with the texture's coordinates, rebuilt whenever a setting changes.
/// Unlike a part geometry it draws whatever its source gives, also when only marked triangles are asked
/// for. The texture and its mesh must outlive the geometry; after they change, call Invalidate.
class TexturedTriangleGeometry : public ConfiguredTriangleGeometry
{
public:
    TexturedTriangleGeometry(MStlTexture const& texture, std::shared_ptr<IRenderer> const& renderer);

    using ConfiguredTriangleGeometry::Initialize;
    using ConfiguredTriangleGeometry::Reset;

private:
    std::shared_ptr<IVertexSource> MakeSource(TriangleGeometryConfiguration const& configuration) const override;

    MStlTexture const* _texture;
};

/// A TexturedTriangleGeometry with the default configuration.
std::shared_ptr<ITriangleGeometry> MakeTexturedGeometry(MStlTexture const& texture,
                                                        std::shared_ptr<IRenderer> const& renderer);
/// Drains the texture's vertex source once; the result keeps no link to the texture.
std::shared_ptr<IGeometry> MakeStaticTexturedGeometry(MStlTexture const& texture,
                                                      TriangleGeometryConfiguration const& configuration,
                                                      std::shared_ptr<IRenderer> const& renderer);

} // namespace TrevSDK::Rendering
