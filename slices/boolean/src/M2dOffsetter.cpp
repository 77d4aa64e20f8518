#include "slices/boolean/M2dOffsetter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "slices/boolean/AUBoolean.h"
#include "slices/boolean/M2dBoolean.h"
#include "slices/boolean/M2dBooleanWithZInfo.h"

#include "MThreadEngineLease.h"
#include "MThreadScratch.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Trapezoid sum over the edges: positive for a clockwise contour (y up).
MInt128 TrapezoidSum(const MLongBorderContour& c)
{
    MInt128 s = 0;
    const MLongBorderPoint* p = c.GetFirstPoint();
    for (uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        s += MInt128(p->next->x - p->x) * (MInt128(p->y) + p->next->y);
    return s;
}

void CopyContour(const MLongBorderContour& from, MLongBorderContour& to)
{
    to.CopyFrom(from);
}

// CopyFrom into a new, empty contour whose pool holds no other points: the copies are made in place in
// the runs the pool hands out, each written once with its final fields and links. Throws
// std::bad_alloc; the contour then holds the copies made so far.
void CopyIntoNewContour(const MLongBorderContour& from, MLongBorderContour& to)
{
    const MLongBorderPoint* q = from.GetFirstPoint();
    to._FillFromPool(from.GetNumPoints(), [&q](void* at, MLongBorderPoint* prev) {
        auto* p = ::new (at) MLongBorderPoint{q->x, q->y, q->data, q->value, nullptr, prev, false};
        q = q->next;
        return p;
    });
    to.CopyFlagsFrom(from);
}

struct FileCloser
{
    void operator()(FILE* f) const { std::fclose(f); }
};

/// The plain engine of the offsetter's unifications, kept apart from the
/// facade's operations' engine.
struct MUnifyEngine;
using MUnifyEngineLease = Bool2d::MThreadEngineLease<MUnifyEngine>;

/// This thread's spare input contour for offsetters that keep it (null while one holds it). Its pool
/// keeps the points of the inputs before it, forgotten, up to kKeepBlocks blocks: a small input is copied
/// on where the last one ended, and the pool gives its memory back only now and then.
struct MKeptInputContour
{
    static constexpr uint64_t kKeepBlocks = 1;
    std::unique_ptr<MLongBorderContour> contour;
    static MKeptInputContour& OfThisThread()
    {
        thread_local MKeptInputContour kept;
        return kept;
    }
};
} // namespace

M2dOffsetter::M2dOffsetter() = default;

M2dOffsetter::~M2dOffsetter()
{
    if (!_keepInputContour)
        return;
    MLongBorderContour* c = input.GetFirstContour();
    if (!c)
        return;
    MKeptInputContour& kept = MKeptInputContour::OfThisThread();
    if (kept.contour)
        return;
    // Every point of the pool belongs to this contour or was forgotten before: they go together.
    input.UnlinkContour(c);
    c->_ForgetPoints();
    if (c->GetPool()->GetNumBlocks() > MKeptInputContour::kKeepBlocks)
        c->GetPool()->ReleaseMemory(false);
    kept.contour.reset(c);
}

void M2dOffsetter::SetInputBorder(const MLongBorder* border)
{
    input.Clear();
    if (!border)
        return;
    for (const MLongBorderContour* c = border->GetFirstContour(); c; c = c->GetNextContour())
        if (c->GetFirstPoint())
        {
            MLongBorderContour* to = nullptr;
            if (_keepInputContour && !input.GetFirstContour())
                if (MLongBorderContour* k = MKeptInputContour::OfThisThread().contour.release())
                {
                    k->SetData(nullptr);
                    input.AppendContour(k);
                    to = k;
                }
            CopyIntoNewContour(*c, to ? *to : *input.AddNewContour());
        }
}

void M2dOffsetter::Clear()
{
    input.Clear();
    intermediate.Clear();
    ownResult.Clear();
    result = &ownResult;
}

void M2dOffsetter::_UpdateIntermediateNeeded()
{
    intermediateNeeded = pairWithInput;
    openContours = false;
    for (const MLongBorderContour* c = input.GetFirstContour(); c; c = c->GetNextContour())
        if (!c->IsClosed())
        {
            intermediateNeeded = true;
            openContours = true;
        }
}

void M2dOffsetter::CreateOffset(long d)
{
    if (doubleSided)
        for (MLongBorderContour* c = input.GetFirstContour(); c != nullptr; c = c->GetNextContour())
            if (c->IsClosed())
            {
                _CreateDoubleSidedOffset(d);
                return;
            }
    contourHandler.pointOffsetter.SetMaxDistanceFraction(maxDistanceFraction);
    contourHandler.pointOffsetter.SetRounded(rounded, roundingTolerance);
    distance = d;
    _UpdateIntermediateNeeded();
    _FilterInput();
    _intermediateBase = intermediate.GetNumContours();
    if (_unifyWithoutRewriting && distance != 0 && !intermediateNeeded && !openContours && !pairWithInput &&
        !withHeights && !markedOnly && convertResult && !externalBoolean)
        _OffsetAndUnifyWithoutRewriting();
    else
    {
        if (distance != 0 || perPointDistances || intermediateNeeded)
            _OffsetBorderForUnify();
        _DoUnify();
    }
    _ReduceResult();
}

void M2dOffsetter::_CreateDoubleSidedOffset(long d)
{
    // A closed contour followed by its reversed twin (outer flag inverted) is a zero-width outline of its
    // line; growing the outlines by |d| gives the bands around the lines. The open contours are set aside
    // and offset by d afterwards, as they would be without the switch.
    MLongBorder open;
    MLongBorder lines;
    while (MLongBorderContour* c = input.TakeFirstContour())
    {
        if (!c->IsClosed())
        {
            open.AppendContour(c);
            continue;
        }
        lines.AppendContour(c);
        MLongBorderContour* twin = lines.AddNewContour();
        twin->CopyFrom(*c);
        twin->Reverse();
        twin->SetOuter(!c->IsOuter());
    }
    input.TakeContoursOf(lines);
    doubleSided = false;
    CreateOffset(-std::labs(d));
    if (open.GetNumContours() > 0)
    {
        // The offset of open contours empties the result first: the bands wait beside it.
        MLongBorder bands;
        bands.TakeContoursOf(*result);
        input.Clear();
        input.TakeContoursOf(open);
        CreateOffset(d);
        result->TakeContoursOf(bands);
    }
    doubleSided = true;
}

void M2dOffsetter::_ReduceResult()
{
    for (MLongBorderContour* c = result->GetFirstContour(); c;)
    {
        MLongBorderContour* n = c->GetNextContour();
        AU::ReduceContour(*c, -1);
        if (c->IsClosed() && c->GetNumPoints() <= 2)
            result->DeleteContour(c);
        c = n;
    }
}

void M2dOffsetter::_FilterInput()
{
    if (distance == 0 || perPointDistances)
        return;
    const double d = double(distance);
    const double a0 = distance > 0 ? kPi * d * d : -1.0;
    const double lim = 2.0 * std::fabs(d);
    MLongBorder flagged, unflagged;
    for (MLongBorderContour* c = input.GetFirstContour(); c;)
    {
        MLongBorderContour* next = c->GetNextContour();
        const bool candidate = c->IsClosed() && c->GetFirstPoint() && c->IsOuter() == (distance >= 0);
        if (!candidate)
        {
            c = next;
            continue;
        }
        int64_t xMin = c->GetFirstPoint()->x, xMax = xMin, yMin = c->GetFirstPoint()->y, yMax = yMin;
        bool unmarked = false;
        const MLongBorderPoint* p = c->GetFirstPoint();
        for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
        {
            xMin = std::min<int64_t>(xMin, p->x);
            xMax = std::max<int64_t>(xMax, p->x);
            yMin = std::min<int64_t>(yMin, p->y);
            yMax = std::max<int64_t>(yMax, p->y);
            unmarked = unmarked || p->value == 0;
        }
        const MInt128 s = TrapezoidSum(*c);
        double area;
        if (s == 0)
        {
            c->SetOuter(true);
            area = 0;
        }
        else
        {
            const bool cw = s > 0;
            area = cw == c->IsOuter() ? std::fabs(double(s)) / 2 : -0.5;
        }
        const bool keep =
            (markedOnly && unmarked) || (double(xMax - xMin) > lim && double(yMax - yMin) > lim && area > a0);
        if (!keep)
        {
            input.UnlinkContour(c);
            (c->IsOuter() ? flagged : unflagged).AppendContour(c);
        }
        c = next;
    }
    MLongBorder& tested = distance < 0 ? flagged : unflagged;
    MLongBorder& against = distance < 0 ? unflagged : flagged;
    while (MLongBorderContour* c = tested.GetFirstContour())
    {
        tested.UnlinkContour(c);
        bool covered = false;
        for (const MLongBorderContour* o = against.GetFirstContour(); o && !covered; o = o->GetNextContour())
            covered =
                o->CalculatePositionXY(double(c->GetFirstPoint()->x), double(c->GetFirstPoint()->y)) != 2;
        if (covered)
            delete c;
        else
            input.AppendContour(c);
    }
}

void M2dOffsetter::_OffsetBorderForUnify()
{
    for (MLongBorderContour* c = input.GetFirstContour(); c; c = c->GetNextContour())
    {
        if (intermediateNeeded)
        {
            MLongBorderContour* copy = intermediate.AddNewContour();
            CopyContour(*c, *copy);
            _OffsetContourForUnify(*copy);
        }
        else
            _OffsetContourForUnify(*c);
    }
}

void M2dOffsetter::_OffsetContourForUnify(MLongBorderContour& c)
{
    if (_CalculateContourOffset(c) && convertResult)
        contourHandler.ConvertToOffsettedContour();
}

bool M2dOffsetter::_CalculateContourOffset(MLongBorderContour& c)
{
    M2dOffsetContourHandler& h = contourHandler;
    if (dropInfo)
        h.keepInfo = 0;
    h.contour = &c;
    h.distance = distance;
    h.perPointDistances = perPointDistances;
    h.markedOnly = markedOnly;
    if (!perPointDistances && !withHeights)
    {
        h.SimplifyMode1(distance, removeSpikes);
        if (!noSimplification)
            h.SimplifyMode3(long(double(distance) * simplifyFactor));
    }
    if (c.IsClosed() && c.GetNumPoints() < 2)
        return false;
    if (!c.GetFirstPoint())
        return false;
    h.AllocateSinglePointOffsets();
    h.SetLimbWidth(limbWidth);
    h.CalculateInitialOffsets();
    h.CalculateInvertedFlags();
    if (!perPointDistances && !noSimplification)
        h.SimplifyMode2(distance);
    h.ReplaceInvertedEdgesByComplexInsideOffsets();
    _OnEndContourOffsetForUnify(c);
    return true;
}

namespace
{
// The kinds of this thread's arrays that contours going to an engine use (one contour at a time).
struct ContourKeyTag;
struct ContourPointTag;
struct ContourInfoTag;

// _AddContourToBoolean for an engine whose heights side `z` (null for a plain engine) the caller has
// looked up already.
void AddContourToEngine(const MLongBorderContour& c, unsigned char kind, M2dBoolean* b,
                        M2dBooleanWithZInfo* z, bool invert, bool addShell)
{
    if (!c.GetFirstPoint() || c.GetNumPoints() == 0)
        return;
    const uint64_t edges = c.IsClosed() ? c.GetNumPoints() : c.GetNumPoints() - 1;
    int64_t yMin = 2147483647, yMax = -2147483648LL;
    // The contour's points in walking order; a closed contour ends at its first point. The arrays are
    // this thread's, kept from the previous contour.
    Bool2d::MThreadScratch<M2dGraph::MIntegerKey, ContourKeyTag> keyScratch;
    Bool2d::MThreadScratch<M2dGraphPoint*, ContourPointTag> pointScratch;
    std::vector<M2dGraph::MIntegerKey>& keys = *keyScratch;
    std::vector<M2dGraphPoint*>& points = *pointScratch;
    keys.resize(size_t(edges + 1));
    points.resize(size_t(edges + 1));
    const MLongBorderPoint* p = c.GetFirstPoint();
    // The extent in y is that of the edges' start points.
    for (uint64_t i = 0; i < edges; ++i, p = p->next)
    {
        keys[size_t(i)] = M2dGraph::MIntegerKey{p->x, p->y};
        yMin = std::min<int64_t>(yMin, p->y);
        yMax = std::max<int64_t>(yMax, p->y);
    }
    keys[size_t(edges)] = M2dGraph::MIntegerKey{p->x, p->y};
    M2dGraphPoint** const out = points.data();
    b->AddIntegerPoints(keys, points);
    p = c.GetFirstPoint();
    M2dGraphPoint* s = out[0];
    for (uint64_t i = 0; i < edges; ++i, p = p->next)
    {
        M2dGraphPoint* e = out[size_t(i + 1)];
        if (s != e)
        {
            M2dGraphLineElement* l =
                invert ? b->GetLines().AddLine(e, s, false) : b->GetLines().AddLine(s, e, false);
            l->info = reinterpret_cast<int64_t>(p->data);
            l->SetLineType(kind & 3u);
        }
        s = e;
    }
    if (edges == 0)
        yMin = yMax = c.GetFirstPoint()->y;
    if (addShell)
        b->AddShell(long(yMin), long(yMax));
    if (z)
    {
        p = c.GetFirstPoint();
        for (uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
            z->AddHeightToPoint(z->AddPoint(p->x, p->y), long(reinterpret_cast<intptr_t>(p->data)));
    }
}
} // namespace

namespace
{
// What ConvertToOffsettedContour and then AddContourToEngine(c, 0, b, nullptr, false, true) do for a
// closed contour whose points all move (no marked-only offset), straight from the handler's positions:
// the same keys, line infos and shell, in the same order. The points get their info values back; their
// positions stay.
void AddRawOffsetToEngine(MLongBorderContour& c, M2dOffsetContourHandler& h, M2dBoolean* b)
{
    // This thread's arrays, as long as the longest contour so far: the keys and infos are written in
    // place.
    Bool2d::MThreadScratch<M2dGraph::MIntegerKey, ContourKeyTag> keyScratch;
    Bool2d::MThreadScratch<int64_t, ContourInfoTag> infoScratch;
    std::vector<M2dGraph::MIntegerKey>& keys = *keyScratch;
    std::vector<int64_t>& infos = *infoScratch;
    const uint64_t n = c.GetNumPoints();
    // Every point gives its positions (they lie apart in the value store) or itself, and the walk
    // ends at its first point again.
    const size_t most = size_t(n) + h.xs.size() + 1;
    if (keys.size() < most)
        keys.resize(most);
    if (infos.size() < most)
        infos.resize(most);
    M2dGraph::MIntegerKey* const kp = keys.data();
    int64_t* const ip = infos.data();
    const long* const xs = h.xs.data();
    const long* const ys = h.ys.data();
    // Each line gets the info its start point would carry in the rewritten contour: the last of a
    // point's positions the point's own, the others the first one's and the inserted ones'.
    const bool keep = h.keepInfo != 0;
    const int64_t firstInfo = keep ? 0 : 1;
    size_t m = 0;
    MLongBorderPoint* const first = c.GetFirstPoint();
    MLongBorderPoint* p = first;
    for (uint64_t i = 0; i < n; ++i, p = p->next)
    {
        const M2dSinglePointOffset& r = *h.RecordOf(p);
        const uint32_t k = r.numOffsets;
        void* const orig = r.originalInfo;
        const int64_t own = reinterpret_cast<int64_t>(orig);
        if (k == 0)
        {
            ip[m] = own;
            kp[m++] = M2dGraph::MIntegerKey{p->x, p->y};
        }
        else
        {
            for (uint32_t j = 0; j < k; ++j, ++m)
            {
                kp[m] = M2dGraph::MIntegerKey{xs[r.first + j], ys[r.first + j]};
                ip[m] = keep ? own : j == 0 ? firstInfo : 0;
            }
            ip[m - 1] = own;
        }
        p->data = orig;
    }
    kp[m] = kp[0];
    // The extent in y is that of the edges' start points: all of them, the contour being closed, and
    // the last key is the first.
    int64_t yMin = 0, yMax = 0;
    b->AddIntegerChain(std::span<const M2dGraph::MIntegerKey>(kp, m + 1), ip, yMin, yMax);
    b->AddShell(long(yMin), long(yMax));
}
} // namespace

void M2dOffsetter::_OffsetAndUnifyWithoutRewriting()
{
    MUnifyEngineLease lease;
    M2dBoolean* b = lease.get();
    // Room for a position per input point, as for the rewritten contours (corners with more positions
    // are few): a large border does not grow the point list step by step.
    uint64_t total = 0;
    for (const MLongBorderContour* c = input.GetFirstContour(); c; c = c->GetNextContour())
        total += c->GetNumPoints();
    b->ReservePoints(size_t(total));
    for (MLongBorderContour* c = input.GetFirstContour(); c; c = c->GetNextContour())
    {
        if (_CalculateContourOffset(*c))
            AddRawOffsetToEngine(*c, contourHandler, b);
        else
            AddContourToEngine(*c, 0, b, nullptr, false, true);
    }
    b->SplitClassifyAndFilter(0, M2dBoolean::NoClass);
    b->MAKE_BORDER(*result, false, true);
    lease.Keep();
}

void _AddContourToBoolean(const MLongBorderContour& c, unsigned char kind, M2dBoolean* b, bool invert,
                          bool addShell)
{
    AddContourToEngine(c, kind, b, dynamic_cast<M2dBooleanWithZInfo*>(b), invert, addShell);
}

void _AddContourPairToBoolean(const MLongBorderContour& c, const MLongBorderContour& c2, unsigned char kind1,
                              unsigned char kind2, M2dBoolean* b, bool invert)
{
    _AddContourToBoolean(c, kind1, b, invert, false);
    _AddContourToBoolean(c2, kind2, b, !invert, false);
    if (c.IsClosed() || !c.GetFirstPoint() || !c2.GetFirstPoint())
        return;
    auto line = [&](const MLongBorderPoint* from, const MLongBorderPoint* to) {
        M2dGraphLineElement* l =
            b->GetLines().AddLine(b->AddPoint(from->x, from->y), b->AddPoint(to->x, to->y), false);
        if (l)
        {
            l->info = 0;
            l->SetLineType(kind1 & 3u);
        }
    };
    if (invert)
    {
        line(c.GetFirstPoint(), c2.GetFirstPoint());
        line(c2.GetLastPoint(), c.GetLastPoint());
    }
    else
    {
        line(c2.GetFirstPoint(), c.GetFirstPoint());
        line(c.GetLastPoint(), c2.GetLastPoint());
    }
}

void _AddBorderToBoolean(const MLongBorder& border, unsigned char kind, M2dBoolean* b, bool invert,
                         bool addShell)
{
    for (const MLongBorderContour* c = border.GetFirstContour(); c; c = c->GetNextContour())
        _AddContourToBoolean(*c, kind, b, invert, addShell);
}

void M2dOffsetter::_DoUnify()
{
    std::unique_ptr<M2dBoolean> own;
    std::optional<MUnifyEngineLease> lease;
    M2dBoolean* b = externalBoolean;
    if (!b)
    {
        if (withHeights)
        {
            own = std::make_unique<M2dBooleanWithZInfo>();
            b = own.get();
        }
        else
            b = lease.emplace().get();
    }
    M2dBooleanWithZInfo* const z = dynamic_cast<M2dBooleanWithZInfo*>(b);
    auto extract = [&](MLongBorder& target) {
        if (z)
            z->MakeBorderWithHeights(target, M2dBoolean::NoClass, true, false, true);
        else
            b->MAKE_BORDER(target, false, true);
    };
    if (!openContours)
    {
        if (!pairWithInput)
        {
            uint64_t total = 0;
            for (const MLongBorderContour* c = input.GetFirstContour(); c; c = c->GetNextContour())
                total += c->GetNumPoints();
            b->ReservePoints(size_t(total));
            for (const MLongBorderContour* c = input.GetFirstContour(); c; c = c->GetNextContour())
                AddContourToEngine(*c, 0, b, z, false, true);
        }
        else
        {
            for (const MLongBorderContour* c = input.GetFirstContour(); c; c = c->GetNextContour())
                AddContourToEngine(*c, 0, b, z, distance < 0, false);
            uint64_t i = 0;
            for (const MLongBorderContour* c = intermediate.GetFirstContour(); c;
                 c = c->GetNextContour(), ++i)
                if (i >= _intermediateBase)
                    AddContourToEngine(*c, 0, b, z, distance >= 0, false);
        }
        b->SplitClassifyAndFilter(0, M2dBoolean::NoClass);
        if (b == externalBoolean)
            return;
        extract(*result);
        if (lease)
            lease->Keep();
        return;
    }
    result->Clear();
    const MLongBorderContour* c2 = intermediate.GetFirstContour();
    for (uint64_t i = 0; c2 && i < _intermediateBase; ++i)
        c2 = c2->GetNextContour();
    MLongBorder temp;
    for (const MLongBorderContour* c = input.GetFirstContour(); c && c2;
         c = c->GetNextContour(), c2 = c2->GetNextContour())
    {
        b->Clear();
        bool reverseAfter;
        if (!c->IsClosed() || pairWithInput)
        {
            const long dc =
                perPointDistances ? long(reinterpret_cast<intptr_t>(c->GetFirstPoint()->data)) : distance;
            _AddContourPairToBoolean(*c, *c2, 0, 1, b, dc < 0);
            b->SplitClassifyAndFilter(0, M2dBoolean::NoClass);
            if (!pairWithInput)
                b->RemoveLinesWithType(0);
            // The kept offset lines ran against their contour unless the pair was inverted.
            reverseAfter = !(dc < 0);
        }
        else
        {
            // A hole is unified turned clockwise and turned back afterwards.
            const bool ccw = TrapezoidSum(*c) < 0;
            AddContourToEngine(*c2, 0, b, z, ccw, false);
            b->SplitClassifyAndFilter(0, M2dBoolean::NoClass);
            reverseAfter = ccw;
        }
        extract(temp);
        if (reverseAfter)
            for (MLongBorderContour* t = temp.GetFirstContour(); t; t = t->GetNextContour())
                t->Reverse();
        result->TakeContoursOf(temp);
    }
    if (lease)
        lease->Keep();
}

void M2dRounder::Round(long r)
{
    const long steps[4] = {r, -r, -r, r};
    const bool round[4] = {false, true, false, true};
    for (int i = 0; i < 4; ++i)
    {
        rounded = round[i];
        roundingTolerance = 1000;
        if (i > 0)
        {
            MLongBorder copy(*result);
            SetInputBorder(&copy);
        }
        CreateOffset(steps[i]);
    }
}

void M2dOffsetter::_WriteInput(const char* path) const
{
    std::unique_ptr<FILE, FileCloser> f(std::fopen(path, "wt"));
    if (!f)
        return;
    std::fprintf(f.get(), "%lu\n", (unsigned long)input.GetNumContours());
    for (const MLongBorderContour* c = input.GetFirstContour(); c; c = c->GetNextContour())
    {
        std::fprintf(f.get(), "%lu\n", (unsigned long)c->GetNumPoints());
        std::fprintf(f.get(), "%i\n", int(c->IsOuter()));
        std::fprintf(f.get(), "%i\n", int(c->IsClosed()));
        const MLongBorderPoint* p = c->GetFirstPoint();
        for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            std::fprintf(f.get(), "%li %li \n", p->x, p->y);
    }
}

bool M2dOffsetter::_ReadInput(const char* path)
{
    std::unique_ptr<FILE, FileCloser> f(std::fopen(path, "rt"));
    if (!f)
        return false;
    // Read into a scratch border first: a malformed file leaves `input` unchanged.
    MLongBorder read;
    unsigned long n = 0;
    if (std::fscanf(f.get(), "%lu", &n) != 1)
        return false;
    for (unsigned long i = 0; i < n; ++i)
    {
        unsigned long count = 0;
        int outerFlag = 0, closedFlag = 0;
        if (std::fscanf(f.get(), "%lu %i %i", &count, &outerFlag, &closedFlag) != 3)
            return false;
        MLongBorderContour* c = read.AddNewContour();
        c->SetOuter(outerFlag == 1);
        c->SetClosed(closedFlag == 1);
        // Points are read one by one; a count larger than the file simply fails here.
        for (unsigned long k = 0; k < count; ++k)
        {
            long x = 0, y = 0;
            if (std::fscanf(f.get(), "%li %li", &x, &y) != 2)
                return false;
            c->AppendPoint(x, y, nullptr);
        }
    }
    input.Clear();
    input.TakeContoursOf(read);
    return true;
}
