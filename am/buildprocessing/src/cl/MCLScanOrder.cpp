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
    static std::int64_t const kRanks[12] = {3, 3, 3, 3, 4, 2, 5, 5, 5, 0, 0, 0};
    return type >= 0 && type < 12 ? kRanks[type] : 3;
}

int VectorBlockCompareConceptLaser::_CompareBorderIndex(M2DSliceVectorTypeInfo const& a, M2DSliceVectorTypeInfo const& b) const
{
    std::int64_t const ia = a.GetIndex(e2DSliceVectorTypeIndexBorder);
    std::int64_t const ib = b.GetIndex(e2DSliceVectorTypeIndexBorder);
    if (a.GetTypeID() == e2DSliceVectorTypeBorderAdditional)
        return Order(ib, ia);
    if (a.GetTypeID() == e2DSliceVectorTypeBorderAdditionalOutside)
        return Order(ia, ib);
    return 0;
}

int VectorBlockCompareConceptLaser::_CompareArea(M2DSliceVectorTypeInfo const& a, M2DSliceVectorTypeInfo const& b) const
{
    if (int const c = Order(b.GetIndex(e2DSliceVectorTypeIndexCore2D), a.GetIndex(e2DSliceVectorTypeIndexCore2D)))
        return c;
    if (int const c = Order(a.GetIndex(e2DSliceVectorTypeIndexPattern), b.GetIndex(e2DSliceVectorTypeIndexPattern)))
        return c;
    return Order(a.GetIndex(e2DSliceVectorTypeIndexScanPriority), b.GetIndex(e2DSliceVectorTypeIndexScanPriority));
}

int VectorBlockCompareConceptLaser::_Compare(M2DSliceVectorTypeInfo const& a, bool aPoints, M2DSliceVectorTypeInfo const& b,
                                             bool bPoints) const
{
    std::int32_t const* order = m_order->m_sorting.m_order;
    int const ca = Category(a, aPoints);
    int const cb = Category(b, bPoints);
    // A higher priority is scanned first.
    int const byCategory = Order(order[1 + cb], order[1 + ca]);
    int const byModel = Order(a.GetIndex(e2DSliceVectorTypeIndexModel), b.GetIndex(e2DSliceVectorTypeIndexModel));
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
    if (int const c = Order(_CompareVectorTypes(a.GetTypeID()), _CompareVectorTypes(b.GetTypeID())))
        return c;
    if (int const c = _CompareBorderIndex(a, b))
        return c;
    return _CompareArea(a, b);
}

int VectorBlockCompareConceptLaser::Compare(M2DSliceVectorBlock const* a, M2DSliceVectorBlock const* b) const
{
    return _Compare(a->GetTypeInfo(), false, b->GetTypeInfo(), false);
}

int VectorBlockCompareConceptLaser::Compare(M2DSliceConstDataItem const& a, M2DSliceConstDataItem const& b) const
{
    static M2DSliceVectorTypeInfo const kNone;
    M2DSliceVectorTypeInfo const* ia = a.GetVectorTypeInfo();
    M2DSliceVectorTypeInfo const* ib = b.GetVectorTypeInfo();
    return _Compare(ia != nullptr ? *ia : kNone, a.GetPointBlock() != nullptr, ib != nullptr ? *ib : kNone,
                    b.GetPointBlock() != nullptr);
}

M2DSliceVectorTypeInfo VectorBlockMergeCL::_GetFilteredTypeInfo(M2DSliceVectorTypeInfo const& info) const
{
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
