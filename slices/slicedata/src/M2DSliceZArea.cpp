/*
 * Derives a layer's bottom, top and effective height from its reference height z and its type, and
 * lists the layers that cover a height range.
 */
#include "slices/slicedata/M2DSliceZArea.h"

void M2DSliceZArea::_Recompute()
{
    // Type says where z lies: 0 at the top, 1 in the middle, otherwise at the bottom. With z 100,
    // thickness 25 and Type 1, the bottom is 88 and the top 113.
    std::int64_t const t = Thickness;
    if (Type == 0)
        zBottom = z - t;
    else if (Type == 1)
        zBottom = z - t / 2;
    else
        zBottom = z;
    zTop = zBottom + t;
    if (TypeEffective == 0)
        zEffective = zTop;
    else if (TypeEffective == 2)
        zEffective = zBottom;
    else
        zEffective = (zBottom + zTop) / 2;
}

void M2DSliceZArea::SetZ(std::int64_t height)
{
    z = height;
    _Recompute();
}

void M2DSliceZArea::SetTypeInfo(M2DSliceZAreaTypeInfo const& info)
{
    static_cast<M2DSliceZAreaTypeInfo&>(*this) = info;
    _Recompute();
}

void M2DSliceZArea::SetCustomRange(std::int64_t bottom, std::int64_t top)
{
    Type = 3;
    TypeEffective = 3;
    Thickness = top - bottom;
    zBottom = bottom;
    zTop = top;
    zEffective = z;
}

M2DSliceZArea& M2DSliceZArea::operator++()
{
    z += Thickness;
    _Recompute();
    return *this;
}

M2DSliceZArea M2DSliceZArea::operator++(int)
{
    M2DSliceZArea before = *this;
    ++*this;
    return before;
}

void Create2DSliceZAreaList(std::vector<M2DSliceZArea>& areas, std::int64_t zFrom, std::int64_t zTo,
                            M2DSliceZAreaTypeInfo const& info)
{
    areas.clear();
    std::int64_t const t = info.Thickness;
    if (t <= 0)
        return;
    M2DSliceZArea area;
    area.SetTypeInfo(info);
    // Starts low enough for any Type, then steps up. With Type 0, t 30 and range 105 to 150, z
    // starts at 30 and the listed bottoms are 90, 120 and 150.
    area.SetZ(zFrom - (zFrom % t) - 2 * t);
    while (area.zTop < zFrom)
        ++area;
    while (area.zBottom <= zTo)
    {
        areas.push_back(area);
        ++area;
    }
}
