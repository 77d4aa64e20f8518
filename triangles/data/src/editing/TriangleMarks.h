#pragma once

#include "triangles/data/mesh/MStlBase.h"

// Marks or unmarks a triangle in its mesh's current mark mode through the mesh's marking strategy and
// tells the mesh's mark-dependent caches (validity field 7).
inline void SetTriangleMarked(MStlTriangle& triangle, bool marked)
{
    if (marked)
        triangle.Mark();
    else
        triangle.Unmark();
    if (MStlBase* mesh = triangle.GetStl())
        mesh->InvalidateField(MStlValidity::Visibility);
}
