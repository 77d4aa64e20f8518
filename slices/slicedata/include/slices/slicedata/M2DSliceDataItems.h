#pragma once

#include "slices/slicedata/M2DSlice.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

// A reference to one contour, vector block or point block of a slice; owns nothing.
template <class Block, class Contour, class VectorBlock, class PointBlock, class Info> class M2DSliceDataItemT
{
public:
    enum Kind : std::int32_t
    {
        eEmpty = 0,
        eContour = 1,
        eVectorBlock = 2,
        ePointBlock = 3
    };

    void Reset()
    {
        m_item = nullptr;
        m_kind = eEmpty;
    }
    void SetContour(Contour* c) { _Set(c, eContour); }
    void SetVectorBlock(VectorBlock* b) { _Set(b, eVectorBlock); }
    void SetPointBlock(PointBlock* b) { _Set(b, ePointBlock); }
    // The item as that type, or null when empty or of another type.
    Contour* GetContour() const { return dynamic_cast<Contour*>(m_item); }
    VectorBlock* GetVectorBlock() const { return dynamic_cast<VectorBlock*>(m_item); }
    PointBlock* GetPointBlock() const { return dynamic_cast<PointBlock*>(m_item); }
    // The item's type info, or null when empty.
    Info* GetVectorTypeInfo() const
    {
        if (auto* c = GetContour())
            return &c->GetTypeInfo();
        if (auto* v = GetVectorBlock())
            return &v->GetTypeInfo();
        if (auto* p = GetPointBlock())
            return &p->GetTypeInfo();
        return nullptr;
    }
    std::int32_t GetKind() const { return m_kind; }
    Block* GetItem() const { return m_item; }

private:
    void _Set(Block* item, Kind kind)
    {
        m_item = item;
        m_kind = kind;
    }

    Block* m_item = nullptr;
    std::int32_t m_kind = eEmpty;
};

using M2DSliceDataItem = M2DSliceDataItemT<I2DSliceDataBlock, M2DSliceContour, M2DSliceVectorBlock,
                                           M2DSlicePointBlock, M2DSliceVectorTypeInfo>;
using M2DSliceConstDataItem =
    M2DSliceDataItemT<I2DSliceDataBlock const, M2DSliceContour const, M2DSliceVectorBlock const,
                      M2DSlicePointBlock const, M2DSliceVectorTypeInfo const>;

// A list of items that keeps the slices they point into alive.
template <class Item, class Slice> class M2DSliceDataItemsT
{
public:
    std::vector<Item> m_items;                          // the items
    std::vector<boost::shared_ptr<Slice>> m_slices;     // keeps the slices of the items alive

    // Empties the items, then releases the slice references, last first.
    void Clear()
    {
        m_items.clear();
        while (!m_slices.empty())
            m_slices.pop_back();
    }
};

using M2DSliceDataItems = M2DSliceDataItemsT<M2DSliceDataItem, M2DSlice>;
using M2DSliceConstDataItems = M2DSliceDataItemsT<M2DSliceConstDataItem, M2DSlice const>;
