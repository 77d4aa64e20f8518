#pragma once

// Orders the data blocks of one layer along the protective gas flow of a machine with a grid of scan
// fields, and makes blocks wait for the blocks upstream of them. The quad sorting works region by region
// inside each field, the super-AGF sorting field by field. The RUVO and BLT families differ in a few
// rules, which GasFlowRules holds.

#include "am/jobfile/buildjob/DataBlock.h"
#include "am/jobfile/buildjob/GasFlowFieldRegions.h"

#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceRegions.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace TrevAM
{
namespace BuildJob
{

/// The scan-field grid and the gas flow. The field in row r and column c has the index
/// FieldColumns * r + c, the value data blocks carry in References Field.
class GasFlowRegionGrid;

struct AdditionalSortingParameters
{
    std::int64_t FieldRows = 0;
    std::int64_t FieldColumns = 0;
    /// Degrees; 0, 90, 180 and 270 select a direction. The quad sorting sorts any other angle as 0
    /// without extensions; the super-AGF sorting leaves the layer alone.
    std::int64_t GasFlowAngle = 0;
    /// Internal units a region's box grows against the sort direction.
    std::int64_t BackExtension = 0;
    /// Internal units a region's box grows on both sides across the sort direction.
    std::int64_t SideExtension = 0;
    /// Quad sorting: blocks of regions with dependencies after the other blocks of their field.
    bool DependentsAtEnd = false;
};

/// The rules in which the families differ.
struct GasFlowRules
{
    /// 90 sorts by YMax descending and 270 by YMin ascending (instead of YMin ascending, YMax descending).
    bool ReversedVerticalAngles = false;
    /// A region takes the ID of the last block located in it by its middle vector, one region per block;
    /// otherwise every region holding the start of a block's first vector takes the block's ID.
    bool BlockIdByMiddleVector = false;
    /// Only the first block taken for a region gets the region's dependencies.
    bool DependenciesOncePerRegion = false;
    /// Regions of the same field are not waited for.
    bool OnlyOtherFieldDependencies = false;
    /// The super-AGF groups are rotated for 90 and 180 (instead of 180 and 270).
    bool RotateFor90And180 = false;

    // Out of line: the sorting templates take their addresses, and an inline function would give those
    // templates the hidden visibility of inline members.
    static GasFlowRules Ruvo();
    static GasFlowRules Blt();
};

/// An axis-aligned box in internal units.
struct GasFlowBox
{
    std::int64_t XMin = 0;
    std::int64_t YMin = 0;
    std::int64_t XMax = 0;
    std::int64_t YMax = 0;
};

/// The quad sorting of one layer. Blocks without vectors (contours, point blocks, empty blocks) are
/// never located in a region and keep their order at the end of the layer.
class GasFlowQuadSorting
{
public:
    /// The layer is not owned and must outlive the sorting. The contour layers (one per field index) are
    /// shrunk and grouped into regions at once, or their regions are taken from `cache` where it holds
    /// them for equal outlines; without a cache the sorting computes its own.
    GasFlowQuadSorting(AdditionalSortingParameters const& parameters, GasFlowRules const& rules,
                       DataLayer& layer, std::vector<M2DSliceContourLayer> const& fields,
                       std::shared_ptr<GasFlowFieldRegions> cache = nullptr);
    ~GasFlowQuadSorting();
    GasFlowQuadSorting(GasFlowQuadSorting const&) = delete;
    GasFlowQuadSorting& operator=(GasFlowQuadSorting const&) = delete;

    /// Reorders the layer's blocks and adds wait dependencies. Runs once; later calls do nothing.
    void Sort();
    /// The region's box grown by the extensions of the gas-flow direction.
    GasFlowBox _GetExtendedExtrems(M2DSliceRegion const& region) const;

private:
    struct RegionEntry;
    void _SortRegions(std::vector<RegionEntry>& regions) const;
    void _SetRegionBlockIds(std::vector<RegionEntry>& regions, GasFlowRegionGrid const& grid) const;
    void _SetDependencies(std::vector<RegionEntry>& regions) const;
    void _Rebuild(std::vector<RegionEntry> const& regions, GasFlowRegionGrid const& grid);

    AdditionalSortingParameters m_parameters;
    GasFlowRules m_rules;
    DataLayer& m_layer;
    std::vector<std::shared_ptr<GasFlowFieldRegions::Regions const>> m_fields;
    bool m_sorted = false;
};

/// The super-AGF sorting of one layer: fields grouped in rows or columns across the gas flow, groups in
/// the gas-flow direction, the first block of every field waiting for the last blocks of the previous
/// group. A grid without fields, one of more than 65,536 fields, an angle that is no multiple of 90 or
/// a block outside the grid leaves the layer unchanged.
class GasFlowSuperAGFSorting
{
public:
    static constexpr std::int64_t MaxFields = 65536;

    GasFlowSuperAGFSorting(AdditionalSortingParameters const& parameters, GasFlowRules const& rules,
                           DataLayer& layer)
        : m_parameters(parameters), m_rules(rules), m_layer(layer)
    {
    }
    void Sort();
    /// The field indices of each group in scan order; empty when the layer would stay unchanged.
    std::vector<std::vector<std::int64_t>> GetGroups() const;

private:
    AdditionalSortingParameters m_parameters;
    GasFlowRules m_rules;
    DataLayer& m_layer;
};

} // namespace BuildJob
} // namespace TrevAM
