/*
 * Translates the internal vector types to and from their names, and to and from the slice
 * library's type info, which combines a type ID, flags and a 3D core index. Names use one table
 * for both directions. Type info uses two separate tables: one lists the combinations recognised
 * when reading, the other the single combination written for each type. A change to one of these
 * two does not reach the other, so a new type needs a row in the name table and in both of them.
 */
#include "am/jobfile/buildjob/InternalVectorType.h"

#include <utility>

namespace TrevAM
{
namespace BuildJob
{

namespace
{
using T = InternalVectorType;

// Pairs a type with its name; the name points to a string literal, so nothing has to be freed.
struct Named
{
    T::eVectorType type;
    char const* name;
};

// Searched from the front in both directions, so types and names must each be unique. A type
// missing here has no name and cannot be found by name either.
constexpr Named g_names[] = {
    {T::Support, "Support"},
    {T::BorderUp, "BorderUp"},
    {T::BorderDown, "BorderDown"},
    {T::Border, "Border"},
    {T::BorderSupport, "BorderSupport"},
    {T::BorderBlockedUp, "BorderBlockedUp"},
    {T::BorderBlockedDown, "BorderBlockedDown"},
    {T::BorderBlocked, "BorderBlocked"},
    {T::BorderAdditionalUp, "BorderAdditionalUp"},
    {T::BorderAdditionalDown, "BorderAdditionalDown"},
    {T::BorderAdditional, "BorderAdditional"},
    {T::BorderAdditionalSupport, "BorderAdditionalSupport"},
    {T::HatchingUp, "HatchingUp"},
    {T::HatchingDown, "HatchingDown"},
    {T::Hatching, "Hatching"},
    {T::HatchingSupport, "HatchingSupport"},
    {T::BorderCore, "BorderCore"},
    {T::HatchingCore, "HatchingCore"},
    {T::FillContourUp, "FillContourUp"},
    {T::FillContourDown, "FillContourDown"},
    {T::FillContour, "FillContour"},
    {T::FillContourSupport, "FillContourSupport"},
    {T::WallSupport, "WallSupport"},
};

// Short names for the flags used in the tables below. There, plain Support is this flag, while
// T::Support is the vector type.
constexpr e2DSliceVectorTypeFlag Support = e2DSliceVectorTypeFlagIsSupport;
constexpr e2DSliceVectorTypeFlag Up = e2DSliceVectorTypeFlagIsUpFacing;
constexpr e2DSliceVectorTypeFlag Down = e2DSliceVectorTypeFlagIsDownFacing;
constexpr e2DSliceVectorTypeFlag Blocked = e2DSliceVectorTypeFlagIsBlockedPath;

// Counts the flags set in the info, so that the lookup can reject an info carrying a flag that a
// row does not list.
int CountFlags(M2DSliceVectorTypeInfo const& info)
{
    int count = 0;
    // Walks the enumerators by value from first to last, both included. A flag added outside this
    // range would not be counted and would slip past the exact match.
    for (int f = e2DSliceVectorTypeFlagIsZeroVolume; f <= e2DSliceVectorTypeFlagIsAdditionalVolume; ++f)
        count += info.GetFlag(static_cast<e2DSliceVectorTypeFlag>(f)) ? 1 : 0;
    return count;
}
} // namespace

// Returns an empty string for a type without an entry, NoType included.
std::string InternalVectorTypeConversion::TypeToString(InternalVectorType::eVectorType type)
{
    for (Named const& n : g_names)
        if (n.type == type)
            return n.name;
    return std::string();
}

// Compares the whole name, case included: "Hatching" is found, "hatching" gives NoType.
InternalVectorType::eVectorType InternalVectorTypeConversion::StringToType(std::string const& name)
{
    for (Named const& n : g_names)
        if (name == n.name)
            return n.type;
    return T::NoType;
}

// Builds the criteria for reading type info. Several types are listed with more than one
// combination: BorderDown, for instance, is accepted with the Down flag and without any flag.
InternalVectorTypeConversion::ConversionMap InternalVectorTypeConversion::_GetConversionMap()
{
    using V = e2DSliceVectorType;
    // The core member tells whether the 3D core index must be present. It is the only difference
    // between the rows of Hatching and HatchingCore.
    struct Row
    {
        T::eVectorType type;
        V slice;
        std::vector<e2DSliceVectorTypeFlag> flags;
        bool core;
    };
    // The order of the flags within a row does not matter, but a flag must not be repeated, since
    // their number is compared with the count of flags set. Rows can share their criteria, as
    // Support and WallSupport do; the iteration order of the map then decides which type is
    // returned.
    Row const rows[] = {
        {T::Support, e2DSliceVectorTypeGeneral, {Support}, false},
        {T::BorderUp, e2DSliceVectorTypeBorderUp, {Up}, false},
        {T::BorderDown, e2DSliceVectorTypeBorderDown, {Down}, false},
        {T::BorderDown, e2DSliceVectorTypeBorderDown, {}, false},
        {T::Border, e2DSliceVectorTypeBorder, {}, false},
        {T::BorderSupport, e2DSliceVectorTypeBorder, {Support}, false},
        {T::BorderBlockedUp, e2DSliceVectorTypeBorderUp, {Blocked, Up}, false},
        {T::BorderBlockedUp, e2DSliceVectorTypeBorderAdditional, {Blocked, Up}, false},
        {T::BorderBlockedDown, e2DSliceVectorTypeBorderDown, {Blocked, Down}, false},
        {T::BorderBlockedDown, e2DSliceVectorTypeBorderAdditional, {Blocked, Down}, false},
        {T::BorderBlocked, e2DSliceVectorTypeBorder, {Blocked}, false},
        {T::BorderBlocked, e2DSliceVectorTypeBorderAdditional, {Blocked}, false},
        {T::BorderAdditionalUp, e2DSliceVectorTypeBorderAdditional, {Up}, false},
        {T::BorderAdditionalDown, e2DSliceVectorTypeBorderAdditional, {Down}, false},
        {T::BorderAdditional, e2DSliceVectorTypeBorderAdditional, {}, false},
        {T::BorderAdditionalSupport, e2DSliceVectorTypeBorderAdditional, {Support}, false},
        {T::BorderAdditionalSupport, e2DSliceVectorTypeHatchingBorder, {Support}, false},
        {T::HatchingUp, e2DSliceVectorTypeHatchingUp, {Up}, false},
        {T::HatchingUp, e2DSliceVectorTypeHatchingUp, {}, false},
        {T::HatchingDown, e2DSliceVectorTypeHatchingDown, {Down}, false},
        {T::HatchingDown, e2DSliceVectorTypeHatchingDown, {}, false},
        {T::Hatching, e2DSliceVectorTypeHatching, {}, false},
        {T::HatchingSupport, e2DSliceVectorTypeHatching, {Support}, false},
        {T::BorderCore, e2DSliceVectorTypeHatchingBorder, {}, true},
        {T::HatchingCore, e2DSliceVectorTypeHatching, {}, true},
        {T::FillContourUp, e2DSliceVectorTypeHatchingBorder, {Up}, false},
        {T::FillContourUp, e2DSliceVectorTypeHatchingUpBorder, {Up}, false},
        {T::FillContourUp, e2DSliceVectorTypeHatchingUpBorder, {}, false},
        {T::FillContourDown, e2DSliceVectorTypeHatchingBorder, {Down}, false},
        {T::FillContourDown, e2DSliceVectorTypeHatchingDownBorder, {Down}, false},
        {T::FillContourDown, e2DSliceVectorTypeHatchingDownBorder, {}, false},
        {T::FillContour, e2DSliceVectorTypeHatchingBorder, {}, false},
        {T::FillContourSupport, e2DSliceVectorTypeHatchingBorder, {Support}, false},
        {T::WallSupport, e2DSliceVectorTypeGeneral, {Support}, false},
    };
    ConversionMap map;
    for (Row const& row : rows)
        map.emplace(row.type, CheckData{row.slice, row.flags, row.core});
    return map;
}

// Returns the first entry whose type ID, flag set and core state all equal those of the info, or
// NoType. An info of type BorderUp with the Blocked and Up flags has a count of 2: the BorderUp
// row lists one flag and is skipped, the BorderBlockedUp row lists both and matches.
InternalVectorType::eVectorType InternalVectorTypeConversion::GetTypeFromSliceTypeInfo(
    M2DSliceVectorTypeInfo const& info, ConversionMap const& map)
{
    std::int32_t const type = info.GetTypeID();
    int const flags = CountFlags(info);
    // A negative index means that the info has no core entry; zero and above count as core.
    bool const core = info.GetIndex(e2DSliceVectorTypeIndexCore3D) >= 0;
    for (auto const& [value, check] : map)
    {
        // Equal counts make the flag test below exact. Without this check an info with Up and
        // Blocked would also satisfy a row that asks for Up alone.
        if (check.Type != type || static_cast<int>(check.Flags.size()) != flags || check.Core3D != core)
            continue;
        // A row without flags stays true here; the count has already shown that the info has none
        // set.
        bool all = true;
        for (e2DSliceVectorTypeFlag flag : check.Flags)
            all = all && info.GetFlag(flag);
        if (all)
            return value;
    }
    // Reached also for known type IDs with an unlisted combination, such as a Border with both
    // Blocked and Up.
    return T::NoType;
}

// Looks up in the shared table. The language lets one thread initialise a function-local static
// while other first callers wait, and afterwards the map is only read.
InternalVectorType::eVectorType InternalVectorTypeConversion::GetTypeFromSliceTypeInfo(
    M2DSliceVectorTypeInfo const& info)
{
    // The table never changes: build it once.
    static ConversionMap const map = _GetConversionMap();
    return GetTypeFromSliceTypeInfo(info, map);
}

// Writes the slice type, flags and core index that stand for the given type. It only switches
// flags on; the function itself does not clear flags or a core index that the info does not need.
void InternalVectorTypeConversion::SetSliceType(M2DSliceVectorTypeInfo& info,
                                                InternalVectorType::eVectorType type)
{
    struct Row
    {
        T::eVectorType type;
        e2DSliceVectorType slice;
        std::vector<e2DSliceVectorTypeFlag> flags;
        bool core;
    };
    // Holds one row per type, unlike the reading table, because writing needs a single answer. It
    // is static, so the flag vectors are built on the first call and not on every one.
    static Row const rows[] = {
        {T::Support, e2DSliceVectorTypeGeneral, {Support}, false},
        {T::BorderUp, e2DSliceVectorTypeBorderUp, {Up}, false},
        {T::BorderDown, e2DSliceVectorTypeBorderDown, {Down}, false},
        {T::Border, e2DSliceVectorTypeBorder, {}, false},
        {T::BorderSupport, e2DSliceVectorTypeBorder, {Support}, false},
        {T::BorderBlockedUp, e2DSliceVectorTypeBorderUp, {Blocked, Up}, false},
        {T::BorderBlockedDown, e2DSliceVectorTypeBorderDown, {Blocked, Down}, false},
        {T::BorderBlocked, e2DSliceVectorTypeBorder, {Blocked}, false},
        {T::BorderAdditionalUp, e2DSliceVectorTypeBorderAdditional, {Up}, false},
        {T::BorderAdditionalDown, e2DSliceVectorTypeBorderAdditional, {Down}, false},
        {T::BorderAdditional, e2DSliceVectorTypeBorderAdditional, {}, false},
        {T::BorderAdditionalSupport, e2DSliceVectorTypeHatchingBorder, {Support}, false},
        {T::HatchingUp, e2DSliceVectorTypeHatchingUpBorder, {Up}, false},
        {T::HatchingDown, e2DSliceVectorTypeHatchingDownBorder, {Down}, false},
        {T::Hatching, e2DSliceVectorTypeHatchingBorder, {}, false},
        {T::HatchingSupport, e2DSliceVectorTypeHatching, {Support}, false},
        {T::BorderCore, e2DSliceVectorTypeHatchingBorder, {}, true},
        {T::HatchingCore, e2DSliceVectorTypeHatching, {}, true},
        {T::FillContourUp, e2DSliceVectorTypeHatchingBorder, {Up}, false},
        {T::FillContourDown, e2DSliceVectorTypeHatchingBorder, {Down}, false},
        {T::FillContour, e2DSliceVectorTypeHatchingBorder, {}, false},
        {T::FillContourSupport, e2DSliceVectorTypeHatchingBorder, {Support}, false},
        {T::WallSupport, e2DSliceVectorTypeGeneral, {Support}, false},
    };
    for (Row const& row : rows)
    {
        if (row.type != type)
            continue;
        info.SetType(row.slice);
        for (e2DSliceVectorTypeFlag flag : row.flags)
            info.SetFlag(flag, true);
        // Zero is enough to mark the core, as the lookup accepts any index that is not negative.
        // For other types the index is not touched here.
        if (row.core)
            info.SetIndex(e2DSliceVectorTypeIndexCore3D, 0);
        // Types are unique in the table, so the search ends here. A type without a row, such as
        // NoType, never gets this far and leaves the info unchanged.
        return;
    }
}

} // namespace BuildJob
} // namespace TrevAM
