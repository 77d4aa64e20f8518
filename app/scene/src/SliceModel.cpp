/*
 * Stores slice vectors as start, unit direction and length, and finds them by a running number
 * across the blocks.
 */
#include "app/scene/SliceModel.h"

#include <cmath>

// From (0, 0) to (3, 4): m is 4, s is 3, the length 4 * 1.25 = 5 and the direction (0.6, 0.8).
// Equal points give length 0 and a zero direction instead of a division by zero.
SliceModel::Vector::Vector(MMPoint2d<float> const& a, MMPoint2d<float> const& b) : startX(a.x), startY(a.y)
{
    float const dx = b.x - a.x;
    float const dy = b.y - a.y;
    // m * sqrt(1 + (s/m)^2) does not overflow where dx^2 + dy^2 would.
    float const m = std::max(std::fabs(dx), std::fabs(dy));
    float const s = std::min(std::fabs(dx), std::fabs(dy));
    length = m > 0.0f ? m * std::sqrt(1.0f + (s / m) * (s / m)) : 0.0f;
    directionX = length > 0.0f ? dx / length : dx;
    directionY = length > 0.0f ? dy / length : dy;
}

MMPoint2d<float> SliceModel::Vector::GetEnd() const
{
    return MMPoint2d<float>(startX + directionX * length, startY + directionY * length);
}

// The total is stored, so this must run after blocks change.
void SliceModel::UpdateTotal()
{
    totalVectors = 0;
    for (VectorBlock const& block : blocks)
        totalVectors += block.vectors.size();
}

// Returns the count of vectors up to the end of the block found. With blocks of 3 and 2, n = 4
// selects vector 1 of block 1 and returns 5.
std::uint64_t SliceModel::Iterator::GoTo(std::uint64_t n)
{
    std::uint64_t upTo = 0;
    auto const& blocks = _model->GetBlocks();
    for (std::size_t b = 0; b < blocks.size(); ++b)
    {
        std::uint64_t const size = blocks[b].vectors.size();
        if (n < upTo + size)
        {
            _block = b;
            _vector = static_cast<std::size_t>(n - upTo);
            return upTo + size;
        }
        upTo += size;
    }
    _vector = 0;
    return upTo;
}

bool SliceModel::Iterator::Next()
{
    auto const& blocks = _model->GetBlocks();
    if (_block >= blocks.size())
        return false;
    if (++_vector < blocks[_block].vectors.size())
        return true;
    _vector = 0;
    if (_block + 1 >= blocks.size())
        return false;
    // The next block's size is not checked: blocks must not be empty.
    ++_block;
    return true;
}
