/*
 * Selects, moves, deletes and orients the contents of slice layers. The queries list the items
 * whose type info a filter matches, and the resulting lists can go straight into the remove
 * functions, which either hand the items to another layer or destroy them. Contours can also be
 * filtered in place, for instance by their length, with separate limits for open, outer and inner
 * ones.
 */
#include "slices/slicedata/M2DSliceQueryUtilities.h"

#include "slices/boolean/AUBoolean.h"

#include <cmath>
#include <unordered_set>

namespace M2DSliceUtilities
{
namespace
{
template <class Item, class Out>
void QueryBlocks(Item* first, Out& out, IVectorTypeFilterObject const& filter)
{
    // Earlier contents of the result are dropped; matches follow in list order. The pointers are
    // borrowed and the layer goes on owning the blocks.
    out.clear();
    for (Item* b = first; b != nullptr; b = b->next)
        if (filter.Matches(b->GetTypeInfo()))
            out.push_back(b);
}

template <class Item, class Out>
void QueryContourList(Item* first, Out& out, IVectorTypeFilterObject const& filter)
{
    out.clear();
    for (Item* c = first; c != nullptr; c = c->GetNextContour())
        if (filter.Matches(c->GetTypeInfo()))
            out.push_back(c);
}

// Takes the listed blocks out of a block layer; see RemoveVectorBlocks.
template <class Layer, class Block> void RemoveBlocks(Layer& layer, std::vector<Block*>& items, Layer* target)
{
    // The set holds the blocks that are still in the layer, so an entry can be checked without
    // following its pointer.
    std::unordered_set<Block const*> members;
    for (Block const* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
        members.insert(b);
    for (Block*& item : items)
    {
        // Erasing on the first hit makes a repeated entry harmless: for {A, A} the second A is no
        // longer in the set and is not unlinked or deleted again. Null entries and blocks of other
        // layers are skipped as well.
        if (item == nullptr || members.erase(item) == 0)
            continue;
        layer.UnlinkBlock(item);
        if (target != nullptr)
            target->AppendBlock(item);
        else
        {
            // The entry is a reference into the caller's list, so a deleted block leaves a null
            // there. Moved blocks keep their entry, now owned by the target.
            delete item;
            item = nullptr;
        }
    }
}
} // namespace

void QueryContours(M2DSliceContourLayer const& layer, std::vector<M2DSliceContour const*>& out,
                   IVectorTypeFilterObject const& filter)
{
    // The cast fixes the template's item type to const, so the walk cannot alter the contours.
    QueryContourList(static_cast<M2DSliceContour const*>(layer.GetFirstContour()), out, filter);
}
void QueryContours(M2DSliceContourLayer& layer, std::vector<M2DSliceContour*>& out,
                   IVectorTypeFilterObject const& filter)
{
    QueryContourList(layer.GetFirstContour(), out, filter);
}
void QueryVectorBlocks(M2DSliceVectorLayer const& layer, std::vector<M2DSliceVectorBlock const*>& out,
                       IVectorTypeFilterObject const& filter)
{
    QueryBlocks(static_cast<M2DSliceVectorBlock const*>(layer.GetFirstBlock()), out, filter);
}
void QueryVectorBlocks(M2DSliceVectorLayer& layer, std::vector<M2DSliceVectorBlock*>& out,
                       IVectorTypeFilterObject const& filter)
{
    QueryBlocks(layer.GetFirstBlock(), out, filter);
}
void QueryPointBlocks(M2DSlicePointLayer const& layer, std::vector<M2DSlicePointBlock const*>& out,
                      IVectorTypeFilterObject const& filter)
{
    QueryBlocks(static_cast<M2DSlicePointBlock const*>(layer.GetFirstBlock()), out, filter);
}
void QueryPointBlocks(M2DSlicePointLayer& layer, std::vector<M2DSlicePointBlock*>& out,
                      IVectorTypeFilterObject const& filter)
{
    QueryBlocks(layer.GetFirstBlock(), out, filter);
}

// Works like RemoveBlocks, but through the contour interface: listed contours go to the target, or
// are deleted and set to null in the list when there is no target.
void RemoveContours(M2DSliceContourLayer& layer, std::vector<M2DSliceContour*>& items,
                    M2DSliceContourLayer* target)
{
    std::unordered_set<M2DSliceContour const*> members;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        members.insert(c);
    for (M2DSliceContour*& item : items)
    {
        if (item == nullptr || members.erase(item) == 0)
            continue;
        layer.UnlinkContour(item);
        if (target != nullptr)
            target->AppendContour(item);
        else
        {
            delete item;
            item = nullptr;
        }
    }
}

void RemoveVectorBlocks(M2DSliceVectorLayer& layer, std::vector<M2DSliceVectorBlock*>& items,
                        M2DSliceVectorLayer* target)
{
    RemoveBlocks(layer, items, target);
}

void RemovePointBlocks(M2DSlicePointLayer& layer, std::vector<M2DSlicePointBlock*>& items,
                       M2DSlicePointLayer* target)
{
    RemoveBlocks(layer, items, target);
}

// A match means removal here, in contrast to the queries, where it means selection.
void FilterContourLayer(M2DSliceContourLayer& layer, IContourFilterObject& filter)
{
    for (M2DSliceContour* c = layer.GetFirstContour(); c != nullptr;)
    {
        // The next contour has to be fetched before this one is deleted.
        M2DSliceContour* next = c->GetNextContour();
        if (filter.Matches(*c))
        {
            layer.UnlinkContour(c);
            delete c;
        }
        c = next;
    }
}

double _GetLength(M2DSliceContour const& contour)
{
    std::uint64_t const n = contour.GetNumPoints();
    if (n == 0)
        return 0.0;
    // The closing edge counts only for closed contours: a square with side 10 measures 40 when
    // closed and 30 when open.
    std::uint64_t const edges = contour.IsClosed() ? n : n - 1;
    double length = 0.0;
    M2DSliceContourPoint const* p = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < edges; ++i, p = p->next)
    {
        // Converting before subtracting keeps differences of far apart coordinates from
        // overflowing the integer type.
        double const dx = double(p->next->x) - double(p->x);
        double const dy = double(p->next->y) - double(p->y);
        length += std::sqrt(dx * dx + dy * dy);
    }
    return length;
}

bool ContourFilterObjectLengthBased::Matches(M2DSliceContour const& contour)
{
    // The outer flag matters only for closed contours. The comparison is strict, so a contour of
    // length 40 does not match a limit of 40, and a limit of 0 matches nothing.
    long const limit = !contour.IsClosed() ? m_open : (contour.IsOuter() ? m_closedOuter : m_closedInner);
    return _GetLength(contour) < double(limit);
}

void OrientBorder(M2DSliceContourLayer& layer)
{
    // A layer without contours has nothing to orient; the boolean graph is not worth building for it.
    if (layer.GetFirstContour() == nullptr)
        return;
    AU::OrientBorder2D(layer);
}
} // namespace M2DSliceUtilities
