/*
 * Builds one ordered list of vector block pointers from several slices, without changing the
 * slices or owning the blocks. Blocks are collected slice by slice, grouped into regions by their
 * type indices, and the regions are ranked by their smallest x after a turn by the sort angle. The
 * criteria object decides the order of blocks inside a group, and the classes differ in how large
 * that group is: the whole platform, a region, or the regions of a part in turn. The pointers in
 * the result stay valid only while the slices keep their blocks.
 */
#include "slices/processing/M2DSliceOperatorSortRegions.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/slicedata/M2DSliceTransformation.h"

#include <algorithm>
#include <map>
#include <numbers>
#include <tuple>
#include <unordered_set>

void M2DSliceOperatorSortBase::_GetMinimumXValue(M2DSliceVectorBlock const& block, double angle, std::int64_t& x)
{
    // An empty block keeps this maximum, so it never lowers the minimum of its region, and a
    // region of empty blocks sorts last.
    x = std::numeric_limits<std::int64_t>::max();
    M2DSliceUtilities::TransformationMatrix turn;
    // The angle arrives in radians while MakeRotation is given degrees: pi / 2 becomes -90.
    // Turning by the negative angle lets a plain comparison of x rank blocks along a slanted
    // direction.
    turn.MakeRotation(-angle * 180.0 / std::numbers::pi);
    for (M2DSliceVector const& v : block)
    {
        std::int64_t px = v.x1, py = v.y1, qx = v.x2, qy = v.y2;
        M2DSliceUtilities::TransformPoint(turn, px, py);
        M2DSliceUtilities::TransformPoint(turn, qx, qy);
        x = std::min({x, px, qx});
    }
}

void M2DSliceOperatorSortBase::_GetMinimumXValueForRegion(std::vector<M2DSliceVectorBlock const*> const& blocks, double angle,
                                                          std::int64_t& x)
{
    x = std::numeric_limits<std::int64_t>::max();
    for (M2DSliceVectorBlock const* b : blocks)
    {
        std::int64_t m = 0;
        _GetMinimumXValue(*b, angle, m);
        x = std::min(x, m);
    }
}

// With once set, a block reached again through a slice listed twice is dropped and its first
// position counts; otherwise it appears as often as it is met. Null slices are skipped.
std::vector<M2DSliceVectorBlock const*> M2DSliceOperatorSortBase::_Collect(std::vector<M2DSlice const*> const& slices, bool once)
{
    std::vector<M2DSliceVectorBlock const*> out;
    std::unordered_set<M2DSliceVectorBlock const*> seen;
    for (M2DSlice const* s : slices)
    {
        if (s == nullptr)
            continue;
        for (M2DSliceVectorBlock const* b = s->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
            if (!once || seen.insert(b).second)
                out.push_back(b);
    }
    return out;
}

void M2DSliceOperatorSortPlatform::Sort(std::vector<M2DSlice const*> const& slices, std::vector<M2DSliceVectorBlock const*>& blocks)
{
    // Repeats are kept here, whereas the region sorts below ask for each block once.
    blocks = _Collect(slices, false);
    m_criteria->Sort(m_order, blocks);
}

void M2DSliceOperatorSortRegions::Sort(std::vector<M2DSlice const*> const& slices, std::vector<M2DSliceVectorBlock const*>& blocks)
{
    std::vector<VectorBlockRegion> regions;
    std::map<std::tuple<std::int64_t, std::int64_t, bool>, std::size_t> byKey;
    for (M2DSliceVectorBlock const* b : _Collect(slices, true))
    {
        M2DSliceVectorTypeInfo const& t = b->GetTypeInfo();
        auto const key = std::make_tuple(t.GetIndex(e2DSliceVectorTypeIndexModel), t.GetIndex(e2DSliceVectorTypeIndexArea),
                                         t.GetFlag(e2DSliceVectorTypeFlagIsSupport));
        // The candidate index is the size before the push below, which is exactly where a new
        // region will land. For a known key emplace changes nothing and returns the stored index.
        auto [it, made] = byKey.emplace(key, regions.size());
        if (made)
        {
            VectorBlockRegion r;
            r.model = std::get<0>(key);
            r.area = std::get<1>(key);
            r.support = std::get<2>(key);
            r.number = static_cast<std::int64_t>(regions.size()) + 1;
            regions.push_back(r);
        }
        regions[it->second].blocks.push_back(b);
    }
    for (VectorBlockRegion& r : regions)
    {
        // The blocks are sorted inside their region first; the minimum x does not depend on their
        // order.
        m_criteria->Sort(m_order, r.blocks);
        _GetMinimumXValueForRegion(r.blocks, m_angle, r.minimumX);
    }
    // repeatedly the unprocessed region of smallest minimum x, the later of equal values first
    std::vector<std::size_t> ordered(regions.size());
    for (std::size_t i = 0; i < ordered.size(); ++i)
        ordered[i] = i;
    // Sorting indices leaves the regions in place. The tie rule gives a total order, so std::sort
    // is deterministic: minimum values 10, 5, 10 give the order 1, 2, 0.
    std::sort(ordered.begin(), ordered.end(), [&](std::size_t a, std::size_t b) {
        return regions[a].minimumX != regions[b].minimumX ? regions[a].minimumX < regions[b].minimumX : a > b;
    });
    blocks.clear();
    // The two passes take opposite values of the support flag, so each region is written in
    // exactly one of them. With m_supportFirst set, all support regions precede the others, and
    // the x order holds within each pass.
    for (bool supportPass : {m_supportFirst, !m_supportFirst})
        for (std::size_t i : ordered)
        {
            regions[i].processed = true;
            if (regions[i].support == supportPass)
                blocks.insert(blocks.end(), regions[i].blocks.begin(), regions[i].blocks.end());
        }
}

// Returns the index of the first candidate whose outline contains the start of the block's first
// vector; the other vectors are not tested. The result 0 stands for the first candidate, but also
// for an empty block and for no match.
std::size_t M2DSliceOperatorSortRegions::_GetContourInsideVectorBlock(M2DSliceVectorBlock const& block,
                                                                     std::vector<M2DSliceVectorBlock const*> const& candidates)
{
    if (block.empty())
        return 0;
    std::vector<MMPoint2d<long>> const start{MMPoint2d<long>(block.front().x1, block.front().y1)};
    for (std::size_t i = 0; i < candidates.size(); ++i)
    {
        // Fewer than three vectors cannot enclose an area.
        if (candidates[i] == nullptr || candidates[i]->size() < 3)
            continue;
        M2DSliceContourLayer outline;
        M2DSliceContour* c = outline.AddNewContour();
        c->SetClosed(true);
        // Only the start points are taken, as the end of each vector is expected to be the start
        // of the next, and the closed flag supplies the last edge.
        for (M2DSliceVector const& v : *candidates[i])
            c->AppendPoint(v.x1, v.y1);
        std::vector<bool> inside;
        if (M2DSliceUtilities::DeterminePointPositions(outline, start, inside) && inside[0])
            return i;
    }
    return 0;
}

void I2DSLiceOperatorVectorBlockSortInRegions::Sort(std::vector<M2DSlice const*> const& slices,
                                                    std::vector<M2DSliceVectorBlock const*>& blocks)
{
    std::vector<VectorBlockRegion> regions;
    std::map<std::pair<std::int64_t, std::int64_t>, std::size_t> byKey;
    for (M2DSliceVectorBlock const* b : _Collect(slices, true))
    {
        M2DSliceVectorTypeInfo const& t = b->GetTypeInfo();
        // Support is not part of this key, so support and other blocks of the same model and area
        // share a region.
        auto const key = std::make_pair(t.GetIndex(e2DSliceVectorTypeIndexModel), t.GetIndex(e2DSliceVectorTypeIndexArea));
        auto [it, made] = byKey.emplace(key, regions.size());
        if (made)
        {
            VectorBlockRegion r;
            r.model = key.first;
            r.area = key.second;
            r.number = static_cast<std::int32_t>(regions.size()) + 1;
            regions.push_back(r);
        }
        regions[it->second].blocks.push_back(b);
    }
    for (VectorBlockRegion& r : regions)
        _GetMinimumXValueForRegion(r.blocks, m_angle, r.minimumX);
    // Equal minimum values keep the order in which the regions were first met, the reverse of the
    // tie rule in M2DSliceOperatorSortRegions. The indices in byKey no longer match after this, so
    // grouping has to be finished before.
    std::stable_sort(regions.begin(), regions.end(),
                     [](VectorBlockRegion const& a, VectorBlockRegion const& b) { return a.minimumX < b.minimumX; });
    blocks.clear();
    // The derived class decides here how the ranked regions are flattened into the list.
    _CollectVectorBlockRegions(regions, m_order, blocks);
}

void M2DSLiceOperatorVectorBlockSortInRegionsPlatform::_CollectVectorBlockRegions(std::vector<VectorBlockRegion> const& regions,
                                                                                   std::vector<M2DSliceVectorTypeInfo> const& order,
                                                                                   std::vector<M2DSliceVectorBlock const*>& blocks)
{
    blocks.clear();
    for (VectorBlockRegion const& r : regions)
        blocks.insert(blocks.end(), r.blocks.begin(), r.blocks.end());
    // The criteria see all blocks at once, so blocks of different regions may interleave; the
    // region order is merely the order they are handed over in.
    m_criteria->Sort(order, blocks);
}

void M2DSLiceOperatorVectorBlockSortInRegionsRegion::_CollectVectorBlockRegions(std::vector<VectorBlockRegion> const& regions,
                                                                                 std::vector<M2DSliceVectorTypeInfo> const& order,
                                                                                 std::vector<M2DSliceVectorBlock const*>& blocks)
{
    blocks.clear();
    for (VectorBlockRegion const& r : regions)
    {
        // The regions are const here, so a copy is sorted.
        std::vector<M2DSliceVectorBlock const*> own = r.blocks;
        m_criteria->Sort(order, own);
        blocks.insert(blocks.end(), own.begin(), own.end());
    }
}

void M2DSLiceOperatorVectorBlockSortInRegionsPart::_CollectVectorBlockRegions(std::vector<VectorBlockRegion> const& regions,
                                                                               std::vector<M2DSliceVectorTypeInfo> const& order,
                                                                               std::vector<M2DSliceVectorBlock const*>& blocks)
{
    // Keeps the parts in order of first appearance, which iterating the map would replace by model
    // number. As the regions arrive ranked by x, a part takes the place of its foremost region:
    // models 2, 1, 2 come out as 2, 2, 1.
    std::vector<std::int64_t> parts;
    std::map<std::int64_t, std::vector<VectorBlockRegion const*>> byPart;
    for (VectorBlockRegion const& r : regions)
    {
        auto& list = byPart[r.model];
        // operator[] has just created the list if the model is new, so an empty list marks its
        // first appearance.
        if (list.empty())
            parts.push_back(r.model);
        list.push_back(&r);
    }
    blocks.clear();
    for (std::int64_t part : parts)
        for (VectorBlockRegion const* r : byPart[part])
        {
            std::vector<M2DSliceVectorBlock const*> own = r->blocks;
            m_criteria->Sort(order, own);
            blocks.insert(blocks.end(), own.begin(), own.end());
        }
}
