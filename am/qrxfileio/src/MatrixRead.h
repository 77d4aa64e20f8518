#pragma once
// Reading a position matrix from an element's text.

#include "am/common/objects/MatrixText.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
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

/// The coordinate range of meshes, in internal units.
inline constexpr double CoordinateLimit = 2147483647.0;

/// Whether the translation of the matrix stays within the coordinate range of the meshes it places
/// (32 bits of internal units).
inline bool MovesWithinRange(MMTransformMatrix const& matrix)
{
    for (unsigned short r = 0; r < 3; ++r)
        if (!(std::fabs(matrix.GetElement(r, 3, false)) <= CoordinateLimit))
            return false;
    return true;
}

/// Whether the affine matrix keeps the box [lo, hi] (internal units, per axis) within the coordinate
/// range: its corners bound where the points inside go. A matrix that is not affine is not judged here.
inline bool PlacesBoxWithinRange(MMTransformMatrix const& matrix, double const lo[3], double const hi[3])
{
    if (matrix.GetElement(3, 0, false) != 0 || matrix.GetElement(3, 1, false) != 0 ||
        matrix.GetElement(3, 2, false) != 0 || matrix.GetElement(3, 3, false) != 1)
        return true;
    for (unsigned short r = 0; r < 3; ++r)
    {
        double low = matrix.GetElement(r, 3, false);
        double high = low;
        for (unsigned short c = 0; c < 3; ++c)
        {
            double const a = matrix.GetElement(r, c, false) * lo[c];
            double const b = matrix.GetElement(r, c, false) * hi[c];
            low += std::min(a, b);
            high += std::max(a, b);
        }
        if (!(std::fabs(low) <= CoordinateLimit && std::fabs(high) <= CoordinateLimit))
            return false;
    }
    return true;
}

/// The box of a mesh's points (internal units), from its extremes brought up to date.
struct MeshBox
{
    bool empty = true; ///< the mesh has no triangles: any placement keeps it in range
    double lo[3] = {0, 0, 0};
    double hi[3] = {0, 0, 0};
};

inline MeshBox BoxOf(MStlBase& mesh)
{
    MeshBox box;
    if (mesh.GetNumTriangles() == 0)
        return box;
    mesh.UpdateExtremes(false);
    box.empty = false;
    box.lo[0] = double(mesh.GetXMin());
    box.lo[1] = double(mesh.GetYMin());
    box.lo[2] = double(mesh.GetZMin());
    box.hi[0] = double(mesh.GetXMax());
    box.hi[1] = double(mesh.GetYMax());
    box.hi[2] = double(mesh.GetZMax());
    return box;
}

/// Whether the matrix keeps every point inside the box within the coordinate range (see
/// PlacesBoxWithinRange).
inline bool PlacesMeshWithinRange(MMTransformMatrix const& matrix, MeshBox const& box)
{
    return box.empty || PlacesBoxWithinRange(matrix, box.lo, box.hi);
}

} // namespace TrevAM
