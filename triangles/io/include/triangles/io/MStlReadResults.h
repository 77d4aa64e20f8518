#pragma once

#include "triangles/data/attributes/MStlMaterial.h"

#include <string>

// What reading an STL file found besides its triangles.
class MStlReadResults
{
public:
    bool overflow = false;  ///< a corner did not fit, or the transformed box would leave, the internal range
    bool colorRead = false; ///< a binary header carried "COLOR="
    MStlMaterial material;  ///< the material of the binary header (default when none)
    bool supposedSolid = true;  ///< the header says the part is a closed solid (";FACES" clears it)
    bool support = false;       ///< the header marks the part as support (";ISSUP")
    bool countMismatch = false; ///< a binary header's triangle count disagrees with the file's size
    unsigned long long numberOfTriangles = 0; ///< triangles handed to the target
    std::string error; ///< the first error met, empty when none; a read with an error fails

    // Keeps the first error message; later ones are dropped.
    void SetError(std::string const& message)
    {
        if (error.empty())
            error = message;
    }
};
