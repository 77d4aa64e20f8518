#pragma once
// Removes from a border the areas that an inward offset by a given distance would lose (areas thinner
// than twice the distance).

#include "slices/slicedata/M2DSliceLayers.h"

#include <cstdint>

class M2DSliceOperatorTrimThinAreas
{
public:
    // The border to clean in place (not owned).
    void SetBorder(M2DSliceContourLayer* border) { m_border = border; }
    // The inward offset distance, internal units.
    void SetOffset(long offset) { m_offset = offset; }
    // Offsets the border by the distance, finds what the offset loses besides simple corners, grows that
    // by 100 units and subtracts it from the border. False without a border; true otherwise.
    bool Operate();

private:
    std::int64_t m_offset = 0;
    M2DSliceContourLayer* m_border = nullptr;
};

namespace M2DSliceUtilities
{
// Runs M2DSliceOperatorTrimThinAreas on the layer with this offset; its result.
bool RemoveThinAreas(M2DSliceContourLayer& layer, long offset);
} // namespace M2DSliceUtilities
