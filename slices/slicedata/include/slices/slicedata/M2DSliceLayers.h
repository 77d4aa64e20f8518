#pragma once

#include "slices/slicedata/M2DSliceBlocks.h"
#include "slices/slicedata/M2DSliceContour.h"

#include "triangles/data/topology/M3dBorderContourBase.h"

#include <cstdint>

// The contours of one slice role, in order; the layer owns them. Contours the layer creates share its
// point pool (made at the first creation, 73 points a block).
class M2DSliceContourLayer : public M3dBorder<std::int64_t, void*, M2DSliceContour>,
                             public M2DSliceDefaultVectorTypeInfoHolder
{
    using Base = M3dBorder<std::int64_t, void*, M2DSliceContour>;

public:
    M2DSliceContourLayer() = default;
    // An empty layer with the default type info and no pool, then a copy of each of other's contours,
    // each on a private pool.
    M2DSliceContourLayer(M2DSliceContourLayer const& other) : Base(other) {}
    M2DSliceContourLayer& operator=(M2DSliceContourLayer const&) = delete;
    ~M2DSliceContourLayer() override { Clear(); }

    // Deletes every contour. When the layer's contours hold every live point of the layer's pool, the
    // pool gives all its blocks back at once instead of point by point.
    void Clear();

    // Appends, for each of other's contours in order, a new contour of this layer assigned from it.
    // Throws std::bad_alloc.
    void Add(M2DSliceContourLayer const& other);
    // move false: as the copying Add. move true: takes other's contours over (no point is copied); other
    // ends empty. Adding a layer to itself does nothing.
    void Add(M2DSliceContourLayer& other, bool move);
    // True when every contour is closed (also for an empty layer).
    bool GetIsClosed() const;
    // Points of all contours together.
    std::uint64_t GetNumPointsTotal() const;
    // The shared pool of the contours this layer creates; empty until the first one.
    M2DSliceContourPointPoolPtr const& GetPointPool() const { return m_pool; }

    // A new contour on the layer's pool with a copy of the default type info, not linked (the caller
    // appends it, for example with AppendContour). Public for the components and readers.
    M2DSliceContour* CreateNewContour() { return _CreateNewContour(); }
    // As CreateNewContour, with a copy of the given type info instead of the default one (as when many
    // contours of known types are read back).
    M2DSliceContour* CreateNewContour(M2DSliceVectorTypeInfo const& info);

protected:
    M2DSliceContour* _CreateNewContour() override;

private:
    M2DSliceContourPointPoolPtr m_pool;
};

// An intrusive ordered list of blocks B (with `next`/`previous` members) that owns them.
template <class B> class M2DSliceBlockList : public M2DSliceDefaultVectorTypeInfoHolder
{
public:
    M2DSliceBlockList() = default;
    M2DSliceBlockList(M2DSliceBlockList const& other) { Add(other); }
    M2DSliceBlockList& operator=(M2DSliceBlockList const& other)
    {
        if (this != &other)
        {
            Clear();
            Add(other);
        }
        return *this;
    }
    ~M2DSliceBlockList() { Clear(); }

    B* GetFirstBlock() const { return m_first; }
    B* GetLastBlock() const { return m_last; }
    std::uint64_t GetNumBlocks() const { return m_count; }

    // A new empty block with a copy of the default type info, not linked.
    B* CreateNewBlock()
    {
        B* b = new B();
        b->SetTypeInfo(GetDefaultTypeInfo());
        return b;
    }
    // Appends a block that belongs to no layer; the layer owns it from then on.
    void AppendBlock(B* b)
    {
        b->next = nullptr;
        b->previous = m_last;
        if (m_last == nullptr)
            m_first = b;
        else
            m_last->next = b;
        m_last = b;
        ++m_count;
    }
    // Links a block that belongs to no layer right after `after` (a block of this layer; null: at the
    // front); the layer owns it from then on.
    void InsertBlockAfter(B* after, B* b)
    {
        b->previous = after;
        b->next = after != nullptr ? after->next : m_first;
        if (b->next != nullptr)
            b->next->previous = b;
        else
            m_last = b;
        if (after != nullptr)
            after->next = b;
        else
            m_first = b;
        ++m_count;
    }
    // Creates and appends a new block.
    B* AddNewBlock()
    {
        B* b = CreateNewBlock();
        AppendBlock(b);
        return b;
    }
    // Unlinks a block of this layer and hands it to the caller.
    void UnlinkBlock(B* b)
    {
        if (b->previous != nullptr)
            b->previous->next = b->next;
        else
            m_first = b->next;
        if (b->next != nullptr)
            b->next->previous = b->previous;
        else
            m_last = b->previous;
        b->next = b->previous = nullptr;
        --m_count;
    }
    // Deletes every block, first to last.
    void Clear()
    {
        while (m_first != nullptr)
        {
            B* next = m_first->next;
            delete m_first;
            m_first = next;
        }
        m_last = nullptr;
        m_count = 0;
    }
    // Appends copies of other's blocks (content and type info) in order. Throws std::bad_alloc.
    void Add(M2DSliceBlockList const& other)
    {
        if (&other == this)
            return;
        for (B const* s = other.m_first; s != nullptr; s = s->next)
        {
            B* b = AddNewBlock();
            _CopyContent(*b, *s);
            b->SetTypeInfo(s->GetTypeInfo());
        }
    }
    // move false: the copying Add; move true: takes other's blocks over, other ends with none.
    void Add(M2DSliceBlockList& other, bool move)
    {
        if (!move)
        {
            Add(static_cast<M2DSliceBlockList const&>(other));
            return;
        }
        if (&other == this || other.m_first == nullptr)
            return;
        // The whole chain is linked on at once: only its two ends change.
        other.m_first->previous = m_last;
        if (m_last == nullptr)
            m_first = other.m_first;
        else
            m_last->next = other.m_first;
        m_last = other.m_last;
        m_count += other.m_count;
        other.m_first = other.m_last = nullptr;
        other.m_count = 0;
    }

private:
    static void _CopyContent(B& to, B const& from);

    B* m_first = nullptr;
    B* m_last = nullptr;
    std::uint64_t m_count = 0;
};

template <> inline void M2DSliceBlockList<M2DSliceVectorBlock>::_CopyContent(M2DSliceVectorBlock& to,
                                                                             M2DSliceVectorBlock const& from)
{
    static_cast<std::vector<M2DSliceVector>&>(to) = from;
}
template <> inline void M2DSliceBlockList<M2DSlicePointBlock>::_CopyContent(M2DSlicePointBlock& to,
                                                                            M2DSlicePointBlock const& from)
{
    to.Assign(from);
}

// The vector blocks of a slice, in order.
class M2DSliceVectorLayer : public M2DSliceBlockList<M2DSliceVectorBlock>
{
public:
    // A new empty block with the default type info, not linked.
    M2DSliceVectorBlock* _CreateNewVectorBlock() { return CreateNewBlock(); }
    // Vectors of all blocks together.
    std::uint64_t GetNumVectorsTotal() const;
};

// The point blocks of a slice, in order.
class M2DSlicePointLayer : public M2DSliceBlockList<M2DSlicePointBlock>
{
public:
    // A new empty block with the default type info, not linked.
    M2DSlicePointBlock* _CreateNewPointBlock() { return CreateNewBlock(); }
    // Points of all blocks together.
    std::uint64_t GetNumPointsTotal() const;
};

// Placeholder of a slice bitmap; carries no data.
class M2DSliceBitmap
{
public:
    virtual ~M2DSliceBitmap() = default;
};
