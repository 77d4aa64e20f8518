#pragma once
// Distributes one slice over the scan areas of a machine: the rectangles between split lines in x and y.

#include "slices/processing/ParametersScanAreas.h"
#include "slices/slicedata/M2DSlice.h"

#include <cstdint>
#include <vector>

using ScanAreaBoundary = ParametersScanAreas::ScanAreaBoundary;

// Area i (i mod nx the column from the left, i div nx the row from the bottom) receives the parts of the
// input's border contours, vectors and points inside its rectangle. Split lines are expected in
// ascending order.
class M2DSliceOperatorSplitScanAreas
{
public:
    void SetInputSlice(M2DSlice* slice) { m_input = slice; }
    // Needs one slice per scan area.
    void SetOutputSlices(std::vector<M2DSlice*>* slices) { m_outputs = slices; }
    // shift: the split lines move by their overlaps.
    void SetParameters(ParametersScanAreas const& p, bool shift)
    {
        m_parameters = p;
        m_shift = shift;
    }
    // False (nothing written) without input, or with fewer output slices than scan areas.
    bool Operate();

private:
    M2DSlice* m_input = nullptr;
    std::vector<M2DSlice*>* m_outputs = nullptr;
    ParametersScanAreas m_parameters;
    bool m_shift = false;
};
