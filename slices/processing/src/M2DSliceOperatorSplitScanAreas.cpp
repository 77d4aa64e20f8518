/*
 * Cuts a slice into a grid of scan areas, one output slice per cell, stored row by row with nx + 1
 * cells in a row. The y cuts run first and fill the first cell of each row, then the x cuts pass
 * the remainder of all rows from column to column. As each cut works on what the previous one left
 * above it, the coordinates have to ascend.
 */
#include "slices/processing/M2DSliceOperatorSplitScanAreas.h"

#include "slices/processing/M2DSliceOperatorSplitScanArea.h"

namespace
{
// Moves the content of `slot` into a scratch slice, clears the slot and cuts the scratch slice into
// `lower` and `upper`.
void Cut(M2DSlice& lower, M2DSlice& upper, std::int64_t at, bool alongX, std::size_t lowerNumber, std::size_t upperNumber)
{
    M2DSliceZArea const z = lower.GetZArea();
    M2DSlice scratch(z);
    // The scratch copy allows the slot to be both the source of the cut and its lower target.
    scratch.CopyFrom(lower, true);
    lower.Clear();
    lower.GetZArea() = z; // the slot keeps its height
    M2DSliceOperatorSplitScanArea split;
    split.SetInputSlice(&scratch);
    split.SetOutputSlices(&lower, &upper);
    split.splitCoordinate = at;
    split.splitAlongX = alongX;
    split.lowerScanArea = static_cast<std::int16_t>(lowerNumber);
    split.upperScanArea = static_cast<std::int16_t>(upperNumber);
    split.Operate();
}
} // namespace

bool M2DSliceOperatorSplitScanAreas::Operate()
{
    std::size_t const nx = m_splitX.size(), ny = m_splitY.size(), c = nx + 1;
    std::size_t const n = c * (ny + 1);
    m_error.clear();
    if (m_input == nullptr || m_outputs == nullptr)
        m_error = "Scan areas: no input or output slices";
    else if (m_outputs->size() < n)
        m_error = "Scan areas: " + std::to_string(m_outputs->size()) + " output slices for " + std::to_string(n) +
                  " scan areas";
    else
        for (std::size_t i = 0; i < n && m_error.empty(); ++i)
            if ((*m_outputs)[i] == nullptr)
                m_error = "Scan areas: output slice " + std::to_string(i) + " is missing";
    if (!m_error.empty())
        return false;

    std::vector<M2DSlice*>& out = *m_outputs;
    // Without any split this copy is the whole result, and its blocks keep their scan area
    // numbers.
    out[0]->CopyFrom(*m_input, true);
    for (std::size_t k = 0; k < ny; ++k)
    {
        std::size_t const s = k * c;
        // The overlap moves the cut itself, so nothing is duplicated: 1000 with overlap 50 cuts at
        // 1050.
        std::int64_t const at = m_splitY[k].Coordinate + (m_addOverlap ? m_splitY[k].Overlap : 0);
        Cut(*out[s], *out[s + c], at, false, s, s + c);
    }
    for (std::size_t i = 0; i < nx; ++i)
    {
        std::int64_t const at = m_splitX[i].Coordinate + (m_addOverlap ? m_splitX[i].Overlap : 0);
        for (std::size_t j = 0; j <= ny; ++j)
        {
            std::size_t const s = i + j * c;
            Cut(*out[s], *out[s + 1], at, true, s, s + 1);
        }
    }
    return true;
}
