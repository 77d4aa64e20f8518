#include "triangles/data/editing/MStlMarkTrianglesByMasks.h"

#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlBase.h"

MStlMarkTrianglesByMasks::MStlMarkTrianglesByMasks(MStlBase* mesh) : IStlMarkTriangles(mesh), IStlDependency(mesh)
{
}

MStlMarkTrianglesByMasks::~MStlMarkTrianglesByMasks() = default;

MStlMarkTrianglesByMasks* MStlMarkTrianglesByMasks::GetDependency(MStlBase* mesh, bool create)
{
    if (mesh == nullptr)
        return nullptr;
    return mesh->GetDependencies().GetStlDependency<MStlMarkTrianglesByMasks>(
        GetDepTypeIndex<MStlMarkTrianglesByMasks>(mesh), create);
}

MDataMaskBits<MStlTriangle>& MStlMarkTrianglesByMasks::_CreateMask(unsigned char mode)
{
    mode &= 7u;
    if (_masks[mode] == nullptr)
    {
        _masks[mode] = std::make_unique<MDataMaskBits<MStlTriangle>>(IStlMarkTriangles::GetStl()->GetMasks(), 1, 0);
        if (_numMasks < mode + 1)
            _numMasks = static_cast<unsigned char>(mode + 1);
    }
    return *_masks[mode];
}

void MStlMarkTrianglesByMasks::MarkTriangle(MStlTriangle& triangle)
{
    MarkTriangleInMode(triangle, 0);
}

void MStlMarkTrianglesByMasks::UnmarkTriangle(MStlTriangle& triangle)
{
    for (unsigned char m = 0; m < _numMasks; ++m)
        if (_masks[m] != nullptr && _masks[m]->Get(triangle) != 0)
        {
            _masks[m]->Set(triangle, 0);
            InvalidateMarks();
        }
}

void MStlMarkTrianglesByMasks::MarkTriangleInMode(MStlTriangle& triangle, unsigned char mode)
{
    MDataMaskBits<MStlTriangle>& mask = _CreateMask(mode);
    mask.Set(triangle, 1);
    InvalidateMarks();
}

bool MStlMarkTrianglesByMasks::IsTriangleMarked(MStlTriangle const& triangle) const
{
    return GetTriangleBits(triangle) != 0;
}

bool MStlMarkTrianglesByMasks::IsTriangleMarkedInMode(MStlTriangle const& triangle, unsigned char mode) const
{
    mode &= 7u;
    return _masks[mode] != nullptr && _masks[mode]->Get(triangle) != 0;
}

unsigned int MStlMarkTrianglesByMasks::GetTriangleBits(MStlTriangle const& triangle) const
{
    unsigned int bits = 0;
    for (unsigned char m = 0; m < _numMasks; ++m)
        if (_masks[m] != nullptr && _masks[m]->Get(triangle) != 0)
            bits |= 1u << m;
    return bits;
}

void MStlMarkTrianglesByMasks::SetTriangleBits(MStlTriangle& triangle, unsigned int bits)
{
    UnmarkTriangle(triangle);
    for (unsigned char m = 0; m < 8; ++m)
        if ((bits & (1u << m)) != 0)
            MarkTriangleInMode(triangle, m);
    InvalidateMarks();
}
