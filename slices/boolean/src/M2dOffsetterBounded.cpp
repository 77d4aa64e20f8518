#include "slices/boolean/M2dOffsetterBounded.h"

#include <cmath>
#include <stdexcept>

#include "common/shared/MInternalUnits.h"
#include "slices/boolean/AUBoolean.h"

namespace
{
// Moves every contour of `from` to the end of `to`.
void MoveContours(MLongBorder& from, MLongBorder& to)
{
    while (MLongBorderContour* c = from.GetFirstContour())
    {
        from.UnlinkContour(c);
        to.AppendContour(c);
    }
}

// The midpoint coordinate, truncated toward zero, without overflowing.
int64_t Midpoint(int64_t a, int64_t b)
{
    return int64_t((MInt128(a) + MInt128(b)) / 2);
}

// The origin of the edge starting at a point, as the extraction left it.
int64_t OriginOf(const MLongBorderPoint* p)
{
    return reinterpret_cast<intptr_t>(p->data) != 0 ? 1 : 0;
}

// Removes points that repeat their predecessor and points lying within
// `tolerance` of the chord of their neighbours with the same origin; a point
// more than one unit off the chord goes only together with its successor's
// test. Every point's value becomes its edge's origin.
void CleanCutContour(MLongBorderContour& c, double tolerance)
{
    MLongBorderPoint* pending = nullptr;
    MLongBorderPoint* p = c.GetFirstPoint();
    for (uint64_t step = 0, n = c.GetNumPoints(); step < n && c.GetNumPoints() > 2;)
    {
        MLongBorderPoint* a = p->prev;
        MLongBorderPoint* b = p->next;
        if (a->x == p->x && a->y == p->y)
        {
            p->data = reinterpret_cast<void*>(intptr_t(OriginOf(p) | OriginOf(a)));
            if (a == pending)
                pending = nullptr;
            c.RemovePoint(a);
            continue; // the same point again, against its new predecessor
        }
        ++step;
        p->value = OriginOf(p);
        if (b != a && OriginOf(p) == OriginOf(a))
        {
            const double ux = double(b->x - a->x), uy = double(b->y - a->y);
            const double len = std::sqrt(ux * ux + uy * uy);
            const double px = double(p->x - a->x), py = double(p->y - a->y);
            const double along = len > 0 ? (px * ux + py * uy) / len : 0;
            const double off = len > 0 ? std::fabs(px * uy - py * ux) / len : HUGE_VAL;
            if (p != pending && along > 0 && along < len && off < tolerance)
            {
                if (off > 1 && !pending)
                    pending = p;
                else if (a == pending)
                {
                    c.RemovePoint(a);
                    pending = nullptr;
                }
                else if (b != pending)
                {
                    c.RemovePoint(p);
                    p = b;
                    continue;
                }
            }
        }
        p = b;
    }
    if (pending && c.GetNumPoints() >= 4)
        c.RemovePoint(pending);
    p = c.GetFirstPoint();
    for (uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
    {
        p->value = OriginOf(p);
        p->data = nullptr;
    }
}
} // namespace

M2dBooleanForBoundedOffset::M2dBooleanForBoundedOffset()
    : _lineArea(std::make_unique<MDataMask<M2dGraphLine, long>>(GetMaskOwner(), -1L)),
      _lineRole(std::make_unique<MDataMaskBits<M2dGraphLine>>(GetMaskOwner(), 4, 0))
{
}

M2dBooleanForBoundedOffset::~M2dBooleanForBoundedOffset()
{
    _backup.RemoveAll();
}

void M2dBooleanForBoundedOffset::AddBoundaryBorderLines(const MLongBorder& border)
{
    for (const MLongBorderContour* c = border.GetFirstContour(); c; c = c->GetNextContour())
    {
        if (!c->GetFirstPoint() || c->GetNumPoints() == 0)
            continue;
        const size_t pointsBefore = GetPoints().size();
        M2dGraphLineElement* lastBefore = GetLines().GetTail();
        const uint64_t edges = c->IsClosed() ? c->GetNumPoints() : c->GetNumPoints() - 1;
        int64_t yMin = c->GetFirstPoint()->y, yMax = yMin;
        const MLongBorderPoint* p = c->GetFirstPoint();
        M2dGraphPoint* s = AddPoint(long(p->x), long(p->y));
        for (uint64_t i = 0; i < edges; ++i, p = p->next)
        {
            yMin = std::min<int64_t>(yMin, p->next->y);
            yMax = std::max<int64_t>(yMax, p->next->y);
            M2dGraphPoint* e = AddPoint(long(p->next->x), long(p->next->y));
            if (M2dGraphLineElement* l = GetLines().AddLine(s, e, false))
                l->info = p->value;
            s = e;
        }
        if (GetPoints().size() == pointsBefore)
        {
            M2dGraphLineElement* l = lastBefore ? lastBefore->next : GetLines().GetHead();
            while (l)
            {
                M2dGraphLineElement* n = l->next;
                GetLines().MoveLineTo(l, _backup);
                l = n;
            }
        }
        else
            AddShell(long(yMin), long(yMax));
    }
}

void M2dBooleanForBoundedOffset::CopyLowerIdedLinesToBackupList(uint64_t maxId)
{
    for (M2dGraphLineElement* l = GetLines().GetHead(); l; l = l->next)
        if (l->GetID() <= maxId)
            _backup.AddLine(l->start, l->end, false);
}

void M2dBooleanForBoundedOffset::SwitchToBackupList()
{
    while (M2dGraphLineElement* l = GetLines().GetHead())
        GetLines().RemoveLine(l);
    while (M2dGraphLineElement* l = GetParentLines().GetHead())
        GetParentLines().RemoveLine(l);
    while (M2dGraphLineElement* l = _backup.GetHead())
    {
        _lineRole->Set(*l, RoleInner);
        _backup.MoveLineTo(l, GetLines());
    }
    ResetForNewCalculation();
}

void M2dBooleanForBoundedOffset::_SplitLinesToMaximalLength(long maxLength)
{
    if (maxLength < 1)
        throw std::invalid_argument("lines cannot be split to a length below 1");
    const double limit = double(maxLength);
    // The engine's walk settings hold as in every split walk: lines known to
    // be short, the comb lines and lines whose cuts are chosen elsewhere are
    // left alone.
    for (M2dGraphLineElement* l = _SplitWalkStart(); l; l = l->next)
    {
        if (_splitLeavesComb && l->IsShellConnecting())
            continue;
        for (;;)
        {
            const double dx = double(l->end->x - l->start->x), dy = double(l->end->y - l->start->y);
            if (!(std::sqrt(dx * dx + dy * dy) > limit) || dx * dx + dy * dy > _splitLeavesLongerSquared)
                break;
            M2dGraphPoint* m =
                AddPoint(long(Midpoint(l->start->x, l->end->x)), long(Midpoint(l->start->y, l->end->y)));
            if (m == l->start || m == l->end)
                break;
            _InsertPointOnSegment(m, l);
        }
    }
}

M2dOffsetterBounded::M2dOffsetterBounded() = default;

M2dOffsetterBounded::~M2dOffsetterBounded() = default;

bool M2dOffsetterBounded::_Intersect()
{
    result->Clear();
    if (!input.GetFirstContour() || !boundary || !boundary->GetFirstContour())
        return false;
    M2dBooleanForBoundedOffset& b = *boundedBoolean;
    b.AddBorderLines(*boundary, false, false, true);
    for (M2dGraphLineElement* l = b.GetLines().GetHead(); l; l = l->next)
        l->info = 0;
    for (const MLongBorderContour* c = input.GetFirstContour(); c; c = c->GetNextContour())
    {
        if (!c->GetFirstPoint() || c->GetNumPoints() == 0)
            continue;
        const MLongBorderPoint* p = c->GetFirstPoint();
        int64_t yMin = p->y, yMax = p->y;
        for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            yMin = std::min<int64_t>(yMin, p->y);
            yMax = std::max<int64_t>(yMax, p->y);
            M2dGraphPoint* s = b.AddPoint(long(p->x), long(p->y));
            M2dGraphPoint* e = b.AddPoint(long(p->next->x), long(p->next->y));
            bool repeated = false;
            for (M2dGraphLineElement* o : s->lines)
                repeated = repeated || (o->start == s && o->end == e);
            if (M2dGraphLineElement* l = b.GetLines().AddLine(s, e, false))
                l->info = repeated ? 0 : 1;
        }
        b.AddShell(long(yMin), long(yMax));
    }
    b.SplitAndClassify();
    b.FilterLines(1, M2dBoolean::NoClass);
    b.MergeLinesWithSameID(true, true);
    input.Clear();
    b.MAKE_BORDER(input, false, true);
    b.Clear();
    // The extraction leaves each edge's origin in the point's data: it becomes
    // the value that tells the offsetter which edges move.
    const double tolerance = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * 0.0005;
    for (MLongBorderContour* c = input.GetFirstContour(); c;)
    {
        MLongBorderContour* n = c->GetNextContour();
        if (c->GetNumPoints() <= 2)
            input.DeleteContour(c);
        else
            CleanCutContour(*c, tolerance);
        c = n;
    }
    if (intersectionOut)
    {
        intersectionOut->Clear();
        for (const MLongBorderContour* c = input.GetFirstContour(); c; c = c->GetNextContour())
            intersectionOut->AddNewContour()->CopyFrom(*c);
    }
    return input.GetFirstContour() != nullptr;
}

bool M2dOffsetterBounded::CreateBoundedOffset(long d)
{
    boundedBoolean = std::make_unique<M2dBooleanForBoundedOffset>();
    markedOnly = true;
    if (!boundary || !boundary->GetFirstContour() || !input.GetFirstContour())
    {
        result->Clear();
        return false;
    }
    if (!_Intersect())
        return true;
    contourHandler.pointOffsetter.SetMaxDistanceFraction(maxDistanceFraction);
    contourHandler.pointOffsetter.SetRounded(rounded, roundingTolerance);
    distance = d;
    intermediate.Clear();
    _UpdateIntermediateNeeded();
    _intermediateBase = 0;
    if (d != 0 || perPointDistances)
    {
        _OffsetBorderForUnify();
        _DoUnify();
        // What grew across the bound is cut away again.
        MLongBorder grown, inside;
        MoveContours(*result, grown);
        AU::BooleanIntersect(grown, *boundary, inside);
        MoveContours(inside, *result);
    }
    for (MLongBorderContour* c = result->GetFirstContour(); c;)
    {
        MLongBorderContour* n = c->GetNextContour();
        AU::ReduceContour(*c, -1);
        if (c->IsClosed() && c->GetNumPoints() <= 2)
            result->DeleteContour(c);
        c = n;
    }
    intermediate.Clear();
    for (const MLongBorderContour* c = boundary->GetFirstContour(); c; c = c->GetNextContour())
        intermediate.AddNewContour()->CopyFrom(*c);
    return true;
}
