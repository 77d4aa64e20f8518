#pragma once
// Entry points of 2D polygon work on integer borders: unify, unite,
// intersect, subtract, trim, point tests, orientation, offsetting and
// contour reduction. Input contours carry their material on the right
// (outer contours clockwise, holes counter-clockwise in a y-up frame).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/mathcore/MMPoint2d.h"
#include "slices/boolean/M3dBorder.h"

namespace AU
{
/// Options of the two-border booleans.
struct M2DBooleanOptions
{
    bool convertMirrorLines = false; ///< keep connecting lines: touching shells stay apart, holes get slits
    bool reduceContours = true;      ///< reduce result contours and drop closed ones of <= 2 points
    long reduceMaxLength = -1;       ///< maximal length for ReduceContour; -1 no limit
};

/// Parameters of OffsetBorder2D.
struct M2dOffsetParameters
{
    bool rounded = false;                       ///< convex corners get arcs
    bool dropInfo = false;                      ///< inserted corner points carry no info value
    double limbWidth = 2.2250738585072014e-308; ///< smallest normal double: not given
    long roundingTolerance = 1000;              ///< chord tolerance when rounded (internal units)
    double maxDistanceFraction = 2.0;           ///< mitre limit; also the limb width when none is given
};

/// Resolves the border's overlaps keeping the region covered more than
/// `level` times. Always true.
bool BooleanUnify(MLongBorder& border, long level, M2DBooleanOptions* options = nullptr);
/// Rounds crossings to integer points and keeps the outline (class 0). Always true.
bool BooleanRemoveSelfIntersections(MLongBorder& border);
/// result = a ∪ b. Always true.
bool BooleanUnite(const MLongBorder& a, const MLongBorder& b, MLongBorder& result,
                  M2DBooleanOptions* options = nullptr);
/// Intersection and subtraction classify the coverage of a and b together:
/// intersection keeps what is covered at least twice and subtraction what is
/// covered more by a than by b, so each input is expected to be unified
/// already (a region covered twice by a alone counts as inside both).
///
/// Every two-border operation throws std::length_error naming the span when
/// coordinates beyond +-(2^62 - 2^20) would have to be cut where needed (far
/// apart shells or very long lines); smaller inputs are taken as they are.
/// With `convertMirrorLines` the connecting lines are kept and laid in full,
/// in pieces of the maximal line length: an operation whose connecting
/// lines would need more than 2^20 pieces (two shells some 2.6e10 units
/// apart) throws std::length_error naming the span instead; below that its
/// time and memory grow with the distance between the shells.
///
/// result = a ∩ b; empty when either is empty. Always true.
bool BooleanIntersect(const MLongBorder& a, const MLongBorder& b, MLongBorder& result,
                      M2DBooleanOptions* options = nullptr);
/// result = a \ b; empty when a is empty. Always true.
bool BooleanSubtract(const MLongBorder& a, const MLongBorder& b, MLongBorder& result,
                     M2DBooleanOptions* options = nullptr);
/// Cuts the contours of `lines` by the region of `clip`, keeping the parts
/// inside (or outside); the pieces are written back into `lines`. With
/// `joinContours` false a piece follows only lines of its own source contour.
bool BooleanTrim(MLongBorder& lines, const MLongBorder& clip, bool inside, bool joinContours);
/// inside[k] = point k lies inside the border's region or on a contour
/// (covered exactly once). Returns whether every point is inside.
bool DeterminePointPositions(const MLongBorder& border, const std::vector<MMPoint2d<long>>& points,
                             std::vector<bool>& inside);
/// Reverses contours so that outer contours run clockwise and holes
/// counter-clockwise, and sets their outer flags. `reversed`, when given,
/// points to one bool per contour that receives whether it was reversed.
bool OrientBorder2D(MLongBorder& border, bool* reversed = nullptr);
/// The orientation decision for contours given as rings of points: ring k holds
/// points[starts[k]] up to, not including, points[starts[k + 1]]. Per ring,
/// clockwise[k] tells whether it runs clockwise now and outer[k] whether it
/// is an outer contour (both resized to the number of rings).
void DetermineRingOrientations(const std::vector<MMPoint2d<long>>& points, const std::vector<size_t>& starts,
                               std::vector<uint8_t>& clockwise, std::vector<uint8_t>& outer);
/// OrientBorder2D for any border of the mesh core's templates over integer
/// points (such as a slice's contour layer), in place: the contours keep
/// their points, pools and whatever else they carry.
template <typename Contour> bool OrientBorder2D(M3dBorder<long, void*, Contour>& border, bool* reversed = nullptr)
{
    std::vector<MMPoint2d<long>> points;
    std::vector<size_t> starts{0};
    for (const Contour* c = border.GetFirstContour(); c; c = c->GetNextContour())
    {
        const auto* p = c->GetFirstPoint();
        for (uint64_t k = 0; k < c->GetNumPoints(); ++k, p = p->next)
            points.push_back(MMPoint2d<long>{long(p->x), long(p->y)});
        starts.push_back(points.size());
    }
    std::vector<uint8_t> clockwise, outer;
    DetermineRingOrientations(points, starts, clockwise, outer);
    size_t i = 0;
    for (Contour* c = border.GetFirstContour(); c; c = c->GetNextContour(), ++i)
    {
        const bool flip = clockwise[i] != outer[i];
        if (flip)
            c->Reverse();
        c->SetOuter(outer[i] != 0);
        if (reversed)
            reversed[i] = flip;
    }
    return true;
}
/// Offsets `input` by `distance` (positive: into the material) into `output`.
bool OffsetBorder2D(const MLongBorder& input, MLongBorder& output, long distance,
                    M2dOffsetParameters* parameters = nullptr);
/// Removes repeated points and points within 0.0005 mm of their chord.
/// `maxLength` -1 means no length limit. Always true.
bool ReduceContour(MLongBorderContour& contour, long maxLength);
} // namespace AU

/// Sets every point's data value to the address of its contour.
void AddContourInfoToBorder(MLongBorder& border);
