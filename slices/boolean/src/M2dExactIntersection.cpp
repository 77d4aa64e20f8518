/*
 * Finds where graph lines meet each other, a triangle's edges or a casting ray, using integer
 * fractions and 128-bit products for the geometric decisions. The calculator keeps its results in
 * members: each line or triangle call resets the count and overwrites the previous fractions, so
 * they must be read before the next call. A fraction measures the way from a line's start to its
 * end, and the segment record turns it into a point or a height. For ray casting,
 * INPUT_LINE_SEGMENT must run first, because it sets the ray that POSITION_TO_LINE and
 * CALCULATE_INTERSECTION_OFFSET read.
 */
#include "slices/boolean/M2dExactIntersection.h"

#include "CrossingFractions.h"

#include <cmath>
#include <limits>

int64_t MGcd64(int64_t a, int64_t b)
{
    // Negating in unsigned arithmetic is defined for the lowest int64_t too, where a signed
    // negation would overflow.
    uint64_t x = a < 0 ? uint64_t(0) - uint64_t(a) : uint64_t(a);
    uint64_t y = b < 0 ? uint64_t(0) - uint64_t(b) : uint64_t(b);
    while (y)
    {
        uint64_t t = x % y;
        x = y;
        y = t;
    }
    return int64_t(x);
}

// Rounds towards negative infinity, where the built-in division truncates: -7 / 2 gives -3 with
// remainder -1, so one is taken off to give -4. The divisor must not be 0.
MInt128 MFloorDiv128(MInt128 a, int64_t d)
{
    // Most dividends fit 64 bits, where the division is far cheaper.
    if (a == MInt128(int64_t(a)) && d != -1)
    {
        // A divisor of -1 takes the wide path, as the lowest int64_t divided by -1 does not fit 64
        // bits.
        const int64_t a64 = int64_t(a);
        int64_t q = a64 / d;
        if ((a64 % d) != 0 && ((a64 < 0) != (d < 0)))
            --q;
        return q;
    }
    MInt128 q = a / d;
    if ((a % d) != 0 && ((a < 0) != (d < 0)))
        --q;
    return q;
}

// Compares a / b with c / d for positive b and d without forming a * d, which could overflow. The
// floors decide first; if equal, the remainders are cross-multiplied, each below its 63-bit
// divisor, so the products fit. For 7/2 and 10/3 both floors are 3 and both remainders 1, and 1 *
// 3 > 1 * 2 makes the first one larger.
int MCompareRational128(MInt128 a, int64_t b, MInt128 c, int64_t d)
{
    const MInt128 qa = MFloorDiv128(a, b), qc = MFloorDiv128(c, d);
    if (qa != qc)
        return qa < qc ? -1 : 1;
    const MUInt128 ra = MUInt128(a - qa * b), rc = MUInt128(c - qc * d);
    const MUInt128 l = ra * MUInt128(uint64_t(d)), r = rc * MUInt128(uint64_t(b));
    if (l != r)
        return l < r ? -1 : 1;
    return 0;
}

namespace
{
MInt128 Abs128(MInt128 v)
{
    return v < 0 ? -v : v;
}

MInt128 Gcd128(MInt128 a, MInt128 b)
{
    a = Abs128(a);
    b = Abs128(b);
    while (b)
    {
        MInt128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Fit's work for a numerator or denominator beyond 64 bits.
__attribute__((noinline)) M64Fraction FitWide(MInt128 n, MInt128 d)
{
    constexpr MInt128 lim = std::numeric_limits<int64_t>::max();
    // Reducing first keeps the value exact; the halving below drops low bits and is left for
    // fractions that are still too wide.
    const MInt128 g = Gcd128(n, d);
    if (g > 1)
    {
        n /= g;
        d /= g;
    }
    while (Abs128(n) > lim || d > lim)
    {
        n /= 2;
        d /= 2;
    }
    // A small denominator can halve to 0 while the numerator is still too wide; 1 keeps later
    // divisions defined.
    if (d == 0)
        d = 1;
    return M64Fraction{int64_t(n), int64_t(d)};
}

// Brings n / d (d > 0) into 64 bits: exactly when the reduced fraction fits,
// otherwise by scaling both down (only for coordinates far beyond the range
// the engine feeds in, whose lines are at most 50000 units long).
inline M64Fraction Fit(MInt128 n, MInt128 d)
{
    constexpr MInt128 lim = std::numeric_limits<int64_t>::max();
    // Values that fit pass through unreduced; a caller that wants lowest terms calls
    // OptimiseDenominator itself.
    if (Abs128(n) > lim || d > lim)
        return FitWide(n, d);
    return M64Fraction{int64_t(n), int64_t(d)};
}
} // namespace

// ---------------------------------------------------------------- fraction

int64_t M64Fraction::GetValueBetween(int64_t a, int64_t b) const
{
    // The offset is truncated before a is added, so the result leans towards a: halfway from 10 to
    // 7 is 9, but halfway from 7 to 10 is 8.
    return int64_t(double(numerator) * double(b - a) / double(denominator)) + a;
}

int64_t M64Fraction::GetValueOn(int64_t a, int64_t length) const
{
    return a + int64_t((MInt128(length) * numerator) / denominator);
}

// Gives the position between a and b as a numerator over this fraction's own denominator, so no
// division is needed: 1/3 of the way from 10 to 20 gives 1 * 10 + 3 * 10 = 40, that is 40/3.
int64_t M64Fraction::GetNominatorBetween(int64_t a, int64_t b) const
{
    return int64_t(double(numerator) * double(b - a) + double(denominator) * double(a));
}

void M64Fraction::OptimiseDenominator()
{
    // The divisor is positive here, so the signs stay where they are, and a zero numerator reduces
    // to 0/1.
    const int64_t g = MGcd64(numerator, denominator);
    if (g > 1)
    {
        numerator /= g;
        denominator /= g;
    }
}

// Compares as continued fractions, without products that could overflow. Equal quotients leave the
// remainders, whose reciprocals compare the other way round, hence the flipping sign. For 7/2 and
// 10/3 the quotients are both 3, then 2/1 meets 3/1 with sign -1, and the result is 1: the first
// is larger. The working values are members, so one object cannot serve two threads at once.
int8_t M64FractionComparor::COMPARE(uint64_t nA, uint64_t dA, uint64_t nB, uint64_t dB)
{
    int8_t sign = 1;
    numA = nA;
    denA = dA;
    numB = nB;
    denB = dB;
    for (;;)
    {
        // A zero denominator counts as infinity. After the first round it means that this side
        // divided evenly in the round before.
        if (denA == 0)
            return denB == 0 ? 0 : sign;
        if (denB == 0)
            return int8_t(-sign);
        quotA = numA / denA;
        quotB = numB / denB;
        if (quotA != quotB)
            return quotA < quotB ? int8_t(-sign) : sign;
        remA = numA % denA;
        remB = numB % denB;
        numA = denA;
        numB = denB;
        denA = remA;
        denB = remB;
        sign = int8_t(-sign);
    }
}

// ---------------------------------------------------------------- records

namespace
{
// Splits n / d, with d > 0, so that the fraction is never negative: -7/2 becomes whole -4 and frac
// 1, not -3 and -1.
void FloorSplit(int64_t n, int64_t d, int64_t& whole, uint64_t& frac)
{
    int64_t q = n / d;
    if (n % d != 0 && n < 0)
        --q;
    whole = q;
    frac = uint64_t(n - q * d);
}
} // namespace

// Both coordinates share the fraction's denominator and are not reduced here. Only the whole parts
// of the line's ends enter the calculation.
void M2dGraphSegmentOnLine::GetPoint(int index, M2dGraphPoint& point, const M2dGraphLine& l) const
{
    const M64Fraction& f = index == 0 ? first : second;
    const int64_t nx = f.GetNominatorBetween(l.start->x, l.end->x);
    const int64_t ny = f.GetNominatorBetween(l.start->y, l.end->y);
    FloorSplit(nx, f.denominator, point.x, point.xNumerator);
    FloorSplit(ny, f.denominator, point.y, point.yNumerator);
    point.denominator = uint64_t(f.denominator);
}

int64_t M2dGraphSegmentOnLine::GetZ(int index, const M2dGraphLine& l) const
{
    const M64Fraction& f = index == 0 ? first : second;
    const int64_t* h = l.GetInfoPair();
    if (!h)
        return 0;
    return f.GetValueBetween(h[0], h[1]);
}

void M2dGraphRayCastIntersection::GetPoint(M2dGraphPoint& point) const
{
    M64Fraction f = Fit(key, denominator);
    M2dGraphSegmentOnLine s;
    s.first = f;
    s.GetPoint(0, point, *line);
}

bool M2dGraphRayCastIntersection::CompareSegmentsAdditionalInformation(const M2dGraphLineElement* lineA,
                                                                       const M2dGraphLineElement* lineB)
{
    if (lineA->GetID() == lineB->GetID())
        return false;
    return lineA->GetID() > lineB->GetID();
}

namespace
{
// Classes run counter-clockwise from straight down: 1 down, 2 right half, 3 up, 4 left half.
int AngleClass(int64_t a, int64_t b)
{
    if (a == 0)
        return b < 0 ? 1 : 3;
    return a > 0 ? 2 : 4;
}
} // namespace

bool M2dGraphRayCastIntersection::HasSmallerAngleThan(const M2dGraphRayCastIntersection& o) const
{
    const int ct = AngleClass(a, b), co = AngleClass(o.a, o.b);
    if (ct != co)
        return ct < co;
    if (ct == 2 || ct == 4)
    {
        // Within one open half the cross product orders directions counter-clockwise: for (1,0)
        // against (1,1) it compares 0 with 1, so the flatter one comes first.
        const MInt128 l = MInt128(o.a) * b, r = MInt128(a) * o.b;
        if (l != r)
            return l < r;
    }
    if (key != o.key)
        return key < o.key;
    const uint64_t it = line->GetID(), io = o.line->GetID();
    if (it == io)
        return false;
    // The ID order turns round between the two half turns, so that coincident lines seen from
    // opposite directions come in mirrored order.
    return (ct <= 2) ? it > io : it < io;
}

// ---------------------------------------------------------------- calculator

bool M2dGraphLineIntersectionCalculator::CalculateIntersectionPointsOnLines(M2dGraphLineElement* la,
                                                                            M2dGraphLineElement* lb)
{
    _a = la;
    _b = lb;
    _count = 0;
    _idx0 = 0;
    _idx1 = 1;
    _exactCrossing = false;
    int64_t near0 = 0, near1 = 0, nearD = 0;
    const MNearCrossing near = NearCrossing(*la, *lb, near0, near1, nearD);
    if (near <= MNearCrossing::Crosses)
    {
        // The results are written whatever the outcome, so that the
        // caller's test of it is the only branch.
        const int crosses = int(near);
        _f0 = M64Fraction{near0, nearD};
        _f1 = M64Fraction{near1, nearD};
        // A crossing counts as two results, one fraction on each line, so the shift makes 2 of an
        // outcome of 1 and 0 of an outcome of 0.
        _count = uint8_t(crosses << 1);
        _exactCrossing = crosses != 0;
        return crosses != 0;
    }
    const int64_t x1 = la->start->x, y1 = la->start->y, x2 = lb->start->x, y2 = lb->start->y;
    const int64_t ax = la->end->x - x1, ay = la->end->y - y1;
    const int64_t bx = lb->end->x - x2, by = lb->end->y - y2;
    const int64_t wx = x2 - x1, wy = y2 - y1;
    if (near == MNearCrossing::Parallel)
    {
        // Every product fits 64 bits here.
        if (wx * ay != wy * ax)
            return false;
        return _CollinearResults(la, lb);
    }
    const MInt128 D = MInt128(bx) * ay - MInt128(by) * ax;
    if (D != 0)
    {
        // Lines that share an end point already meet there, so there is nothing to cut.
        if (la->start == lb->start || la->start == lb->end || la->end == lb->start || la->end == lb->end)
            return false;
        // n0 / D is the way along la and n1 / D the way along lb. For la (0,0)-(4,0) and lb
        // (1,-1)-(1,3), D is -16 and both numerators are -4, so each line is cut at 1/4, at the
        // point (1,0).
        MInt128 n0 = MInt128(bx) * wy - MInt128(by) * wx;
        MInt128 n1 = MInt128(ax) * wy - MInt128(ay) * wx;
        MInt128 d = D;
        if (!CrossingWithinBothLines(n0, n1, d))
            return false;
        _f0 = Fit(n0, d);
        _f1 = Fit(n1, d);
        _count = 2;
        // With d within 64 bits Fit has nothing to scale down, so the stored fractions are exact.
        _exactCrossing = d <= MInt128(std::numeric_limits<int64_t>::max());
        return true;
    }
    if (MInt128(wx) * ay != MInt128(wy) * ax)
        return false;
    return _CollinearResults(la, lb);
}

bool M2dGraphLineIntersectionCalculator::_CollinearResults(M2dGraphLineElement* la, M2dGraphLineElement* lb)
{
    // Collinear lines share a stretch when an end of one lies strictly
    // inside the other, or else when they join the same two points.
    const bool inside = _CollinearOverlap(la, lb);
    const bool sameEnds =
        (la->start == lb->start && la->end == lb->end) || (la->start == lb->end && la->end == lb->start);
    // The flag accumulates over calls. Lines with the same two ends set it too, although they
    // return false because neither has an end strictly inside the other.
    _metCollinearOverlap = _metCollinearOverlap || inside || sameEnds;
    return inside;
}

bool M2dGraphLineIntersectionCalculator::_CollinearOverlap(M2dGraphLineElement* la, M2dGraphLineElement* lb)
{
    // Collinear: the end points of each line that lie strictly inside the other.
    struct End
    {
        const M2dGraphPoint* p;
        M2dGraphLineElement* other;
        uint8_t index;
    };
    // The index names the line to be cut: 1 for lb, 0 for la. With la from x = 0 to 10 and lb from
    // 4 to 14, la's end cuts lb at 6/10 and lb's start cuts la at 4/10.
    const End ends[4] = {{la->start, lb, 1}, {la->end, lb, 1}, {lb->start, la, 0}, {lb->end, la, 0}};
    for (const End& e : ends)
    {
        if (_count >= 2)
            break;
        const int64_t odx = e.other->end->x - e.other->start->x;
        const int64_t ody = e.other->end->y - e.other->start->y;
        int64_t n, d;
        // One axis is enough for collinear points; y is used only when the line has no extent in
        // x, as d would be 0.
        if (odx != 0)
        {
            n = e.p->x - e.other->start->x;
            d = odx;
        }
        else
        {
            n = e.p->y - e.other->start->y;
            d = ody;
        }
        if (d < 0)
        {
            n = -n;
            d = -d;
        }
        // Strictly inside only, so shared ends yield no cut. A line without length has d = 0 and
        // fails as well.
        if (n >= 1 && n < d)
        {
            (_count == 0 ? _f0 : _f1) = M64Fraction{n, d};
            (_count == 0 ? _idx0 : _idx1) = e.index;
            ++_count;
        }
    }
    return _count > 0;
}

int64_t M2dGraphLineIntersectionCalculator::_GetHeightInTriangle(int64_t x, int64_t y, const int64_t* X,
                                                                 const int64_t* Y, const int64_t* Z)
{
    const double X0 = double(X[0]), Y0 = double(Y[0]), Z0 = double(Z[0]);
    const double X1 = double(X[1]), Y1 = double(Y[1]), Z1 = double(Z[1]);
    const double X2 = double(X[2]), Y2 = double(Y[2]), Z2 = double(Z[2]);
    // This is twice the triangle's signed area, and p and q below are the plane's slopes scaled by
    // it. At 0 the corners are collinear and define no plane, so a fixed large value is returned.
    const double den = (Y1 - Y0) * (X2 - X0) - (X1 - X0) * (Y2 - Y0);
    if (den == 0)
        return 2147483647;
    const double p = (Y2 - Y0) * (Z1 - Z0) - (Y1 - Y0) * (Z2 - Z0);
    const double q = (X1 - X0) * (Z2 - Z0) - (X2 - X0) * (Z1 - Z0);
    return int64_t((Z0 * den + Y0 * q + X0 * p - double(x) * p - double(y) * q) / den);
}

// Clips the line to the triangle in plan and reports true when the triangle is nowhere below the
// line at the two clip points and above it at one or both. The sign of D tells entering from
// leaving edges, and one crossing of each kind is kept. On success _segment holds the clipped
// stretch in the line's own direction; after false it may be half filled.
bool M2dGraphLineIntersectionCalculator::CalculateIntersectionPointsOnLineWithTriangle(
    M2dGraphLineElement* la, const int64_t* X, const int64_t* Y, const int64_t* Z)
{
    _count = 0;
    _idx0 = 0;
    _idx1 = 1;
    _a = la;
    _segment.line = la;
    const int64_t x1 = la->start->x, y1 = la->start->y;
    const int64_t ax = la->end->x - x1, ay = la->end->y - y1;
    const int64_t* h = la->GetInfoPair();
    const int64_t hA0 = h ? h[0] : 0, hA1 = h ? h[1] : 0;
    bool haveNeg = false, havePos = false;
    int64_t diff0 = 0, diff1 = 0;
    for (int i = 0; i < 3 && _count < 2; ++i)
    {
        const int j = (i + 1) % 3;
        const int64_t x2 = X[i], y2 = Y[i], bx = X[j] - X[i], by = Y[j] - Y[i];
        const MInt128 D = MInt128(bx) * ay - MInt128(by) * ax;
        if (D == 0)
            continue;
        const int64_t wx = x2 - x1, wy = y2 - y1;
        MInt128 nt = MInt128(bx) * wy - MInt128(by) * wx;
        MInt128 ns = MInt128(ax) * wy - MInt128(ay) * wx;
        MInt128 d = D;
        const bool positive = D > 0;
        if (d < 0)
        {
            nt = -nt;
            ns = -ns;
            d = -d;
        }
        M64Fraction t = Fit(nt, d), s = Fit(ns, d);
        t.OptimiseDenominator();
        s.OptimiseDenominator();
        // The line meets the edge's extension, not the edge. Corners count as part of both edges,
        // and a second crossing of the same sign is dropped further down.
        if (s.numerator < 0 || s.numerator > s.denominator)
            continue;
        int64_t edgeH = s.GetValueBetween(Z[i], Z[j]);
        int64_t lineH = t.GetValueBetween(hA0, hA1);
        // The crossing lies before the line's start, so the stretch is cut off there and the
        // heights are compared at the start point instead; the branch below does the same at the
        // end.
        if (t.numerator < 0)
        {
            t = M64Fraction{0, 1};
            edgeH = _GetHeightInTriangle(x1, y1, X, Y, Z);
            lineH = hA0;
        }
        else if (t.numerator > t.denominator)
        {
            t = M64Fraction{1, 1};
            edgeH = _GetHeightInTriangle(x1 + ax, y1 + ay, X, Y, Z);
            lineH = hA1;
        }
        const int64_t diff = edgeH - lineH;
        if (!positive)
        {
            if (haveNeg)
                continue;
            haveNeg = true;
            _segment.first = t;
            diff0 = diff;
        }
        else
        {
            if (havePos)
                continue;
            havePos = true;
            _segment.second = t;
            diff1 = diff;
        }
        ++_count;
        if (diff < 0)
            return false;
    }
    if (_count != 2 || (diff0 == 0 && diff1 == 0))
        return false;
    const int8_t c =
        _comparor.COMPARE(uint64_t(_segment.first.numerator), uint64_t(_segment.first.denominator),
                          uint64_t(_segment.second.numerator), uint64_t(_segment.second.denominator));
    // Equal fractions leave no stretch, as when the whole triangle lies beyond one end and both
    // crossings were clamped to it.
    if (c == 0)
        return false;
    if (c > 0)
        std::swap(_segment.first, _segment.second);
    return true;
}

// Chooses the ray from the uncut parent line: a vertical ray through its left end, or, for a
// vertical line, a horizontal ray through its upper end. This way the ray is never parallel to
// that line.
M2dGraphPoint* M2dGraphLineIntersectionCalculator::INPUT_LINE_SEGMENT(M2dGraphLineElement* line)
{
    M2dGraphLineElement* par = line->parent;
    M2dGraphPoint* p1 = par->start;
    M2dGraphPoint* p2 = par->end;
    if (p2->x != p1->x)
    {
        _horizontalRay = false;
        M2dGraphPoint* s = p2->x < p1->x ? p2 : p1;
        _rayCoordinate = s->x;
        return s;
    }
    _horizontalRay = true;
    M2dGraphPoint* s = p2->y > p1->y ? p2 : p1;
    _rayCoordinate = s->y;
    return s;
}

bool M2dGraphLineIntersectionCalculator::POSITION_TO_LINE(const M2dGraphPoint& p) const
{
    // Scaling by the denominator keeps the test exact: at ray x = 5 a point at 5 1/3 gives 0 * 3 +
    // 1 > 0. A point exactly on the ray gives false in both modes, so it belongs to one side only.
    if (!_horizontalRay)
        return MInt128(p.x - _rayCoordinate) * MInt128(p.denominator) + MInt128(p.xNumerator) > 0;
    return MInt128(p.y - _rayCoordinate) * MInt128(p.denominator) + MInt128(p.yNumerator) < 0;
}

bool M2dGraphLineIntersectionCalculator::CALCULATE_INTERSECTION_OFFSET(M2dGraphLineElement* line,
                                                                       M2dGraphRayCastIntersection& r) const
{
    if (line->start->side == line->end->side)
        return false;
    const M2dGraphLine* par = line->parent;
    const int64_t x1 = par->start->x, y1 = par->start->y;
    const int64_t dx = par->end->x - x1, dy = par->end->y - y1;
    const int64_t c = _rayCoordinate;
    if (!_horizontalRay)
    {
        // key / denominator is the y at which the parent line meets the ray: for (0,0)-(4,2) and c
        // = 2 it is 4/4 = 1. The direction a, b is turned to point right, so that opposite lines
        // compare alike by angle.
        r.key = MInt128(y1) * dx + MInt128(c - x1) * dy;
        r.denominator = dx;
        r.a = dx;
        r.b = dy;
        if (dx < 0)
        {
            r.a = -dx;
            r.b = -dy;
        }
    }
    else
    {
        // The same with the axes exchanged: the quotient is an x, and the direction is turned by a
        // quarter so that a is again positive.
        r.key = MInt128(x1) * dy + MInt128(c - y1) * dx;
        r.denominator = dy;
        if (dy > 0)
        {
            r.a = dy;
            r.b = -dx;
        }
        else
        {
            r.a = -dy;
            r.b = dx;
        }
    }
    if (r.denominator < 0)
    {
        r.key = -r.key;
        r.denominator = -r.denominator;
    }
    // A zero denominator means that the parent runs parallel to the ray, and r then holds no
    // usable position.
    return r.denominator != 0;
}
