#include "slices/boolean/M2dOffsetterBounded.h"

#include <cmath>
#include <stdexcept>

#include "common/shared/MInternalUnits.h"
#include "slices/boolean/AUBoolean.h"

namespace
{
// The origin of the edge starting at a point, as the extraction left it.
int64_t OriginOf(const MLongBorderPoint* p)
{
    return reinterpret_cast<intptr_t>(p->data) != 0 ? 1 : 0;
}

// Removes points that repeat their predecessor and points lying within
// `tolerance` of the chord of their neighbours with the same origin (and,
// with `keepData`, the same data); a point more than one unit off the chord
// goes only together with its successor's test. Every point's value becomes
// its edge's origin; without `keepData` the data is cleared.
void CleanCutContour(MLongBorderContour& c, double tolerance, bool keepData)
{
    MLongBorderPoint* p = c.GetFirstPoint();
    for (uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        p->value = OriginOf(p);
    MLongBorderPoint* pending = nullptr;
    p = c.GetFirstPoint();
    for (uint64_t step = 0, n = c.GetNumPoints(); step < n && c.GetNumPoints() > 2;)
    {
        MLongBorderPoint* a = p->prev;
        MLongBorderPoint* b = p->next;
        if (a->x == p->x && a->y == p->y)
        {
            p->value |= a->value;
            if (a == pending)
                pending = nullptr;
            c.RemovePoint(a);
            continue; // the same point again, against its new predecessor
        }
        ++step;
        if (b != a && p->value == a->value && (!keepData || p->data == a->data))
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
    if (keepData)
        return;
    p = c.GetFirstPoint();
    for (uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        p->data = nullptr;
}

// Whether an edge that moves has a positive distance of its own.
bool ShrinksSomewhere(const MLongBorder& b)
{
    for (const MLongBorderContour* c = b.GetFirstContour(); c; c = c->GetNextContour())
    {
        const MLongBorderPoint* p = c->GetFirstPoint();
        for (uint64_t i = 0; p && i < c->GetNumPoints(); ++i, p = p->next)
            if (p->value != 0 && reinterpret_cast<intptr_t>(p->data) > 0)
                return true;
    }
    return false;
}
} // namespace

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
    // The bound's lines have the numbers below this one.
    const uint64_t firstInputLine = b.GetNextLineID();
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
            // With distances per point, an edge of the input carries its own.
            const int64_t origin = perPointDistances ? int64_t(reinterpret_cast<intptr_t>(p->data)) : 1;
            if (M2dGraphLineElement* l = b.GetLines().AddLine(s, e, false))
                l->info = repeated ? 0 : origin;
        }
        b.AddShell(long(yMin), long(yMax));
    }
    b.SplitAndClassify();
    b.CopyLowerIdedLinesToBackupList(firstInputLine - 1);
    b.FilterLines(1, M2dBoolean::NoClass);
    b.MergeLinesWithSameID(true, true);
    input.Clear();
    b.MAKE_BORDER(input, false, true);
    // The caller's copy is the cut as extracted, before the cleaning.
    if (intersectionOut)
    {
        intersectionOut->Clear();
        for (const MLongBorderContour* c = input.GetFirstContour(); c; c = c->GetNextContour())
            intersectionOut->AddNewContour()->CopyFrom(*c);
    }
    // The extraction leaves each edge's origin in the point's data: it becomes
    // the value that tells the offsetter which edges move.
    const double tolerance = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * 0.0005;
    for (MLongBorderContour* c = input.GetFirstContour(); c;)
    {
        MLongBorderContour* n = c->GetNextContour();
        if (c->GetNumPoints() <= 2)
            input.DeleteContour(c);
        else
            CleanCutContour(*c, tolerance, perPointDistances);
        c = n;
    }
    // The bound alone, with the points where the input meets it.
    b.SwitchToBackupList();
    b.MAKE_BORDER(intermediate, false, true);
    b.Clear();
    return input.GetFirstContour() != nullptr;
}

void M2dOffsetterBounded::_OnEndContourOffsetForUnify(MLongBorderContour& c)
{
    if (!_buildAreas)
        return;
    boundedBoolean->AddAreasToGraph(c, contourHandler, markedOnly);
    // The contour stays as it is: its points get their own values back
    // instead of records that the next contour reuses.
    MLongBorderPoint* p = c.GetFirstPoint();
    for (uint64_t i = 0; p && i < c.GetNumPoints(); ++i, p = p->next)
        if (const M2dSinglePointOffset* r = contourHandler.RecordOf(p))
            p->data = r->originalInfo;
}

void M2dOffsetterBounded::_DoUnify()
{
    M2dBooleanForBoundedOffset& b = *boundedBoolean;
    b.AddBoundaryBorderLines(intermediate);
    b.CoupleBetweenLines();
    b.SplitAndClassify();
    b.DecoupleBetweenLines();
    b.MakeBoundedAreas();
    b.SwitchToBackupList();
    b.AvoidDoubleSegments(false);
    b.SplitClassifyAndFilter(0, M2dBoolean::NoClass);
    result->Clear();
    b.MAKE_BORDER(*result, false, true);
    // An area that swallows a hole of the bound whole never meets the hole's
    // outline while it is traced: the hole is cut out again here.
    bool boundHasHoles = false;
    for (const MLongBorderContour* c = intermediate.GetFirstContour(); c && !boundHasHoles; c = c->GetNextContour())
        boundHasHoles = !c->IsOuter();
    if (boundHasHoles)
        _CutResultToBound();
    _ReduceResult();
}

void M2dOffsetterBounded::_CutResultToBound()
{
    MLongBorder unbounded;
    unbounded.TakeContoursOf(*result);
    AU::BooleanIntersect(unbounded, *boundary, *result);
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
    intermediate.Clear();
    if (!_Intersect())
        return true;
    contourHandler.pointOffsetter.SetMaxDistanceFraction(maxDistanceFraction);
    contourHandler.pointOffsetter.SetRounded(rounded, roundingTolerance);
    distance = d;
    _UpdateIntermediateNeeded();
    // The bound waits aside while `intermediate` may take offset copies.
    MLongBorder bound;
    bound.TakeContoursOf(intermediate);
    _intermediateBase = 0;
    if (perPointDistances ? ShrinksSomewhere(input) : d > 0)
    {
        // Shrinking: the areas of the edges would lie inside the material,
        // where tracing them inside the bound keeps nothing. The free edges
        // move inward as in a plain offset, the edges on the bound stay, and
        // what remains is kept to the bound.
        _buildAreas = false;
        convertResult = true;
        _OffsetBorderForUnify();
        _buildAreas = true;
        intermediate.Clear();
        intermediate.TakeContoursOf(bound);
        M2dOffsetter::_DoUnify();
        _CutResultToBound();
        _ReduceResult();
        return true;
    }
    if (d != 0 || perPointDistances)
    {
        convertResult = false;
        _OffsetBorderForUnify();
    }
    intermediate.Clear();
    intermediate.TakeContoursOf(bound);
    _DoUnify();
    return true;
}
