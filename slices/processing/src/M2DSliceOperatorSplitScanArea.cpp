/*
 * Divides the vectors and points of one slice between a lower and an upper slice along a line of
 * constant x or y. Each input block gets a partner block in both outputs, with the same type but
 * its own scan area number, and partners that receive nothing are removed again. Vectors that
 * cross the line are cut in two, points go to one side. The outputs are added to, not cleared.
 */
#include "slices/processing/M2DSliceOperatorSplitScanArea.h"

#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <cmath>

namespace
{
// The other coordinate of the point where (a, p) -> (b, q) meets the coordinate e.
std::int64_t Crossing(std::int64_t a, std::int64_t b, std::int64_t p, std::int64_t q, std::int64_t e)
{
    // The caller gets here only with a and b strictly on opposite sides of e, so the divisor is
    // not zero and t lies between 0 and 1. Truncation pulls the result towards p: a = 0, b = 10, p
    // = 0, q = 5, e = 3 gives 1.5 and returns 1.
    double const t = (static_cast<double>(e) - static_cast<double>(a)) / (static_cast<double>(b) - static_cast<double>(a));
    return p + static_cast<std::int64_t>(std::trunc(static_cast<double>(q - p) * t));
}

template <class Update, class Block> Block* NewBlock(Update& update, M2DSliceVectorTypeInfo const& type, std::int16_t number)
{
    Block* b = update->AddNewBlock();
    b->SetTypeInfo(type);
    // The number must follow SetTypeInfo, which would otherwise overwrite it with the source's.
    b->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexScanArea, number);
    return b;
}

template <class Update, class Block> void DropIfEmpty(Update& update, Block* b)
{
    if (b->size() != 0)
        return;
    // Unlinking comes first so that the layer holds no pointer to the deleted block.
    update->UnlinkBlock(b);
    delete b;
}
} // namespace

bool M2DSliceOperatorSplitScanArea::Operate()
{
    if (m_input == nullptr || m_lower == nullptr || m_upper == nullptr)
        return false;
    M2DSliceUtilities::CopyDefaultTypeInfo(*m_lower, *m_input);
    M2DSliceUtilities::CopyDefaultTypeInfo(*m_upper, *m_input);
    std::int64_t const e = splitCoordinate;
    bool const alongX = splitAlongX;

    M2DSliceVectorLayer const& vectors = m_input->GetVectors();
    for (M2DSliceVectorBlock const* in = vectors.GetFirstBlock(); in != nullptr; in = in->next)
    {
        auto lowerUpdate = m_lower->GetVectorsUpdate();
        auto upperUpdate = m_upper->GetVectorsUpdate();
        M2DSliceVectorBlock* lo = NewBlock<decltype(lowerUpdate), M2DSliceVectorBlock>(lowerUpdate, in->GetTypeInfo(), lowerScanArea);
        M2DSliceVectorBlock* up = NewBlock<decltype(upperUpdate), M2DSliceVectorBlock>(upperUpdate, in->GetTypeInfo(), upperScanArea);
        for (M2DSliceVector const& v : *in)
        {
            std::int64_t const a = alongX ? v.x1 : v.y1, b = alongX ? v.x2 : v.y2;
            // This test comes first, so a vector lying on the line goes to the lower side alone.
            // One that merely starts or ends on the line goes whole to the side of its other end.
            if (a <= e && b <= e)
            {
                lo->push_back(v);
                continue;
            }
            if (a >= e && b >= e)
            {
                up->push_back(v);
                continue;
            }
            std::int64_t const p = alongX ? v.y1 : v.x1, q = alongX ? v.y2 : v.x2;
            std::int64_t const o = Crossing(a, b, p, q, e);
            std::int64_t const cx = alongX ? e : o, cy = alongX ? o : e;
            M2DSliceVector const first(v.x1, v.y1, cx, cy), second(cx, cy, v.x2, v.y2);
            // Both parts share the cut point and keep the direction of travel. Cut along x at 3,
            // (0,0)-(10,5) leaves (0,0)-(3,1) below and (3,1)-(10,5) above.
            lo->push_back(a < b ? first : second);
            up->push_back(a < b ? second : first);
        }
        DropIfEmpty(lowerUpdate, lo);
        DropIfEmpty(upperUpdate, up);
    }

    M2DSlicePointLayer const& points = m_input->GetPoints();
    for (M2DSlicePointBlock const* in = points.GetFirstBlock(); in != nullptr; in = in->next)
    {
        auto lowerUpdate = m_lower->GetPointsUpdate();
        auto upperUpdate = m_upper->GetPointsUpdate();
        M2DSlicePointBlock* lo = NewBlock<decltype(lowerUpdate), M2DSlicePointBlock>(lowerUpdate, in->GetTypeInfo(), lowerScanArea);
        M2DSlicePointBlock* up = NewBlock<decltype(upperUpdate), M2DSlicePointBlock>(upperUpdate, in->GetTypeInfo(), upperScanArea);
        for (unsigned long i = 0; i < in->size(); ++i)
        {
            M2DSlicePoint const& p = (*in)[i];
            ((alongX ? p.x : p.y) <= e ? lo : up)->Append(p);
        }
        DropIfEmpty(lowerUpdate, lo);
        DropIfEmpty(upperUpdate, up);
    }
    return true;
}
