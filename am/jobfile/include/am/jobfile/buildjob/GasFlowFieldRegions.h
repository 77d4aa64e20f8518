#pragma once

// The regions of the scan-field outlines the quad sorting works with: each outline layer shrunk a little
// and grouped into regions. Layers of a job often share their outlines, so the results are kept by the
// outlines' content and every layer with equal outlines takes the same one.

#include "slices/slicedata/M2DSliceLayers.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class M2DSliceOperatorDetermineRegions;

namespace TrevAM
{
namespace BuildJob
{

/// Shrunk outlines and their regions, computed once for each distinct outline layer. Safe to share
/// between threads.
class GasFlowFieldRegions
{
public:
    /// The shrunk outline layer and its regions, which point at its contours. Never changed once made
    /// (the regions' boxes are computed before it is handed out), so threads may read it together.
    struct Regions
    {
        Regions();
        ~Regions();
        M2DSliceContourLayer shrunk;
        std::unique_ptr<M2DSliceOperatorDetermineRegions> determined;
    };

    /// The regions of the outline layer shrunk by `shrink` internal units. Throws std::bad_alloc.
    std::shared_ptr<Regions const> Get(M2DSliceContourLayer const& field, long shrink);

private:
    std::mutex m_mutex;
    // Keyed by the shrink and everything of the outlines that the offset reads.
    std::map<std::vector<std::int64_t>, std::shared_ptr<Regions const>> m_regions;
};

} // namespace BuildJob
} // namespace TrevAM
