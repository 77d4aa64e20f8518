#pragma once

#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MBlockArray.h"

#include <vector>

// Gives `element` the mask index `index` by exchanging indices with the element that holds it, the masks'
// values swapping along so that every value stays with its element. Nothing changes without an index map,
// when the index is beyond it, or when no other element holds it.
template <class E>
void ExchangeMaskIndex(MBlockArray<E*, 1024>* map, std::vector<MDataMaskBase<E>*> const& masks, E& element,
                       unsigned long index)
{
    if (map == nullptr || element.GetMaskIndex() == index || index >= map->size())
        return;
    E* holder = (*map)[index];
    if (holder == nullptr || holder == &element)
        return;
    unsigned long const old = element.GetMaskIndex();
    (*map)[index] = &element;
    if (old < map->size())
        (*map)[old] = holder;
    holder->SetMaskIndex(old);
    element.SetMaskIndex(index);
    for (MDataMaskBase<E>* mask : masks)
        mask->SwapInfo(element, *holder);
}

// Index compaction over the slots of an element pool (triangles, points and graph edges share it): every
// slot whose index is at or above the slot count takes a free index below it, the masks copying the values
// along, then the free stack is emptied and every mask is sized to the slot count. Pool provides
// GetNumSlots() and GetSlot(i)->element.
template <class E, class Pool>
void CompactMaskIndices(Pool& pool, std::vector<MDataMaskBase<E>*> const& masks,
                        MBlockArray<unsigned long, 1024>& freeStack, unsigned long& indexCount,
                        MBlockArray<E*, 1024>* map)
{
    unsigned long const b = pool.GetNumSlots();
    unsigned long scan = 0;
    for (unsigned long s = 0; s < b; ++s)
    {
        E& element = pool.GetSlot(s)->element;
        unsigned long const c = element.GetMaskIndex();
        if (c < b)
            continue;
        while (scan < freeStack.size() && freeStack[scan] >= b)
            ++scan;
        if (scan == freeStack.size())
            break;
        unsigned long const d = freeStack[scan];
        E scratch;
        scratch.SetMaskIndex(d);
        for (MDataMaskBase<E>* mask : masks)
            mask->CopyInfo(element, scratch);
        element.SetMaskIndex(d);
        freeStack[scan] = c;
        if (map != nullptr)
        {
            (*map)[d] = &element;
            (*map)[c] = nullptr;
        }
    }
    freeStack.resize(0);
    indexCount = b;
    for (MDataMaskBase<E>* mask : masks)
        mask->_SetSize(b);
    if (map != nullptr)
        map->resize(b, nullptr);
}
