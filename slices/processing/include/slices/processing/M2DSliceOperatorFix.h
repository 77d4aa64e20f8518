#pragma once

#include "slices/slicedata/M2DSliceLayers.h"

#include <cstdint>

class M2DSlice;

// Repairs the contours of one slice: joins open contours whose ends lie closer than the gap distance,
// closes contours whose own ends nearly meet, unifies the result when everything is closed, and can
// unify again and close gaps narrower than a width with a pair of opposite offsets. Input and output
// may be the same slice. Reports nothing: contours that stay open are written open (and not unified).
class M2DSliceOperatorFix
{
public:
    struct Parameters
    {
        struct GapFill
        {
            GapFill(); // on, 0.2 mm in the internal units in force
            bool enabled = true;
            std::int64_t distance = 0; // largest gap bridged, internal units
        };
        struct Unify
        {
            Unify() = default; // off, 0
            bool enabled = false;
            std::int64_t distance = 0; // width of the gaps the pair of offsets closes, internal units
        };
        GapFill gapFill;
        Unify unify;
    };

    M2DSliceOperatorFix() = default;
    virtual ~M2DSliceOperatorFix() = default;

    void SetInputSlice(M2DSlice const* slice) { m_input = slice; }
    void SetOutputSlice(M2DSlice* slice) { m_output = slice; }
    // The gap fill, then the unify step; nothing without both slices.
    void Operate();

    Parameters parameters;

protected:
    // The nearest open contour of the layer (the contour itself included) from the contour's end to a
    // candidate's start (atEnd) or from a candidate's end to the contour's start, the first in layer order
    // of equally near ones; null when none lies closer than the gap distance. `distance` receives the
    // smallest distance (0 for a closed contour; while contours are being connected, only distances
    // within reach are measured, else it is infinite).
    M2DSliceContour* _FindContourToConnect(M2DSliceContour& contour, M2DSliceContourLayer& layer, bool atEnd,
                                           double& distance) const;
    // Closes an open contour whose end lies closer than the gap distance to its start.
    bool _TryToCloseContour(M2DSliceContour& contour) const;
    bool _ConnectContours(M2DSliceContourLayer& layer) const;
    void _AppendContours(M2DSliceContourLayer& layer, M2DSliceContour& c, M2DSliceContour& k, bool atEnd) const;
    void _DoGapFill();
    void _DoUnify();

private:
    class EndIndex;

    M2DSlice const* m_input = nullptr;
    // The grid of open contour ends while _ConnectContours runs (nearest ends in constant time).
    mutable EndIndex* m_endIndex = nullptr;
    M2DSlice* m_output = nullptr;
};
