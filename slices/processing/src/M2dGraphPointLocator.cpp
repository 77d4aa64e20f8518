#include "slices/processing/M2dGraphPointLocator.h"

#include <vector>

namespace
{
using Int128 = __int128;

// The sign of the point's height against the line at x = point.x: positive when the line passes below.
// Both sides are multiplied by the line's x extent; the sign is corrected when that extent is negative.
int CompareLineBelow(M2dGraphLine const& line, M2dGraphPoint const& point)
{
    Int128 const dx = Int128(line.end->x) - line.start->x;
    Int128 const lhs = (Int128(point.y) - line.start->y) * dx;
    Int128 const rhs = (Int128(line.end->y) - line.start->y) * (Int128(point.x) - line.start->x);
    Int128 const diff = dx > 0 ? lhs - rhs : rhs - lhs;
    return diff > 0 ? 1 : (diff < 0 ? -1 : 0);
}
} // namespace

M2dGraphPointLocator::M2dGraphPointLocator() = default;

M2dGraphPointLocator::~M2dGraphPointLocator() = default;

void M2dGraphPointLocator::DeterminePointLocations()
{
    for (M2dGraphLineElement* l = GetLines().GetHead(); l != nullptr; l = l->next)
        l->SetExtractionMark(0);
    _active.clear();
    _sweepX = -2147483648LL;
    std::vector<M2dGraphPoint*> group;
    // Vertical lines at the group's x, as y ranges: they are inserted and removed within the group, so
    // points on them are found here.
    std::vector<std::pair<std::int64_t, std::int64_t>> vertical;
    MPointList const& points = GetPoints();
    auto const end = points.end();
    for (auto it = points.begin(); it != end;)
    {
        _sweepX = (*it)->x;
        group.clear();
        vertical.clear();
        for (; it != end && (*it)->x == _sweepX; ++it)
            group.push_back(*it);
        for (M2dGraphPoint* p : group)
            for (M2dGraphLineElement* l : p->lines)
            {
                unsigned const visits = l->GetExtractionMark() + 1;
                l->SetExtractionMark(visits);
                if (visits == 1)
                {
                    _active.push_front(l);
                    _activePlace.SetInfo(*l, _active.begin());
                }
                else if (visits == 2)
                {
                    _active.erase(_activePlace.GetInfo(*l));
                    if (l->start->x == l->end->x)
                        vertical.emplace_back(std::min(l->start->y, l->end->y),
                                              std::max(l->start->y, l->end->y));
                }
            }
        for (M2dGraphPoint* p : group)
        {
            std::uint8_t position = 0;
            bool onLine = !p->lines.empty();
            for (auto const& [y0, y1] : vertical)
                onLine = onLine || (y0 <= p->y && p->y <= y1);
            if (!onLine)
            {
                unsigned below = 0;
                for (M2dGraphLine const* l : _active)
                {
                    int const c = CompareLineBelow(*l, *p);
                    if (c == 0)
                    {
                        onLine = true;
                        break;
                    }
                    below += c > 0 ? 1u : 0u;
                }
                if (!onLine)
                    position = (below % 2 == 1) ? std::uint8_t(Inside) : std::uint8_t(Outside);
            }
            _position.SetInfo(*p, onLine ? std::uint8_t(OnLine) : position);
        }
    }
    _active.clear();
}
