/*
 * Overlays a field of lines with a square or skewed grid and passes both through one split and
 * classify run. Grid positions live in (u, v) coordinates; toGrid maps field points there and
 * fromGrid maps grid nodes back. Operate loads the field first, because the box that limits the
 * grid is measured from the points already present, then checks the size, adds the grid lines and
 * takes the result.
 */
#include "slices/boolean/M2dGridOperator.h"

#include "common/shared/MInternalUnits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
std::int64_t FloorTo(std::int64_t v, std::int64_t step)
{
    // Integer division truncates towards zero, so only a negative value with a remainder needs
    // another step down: with step 5, -7 gives q = -1, then -2, and returns -10.
    std::int64_t q = v / step;
    if (v % step != 0 && v < 0)
        --q;
    return q * step;
}

std::int64_t CeilTo(std::int64_t v, std::int64_t step)
{
    std::int64_t q = v / step;
    if (v % step != 0 && v > 0)
        ++q;
    return q * step;
}

// The number of grid positions from lo to hi in steps (0 when lo > hi).
std::int64_t Positions(std::int64_t lo, std::int64_t hi, std::int64_t step)
{
    return lo > hi ? 0 : (hi - lo) / step + 1;
}
} // namespace

M2dGridOperator::M2dGridOperator()
{
    auto const perMm = std::int64_t(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
    stepU = stepV = perMm;
}

M2dGridOperator::~M2dGridOperator() = default;

void M2dGridOperator::SetSquareGrid()
{
    square = true;
    toGrid[0] = fromGrid[0] = 1;
    toGrid[1] = fromGrid[1] = 0;
    toGrid[2] = fromGrid[2] = 0;
    toGrid[3] = fromGrid[3] = 1;
}

void M2dGridOperator::SetHexagonalGrid()
{
    // The two matrices are row-major and must stay inverses. Here u = x + y/2 and v = y, so a line
    // of constant u shifts by -stepV/2 in x per row.
    square = false;
    toGrid[0] = 1;
    toGrid[1] = 0.5;
    toGrid[2] = 0;
    toGrid[3] = 1;
    fromGrid[0] = 1;
    fromGrid[1] = -0.5;
    fromGrid[2] = 0;
    fromGrid[3] = 1;
}

void M2dGridOperator::_DetermineBoundingBox()
{
    std::int64_t const lo = std::numeric_limits<std::int32_t>::min();
    std::int64_t const hi = std::numeric_limits<std::int32_t>::max();
    uMin = vMin = hi;
    uMax = vMax = lo;
    for (M2dGraphPoint const* p : GetPoints())
    {
        double const x = double(p->x), y = double(p->y);
        auto const u = std::int64_t(std::trunc(toGrid[0] * x + toGrid[1] * y));
        auto const v = std::int64_t(std::trunc(toGrid[2] * x + toGrid[3] * y));
        uMin = std::min(uMin, u);
        uMax = std::max(uMax, u);
        vMin = std::min(vMin, v);
        vMax = std::max(vMax, v);
    }
    // Snapping outwards puts grid lines on multiples of the step, whatever the field's position:
    // with step 10, a range of -7 to 12 becomes -10 to 20, four positions.
    uMin = FloorTo(uMin, stepU);
    uMax = CeilTo(uMax, stepU);
    vMin = FloorTo(vMin, stepV);
    vMax = CeilTo(vMax, stepV);
}

void M2dGridOperator::_AddGridToField()
{
    _DetermineBoundingBox();
    auto at = [&](std::int64_t u, std::int64_t v) {
        double const du = double(u), dv = double(v);
        return AddPoint(long(std::trunc(fromGrid[0] * du + fromGrid[1] * dv)),
                        long(std::trunc(fromGrid[2] * du + fromGrid[3] * dv)));
    };
    auto join = [&](M2dGraphPoint* a, M2dGraphPoint* b) {
        // Truncation can put neighbouring nodes on one point: in the skewed grid with steps of 1,
        // u = 0 and u = 1 at v = 1 both get x = 0.
        if (a != b)
            GetLines().AddLine(a, b, true);
    };
    for (std::int64_t u = uMin; u <= uMax; u += stepU)
    {
        M2dGraphPoint* previous = at(u, vMin);
        for (std::int64_t v = vMin; v < vMax;)
        {
            v += stepV;
            M2dGraphPoint* p = at(u, v);
            join(previous, p);
            // The diagonal starts at the previous row's node, so it must be joined before previous
            // advances.
            if (!square && u < uMax)
                join(previous, at(u + stepU, v));
            previous = p;
        }
    }
    for (std::int64_t v = vMin; v <= vMax; v += stepV)
    {
        M2dGraphPoint* previous = at(uMin, v);
        for (std::int64_t u = uMin; u < uMax;)
        {
            u += stepU;
            M2dGraphPoint* p = at(u, v);
            join(previous, p);
            previous = p;
        }
    }
}

bool M2dGridOperator::Operate()
{
    _error.clear();
    // Must precede the box calculation, which divides by the steps.
    if (stepU <= 0 || stepV <= 0)
    {
        _error = "grid steps must be positive (" + std::to_string(stepU) + ", " + std::to_string(stepV) + ")";
        return false;
    }
    _AddField();
    _DetermineBoundingBox();
    std::int64_t const columns = Positions(uMin, uMax, stepU), rows = Positions(vMin, vMax, stepV);
    // Dividing the limit avoids overflow in columns * rows; the rows test prevents division by
    // zero.
    if (rows > 0 && columns > MaxGridPoints / rows)
    {
        _error = "the grid would have " + std::to_string(columns) + " columns and " + std::to_string(rows) +
                 " rows over the field; at most " + std::to_string(MaxGridPoints) + " points";
        Clear();
        return false;
    }
    _AddGridToField();
    SplitClassifyAndFilter(0, 1);
    ConvertMirrorLinesToNormalLines();
    for (M2dGraphLineElement* l = GetLines().GetHead(); l != nullptr; l = l->next)
    {
        l->ClearClassified();
        l->classification = 0;
    }
    return _TakeResult();
}
