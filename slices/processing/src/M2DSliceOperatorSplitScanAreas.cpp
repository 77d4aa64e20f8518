#include "slices/processing/M2DSliceOperatorSplitScanAreas.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/slicedata/M2DSliceTransformation.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace
{
std::vector<std::int64_t> Bounds(std::vector<ScanAreaBoundary> const& split, bool shift, std::int64_t lo,
                                 std::int64_t hi)
{
    std::vector<std::int64_t> b{lo};
    for (ScanAreaBoundary const& s : split)
        b.push_back(s.Coordinate + (shift ? s.Overlap : 0));
    b.push_back(hi);
    return b;
}

void Widen(std::int64_t& lo, std::int64_t& hi, std::int64_t a, std::int64_t b)
{
    if (a <= b)
    {
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    }
}
} // namespace

bool M2DSliceOperatorSplitScanAreas::Operate()
{
    std::size_t const nx = m_parameters.ScanAreas.SplitX.size() + 1;
    std::size_t const n = m_parameters.GetNumScanAreas();
    if (m_input == nullptr || m_outputs == nullptr || m_outputs->size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if ((*m_outputs)[i] == nullptr)
            return false;

    M2DSliceContourLayer const& border = m_input->GetBorder();
    M2DSliceVectorLayer const& vectors = m_input->GetVectors();
    M2DSlicePointLayer const& points = m_input->GetPoints();
    std::int64_t loX = std::numeric_limits<std::int64_t>::max(), hiX = std::numeric_limits<std::int64_t>::min();
    std::int64_t loY = loX, hiY = hiX;
    std::int64_t x0, y0, x1, y1;
    M2DSliceUtilities::GetExtremes(border, x0, y0, x1, y1);
    Widen(loX, hiX, x0, x1);
    Widen(loY, hiY, y0, y1);
    M2DSliceUtilities::GetExtremes(vectors, x0, y0, x1, y1);
    Widen(loX, hiX, x0, x1);
    Widen(loY, hiY, y0, y1);
    M2DSliceUtilities::GetExtremes(points, x0, y0, x1, y1);
    Widen(loX, hiX, x0, x1);
    Widen(loY, hiY, y0, y1);
    if (loX > hiX)
        return true; // nothing to distribute
    for (ScanAreaBoundary const& b : m_parameters.ScanAreas.SplitX)
        Widen(loX, hiX, b.Coordinate - std::abs(b.Overlap), b.Coordinate + std::abs(b.Overlap));
    for (ScanAreaBoundary const& b : m_parameters.ScanAreas.SplitY)
        Widen(loY, hiY, b.Coordinate - std::abs(b.Overlap), b.Coordinate + std::abs(b.Overlap));
    auto const bx = Bounds(m_parameters.ScanAreas.SplitX, m_shift, loX - 1, hiX + 1);
    auto const by = Bounds(m_parameters.ScanAreas.SplitY, m_shift, loY - 1, hiY + 1);
    bool const closed = border.GetIsClosed();
    for (std::size_t i = 0; i < n; ++i)
    {
        std::size_t const cx = i % nx, cy = i / nx;
        M2DSliceContourLayer rect;
        M2DSliceContour* c = rect.AddNewContour();
        c->SetClosed(true);
        c->SetOuter(true);
        c->AppendPoint(bx[cx], by[cy]);
        c->AppendPoint(bx[cx], by[cy + 1]);
        c->AppendPoint(bx[cx + 1], by[cy + 1]);
        c->AppendPoint(bx[cx + 1], by[cy]);
        M2DSlice& out = *(*m_outputs)[i];
        if (border.GetNumContours() > 0)
        {
            M2DSliceContourLayer part;
            if (closed)
                M2DSliceUtilities::BooleanIntersect(border, rect, part);
            else
                M2DSliceUtilities::BooleanTrim(border, rect, part, true);
            out.GetBorderUpdate()->Add(part, true);
        }
        if (vectors.GetNumBlocks() > 0)
        {
            M2DSliceVectorLayer part;
            M2DSliceUtilities::BooleanTrim(vectors, rect, part, true);
            for (M2DSliceVectorBlock* b = part.GetFirstBlock(); b != nullptr;)
            {
                M2DSliceVectorBlock* next = b->next;
                if (b->empty())
                {
                    part.UnlinkBlock(b);
                    delete b;
                }
                b = next;
            }
            out.GetVectorsUpdate()->Add(part, true);
        }
        if (points.GetNumBlocks() > 0)
        {
            M2DSlicePointLayer part;
            int removed = 0;
            M2DSliceUtilities::BooleanTrim(points, rect, part, removed);
            out.GetPointsUpdate()->Add(part, true);
        }
    }
    return true;
}
