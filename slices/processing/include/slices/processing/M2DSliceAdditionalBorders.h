#pragma once
// Borders built from offsets of a contour layer: the additional borders of a layer or slice, and the
// incremental offset rings that fill an area from the outside in.

#include "slices/slicedata/M2DSliceLayers.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

class M2DSlice;

namespace M2DSliceUtilities
{
struct AdditionalBordersParameters
{
    AdditionalBordersParameters(); // spacing 0.1 mm in the internal units in force

    std::int64_t count = 1;          // number of borders; 0 in AddAdditionalBorders removes the slice's border
    std::int64_t replacingBorder = 0; // the border that replaces the slice's contours
    bool explicitOffsets = false;    // take the offsets from `offsets`
    std::int64_t firstOffset = 0;
    std::int64_t spacing = 0;
    std::vector<std::int64_t> offsets;
    bool flag = true;              // not read here
    bool fillArea = false;         // raise the count until the largest closed contour can be filled
    std::int64_t length = 0;       // not read here
    std::int64_t thinAreaOffset = 0; // non-zero: every offset border loses its thin areas at this offset

    // The first offset for a count of 0, the last list entry with explicit offsets, else
    // (count - 1) * spacing + first offset.
    std::int64_t GetMaxOffset() const;
};

class M2DSliceIncrementalOffsetParameters
{
public:
    M2DSliceIncrementalOffsetParameters() = default;
    M2DSliceIncrementalOffsetParameters(M2DSliceIncrementalOffsetParameters const&) = default;
    M2DSliceIncrementalOffsetParameters& operator=(M2DSliceIncrementalOffsetParameters const&) = default;
    bool operator==(M2DSliceIncrementalOffsetParameters const&) const = default;

    void SetNumhatchSteps(std::size_t n);
    std::size_t GetNumHatchSteps() const { return m_offsets.size(); }
    void SetHatchOffset(std::size_t i, std::uint64_t offset, std::int64_t overlap);
    std::uint64_t GetHatchOffset(std::size_t i) const { return m_offsets[i]; }
    std::int64_t GetHatchOverlap(std::size_t i) const { return m_overlaps[i]; }
    // Empties both lists; extend stays.
    void Disable();

    bool extend = false; // after the last step, repeat it until nothing is left

private:
    std::vector<std::uint64_t> m_offsets;
    std::vector<std::int64_t> m_overlaps;
};

// Fills `borders` and `offsets` with one border per offset (the layer itself for offset 0), each typed
// "BorderAdditional" with "IndexBorder" = its position, up to and including the first border that comes
// out empty. A count <= 0 leaves the outputs alone. False (outputs untouched) when the fill area is asked
// for with a spacing <= 0.
bool MakeAdditionalBorders(M2DSliceContourLayer const& layer, AdditionalBordersParameters const& p,
                           std::vector<boost::shared_ptr<M2DSliceContourLayer>>& borders, std::vector<long>& offsets);
// Adds the additional borders of the slice's contours to its vectors as polyline blocks; the replacing
// border (when its offset is not 0) replaces the slice's contours. A count of 0 removes the slice's
// contours, a negative count changes nothing. False (slice unchanged) as MakeAdditionalBorders.
bool AddAdditionalBorders(M2DSlice& slice, AdditionalBordersParameters const& p);
// Appends the rings of the steps and the remaining core to `out` as new layers the caller owns, the core
// first and the ring of the first step last. With extend, the last step is repeated only while it shrinks
// (a signed offset > 0).
void AddIncrementalOffsets(M2DSliceContourLayer const& layer, std::vector<M2DSliceContourLayer*>& out,
                           M2DSliceIncrementalOffsetParameters const& p);
} // namespace M2DSliceUtilities
