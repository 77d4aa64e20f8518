/*
 * Lists the contents of one slice as a flat sequence of items: border contours first, then vector
 * blocks, then point blocks. Each layer's access hook runs before its elements are walked.
 */
#include "slices/slicedata/ISource2DSlices.h"

void ISource2DSlices::_OnGetSliceItems(M2DSliceConstDataItems& items, unsigned long i) const
{
    boost::shared_ptr<M2DSlice const> slice = _OnGetSlice(i);
    items.Clear();
    slice->_OnAccessBorder();
    for (M2DSliceContour const* c = slice->GetBorderComponent().GetData().GetFirstContour(); c != nullptr;
         c = c->GetNextContour())
    {
        M2DSliceConstDataItem item;
        item.SetContour(c);
        items.m_items.push_back(item);
    }
    slice->_OnAccessVectors();
    for (M2DSliceVectorBlock const* b = slice->GetVectorsComponent().GetData().GetFirstBlock(); b != nullptr; b = b->next)
    {
        M2DSliceConstDataItem item;
        item.SetVectorBlock(b);
        items.m_items.push_back(item);
    }
    slice->_OnAccessPoints();
    for (M2DSlicePointBlock const* b = slice->GetPointsComponent().GetData().GetFirstBlock(); b != nullptr; b = b->next)
    {
        M2DSliceConstDataItem item;
        item.SetPointBlock(b);
        items.m_items.push_back(item);
    }
    // The items are set from raw pointers into this slice, so the slice is stored alongside them.
    items.m_slices.push_back(slice);
}
