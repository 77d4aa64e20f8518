#include "slices/slicedata/M2DSliceSort.h"

#include "slices/slicedata/M2DSliceTransformation.h"

#include <algorithm>
#include <functional>

namespace M2DSliceUtilities
{
namespace
{
std::int64_t Priority(M2DSliceVectorBlock const& b) { return b.GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexScanPriority); }

int ByIdentity(void const* a, void const* b)
{
    if (a == b)
        return 0;
    return std::less<void const*>()(a, b) ? -1 : 1;
}

int HigherFirst(std::int64_t a, std::int64_t b) { return a > b ? -1 : (a < b ? 1 : 0); }
} // namespace

int VectorBlockCompareScanPriority::Compare(M2DSliceVectorBlock const* a, M2DSliceVectorBlock const* b) const
{
    if (int const r = HigherFirst(Priority(*a), Priority(*b)))
        return r;
    return ByIdentity(a, b);
}

std::int64_t VectorBlockCompareRanked::GetRank(M2DSliceVectorBlock const& block) const
{
    std::int32_t const type = block.GetTypeInfo().GetTypeID();
    return type >= 0 && static_cast<std::size_t>(type) < m_ranks.size() ? m_ranks[static_cast<std::size_t>(type)] : 0;
}

int VectorBlockCompareRanked::Compare(M2DSliceVectorBlock const* a, M2DSliceVectorBlock const* b) const
{
    if (int const r = HigherFirst(GetRank(*a), GetRank(*b)))
        return r;
    if (int const r = HigherFirst(Priority(*a), Priority(*b)))
        return r;
    return ByIdentity(a, b);
}

VectorBlockCompareLaserMelting::VectorBlockCompareLaserMelting()
    : VectorBlockCompareRanked({1, 7, 7, 7, 8, 8, 4, 4, 4, 2, 0, 0})
{
}

VectorBlockCompareInsstekCFC::VectorBlockCompareInsstekCFC()
    : VectorBlockCompareRanked({0, 5, 0, 0, 1, 0, 3, 0, 0, 0, 0, 0})
{
}

void VectorBlockCompareLeftToRight::Prepare(M2DSliceVectorLayer& layer)
{
    m_extremes.clear();
    for (M2DSliceVectorBlock const* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
    {
        Extremes e{};
        GetExtremes(*b, e.minX, e.minY, e.maxX, e.maxY);
        m_extremes[b] = e;
    }
}

int VectorBlockCompareLeftToRight::Compare(M2DSliceVectorBlock const* a, M2DSliceVectorBlock const* b) const
{
    auto const ia = m_extremes.find(a), ib = m_extremes.find(b);
    if (ia == m_extremes.end() || ib == m_extremes.end() || ia->second.minX == ib->second.minX)
        return 0;
    return ia->second.minX < ib->second.minX ? -1 : 1;
}

void VectorBlockCompareInputBased::SetInputPriorities(PriorityMap const* priorities)
{
    m_priorities = priorities;
    for (auto& f : m_flags)
        f.clear();
    for (auto& i : m_indices)
        i.clear();
    if (priorities == nullptr)
        return;
    for (auto const& entry : *priorities)
    {
        std::int32_t const type = entry.first.GetTypeID();
        if (type < 0 || type >= 12)
            continue;
        for (std::int32_t f = 0; f <= 9; ++f)
            if (entry.first.GetFlag(static_cast<e2DSliceVectorTypeFlag>(f)))
                m_flags[type].push_back(static_cast<e2DSliceVectorTypeFlag>(f));
        for (std::int32_t i = 0; i <= 12; ++i)
            if (entry.first.GetIndex(static_cast<e2DSliceVectorTypeIndex>(i)) >= 0)
                m_indices[type].push_back(static_cast<e2DSliceVectorTypeIndex>(i));
    }
}

std::int64_t VectorBlockCompareInputBased::_FindPriorityInMap(M2DSliceVectorBlock const& block) const
{
    if (m_priorities == nullptr)
        return 0;
    M2DSliceVectorTypeInfo const& info = block.GetTypeInfo();
    std::int32_t const type = info.GetTypeID();
    if (type < 0 || type >= 12)
        return 0;
    M2DSliceVectorTypeInfo probe(static_cast<e2DSliceVectorType>(type));
    for (e2DSliceVectorTypeFlag f : m_flags[type])
        probe.SetFlag(f, info.GetFlag(f));
    for (e2DSliceVectorTypeIndex i : m_indices[type])
        probe.SetIndex(i, info.GetIndex(i));
    auto it = m_priorities->find(probe);
    if (it != m_priorities->end())
        return it->second;
    it = m_priorities->find(M2DSliceVectorTypeInfo(static_cast<e2DSliceVectorType>(type)));
    return it != m_priorities->end() ? it->second : 0;
}

int VectorBlockCompareInputBased::Compare(M2DSliceVectorBlock const* a, M2DSliceVectorBlock const* b) const
{
    if (int const r = HigherFirst(_FindPriorityInMap(*a), _FindPriorityInMap(*b)))
        return r;
    if (int const r = HigherFirst(Priority(*a), Priority(*b)))
        return r;
    return ByIdentity(a, b);
}

void SortContours(M2DSliceContourLayer& layer, boost::shared_ptr<IContourCompare> comparator)
{
    if (!comparator)
        return;
    comparator->Prepare(layer);
    std::vector<M2DSliceContour*> order;
    std::int64_t c = static_cast<std::int64_t>(layer.GetNumContours());
    for (M2DSliceContour* k = layer.GetFirstContour(); k != nullptr; k = k->GetNextContour(), --c)
    {
        if (k->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexScanPriority) == -1)
            k->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexScanPriority, c);
        order.push_back(k);
    }
    std::stable_sort(order.begin(), order.end(), [&](M2DSliceContour const* a, M2DSliceContour const* b) {
        return comparator->Compare(a, b) == -1;
    });
    for (M2DSliceContour* k : order)
    {
        layer.UnlinkContour(k);
        layer.AppendContour(k);
    }
}

void SortVectors(M2DSliceVectorBlock& block, boost::shared_ptr<IVectorCompare> comparator)
{
    if (!comparator)
        return;
    comparator->Prepare(block);
    std::stable_sort(block.begin(), block.end(), [&](M2DSliceVector const& a, M2DSliceVector const& b) {
        return comparator->Compare(a, b) == -1;
    });
}

void SortVectors(M2DSliceVectorLayer& layer, boost::shared_ptr<IVectorCompare> comparator)
{
    for (M2DSliceVectorBlock* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
        SortVectors(*b, comparator);
}

void SortVectorBlocks(M2DSliceVectorLayer& layer, boost::shared_ptr<IVectorBlockCompare> comparator)
{
    if (!comparator)
        return;
    comparator->Prepare(layer);
    std::int64_t const n = static_cast<std::int64_t>(layer.GetNumBlocks());
    std::int64_t c = n;
    std::vector<M2DSliceVectorBlock*> order;
    for (M2DSliceVectorBlock* b = layer.GetFirstBlock(); b != nullptr; b = b->next, --c)
    {
        std::int64_t const p = Priority(*b);
        b->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexScanPriority, p == -1 ? c : c + n * p);
        order.push_back(b);
    }
    std::stable_sort(order.begin(), order.end(), [&](M2DSliceVectorBlock const* a, M2DSliceVectorBlock const* b) {
        return comparator->Compare(a, b) == -1;
    });
    for (M2DSliceVectorBlock* b : order)
    {
        layer.UnlinkBlock(b);
        layer.AppendBlock(b);
    }
}

void SortVectorBlocksOnScanPriority(M2DSliceVectorLayer& layer)
{
    SortVectorBlocks(layer, boost::shared_ptr<IVectorBlockCompare>(new VectorBlockCompareScanPriority));
}

void SortVectorBlocksInsideOut(M2DSliceVectorLayer& layer)
{
    SortVectorBlocks(layer, boost::shared_ptr<IVectorBlockCompare>(new VectorBlockCompareInsideOut(
                                {0, 1, 2, 3, 4, 5, 100, 90, 80, 99, 89, 79})));
}

void SortVectorBlocksLeftToRight(M2DSliceVectorLayer& layer)
{
    SortVectorBlocks(layer, boost::shared_ptr<IVectorBlockCompare>(new VectorBlockCompareLeftToRight));
}

void SortVectorBlocksLaserMelting(M2DSliceVectorLayer& layer)
{
    SortVectorBlocks(layer, boost::shared_ptr<IVectorBlockCompare>(new VectorBlockCompareLaserMelting));
}

void SortVectorBlocksInsstekCFC(M2DSliceVectorLayer& layer)
{
    SortVectorBlocks(layer, boost::shared_ptr<IVectorBlockCompare>(new VectorBlockCompareInsstekCFC));
}

void SortVectorBlocksInputBased(M2DSliceVectorLayer& layer, PriorityMap const& priorities)
{
    auto comparator = boost::shared_ptr<VectorBlockCompareInputBased>(new VectorBlockCompareInputBased);
    comparator->SetInputPriorities(&priorities);
    SortVectorBlocks(layer, comparator);
}
} // namespace M2DSliceUtilities
