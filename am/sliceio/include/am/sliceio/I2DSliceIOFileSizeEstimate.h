#pragma once

#include "slices/slicedata/ISource2DSlices.h"

#include <cstdint>
#include <vector>

// The second base of formats that can split their output into files of bounded size: it estimates the
// bytes each layer takes and cuts the layers into consecutive ranges, one per output file.
class I2DSliceIOFileSizeEstimate
{
public:
    // One output file (or one layer, or the header).
    struct EstimatedRange
    {
        std::int64_t count = 0;           // layers (slices of distinct z) in the range
        std::int64_t size = 0;            // estimated bytes
        std::int64_t zFirst = 2147483647; // first z, internal units
        std::int64_t zLast = -2147483648; // last z

        void Reset() { *this = EstimatedRange(); }
        // Adds count and size, takes the smaller first z and the larger last z.
        void Add(EstimatedRange const& other);
    };

    struct Options
    {
        bool split = false;                  // split the output by size
        std::uint64_t maxFileSize = 5000000; // bytes per file
    };

    virtual ~I2DSliceIOFileSizeEstimate() = default;

    void SetOptions(Options const& options) { m_options = options; }
    Options const& GetOptions() const { return m_options; }

    // The header's size plus every layer's, from the first layer's z to the last layer's. True.
    bool EsimateTotalFileSize(ISource2DSlices const& source, EstimatedRange& total);
    // The ranges of the output files; empty when the split option is off. True.
    bool EstimateFileRanges(ISource2DSlices const& source, std::vector<EstimatedRange>& ranges);

protected:
    // The size written once per file, and one range per layer index of the source (count 1, its size,
    // its z as first and last z).
    virtual void _EstimateFileSizesIndividualSlices(ISource2DSlices const& source, EstimatedRange& header,
                                                    std::vector<EstimatedRange>& layers) = 0;

private:
    Options m_options;
};
