/*
 * Checks vector type information and whole-slice operations, from single type values up to slices
 * and stacks whose layers may be held on disk. Type values are turned into numeric codes and text
 * and back, then set, merged and queried on layer elements and on the layers' defaults. Several
 * tests push layers out of memory first, run the operation, check what is still unloaded, and only
 * then read the data, since reading brings it back. The last part moves whole slices, in memory or
 * on disk, and measures their extremes, where area contours follow rules of their own.
 */
#include "SliceTestSupport.h"

#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceStackFileCaching.h"
#include "slices/slicedata/M2DSliceTempFile.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"
#include "slices/slicedata/M2DSliceVectorTypes.h"
#include "slices/slicedata/M2DSliceWholeTransform.h"

#include <boost/shared_ptr.hpp>

#include <algorithm>

using namespace M2DSliceVectorTypes;

// ---- codes and names ----

TEST(VectorTypeCodes, CodesFollowTheTables)
{
    struct Row
    {
        e2DSliceVectorType type;
        unsigned short code;
        e2DSliceVectorType back; // the type that code reads as
    };
    // Writing is not reversible for each type: General shares code 1 with Border, and code 9
    // stands for three types, so the third column holds the one type the code reads as.
    Row const rows[] = {
        {e2DSliceVectorTypeGeneral, 1, e2DSliceVectorTypeBorder},
        {e2DSliceVectorTypeBorder, 1, e2DSliceVectorTypeBorder},
        {e2DSliceVectorTypeBorderDown, 5, e2DSliceVectorTypeBorderDown},
        {e2DSliceVectorTypeBorderUp, 3, e2DSliceVectorTypeBorderUp},
        {e2DSliceVectorTypeBorderAdditional, 9, e2DSliceVectorTypeBorderAdditional},
        {e2DSliceVectorTypeBorderAdditionalOutside, 9, e2DSliceVectorTypeBorderAdditional},
        {e2DSliceVectorTypeHatching, 2, e2DSliceVectorTypeHatching},
        {e2DSliceVectorTypeHatchingDown, 6, e2DSliceVectorTypeHatchingDown},
        {e2DSliceVectorTypeHatchingUp, 4, e2DSliceVectorTypeHatchingUp},
        {e2DSliceVectorTypeHatchingBorder, 9, e2DSliceVectorTypeBorderAdditional},
        {e2DSliceVectorTypeHatchingDownBorder, 5, e2DSliceVectorTypeBorderDown},
        {e2DSliceVectorTypeHatchingUpBorder, 3, e2DSliceVectorTypeBorderUp},
    };
    for (Row const& r : rows)
    {
        M2DSliceVectorTypeInfo info(r.type);
        EXPECT_EQ(ConvertToSliType(info), r.code) << r.type;
        EXPECT_EQ(ConvertToFSType(info), r.code) << r.type;
        EXPECT_EQ(ConvertFromSliType(r.code).GetTypeID(), r.back) << r.code;
    }
    // A custom type has no code of its own and is written as 0, which reads as General, so its
    // name does not survive the numeric forms.
    M2DSliceVectorTypeInfo custom;
    custom.SetType("MyOwnKindOfPath");
    EXPECT_EQ(ConvertToSliType(custom), 0);
    struct CodeRow
    {
        unsigned short code;
        e2DSliceVectorType type;
    };
    // Codes 7, 8, 10 and 11 are not written by any row above yet still read as a specific type;
    // the tested codes from 12 up fall back to General instead of failing.
    for (CodeRow const& r : {CodeRow{0, e2DSliceVectorTypeGeneral}, CodeRow{7, e2DSliceVectorTypeBorderUp},
                             CodeRow{8, e2DSliceVectorTypeHatchingUp}, CodeRow{10, e2DSliceVectorTypeHatchingDown},
                             CodeRow{11, e2DSliceVectorTypeHatchingDown}, CodeRow{12, e2DSliceVectorTypeGeneral},
                             CodeRow{200, e2DSliceVectorTypeGeneral}, CodeRow{255, e2DSliceVectorTypeGeneral},
                             CodeRow{256, e2DSliceVectorTypeGeneral}, CodeRow{65535, e2DSliceVectorTypeGeneral}})
    {
        EXPECT_EQ(ConvertFromSliType(r.code).GetTypeID(), r.type) << r.code;
        EXPECT_EQ(ConvertFromFSType(r.code).GetTypeID(), r.type) << r.code;
    }
}

TEST(VectorTypeCodes, TextForms)
{
    // Indexed by the numeric value of the enum: the loop below casts 0 to 11 to types, so the
    // order here and in shortNames has to match the enum's.
    char const* const display[] = {"Other",          "Slice Border",   "Down-Skin Slice Border", "Up-Skin Slice Border",
                                   "Additional Border", "Additional Border Outside", "Volume Hatch",
                                   "Down-Skin Hatch", "Up-Skin Hatch", "Fill Contour", "Down-Skin Hatch Border",
                                   "Up-Skin Hatch Border"};
    char const* const shortNames[] = {"Other",    "SliceBorder", "SliceBorderDown", "SliceBorderUp",
                                      "AdditionalBorder", "AdditionalBorderOutside", "Hatching", "DownSkin",
                                      "UpSkin",   "FillContour", "DownSkinBorder", "UpSkinBorder"};
    for (int id = 0; id < 12; ++id)
    {
        M2DSliceVectorTypeInfo info(static_cast<e2DSliceVectorType>(id));
        EXPECT_EQ(ConvertToString(info), display[id]);
        EXPECT_EQ(ConvertToTypeInfo(display[id]).GetTypeID(), id);
        EXPECT_EQ(ConvertToTypeInfo(shortNames[id]).GetTypeID(), id);
    }
    M2DSliceVectorTypeInfo custom;
    custom.SetType("MyOwnKindOfPath");
    EXPECT_EQ(ConvertToString(custom), "Other");

    M2DSliceVectorTypeInfo up(e2DSliceVectorTypeBorderUp);
    up.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    up.SetFlag(e2DSliceVectorTypeFlagIsOnSubstrate, true);
    EXPECT_EQ(ConvertToString(up), "Up-Skin Slice Border|Support|FirstLayer");
    M2DSliceVectorTypeInfo all(e2DSliceVectorTypeHatching);
    for (auto f : {e2DSliceVectorTypeFlagIsSupport, e2DSliceVectorTypeFlagIsUpFacing, e2DSliceVectorTypeFlagIsDownFacing,
                   e2DSliceVectorTypeFlagIsOnSubstrate, e2DSliceVectorTypeFlagIsBlockedPath,
                   e2DSliceVectorTypeFlagIsRecoating, e2DSliceVectorTypeFlagIsAdditionalVolume})
        all.SetFlag(f, true);
    all.SetIndex(e2DSliceVectorTypeIndexCore3D, 3);
    all.SetIndex(e2DSliceVectorTypeIndexScanPass, 0);
    std::string const text = ConvertToString(all);
    // The words do not follow the order of setting: the two indices are set last, yet Core and
    // Multipass stand before FirstLayer. An index of 0 counts as set, so ScanPass 0 still writes
    // Multipass.
    EXPECT_EQ(text, "Volume Hatch|Support|Up|Down|Core|Multipass|FirstLayer|Blocked Path|Recoating|AdditionalVolume");
    M2DSliceVectorTypeInfo const back = ConvertToTypeInfo(text);
    EXPECT_TRUE(back.GetFlag(e2DSliceVectorTypeFlagIsRecoating));
    // Only the presence of an index is written, not its value: 3 becomes the word Core and reads
    // back as 0.
    EXPECT_EQ(back.GetIndex(e2DSliceVectorTypeIndexCore3D), 0);

    M2DSliceVectorTypeInfo const hatch = ConvertToTypeInfo("Volume Hatch|Core|Up");
    EXPECT_EQ(hatch.GetTypeID(), e2DSliceVectorTypeHatching);
    EXPECT_EQ(hatch.GetIndex(e2DSliceVectorTypeIndexCore3D), 0);
    EXPECT_TRUE(hatch.GetFlag(e2DSliceVectorTypeFlagIsUpFacing));
    // The first part is taken as the type name alone. Support is not one, so the type falls back
    // to General and the flag stays unset.
    M2DSliceVectorTypeInfo const support = ConvertToTypeInfo("Support");
    EXPECT_EQ(support.GetTypeID(), e2DSliceVectorTypeGeneral);
    EXPECT_FALSE(support.GetFlag(e2DSliceVectorTypeFlagIsSupport));
    EXPECT_TRUE(ConvertToTypeInfo("") == M2DSliceVectorTypeInfo(e2DSliceVectorTypeGeneral));
    EXPECT_TRUE(ConvertToTypeInfo("slice border||Up") == [] {
        M2DSliceVectorTypeInfo i(e2DSliceVectorTypeGeneral);
        i.SetFlag(e2DSliceVectorTypeFlagIsUpFacing, true);
        return i;
    }()); // names are case-sensitive; an empty part is ignored
}

// ---- type editing ----

TEST(SliceTypeEditing, GetTypeSetTypeAndMerge)
{
    M2DSlice slice;
    M2DSliceVectorTypeInfo out(e2DSliceVectorTypeHatching);
    EXPECT_FALSE(M2DSliceUtilities::GetType(slice.GetBorder(), out));
    EXPECT_TRUE(out == M2DSliceVectorTypeInfo());
    {
        auto border = slice.GetBorderUpdate();
        AddContour(*border, {{0, 0}, {1, 0}, {1, 1}});
        AddContour(*border, {{5, 0}, {6, 0}, {6, 1}});
    }
    slice.GetVectorsUpdate()->AddNewBlock()->push_back(M2DSliceVector(0, 0, 1, 1));
    AddContour(*slice.GetAreasUpdate(), {{0, 0}, {2, 0}, {2, 2}});
    M2DSliceVectorTypeInfo hatch(e2DSliceVectorTypeHatching);
    M2DSliceUtilities::SetType(slice, hatch);
    EXPECT_TRUE(M2DSliceUtilities::GetType(slice.GetBorder(), out));
    EXPECT_TRUE(out == hatch);
    EXPECT_TRUE(M2DSliceUtilities::GetType(slice.GetVectors(), out));
    // One of the two contours now differs by a flag, so there is no common type: the query fails
    // and resets out to the default.
    slice.GetBorderUpdate()->GetFirstContour()->GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    EXPECT_FALSE(M2DSliceUtilities::GetType(slice.GetBorder(), out));
    EXPECT_TRUE(out == M2DSliceVectorTypeInfo());

    M2DSliceVectorTypeInfo general(e2DSliceVectorTypeGeneral);
    general.SetIndex(e2DSliceVectorTypeIndexModel, 5);
    general.SetFlag(e2DSliceVectorTypeFlagIsRecoating, true);
    // With both switches off nothing arrives: General does not displace Hatching, and the model
    // index keeps -1, its unset value.
    M2DSliceUtilities::MergeTypeInfo(slice, general, false, false);
    EXPECT_EQ(slice.GetVectors().GetFirstBlock()->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeHatching);
    EXPECT_EQ(slice.GetVectors().GetFirstBlock()->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), -1);
    // Indices and flags have separate switches, so the 5 is taken over and the recoating flag is
    // left behind.
    M2DSliceUtilities::MergeTypeInfo(slice, general, true, false);
    for (auto const* c = slice.GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        EXPECT_EQ(c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), 5);
        EXPECT_FALSE(c->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsRecoating));
    }
    EXPECT_FALSE(M2DSliceUtilities::HasQRX3DynamicTypeInfo(slice));
}

// The slice forms reach every one of the four layers: elements, defaults, copies and merges of defaults
// (the merge from another slice's defaults leaves the areas' default alone); the single-info merge takes
// the other's type.
TEST(SliceTypeEditing, SliceFormsReachEveryLayer)
{
    auto make = [] {
        M2DSlice slice;
        AddContour(*slice.GetBorderUpdate(), {{0, 0}, {1, 0}, {1, 1}});
        slice.GetVectorsUpdate()->AddNewBlock()->push_back(M2DSliceVector(0, 0, 1, 1));
        slice.GetPointsUpdate()->AddNewBlock()->push_back({1, 1});
        AddContour(*slice.GetAreasUpdate(), {{0, 0}, {2, 0}, {2, 2}});
        return slice;
    };
    // Both lists run border, vectors, points, areas; the checks by position further down, with
    // areas at 3, depend on that order.
    auto elements = [](M2DSlice const& s) {
        return std::vector<M2DSliceVectorTypeInfo>{
            s.GetBorder().GetFirstContour()->GetTypeInfo(), s.GetVectors().GetFirstBlock()->GetTypeInfo(),
            s.GetPoints().GetFirstBlock()->GetTypeInfo(), s.GetAreas().GetFirstContour()->GetTypeInfo()};
    };
    auto defaults = [](M2DSlice const& s) {
        return std::vector<M2DSliceVectorTypeInfo>{
            s.GetBorder().GetDefaultTypeInfo(), s.GetVectors().GetDefaultTypeInfo(),
            s.GetPoints().GetDefaultTypeInfo(), s.GetAreas().GetDefaultTypeInfo()};
    };
    M2DSliceVectorTypeInfo const hatch(e2DSliceVectorTypeHatching);
    std::vector<M2DSliceVectorTypeInfo> const allHatch(4, hatch);
    M2DSlice slice = make();
    M2DSliceUtilities::SetType(slice, hatch);
    EXPECT_TRUE(elements(slice) == allHatch);
    // The defaults are set by a call of their own and are what elements added later start with.
    M2DSliceUtilities::SetDefaultTypeInfo(slice, hatch);
    EXPECT_TRUE(defaults(slice) == allHatch);
    M2DSlice copy = make();
    M2DSliceUtilities::CopyDefaultTypeInfo(copy, slice);
    EXPECT_TRUE(defaults(copy) == allHatch);

    M2DSliceVectorTypeInfo indexed(e2DSliceVectorTypeGeneral);
    indexed.SetIndex(e2DSliceVectorTypeIndexModel, 5);
    M2DSliceUtilities::MergeTypeInfo(slice, indexed, true, true);
    for (M2DSliceVectorTypeInfo const& t : elements(slice))
        EXPECT_EQ(t.GetIndex(e2DSliceVectorTypeIndexModel), 5);
    M2DSliceUtilities::MergeDefaultTypeInfo(slice, indexed, true, true);
    for (M2DSliceVectorTypeInfo const& t : defaults(slice))
        EXPECT_EQ(t.GetIndex(e2DSliceVectorTypeIndexModel), 5);
    M2DSlice target = make();
    // The target's defaults are fresh, so Hatching can only have come from the source. For the
    // areas the result is compared with an untouched slice, which shows that the merge passed them
    // by.
    M2DSliceUtilities::MergeDefaultTypeInfo(target, slice, true, true);
    std::vector<M2DSliceVectorTypeInfo> const merged = defaults(target);
    for (int layer = 0; layer < 3; ++layer)
        EXPECT_EQ(merged[std::size_t(layer)].GetTypeID(), e2DSliceVectorTypeHatching) << layer;
    EXPECT_TRUE(merged[3] == M2DSlice().GetAreas().GetDefaultTypeInfo());

    M2DSliceVectorTypeInfo one(e2DSliceVectorTypeGeneral);
    M2DSliceUtilities::MergeTypeInfo(one, M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), true, true);
    EXPECT_EQ(one.GetTypeID(), e2DSliceVectorTypeBorder);
}

// Vectors written out to a temporary file take the merged type in their record, without being read back,
// and read back with it and with their coordinates; in memory they take it in place.
TEST(SliceTypeEditing, MergedTypeReachesVectorsInMemoryAndWrittenOut)
{
    struct Row
    {
        bool writtenOut;
        bool mergeIndices;
        bool mergeFlags;
    };
    // The in-memory path is run once; the written-out path goes through the four combinations of
    // the two switches, so that each switch is also seen to act alone.
    Row const rows[] = {{false, true, true},
                        {true, true, true},
                        {true, true, false},
                        {true, false, true},
                        {true, false, false}};
    M2DSliceVectorTypeInfo hatch(e2DSliceVectorTypeHatching);
    // The first block starts with an index of its own and the second without one, so the merge
    // meets a filled and an empty set of indices.
    hatch.SetIndex(e2DSliceVectorTypeIndexPrintHead, 2);
    M2DSliceVectorTypeInfo border(e2DSliceVectorTypeBorder);
    M2DSliceVectorTypeInfo other(e2DSliceVectorTypeGeneral);
    other.SetIndex(e2DSliceVectorTypeIndexModel, 7);
    other.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    std::vector<M2DSliceVector> const first = {M2DSliceVector(0, 0, 10, 0), M2DSliceVector(10, 0, 10, 10)};
    std::vector<M2DSliceVector> const second = {M2DSliceVector(-5, 3, 7, -2)};
    for (Row const& row : rows)
    {
        M2DSlice slice(100);
        {
            auto update = slice.GetVectorsUpdate();
            M2DSliceVectorBlock* a = (*update).AddNewBlock();
            // Assigning through the std::vector base replaces the coordinates only; the block's
            // type information and its link to the next block are not part of that base.
            static_cast<std::vector<M2DSliceVector>&>(*a) = first;
            a->SetTypeInfo(hatch);
            M2DSliceVectorBlock* b = (*update).AddNewBlock();
            static_cast<std::vector<M2DSliceVector>&>(*b) = second;
            b->SetTypeInfo(border);
        }
        // Declared outside the if because the vectors are read back from this file further down,
        // so it has to live to the end of the row.
        boost::shared_ptr<M2DSliceTempFile> file(new M2DSliceTempFile());
        if (row.writtenOut)
            ASSERT_TRUE(slice.GetVectorsComponent().ValidateDiskState(file));
        M2DSliceUtilities::MergeTypeInfo(slice, other, row.mergeIndices, row.mergeFlags);
        // A layer written out is no longer valid in memory, and it has to stay so across the
        // merge; loading it would make this true.
        EXPECT_EQ(slice.GetVectorsComponent().IsDataValid(), !row.writtenOut);

        // The expected types come from merging plain copies of the two infos, so the layer path is
        // held against MergeWith itself. With indices on and flags off, the first gains model 7
        // but no support flag.
        M2DSliceVectorTypeInfo wantedFirst = hatch, wantedSecond = border;
        wantedFirst.MergeWith(other, row.mergeIndices, row.mergeFlags);
        wantedSecond.MergeWith(other, row.mergeIndices, row.mergeFlags);
        slice.GetVectorsComponent().ValidateData();
        M2DSliceVectorBlock const* a = slice.GetVectorsComponent().GetData().GetFirstBlock();
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->next, nullptr);
        EXPECT_TRUE(a->GetTypeInfo() == wantedFirst) << row.writtenOut << row.mergeIndices << row.mergeFlags;
        EXPECT_TRUE(a->next->GetTypeInfo() == wantedSecond)
            << row.writtenOut << row.mergeIndices << row.mergeFlags;
        EXPECT_EQ(static_cast<std::vector<M2DSliceVector> const&>(*a), first);
        EXPECT_EQ(static_cast<std::vector<M2DSliceVector> const&>(*a->next), second);
        EXPECT_EQ(a->next->next, nullptr);
    }
}

TEST(SliceTypeEditing, DynamicTypesOnlyCountOutsideTheAreas)
{
    M2DSlice slice;
    M2DSliceVectorTypeInfo custom;
    custom.SetType("MyOwnKindOfPath");
    AddContour(*slice.GetAreasUpdate(), {{0, 0}, {2, 0}, {2, 2}})->SetTypeInfo(custom);
    AddContour(*slice.GetBorderUpdate(), {{0, 0}, {2, 0}, {2, 2}});
    // The custom type sits on the area contour alone, which this query does not count; the border
    // contour still has its default type.
    bool const areaOnly = M2DSliceUtilities::HasQRX3DynamicTypeInfo(slice);
    EXPECT_FALSE(areaOnly);
    slice.GetBorderUpdate()->GetFirstContour()->SetTypeInfo(custom);
    EXPECT_EQ(M2DSliceUtilities::HasQRX3DynamicTypeInfo(slice), custom.HasQRX3DynamicInfo());
}

TEST(SliceTypeEditing, RetypesABorderOnDiskWithoutLoadingIt)
{
    M2DSliceStack stack(e2DSliceStackCachingMultipleTempFiles);
    auto* strategy = static_cast<M2DSliceStackCachingStrategyMultipleTempFiles*>(stack.GetCachingStrategy());
    (void)strategy;
    // Twelve slices are enough for the multi-file caching to have moved slice 0's border out of
    // memory, which the assertion below requires. The contours differ by i, so slice 0's points
    // cannot be confused with a neighbour's.
    for (int i = 0; i < 12; ++i)
        AddContour(*stack.AddSlicePosition(i)->GetBorderUpdate(), {{i, 0}, {i + 1, 0}, {i + 1, 1}});
    M2DSliceStackSlice* first = stack.GetStackSlice(0);
    ASSERT_FALSE(first->GetBorderComponent().IsDataValid());
    M2DSliceUtilities::SetType(*static_cast<M2DSlice*>(first), M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatchingUp));
    // Has to be asked before GetBorder below, because reading the contours brings them into memory
    // and would hide an earlier load.
    EXPECT_FALSE(first->GetBorderComponent().IsDataValid());
    EXPECT_EQ(first->GetBorder().GetFirstContour()->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeHatchingUp);
    EXPECT_EQ(PointsOf(*first->GetBorder().GetFirstContour()), (Points{{0, 0}, {1, 0}, {1, 1}}));
}

// A slice whose layers wait on disk is asked for dynamic types and has a type merged into its border and
// vectors without loading them; the layers read back carry the merged type, and a custom type on the point
// layer counts as dynamic, also on disk.
TEST(SliceTypeEditing, QueriesAndMergesOfLayersOnDiskLeaveThemThere)
{
    M2DSlice slice(0);
    AddContour(*slice.GetBorderUpdate(), {{0, 0}, {2, 0}, {2, 2}});
    slice.GetVectorsUpdate()->AddNewBlock()->push_back(M2DSliceVector(0, 0, 1, 1));
    slice.GetPointsUpdate()->AddNewBlock()->push_back({3, 4});
    boost::shared_ptr<M2DSliceTempFile> file(new M2DSliceTempFile());
    // Writes the three layers to the one shared file and stops at the first failure. Called again
    // later, it also writes out what was changed or loaded in between.
    auto allOut = [&] {
        return slice.GetBorderComponent().ValidateDiskState(file) &&
               slice.GetVectorsComponent().ValidateDiskState(file) &&
               slice.GetPointsComponent().ValidateDiskState(file);
    };
    auto noneLoaded = [&] {
        return !slice.GetBorderComponent().IsDataValid() && !slice.GetVectorsComponent().IsDataValid() &&
               !slice.GetPointsComponent().IsDataValid();
    };
    ASSERT_TRUE(allOut());
    EXPECT_FALSE(M2DSliceUtilities::HasQRX3DynamicTypeInfo(slice));
    // Asking for dynamic types has to work from what is known about the layers on disk, without
    // loading any of the three.
    EXPECT_TRUE(noneLoaded());

    M2DSliceVectorTypeInfo model(e2DSliceVectorTypeHatching);
    model.SetIndex(e2DSliceVectorTypeIndexModel, 5);
    M2DSliceUtilities::MergeTypeInfo(slice, model, true, true);
    // Only border and vectors are required to stay out here; the point layer may be loaded by the
    // merge, and only its resulting type is checked.
    EXPECT_FALSE(slice.GetBorderComponent().IsDataValid());
    EXPECT_FALSE(slice.GetVectorsComponent().IsDataValid());
    // The braced list copies the three infos, so the loop does not hold references into the
    // layers. Reading them loads the layers, which is why the IsDataValid checks stand before it.
    for (M2DSliceVectorTypeInfo const& info : {slice.GetBorder().GetFirstContour()->GetTypeInfo(),
                                               slice.GetVectors().GetFirstBlock()->GetTypeInfo(),
                                               slice.GetPoints().GetFirstBlock()->GetTypeInfo()})
    {
        EXPECT_EQ(info.GetTypeID(), e2DSliceVectorTypeHatching);
        EXPECT_EQ(info.GetIndex(e2DSliceVectorTypeIndexModel), 5);
    }
    EXPECT_EQ(PointsOf(*slice.GetBorder().GetFirstContour()), (Points{{0, 0}, {2, 0}, {2, 2}}));

    M2DSliceVectorTypeInfo custom;
    custom.SetType("MyOwnKindOfPath");
    ASSERT_TRUE(custom.HasQRX3DynamicInfo());
    // Changing the point block makes the earlier file record outdated, so the layers are written
    // again below before the same question is put to the disk form.
    slice.GetPointsUpdate()->GetFirstBlock()->SetTypeInfo(custom);
    EXPECT_TRUE(M2DSliceUtilities::HasQRX3DynamicTypeInfo(slice));
    ASSERT_TRUE(allOut());
    EXPECT_TRUE(M2DSliceUtilities::HasQRX3DynamicTypeInfo(slice));
    EXPECT_TRUE(noneLoaded());
}

// The stack forms reach every slice; the block layers' common type; a backup that merges its type into the
// defaults for its scope.
TEST(SliceTypeEditing, StackFormsBlockLayerTypesAndAMergingBackup)
{
    M2DSliceStack stack;
    for (int i = 0; i < 3; ++i)
    {
        M2DSlice* slice = stack.AddSlicePosition(i);
        AddContour(*slice->GetBorderUpdate(), {{i, 0}, {i + 1, 0}, {i + 1, 1}});
        slice->GetPointsUpdate()->AddNewBlock()->push_back({i, i});
    }
    M2DSliceUtilities::SetType(stack, M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorderUp));
    // General as the merged type leaves the BorderUp set before in place, so just the support flag
    // is added.
    M2DSliceVectorTypeInfo support(e2DSliceVectorTypeGeneral);
    support.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    M2DSliceUtilities::MergeTypeInfo(stack, support, true, true);
    M2DSliceVectorTypeInfo wanted(e2DSliceVectorTypeBorderUp);
    wanted.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    M2DSliceVectorTypeInfo out;
    for (unsigned long i = 0; i < stack.GetSize(); ++i)
    {
        EXPECT_TRUE(M2DSliceUtilities::GetType(stack.GetSlice(i)->GetBorder(), out)) << i;
        EXPECT_TRUE(out == wanted) << i;
        EXPECT_TRUE(M2DSliceUtilities::GetType(stack.GetSlice(i)->GetPoints(), out)) << i;
        EXPECT_TRUE(out == wanted) << i;
    }
    EXPECT_FALSE(M2DSliceUtilities::HasQRX3DynamicTypeInfo(stack));
    M2DSliceVectorTypeInfo custom;
    custom.SetType("MyOwnKindOfPath");
    // Only the point layer of the last slice has the custom type, so the stack query must look
    // past the first two slices to find it.
    stack.GetSlice(2)->GetPointsUpdate()->GetFirstBlock()->SetTypeInfo(custom);
    EXPECT_TRUE(M2DSliceUtilities::HasQRX3DynamicTypeInfo(stack));

    M2DSliceVectorLayer vectors;
    EXPECT_FALSE(M2DSliceUtilities::GetType(vectors, out));
    vectors.AddNewBlock()->GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
    vectors.AddNewBlock()->GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
    EXPECT_TRUE(M2DSliceUtilities::GetType(vectors, out));
    EXPECT_EQ(out.GetTypeID(), e2DSliceVectorTypeHatching);
    // The type ids are still equal; a difference in one index is enough to break the common type.
    vectors.GetFirstBlock()->next->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexModel, 1);
    EXPECT_FALSE(M2DSliceUtilities::GetType(vectors, out));
    EXPECT_TRUE(out == M2DSliceVectorTypeInfo());

    M2DSlice slice;
    M2DSliceVectorTypeInfo hatch(e2DSliceVectorTypeHatching);
    slice.GetVectorsUpdate()->SetDefaultTypeInfo(hatch);
    M2DSliceVectorTypeInfo head(e2DSliceVectorTypeGeneral);
    head.SetIndex(e2DSliceVectorTypeIndexPrintHead, 2);
    {
        // The last argument chooses merging into the defaults over replacing them. In the next
        // test it is false and Hatching is simply set.
        M2DSliceTempDefaultTypeBackup backup(slice, head, true);
        M2DSliceVectorTypeInfo const& during = slice.GetVectors().GetDefaultTypeInfo();
        EXPECT_EQ(during.GetTypeID(), e2DSliceVectorTypeHatching); // "General" does not replace the type
        EXPECT_EQ(during.GetIndex(e2DSliceVectorTypeIndexPrintHead), 2);
        // Unlike the merge from another slice's defaults, the backup also reaches the areas'
        // default.
        EXPECT_EQ(slice.GetAreas().GetDefaultTypeInfo().GetIndex(e2DSliceVectorTypeIndexPrintHead), 2);
    }
    // The end of the scope has put back the earlier defaults; the areas' default had not been set
    // and returns to a plain info.
    EXPECT_TRUE(slice.GetVectors().GetDefaultTypeInfo() == hatch);
    EXPECT_TRUE(slice.GetAreas().GetDefaultTypeInfo() == M2DSliceVectorTypeInfo());
}

TEST(SliceTypeEditing, DefaultTypeBackupRestoresAllFourDefaults)
{
    M2DSlice slice;
    M2DSliceVectorTypeInfo areasDefault(e2DSliceVectorTypeBorderDown);
    slice.GetAreasUpdate()->SetDefaultTypeInfo(areasDefault);
    M2DSliceContour* during = nullptr;
    {
        M2DSliceTempDefaultTypeBackup backup(slice, M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), false);
        // A new contour takes the layer's default at the moment it is added.
        during = AddContour(*slice.GetBorderUpdate(), {{0, 0}, {1, 0}, {1, 1}});
        EXPECT_EQ(during->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeHatching);
        EXPECT_EQ(slice.GetAreas().GetDefaultTypeInfo().GetTypeID(), e2DSliceVectorTypeHatching);
    }
    EXPECT_EQ(slice.GetBorder().GetDefaultTypeInfo().GetTypeID(), e2DSliceVectorTypeGeneral);
    EXPECT_EQ(slice.GetAreas().GetDefaultTypeInfo().GetTypeID(), e2DSliceVectorTypeBorderDown);
    // Restoring the default does not touch the contour made meanwhile, which keeps Hatching.
    EXPECT_EQ(during->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeHatching);

    // Merging defaults from a source leaves the areas default alone.
    M2DSlice source;
    M2DSliceUtilities::SetDefaultTypeInfo(source, M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatchingDown));
    M2DSliceUtilities::MergeDefaultTypeInfo(slice, source, true, true);
    EXPECT_EQ(slice.GetVectors().GetDefaultTypeInfo().GetTypeID(), e2DSliceVectorTypeHatchingDown);
    EXPECT_EQ(slice.GetAreas().GetDefaultTypeInfo().GetTypeID(), e2DSliceVectorTypeBorderDown);
    // Copying, unlike merging, includes the areas' default, so BorderDown gives way to
    // HatchingDown.
    M2DSliceUtilities::CopyDefaultTypeInfo(slice, source);
    EXPECT_EQ(slice.GetAreas().GetDefaultTypeInfo().GetTypeID(), e2DSliceVectorTypeHatchingDown);
}

// ---- whole-slice transforms ----

TEST(SliceWholeTransform, TranslateAndExtremes)
{
    M2DSlice slice;
    std::int64_t e[4];
    AddContour(*slice.GetAreasUpdate(), {{100, 100}, {200, 100}, {200, 200}});
    // The array is filled as minimum x, minimum y, maximum x, maximum y. Only an area contour
    // exists so far and it is not counted, so the start values come back.
    M2DSliceUtilities::GetExtremes(slice, e[0], e[1], e[2], e[3]);
    EXPECT_EQ(e[0], 2147483647);
    EXPECT_EQ(e[1], 2147483647);
    EXPECT_EQ(e[2], -2147483648LL);
    EXPECT_EQ(e[3], -2147483648LL);

    AddContour(*slice.GetBorderUpdate(), {{0, 0}, {10, 0}, {10, 10}});
    slice.GetVectorsUpdate()->AddNewBlock()->push_back(M2DSliceVector(-5, 2, 3, 4));
    {
        auto points = slice.GetPointsUpdate();
        M2DSlicePointBlock* b = points->AddNewBlock();
        b->resize(1, M2DSlicePoint());
        (*b)[0].x = 3000000000LL; // beyond 32 bits: still counted
        (*b)[0].y = 1;
    }
    // Shifts border, vectors and points but leaves the area contours where they are. The vector
    // (-5, 2)-(3, 4) becomes (-2, 6)-(6, 8), both ends moved.
    M2DSliceUtilities::Translate(slice, 3, 4);
    EXPECT_EQ(PointsOf(*slice.GetBorder().GetFirstContour()), (Points{{3, 4}, {13, 4}, {13, 14}}));
    EXPECT_EQ(slice.GetVectors().GetFirstBlock()->front(), M2DSliceVector(-2, 6, 6, 8));
    EXPECT_EQ(PointsOf(*slice.GetAreas().GetFirstContour()), (Points{{100, 100}, {200, 100}, {200, 200}}));
    M2DSliceXYArea area;
    M2DSliceUtilities::GetExtremes(slice, area);
    // Each bound comes from a particular layer: -2 from the vector, 4 and 14 from the border,
    // 3000000003 from the point.
    EXPECT_EQ(area.minX, -2);
    EXPECT_EQ(area.minY, 4);
    EXPECT_EQ(area.maxX, 3000000003LL);
    EXPECT_EQ(area.maxY, 14);
}

TEST(SliceWholeTransform, TransformsAStackWhoseLayersAreOnDisk)
{
    M2DSliceStack stack(e2DSliceStackCachingMultipleTempFiles);
    for (int i = 0; i < 12; ++i)
        AddContour(*stack.AddSlicePosition(i)->GetBorderUpdate(), {{10, 20}, {31, 20}, {31, 41}});
    // Makes sure that the transform starts with slice 0 on disk; otherwise the test might only
    // cover layers in memory.
    ASSERT_FALSE(stack.GetStackSlice(0)->GetBorderComponent().IsDataValid());
    M2DSliceUtilities::TransformationMatrix scale;
    // The half units are cut off towards zero: (10, 20) becomes (10.5, 19.5) and then (10, 19),
    // while (31, 41) ends at (31, 40).
    scale.MakeTranslation(0.5, -0.5);
    M2DSliceUtilities::Transform(stack, scale, M2DSliceUtilities::TransformOptions());
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
        EXPECT_EQ(PointsOf(*stack.GetSlice(i)->GetBorder().GetFirstContour()), (Points{{10, 19}, {31, 19}, {31, 40}}))
            << i;
}

namespace
{
// Bends straight lines: y grows with x squared.
class BendWhole : public M2DSliceUtilities::iTransformation
{
protected:
    M2DSliceUtilities::iTransformation* _Clone() const override { return new BendWhole(*this); }
    // With this formula x = 1000 rises by 1000 and x = -2000 by 4000, which are the amounts behind
    // the expected points below.
    void _Transform(double& x, double& y) const override { y += x * x / 1000.0; }
};
} // namespace

// With subdivision every layer of the slice, its area contours too, follows a bending transformation with
// new points; without it each layer only moves its own points. The extremes under a transformation are
// those of the moved border, vectors and points, without the area contours.
TEST(SliceWholeTransform, SubdivisionReachesEveryLayerAndExtremesFollowTheTransformation)
{
    auto make = [] {
        M2DSlice slice(0);
        // The edge along y = 0 bends and gets new points, while the vertical one at x = 1000 is
        // only shifted and stays straight.
        AddContour(*slice.GetBorderUpdate(), {{0, 0}, {1000, 0}, {1000, -5000}});
        AddContour(*slice.GetAreasUpdate(), {{0, 0}, {1000, 0}, {1000, -5000}});
        slice.GetVectorsUpdate()->AddNewBlock()->push_back(M2DSliceVector(0, 0, 1000, 0));
        auto points = slice.GetPointsUpdate();
        M2DSlicePointBlock* b = points->AddNewBlock();
        b->resize(1, M2DSlicePoint());
        (*b)[0].x = -2000;
        (*b)[0].y = 0;
        return slice;
    };
    BendWhole const bend;
    M2DSlice plain = make(), refined = make();
    M2DSliceUtilities::Transform(plain, bend, M2DSliceUtilities::TransformOptions());
    M2DSliceUtilities::Transform(refined, bend, M2DSliceUtilities::TransformOptions{true, 10});
    EXPECT_EQ(PointsOf(*plain.GetBorder().GetFirstContour()), (Points{{0, 0}, {1000, 1000}, {1000, -4000}}));
    EXPECT_EQ(PointsOf(*plain.GetAreas().GetFirstContour()), (Points{{0, 0}, {1000, 1000}, {1000, -4000}}));
    EXPECT_EQ(plain.GetVectors().GetNumVectorsTotal(), 1u);
    for (M2DSliceContourLayer const* layer : {&refined.GetBorder(), &refined.GetAreas()})
    {
        Points const p = PointsOf(*layer->GetFirstContour());
        EXPECT_GT(p.size(), 3u);
        EXPECT_EQ(p.front(), (std::pair<std::int64_t, std::int64_t>{0, 0}));
        // The mapped corner must still be among the points, so subdivision adds to the given
        // vertices and does not replace them.
        EXPECT_NE(std::find(p.begin(), p.end(), std::pair<std::int64_t, std::int64_t>{1000, 1000}), p.end());
    }
    EXPECT_GT(refined.GetVectors().GetNumVectorsTotal(), 1u);
    M2DSlice finest = make(); // the smallest tolerance subdivides as well
    M2DSliceUtilities::Transform(finest, bend, M2DSliceUtilities::TransformOptions{true, 1});
    EXPECT_GT(finest.GetVectors().GetNumVectorsTotal(), 1u);
    // A lone point has no edge to subdivide and is only moved: 2000 squared over 1000 gives y =
    // 4000.
    M2DSlicePointBlock const& point = *refined.GetPoints().GetFirstBlock();
    EXPECT_EQ(point[0].x, -2000);
    EXPECT_EQ(point[0].y, 4000);

    M2DSlice original = make();
    // A large area contour that would dominate the extremes if areas were counted.
    AddContour(*original.GetAreasUpdate(), {{-90000, -90000}, {90000, -90000}, {90000, 90000}});
    std::int64_t e[4];
    M2DSliceUtilities::GetExtremes(original, e[0], e[1], e[2], e[3], bend);
    // The lone point gives minimum x -2000 and maximum y 4000; the border gives minimum y -5000 +
    // 1000 = -4000 and maximum x 1000.
    EXPECT_EQ((std::vector<std::int64_t>(e, e + 4)), (std::vector<std::int64_t>{-2000, -4000, 1000, 4000}));
}
