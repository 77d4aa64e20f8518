#pragma once
// Cuts an area into the cells of a regular grid. Each cell comes back in its own coordinates (the cell's
// lower-left corner at the origin of the grid frame) with the transformation that maps it back to the
// slice: first the translation to the cell's place in the grid frame, then the rotation of the grid.
//
// Cells are squares of side Size for Rectangular, Diamond (the grid turned by a further 45 degrees),
// StripeSquares and the shapes not given their own geometry here (Hexagonal, StripeHexagons,
// StripeBricks); Stripe cells are bands of width Size across the whole area. Every cell is widened by
// Overlap on each side. Cell numbers are unique per run and odd exactly for the cells of the odd colour
// of a chess board (for stripes, the odd bands).

#include "slices/processing/M2DSliceGridSplitParameters.h"
#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceTransformation.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

class M2DSliceOperatorGridSplit
{
public:
    struct Options
    {
        bool first = false;
        bool second = false;
        bool third = false;
    };

    struct Cell
    {
        boost::shared_ptr<M2DSliceContourLayer> area;                       // in cell coordinates
        boost::shared_ptr<M2DSliceUtilities::iTransformation> transformation; // cell to slice
        std::int64_t cellId = -1;       // for CreateCellContour
        std::int32_t cellNumber = 0;    // its parity chooses the hatch direction
    };

    // Appends one record per cell that the area reaches to `output`. False (nothing appended) when the
    // input or output is missing or Size is not positive.
    bool Operate();
    // The whole outline of a cell of the last run, in slice coordinates (clockwise); false for an
    // unknown id.
    bool CreateCellContour(std::int64_t cellId, M2DSliceContour& contour) const;

    M2DSliceContourLayer const* input = nullptr;
    std::vector<Cell>* output = nullptr;
    Options options;
    M2DSliceGridSplitParameters parameters;
    std::uint64_t layerIndex = 0;
    // Set: cells are cut from the area by intersection; clear: trimmed and connected (cut the same way
    // here).
    bool intersect = true;

private:
    struct Outline
    {
        double x0, y0, x1, y1; // grid frame
    };
    std::vector<Outline> m_outlines;
    double m_rotation = 0.0;
};
