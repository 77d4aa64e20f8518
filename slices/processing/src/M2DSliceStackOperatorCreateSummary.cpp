/*
 * Sums the lengths of border contours and vector blocks by vector type, with one entry for each
 * slice height. Operate walks the input stack, finds or creates the entry for a slice's z and adds
 * each length through AddLength. Areas and points are not counted, and the lengths stay in the
 * units of the coordinates.
 */
#include "slices/processing/M2DSliceStackOperatorCreateSummary.h"

#include "slices/slicedata/M2DSliceLayers.h"

#include <cmath>

// A type outside the table is ignored rather than written past its end.
void VectorLengths::AddLength(e2DSliceVectorType type, double length)
{
    auto const i = static_cast<std::int64_t>(type);
    if (i >= 0 && i < static_cast<std::int64_t>(lengths.size()))
        lengths[static_cast<std::size_t>(i)] += length;
}

namespace
{
double Distance(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
{
    // The differences in double: 64-bit coordinates far apart would overflow as integers.
    double const dx = static_cast<double>(x2) - static_cast<double>(x1);
    double const dy = static_cast<double>(y2) - static_cast<double>(y1);
    return std::sqrt(dx * dx + dy * dy);
}
} // namespace

// A closed contour also counts the edge from the last point back to the first: a square with sides
// of 10 gives 40 closed and 30 open.
double M2DSliceStackOperatorCreateSummary::_GetContourLength(M2DSliceContour const& contour)
{
    std::uint64_t const n = contour.GetNumPoints();
    if (n == 0)
        return 0.0;
    std::uint64_t const edges = contour.IsClosed() ? n : n - 1;
    double sum = 0.0;
    M2DSliceContourPoint const* p = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < edges; ++i, p = p->next)
        sum += Distance(p->x, p->y, p->next->x, p->next->y);
    return sum;
}

double M2DSliceStackOperatorCreateSummary::_GetVectorBlockLength(M2DSliceVectorBlock const* block)
{
    double sum = 0.0;
    for (M2DSliceVector const& v : *block)
        sum += Distance(v.x1, v.y1, v.x2, v.y2);
    return sum;
}

void M2DSliceStackOperatorCreateSummary::Operate()
{
    if (!m_input || !m_output)
        return;
    M2DSliceStack& stack = *m_input;
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
    {
        M2DSlice const* slice = static_cast<M2DSliceStack const&>(stack).GetSlice(i);
        if (slice == nullptr)
            continue;
        long const z = slice->GetZArea().z;
        // Operate does not clear the output, so slices with the same z, and lengths already held
        // there, add up in one entry.
        VectorLengths& entry = (*m_output)[z];
        entry.z = z;
        for (M2DSliceContour const* c = slice->GetBorder().GetFirstContour(); c != nullptr;
             c = c->GetNextContour())
            entry.AddLength(static_cast<e2DSliceVectorType>(c->GetTypeInfo().GetTypeID()),
                            _GetContourLength(*c));
        for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
            entry.AddLength(static_cast<e2DSliceVectorType>(b->GetTypeInfo().GetTypeID()),
                            _GetVectorBlockLength(b));
    }
}
