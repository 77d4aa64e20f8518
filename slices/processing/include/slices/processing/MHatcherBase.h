#pragma once
// The scan-line sweep that turns polygon edges into hatch vectors.

#include "slices/processing/MHatchLayer.h"

#include <cstdint>
#include <vector>

// 64-bit values kept in ascending order; a value goes in before the first one not smaller than it.
class MHatchArray
{
public:
    void ADD(std::int64_t value);
    void CLEAR() { m_count = 0; }
    std::size_t GetCount() const { return m_count; }
    std::int64_t operator[](std::size_t i) const { return m_values[i]; }

private:
    std::vector<std::int64_t> m_values; // grows by 10 slots at a time
    std::size_t m_count = 0;
};

class MHatcherBase
{
public:
    // One polygon edge in the hatch frame, its lower-u end first.
    struct Edge
    {
        std::int64_t vLower = 0, vUpper = 0, uLower = 0, uUpper = 0;
    };

    MHatcherBase() = default;
    virtual ~MHatcherBase() = default;

    // Adds the edge (u0, v0)-(u1, v1) to the pending edges.
    void NEW_TEMP_ELEMENT(std::int64_t u0, std::int64_t v0, std::int64_t u1, std::int64_t v1);
    std::size_t GetNumPendingEdges() const { return m_pending.size(); }

    // spacing * (u / spacing - 2), integer division truncating towards zero.
    static std::int64_t _GetFirstHatchPosition(std::int64_t spacing, std::int64_t u);

    std::int64_t sweepOffset = 0;

protected:
    // Sweeps every pending edge into the output layer, one scan line each spacing from the first hatch
    // position (plus the sweep offset); the edges are consumed. A spacing <= 0 sweeps nothing (the edges
    // are dropped).
    void _DoLineSweep(std::int64_t spacing);

    MHatchLayer* m_output = nullptr;

private:
    std::vector<Edge> m_pending;
    MHatchArray m_intersections;
};
