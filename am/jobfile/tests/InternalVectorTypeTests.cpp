#include "am/jobfile/buildjob/InternalVectorType.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace TrevAM::BuildJob;
using T = InternalVectorType;
using C = InternalVectorTypeConversion;

namespace
{
constexpr auto S = e2DSliceVectorTypeFlagIsSupport;
constexpr auto U = e2DSliceVectorTypeFlagIsUpFacing;
constexpr auto D = e2DSliceVectorTypeFlagIsDownFacing;
constexpr auto B = e2DSliceVectorTypeFlagIsBlockedPath;

M2DSliceVectorTypeInfo Info(e2DSliceVectorType type, std::initializer_list<e2DSliceVectorTypeFlag> flags,
                            bool core = false)
{
    M2DSliceVectorTypeInfo info(type);
    for (auto f : flags)
        info.SetFlag(f, true);
    if (core)
        info.SetIndex(e2DSliceVectorTypeIndexCore3D, 0);
    return info;
}

struct Row
{
    int value;
    char const* name;
    e2DSliceVectorType slice;
    std::initializer_list<e2DSliceVectorTypeFlag> flags;
    bool core;
};

// The conversion table from slice types, in its order.
Row const g_table[] = {
    {8, "Support", e2DSliceVectorTypeGeneral, {S}, false},
    {33, "BorderUp", e2DSliceVectorTypeBorderUp, {U}, false},
    {34, "BorderDown", e2DSliceVectorTypeBorderDown, {D}, false},
    {34, "BorderDown", e2DSliceVectorTypeBorderDown, {}, false},
    {36, "Border", e2DSliceVectorTypeBorder, {}, false},
    {40, "BorderSupport", e2DSliceVectorTypeBorder, {S}, false},
    {49, "BorderBlockedUp", e2DSliceVectorTypeBorderUp, {B, U}, false},
    {49, "BorderBlockedUp", e2DSliceVectorTypeBorderAdditional, {B, U}, false},
    {50, "BorderBlockedDown", e2DSliceVectorTypeBorderDown, {B, D}, false},
    {50, "BorderBlockedDown", e2DSliceVectorTypeBorderAdditional, {B, D}, false},
    {52, "BorderBlocked", e2DSliceVectorTypeBorder, {B}, false},
    {52, "BorderBlocked", e2DSliceVectorTypeBorderAdditional, {B}, false},
    {65, "BorderAdditionalUp", e2DSliceVectorTypeBorderAdditional, {U}, false},
    {66, "BorderAdditionalDown", e2DSliceVectorTypeBorderAdditional, {D}, false},
    {68, "BorderAdditional", e2DSliceVectorTypeBorderAdditional, {}, false},
    {72, "BorderAdditionalSupport", e2DSliceVectorTypeBorderAdditional, {S}, false},
    {72, "BorderAdditionalSupport", e2DSliceVectorTypeHatchingBorder, {S}, false},
    {129, "HatchingUp", e2DSliceVectorTypeHatchingUp, {U}, false},
    {129, "HatchingUp", e2DSliceVectorTypeHatchingUp, {}, false},
    {130, "HatchingDown", e2DSliceVectorTypeHatchingDown, {D}, false},
    {130, "HatchingDown", e2DSliceVectorTypeHatchingDown, {}, false},
    {132, "Hatching", e2DSliceVectorTypeHatching, {}, false},
    {136, "HatchingSupport", e2DSliceVectorTypeHatching, {S}, false},
    {292, "BorderCore", e2DSliceVectorTypeHatchingBorder, {}, true},
    {388, "HatchingCore", e2DSliceVectorTypeHatching, {}, true},
    {513, "FillContourUp", e2DSliceVectorTypeHatchingBorder, {U}, false},
    {513, "FillContourUp", e2DSliceVectorTypeHatchingUpBorder, {U}, false},
    {513, "FillContourUp", e2DSliceVectorTypeHatchingUpBorder, {}, false},
    {514, "FillContourDown", e2DSliceVectorTypeHatchingBorder, {D}, false},
    {514, "FillContourDown", e2DSliceVectorTypeHatchingDownBorder, {D}, false},
    {514, "FillContourDown", e2DSliceVectorTypeHatchingDownBorder, {}, false},
    {516, "FillContour", e2DSliceVectorTypeHatchingBorder, {}, false},
    {520, "FillContourSupport", e2DSliceVectorTypeHatchingBorder, {S}, false},
    {1024, "WallSupport", e2DSliceVectorTypeGeneral, {S}, false},
};
} // namespace

TEST(InternalVectorType, ConversionTableHoldsTheEntriesInOrder)
{
    C::ConversionMap const map = C::_GetConversionMap();
    ASSERT_EQ(map.size(), std::size(g_table));
    std::size_t i = 0;
    for (auto const& [value, check] : map)
    {
        Row const& row = g_table[i++];
        SCOPED_TRACE(i);
        EXPECT_EQ(value, row.value);
        EXPECT_EQ(check.Type, row.slice);
        EXPECT_EQ(check.Flags, std::vector<e2DSliceVectorTypeFlag>(row.flags));
        EXPECT_EQ(check.Core3D, row.core);
    }
}

TEST(InternalVectorType, NamesBothWays)
{
    for (Row const& row : g_table)
    {
        EXPECT_EQ(C::TypeToString(T::eVectorType(row.value)), row.name);
        EXPECT_EQ(C::StringToType(row.name), row.value);
    }
    EXPECT_EQ(C::TypeToString(T::NoType), "");
    EXPECT_EQ(C::TypeToString(T::eVectorType(7)), "");
    EXPECT_EQ(C::StringToType(""), 32);
    EXPECT_EQ(C::StringToType("border"), 32);
}

TEST(InternalVectorType, FromSliceTypeTakesTheSmallestMatchingValue)
{
    struct Case
    {
        M2DSliceVectorTypeInfo info;
        int expected;
    };
    Case const cases[] = {
        {Info(e2DSliceVectorTypeHatchingBorder, {S}), 72},
        {Info(e2DSliceVectorTypeGeneral, {S}), 8},
        {Info(e2DSliceVectorTypeBorderUp, {B, U}), 49},
        {Info(e2DSliceVectorTypeBorderAdditional, {B, U}), 49},
        {Info(e2DSliceVectorTypeBorder, {B, U}), 32},
        {Info(e2DSliceVectorTypeBorder, {e2DSliceVectorTypeFlagIsOnSubstrate}), 32},
        {Info(e2DSliceVectorTypeBorder, {e2DSliceVectorTypeFlagIsInnerContour}), 32},
        {Info(e2DSliceVectorTypeHatchingBorder, {}, true), 292},
        {Info(e2DSliceVectorTypeHatching, {}, true), 388},
        {Info(e2DSliceVectorTypeBorder, {}, true), 32},
        {Info(e2DSliceVectorTypeBorderAdditionalOutside, {}), 32},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(C::GetTypeFromSliceTypeInfo(c.info), c.expected);
    }
    // Every entry finds a value at least as small as its own.
    for (Row const& row : g_table)
        EXPECT_LE(C::GetTypeFromSliceTypeInfo(Info(row.slice, row.flags, row.core)), row.value);
}

TEST(InternalVectorType, SetSliceTypeAndRoundTrips)
{
    struct Case
    {
        int value;
        e2DSliceVectorType slice;
        std::initializer_list<e2DSliceVectorTypeFlag> flags;
        bool core;
        int readBack; // the value the set type converts to again
    };
    Case const cases[] = {
        {8, e2DSliceVectorTypeGeneral, {S}, false, 8},
        {33, e2DSliceVectorTypeBorderUp, {U}, false, 33},
        {34, e2DSliceVectorTypeBorderDown, {D}, false, 34},
        {36, e2DSliceVectorTypeBorder, {}, false, 36},
        {40, e2DSliceVectorTypeBorder, {S}, false, 40},
        {49, e2DSliceVectorTypeBorderUp, {B, U}, false, 49},
        {50, e2DSliceVectorTypeBorderDown, {B, D}, false, 50},
        {52, e2DSliceVectorTypeBorder, {B}, false, 52},
        {65, e2DSliceVectorTypeBorderAdditional, {U}, false, 65},
        {66, e2DSliceVectorTypeBorderAdditional, {D}, false, 66},
        {68, e2DSliceVectorTypeBorderAdditional, {}, false, 68},
        {72, e2DSliceVectorTypeHatchingBorder, {S}, false, 72},
        {129, e2DSliceVectorTypeHatchingUpBorder, {U}, false, 513},
        {130, e2DSliceVectorTypeHatchingDownBorder, {D}, false, 514},
        {132, e2DSliceVectorTypeHatchingBorder, {}, false, 516},
        {136, e2DSliceVectorTypeHatching, {S}, false, 136},
        {292, e2DSliceVectorTypeHatchingBorder, {}, true, 292},
        {388, e2DSliceVectorTypeHatching, {}, true, 388},
        {513, e2DSliceVectorTypeHatchingBorder, {U}, false, 513},
        {514, e2DSliceVectorTypeHatchingBorder, {D}, false, 514},
        {516, e2DSliceVectorTypeHatchingBorder, {}, false, 516},
        {520, e2DSliceVectorTypeHatchingBorder, {S}, false, 72},
        {1024, e2DSliceVectorTypeGeneral, {S}, false, 8},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.value);
        M2DSliceVectorTypeInfo info;
        C::SetSliceType(info, T::eVectorType(c.value));
        EXPECT_EQ(info.GetTypeID(), c.slice);
        EXPECT_EQ(info, Info(c.slice, c.flags, c.core));
        EXPECT_EQ(C::GetTypeFromSliceTypeInfo(info), c.readBack);
    }
    // Other values change nothing, and set flags stay set.
    M2DSliceVectorTypeInfo info = Info(e2DSliceVectorTypeHatching, {e2DSliceVectorTypeFlagIsOnSubstrate});
    M2DSliceVectorTypeInfo const before = info;
    C::SetSliceType(info, T::NoType);
    EXPECT_EQ(info, before);
    C::SetSliceType(info, T::Border);
    EXPECT_EQ(info.GetTypeID(), e2DSliceVectorTypeBorder);
    EXPECT_TRUE(info.GetFlag(e2DSliceVectorTypeFlagIsOnSubstrate));
}
