#pragma once

#include <cstdint>
#include <vector>

// The placement kind and thickness that several layers share.
struct M2DSliceZAreaTypeInfo
{
    std::int32_t Type = 2;          // 0 "Below", 1 "Symmetric", 2 "Above", 3 custom range
    std::int32_t TypeEffective = 1; // 0 "Top", 1 "Middle", 2 "Bottom", 3 custom range
    std::int64_t Thickness = 0;     // internal units

    bool operator==(M2DSliceZAreaTypeInfo const& o) const
    {
        return Thickness == o.Thickness && Type == o.Type && TypeEffective == o.TypeEffective;
    }
    bool operator!=(M2DSliceZAreaTypeInfo const& o) const { return !(*this == o); }
};

// The height range of one layer, internal units.
class M2DSliceZArea : public M2DSliceZAreaTypeInfo
{
public:
    // The undefined height (hexadecimal FEFEFEFE).
    static constexpr std::int64_t Undefined = 4278124286LL;

    std::int64_t z = Undefined;          // reference height
    std::int64_t zEffective = Undefined; // effective height of the layer
    std::int64_t zBottom = Undefined;    // bottom of the range
    std::int64_t zTop = Undefined;       // top of the range

    // "Above", "Middle", thickness 0, every height undefined.
    M2DSliceZArea() = default;
    // "Above", "Middle", thickness 0, every height z.
    explicit M2DSliceZArea(std::int64_t height) : z(height), zEffective(height), zBottom(height), zTop(height) {}

    // Stores z and recomputes the range.
    void SetZ(std::int64_t height);
    // Takes the type info and recomputes the range from the current z.
    void SetTypeInfo(M2DSliceZAreaTypeInfo const& info);
    M2DSliceZAreaTypeInfo const& GetTypeInfo() const { return *this; }
    // Type and TypeEffective 3, thickness top - bottom, the given range, zEffective = z (z unchanged).
    void SetCustomRange(std::int64_t bottom, std::int64_t top);
    // Next layer: z grows by the thickness, then the range is recomputed.
    M2DSliceZArea& operator++();
    M2DSliceZArea operator++(int);
    bool IsValid() const { return z != Undefined; }
    // Makes z undefined; the rest stays.
    void Invalidate() { z = Undefined; }
    std::int64_t GetZ() const { return z; }

private:
    void _Recompute();
};

// Fills `areas` with every layer of the regular grid of info's thickness whose range reaches zFrom or
// beyond and starts at zTo or below, rising. A thickness <= 0 gives an empty list.
void Create2DSliceZAreaList(std::vector<M2DSliceZArea>& areas, std::int64_t zFrom, std::int64_t zTo,
                            M2DSliceZAreaTypeInfo const& info);
