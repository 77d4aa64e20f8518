#pragma once

#include "rendering/trianglesrendering/VertexCalculationContext.h"

#include "triangles/data/attributes/MStlColor.h"
#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlTriangle.h"

namespace TrevSDK::Rendering
{

/// Writes each triangle's colour of the mesh's main triangle colour mask at its three corners: a defined
/// colour opaque (alpha 255), an undefined one (or a mesh without the mask) as the default colour with
/// its alpha. Colours are read at extraction time; the default is fixed at construction.
class StlTriangleColor
{
public:
    StlTriangleColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
        : _default{r, g, b, a}
    {
    }

    template <class V>
    void Calculate(V* vertices, MStlTriangle const& triangle, VertexCalculationContext const&)
    {
        Write(vertices, triangle.GetColor());
    }
    template <class V>
    void Calculate(V* vertices, unsigned long index, VertexCalculationContext const& context)
    {
        MStlColorMaskTriangles const* mask = context.Stl()->GetColorMasks().GetMainTriangleColorMask();
        if (mask == nullptr)
            WriteBytes(vertices, _default);
        else
            Write(vertices, mask->GetInfo(index));
    }
    void Prepare() {}
    void CleanUp() {}

    unsigned char const* GetDefaultColor() const { return _default; }

private:
    template <class V> void Write(V* vertices, MStlColor const& color) const
    {
        if (!color.IsDefined())
        {
            WriteBytes(vertices, _default);
            return;
        }
        unsigned int const v = color.GetValue();
        unsigned char const bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                        static_cast<unsigned char>(v >> 16), 255};
        WriteBytes(vertices, bytes);
    }
    template <class V> static void WriteBytes(V* vertices, unsigned char const (&c)[4])
    {
        for (int k = 0; k < 3; ++k)
        {
            vertices[k].r = c[0];
            vertices[k].g = c[1];
            vertices[k].b = c[2];
            vertices[k].a = c[3];
        }
    }

    unsigned char _default[4];
};

} // namespace TrevSDK::Rendering
