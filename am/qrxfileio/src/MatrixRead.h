#pragma once
// Reading a position matrix from an element's text.

#include "am/common/objects/MatrixText.h"

#include <cmath>
#include <string>

namespace TrevAM
{

/// Parses the sixteen numbers of a matrix; false when the text is no matrix or a number is not finite.
inline bool ReadFiniteMatrix(std::string const& text, MMTransformMatrix& matrix)
{
    MStreamTextIn in(text);
    in >> matrix;
    if (in.fail())
        return false;
    for (unsigned short r = 0; r < 4; ++r)
        for (unsigned short c = 0; c < 4; ++c)
            if (!std::isfinite(matrix.GetElement(r, c, false)))
                return false;
    return true;
}

} // namespace TrevAM
