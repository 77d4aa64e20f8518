#pragma once
// One cut of a slice at a split line: its vectors and points go to a lower and an upper slice, vectors
// that cross the line are cut there. Contours are not carried.

#include "slices/slicedata/M2DSlice.h"

#include <cstdint>

class M2DSliceOperatorSplitScanArea
{
public:
    virtual ~M2DSliceOperatorSplitScanArea() = default;

    void SetInputSlice(M2DSlice* slice) { m_input = slice; }
    // Both outputs receive new blocks in addition to what they hold (not owned).
    void SetOutputSlices(M2DSlice* lower, M2DSlice* upper)
    {
        m_lower = lower;
        m_upper = upper;
    }
    // Every vector block and point block of the input gives one block per output (dropped again when it
    // stays empty), carrying the input block's type info with the output's number in IndexScanArea. A
    // vector with both ends at or below the split coordinate goes down, one at or above it (and not
    // down) up, any other is cut at the line and keeps its direction. Points at or below go down. False
    // (nothing done) without input or outputs.
    bool Operate();

    std::int64_t splitCoordinate = 0; // internal units: x when splitAlongX, else y
    std::int16_t lowerScanArea = -1;
    std::int16_t upperScanArea = -1;
    bool splitAlongX = true;

private:
    M2DSlice* m_input = nullptr;
    M2DSlice* m_lower = nullptr;
    M2DSlice* m_upper = nullptr;
};
