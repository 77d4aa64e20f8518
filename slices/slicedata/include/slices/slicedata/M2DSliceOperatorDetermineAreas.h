#pragma once

#include "slices/slicedata/M2DSliceLayers.h"

#include "triangles/data/masks/MDataMask.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class M2dBoolean;
struct M2dGraphLine;

// The islands of a contour layer (or of one layer minus another): builds the boolean graph of the layer,
// keeps the lines that bound the filled area, and walks connected lines to collect, per island, the input
// contours that bound it. One object serves one determination.
class M2DSliceOperatorDetermineAreas
{
public:
    // One input contour, the layer it comes from and its position in the input: the contours of the
    // layers given, counted from 0 in layer order, the subtracted layer's after the first layer's. Pairs
    // of outer contours order first, then by position, so the first pair of an area is its outer contour
    // (when it has one), the holes follow in input order, and the order does not depend on where the
    // contours lie in memory. (Pairs made elsewhere with equal positions fall back to the addresses.)
    struct ContourBorderPair
    {
        M2DSliceContour const* contour = nullptr;
        M2DSliceContourLayer const* layer = nullptr;
        std::uint64_t position = 0;
        bool operator<(ContourBorderPair const& other) const;
    };
    // One island: its contours and the layers they come from.
    struct Area
    {
        std::set<ContourBorderPair> contours;
        std::set<M2DSliceContourLayer const*> layers;
    };

    M2DSliceOperatorDetermineAreas();
    ~M2DSliceOperatorDetermineAreas();
    M2DSliceOperatorDetermineAreas(M2DSliceOperatorDetermineAreas const&) = delete;
    M2DSliceOperatorDetermineAreas& operator=(M2DSliceOperatorDetermineAreas const&) = delete;

    // The islands of the layer, into `areas`. The lines that connect the contours are laid in full, in
    // pieces of 5 mm across the layer's extent: when they would need more than 2^20 pieces (two contours
    // some 2.6e10 units apart, nearer with many contours at different heights) an error naming the span is
    // logged and the result is false with `areas` untouched; true otherwise. Throws std::bad_alloc, and
    // std::length_error for coordinates the boolean graph cannot take.
    bool DetermineAreas(M2DSliceContourLayer const* layer);
    // The islands of the layer minus `subtracted` (its contours enter reversed). True, or false as
    // DetermineAreas.
    bool DetermineAreasSubtraction(M2DSliceContourLayer const* layer, M2DSliceContourLayer const* subtracted);

    // Adds the contours of the layer as lines (reversed when asked; `operand` marks the second kind),
    // each recording its contour, layer and position (counted on over the calls), and one shell per
    // contour.
    void _AddBorderToBoolean(M2DSliceContourLayer const* layer, bool reverse, bool operand,
                             bool unused = false);
    // Keeps the contour lines with coverage 0 and the connecting lines with coverage above 0.
    void _FilterLines();
    // Connected lines into areas; in the plain mode a contour joins one area only.
    void _DetermineAreas(bool subtraction);

    std::vector<Area> areas;                               // the result
    M2DSliceContourLayer const* firstLayer = nullptr;      // the layer last given
    M2DSliceContourLayer const* subtractedLayer = nullptr; // null unless DetermineAreasSubtraction ran

private:
    // Whether the connecting lines for the lines added so far stay within the graph's bound; logs the
    // refusal when not.
    bool _ConnectingLinesFit();

    std::unique_ptr<M2dBoolean> m_graph;
    std::unique_ptr<MDataMask<M2dGraphLine, M2DSliceContour const*>>
        m_contourMask; // released before the graph
    std::unique_ptr<MDataMask<M2dGraphLine, M2DSliceContourLayer const*>> m_layerMask;
    std::unique_ptr<MDataMask<M2dGraphLine, std::uint64_t>> m_positionMask; // the contour's position
    std::uint64_t m_nextPosition = 0; // the position of the next contour added
};
