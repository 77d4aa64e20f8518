/*
 * Describes kinds of slice vectors in two matching halves: constructors that stamp a type, index
 * or flag into a type info, and filters whose Matches tests those same fields. Skin and core are
 * told apart by the 2D core index, 0 for skin and 1 for core, so constructors and filters must
 * keep using the same numbers. In the filters that check for it, an m_index of -1 accepts any
 * index.
 */
#include "am/buildprocessing/cl/MCLVectorTypes.h"

namespace M2DSliceUtilities
{

M2DSliceVectorTypeInfoBeamCompensatedBorder::M2DSliceVectorTypeInfoBeamCompensatedBorder()
{
    SetType(e2DSliceVectorTypeBorder);
}

M2DSliceVectorTypeInfoIncrementalOffsetInside::M2DSliceVectorTypeInfoIncrementalOffsetInside(short n)
{
    SetType(e2DSliceVectorTypeBorderAdditional);
    SetIndex(e2DSliceVectorTypeIndexBorder, n);
}

M2DSliceVectorTypeInfoIncrementalOffsetOutside::M2DSliceVectorTypeInfoIncrementalOffsetOutside(short n)
{
    SetType(e2DSliceVectorTypeBorderAdditionalOutside);
    SetIndex(e2DSliceVectorTypeIndexBorder, n);
}

M2DSliceVectorTypeInfoQuadrant::M2DSliceVectorTypeInfoQuadrant(short n)
{
    SetIndex(e2DSliceVectorTypeIndexScanArea, n);
}

M2DSliceVectorTypeInfoQuadrantSkin::M2DSliceVectorTypeInfoQuadrantSkin(short n)
{
    SetIndex(e2DSliceVectorTypeIndexScanArea, n);
    SetIndex(e2DSliceVectorTypeIndexCore2D, 0);
}

M2DSliceVectorTypeInfoQuadrantCore::M2DSliceVectorTypeInfoQuadrantCore(short n)
{
    SetIndex(e2DSliceVectorTypeIndexScanArea, n);
    SetIndex(e2DSliceVectorTypeIndexCore2D, 1);
}

M2DSliceVectorTypeInfoSupport::M2DSliceVectorTypeInfoSupport()
{
    SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
}

bool VectorTypeFilterBeamCompensatedBorder::Matches(M2DSliceVectorTypeInfo const& info) const
{
    // The type alone is not enough: a border that carries a 2D core index, such as 0 for skin, is
    // rejected here.
    return info.GetTypeID() == e2DSliceVectorTypeBorder && info.GetIndex(e2DSliceVectorTypeIndexCore2D) == -1;
}

bool VectorTypeFilterIncrementalOffsetInside::Matches(M2DSliceVectorTypeInfo const& info) const
{
    // With m_index 2 only the additional border numbered 2 matches; with -1 the type alone
    // decides.
    return info.GetTypeID() == e2DSliceVectorTypeBorderAdditional &&
           (m_index == -1 || info.GetIndex(e2DSliceVectorTypeIndexBorder) == m_index);
}

bool VectorTypeFilterIncrementalOffsetOutside::Matches(M2DSliceVectorTypeInfo const& info) const
{
    return info.GetTypeID() == e2DSliceVectorTypeBorderAdditionalOutside &&
           (m_index == -1 || info.GetIndex(e2DSliceVectorTypeIndexBorder) == m_index);
}

bool VectorTypeFilterQuadrant::Matches(M2DSliceVectorTypeInfo const& info) const
{
    // There is no wildcard here, unlike in the skin and core filters: -1 matches only vectors
    // whose scan area index is itself -1.
    return info.GetIndex(e2DSliceVectorTypeIndexScanArea) == m_index;
}

bool VectorTypeFilterQuadrantSkin::Matches(M2DSliceVectorTypeInfo const& info) const
{
    return (m_index == -1 || info.GetIndex(e2DSliceVectorTypeIndexScanArea) == m_index) &&
           info.GetIndex(e2DSliceVectorTypeIndexCore2D) == 0;
}

bool VectorTypeFilterQuadrantCore::Matches(M2DSliceVectorTypeInfo const& info) const
{
    return (m_index == -1 || info.GetIndex(e2DSliceVectorTypeIndexScanArea) == m_index) &&
           info.GetIndex(e2DSliceVectorTypeIndexCore2D) == 1;
}

bool VectorTypeFilterSupport::Matches(M2DSliceVectorTypeInfo const& info) const
{
    return info.GetFlag(e2DSliceVectorTypeFlagIsSupport);
}

// Starts from a default type info and copies two indices, so type, flags and scan area drop out.
// Two vectors of model 4 and the same assembly item, one in scan area 1 and one in area 7, give
// the same key.
M2DSliceVectorTypeInfo ReduceToPartIdentity(M2DSliceVectorTypeInfo const& info)
{
    M2DSliceVectorTypeInfo key;
    key.SetIndex(e2DSliceVectorTypeIndexModel, info.GetIndex(e2DSliceVectorTypeIndexModel));
    key.SetIndex(e2DSliceVectorTypeIndexAssemblyItem, info.GetIndex(e2DSliceVectorTypeIndexAssemblyItem));
    return key;
}

} // namespace M2DSliceUtilities
