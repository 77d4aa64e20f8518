/*
 * Generates plain slice geometry: circles, rectangles, blocks of parallel vectors, and whole
 * stacks of test layers made from the last two. The stack builder spaces its layers between two
 * heights, gives each one a rectangular border and then adds hatch blocks, each turned by a
 * further angle about the centre of the area. Coordinates are worked out in double and cut to
 * integers, so the order of the arithmetic decides the last unit.
 */
#include "slices/sliceprimitives/M2DSlicePrimitiveUtilities.h"

#include "common/shared/MInternalUnits.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceTransformation.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <cmath>

namespace M2DSliceUtilities
{
namespace
{
std::int64_t Millimetres(double mm)
{
    return static_cast<std::int64_t>(std::round(mm * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm()));
}
} // namespace

OptionsCreateLargeSliceStack::OptionsCreateLargeSliceStack()
    : xMin(Millimetres(10)), xMax(Millimetres(20)), yMin(Millimetres(10)), yMax(Millimetres(20)), zMin(Millimetres(10)),
      zMax(Millimetres(20))
{
}

void CreateCircle(M2DSliceContour& contour, std::int64_t radius, std::uint64_t n, std::int64_t cx, std::int64_t cy)
{
    contour.MakeEmpty();
    if (radius <= 0)
        return;
    // The angle step uses 3.1415 rather than pi: slice data stored by earlier builds was made with it, and
    // circles cut today must match those layers point for point.
    constexpr double circlePi = 3.1415;
    // With n = 0 the loop body, and so the division by n, is not reached; the contour still ends
    // up closed and outer, but without points.
    for (std::uint64_t i = 0; i < n; ++i)
    {
        double const angle = static_cast<double>(i) * -2.0 * circlePi / static_cast<double>(n);
        double const c = std::cos(angle);
        double const s = std::sin(angle);
        // The cast cuts the finished sum, not the offset. For radius 1000, n = 4 and cx = 5000,
        // the last point has an x offset of about -0.14, which gives 4999; with cx = 0 the same
        // offset gives 0.
        contour.AppendPoint(static_cast<std::int64_t>(static_cast<double>(cx) + static_cast<double>(radius) * c),
                            static_cast<std::int64_t>(static_cast<double>(cy) + static_cast<double>(radius) * s));
    }
    contour.SetClosed(true);
    contour.SetOuter(true);
}

void CreateRectangle(M2DSliceContour& contour, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
{
    contour.MakeEmpty();
    contour.AppendPoint(x1, y1);
    contour.AppendPoint(x1, y2);
    contour.AppendPoint(x2, y2);
    contour.AppendPoint(x2, y1);
    contour.SetClosed(true);
    contour.SetOuter(true);
}

void CreateVectorBlock(M2DSliceVectorBlock& block, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                       std::uint64_t n, iTransformation const* transformation)
{
    block.resize(n);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        // A single vector needs its own case because n - 1 would divide by zero. Each x is
        // computed from x1, so rounding does not add up: from 0 to 1000 with n = 4 the values are
        // 0, 333, 666 and 1000.
        std::int64_t const x =
            n == 1 ? x1
                   : x1 + static_cast<std::int64_t>(static_cast<double>(i) * static_cast<double>(x2 - x1) /
                                                    static_cast<double>(n - 1));
        block[i] = M2DSliceVector(x, y1, x, y2);
    }
    if (transformation != nullptr)
        Transform(block, *transformation, TransformOptions());
}

void CreateLargeSliceStack(M2DSliceStack& stack, OptionsCreateLargeSliceStack const& o)
{
    static e2DSliceVectorType const hatchTypes[3] = {e2DSliceVectorTypeHatching, e2DSliceVectorTypeHatchingDown,
                                                     e2DSliceVectorTypeHatchingUp};
    std::int64_t const cx = (o.xMin + o.xMax) / 2;
    std::int64_t const cy = (o.yMin + o.yMax) / 2;
    for (std::uint64_t i = 0; i < o.layers; ++i)
    {
        // The first layer lies at zMin and the last at zMax: three layers from 100000 to 200000
        // lie at 100000, 150000 and 200000. One layer alone would make layers - 1 zero, hence the
        // separate case.
        std::int64_t const z =
            o.layers == 1 ? o.zMin
                          : o.zMin + static_cast<std::int64_t>(static_cast<double>(o.zMax - o.zMin) *
                                                               static_cast<double>(i) / static_cast<double>(o.layers - 1));
        M2DSlice* slice = stack.AddSlicePosition(z);
        {
            auto border = slice->GetBorderUpdate();
            M2DSliceContour* contour = border->AddNewContour();
            contour->SetTypeInfo(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder));
            CreateRectangle(*contour, o.xMin, o.yMin, o.xMax, o.yMax);
        }
        for (std::uint64_t j = 0; j < o.blocksPerLayer; ++j)
        {
            auto vectors = slice->GetVectorsUpdate();
            M2DSliceVectorBlock* block = vectors->AddNewBlock();
            block->SetTypeInfo(M2DSliceVectorTypeInfo(hatchTypes[j % 3]));
            // The turn is about the centre of the area, so the order counts: shift the centre to
            // the origin, rotate, shift back. Five blocks get 0, 36, 72, 108 and 144 degrees; 180
            // is left out, as it would give the same lines as 0.
            TransformationMatrix toCentre, rotation, back;
            toCentre.MakeTranslation(static_cast<double>(-cx), static_cast<double>(-cy));
            rotation.MakeRotation(static_cast<double>(j) * 180.0 / static_cast<double>(o.blocksPerLayer));
            back.MakeTranslation(static_cast<double>(cx), static_cast<double>(cy));
            TransformationVector t;
            t.AddTransformation(toCentre);
            t.AddTransformation(rotation);
            t.AddTransformation(back);
            CreateVectorBlock(*block, o.xMin, o.yMin, o.xMax, o.yMax, o.vectorsPerBlock, &t);
        }
    }
}
} // namespace M2DSliceUtilities
