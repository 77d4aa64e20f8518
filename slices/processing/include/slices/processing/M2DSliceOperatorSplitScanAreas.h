#pragma once
// Distributes one slice over the scan areas of a machine: the columns between the x split lines and the
// rows between the y split lines, one output slice per area.

#include "slices/processing/ParametersScanAreas.h"
#include "slices/slicedata/M2DSlice.h"

#include <cstdint>
#include <string>
#include <vector>

// The output of column i (from the left) and row j (from the bottom) is slot i + j * (x lines + 1). The
// input is emptied: slot 0 takes its content over, and each split line cuts the vectors and points of
// the slots it separates (see M2DSliceOperatorSplitScanArea), numbering every block with its slot in
// IndexScanArea. Without split lines slot 0 holds the whole input, contours included; after a split the
// outputs hold only vectors and points. Split lines are expected in ascending order; the caller passes
// empty output slices.
class M2DSliceOperatorSplitScanAreas
{
public:
    virtual ~M2DSliceOperatorSplitScanAreas() = default;

    void SetInputSlice(M2DSlice* slice) { m_input = slice; }
    // (x lines + 1) * (y lines + 1) existing slices (not owned).
    void SetOutputSlices(std::vector<M2DSlice*>* slices) { m_outputs = slices; }
    // addOverlap: each split line lies at its coordinate plus its overlap.
    void SetParameters(ParametersScanAreas const& p, bool addOverlap)
    {
        m_splitX = p.ScanAreas.SplitX;
        m_splitY = p.ScanAreas.SplitY;
        m_addOverlap = addOverlap;
    }
    // False, with nothing changed and the reason in GetLastError, without input, with fewer output
    // slices than scan areas or with a missing one.
    bool Operate();
    std::string const& GetLastError() const { return m_error; }

private:
    M2DSlice* m_input = nullptr;
    std::vector<M2DSlice*>* m_outputs = nullptr;
    std::vector<ParametersScanAreas::ScanAreaBoundary> m_splitX;
    std::vector<ParametersScanAreas::ScanAreaBoundary> m_splitY;
    bool m_addOverlap = false;
    std::string m_error;
};
