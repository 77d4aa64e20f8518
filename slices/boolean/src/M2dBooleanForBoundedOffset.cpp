#include "slices/boolean/M2dBooleanForBoundedOffset.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "GraphMidpoint.h"

namespace
{
// The walk mark of the lines of the loop being traced (1: an earlier loop).
constexpr unsigned kInThisLoop = 2;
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
                l->info = reinterpret_cast<int64_t>(p->data);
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
                AddPoint(long(GraphMidpoint(l->start->x, l->end->x)), long(GraphMidpoint(l->start->y, l->end->y)));
            if (m == l->start || m == l->end)
                break;
            _InsertPointOnSegment(m, l);
        }
    }
}

M2dGraphLineElement* M2dBooleanForBoundedOffset::_AddAreaLine(M2dGraphPoint* from, M2dGraphPoint* to, long area,
                                                              unsigned char role)
{
    M2dGraphLineElement* l = GetLines().AddLine(from, to, false);
    if (!l)
        return nullptr;
    l->info = 0;
    l->SetLineType(1);
    _lineArea->SetInfo(*l, area);
    _lineRole->Set(*l, role);
    return l;
}

void M2dBooleanForBoundedOffset::AddAreasToGraph(const MLongBorderContour& c, const M2dOffsetContourHandler& h,
                                                 bool markedOnly)
{
    const MLongBorderPoint* p = c.GetFirstPoint();
    if (!p)
        return;
    auto pointOf = [this](const MLongBorderPoint* b) { return AddPoint(long(b->x), long(b->y)); };
    for (uint64_t i = 0, n = c.GetNumPoints(); i < n; ++i, p = p->next)
    {
        const MLongBorderPoint* q = p->next;
        M2dGraphPoint* gP = pointOf(p);
        M2dGraphPoint* gQ = pointOf(q);
        if (gP != gQ)
            _AddAreaLine(gP, gQ, 0, RoleEdge);
        const uint64_t number = nextArea++;
        if (markedOnly && p->value == 0)
            continue;
        const long area = long(number);
        if (gP != gQ)
            _AddAreaLine(gQ, gP, area, RoleEdge);
        const M2dSinglePointOffset* r = h.RecordOf(p);
        const M2dSinglePointOffset* rq = h.RecordOf(q);
        // The positions of the start corner: the start of the edge's own
        // offset; when the edge before stays, the whole corner.
        uint32_t from = r->numOffsets ? r->numOffsets - 1 : 0;
        M2dGraphPoint* cur = gP;
        bool predecessorLine = false;
        if (markedOnly && p->prev->value == 0)
        {
            from = 0;
            if (r->kind == 0)
            {
                M2dGraphPoint* gA = pointOf(p->prev);
                if (gA != gP)
                {
                    _AddAreaLine(gP, gA, area, RoleStartConnector);
                    predecessorLine = true;
                }
                cur = gA;
            }
        }
        bool first = true;
        auto walkTo = [&](long x, long y) {
            M2dGraphPoint* g = AddPoint(x, y);
            if (g == cur)
                return;
            _AddAreaLine(cur, g, area, first && !predecessorLine ? RoleStartConnector : RoleInner);
            first = false;
            cur = g;
        };
        for (uint32_t k = from; k < r->numOffsets; ++k)
            walkTo(h.xs[r->first + k], h.ys[r->first + k]);
        // The end corner: all its positions, only the first of a complex inside corner.
        const uint32_t endCount = rq->kind == 4 ? std::min<uint32_t>(1, rq->numOffsets) : rq->numOffsets;
        for (uint32_t k = 0; k < endCount; ++k)
            walkTo(h.xs[rq->first + k], h.ys[rq->first + k]);
        if (cur != gQ)
            _AddAreaLine(cur, gQ, area, RoleEndConnector);
    }
}

void M2dBooleanForBoundedOffset::CoupleBetweenLines()
{
    for (M2dGraphLineElement* l = GetLines().GetHead(); l;)
    {
        M2dGraphLineElement* next = l->next;
        if (_lineRole->Get(*l) == RoleStartConnector)
        {
            const long area = _lineArea->GetInfo(*l);
            for (M2dGraphLineElement* m : l->start->lines)
            {
                if (m == l || m->start != l->end || m->end != l->start || _lineRole->Get(*m) != RoleEndConnector ||
                    _lineArea->GetInfo(*m) != area - 1)
                    continue;
                _lineRole->Set(*l, RoleCoupled);
                // The pair crossed changes no count: the one line standing for
                // it must not either.
                l->SetMirror(true);
                if (m == next)
                    next = next->next;
                GetLines().RemoveLine(m);
                break;
            }
        }
        l = next;
    }
}

void M2dBooleanForBoundedOffset::DecoupleBetweenLines()
{
    M2dGraphLineElement* last = GetLines().GetTail();
    for (M2dGraphLineElement* l = GetLines().GetHead(); l; l = l == last ? nullptr : l->next)
    {
        if (_lineRole->Get(*l) != RoleCoupled)
            continue;
        _lineRole->Set(*l, RoleStartConnector);
        l->SetMirror(false);
        M2dGraphLineElement* m = GetLines().AddLine(l->end, l->start, false);
        if (!m)
            continue;
        m->CopyStateFrom(*l);
        m->SetLineType(m->GetLineType() | 1u);
        _lineRole->Set(*m, RoleEndConnector);
        _lineArea->SetInfo(*m, _lineArea->GetInfo(*l) - 1);
        // The line is ordered around its points by its parent's direction:
        // a cut line gets a reversed copy of the parent.
        m->parent = l->parent && l->parent != l ? _AddParentLine(l->parent->end, l->parent->start) : m;
    }
}

void M2dBooleanForBoundedOffset::AvoidDoubleSegments(bool keep)
{
    M2dGraphLineElement* next = nullptr;
    auto remove = [&](M2dGraphLineElement* x) {
        if (x == next)
            next = next->next;
        GetLines().RemoveLine(x);
    };
    std::vector<M2dGraphLineElement*> over;
    for (M2dGraphLineElement* l = GetLines().GetHead(); l; l = next)
    {
        next = l->next;
        if (l->IsMirror())
            continue;
        M2dGraphPoint* s = l->start;
        M2dGraphPoint* e = l->end;
        const bool bound = !_IsAreaLine(*l);
        over.clear();
        M2dGraphLineElement* partner = nullptr;
        for (M2dGraphLineElement* o : s->lines)
        {
            if (o == l)
                continue;
            const bool reverse = o->start == e && o->end == s;
            if (!reverse && !(o->start == s && o->end == e))
                continue;
            // Comb lines over any line go, as in every classification.
            if (o->IsMirror() && o->IsShellConnecting())
                over.push_back(o);
            else if (bound && _IsAreaLine(*o))
            {
                // An edge over the bound hands its role to the bound line. It
                // stays itself: without it its contour or area would be open
                // and the counts around its ends would not add up.
                if (_lineRole->Get(*o) == RoleEdge)
                    _lineRole->Set(*l, RoleEdge);
            }
            else if (bound && reverse && !o->IsMirror() && !partner)
                partner = o;
        }
        for (M2dGraphLineElement* o : over)
            remove(o);
        if (!partner)
            continue;
        remove(partner);
        if (keep)
            l->flagsA |= M2dGraphLine::FlagMirror | M2dGraphLine::FlagShellConnecting;
        else
            remove(l);
    }
}

void M2dBooleanForBoundedOffset::MakeBoundedAreas()
{
    _OrderLinesAroundPoints();
    MLongBorder unused;
    M2dBooleanForBoundedOffsetBorderSource source(*this);
    M2dBooleanForBoundedOffsetTarget target(unused);
    M2dBooleanForBoundedOffsetBorderConvert convert(source, target);
    convert.ExtractBorderFromGraph(1, false, false, false);
}

void M2dBooleanForBoundedOffsetBorderConvert::ExtractBorderFromGraph(short, bool reportOpen, bool, bool)
{
    M2dBooleanForBoundedOffset& b = _source.graph;
    MDataMask<M2dGraphLine, long>& area = b.GetLineArea();
    MDataMaskBits<M2dGraphLine>& role = b.GetLineRole();
    for (M2dGraphLineElement* l = b.GetLines().GetHead(); l; l = l->next)
        l->SetExtractionMark(0);
    for (M2dGraphLineElement* l = b.GetLines().GetHead(); l; l = l->next)
    {
        if (l->GetExtractionMark() || role.Get(*l) != M2dBooleanForBoundedOffset::RoleEdge)
            continue;
        const bool boundLine = (l->GetLineType() & 1u) == 0;
        // An edge line lies inside the bound when its class is 1 or more: more
        // when other areas reach over it, and the loop of its own area must
        // be traced all the same.
        if (!boundLine && l->classification < 1)
            continue;
        if (boundLine)
            area.SetInfo(*l, 0);
        const long a = area.GetInfo(*l);
        _chain.clear();
        _chain.push_back(l);
        l->SetExtractionMark(kInThisLoop);
        _closed = false;
        for (M2dGraphLineElement* cur = l;;)
        {
            M2dGraphPoint* e = cur->end;
            const size_t n = e->lines.size();
            size_t i = 0;
            while (i < n && e->lines[i] != cur)
                ++i;
            // The sharpest right turn onto a line of the area or the bound;
            // back at the start (perhaps over the bound line or edge lying on
            // the start line: both stay in the graph) the loop is closed. A
            // line of this loop is passed over: the loop touches itself at
            // this point and goes on along its other way out. A line of an
            // earlier loop ends the loop open.
            M2dGraphLineElement* found = nullptr;
            bool back = false;
            for (size_t k = 1, at = i; i < n && k < n && !found; ++k)
            {
                at = at + 1 == n ? 0 : at + 1;
                M2dGraphLineElement* c = e->lines[at];
                const long ca = area.GetInfo(*c);
                if (c->start != e || (ca != -1 && ca != a))
                    continue;
                back = c == l || (c->start == l->start && c->end == l->end);
                if (back || c->GetExtractionMark() != kInThisLoop)
                    found = c;
            }
            if (!found || (!back && found->GetExtractionMark()))
                break;
            if (back)
            {
                _closed = true;
                break;
            }
            found->SetExtractionMark(kInThisLoop);
            _chain.push_back(found);
            cur = found;
        }
        for (M2dGraphLineElement* e : _chain)
            e->SetExtractionMark(1);
        if (_closed || reportOpen)
        {
            _OnEndContour();
            continue;
        }
        // A loop that does not close leaves the bound as it found it: a bound
        // line it started from or passed serves later loops of every area.
        if (boundLine)
            area.SetInfo(*l, -1);
        for (M2dGraphLineElement* e : _chain)
            if (area.GetInfo(*e) == -1)
                e->SetExtractionMark(0);
    }
}

void M2dBooleanForBoundedOffsetBorderConvert::_OnEndContour()
{
    M2dBooleanForBoundedOffset& b = _source.graph;
    for (M2dGraphLineElement* e : _chain)
    {
        b.GetBackup().AddLine(e->start, e->end, false);
        if (b.GetLineArea().GetInfo(*e) == -1)
            e->SetExtractionMark(0);
    }
}
