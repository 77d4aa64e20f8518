/*
 * Carries a list of heights for each graph point through the boolean operation, in a mask indexed
 * by the point's maskIndex and tied to the base graph's mask owner. Where lines cross or are
 * split, the new point gets heights interpolated from the two ends of the line.
 * MakeBorderWithHeights then runs a converter from this graph into the caller's border.
 */
#include "slices/boolean/M2dBooleanWithZInfo.h"

#include <algorithm>

#include "slices/boolean/M2dGraphBorderConvert.h"

long M2dBooleanWithZInfo::MZInfo::GetAverageHeight() const
{
    if (_heights.empty())
        return 0;
    int64_t sum = 0;
    for (long h : _heights)
        sum += h;
    // The size is cast to signed because an unsigned divisor could turn a negative sum into a huge
    // value. The quotient truncates towards zero: heights -1 and -2 average -1.
    return long(sum / int64_t(_heights.size()));
}

M2dBooleanWithZInfo::M2dBooleanWithZInfo()
    : _heightMask(std::make_unique<MDataMask<M2dGraphPoint, MZInfo>>(&_masks, MZInfo()))
{
    _sharesCrossingPoints = false; // every line's point gathers the heights along it
}

M2dBooleanWithZInfo::~M2dBooleanWithZInfo()
{
    _heightMask.reset(); // leaves the graph's mask owner
}

M2dGraphPoint* M2dBooleanWithZInfo::_CreateIntersectionPoint(M2dGraphIntersection& r)
{
    M2dGraphPoint* p = M2dBoolean::_CreateIntersectionPoint(r);
    const M2dGraphPoint* s = r.line->start;
    const M2dGraphPoint* e = r.line->end;
    const MZInfo& hs = _heightMask->GetInfo(s->maskIndex);
    const MZInfo& he = _heightMask->GetInfo(e->maskIndex);
    // Only indexes that both ends have can be interpolated; further heights of either end are
    // dropped. Heights 10 and 7 at f = 0.5 give 10 + long(-1.5) = 9.
    const unsigned short k = std::min(hs.GetNumHeights(), he.GetNumHeights());
    const double f = double(r.numerator) / double(r.denominator);
    for (unsigned short i = 0; i < k; ++i)
    {
        const long a = hs.GetHeight(i), b = he.GetHeight(i);
        // Read both before adding: p may share storage growth with the mask.
        _heightMask->GetInfo(p->maskIndex).AddHeight(a + long(double(b - a) * f));
    }
    return p;
}

void M2dBooleanWithZInfo::_SplitLinesToMaximalLength(long maxLength)
{
    // With maxLength 0 a line from x = 0 to 1 would get midpoint 0, its own start, and be split
    // without end.
    if (maxLength < 1)
        return;
    for (M2dGraphLineElement* l = _SplitWalkStart(); l;)
    {
        M2dGraphPoint* s = l->start;
        M2dGraphPoint* e = l->end;
        if (std::llabs(e->x - s->x) <= maxLength && std::llabs(e->y - s->y) <= maxLength)
        {
            l = l->next;
            continue;
        }
        M2dGraphPoint* m = AddPoint(long((s->x + e->x) / 2), long((s->y + e->y) / 2));
        const unsigned short k = std::min(GetNumHeightsOfPoint(s), GetNumHeightsOfPoint(e));
        for (unsigned short i = 0; i < k; ++i)
        {
            const long hs = GetHeightOfPoint(s, i), he = GetHeightOfPoint(e, i);
            AddHeightToPoint(m, (hs + he) / 2);
        }
        _lines.AddLine(s, m, false);
        _lines.AddLine(m, e, false);
        // Read after both AddLine calls, so a piece linked right behind l is still visited, and
        // before RemoveLine takes l away.
        M2dGraphLineElement* n = l->next;
        _lines.RemoveLine(l);
        l = n;
    }
}

void M2dBooleanWithZInfo::MakeBorderWithHeights(MLongBorder& border, short classification, bool takeOpen,
                                                bool sameInfo, bool clearTarget)
{
    M2dGraphBorderExtractSource2dBoolWithZInfo src(*this);
    M2dGraphExtractTargetBorderLongVoid tgt(border);
    M2dGraphBorderConvert<M2dGraphBorderExtractSource2dBoolWithZInfo, M2dGraphExtractTargetBorderLongVoid>
        conv(src, tgt);
    conv.ExtractBorderFromGraph(classification, takeOpen, sameInfo, clearTarget);
}
