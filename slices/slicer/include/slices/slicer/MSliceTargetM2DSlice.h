#pragma once

#include "math/mathcore/MMVector.h"
#include "slices/slicedata/M2DSliceContour.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <cstdint>

class M2DSlice;

// The end of every slicer template: takes contours point by point and vectors pair by pair and writes
// them into one slice. A contour becomes a contour of the slice (closed ones marked outer when they run
// clockwise seen from +z), or, with m_contours_to_vectors, is thinned and written as vectors; vectors
// become a vector block, or a point block with m_vectors_as_points. Calling order per pass: optional
// ClearTarget, contours (OnStartNewContour, OnAddContourPoint..., OnEndContour) and/or one
// OnStartNewVectorBlock with AddVector calls, then OnSliceEnd.
class MSliceTargetM2DSlice
{
public:
    // The slice is not owned and outlives the target.
    explicit MSliceTargetM2DSlice(M2DSlice* slice);
    // Deletes the collected vector blocks; the slice is not touched.
    ~MSliceTargetM2DSlice() = default;
    MSliceTargetM2DSlice(MSliceTargetM2DSlice const&) = delete;
    MSliceTargetM2DSlice& operator=(MSliceTargetM2DSlice const&) = delete;

    // Clears the slice and the collected vectors and forgets the current contour and blocks, so a reused
    // target never writes into deleted ones.
    void ClearTarget();
    void OnStartNewContour(bool closed);
    // Appends a point (internal units) to the current contour.
    void OnAddContourPoint(std::int64_t x, std::int64_t y)
    {
        m_currentContour->AppendPoint(x, y);
    }
    // Sets the outer flag of a closed contour; with m_contours_to_vectors turns it into vectors.
    void OnEndContour(bool closed);
    // Begins a vector block (or a point block) of the slice with room for count elements.
    void OnStartNewVectorBlock(unsigned long count);
    // Appends the vector from start to end (or, as points, start only), truncated toward zero.
    void AddVector(MMVector<float, 3> const& start, MMVector<float, 3> const& end);
    // Hands the vectors made from contours to the slice.
    void OnSliceEnd();

    bool m_contours_to_vectors = false;
    bool m_vectors_as_points = false;
    bool m_vector_block_per_contour = false;

private:
    void _ContourToVectors();

    M2DSlice* m_slice;
    M2DSliceContour* m_currentContour = nullptr;
    M2DSliceContour m_workingContour;
    M2DSliceVectorLayer m_collected;
    M2DSliceVectorBlock* m_currentVectorBlock = nullptr;
    M2DSlicePointBlock* m_currentPointBlock = nullptr;
};

namespace TrevSDK::AM::Slicer
{
// Twice the orientation sum of a contour's ring: sum over the edges of (x_next - x) * (y + y_next), in
// double; positive when the ring runs clockwise seen from +z.
double OrientationSum(M2DSliceContour const& contour);
} // namespace TrevSDK::AM::Slicer
