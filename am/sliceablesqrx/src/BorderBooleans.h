#pragma once

// Booleans that replace a slice's border by its combination with a contour layer.

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/slicedata/M2DSlice.h"

namespace TrevAM::BorderBooleans
{

enum class Op
{
    Unite,
    Intersect,
    Subtract
};

/// border(target) = border(target) op other.
inline void Apply(M2DSlice& target, M2DSliceContourLayer const& other, Op op)
{
    M2DSliceContourLayer result;
    M2DSliceContourLayer const& border = target.GetBorder();
    switch (op)
    {
    case Op::Unite:
        M2DSliceUtilities::BooleanUnite(border, other, result);
        break;
    case Op::Intersect:
        M2DSliceUtilities::BooleanIntersect(border, other, result);
        break;
    case Op::Subtract:
        M2DSliceUtilities::BooleanSubtract(border, other, result);
        break;
    }
    auto update = target.GetBorderUpdate();
    update->Clear();
    update->Add(result, true);
}

} // namespace TrevAM::BorderBooleans
