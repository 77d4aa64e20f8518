#include "slices/boolean/M2dBoolContourOrientator.h"

#include <algorithm>

#include "slices/boolean/M2dBoolean.h"

namespace
{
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

bool M2dBoolContourOrientator::Operate()
{
    clockwise.clear();
    outer.clear();
    if (!border || !border->GetFirstContour())
        return true;
    _AddBorderContourIndexed();
    _boolean->SplitAndClassify();
    _DetermineOrientations();
    return true;
}

void M2dBoolContourOrientator::_AddBorderContourIndexed()
{
    clockwise.assign(border->GetNumContours(), 0);
    outer.assign(border->GetNumContours(), 0);
    unsigned long i = 0;
    for (const MLongBorderContour* c = border->GetFirstContour(); c; c = c->GetNextContour(), ++i)
    {
        if (!c->GetFirstPoint())
            continue;
        // Exact trapezoid sum: positive for a clockwise contour.
        MInt128 sum = 0;
        const MLongBorderPoint* p = c->GetFirstPoint();
        for (uint64_t k = 0; k < c->GetNumPoints(); ++k, p = p->next)
            sum += MInt128(p->next->x - p->x) * (MInt128(p->y) + p->next->y);
        const bool cw = sum > 0;
        clockwise[i] = cw ? 1 : 0;
        int64_t yMin = 2147483647, yMax = -2147483648LL;
        p = c->GetFirstPoint();
        for (uint64_t k = 0; k < c->GetNumPoints(); ++k, p = p->next)
        {
            yMin = std::min<int64_t>(yMin, p->y);
            yMax = std::max<int64_t>(yMax, p->y);
            M2dGraphPoint* a = _boolean->AddPoint(p->x, p->y);
            M2dGraphPoint* b = _boolean->AddPoint(p->next->x, p->next->y);
            M2dGraphLineElement* l =
                cw ? _boolean->GetLines().AddLine(a, b, false) : _boolean->GetLines().AddLine(b, a, false);
            if (l)
                _lineContour->GetInfo(l->maskIndex) = i;
        }
        _boolean->AddShell(long(yMin), long(yMax));
    }
}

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
