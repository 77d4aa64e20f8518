#include "rendering/trianglesrendering/StlUtilities.h"

#include "common/shared/MInternalUnits.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace TrevSDK::Rendering
{
namespace
{
double UnitsPerMm()
{
    return Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}

} // namespace

namespace StlUtilities
{
double IU2Mm(long iu)
{
    return static_cast<double>(iu) / UnitsPerMm();
}

float IU2Mmf(long iu)
{
    return static_cast<float>(IU2Mm(iu));
}

long Mm2IU(double mm)
{
    return static_cast<long>(mm * UnitsPerMm());
}

MMPoint3d<float> GetPosition(MStlPoint const& point)
{
    float const units = static_cast<float>(UnitsPerMm());
    return MMPoint3d<float>(static_cast<float>(point.GetX()) / units,
                            static_cast<float>(point.GetY()) / units,
                            static_cast<float>(point.GetZ()) / units);
}

MBoundingBox3D<long> GetStlBoundingBox(MStlBase const& mesh)
{
    MBoundingBox3D<long> box;
    box.SetMin(0, mesh.GetXMin());
    box.SetMin(1, mesh.GetYMin());
    box.SetMin(2, mesh.GetZMin());
    box.SetMax(0, mesh.GetXMax());
    box.SetMax(1, mesh.GetYMax());
    box.SetMax(2, mesh.GetZMax());
    return box;
}

MBoundingBox3D<float> GetBoundingBox(MStlBase const& mesh, bool useInternalUnits)
{
    long const raw[6] = {mesh.GetXMax(), mesh.GetYMax(), mesh.GetZMax(),
                         mesh.GetXMin(), mesh.GetYMin(), mesh.GetZMin()};
    float converted[6];
    for (int i = 0; i < 6; ++i)
        converted[i] = useInternalUnits ? static_cast<float>(raw[i]) : IU2Mmf(raw[i]);
    MBoundingBox3D<float> box;
    if (converted[3] > converted[0])
        return box;
    for (short axis = 0; axis < 3; ++axis)
    {
        float const lo = converted[3 + axis];
        float const hi = converted[axis];
        box.SetMin(axis, std::min(lo, hi));
        box.SetMax(axis, std::max(lo, hi));
    }
    return box;
}

MMPoint3d<float> NormalizedSafe(MMPoint3d<float> const& v)
{
    float const length = static_cast<float>(SafeLength(v.x, v.y, v.z));
    if (!(length > 0.0f))
        return v;
    return MMPoint3d<float>(v.x / length, v.y / length, v.z / length);
}

MMPoint3d<float> CalculateNormal(MMPoint3d<double> const* corners)
{
    double p[3][3];
    for (int k = 0; k < 3; ++k)
    {
        p[k][0] = corners[k].x;
        p[k][1] = corners[k].y;
        p[k][2] = corners[k].z;
    }
    return detail::NormalOf(p);
}

MMPoint3d<float> CalculateAverageNormal(MStlPoint const& point, MMPoint3d<float> const& reference,
                                        double threshold)
{
    float sum[3] = {0.0f, 0.0f, 0.0f};
    if (point.HasNeighbourArray())
    {
        std::uint32_t const count = point.GetNumTriangles();
        for (std::uint32_t i = 0; i < count; ++i)
        {
            MMPoint3d<float> const n = CalculateNormal(point.GetNeighbour(i)->element);
            float const d = reference.x * n.x + reference.y * n.y + reference.z * n.z;
            if (static_cast<double>(d) > threshold)
            {
                sum[0] += n.x;
                sum[1] += n.y;
                sum[2] += n.z;
            }
        }
    }
    float const length = static_cast<float>(SafeLength(sum[0], sum[1], sum[2]));
    if (!(length > 0.0f))
        return reference;
    return MMPoint3d<float>(sum[0] / length, sum[1] / length, sum[2] / length);
}

Common::Color GetColor(MStlColor const& color)
{
    unsigned int const v = color.GetValue();
    return Common::Color(static_cast<float>((v & 0xFFu) / 255.0),
                         static_cast<float>(((v >> 8) & 0xFFu) / 255.0),
                         static_cast<float>(((v >> 16) & 0xFFu) / 255.0), 1.0f);
}

bool IsDefined(MStlColorTrianglePoints const& colors)
{
    for (MStlColor const& c : colors.m_colors)
        if (!c.IsDefined())
            return false;
    return true;
}
} // namespace StlUtilities

bool operator==(MBoundingBox3D<long> const& a, MBoundingBox3D<long> const& b)
{
    for (short axis = 0; axis < 3; ++axis)
        if (a.GetMax(axis) != b.GetMax(axis))
            return false;
    for (short axis = 0; axis < 3; ++axis)
        if (a.GetMin(axis) != b.GetMin(axis))
            return false;
    return true;
}

bool operator!=(MBoundingBox3D<long> const& a, MBoundingBox3D<long> const& b)
{
    return !(a == b);
}

bool IsInitialized(MBoundingBox3D<long> const& box)
{
    return box.GetMin(0) <= box.GetMax(0);
}

MBoundingBox3D<long> EmptyStlBoundingBox()
{
    MBoundingBox3D<long> box;
    for (short axis = 0; axis < 3; ++axis)
    {
        box.SetMin(axis, 2147483647L);
        box.SetMax(axis, -2147483648L);
    }
    return box;
}

} // namespace TrevSDK::Rendering
