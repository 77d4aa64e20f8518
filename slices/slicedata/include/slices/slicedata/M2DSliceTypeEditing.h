#pragma once

#include "slices/slicedata/M2DSlice.h"

class M2DSliceStack;

// Setting, merging, copying and querying the vector type infos of whole slices, layers and stacks.
// Changes go through the slices' update accessors; a border held on disk is retyped through its records.
namespace M2DSliceUtilities
{
void SetType(M2DSliceContourLayer& layer, M2DSliceVectorTypeInfo const& info);
void SetType(M2DSliceVectorLayer& layer, M2DSliceVectorTypeInfo const& info);
void SetType(M2DSlicePointLayer& layer, M2DSliceVectorTypeInfo const& info);
void SetType(M2DSlice& slice, M2DSliceVectorTypeInfo const& info);
void SetType(M2DSliceStack& stack, M2DSliceVectorTypeInfo const& info);
void SetDefaultTypeInfo(M2DSlice& slice, M2DSliceVectorTypeInfo const& info);
void CopyDefaultTypeInfo(M2DSlice& target, M2DSlice const& source);

void MergeTypeInfo(M2DSliceVectorTypeInfo& info, M2DSliceVectorTypeInfo const& other, bool mergeIndices, bool mergeFlags);
void MergeTypeInfo(M2DSliceContourLayer& layer, M2DSliceVectorTypeInfo const& other, bool mergeIndices, bool mergeFlags);
void MergeTypeInfo(M2DSliceVectorLayer& layer, M2DSliceVectorTypeInfo const& other, bool mergeIndices, bool mergeFlags);
void MergeTypeInfo(M2DSlicePointLayer& layer, M2DSliceVectorTypeInfo const& other, bool mergeIndices, bool mergeFlags);
void MergeTypeInfo(M2DSlice& slice, M2DSliceVectorTypeInfo const& other, bool mergeIndices, bool mergeFlags);
void MergeTypeInfo(M2DSliceStack& stack, M2DSliceVectorTypeInfo const& other, bool mergeIndices, bool mergeFlags);
void MergeDefaultTypeInfo(M2DSlice& slice, M2DSliceVectorTypeInfo const& other, bool mergeIndices, bool mergeFlags);
// Border, vectors and points only; the areas default stays.
void MergeDefaultTypeInfo(M2DSlice& target, M2DSlice const& source, bool mergeIndices, bool mergeFlags);

// The type info every element of the layer shares; false (and a default info) when empty or mixed.
bool GetType(M2DSliceContourLayer const& layer, M2DSliceVectorTypeInfo& out);
bool GetType(M2DSliceVectorLayer const& layer, M2DSliceVectorTypeInfo& out);
bool GetType(M2DSlicePointLayer const& layer, M2DSliceVectorTypeInfo& out);
// Whether an element of the border, vectors or points carries a dynamic type (nothing is loaded from disk).
bool HasQRX3DynamicTypeInfo(M2DSlice const& slice);
bool HasQRX3DynamicTypeInfo(M2DSliceStack const& stack);
} // namespace M2DSliceUtilities

// Gives a slice's four layers a temporary default type info and puts the saved ones back when it ends.
// A failed restore of one layer is logged and the other layers are still restored; it never throws.
class M2DSliceTempDefaultTypeBackup
{
public:
    explicit M2DSliceTempDefaultTypeBackup(M2DSlice& slice);
    M2DSliceTempDefaultTypeBackup(M2DSlice& slice, M2DSliceVectorTypeInfo const& info, bool merge);
    ~M2DSliceTempDefaultTypeBackup();
    M2DSliceTempDefaultTypeBackup(M2DSliceTempDefaultTypeBackup const&) = delete;
    M2DSliceTempDefaultTypeBackup& operator=(M2DSliceTempDefaultTypeBackup const&) = delete;

private:
    M2DSlice& m_slice;
    M2DSliceVectorTypeInfo m_border;
    M2DSliceVectorTypeInfo m_vectors;
    M2DSliceVectorTypeInfo m_points;
    M2DSliceVectorTypeInfo m_areas;
};
