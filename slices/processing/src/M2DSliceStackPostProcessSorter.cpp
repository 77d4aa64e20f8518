/*
 * Reorders the vector blocks of an output slice in place. With region sorting enabled and an input
 * slice given, regions are derived from the input's border and put in order. The blocks are then
 * dealt into one temporary slice per region, ordered there and appended back in region order.
 * Otherwise the block order is applied to the slice as a whole. While blocks are dealt out, their
 * area index is overwritten with the number of their region. Regions must be in their final order
 * before that, because the number is a position in the region list.
 */
#include "slices/processing/M2DSliceStackPostProcessSorter.h"

#include "slices/processing/M2DSliceOperatorDetermineRegions.h"
#include "slices/processing/M2DSliceOperatorOptimizeOrder.h"
#include "slices/processing/M2DSliceSortWithTSM.h"
#include "slices/processing/M2DSliceSplitAndMerge.h"
#include "slices/slicedata/M2DSliceConversionUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace M2DSliceStackPostProcess
{
namespace
{
using Point = std::pair<double, double>;

bool HasPoints(M2DSliceRegion const& r)
{
    // A region without points shows inverted extremes, the minimum above the maximum. A single
    // point has equal extremes and counts as having points.
    return r.GetMinX() <= r.GetMaxX() && r.GetMinY() <= r.GetMaxY();
}

// The centre of the region's box; the halving truncates toward zero as integer division does. Computed
// in 128 bits so that boxes spanning more than half the coordinate range do not overflow.
Point RegionCentre(M2DSliceRegion const& r)
{
    if (!HasPoints(r))
    {
        // Puts a region without points at the largest coordinate on both axes. Its squared
        // distance to ordinary regions is then huge, about 1.7e38 from the origin, but still
        // finite as a double.
        double const far = double(std::numeric_limits<std::int64_t>::max());
        return {far, far};
    }
    auto centre = [](std::int64_t lo, std::int64_t hi) {
        // With lo = 2 and hi = 7 the span is 5, its half 2 and the centre 4.
        __int128 const span = __int128(hi) - __int128(lo);
        return double(__int128(lo) + span / 2);
    };
    return {centre(r.GetMinX(), r.GetMaxX()), centre(r.GetMinY(), r.GetMaxY())};
}

// The midpoint between the start of the first vector and the end of the last one, not the centre
// of the block's box: a block running from x = 0 to 100 and back to 0 has centre x = 0. The block
// must not be empty.
Point BlockCentre(M2DSliceVectorBlock const& b)
{
    auto centre = [](std::int64_t s, std::int64_t e) { return double(__int128(s) + (__int128(e) - __int128(s)) / 2); };
    return {centre(b.front().x1, b.back().x2), centre(b.front().y1, b.back().y2)};
}

// Moves the items for which `keep` is false to the end, keeping both groups' orders; returns the
// number kept in front.
template <class T, class F> std::size_t PartitionStable(std::vector<T>& items, F keep)
{
    std::vector<T> front, back;
    for (T& t : items)
        (keep(t) ? front : back).push_back(std::move(t));
    // Read before `front` is moved from, after which its size can no longer be relied on.
    std::size_t const n = front.size();
    items = std::move(front);
    for (T& t : back)
        items.push_back(std::move(t));
    return n;
}

// Answers GetSuitedRegion of a region set without testing every region: a region can only qualify when
// its box holds the point (for a block: its first start point, which lies on or inside every region
// that qualifies), so the candidates come from a grid of the region boxes. The innermost rule is the
// region set's: the first candidate, replaced by every later one that lies inside the current answer.
class RegionLocator
{
public:
    // Keeps a reference to the region set and stores list indexes in the grid, so the set must
    // outlive the locator and must not be reordered meanwhile.
    explicit RegionLocator(M2DSliceRegions const& regions) : m_regions(regions)
    {
        auto const& list = regions.GetRegions();
        // The maximum below the minimum marks that no usable region has been seen yet; the first
        // one replaces these values, so the origin does not slip into the total box.
        double minX = 0, minY = 0, maxX = -1, maxY = -1;
        for (M2DSliceRegion const& r : list)
        {
            if (r.GetContoursConst().empty() || !HasPoints(r))
                continue;
            if (maxX < minX)
            {
                minX = double(r.GetMinX()), maxX = double(r.GetMaxX());
                minY = double(r.GetMinY()), maxY = double(r.GetMaxY());
            }
            minX = std::min(minX, double(r.GetMinX())), maxX = std::max(maxX, double(r.GetMaxX()));
            minY = std::min(minY, double(r.GetMinY())), maxY = std::max(maxY, double(r.GetMaxY()));
        }
        // Without a usable region the grid stays empty, which _Near answers with no candidates.
        if (maxX < minX)
            return;
        m_x0 = minX, m_y0 = minY;
        // At least 1 on both axes, so that boxes collapsed to a line or a point still give a grid
        // with an area.
        double const w = std::max(maxX - minX, 1.0), h = std::max(maxY - minY, 1.0);
        // Aims at about one cell per region: 100 regions on 1000 by 1000 give sqrt(1000000 / 100)
        // = 100, hence 11 by 11 cells. The terms with 1024 limit the grid to 1025 cells per axis
        // when the total box is long and thin or the list is long.
        m_cell = std::max({std::sqrt(w * h / double(list.size())), w / 1024.0, h / 1024.0, 1.0});
        m_nx = std::int64_t(w / m_cell) + 1, m_ny = std::int64_t(h / m_cell) + 1;
        m_cells.assign(std::size_t(m_nx * m_ny), {});
        // Going through the list in ascending order leaves the indexes in each cell ascending,
        // which the order rule in _Innermost depends on.
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            M2DSliceRegion const& r = list[i];
            if (r.GetContoursConst().empty() || !HasPoints(r))
                continue;
            // A region is entered in every cell its box touches, so a lookup needs to read just
            // the one cell that holds the point.
            for (std::int64_t cy = _Cell(double(r.GetMinY()), m_y0, m_ny); cy <= _Cell(double(r.GetMaxY()), m_y0, m_ny); ++cy)
                for (std::int64_t cx = _Cell(double(r.GetMinX()), m_x0, m_nx); cx <= _Cell(double(r.GetMaxX()), m_x0, m_nx); ++cx)
                    m_cells[std::size_t(cy * m_nx + cx)].push_back(long(i));
        }
    }

    long Suited(std::int64_t x, std::int64_t y) const
    {
        std::vector<long> candidates;
        // A point on a region's outline qualifies as well, since just Outside is rejected.
        for (long i : _Near(x, y))
            if (m_regions.GetRegions()[std::size_t(i)].GetPosition(double(x), double(y)) != M2DSliceRegion::Outside)
                candidates.push_back(i);
        return _Innermost(candidates);
    }

    long Suited(M2DSliceVectorBlock const* block) const
    {
        if (block->empty())
            return m_regions.GetSuitedRegion(block); // no point to place it by: every region qualifies
        std::vector<long> candidates;
        // The first start point merely narrows the choice; the block as a whole is then tested
        // against each remaining region.
        for (long i : _Near(block->front().x1, block->front().y1))
            if (m_regions.GetRegions()[std::size_t(i)].GetPosition(block) != M2DSliceRegion::Outside)
                candidates.push_back(i);
        return _Innermost(candidates);
    }

private:
    std::int64_t _Cell(double v, double origin, std::int64_t n) const
    {
        // The clamp keeps the index valid for values on the upper edge of the grid, where the
        // division can give n.
        return std::clamp<std::int64_t>(std::int64_t((v - origin) / m_cell), 0, n - 1);
    }
    // The regions whose box holds the point, in ascending order.
    std::vector<long> _Near(std::int64_t x, std::int64_t y) const
    {
        std::vector<long> out;
        if (m_cells.empty())
            return out;
        double const fx = double(x), fy = double(y);
        // The clamp in _Cell would move a point outside the grid into an edge cell, whose regions
        // cannot hold it, so it is turned away here.
        if (fx < m_x0 || fy < m_y0 || fx > m_x0 + double(m_nx) * m_cell || fy > m_y0 + double(m_ny) * m_cell)
            return out;
        for (long i : m_cells[std::size_t(_Cell(fy, m_y0, m_ny) * m_nx + _Cell(fx, m_x0, m_nx))])
        {
            M2DSliceRegion const& r = m_regions.GetRegions()[std::size_t(i)];
            // A cell is coarser than the boxes in it, so the box is tested exactly, in integers
            // and with its edges included.
            if (x >= r.GetMinX() && x <= r.GetMaxX() && y >= r.GetMinY() && y <= r.GetMaxY())
                out.push_back(i);
        }
        return out;
    }
    long _Innermost(std::vector<long> const& candidates) const
    {
        // The dummy region's index may itself be no valid position, for instance -1 after
        // _SortTSP; _SortVectors maps such a value to a real region.
        if (candidates.empty())
            return m_regions.GetDummyRegionIndex();
        auto const& list = m_regions.GetRegions();
        // The answer only moves inward: for properly nested candidates the innermost wins in any
        // order, because an outer region that comes later does not lie inside the current answer.
        long answer = candidates.front();
        for (std::size_t i = 1; i < candidates.size(); ++i)
            if (list[std::size_t(answer)].GetPosition(list[std::size_t(candidates[i])]) == M2DSliceRegion::Inside)
                answer = candidates[i];
        return answer;
    }

    M2DSliceRegions const& m_regions;
    double m_x0 = 0, m_y0 = 0, m_cell = 1;
    std::int64_t m_nx = 0, m_ny = 0;
    // Stored row by row: cell (cx, cy) is at cy * m_nx + cx and holds the indexes of the regions
    // whose boxes touch it.
    std::vector<std::vector<long>> m_cells;
};

M2DSliceUtilities::PriorityMap InputPriorities(MSortingOrder const& order)
{
    M2DSliceUtilities::PriorityMap map;
    std::int64_t const n = std::int64_t(order.size());
    // Earlier entries get higher numbers: A, B, C become 2, 1, 0. With A, B, A the second A wins,
    // so A ends at 0, below B at 1.
    for (std::int64_t i = 0; i < n; ++i)
        map[order[std::size_t(i)]] = n - 1 - i; // a later entry of the same type overrides
    return map;
}
} // namespace

// Squared distance of the box centres, with no root taken: centres (0, 0) and (3, 4) give 25.
double RegionDistance2(M2DSliceRegion const& a, M2DSliceRegion const& b)
{
    Point const p = RegionCentre(a), q = RegionCentre(b);
    double const dx = p.first - q.first, dy = p.second - q.second;
    return dx * dx + dy * dy;
}

double VectorBlockDistance2(M2DSliceVectorBlock const* a, M2DSliceVectorBlock const* b)
{
    // A missing or empty block has no centre, so it counts as farthest from everything.
    if (a == nullptr || b == nullptr || a->empty() || b->empty())
        return std::numeric_limits<double>::max();
    Point const p = BlockCentre(*a), q = BlockCentre(*b);
    double const dx = p.first - q.first, dy = p.second - q.second;
    return dx * dx + dy * dy;
}

// Orders by start point, x first and y on ties. End points are ignored, so two vectors leaving the
// same point compare as equal.
int DefaultSorter::DummyVectorCompare::Compare(M2DSliceVector const& a, M2DSliceVector const& b) const
{
    if (a.x1 != b.x1)
        return a.x1 < b.x1 ? -1 : 1;
    if (a.y1 != b.y1)
        return a.y1 < b.y1 ? -1 : 1;
    return 0;
}

DefaultSorter::DefaultSorter(MVectorSorting const& sorting, VectorBlockMerging const& merging)
    : m_sorting(sorting), m_merging(merging)
{
}

void DefaultSorter::Operate(Context const& context)
{
    if (context.output != nullptr)
        _Sort(context.input, *context.output);
}

// The output slice supplies the blocks and also receives them; the input slice contributes nothing
// but its border, from which the regions are made.
void DefaultSorter::_Sort(M2DSlice const* input, M2DSlice& output) const
{
    auto const& byRegion = m_sorting.ByRegionSorting;
    if (byRegion.Enabled && input != nullptr)
    {
        M2DSliceContourLayer const& contours = input->GetBorder();
        M2DSliceOperatorDetermineRegions determine;
        determine.DetermineRegions(&contours);
        M2DSliceRegions regions = determine;
        switch (byRegion.SortRegionsType)
        {
        case MVectorSorting::ByRegionSorting::SortXY:
            regions.Sort(long(byRegion.SortRegionsGridSize));
            break;
        case MVectorSorting::ByRegionSorting::SortTSP:
            _SortTSP(regions);
            break;
        // Other settings keep the regions in the order in which they were determined.
        default:
            break;
        }
        _SortVectors(output, &regions);
    }
    else
        _SortVectors(output, nullptr);

    // Merges once more after ordering, since blocks that were apart during the earlier merge may
    // have become neighbours.
    if (m_merging.Enabled)
    {
        M2DSliceComponentVectorsUpdate vectors = output.GetVectorsUpdate();
        if (byRegion.Enabled)
            M2DSliceUtilities::MergeVectorBlocks(*vectors, M2DSliceUtilities::VectorBlockMergeRegion());
        else
            M2DSliceUtilities::MergeVectorBlocks(*vectors, M2DSliceUtilities::VectorBlockMergeDefault());
    }
}

// Without regions the slice is merged and ordered as one. With regions the blocks are spread over
// one part per region, and the method calls itself without regions for each part, so the recursion
// is one level deep.
void DefaultSorter::_SortVectors(M2DSlice& slice, M2DSliceRegions const* regions) const
{
    if (regions == nullptr)
    {
        if (m_merging.Enabled)
        {
            M2DSliceComponentVectorsUpdate vectors = slice.GetVectorsUpdate();
            M2DSliceUtilities::MergeVectorBlocks(*vectors, M2DSliceUtilities::VectorBlockMergeDefault());
        }
        _ApplyBlockOrder(slice);
        return;
    }

    std::size_t const count = regions->GetRegions().size();
    if (count == 0)
    {
        _SortVectors(slice, nullptr);
        return;
    }
    // Sends an index outside the list to the last region, so no vector is dropped: with 4 regions
    // both -1 and 7 become 3. The empty list has been handled above, so count - 1 cannot wrap
    // around.
    auto regionOf = [count](long d) { return d >= 0 && std::size_t(d) < count ? std::size_t(d) : count - 1; };
    RegionLocator const locator(*regions);
    std::vector<std::unique_ptr<M2DSlice>> parts;
    parts.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        parts.push_back(std::make_unique<M2DSlice>(slice.GetZArea()));
    {
        M2DSliceComponentVectorsUpdate vectors = slice.GetVectorsUpdate();
        std::vector<M2DSliceComponentVectorsUpdate> targets;
        targets.reserve(count);
        for (auto& p : parts)
            targets.push_back(p->GetVectorsUpdate());
        // Unlinking takes the block out of the slice, so the first block is a new one in each
        // round and the slice is empty at the end.
        while (M2DSliceVectorBlock* block = vectors->GetFirstBlock())
        {
            vectors->UnlinkBlock(block);
            if (m_sorting.ByRegionSorting.CheckRegionPerVector)
            {
                // In this mode the vectors are copied into other blocks, so the unlinked source
                // block is owned here and deleted after its last vector.
                std::unique_ptr<M2DSliceVectorBlock> source(block);
                M2DSliceVectorTypeInfo const& type = source->GetTypeInfo();
                std::int64_t const area = type.GetIndex(e2DSliceVectorTypeIndexArea);
                for (M2DSliceVector const& v : *source)
                {
                    // The start point alone decides; a vector that crosses into another region is
                    // not cut.
                    std::size_t const d = regionOf(locator.Suited(v.x1, v.y1));
                    M2DSliceVectorLayer& target = *targets[d];
                    M2DSliceVectorBlock* last = target.GetLastBlock();
                    bool join = false;
                    if (last != nullptr)
                    {
                        // The last target block already carries its region number as area, so the
                        // source's area is put into a copy before comparing. A source area 7 sent
                        // to region 2 is stored as 2, compared as 7 and joins. The area therefore
                        // never keeps two vectors apart here.
                        M2DSliceVectorTypeInfo probe = last->GetTypeInfo();
                        probe.SetIndex(e2DSliceVectorTypeIndexArea, area);
                        join = probe == type;
                    }
                    if (!join)
                    {
                        last = target.AddNewBlock();
                        M2DSliceVectorTypeInfo info = type;
                        info.SetIndex(e2DSliceVectorTypeIndexArea, std::int64_t(d));
                        last->SetTypeInfo(info);
                    }
                    last->push_back(v);
                }
            }
            else
            {
                std::size_t const d = regionOf(locator.Suited(block));
                // The block moves as a whole, so its own type info is changed and no vector is
                // copied.
                block->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexArea, std::int64_t(d));
                targets[d]->AppendBlock(block);
            }
        }
    }
    // Parts are visited in region order, and the slice was emptied above, so appending them
    // produces the sorted result.
    for (auto& part : parts)
    {
        {
            M2DSliceComponentVectorsUpdate vectors = part->GetVectorsUpdate();
            // Merging comes first so that the pre-sort moves merged blocks instead of their
            // fragments.
            if (m_merging.Enabled)
                M2DSliceUtilities::MergeVectorBlocks(*vectors, M2DSliceUtilities::VectorBlockMergeDefault());
            if (m_sorting.ByRegionSorting.PreSortInRegion)
                _PreSortInRegion(*vectors);
        }
        // This may reorder what the pre-sort arranged; the pre-sorted order survives where
        // _ApplyBlockOrder has no case for the sorting type.
        _SortVectors(*part, nullptr);
        M2DSliceComponentVectorsUpdate from = part->GetVectorsUpdate();
        M2DSliceComponentVectorsUpdate to = slice.GetVectorsUpdate();
        to->Add(*from, true);
    }
    M2DSliceOperatorOptimizeToolpath optimize;
    optimize.SetInputSlice(&slice);
    optimize.Operate();
}

void DefaultSorter::_ApplyBlockOrder(M2DSlice& slice) const
{
    M2DSliceComponentVectorsUpdate vectors = slice.GetVectorsUpdate();
    M2DSliceVectorLayer& layer = *vectors;
    // Switching on the integer allows the plain value 4 as a case beside the named types.
    switch (std::int32_t(m_sorting.Type))
    {
    case MVectorSorting::InsideOut:
        M2DSliceUtilities::SortVectorBlocksInsideOut(layer);
        break;
    case MVectorSorting::LeftToRight: {
        // Splits into polylines first, so that the block sort places each polyline on its own;
        // then the vectors within each block are ordered by their start points.
        M2DSliceUtilities::SplitInPolylineVectorBlocks(layer, M2DSliceUtilities::OptionsPolylineToVectorBlocks());
        M2DSliceUtilities::SortVectorBlocksLeftToRight(layer);
        auto const compare = boost::shared_ptr<M2DSliceUtilities::IVectorCompare>(new DummyVectorCompare());
        for (M2DSliceVectorBlock* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
            M2DSliceUtilities::SortVectors(*b, compare);
        break;
    }
    case MVectorSorting::LaserMelting:
        M2DSliceUtilities::SortVectorBlocksLaserMelting(layer);
        break;
    case MVectorSorting::InputBased:
        M2DSliceUtilities::SortVectorBlocksInputBased(layer, InputPriorities(m_sorting.Order));
        break;
    case 4:
        M2DSliceUtilities::SortVectorBlocksInsstekCFC(layer);
        break;
    default:
        break;
    }
}

void DefaultSorter::_PreSortInRegion(M2DSliceVectorLayer& layer) const
{
    std::vector<M2DSliceVectorBlock*> blocks;
    blocks.reserve(layer.GetNumBlocks());
    for (M2DSliceVectorBlock* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
        blocks.push_back(b);
    // Empty blocks go to the end and stay out of the sort, because BlockCentre reads the first and
    // last vector.
    std::size_t const withVectors = PartitionStable(blocks, [](M2DSliceVectorBlock* b) { return !b->empty(); });
    M2DSliceUtilities::SortWithTSM(
        blocks, 0, withVectors,
        [](M2DSliceVectorBlock* a, M2DSliceVectorBlock* b) { return VectorBlockDistance2(a, b); },
        [](M2DSliceVectorBlock* b) { return BlockCentre(*b); });
    // Moving each block to the end in turn gives the layer the order of the list: for C, A, B the
    // layer A, B, C becomes A, B, C, then B, C, A, then C, A, B.
    for (M2DSliceVectorBlock* b : blocks)
    {
        layer.UnlinkBlock(b);
        layer.AppendBlock(b);
    }
}

void DefaultSorter::_SortTSP(M2DSliceRegions& regions) const
{
    std::vector<M2DSliceRegion>& list = regions.GetRegions();
    // Done before anything else because HasPoints and RegionCentre work from the extremes.
    for (M2DSliceRegion const& r : list)
        r._ValidateExtremes();
    long const dummy = regions.GetDummyRegionIndex();
    // Regions are moved by value: remember the dummy region by its position to find it afterwards.
    std::vector<std::pair<M2DSliceRegion, bool>> items;
    items.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        items.emplace_back(std::move(list[i]), long(i) == dummy);
    std::size_t const withPoints =
        PartitionStable(items, [](std::pair<M2DSliceRegion, bool> const& r) { return HasPoints(r.first); });
    // Just the regions with points take part; those without keep their relative order behind them.
    M2DSliceUtilities::SortWithTSM(
        items, 0, withPoints,
        [](auto const& a, auto const& b) { return RegionDistance2(a.first, b.first); },
        [](auto const& r) { return RegionCentre(r.first); });
    list.clear();
    // Stays -1 if the old index pointed at no region; otherwise it follows the dummy region to its
    // new place, for example from 0 to 3.
    long newDummy = -1;
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        if (items[i].second)
            newDummy = long(i);
        list.push_back(std::move(items[i].first));
    }
    regions.SetDummyRegionIndex(newDummy);
}
} // namespace M2DSliceStackPostProcess
