#pragma once
// Tells every contour of a border apart as outer contour or hole from how
// the contours lie in one another, in one run of the boolean engine.

#include <cstdint>
#include <memory>
#include <vector>

#include "math/mathcore/MMPoint2d.h"
#include "slices/boolean/M3dBorder.h"
#include "triangles/data/masks/MDataMask.h"

class M2dBoolean;
struct M2dGraphLine;

class M2dBoolContourOrientator
{
public:
    M2dBoolContourOrientator();
    ~M2dBoolContourOrientator();
    M2dBoolContourOrientator(const M2dBoolContourOrientator&) = delete;
    M2dBoolContourOrientator& operator=(const M2dBoolContourOrientator&) = delete;

    /// The border to examine (not owned).
    void SetBorder(const MLongBorder* b) { border = b; }
    /// Contours given as rings of points instead of a border (not owned; used while no border is
    /// set): ring k holds points[starts[k]] up to, not including, points[starts[k + 1]], so `starts`
    /// has one entry more than there are rings.
    void SetRings(const std::vector<MMPoint2d<long>>* points, const std::vector<size_t>* starts)
    {
        _ringPoints = points;
        _ringStarts = starts;
    }
    /// Adds the contours, splits and classifies, decides. Always true; run once.
    bool Operate();

    /// Per contour in list order: 1 when it runs clockwise.
    std::vector<uint8_t> clockwise;
    /// Per contour in list order: 1 when it is an outer contour.
    std::vector<uint8_t> outer;
    const MLongBorder* border = nullptr;

private:
    void _AddBorderContourIndexed();
    void _AddRingsIndexed();
    /// Adds ring i of n points, point(k) giving the k-th point (k < n) in ring order.
    template <typename PointAt> void _AddRingIndexed(unsigned long i, uint64_t n, PointAt point);
    const std::vector<MMPoint2d<long>>* _ringPoints = nullptr;
    const std::vector<size_t>* _ringStarts = nullptr;
    void _DetermineOrientations();
    std::unique_ptr<M2dBoolean> _boolean;
    std::unique_ptr<MDataMask<M2dGraphLine, unsigned long>> _lineContour; ///< after _boolean: leaves it first
};
