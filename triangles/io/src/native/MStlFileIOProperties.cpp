/*
 * Measures a mesh before it is stored: its bounding box, its point and triangle counts, and the
 * smallest byte widths that can hold coordinates and indices. Points come from the point list in
 * standard storage and through the hybrid's vertex calls otherwise.
 */
#include "triangles/io/native/MStlFileIO.h"

#include "triangles/data/attributes/MStlBaseProperties.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlPointList.h"

#include <algorithm>

namespace
{

// Bytes that hold `x`: 1 up to 255, 2 up to 65535, 3 up to 0xFFFFFF, else 4 (0 when even 4 cannot).
unsigned char NumBytesFor(unsigned long long x)
{
    if (x > 0xFFFFFFFFULL)
        return 0;
    if (x > 0xFFFFFF)
        return 4;
    if (x > 0xFFFF)
        return 3;
    if (x > 0xFF)
        return 2;
    return 1;
}

} // namespace

// Resets the object first, so nothing from an earlier mesh remains. Returns false when a width
// cannot be held in four bytes; the fields are filled in even then.
bool MStlFileIO::MStlProperties::Calculate(MStlBase* mesh)
{
    *this = MStlProperties();
    // The box starts inside out, so the first point replaces both bounds on an axis. With no
    // points, the extent stays negative.
    long long box[6] = {2147483647LL, -2147483648LL, 2147483647LL, -2147483648LL, 2147483647LL, -2147483648LL};
    auto widen = [&box](long long x, long long y, long long z) {
        long long const xyz[3] = {x, y, z};
        for (int axis = 0; axis < 3; ++axis)
        {
            box[2 * axis] = std::min(box[2 * axis], xyz[axis]);
            box[2 * axis + 1] = std::max(box[2 * axis + 1], xyz[axis]);
        }
    };
    MStlHybrid& hybrid = mesh->GetHybrid();
    bool const standard = hybrid.GetState() == MStlHybrid::Standard;
    if (standard)
    {
        for (auto point = mesh->BeginPoint(); point != mesh->EndPoint(); ++point)
            widen(point->GetX(), point->GetY(), point->GetZ());
    }
    else
    {
        hybrid.OpenRead();
        unsigned long const count = hybrid.GetNumVertices();
        for (unsigned long i = 0; i < count; ++i)
        {
            long x = 0, y = 0, z = 0;
            if (hybrid.GetVertex(i, x, y, z))
                widen(x, y, z);
        }
        hybrid.Close();
    }
    minX = box[0];
    maxX = box[1];
    minY = box[2];
    maxY = box[3];
    minZ = box[4];
    maxZ = box[5];
    // One width serves the three axes, so the longest decides: extents of 200, 300 and 10 give
    // 300, which takes two bytes.
    long long const extent = std::max({maxX - minX, maxY - minY, maxZ - minZ});
    bool fits = true;
    if (!standard)
        coordinateWidth = 4;
    else if (extent < 0)
        coordinateWidth = 4; // no point: the initial box, whose extent taken as unsigned needs 4 bytes
    else
        coordinateWidth = NumBytesFor(static_cast<unsigned long long>(extent));
    // Other storage has a fixed width of 4, so NumBytesFor never sees its extent and the range is
    // tested here.
    if (!standard && extent > 0xFFFFFFFFLL)
        fits = false;
    vertexCount = standard ? mesh->GetPointList().GetNumberOfPoints() : hybrid.GetNumVertices();
    triangleCount = hybrid.GetNumTriangles();
    vertexIndexWidth = NumBytesFor(vertexCount);
    triangleIndexWidth = NumBytesFor(triangleCount);
    fits = fits && coordinateWidth != 0 && vertexIndexWidth != 0 && triangleIndexWidth != 0;
    isSupport = mesh->GetProperties().GetIsSupport();
    isSupposedSolid = mesh->GetProperties().GetIsSupposedSolid();
    return fits;
}
