/*
 * Decides the scan order of vector and point blocks and which vector blocks may be merged. A block
 * is reduced to a Key, and Compare goes through the criteria until one differs; a negative result
 * puts the first block earlier. The configured order sets how category and model rank against each
 * other, while the later criteria are fixed. Merging ignores that order and compares part identity
 * and vector type.
 */
#include "am/buildprocessing/cl/MCLScanOrder.h"

#include "am/buildprocessing/cl/MCLVectorTypes.h"

namespace M2DSliceUtilities
{

namespace
{
int Order(std::int64_t a, std::int64_t b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// 0 outer contours, 1 hatches, 2 support, 3 point blocks, 4 inner contours.
int Category(M2DSliceVectorTypeInfo const& info, bool points)
{
    if (points)
        return 3;
    // The support flag is tested before the type range, so a hatch that belongs to support counts
    // as support.
    if (info.GetFlag(e2DSliceVectorTypeFlagIsSupport))
        return 2;
    if (info.GetTypeID() > e2DSliceVectorTypeBorderAdditionalOutside && info.GetTypeID() <= e2DSliceVectorTypeHatchingUpBorder)
        return 1;
    if (info.GetFlag(e2DSliceVectorTypeFlagIsInnerContour))
        return 4;
    return 0;
}
} // namespace

std::int64_t VectorBlockCompareConceptLaser::_CompareVectorTypes(std::int32_t type)
{
    // A lower rank is scanned earlier: type 5 with rank 2 comes before type 4 with rank 4. A type
    // outside 0 to 11 gets 3, the same rank as types 0 to 3.
    static std::int64_t const kRanks[12] = {3, 3, 3, 3, 4, 2, 5, 5, 5, 0, 0, 0};
    return type >= 0 && type < 12 ? kRanks[type] : 3;
}

VectorBlockCompareConceptLaser::Key VectorBlockCompareConceptLaser::MakeKey(M2DSliceVectorTypeInfo const& info,
                                                                           bool points)
{
    Key key;
    key.category = Category(info, points);
    key.model = info.GetIndex(e2DSliceVectorTypeIndexModel);
    key.type = info.GetTypeID();
    key.rank = _CompareVectorTypes(key.type);
    key.border = info.GetIndex(e2DSliceVectorTypeIndexBorder);
    key.core = info.GetIndex(e2DSliceVectorTypeIndexCore2D);
    key.pattern = info.GetIndex(e2DSliceVectorTypeIndexPattern);
    key.priority = info.GetIndex(e2DSliceVectorTypeIndexScanPriority);
    return key;
}

VectorBlockCompareConceptLaser::Key VectorBlockCompareConceptLaser::MakeKey(M2DSliceConstDataItem const& item)
{
    static M2DSliceVectorTypeInfo const kNone;
    M2DSliceVectorTypeInfo const* info = item.GetVectorTypeInfo();
    return MakeKey(info != nullptr ? *info : kNone, item.GetPointBlock() != nullptr);
}

int VectorBlockCompareConceptLaser::_CompareBorderIndex(Key const& a, Key const& b)
{
    // The operands are swapped for a descending order: borders 2 and 1 give Order(1, 2) = -1, so 2
    // goes first. Additional outside borders run upwards instead.
    if (a.type == e2DSliceVectorTypeBorderAdditional)
        return Order(b.border, a.border);
    if (a.type == e2DSliceVectorTypeBorderAdditionalOutside)
        return Order(a.border, b.border);
    return 0;
}

int VectorBlockCompareConceptLaser::_CompareArea(Key const& a, Key const& b)
{
    // The higher core index goes first, then pattern and priority ascend; the first difference
    // decides.
    if (int const c = Order(b.core, a.core))
        return c;
    if (int const c = Order(a.pattern, b.pattern))
        return c;
    return Order(a.priority, b.priority);
}

int VectorBlockCompareConceptLaser::_CompareBorderIndex(M2DSliceVectorTypeInfo const& a, M2DSliceVectorTypeInfo const& b) const
{
    return _CompareBorderIndex(MakeKey(a, false), MakeKey(b, false));
}

int VectorBlockCompareConceptLaser::_CompareArea(M2DSliceVectorTypeInfo const& a, M2DSliceVectorTypeInfo const& b) const
{
    return _CompareArea(MakeKey(a, false), MakeKey(b, false));
}

int VectorBlockCompareConceptLaser::Compare(Key const& a, Key const& b) const
{
    // Entry 0 selects the mode, and entries 1 to 5 hold the priorities of categories 0 to 4. The
    // comparator reaches them through a pointer, so the parameters must outlive it.
    std::int32_t const* order = m_order->m_sorting.m_order;
    // A higher priority is scanned first.
    int const byCategory = Order(order[1 + b.category], order[1 + a.category]);
    int const byModel = Order(a.model, b.model);
    // Mode 1 compares category before model, mode 0 the other way round; with another value
    // neither is compared. With priority 5 for hatches and 2 for support, a hatch against a
    // support gives Order(2, 5) = -1 and is scanned first.
    if (order[0] == 1)
    {
        if (byCategory != 0)
            return byCategory;
        if (byModel != 0)
            return byModel;
    }
    else if (order[0] == 0)
    {
        if (byModel != 0)
            return byModel;
        if (byCategory != 0)
            return byCategory;
    }
    if (int const c = Order(a.rank, b.rank))
        return c;
    if (int const c = _CompareBorderIndex(a, b))
        return c;
    return _CompareArea(a, b);
}

int VectorBlockCompareConceptLaser::_Compare(M2DSliceVectorTypeInfo const& a, bool aPoints, M2DSliceVectorTypeInfo const& b,
                                             bool bPoints) const
{
    return Compare(MakeKey(a, aPoints), MakeKey(b, bPoints));
}

int VectorBlockCompareConceptLaser::Compare(M2DSliceVectorBlock const* a, M2DSliceVectorBlock const* b) const
{
    return _Compare(a->GetTypeInfo(), false, b->GetTypeInfo(), false);
}

int VectorBlockCompareConceptLaser::Compare(M2DSliceConstDataItem const& a, M2DSliceConstDataItem const& b) const
{
    return Compare(MakeKey(a), MakeKey(b));
}

M2DSliceVectorTypeInfo VectorBlockMergeCL::_GetFilteredTypeInfo(M2DSliceVectorTypeInfo const& info) const
{
    // Custom types share one type id, so a custom type is carried into the key by its name
    // instead.
    M2DSliceVectorTypeInfo key = ReduceToPartIdentity(info);
    if (info.GetTypeID() == e2DSliceVectorTypeCustom)
        key.SetType(info.GetTypeName().c_str());
    else
        key.SetType(static_cast<e2DSliceVectorType>(info.GetTypeID()));
    return key;
}

bool VectorBlockMergeCL::AllowedToMerge(M2DSliceVectorBlock const& kept, M2DSliceVectorBlock const& next) const
{
    return _GetFilteredTypeInfo(next.GetTypeInfo()) == _GetFilteredTypeInfo(kept.GetTypeInfo());
}

} // namespace M2DSliceUtilities
