#pragma once

// Meshes with colours and textures for the property tests.

#include "ThreeMFTestSupport.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlSurface.h"

namespace ThreeMFTest
{

inline std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    std::vector<MStlSurface*> surfaces;
    mesh.GetMainFeature()->_CollectSurfaces(surfaces);
    for (MStlSurface* surface : surfaces)
        for (auto* element = surface->GetBeginTriangle(); element != nullptr; element = element->next)
            out.push_back(&element->element);
    return out;
}

inline MStlColor Rgb(unsigned int rgb)
{
    MStlColor colour;
    colour.SetRGB(rgb);
    return colour;
}

// A 3 x 2 picture with distinct pixels, alpha included (red in the low byte).
inline void FillPicture(MStlTexture& texture)
{
    auto& image = texture.GetImage();
    image.Create(3, 2);
    for (std::uint64_t y = 0; y < 2; ++y)
        for (std::uint64_t x = 0; x < 3; ++x)
            image.SetPixel(x, y, 0x10203040u + 0x01000000u * (x + 3 * y) + 0x11u * x + 0x2200u * y);
}

// The box with triangle 0 red, 1 red, 2 blue, 3 red and textured, 4 textured, the rest plain.
inline std::unique_ptr<MStlBase> PaintedBox(std::string const& textureName)
{
    auto mesh = MakeBox();
    mesh->GetColorMasks().CreateMainTriangleColorMask();
    auto triangles = Triangles(*mesh);
    triangles[0]->SetColor(Rgb(0x0000FF));
    triangles[1]->SetColor(Rgb(0x0000FF));
    triangles[2]->SetColor(Rgb(0xFF0000));
    triangles[3]->SetColor(Rgb(0x0000FF));
    MStlTexture* texture = mesh->AddTexture();
    texture->SetName(textureName);
    FillPicture(*texture);
    MStlTextureCoordinates c;
    c.u[0] = 0.25f, c.v[0] = 0.5f, c.u[1] = 0.75f, c.v[1] = 0.5f, c.u[2] = 0.5f, c.v[2] = 1.0f;
    texture->AddTriangle(triangles[3], c, true);
    texture->AddTriangle(triangles[4], c, true);
    return mesh;
}

} // namespace ThreeMFTest
