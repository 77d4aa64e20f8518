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

// A row of `count` boxes of 1 x 1 x 1 mm, 12 triangles and 8 points each; with `paint` every third
// triangle red and every seventh blue, so that triangles carry properties of a colour group.
inline std::unique_ptr<MStlBase> RowOfBoxes(int count, bool paint)
{
    auto mesh = std::make_unique<MStlBase>();
    for (int i = 0; i < count; ++i)
        TrevTest::AddBox(*mesh, i * 20000L, 3333L * (i % 7), -1234L * (i % 5), i * 20000L + 10000, 10000,
                         10000 + i);
    if (paint)
    {
        mesh->GetColorMasks().CreateMainTriangleColorMask();
        auto triangles = Triangles(*mesh);
        for (std::size_t t = 0; t < triangles.size(); ++t)
            if (t % 3 == 0)
                triangles[t]->SetColor(Rgb(0x0000FF));
            else if (t % 7 == 0)
                triangles[t]->SetColor(Rgb(0xFF0000));
    }
    return mesh;
}

} // namespace ThreeMFTest
