/*
 * Receives the contours and vectors of a mesh cut through callbacks and stores them in a slice.
 * Contours go straight to its border or, with m_contours_to_vectors, through m_workingContour into
 * blocks in m_collected, which OnSliceEnd hands to the slice. Vectors from OnStartNewVectorBlock
 * and AddVector bypass m_collected. ClearTarget drops the current pointers, so a start callback
 * must come before the matching end or add.
 */
#include "slices/slicer/MSliceTargetM2DSlice.h"

#include "common/shared/MInternalUnits.h"
#include "slices/processing/M2DSliceReduce.h"
#include "slices/slicedata/M2DSlice.h"

#include <cmath>

namespace TrevSDK::AM::Slicer
{
// Sums (x2 - x1) * (y1 + y2) over the edges, which is twice the enclosed area, positive for
// clockwise with y upwards. The square (0,0), (0,10), (10,10), (10,0) gives 10 * 20 = 200. The
// last point's next is read too, so the points must be linked in a ring.
double OrientationSum(M2DSliceContour const& contour)
{
    double sum = 0.0;
    M2DSliceContourPoint const* p = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
    {
        M2DSliceContourPoint const* q = p->next;
        sum += static_cast<double>(q->x - p->x) * static_cast<double>(p->y + q->y);
    }
    return sum;
}
} // namespace TrevSDK::AM::Slicer

namespace
{
std::int64_t Trunc(float v) { return static_cast<std::int64_t>(v); }
} // namespace

MSliceTargetM2DSlice::MSliceTargetM2DSlice(M2DSlice* slice) : m_slice(slice) {}

void MSliceTargetM2DSlice::ClearTarget()
{
    m_slice->Clear();
    m_collected.Clear();
    m_workingContour.MakeEmpty();
    m_currentContour = nullptr;
    m_currentVectorBlock = nullptr;
    m_currentPointBlock = nullptr;
}

void MSliceTargetM2DSlice::OnStartNewContour(bool closed)
{
    if (m_contours_to_vectors)
    {
        m_workingContour.MakeEmpty();
        m_currentContour = &m_workingContour;
    }
    else
    {
        auto update = m_slice->GetBorderUpdate();
        m_currentContour = update->AddNewContour();
    }
    m_currentContour->SetClosed(closed);
}

void MSliceTargetM2DSlice::OnEndContour(bool)
{
    // An open contour keeps its flag, as it encloses no area; a closed one with sum 0 counts as
    // not outer.
    if (m_currentContour->IsClosed())
        m_currentContour->SetOuter(TrevSDK::AM::Slicer::OrientationSum(*m_currentContour) > 0.0);
    if (m_contours_to_vectors)
        _ContourToVectors();
}

void MSliceTargetM2DSlice::_ContourToVectors()
{
    M2DSliceContour& c = m_workingContour;
    M2DSliceUtilities::ReduceParameters reduce;
    reduce.tolerance = static_cast<std::int64_t>(
        std::round(0.01 * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm()));
    M2DSliceUtilities::ReduceContour(c, reduce);
    std::uint64_t const points = c.GetNumPoints();
    // A closed contour also joins its last point to its first: 4 points give 4 vectors, an open
    // one gives 3. The zero test keeps the unsigned subtraction from wrapping.
    std::uint64_t const n = c.IsClosed() ? points : (points > 0 ? points - 1 : 0);
    // A block with 990 of 1000 places used still takes a contour of 10 vectors, but one of 12
    // starts a new block.
    if (m_currentVectorBlock == nullptr || m_currentVectorBlock->capacity() - m_currentVectorBlock->size() < n)
    {
        m_currentVectorBlock = m_collected.AddNewBlock();
        if (m_vector_block_per_contour)
            m_currentVectorBlock->reserve(n);
        else if (m_currentVectorBlock->capacity() <= 999)
            m_currentVectorBlock->reserve(1000);
    }
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < n; ++i, p = p->next)
        m_currentVectorBlock->emplace_back(p->x, p->y, p->next->x, p->next->y);
}

void MSliceTargetM2DSlice::OnSliceEnd()
{
    // Merges the collected blocks into one, reserved for their total; a cut without vectors adds
    // no block.
    if (!m_vector_block_per_contour)
    {
        std::uint64_t const total = m_collected.GetNumVectorsTotal();
        if (total == 0)
            return;
        auto update = m_slice->GetVectorsUpdate();
        m_currentVectorBlock = update->AddNewBlock();
        m_currentVectorBlock->reserve(total);
        for (M2DSliceVectorBlock const* b = m_collected.GetFirstBlock(); b != nullptr; b = b->next)
            m_currentVectorBlock->insert(m_currentVectorBlock->end(), b->begin(), b->end());
    }
    else
    {
        auto update = m_slice->GetVectorsUpdate();
        update->Add(m_collected, true);
        m_currentVectorBlock = nullptr;
    }
}

void MSliceTargetM2DSlice::OnStartNewVectorBlock(unsigned long count)
{
    if (m_vectors_as_points)
    {
        auto update = m_slice->GetPointsUpdate();
        m_currentPointBlock = update->AddNewBlock();
        m_currentPointBlock->reserve(count);
    }
    else
    {
        auto update = m_slice->GetVectorsUpdate();
        m_currentVectorBlock = update->AddNewBlock();
        m_currentVectorBlock->reserve(count);
    }
}

void MSliceTargetM2DSlice::AddVector(MMVector<float, 3> const& start, MMVector<float, 3> const& end)
{
    // A point keeps the start alone; the end is dropped, and z in both cases.
    if (m_vectors_as_points)
        m_currentPointBlock->Append(M2DSlicePoint{Trunc(start[0]), Trunc(start[1])});
    else
        m_currentVectorBlock->emplace_back(Trunc(start[0]), Trunc(start[1]), Trunc(end[0]), Trunc(end[1]));
}
