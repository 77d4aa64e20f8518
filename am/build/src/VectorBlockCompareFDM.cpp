// Ordering of a layer's blocks by print head.

#include "am/build/Source2DSlicesFDMBuildProject.h"

#include <algorithm>

namespace FDMProcessing
{
namespace
{
std::int64_t Head(M2DSliceVectorBlock const& block)
{
    return block.GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPrintHead);
}
std::int64_t ScanPass(M2DSliceVectorBlock const& block)
{
    return block.GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexScanPass);
}
/// The blocks that the items refer to belong to the project's stacks; the ordering retags them there.
M2DSliceVectorBlock* Writable(M2DSliceConstDataItem const& item)
{
    return const_cast<M2DSliceVectorBlock*>(item.GetVectorBlock());
}
} // namespace

// The order is fixed: the pass values are derived from the collected heads, and the tagging uses
// both.
void VectorBlockCompareFDM::Prepare(M2DSliceConstDataItems& items)
{
    _CollectAllPrintHeads(items);
    _FindScanPassValues(items);
    _SetScanPass(items);
}

// Blocks without a head are collected as -1, so the set can hold -1 next to the real heads. Two
// entries may thus mean one real head plus blocks without one.
void VectorBlockCompareFDM::_CollectAllPrintHeads(M2DSliceConstDataItems& items)
{
    PrintHeads.clear();
    for (M2DSliceConstDataItem const& item : items.m_items)
        if (M2DSliceVectorBlock const* block = item.GetVectorBlock())
            PrintHeads.insert(Head(*block));
}

void VectorBlockCompareFDM::_FindScanPassValues(M2DSliceConstDataItems& items)
{
    std::size_t headless = 0;
    for (M2DSliceConstDataItem const& item : items.m_items)
        if (M2DSliceVectorBlock const* block = item.GetVectorBlock(); block != nullptr && Head(*block) == -1)
            ++headless;
    // Past this point the set holds -1 and at least one more head, so real is never empty and the
    // division by k below is valid.
    if (items.m_items.empty() || headless == 0 || PrintHeads.size() < 2)
        return;
    ScanPassValues.clear();
    if (!ReduceMoves)
    {
        std::vector<std::int64_t> real;
        for (std::int64_t h : PrintHeads)
            if (h != -1)
                real.push_back(h);
        std::size_t const k = real.size();
        // Shares the headless blocks evenly among the heads, at least one each. Five such blocks
        // and heads 0 and 1 give two entries each.
        std::size_t const per = std::max<std::size_t>(headless / k, 1);
        for (std::int64_t h : real)
            ScanPassValues.insert(ScanPassValues.end(), per, h);
        // Fills up with the last head so that the remainder is covered. In the example three more
        // entries follow; the five blocks read 0, 0, 1, 1, 1 and the surplus is not used.
        if (headless > k)
            ScanPassValues.insert(ScanPassValues.end(), headless - k, real.back());
    }
    else
    {
        // Gives all headless blocks to the head that comes last in this layer: the largest in
        // forward order, the smallest real one in reverse. The set begins with -1, hence the step
        // to the second entry.
        std::int64_t const value = Reverse ? *std::next(PrintHeads.begin()) : *PrintHeads.rbegin();
        ScanPassValues.assign(headless, value);
    }
}

void VectorBlockCompareFDM::_SetScanPass(M2DSliceConstDataItems& items)
{
    // Lending heads makes sense only if both kinds of blocks are present. Otherwise each block
    // gets -1 and Compare decides by the real heads alone.
    bool const handOut = PrintHeads.size() >= 2 && PrintHeads.count(-1) > 0;
    std::size_t next = 0;
    for (M2DSliceConstDataItem const& item : items.m_items)
    {
        M2DSliceVectorBlock* block = Writable(item);
        if (block == nullptr)
            continue;
        std::int64_t value = -1;
        if (handOut)
        {
            value = Head(*block);
            if (value == -1 && !ScanPassValues.empty())
            {
                // The index is held at the last entry, so a short list repeats its last head.
                value = ScanPassValues[std::min(next, ScanPassValues.size() - 1)];
                ++next;
            }
        }
        block->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexScanPass, value);
    }
}

// Sorts by scan pass first and by head second, with Reverse turning both around. With fewer than
// two different heads all blocks tie, and a stable sort leaves them as they are.
int VectorBlockCompareFDM::Compare(M2DSliceVectorBlock const* a, M2DSliceVectorBlock const* b) const
{
    if (PrintHeads.size() < 2)
        return 0;
    int const sign = Reverse ? -1 : 1;
    std::int64_t const pa = ScanPass(*a), pb = ScanPass(*b);
    if (pa != pb)
        return (pa < pb ? -1 : 1) * sign;
    std::int64_t const ha = Head(*a), hb = Head(*b);
    if (ha == hb)
        return 0;
    // Within one pass the blocks without a head come before those with one, in both directions, so
    // the sign is left out here.
    if (ha == -1)
        return -1;
    if (hb == -1)
        return 1;
    return (ha < hb ? -1 : 1) * sign;
}

int VectorBlockCompareFDM::Compare(M2DSliceConstDataItem const& a, M2DSliceConstDataItem const& b) const
{
    M2DSliceVectorBlock const* second = b.GetVectorBlock();
    M2DSliceVectorBlock const* first = a.GetVectorBlock();
    if (second == nullptr || first == nullptr)
        return 0;
    return Compare(first, second);
}

} // namespace FDMProcessing
