#pragma once
// Locates many points against the lines of a boolean graph in one sweep along x.

#include "slices/boolean/M2dBoolean.h"
#include "triangles/data/masks/MDataMask.h"

#include <cstdint>
#include <list>

class M2dGraphPointLocator : public M2dBoolean
{
public:
    // Where a point lies.
    enum EPosition : std::uint8_t
    {
        OnLine = 0,
        Outside = 1,
        Inside = 2
    };

    M2dGraphPointLocator();
    ~M2dGraphPointLocator() override;

    // Sets the position of every graph point: on a line when a line passes through it, otherwise inside
    // when an odd number of lines passes strictly below it. Heights are compared exactly (128-bit
    // products), so any coordinates of the 64-bit range compare correctly.
    void DeterminePointLocations();
    // The position of a graph point after DeterminePointLocations.
    EPosition GetPosition(M2dGraphPoint const& point) const
    {
        return static_cast<EPosition>(_position.GetInfo(point));
    }

private:
    using ActiveList = std::list<M2dGraphLine*>;
    // Both masks follow the graph's points and lines through its mask owner.
    MDataMask<M2dGraphPoint, std::uint8_t> _position{&GetMaskOwner(), std::uint8_t(Outside)};
    MDataMask<M2dGraphLine, ActiveList::iterator> _activePlace{&GetMaskOwner(), ActiveList::iterator()};
    std::int64_t _sweepX = -2147483648LL;
    ActiveList _active;
};
