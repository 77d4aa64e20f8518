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

/// Whether the matrix keeps every point of the mesh within the coordinate range, judged by the corners
/// of the mesh's box (brought up to date first); an empty mesh always is.
inline bool PlacesMeshWithinRange(MMTransformMatrix const& matrix, MStlBase& mesh)
{
    if (mesh.GetNumTriangles() == 0)
        return true;
    mesh.UpdateExtremes(false);
    double const lo[3] = {double(mesh.GetXMin()), double(mesh.GetYMin()), double(mesh.GetZMin())};
    double const hi[3] = {double(mesh.GetXMax()), double(mesh.GetYMax()), double(mesh.GetZMax())};
    return PlacesBoxWithinRange(matrix, lo, hi);
}

} // namespace TrevAM
