#pragma once
// Offsetting inside a bound: a region is first cut to the bounding region,
// then only those of its edges that do not lie on the bound's outline move,
// and the grown region never leaves the bound.

#include <cstdint>
#include <memory>

#include "slices/boolean/M2dBooleanForBoundedOffset.h"
#include "slices/boolean/M2dOffsetter.h"

/// A border offsetter that works only inside `boundary` and only moves the
/// edges of the input that do not lie on the bound's outline.
class M2dOffsetterBounded : public M2dOffsetter
{
public:
    M2dOffsetterBounded();
    ~M2dOffsetterBounded() override;

    /// Cuts `input` to `boundary` and offsets the free edges of what remains
    /// by `distance` (positive into the material, negative grows) into
    /// `result`, never leaving the bound. A growing offset builds for every
    /// free edge the area it sweeps, traces the parts of the areas inside the
    /// bound and unites them with the cut input; a shrinking one (with
    /// `perPointDistances`: one where a free edge has a positive distance of
    /// its own) moves the free edges as a plain offset does. The edges of the
    /// cut input keep the distances of the input edges they lie on. False, with the result
    /// emptied, when no bound is set or the input or bound is empty. When the
    /// input vanishes in the bound, the result is emptied and the answer is
    /// true. Changes `input` (the cut input), `intermediate` (the bound with
    /// the points where the input meets it), `markedOnly` and `convertResult`.
    bool CreateBoundedOffset(long distance);

    const MLongBorder* boundary = nullptr; ///< the bound; not owned
    /// When set, receives the input cut to the bound as extracted, before it is cleaned (each point's
    /// data tells the origin of the edge starting there, 0 for an edge on the bound); not owned.
    MLongBorder* intersectionOut = nullptr;
    /// The engine of the last call; replaced at every call.
    std::unique_ptr<M2dBooleanForBoundedOffset> boundedBoolean;

protected:
    /// Cuts the input to the bound and marks its edges (point value 1 for an
    /// edge to move, 0 for one on the bound); `intermediate` becomes the bound
    /// with the points where the input meets it. Whether any contour remains.
    bool _Intersect();
    /// Adds the contour's areas to the boolean.
    void _OnEndContourOffsetForUnify(MLongBorderContour& contour) override;
    /// Cuts the areas to the bound and unites what remains with the bound
    /// parts the input covers into `result`.
    void _DoUnify();
    /// Intersects `result` with the bound.
    void _CutResultToBound();

private:
    bool _buildAreas = true; ///< whether offset contours add their areas
};
