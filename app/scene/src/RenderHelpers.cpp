/*
 * Turns a geometry or a triangle mesh into a drawable mesh with a material picked by the shading
 * mode. The triangle mesh overloads first build a static geometry and then end in the geometry
 * overload, so colour and mode are handled in one place.
 */
#include "app/scene/RenderHelpers.h"

#include "rendering/primitivesimplementation/IRenderer.h"
#include "rendering/trianglesrendering/TriangleGeometries.h"

using namespace TrevSDK::Rendering;
using TrevSDK::Common::Color;

namespace RenderHelpers
{

std::shared_ptr<IMesh> CreateMesh(std::shared_ptr<IGeometry> const& geometry, IRenderer& renderer,
                                  Color const& colour, Shading shading)
{
    auto mesh = renderer.CreateMesh();
    mesh->SetGeometry(geometry);
    // Mode 0 is unlit: the colour appears as given, whatever the light.
    if (shading == 0)
    {
        auto material = renderer.CreateConstantMaterial();
        material->SetFront(ConstantMaterialData(colour));
        mesh->SetMaterial(material);
        return mesh;
    }
    Color const grey(0.1f, 0.1f, 0.1f, 1.0f), black(0, 0, 0, 1);
    PhongMaterialData data;
    data.shininess = 20.0f;
    switch (shading)
    {
    // Mode 1 puts the colour in the ambient part, so the shape looks almost flat; modes 2 and 3
    // let the light shade it and differ in their highlight.
    case 1: data.ambient = colour, data.diffuse = grey, data.specular = black; break;
    case 2: data.ambient = grey, data.diffuse = colour, data.specular = grey; break;
    case 3:
    {
        float r = 0, g = 0, b = 0;
        colour.Get(r, g, b);
        // The highlight takes the colour but not its alpha: (1, 0, 0, 0.5) gives an opaque red
        // one.
        data.ambient = grey, data.diffuse = colour, data.specular = Color(r, g, b, 1);
        break;
    }
    // Other modes keep the default specular colour of PhongMaterialData.
    default: data.ambient = grey, data.diffuse = colour; break;
    }
    auto material = renderer.CreatePhongMaterial();
    material->SetFront(data);
    mesh->SetMaterial(material);
    return mesh;
}

std::shared_ptr<IMesh> CreateMesh(MStlBase& mesh, std::shared_ptr<IRenderer> const& renderer, Color const& colour,
                                  Shading shading)
{
    TriangleGeometryConfiguration configuration;
    configuration.useNormals = true;
    configuration.thresholdAngle = 0.2617993877991494;
    configuration.showVisibleOnly = true;
    configuration.useTriangleColors = true;
    configuration.defaultTriangleColor = Color(1, 0, 0, 1);
    configuration.useInternalUnits = false;
    return CreateMesh(MakeStaticTriangleGeometry(mesh, configuration, renderer), *renderer, colour, shading);
}

std::shared_ptr<IMesh> CreateMesh(std::shared_ptr<MStlBase> const& mesh, std::shared_ptr<IRenderer> const& renderer,
                                  Color const& colour, Shading shading)
{
    // The pointer is dereferenced unchecked and must not be null.
    return CreateMesh(*mesh, renderer, colour, shading);
}

} // namespace RenderHelpers
