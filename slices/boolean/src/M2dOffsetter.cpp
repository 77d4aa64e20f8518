#include "slices/boolean/M2dOffsetter.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "slices/boolean/AUBoolean.h"
#include "slices/boolean/M2dBoolean.h"
#include "slices/boolean/M2dBooleanWithZInfo.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Trapezoid sum over the edges: positive for a clockwise contour (y up).
MInt128 TrapezoidSum(const MLongBorderContour& c)
{
    MInt128 s = 0;
    const MLongBorderPoint* p = c.first;
    for (uint64_t i = 0; i < c.count; ++i, p = p->next)
        s += MInt128(p->next->x - p->x) * (MInt128(p->y) + p->next->y);
    return s;
}

void CopyContour(const MLongBorderContour& from, MLongBorderContour& to)
{
    to = from;
}

struct FileCloser
{
    void operator()(FILE* f) const { std::fclose(f); }
};
} // namespace

M2dOffsetter::M2dOffsetter() = default;

M2dOffsetter::~M2dOffsetter() = default;

void M2dOffsetter::SetInputBorder(const MLongBorder* border)
{
    input.Clear();
    if (!border)
        return;
    for (const MLongBorderContour* c = border->GetFirst(); c; c = MLongBorder::Next(c))
        if (c->first)
            CopyContour(*c, *input.AddContour());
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
    for (const MLongBorderContour* c = input.GetFirst(); c; c = MLongBorder::Next(c))
        if (!c->closed)
        {
            intermediateNeeded = true;
            openContours = true;
        }
}

void M2dOffsetter::CreateOffset(long d)
{
    contourHandler.pointOffsetter.SetMaxDistanceFraction(maxDistanceFraction);
    contourHandler.pointOffsetter.SetRounded(rounded, roundingTolerance);
    distance = d;
    _UpdateIntermediateNeeded();
    _FilterInput();
    _intermediateBase = intermediate.GetNumContours();
    if (distance != 0 || perPointDistances || intermediateNeeded)
        _OffsetBorderForUnify();
    _DoUnify();
    for (MLongBorderContour* c = result->GetFirst(); c;)
    {
        MLongBorderContour* n = MLongBorder::Next(c);
        AU::ReduceContour(*c, -1);
        if (c->closed && c->count <= 2)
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
    for (MLongBorderContour* c = input.GetFirst(); c;)
    {
        MLongBorderContour* next = MLongBorder::Next(c);
        const bool candidate = c->closed && c->first && (c->outer != 0) == (distance >= 0);
        if (!candidate)
        {
            c = next;
            continue;
        }
        int64_t xMin = c->first->x, xMax = xMin, yMin = c->first->y, yMax = yMin;
        bool unmarked = false;
        const MLongBorderPoint* p = c->first;
        for (uint64_t i = 0; i < c->count; ++i, p = p->next)
        {
            xMin = std::min<int64_t>(xMin, p->x);
            xMax = std::max<int64_t>(xMax, p->x);
            yMin = std::min<int64_t>(yMin, p->y);
            yMax = std::max<int64_t>(yMax, p->y);
            unmarked = unmarked || p->aux == 0;
        }
        const MInt128 s = TrapezoidSum(*c);
        double area;
        if (s == 0)
        {
            c->outer = 1;
            area = 0;
        }
        else
        {
            const bool cw = s > 0;
            area = cw == (c->outer != 0) ? std::fabs(double(s)) / 2 : -0.5;
        }
        const bool keep =
            (markedOnly && unmarked) || (double(xMax - xMin) > lim && double(yMax - yMin) > lim && area > a0);
        if (!keep)
        {
            input.Unlink(c);
            (c->outer ? flagged : unflagged).Append(c);
        }
        c = next;
    }
    MLongBorder& tested = distance < 0 ? flagged : unflagged;
    MLongBorder& against = distance < 0 ? unflagged : flagged;
    while (MLongBorderContour* c = tested.GetFirst())
    {
        tested.Unlink(c);
        bool covered = false;
        for (const MLongBorderContour* o = against.GetFirst(); o && !covered; o = MLongBorder::Next(o))
            covered = o->CalculatePositionXY(double(c->first->x), double(c->first->y)) != 2;
        if (covered)
            delete c;
        else
            input.Append(c);
    }
}

void M2dOffsetter::_OffsetBorderForUnify()
{
    for (MLongBorderContour* c = input.GetFirst(); c; c = MLongBorder::Next(c))
    {
        if (intermediateNeeded)
        {
            MLongBorderContour* copy = intermediate.AddContour();
            CopyContour(*c, *copy);
            _OffsetContourForUnify(*copy);
        }
        else
            _OffsetContourForUnify(*c);
    }
}

void M2dOffsetter::_OffsetContourForUnify(MLongBorderContour& c)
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
    if (c.closed && c.count < 2)
        return;
    if (!c.first)
        return;
    h.AllocateSinglePointOffsets();
    h.SetLimbWidth(limbWidth);
    h.CalculateInitialOffsets();
    h.CalculateInvertedFlags();
    if (!perPointDistances && !noSimplification)
        h.SimplifyMode2(distance);
    h.ReplaceInvertedEdgesByComplexInsideOffsets();
    _OnEndContourOffsetForUnify(c);
    if (convertResult)
        h.ConvertToOffsettedContour();
}

void _AddContourToBoolean(const MLongBorderContour& c, unsigned char kind, M2dBoolean* b, bool invert,
                          bool addShell)
{
    if (!c.first || c.count == 0)
        return;
    const uint64_t edges = c.closed ? c.count : c.count - 1;
    int64_t yMin = 2147483647, yMax = -2147483648LL;
    // The contour's points in walking order; a closed contour ends at its first point.
    std::vector<M2dGraph::MIntegerKey> keys;
    keys.reserve(size_t(edges + 1));
    const MLongBorderPoint* p = c.first;
    for (uint64_t i = 0; i <= edges; ++i, p = p->next)
        keys.push_back(M2dGraph::MIntegerKey{p->x, p->y});
    std::vector<M2dGraphPoint*> points(keys.size());
    b->AddIntegerPoints(keys, points);
    p = c.first;
    M2dGraphPoint* s = points[0];
    for (uint64_t i = 0; i < edges; ++i, p = p->next)
    {
        yMin = std::min<int64_t>(yMin, p->y);
        yMax = std::max<int64_t>(yMax, p->y);
        M2dGraphPoint* e = points[size_t(i + 1)];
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
        yMin = yMax = c.first->y;
    if (addShell)
        b->AddShell(long(yMin), long(yMax));
    if (auto* z = dynamic_cast<M2dBooleanWithZInfo*>(b))
    {
        p = c.first;
        for (uint64_t i = 0; i < c.count; ++i, p = p->next)
            z->AddHeightToPoint(z->AddPoint(p->x, p->y), long(reinterpret_cast<intptr_t>(p->data)));
    }
}

void _AddContourPairToBoolean(const MLongBorderContour& c, const MLongBorderContour& c2, unsigned char kind1,
                              unsigned char kind2, M2dBoolean* b, bool invert)
{
    _AddContourToBoolean(c, kind1, b, invert, false);
    _AddContourToBoolean(c2, kind2, b, !invert, false);
    if (c.closed || !c.first || !c2.first)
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
        line(c.first, c2.first);
        line(c2.GetLast(), c.GetLast());
    }
    else
    {
        line(c2.first, c.first);
        line(c.GetLast(), c2.GetLast());
    }
}

void _AddBorderToBoolean(const MLongBorder& border, unsigned char kind, M2dBoolean* b, bool invert,
                         bool addShell)
{
    for (const MLongBorderContour* c = border.GetFirst(); c; c = MLongBorder::Next(c))
        _AddContourToBoolean(*c, kind, b, invert, addShell);
}

void M2dOffsetter::_DoUnify()
{
    std::unique_ptr<M2dBoolean> own;
    M2dBoolean* b = externalBoolean;
    if (!b)
    {
        own = withHeights ? std::unique_ptr<M2dBoolean>(std::make_unique<M2dBooleanWithZInfo>())
                          : std::make_unique<M2dBoolean>();
        b = own.get();
    }
    auto extract = [&](MLongBorder& target) {
        if (auto* z = dynamic_cast<M2dBooleanWithZInfo*>(b))
            z->MakeBorderWithHeights(target, M2dBoolean::NoClass, true, false, true);
        else
            b->MAKE_BORDER(target, false, true);
    };
    if (!openContours)
    {
        if (!pairWithInput)
        {
            uint64_t total = 0;
            for (const MLongBorderContour* c = input.GetFirst(); c; c = MLongBorder::Next(c))
                total += c->count;
            b->ReservePoints(size_t(total));
            for (const MLongBorderContour* c = input.GetFirst(); c; c = MLongBorder::Next(c))
                _AddContourToBoolean(*c, 0, b, false, true);
        }
        else
        {
            for (const MLongBorderContour* c = input.GetFirst(); c; c = MLongBorder::Next(c))
                _AddContourToBoolean(*c, 0, b, distance < 0, false);
            uint64_t i = 0;
            for (const MLongBorderContour* c = intermediate.GetFirst(); c; c = MLongBorder::Next(c), ++i)
                if (i >= _intermediateBase)
                    _AddContourToBoolean(*c, 0, b, distance >= 0, false);
        }
        b->SplitClassifyAndFilter(0, M2dBoolean::NoClass);
        if (b == externalBoolean)
            return;
        extract(*result);
        return;
    }
    result->Clear();
    const MLongBorderContour* c2 = intermediate.GetFirst();
    for (uint64_t i = 0; c2 && i < _intermediateBase; ++i)
        c2 = MLongBorder::Next(c2);
    MLongBorder temp;
    for (const MLongBorderContour* c = input.GetFirst(); c && c2;
         c = MLongBorder::Next(c), c2 = MLongBorder::Next(c2))
    {
        b->Clear();
        bool reverseAfter;
        if (!c->closed || pairWithInput)
        {
            const long dc = perPointDistances ? long(reinterpret_cast<intptr_t>(c->first->data)) : distance;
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
            _AddContourToBoolean(*c2, 0, b, ccw, false);
            b->SplitClassifyAndFilter(0, M2dBoolean::NoClass);
            reverseAfter = ccw;
        }
        extract(temp);
        if (reverseAfter)
            for (MLongBorderContour* t = temp.GetFirst(); t; t = MLongBorder::Next(t))
                t->Reverse();
        result->TakeContoursOf(temp);
    }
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
    for (const MLongBorderContour* c = input.GetFirst(); c; c = MLongBorder::Next(c))
    {
        std::fprintf(f.get(), "%lu\n", (unsigned long)c->count);
        std::fprintf(f.get(), "%i\n", int(c->outer));
        std::fprintf(f.get(), "%i\n", int(c->closed));
        const MLongBorderPoint* p = c->first;
        for (uint64_t i = 0; i < c->count; ++i, p = p->next)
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
        MLongBorderContour* c = read.AddContour();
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
