/*
 * Maps slice type infos to internal vector types and puts parameter sets into a fixed order.
 * GetTypeFromSliceTypeInfo searches the table that _GetConversionMap builds. LaserSet::operator<
 * and _Compare both rest on CompareDoubles, so NaN values sort the same way in each. Reading and
 * writing are left to the helpers that the two _CreateSaxPersist methods make.
 */
#include "am/jobfile/ruvo/ParameterSet.h"

#include <cmath>

namespace TrevAM
{
namespace RUVO
{

using TrevAM::BuildJob::InternalVectorType;

// Gives -1, 0 or 1, with NaN after all numbers and equal to another NaN: (5, NaN) is -1 and (NaN,
// 5) is 1. With a bare <, NaN would look equal to each number, and sorting would lose its strict
// weak ordering.
int CompareDoubles(double a, double b)
{
    bool const nanA = std::isnan(a);
    bool const nanB = std::isnan(b);
    if (nanA || nanB)
        return nanA == nanB ? 0 : (nanA ? 1 : -1);
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool ParameterSet::LaserSet::operator<(LaserSet const& other) const
{
    // Each key returns only when it differs, so ID decides just between sets of equal diameter and
    // power.
    if (int const d = CompareDoubles(LaserDiameter, other.LaserDiameter))
        return d < 0;
    if (int const p = CompareDoubles(LaserPower, other.LaserPower))
        return p < 0;
    return ID < other.ID;
}

// A row holds the target type, the slice type it needs, the flags that must be set and whether
// core index 0 is accepted. Flags not listed are not looked at: a BorderUp info with both Blocked
// and Up set satisfies the {Up} row as well as the {Blocked, Up} row, so the map's iteration order
// matters.
ParameterSet::ConversionMap ParameterSet::_GetConversionMap()
{
    using T = InternalVectorType;
    constexpr auto Up = e2DSliceVectorTypeFlagIsUpFacing;
    constexpr auto Down = e2DSliceVectorTypeFlagIsDownFacing;
    constexpr auto Blocked = e2DSliceVectorTypeFlagIsBlockedPath;
    ConversionMap map;
    auto add = [&](T::eVectorType type, e2DSliceVectorType slice, std::vector<e2DSliceVectorTypeFlag> flags,
                   bool ignoreCore) { map.emplace(type, CheckData(slice, std::move(flags), ignoreCore)); };
    add(T::Support, e2DSliceVectorTypeGeneral, {e2DSliceVectorTypeFlagIsSupport}, false);
    add(T::BorderUp, e2DSliceVectorTypeBorderUp, {Up}, false);
    add(T::BorderUp, e2DSliceVectorTypeHatchingUpBorder, {Up}, false);
    add(T::BorderUp, e2DSliceVectorTypeHatchingUpBorder, {}, false);
    add(T::BorderDown, e2DSliceVectorTypeBorderDown, {Down}, false);
    add(T::BorderDown, e2DSliceVectorTypeBorderDown, {}, false);
    add(T::BorderDown, e2DSliceVectorTypeHatchingDownBorder, {Down}, false);
    add(T::BorderDown, e2DSliceVectorTypeHatchingDownBorder, {}, false);
    add(T::Border, e2DSliceVectorTypeBorder, {}, false);
    add(T::BorderBlockedUp, e2DSliceVectorTypeBorderUp, {Blocked, Up}, false);
    add(T::BorderBlockedDown, e2DSliceVectorTypeBorderDown, {Blocked, Down}, false);
    add(T::BorderBlocked, e2DSliceVectorTypeBorder, {Blocked}, false);
    add(T::BorderAdditionalUp, e2DSliceVectorTypeBorderAdditional, {Up}, false);
    add(T::BorderAdditionalDown, e2DSliceVectorTypeBorderAdditional, {Down}, false);
    add(T::BorderAdditional, e2DSliceVectorTypeBorderAdditional, {}, false);
    add(T::HatchingUp, e2DSliceVectorTypeHatchingUp, {Up}, false);
    add(T::HatchingUp, e2DSliceVectorTypeHatchingUp, {}, false);
    add(T::HatchingDown, e2DSliceVectorTypeHatchingDown, {Down}, false);
    add(T::HatchingDown, e2DSliceVectorTypeHatchingDown, {}, false);
    add(T::Hatching, e2DSliceVectorTypeHatchingBorder, {}, false);
    add(T::Hatching, e2DSliceVectorTypeHatching, {}, false);
    // The core rows repeat the slice types of the two Hatching rows but also accept core index 0,
    // which those refuse.
    add(T::BorderCore, e2DSliceVectorTypeHatchingBorder, {}, true);
    add(T::HatchingCore, e2DSliceVectorTypeHatching, {}, true);
    return map;
}

InternalVectorType::eVectorType ParameterSet::GetTypeFromSliceTypeInfo(M2DSliceVectorTypeInfo const& info)
{
    ConversionMap const map = _GetConversionMap();
    std::int32_t const type = info.GetTypeID();
    // Index -1 counts as not zero here. A hatching info with core 0 fails the Hatching row and
    // ends at HatchingCore.
    bool const coreNotZero = info.GetIndex(e2DSliceVectorTypeIndexCore3D) != 0;
    for (auto const& [value, check] : map)
    {
        if (check.Type != type || !(check.IgnoreCore3D || coreNotZero))
            continue;
        // Stays true for a row without flags, which then matches on slice type and core alone.
        bool all = true;
        for (e2DSliceVectorTypeFlag flag : check.Flags)
            all = all && info.GetFlag(flag);
        if (all)
            return value;
    }
    return InternalVectorType::NoType;
}

std::unique_ptr<ISAXPersistHelper> ParameterSet::_CreateSaxPersistRead()
{
    // The helper fills this object through the pointer, so the set must outlive it.
    return std::make_unique<ParameterSetSaxRead>(this);
}

std::unique_ptr<ISAXPersistHelper> ParameterSet::_CreateSaxPersistWrite(std::int64_t number) const
{
    return std::make_unique<ParameterSetSaxWrite>(this, number);
}

int ParameterSet::_Compare(TrevAM::BuildJob::IParameterSet const& otherSet) const
{
    auto const* other = dynamic_cast<ParameterSet const*>(&otherSet);
    // Without these members on the other side, only the base class can compare the two.
    if (other == nullptr)
        return IParameterSet::_Compare(otherSet);
    // std::string::compare promises only a sign, so the result is brought to -1 or 1.
    if (int const c = Name.compare(other->Name))
        return c < 0 ? -1 : 1;
    if (Type != other->Type)
        return Type < other->Type ? -1 : 1;
    if (int const c = CompareDoubles(LaserSpeed, other->LaserSpeed))
        return c;
    // Asked both ways with <: when neither is less, the two are equal and the next key decides.
    if (DefaultLaserSet < other->DefaultLaserSet)
        return -1;
    if (other->DefaultLaserSet < DefaultLaserSet)
        return 1;
    // Comparing the sizes first puts the shorter list in front and makes index i valid for both
    // lists in the loop.
    if (LaserSets.size() != other->LaserSets.size())
        return LaserSets.size() < other->LaserSets.size() ? -1 : 1;
    for (std::size_t i = 0; i < LaserSets.size(); ++i)
    {
        if (LaserSets[i] < other->LaserSets[i])
            return -1;
        if (other->LaserSets[i] < LaserSets[i])
            return 1;
    }
    if (int const c = CompareDoubles(OverCure, other->OverCure))
        return c;
    if (int const c = CompareDoubles(Width, other->Width))
        return c;
    return IParameterSet::_Compare(otherSet);
}

} // namespace RUVO
} // namespace TrevAM
