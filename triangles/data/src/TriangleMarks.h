#pragma once

#include "triangles/data/MStlBase.h"

// Marks or unmarks a triangle in its mesh's current mark mode and tells the mesh's mark-dependent
// caches (validity field 7).
inline void SetTriangleMarked(MStlTriangle& triangle, bool marked)
{
    MStlBase* mesh = triangle.GetStl();
    unsigned char const bit = triangle_base_marks[mesh != nullptr ? mesh->GetMarkMode() : 0];
    unsigned char const marks = triangle.GetMarkByte();
    triangle.SetMarkByte(static_cast<unsigned char>(marked ? (marks | bit) : (marks & ~bit)));
    if (mesh != nullptr)
        mesh->InvalidateField(MStlValidity::Visibility);
}
