#pragma once

#include "triangles/data/attributes/MStlMaterial.h"

#include <string>

// How an STL file is written.
class MStlWriteOptions
{
public:
    MStlWriteOptions(double scale, bool binary, bool color, bool solidPerSurface)
        : scale(scale), binary(binary), color(color), solidPerSurface(solidPerSurface)
    {
    }

    double scale;         ///< file units per internal unit
    bool binary;          ///< binary STL; false writes ASCII
    bool color;           ///< binary: "COLOR=" and ",MATERIAL=" in the header, colour attribute words
    bool solidPerSurface; ///< ASCII: one "solid" block per surface of the source, named by it
};

// What the writer tells about the solid it writes besides its triangles.
class MStlFileWriterSolidInfo
{
public:
    std::string name;          ///< the solid's name for ASCII "solid" lines (SDK string form)
    MStlMaterial material;     ///< the material written into a binary header with colour on
    bool support = false;      ///< written as ";ISSUP"
    bool supposedSolid = true; ///< written as ";SOLID", else ";FACES"
};
