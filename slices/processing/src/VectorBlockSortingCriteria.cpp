/*
 * Reorders vector blocks to follow a list of type entries, in two ways. The default criteria go
 * through the entries and let each one claim the blocks that match it. The flags criteria reduce
 * entries and blocks to comparable keys, look up each block's position by key and merge sort the
 * result. Those keys depend on what the entries use, so the criteria are built before any key is
 * made and are kept while the entries stay the same.
 */
#include "slices/processing/VectorBlockSortingCriteria.h"

#include <algorithm>

namespace
{
bool Flag(M2DSliceVectorTypeInfo const& t, e2DSliceVectorTypeFlag f) { return t.GetFlag(f); }
std::int64_t Index(M2DSliceVectorTypeInfo const& t, e2DSliceVectorTypeIndex i) { return t.GetIndex(i); }

// A stable top-down merge sort of `items` by `before` (which only needs to be deterministic).
template <class T, class Before> void MergeSort(std::vector<T>& items, Before before)
{
    if (items.size() < 2)
        return;
    std::vector<T> buffer(items.size());
    // Merges neighbouring runs of 1, 2, 4 and so on. With 5 items and width 2, the run at index 4
    // has no partner: mid and hi are both cut to 5 and it is just copied.
    for (std::size_t width = 1; width < items.size(); width *= 2)
    {
        for (std::size_t lo = 0; lo < items.size(); lo += 2 * width)
        {
            std::size_t const mid = std::min(lo + width, items.size()), hi = std::min(lo + 2 * width, items.size());
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                buffer[k++] = before(items[j], items[i]) ? items[j++] : items[i++];
            while (i < mid)
                buffer[k++] = items[i++];
            while (j < hi)
                buffer[k++] = items[j++];
        }
        items.swap(buffer);
    }
}
} // namespace

bool VectorBlockSortingCriteriaDefault::Matches(M2DSliceVectorTypeInfo const& b, M2DSliceVectorTypeInfo const& t)
{
    bool const bs = Flag(b, e2DSliceVectorTypeFlagIsSupport), ts = Flag(t, e2DSliceVectorTypeFlagIsSupport);
    if (bs && ts)
        return true;
    // The rule is one-sided: a support entry never takes a block without support, but a support
    // block can still match an entry without support that has the same type key.
    if (b.GetTypeKey() != t.GetTypeKey() || ts)
        return false;
    if (t == b)
        return true;
    for (e2DSliceVectorTypeFlag f : {e2DSliceVectorTypeFlagIsUpFacing, e2DSliceVectorTypeFlagIsDownFacing, e2DSliceVectorTypeFlagIsOnSubstrate})
        if (Flag(b, f) && Flag(t, f))
            return true;
    std::int64_t const bc = Index(b, e2DSliceVectorTypeIndexCore3D), tc = Index(t, e2DSliceVectorTypeIndexCore3D);
    std::int64_t const bp = Index(b, e2DSliceVectorTypeIndexScanPass), tp = Index(t, e2DSliceVectorTypeIndexScanPass);
    if (bc == 0 && tc == 0)
        return true;
    // An entry with scan pass 0 takes a block of pass 3, while an entry with pass 3 does not take
    // a block of pass 0 by this rule.
    if (tp == 0 && bp != -1)
        return true;
    auto plain = [](M2DSliceVectorTypeInfo const& x) {
        return !Flag(x, e2DSliceVectorTypeFlagIsSupport) && !Flag(x, e2DSliceVectorTypeFlagIsUpFacing) &&
               !Flag(x, e2DSliceVectorTypeFlagIsDownFacing) && !Flag(x, e2DSliceVectorTypeFlagIsOnSubstrate);
    };
    return plain(b) && plain(t) && bc == -1 && tc == -1 && bp == -1 && tp == -1;
}

void VectorBlockSortingCriteriaDefault::Sort(std::vector<M2DSliceVectorTypeInfo> const& order,
                                             std::vector<M2DSliceVectorBlock const*>& blocks)
{
    std::vector<M2DSliceVectorBlock const*> result;
    result.reserve(blocks.size());
    std::vector<bool> taken(blocks.size(), false);
    // A block goes to the first entry that matches it, so a broad entry placed early takes blocks
    // from a narrower one behind it. Blocks under one entry keep their order, and unmatched blocks
    // follow at the end.
    for (M2DSliceVectorTypeInfo const& entry : order)
        for (std::size_t i = 0; i < blocks.size(); ++i)
            if (!taken[i] && Matches(blocks[i]->GetTypeInfo(), entry))
            {
                taken[i] = true;
                result.push_back(blocks[i]);
            }
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (!taken[i])
            result.push_back(blocks[i]);
    blocks.swap(result);
}

bool VectorBlockSortingCriteriaFlags::SortingTyprCompare::operator()(SortingType const& a, SortingType const& b) const
{
    if (a.type != b.type)
        return a.type < b.type;
    if (a.hasCoreIndex != b.hasCoreIndex)
        return !a.hasCoreIndex;
    return std::lexicographical_compare(a.flags.begin(), a.flags.end(), b.flags.begin(), b.flags.end());
}

void VectorBlockSortingCriteriaFlags::_CreateInternalSortingType(SortingType& key, M2DSliceVectorTypeInfo const& info) const
{
    key.type = info.GetTypeID();
    // Only the presence of a core index counts, not its value, and only if some entry has one. In
    // the same way, a flag that no entry sets makes no difference between blocks.
    key.hasCoreIndex = m_check.core && Index(info, e2DSliceVectorTypeIndexCore3D) >= 0;
    key.flags.clear();
    for (std::int32_t f : m_check.flags)
        if (info.GetFlag(static_cast<e2DSliceVectorTypeFlag>(f)))
            key.flags.push_back(f);
}

void VectorBlockSortingCriteriaFlags::_BuildComparisonCriterias(std::vector<M2DSliceVectorTypeInfo> const& order)
{
    // m_built tells a first call with an empty order from a repeated one.
    if (m_built && order.size() == m_order.size() && std::equal(order.begin(), order.end(), m_order.begin()))
        return;
    m_order = order;
    m_built = true;
    m_check = SortingCriteriaCheck();
    m_positions.clear();
    for (M2DSliceVectorTypeInfo const& entry : order)
    {
        if (Index(entry, e2DSliceVectorTypeIndexCore3D) >= 0)
            m_check.core = true;
        for (std::int32_t f = e2DSliceVectorTypeFlagIsZeroVolume; f < e2DSliceVectorTypeFlagCustom; ++f)
            if (entry.GetFlag(static_cast<e2DSliceVectorTypeFlag>(f)))
                m_check.flags.insert(f);
    }
    // Needs the finished m_check, hence a second loop: keys made while criteria were still being
    // added would not be comparable with later ones.
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        SortingType key;
        _CreateInternalSortingType(key, order[i]);
        // For entries with equal keys the first position stays, as emplace does not overwrite.
        m_positions.emplace(key, i);
    }
}

void VectorBlockSortingCriteriaFlags::Sort(std::vector<M2DSliceVectorTypeInfo> const& order,
                                           std::vector<M2DSliceVectorBlock const*>& blocks)
{
    _BuildComparisonCriterias(order);
    struct Item
    {
        M2DSliceVectorBlock const* block = nullptr;
        bool found = false;
        std::size_t position = 0;
        std::int64_t priority = -1;
    };
    std::vector<Item> items;
    items.reserve(blocks.size());
    SortingType key;
    for (M2DSliceVectorBlock const* b : blocks)
    {
        Item it;
        it.block = b;
        _CreateInternalSortingType(key, b->GetTypeInfo());
        auto const f = m_positions.find(key);
        it.found = f != m_positions.end();
        it.position = it.found ? f->second : 0;
        it.priority = Index(b->GetTypeInfo(), e2DSliceVectorTypeIndexScanPriority);
        items.push_back(it);
    }
    MergeSort(items, [](Item const& a, Item const& b) {
        // Position decides only between two found blocks; otherwise the higher scan priority goes
        // first. This can run in a circle: with A at position 0 and priority 1, B at position 1
        // and priority 9, and C not found with priority 5, A precedes B, B precedes C and C
        // precedes A. std::stable_sort does not allow such a comparison, whereas MergeSort stays
        // within its bounds whatever the answers are.
        if (!a.found || !b.found)
            return a.priority > b.priority;
        return a.position < b.position;
    });
    for (std::size_t i = 0; i < items.size(); ++i)
        blocks[i] = items[i].block;
}
