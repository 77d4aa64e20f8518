#include "triangles/data/editing/MStlMarkTriangles.h"

#include "triangles/data/mesh/MStlTriangle.h"

IStlMarkTriangles::IStlMarkTriangles(MStlBase* mesh) : _mesh(mesh)
{
    _info = std::make_unique<MStlMarkedTrianglesInfo>(mesh, this);
}

// The information's bits are registered on the field: they leave it before the field goes.
IStlMarkTriangles::~IStlMarkTriangles()
{
    _info.reset();
}

MStlMarkedTrianglesInfo& IStlMarkTriangles::GetMarkedTrianglesInfo()
{
    return *_info;
}

MStlMarkTrianglesDefault::MStlMarkTrianglesDefault(MStlBase* mesh) : IStlMarkTriangles(mesh) {}

void MStlMarkTrianglesDefault::MarkTriangle(MStlTriangle& triangle)
{
    if (triangle.GetMarkByte() == 1)
        return;
    triangle.SetMarkByte(1);
    InvalidateMarks();
}

void MStlMarkTrianglesDefault::UnmarkTriangle(MStlTriangle& triangle)
{
    if (triangle.GetMarkByte() == 0)
        return;
    triangle.SetMarkByte(0);
    InvalidateMarks();
}

void MStlMarkTrianglesDefault::MarkTriangleInMode(MStlTriangle& triangle, unsigned char mode)
{
    unsigned char const marks = static_cast<unsigned char>(triangle.GetMarkByte() | (1u << (mode & 7u)));
    if (marks == triangle.GetMarkByte())
        return;
    triangle.SetMarkByte(marks);
    InvalidateMarks();
}

bool MStlMarkTrianglesDefault::IsTriangleMarked(MStlTriangle const& triangle) const
{
    return triangle.IsVisible() && triangle.GetMarkByte() != 0;
}

bool MStlMarkTrianglesDefault::IsTriangleMarkedInMode(MStlTriangle const& triangle, unsigned char mode) const
{
    return (triangle.GetMarkByte() & (1u << (mode & 7u))) != 0;
}

unsigned int MStlMarkTrianglesDefault::GetTriangleBits(MStlTriangle const& triangle) const
{
    return triangle.GetMarkByte();
}

void MStlMarkTrianglesDefault::SetTriangleBits(MStlTriangle& triangle, unsigned int bits)
{
    unsigned char const marks = static_cast<unsigned char>(bits & 0xFFu);
    if (marks == triangle.GetMarkByte())
        return;
    triangle.SetMarkByte(marks);
    InvalidateMarks();
}
