#pragma once
// Tells every contour of a border apart as outer contour or hole from how
// the contours lie in one another, in one run of the boolean engine.

#include <cstdint>
#include <memory>
#include <vector>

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
    /// Adds the contours, splits and classifies, decides. Always true; run once.
    bool Operate();

    /// Per contour in list order: 1 when it runs clockwise.
    std::vector<uint8_t> clockwise;
    /// Per contour in list order: 1 when it is an outer contour.
    std::vector<uint8_t> outer;
    const MLongBorder* border = nullptr;

private:
    void _AddBorderContourIndexed();
    void _DetermineOrientations();
    std::unique_ptr<M2dBoolean> _boolean;
    std::unique_ptr<MDataMask<M2dGraphLine, unsigned long>> _lineContour; ///< after _boolean: leaves it first
};
