#pragma once
// Cutting contours into open pieces at points a predicate chooses, and joining runs of vector blocks that
// a predicate allows to merge.

#include "slices/slicedata/M2DSliceLayers.h"

#include <boost/shared_ptr.hpp>

namespace M2DSliceUtilities
{
class ISplitContourPredicate
{
public:
    virtual ~ISplitContourPredicate() = default;
    // The contour being split; set before each contour.
    void SetContour(M2DSliceContour const* contour) { m_contour = contour; }
    M2DSliceContour const* GetContour() const { return m_contour; }

    virtual bool IsSplitPoint(M2DSliceContourPoint const& point) = 0;
    // Called for every new piece with its first point.
    virtual void OnNewContour(M2DSliceContourPoint const& start, M2DSliceContour& piece) = 0;

private:
    M2DSliceContour const* m_contour = nullptr;
};

class IVectorBlockMergePredicate
{
public:
    virtual ~IVectorBlockMergePredicate() = default;
    virtual bool AllowedToMerge(M2DSliceVectorBlock const& target, M2DSliceVectorBlock const& candidate) const = 0;
    // merged is null for the call made on every block before its run is collected.
    virtual void OnMerge(M2DSliceVectorBlock& target, M2DSliceVectorBlock const* merged) const = 0;
};

// Equal type, area, border, 2D and 3D core and scan-pass indices, and equal blocked-path, down-facing,
// up-facing and recoating flags; a merge clears the pattern index.
class VectorBlockMergeDefault : public IVectorBlockMergePredicate
{
public:
    bool AllowedToMerge(M2DSliceVectorBlock const& target, M2DSliceVectorBlock const& candidate) const override;
    void OnMerge(M2DSliceVectorBlock& target, M2DSliceVectorBlock const* merged) const override;
};

// As the default, without comparing the border index.
class VectorBlockMergeRegion : public IVectorBlockMergePredicate
{
public:
    bool AllowedToMerge(M2DSliceVectorBlock const& target, M2DSliceVectorBlock const& candidate) const override;
    void OnMerge(M2DSliceVectorBlock& target, M2DSliceVectorBlock const* merged) const override;
};

// Appends the pieces of the contour to target: pieces share their split points; a closed contour without
// a split stays closed, starting at its last split point found walking backwards from its first point.
void SplitContour(M2DSliceContour const& contour, M2DSliceContourLayer& target,
                  boost::shared_ptr<ISplitContourPredicate> predicate);
// Splits every contour of in; out is replaced by the pieces (out may be in). True.
bool SplitContours(M2DSliceContourLayer const& in, M2DSliceContourLayer& out,
                   boost::shared_ptr<ISplitContourPredicate> predicate);
bool SplitContours(M2DSliceContourLayer& layer, boost::shared_ptr<ISplitContourPredicate> predicate);
// Appends to each block the vectors of the run of blocks right after it that the predicate allows.
void MergeVectorBlocks(M2DSliceVectorLayer& layer, IVectorBlockMergePredicate const& predicate);
} // namespace M2DSliceUtilities
