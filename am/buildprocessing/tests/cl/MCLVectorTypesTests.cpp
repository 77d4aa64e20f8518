/*
 * Checks how slice geometry is recognised and grouped by its type info. A table of filters is run
 * against type infos that should or should not match, including a core tag merged into a border
 * tag. The map tests then show how the Concept Laser maps reduce a type info to its part, meaning
 * model and assembly item, before they store or look up a value, while the generic map keeps every
 * distinct type apart. Part and With build the type infos for these cases.
 */
#include "am/buildprocessing/cl/MCLParameterMaps.h"
#include "am/buildprocessing/cl/MCLVectorTypes.h"

#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace M2DSliceUtilities;

namespace
{

// A negative item leaves the assembly item index unset, which makes a different map key from any
// item that is set, 0 included.
M2DSliceVectorTypeInfo Part(long model, long item = -1)
{
    M2DSliceVectorTypeInfo info;
    info.SetIndex(e2DSliceVectorTypeIndexModel, model);
    if (item >= 0)
        info.SetIndex(e2DSliceVectorTypeIndexAssemblyItem, item);
    return info;
}

// The info comes in by value, so the edit touches only this copy. That lets a table row describe a
// one-off type in place.
M2DSliceVectorTypeInfo With(M2DSliceVectorTypeInfo info, std::function<void(M2DSliceVectorTypeInfo&)> const& f)
{
    f(info);
    return info;
}

// The filters are of different classes, so a row holds its filter through the base class. The
// shared pointer also keeps rows copyable, which googletest needs for parameter values.
struct FilterRow
{
    // Printed when a row fails; the suite is instantiated without a name generator, so the test
    // names carry only the row's number.
    char const* what;
    std::shared_ptr<IVectorTypeFilterObject> filter;
    M2DSliceVectorTypeInfo info;
    bool matches;
};

class ConceptLaserFilters : public ::testing::TestWithParam<FilterRow>
{
};

TEST_P(ConceptLaserFilters, MatchAsTabled)
{
    FilterRow const& row = GetParam();
    EXPECT_EQ(row.filter->Matches(row.info), row.matches) << row.what;
}

// The border is the target of the merge and the core the source. The result is still of border
// type but also has scan area 3 and the core index.
M2DSliceVectorTypeInfo CoreMergedIntoBorder()
{
    M2DSliceVectorTypeInfo info = M2DSliceVectorTypeInfoBeamCompensatedBorder();
    MergeTypeInfo(info, M2DSliceVectorTypeInfoQuadrantCore(3), true, true);
    return info;
}

// Offset indices count from 0, so the filter for 2 takes the third offset. For the offset and skin
// filters -1 means any index, but for the plain quadrant filter it means that no scan area is set.
// Skin and core are told apart by the Core2D index, 0 for skin and 1 for core. The border filter
// refuses an info as soon as that index is set, even when its type is border. The support filter
// goes by the flag, so a hatching info with the flag matches as well.
INSTANTIATE_TEST_SUITE_P(
    Table, ConceptLaserFilters,
    ::testing::Values(
        FilterRow{"any inside offset", std::make_shared<VectorTypeFilterIncrementalOffsetInside>(-1),
                  M2DSliceVectorTypeInfoIncrementalOffsetInside(4), true},
        FilterRow{"third inside offset", std::make_shared<VectorTypeFilterIncrementalOffsetInside>(2),
                  M2DSliceVectorTypeInfoIncrementalOffsetInside(2), true},
        FilterRow{"not the second", std::make_shared<VectorTypeFilterIncrementalOffsetInside>(2),
                  M2DSliceVectorTypeInfoIncrementalOffsetInside(1), false},
        FilterRow{"inside filter, outside offset",
                  std::make_shared<VectorTypeFilterIncrementalOffsetInside>(-1),
                  M2DSliceVectorTypeInfoIncrementalOffsetOutside(0), false},
        FilterRow{"outside offset 0", std::make_shared<VectorTypeFilterIncrementalOffsetOutside>(0),
                  M2DSliceVectorTypeInfoIncrementalOffsetOutside(0), true},
        FilterRow{"not the second outside offset",
                  std::make_shared<VectorTypeFilterIncrementalOffsetOutside>(0),
                  M2DSliceVectorTypeInfoIncrementalOffsetOutside(1), false},
        FilterRow{"quadrant -1 without scan area", std::make_shared<VectorTypeFilterQuadrant>(-1),
                  M2DSliceVectorTypeInfo(), true},
        FilterRow{"quadrant -1 with scan area", std::make_shared<VectorTypeFilterQuadrant>(-1),
                  M2DSliceVectorTypeInfoQuadrant(0), false},
        FilterRow{"quadrant 5", std::make_shared<VectorTypeFilterQuadrant>(5),
                  M2DSliceVectorTypeInfoQuadrant(5), true},
        FilterRow{"any skin", std::make_shared<VectorTypeFilterQuadrantSkin>(-1),
                  M2DSliceVectorTypeInfoQuadrantSkin(7), true},
        FilterRow{
            "skin without quadrant", std::make_shared<VectorTypeFilterQuadrantSkin>(-1),
            With(M2DSliceVectorTypeInfo(), [](auto& i) { i.SetIndex(e2DSliceVectorTypeIndexCore2D, 0); }),
            true},
        FilterRow{"skin filter, core", std::make_shared<VectorTypeFilterQuadrantSkin>(-1),
                  M2DSliceVectorTypeInfoQuadrantCore(7), false},
        FilterRow{"core of another quadrant", std::make_shared<VectorTypeFilterQuadrantCore>(2),
                  M2DSliceVectorTypeInfoQuadrantCore(3), false},
        FilterRow{"border with core index", std::make_shared<VectorTypeFilterBeamCompensatedBorder>(),
                  With(M2DSliceVectorTypeInfoBeamCompensatedBorder(),
                       [](auto& i) { i.SetIndex(e2DSliceVectorTypeIndexCore2D, 0); }),
                  false},
        FilterRow{"plain border", std::make_shared<VectorTypeFilterBeamCompensatedBorder>(),
                  M2DSliceVectorTypeInfoBeamCompensatedBorder(), true},
        FilterRow{"core merged into border: core 3", std::make_shared<VectorTypeFilterQuadrantCore>(3),
                  CoreMergedIntoBorder(), true},
        FilterRow{"core merged into border: not a border",
                  std::make_shared<VectorTypeFilterBeamCompensatedBorder>(), CoreMergedIntoBorder(), false},
        FilterRow{"support flag", std::make_shared<VectorTypeFilterSupport>(),
                  With(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching),
                       [](auto& i) { i.SetFlag(e2DSliceVectorTypeFlagIsSupport, true); }),
                  true},
        FilterRow{"no support flag", std::make_shared<VectorTypeFilterSupport>(), M2DSliceVectorTypeInfo(),
                  false},
        FilterRow{"the support tag", std::make_shared<VectorTypeFilterSupport>(),
                  M2DSliceVectorTypeInfoSupport(), true}));

// The type alone does not tell this info from a plain border. The two indices taken over from the
// core are what let the core filter for quadrant 3 accept it and the border filter refuse it.
TEST(ConceptLaserTags, CoreMergedIntoBorderKeepsTheBorderType)
{
    M2DSliceVectorTypeInfo const info = CoreMergedIntoBorder();
    EXPECT_EQ(info.GetTypeID(), e2DSliceVectorTypeBorder);
    EXPECT_EQ(info.GetIndex(e2DSliceVectorTypeIndexScanArea), 3);
    EXPECT_EQ(info.GetIndex(e2DSliceVectorTypeIndexCore2D), 1);
}

TEST(ConceptLaserMaps, OneEntryPerPartWhateverTheKindOfGeometry)
{
    MCLVectorTypeToNameMap names;
    // The hatch and the border below differ in type, scan area and support flag, yet both belong
    // to part 4, item 1. The map drops everything but these two indices, so they share one entry.
    M2DSliceVectorTypeInfo hatch = Part(4, 1);
    hatch.SetType(e2DSliceVectorTypeHatching);
    hatch.SetIndex(e2DSliceVectorTypeIndexScanArea, 9);
    M2DSliceVectorTypeInfo border = Part(4, 1);
    border.SetType(e2DSliceVectorTypeBorder);
    border.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);

    names.SetParameters(hatch, "first");
    names.SetParameters(Part(2), "other");
    // This replaces "first" in the entry made by the hatch. The entry keeps position 0 and part 2
    // stays at 1, so replacing a value does not renumber the others.
    names.SetParameters(border, "second");
    EXPECT_EQ(names.GetIndexParameters(border), 0u);
    EXPECT_EQ(names.GetIndexParameters(Part(2)), 1u);
    ASSERT_NE(names.GetParameters(hatch), nullptr);
    EXPECT_EQ(*names.GetParameters(hatch), "second");
    EXPECT_EQ(names.GetNumEntries(), 2u);
    // another assembly item of the same part has an entry of its own
    names.SetParameters(Part(4, 2), "item two");
    EXPECT_EQ(names.GetNumEntries(), 3u);
    EXPECT_EQ(*names.GetParameters(hatch), "second");
}

// A missing key gives a null pointer from GetParameters and NoPosition from GetIndexParameters, so
// callers must check before they use either.
TEST(ConceptLaserMaps, AbsentKeysAreReportedAndAPartWithoutIndicesHasItsOwnEntry)
{
    MCLMapVectorTypeBasedParameters<long> firstLayers;
    EXPECT_EQ(firstLayers.GetParameters(Part(1)), nullptr);
    EXPECT_EQ(firstLayers.GetIndexParameters(Part(1)), MCLMapVectorTypeBasedParameters<long>::NoPosition);
    // With neither model nor item set, the hatching type is dropped and the key equals that of a
    // default info. The lookup with the border type further down therefore finds the same 7.
    firstLayers.SetParameters(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 7);
    firstLayers.SetParameters(Part(1), 3);
    EXPECT_EQ(firstLayers.GetIndexParameters(M2DSliceVectorTypeInfo()), 0u);
    ASSERT_NE(firstLayers.GetParameters(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder)), nullptr);
    EXPECT_EQ(*firstLayers.GetParameters(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder)), 7);
    M2DSliceVectorTypeInfo const key = firstLayers._GetFilteredTypeInfo(Part(1, 2));
    // Reducing a key that is already reduced must change nothing; otherwise a stored key would not
    // find its own entry again.
    EXPECT_EQ(firstLayers._GetFilteredTypeInfo(key), key);
}

// The two infos differ only in their type. A Concept Laser map would fold them into one entry with
// the value 2, whereas the generic map keeps both.
TEST(ConceptLaserMaps, TheGenericMapKeepsEveryDistinctType)
{
    GenericBuildParameters::MapVectorTypeBasedParameters<int> map;
    map.SetParameters(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), 1);
    map.SetParameters(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), 2);
    EXPECT_EQ(map.GetNumEntries(), 2u);
    EXPECT_EQ(*map.GetParameters(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder)), 2);
}

} // namespace
