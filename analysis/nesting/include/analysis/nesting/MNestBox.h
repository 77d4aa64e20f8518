#pragma once

#include <climits>

/// One box of the bounding-box nester: a part's bounding box to place, a fixed box or a locked area.
/// Lengths and positions are internal units; a position is the box's minimum corner.
class MNestBox
{
public:
    /// A box to place: sizes, position and priority 0, not fixed, no index.
    MNestBox() = default;
    virtual ~MNestBox() = default;

    long dx = 0;       ///< size along x
    long dy = 0;       ///< size along y
    long dz = 0;       ///< size along z
    long x = 0;        ///< minimum corner of a fixed box or locked area; 0 for a box to place
    long y = 0;
    long z = 0;
    long priority = 0; ///< higher priorities are searched first
    bool fixed = false;
    /// Position in the nester's box list, the index callers ask for results by; a new box and a locked
    /// area hold -2147483648.
    long index = INT_MIN;
    /// Position in the search order, set each time a search is prepared; -1 before.
    long searchPosition = -1;

    /// True when a size is negative: such a box is never placed.
    bool HasNegativeSize() const { return dx < 0 || dy < 0 || dz < 0; }
};

/// Where one box stands in a layout.
struct MNestPlacement
{
    /// Position 0, all flags false; the sizes are left to whoever fills the record.
    MNestPlacement() = default;

    long x = 0;  ///< minimum corner
    long y = 0;
    long z = 0;
    long dx = 0; ///< sizes as placed: x and y exchanged when rotated
    long dy = 0;
    long dz = 0;
    bool rotated = false; ///< turned by 90 degrees about z
    bool fixed = false;   ///< copied from the box
    bool placed = false;
    /// The box can never be placed (a negative size); the search leaves it out.
    bool excluded = false;
};
