#pragma once
// Distributes one slice over the scan areas of a machine: the rectangles between split lines in x and y.

#include "slices/slicedata/M2DSlice.h"

#include <cstdint>
#include <vector>

struct ScanAreaBoundary
{
    std::int64_t coordinate = 0; // position of the split line
    std::int64_t overlap = 0;    // how far the line moves on layers that shift it
};

struct ParametersScanAreas
{
    struct ScanAreas
    {
        std::vector<ScanAreaBoundary> SplitX;
        std::vector<ScanAreaBoundary> SplitY;
    };
    struct ScanAreas ScanAreas;

    std::size_t GetNumScanAreas() const { return (ScanAreas.SplitX.size() + 1) * (ScanAreas.SplitY.size() + 1); }
};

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
