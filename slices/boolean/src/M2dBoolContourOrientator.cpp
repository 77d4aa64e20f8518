/*
 * Finds for each ring whether it runs clockwise and whether it is an outer ring or a hole. Rings
 * come from a border or from a point array with start offsets, and both feed the same graph, every
 * ring laid clockwise. After splitting and classifying, the class of a ring's pieces tells how
 * many other rings surround them, and its parity decides. The per-line ring index ties the pieces
 * back to their ring.
 */
#include "slices/boolean/M2dBoolContourOrientator.h"

#include <algorithm>

#include "slices/boolean/M2dBoolean.h"

namespace
{
// Marks lines that belong to no ring; the vote in _DetermineOrientations skips them.
constexpr unsigned long kNoContour = 4294967295UL;
}

M2dBoolContourOrientator::M2dBoolContourOrientator()
    : _boolean(std::make_unique<M2dBoolean>()),
      _lineContour(
          std::make_unique<MDataMask<M2dGraphLine, unsigned long>>(&_boolean->GetMaskOwner(), kNoContour))
{
}

M2dBoolContourOrientator::~M2dBoolContourOrientator()
{
    _lineContour.reset(); // leaves the graph's mask owner

    _boolean.reset();
}

// A border takes precedence over rings. The outputs are cleared first, so the early returns leave
// them empty, and every path returns true.
bool M2dBoolContourOrientator::Operate()
{
    clockwise.clear();
    outer.clear();
    if (border)
    {
        if (!border->GetFirstContour())
            return true;
        _AddBorderContourIndexed();
    }
    else if (_ringPoints && _ringStarts && _ringStarts->size() > 1)
        _AddRingsIndexed();
    else
        return true;
    _boolean->SplitAndClassify();
    _DetermineOrientations();
    return true;
}

template <typename PointAt>
void M2dBoolContourOrientator::_AddRingIndexed(unsigned long i, uint64_t n, PointAt point)
{
    if (n == 0)
        return;
    // Exact trapezoid sum: positive for a clockwise contour.
    MInt128 sum = 0;
    for (uint64_t k = 0; k < n; ++k)
    {
        const auto& p = point(k);
        const auto& q = point(k + 1 == n ? 0 : k + 1);
        // The sum is twice the signed area: (0,0), (0,1), (1,1), (1,0) gives 2, so it is
        // clockwise. A ring without area gives 0 and counts as not clockwise.
        sum += MInt128(q.x - p.x) * (MInt128(p.y) + q.y);
    }
    const bool cw = sum > 0;
    clockwise[i] = cw ? 1 : 0;
    int64_t yMin = 2147483647, yMax = -2147483648LL;
    for (uint64_t k = 0; k < n; ++k)
    {
        const auto& p = point(k);
        const auto& q = point(k + 1 == n ? 0 : k + 1);
        yMin = std::min<int64_t>(yMin, p.y);
        yMax = std::max<int64_t>(yMax, p.y);
        M2dGraphPoint* a = _boolean->AddPoint(p.x, p.y);
        M2dGraphPoint* b = _boolean->AddPoint(q.x, q.y);
        // A counter-clockwise ring is laid backwards, so each ring adds one to the winding count
        // inside it and the counts never cancel out.
        M2dGraphLineElement* l =
            cw ? _boolean->GetLines().AddLine(a, b, false) : _boolean->GetLines().AddLine(b, a, false);
        if (l)
            _lineContour->GetInfo(l->maskIndex) = i;
    }
    _boolean->AddShell(long(yMin), long(yMax));
}

void M2dBoolContourOrientator::_AddBorderContourIndexed()
{
    clockwise.assign(border->GetNumContours(), 0);
    outer.assign(border->GetNumContours(), 0);
    unsigned long i = 0;
    std::vector<const MLongBorderPoint*> ring;
    for (const MLongBorderContour* c = border->GetFirstContour(); c; c = c->GetNextContour(), ++i)
    {
        ring.clear();
        const MLongBorderPoint* p = c->GetFirstPoint();
        for (uint64_t k = 0; k < c->GetNumPoints(); ++k, p = p->next)
            ring.push_back(p);
        // The list's points are gathered in an array because the ring is read by index, twice
        // over, with wrap-around.
        _AddRingIndexed(i, ring.size(), [&](uint64_t k) -> const MLongBorderPoint& { return *ring[size_t(k)]; });
    }
}

void M2dBoolContourOrientator::_AddRingsIndexed()
{
    const size_t rings = _ringStarts->size() - 1;
    clockwise.assign(rings, 0);
    outer.assign(rings, 0);
    for (size_t i = 0; i < rings; ++i)
    {
        const size_t first = (*_ringStarts)[i];
        const size_t n = (*_ringStarts)[i + 1] - first;
        _AddRingIndexed(
            (unsigned long)i, n, [&](uint64_t k) -> const MMPoint2d<long>& { return (*_ringPoints)[first + size_t(k)]; });
    }
}

// Pieces vote by squared length, as crossing rings can have pieces of both parities. A ring inside
// one other has class 1, odd, so it is a hole; inside two it has class 2 and is outer again.
void M2dBoolContourOrientator::_DetermineOrientations()
{
    const size_t n = clockwise.size();
    std::vector<double> even(n, 0.0), odd(n, 0.0);
    for (M2dGraphLineElement* l = _boolean->GetLines().GetHead(); l; l = l->next)
    {
        const unsigned long idx = _lineContour->GetInfo(l->maskIndex);
        if (idx == kNoContour || idx >= n)
            continue;
        const double dx = l->end->GetX() - l->start->GetX(), dy = l->end->GetY() - l->start->GetY();
        const double sq = dx * dx + dy * dy;
        if (l->classification % 2 != 0)
            odd[idx] += sq;
        else
            even[idx] += sq;
    }
    for (size_t i = 0; i < n; ++i)
        outer[i] = even[i] > odd[i] ? 1 : 0;
}
