/*
 * Estimates the size of a slice file from per-layer figures, either as one total or as the ranges
 * that result from splitting at a maximum size. Both paths get the header and layer figures from
 * _EstimateFileSizesIndividualSlices and add them up.
 */
#include "am/sliceio/I2DSliceIOFileSizeEstimate.h"

#include <algorithm>

void I2DSliceIOFileSizeEstimate::EstimatedRange::Add(EstimatedRange const& other)
{
    count += other.count;
    size += other.size;
    zFirst = std::min(zFirst, other.zFirst);
    zLast = std::max(zLast, other.zLast);
}

bool I2DSliceIOFileSizeEstimate::EsimateTotalFileSize(ISource2DSlices const& source, EstimatedRange& total)
{
    EstimatedRange header;
    std::vector<EstimatedRange> layers;
    _EstimateFileSizesIndividualSlices(source, header, layers);
    total = header;
    for (EstimatedRange const& layer : layers)
    {
        total.count += layer.count;
        total.size += layer.size;
    }
    if (!layers.empty())
    {
        // Takes the range from the end layers, which relies on layers being in ascending z order.
        total.zFirst = layers.front().zFirst;
        total.zLast = layers.back().zLast;
    }
    return true;
}

bool I2DSliceIOFileSizeEstimate::EstimateFileRanges(ISource2DSlices const& source,
                                                    std::vector<EstimatedRange>& ranges)
{
    ranges.clear();
    if (!m_options.split)
        return true;
    EstimatedRange header;
    std::vector<EstimatedRange> layers;
    _EstimateFileSizesIndividualSlices(source, header, layers);
    EstimatedRange running = header;
    for (EstimatedRange const& layer : layers)
    {
        EstimatedRange candidate = running;
        candidate.Add(layer);
        // The count test lets a file take at least one layer, even one above the limit. Each new
        // file starts with the header's size again: with a limit of 100, a header of 10 and three
        // layers of 40, the files come to 90 and 50.
        if (candidate.size > std::int64_t(m_options.maxFileSize) && running.count > header.count)
        {
            ranges.push_back(running);
            running = header;
            running.Add(layer);
        }
        else
            running = candidate;
    }
    ranges.push_back(running);
    return true;
}
