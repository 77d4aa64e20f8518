/*
 * Reorders the blocks of a layer by the gas flow direction and makes blocks wait for those of
 * regions that come earlier in that order. The constructor fetches the shrunk regions of each
 * field; Sort gathers them into one list, sorts it, notes a block ID per region, finds overlaps
 * between extended boxes and then rebuilds the layer's block list. These steps share the sorted
 * list, and both the grid and the dependencies refer to regions by position in it, so its order
 * must not change once it is sorted. Block IDs are collected before the rebuild, because the
 * rebuild moves the blocks out of the layer.
 */
#include "am/jobfile/buildjob/GasFlowSorting.h"

#include "GasFlowRegionGrid.h"

#include "slices/processing/M2DSliceOperatorDetermineRegions.h"

#include <algorithm>

namespace TrevAM
{
namespace BuildJob
{

namespace
{
// Shrinking separates outlines that touch, so touching boxes do not merge into one region. A positive
// offset shrinks areas.
constexpr long g_shrink = 2;

// Relies on the order of the position enumerators: whatever ranks below Outside counts as held,
// which includes the outline.
bool HoldsPoint(M2DSliceRegion const& region, std::int64_t x, std::int64_t y)
{
    return region.GetPosition(double(x), double(y)) < M2DSliceRegion::Outside;
}

// Gives null for a missing as well as for an empty vector block, so callers need one test before
// they use front() or the middle element.
M2DSliceVectorBlock const* VectorsOf(DataBlock const& block)
{
    M2DSliceVectorBlock const* vectors = block.GetVectorBlock();
    return vectors != nullptr && !vectors->empty() ? vectors : nullptr;
}
} // namespace

// Value-initialised, so each rule keeps the default from its declaration.
GasFlowRules GasFlowRules::Ruvo()
{
    return GasFlowRules();
}

// Aggregate initialisation in declaration order; a rule added behind the fifth member would
// silently keep its default here.
GasFlowRules GasFlowRules::Blt()
{
    return GasFlowRules{true, true, true, true, true};
}

// One region in the list that Sort builds. The entry does not own its region: the shared results
// in m_fields keep it alive.
struct GasFlowQuadSorting::RegionEntry
{
    M2DSliceRegion const* region = nullptr;
    // Index into m_fields, compared with the Refs.Field of the blocks and with the field number
    // computed from row and column.
    std::int64_t field = 0;
    GasFlowBox bounds;                  // the region's own box
    GasFlowBox box;                     // extended
    std::int64_t blockId = -1;          // the last block located in the region
    std::vector<std::size_t> dependsOn; // positions in the sorted list

    // As HoldsPoint; the region's box, kept here, turns most points away without the call.
    bool Holds(std::int64_t x, std::int64_t y) const
    {
        // Limits are inclusive, so a point on the edge of the box still reaches the exact test.
        double const px = double(x), py = double(y);
        if (px < double(bounds.XMin) || px > double(bounds.XMax) || py < double(bounds.YMin) ||
            py > double(bounds.YMax))
            return false;
        return HoldsPoint(*region, x, y);
    }
    // Both ends of the middle vector lie in the region (or on its outline).
    bool HoldsMiddle(M2DSliceVector const& v) const { return Holds(v.x1, v.y1) && Holds(v.x2, v.y2); }
};

namespace
{
// Needs a non-empty block. The index rounds down: 5 vectors give index 2, 4 also give 2, and a
// single vector gives 0.
M2DSliceVector const& MiddleVector(M2DSliceVectorBlock const& vectors)
{
    return vectors[vectors.size() / 2];
}
} // namespace

GasFlowQuadSorting::GasFlowQuadSorting(AdditionalSortingParameters const& parameters,
                                       GasFlowRules const& rules, DataLayer& layer,
                                       std::vector<M2DSliceContourLayer> const& fields,
                                       std::shared_ptr<GasFlowFieldRegions> cache)
    : m_parameters(parameters), m_rules(rules), m_layer(layer)
{
    // Without a shared cache a local one serves this constructor only; its results live on through
    // the pointers stored in m_fields.
    if (!cache)
        cache = std::make_shared<GasFlowFieldRegions>();
    m_fields.reserve(fields.size());
    for (M2DSliceContourLayer const& field : fields)
        m_fields.push_back(cache->Get(field, g_shrink));
}

GasFlowQuadSorting::~GasFlowQuadSorting() = default;

// Grows the region's box by BackExtension on the side where _SortRegions starts, and by
// SideExtension on both sides across the flow. With angle 0, back 100 and side 10, a box from (0,
// 0) to (50, 50) becomes (-100, -10) to (50, 60), so it reaches regions at smaller x, which sort
// earlier.
GasFlowBox GasFlowQuadSorting::_GetExtendedExtrems(M2DSliceRegion const& region) const
{
    GasFlowBox b{region.GetMinX(), region.GetMinY(), region.GetMaxX(), region.GetMaxY()};
    std::int64_t const back = m_parameters.BackExtension;
    std::int64_t const side = m_parameters.SideExtension;
    bool const reversed = m_rules.ReversedVerticalAngles;
    switch (m_parameters.GasFlowAngle)
    {
    case 0:
        b.XMin -= back;
        b.YMin -= side;
        b.YMax += side;
        break;
    case 180:
        b.XMax += back;
        b.YMin -= side;
        b.YMax += side;
        break;
    case 90:
    case 270:
        // True for 90 with normal and for 270 with reversed vertical angles. The same two cases
        // sort by ascending minimum y in _SortRegions; the two switches must be changed together,
        // or boxes would grow away from the earlier regions.
        if ((m_parameters.GasFlowAngle == 90) != reversed)
            b.YMin -= back;
        else
            b.YMax += back;
        b.XMin -= side;
        b.XMax += side;
        break;
    // Any other angle leaves the box at its own size.
    default:
        break;
    }
    return b;
}

// Puts the regions in flow order, starting at the edge that _GetExtendedExtrems pushes back. For
// angle 180, regions with maximum x of 30, 80 and 50 end up as 80, 50, 30.
void GasFlowQuadSorting::_SortRegions(std::vector<RegionEntry>& regions) const
{
    // Stable: ties keep field order, then the order of the regions in their field.
    auto by = [&](auto key, bool ascending) {
        // Descending order uses its own comparison instead of reversing an ascending result, which
        // would also reverse the ties.
        std::stable_sort(regions.begin(), regions.end(), [&](RegionEntry const& a, RegionEntry const& b) {
            return ascending ? key(a) < key(b) : key(a) > key(b);
        });
    };
    auto xMin = [](RegionEntry const& e) { return e.region->GetMinX(); };
    auto xMax = [](RegionEntry const& e) { return e.region->GetMaxX(); };
    auto yMin = [](RegionEntry const& e) { return e.region->GetMinY(); };
    auto yMax = [](RegionEntry const& e) { return e.region->GetMaxY(); };
    bool const reversed = m_rules.ReversedVerticalAngles;
    switch (m_parameters.GasFlowAngle)
    {
    case 90:
        reversed ? by(yMax, false) : by(yMin, true);
        break;
    case 180:
        by(xMax, false);
        break;
    case 270:
        reversed ? by(yMin, true) : by(yMax, false);
        break;
    // Covers 0 and every angle without a case of its own.
    default:
        by(xMin, true);
        break;
    }
}

// Notes for each region the ID that dependent blocks will wait for. Blocks are visited in layer
// order and later ones overwrite earlier ones, so the last match stays.
void GasFlowQuadSorting::_SetRegionBlockIds(std::vector<RegionEntry>& regions,
                                            GasFlowRegionGrid const& grid) const
{
    for (DataBlock const& block : m_layer.DataBlocks)
    {
        M2DSliceVectorBlock const* vectors = VectorsOf(block);
        if (vectors == nullptr)
            continue;
        if (m_rules.BlockIdByMiddleVector)
        {
            M2DSliceVector const& middle = MiddleVector(*vectors);
            // Testing the cell of the start point is enough, since a region that holds both ends
            // also holds the start. Candidates come in sorted order, so the block counts for the
            // first matching region only.
            for (std::size_t r : grid.Candidates(middle.x1, middle.y1))
                if (regions[r].HoldsMiddle(middle))
                {
                    regions[r].blockId = block.ID;
                    break;
                }
            continue;
        }
        M2DSliceVector const& first = vectors->front();
        // No break here: under this rule a block counts for every region that holds the start of
        // its first vector.
        for (std::size_t r : grid.Candidates(first.x1, first.y1))
            if (regions[r].Holds(first.x1, first.y1))
                regions[r].blockId = block.ID;
    }
}

// Links each region to the earlier ones whose extended boxes overlap its own. Only smaller
// positions are recorded, so the links between regions cannot form a cycle.
void GasFlowQuadSorting::_SetDependencies(std::vector<RegionEntry>& regions) const
{
    // All boxes must be ready first, because the pair test reads the extended box of both regions.
    for (RegionEntry& entry : regions)
        entry.box = _GetExtendedExtrems(*entry.region);
    for (std::size_t n = 1; n < regions.size(); ++n)
    {
        GasFlowBox const& r = regions[n].box;
        for (std::size_t j = 0; j < n; ++j)
        {
            GasFlowBox const& o = regions[j].box;
            // Strict comparisons: a box ending at x = 10 and one starting at x = 10 do not
            // overlap.
            if (r.XMin < o.XMax && o.XMin < r.XMax && r.YMin < o.YMax && o.YMin < r.YMax)
                regions[n].dependsOn.push_back(j);
        }
    }
}

// Assigns every block to at most one region, then writes the blocks field by field and appends
// those left over. Each block lands in the result exactly once, so none is lost or doubled.
void GasFlowQuadSorting::_Rebuild(std::vector<RegionEntry> const& regions, GasFlowRegionGrid const& grid)
{
    std::vector<DataBlock>& blocks = m_layer.DataBlocks;
    bool const atEnd = m_parameters.DependentsAtEnd;
    // Each block goes to the first region of the sorted list that holds it (of its own field when the
    // dependents go to the end), so no block is scanned twice. A block without vectors lies in none.
    std::vector<std::size_t> owner(blocks.size(), regions.size());
    for (std::size_t b = 0; b < blocks.size(); ++b)
    {
        M2DSliceVectorBlock const* vectors = VectorsOf(blocks[b]);
        if (vectors == nullptr)
            continue;
        M2DSliceVector const& middle = MiddleVector(*vectors);
        for (std::size_t r : grid.Candidates(middle.x1, middle.y1))
            if ((!atEnd || blocks[b].Refs.Field == regions[r].field) && regions[r].HoldsMiddle(middle))
            {
                owner[b] = r;
                break;
            }
    }
    // The blocks of each region in layer order.
    std::vector<std::vector<std::size_t>> members(regions.size());
    // An owner equal to regions.size() means that no region holds the block.
    for (std::size_t b = 0; b < blocks.size(); ++b)
        if (owner[b] < regions.size())
            members[owner[b]].push_back(b);

    std::vector<DataBlock> result;
    result.reserve(blocks.size());
    std::vector<bool> dependenciesWritten(regions.size(), false);
    // Moves block b out of the layer and adds the waits of region r. The IDs come from the region
    // entries, not from the blocks, which may already have been moved.
    auto take = [&](std::size_t b, std::size_t r) {
        DataBlock copy = std::move(blocks[b]); // every block is taken once
        RegionEntry const& entry = regions[r];
        // With the once rule only the first block taken from a region carries its waits; otherwise
        // each block does.
        if (!(m_rules.DependenciesOncePerRegion && dependenciesWritten[r]))
        {
            for (std::size_t d : entry.dependsOn)
            {
                RegionEntry const& other = regions[d];
                // No block was located in that region, so there is no ID to wait for.
                if (other.blockId == -1)
                    continue;
                if (m_rules.OnlyOtherFieldDependencies && other.field == entry.field)
                    continue;
                copy.Timing.Dependencies.emplace_back(other.blockId, DataBlockTiming::eWait);
            }
            dependenciesWritten[r] = true;
        }
        return copy;
    };

    // A negative size counts as zero; the grid then has no fields and all blocks go to the tail in
    // layer order.
    std::int64_t const rows = std::max<std::int64_t>(m_parameters.FieldRows, 0);
    std::int64_t const columns = std::max<std::int64_t>(m_parameters.FieldColumns, 0);
    std::vector<DataBlock> dependent;
    for (std::int64_t row = 0; row < rows; ++row)
        for (std::int64_t column = 0; column < columns; ++column)
        {
            // Row by row numbering: with 3 columns, row 1 and column 2 give field 5.
            std::int64_t const field = columns * row + column;
            dependent.clear();
            for (std::size_t r = 0; r < regions.size(); ++r)
            {
                if (regions[r].field != field)
                    continue;
                for (std::size_t b : members[r])
                {
                    // Decided by the overlaps found, even if the field rule keeps some or all of
                    // them from being written as waits.
                    if (atEnd && !regions[r].dependsOn.empty())
                        dependent.push_back(take(b, r));
                    else
                        result.push_back(take(b, r));
                }
            }
            // The held-back blocks follow the other blocks of the same field, not those of the
            // whole layer.
            for (DataBlock& block : dependent)
                result.push_back(std::move(block));
        }
    // Blocks in no region, and blocks of regions outside the grid, in layer order.
    std::int64_t const fields = rows * columns;
    // The first test also guards the index of the second. What passes was not taken above, so it
    // is still intact.
    for (std::size_t b = 0; b < blocks.size(); ++b)
        if (owner[b] == regions.size() || regions[owner[b]].field >= fields)
            result.push_back(std::move(blocks[b]));
    blocks = std::move(result);
}

// Runs the whole sequence at most once per object; a second run would append the same waits to the
// blocks again.
void GasFlowQuadSorting::Sort()
{
    if (m_sorted || m_fields.empty())
        return;
    m_sorted = true;
    std::vector<RegionEntry> regions;
    for (std::size_t k = 0; k < m_fields.size(); ++k)
    {
        // Regions without contours are left out, so they neither own blocks nor take part in
        // dependencies.
        for (M2DSliceRegion const& region : m_fields[k]->determined->GetRegions())
            if (!region.GetContoursConst().empty())
            {
                RegionEntry entry;
                entry.region = &region;
                entry.field = static_cast<std::int64_t>(k);
                entry.bounds = {region.GetMinX(), region.GetMinY(), region.GetMaxX(), region.GetMaxY()};
                regions.push_back(entry);
            }
    }
    // Must precede the grid and the dependencies, which both store positions in this list.
    _SortRegions(regions);
    // Every region holding a point lies in the point's cell of the grid, in sorted order.
    std::vector<GasFlowBox> bounds;
    // The grid gets the regions' own boxes, not the extended ones, because it locates points and
    // not overlaps.
    bounds.reserve(regions.size());
    for (RegionEntry const& entry : regions)
        bounds.push_back(entry.bounds);
    GasFlowRegionGrid const grid(bounds);
    _SetRegionBlockIds(regions, grid);
    _SetDependencies(regions);
    _Rebuild(regions, grid);
}

} // namespace BuildJob
} // namespace TrevAM
