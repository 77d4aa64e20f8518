#include "slices/boolean/M2dPointOffsets.h"

#include "math/mathcore/MMArc.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Arcs are bounded so that a huge radius with a tiny tolerance stays a sane amount of work.
constexpr unsigned long kMaxOffsetChords = 65535;
constexpr double kClamp = 2147483632.0;

struct Vec
{
    double x = 0, y = 0;
};

double Len(Vec v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

bool Unit(Vec v, Vec& out)
{
    const double l = Len(v);
    if (!(l > 0))
        return false;
    out = {v.x / l, v.y / l};
    return true;
}

Vec RightNormal(Vec u)
{
    return {u.y, -u.x};
}

long T(double v)
{
    return long(v);
}

// e_in and e_out of a border point; false when an edge has zero length.
bool Edges(const MLongBorderPoint* p, Vec& ein, Vec& eout)
{
    const MLongBorderPoint* a = p->prev;
    const MLongBorderPoint* b = p->next;
    const bool okIn = Unit({double(p->x - a->x), double(p->y - a->y)}, ein);
    const bool okOut = Unit({double(b->x - p->x), double(b->y - p->y)}, eout);
    return okIn && okOut;
}

// The mitre point of OFFSET_POINT(p, x, y, d) from the unit directions of
// the point's incoming and outgoing edges; false when they cancel.
inline bool MitrePoint(const MLongBorderPoint* p, Vec ein, Vec eout, long d, long& x, long& y)
{
    Vec s;
    if (!Unit({ein.x + eout.x, ein.y + eout.y}, s))
        return false;
    const Vec nin = RightNormal(ein);
    const Vec q1{double(T(double(p->x) + double(d) * nin.x)), double(T(double(p->y) + double(d) * nin.y))};
    const Vec w{-s.y, s.x};
    const double c = ein.y * w.x - ein.x * w.y;
    if (c == 0)
    {
        x = long(q1.x);
        y = long(q1.y);
        return true;
    }
    const double t = ((double(p->y) - q1.y) * w.x - (double(p->x) - q1.x) * w.y) / c;
    x = T(q1.x + t * ein.x);
    y = T(q1.y + t * ein.y);
    return true;
}

// Intersection of the lines o1 + t*d1 and o2 + s*d2; false when parallel.
bool LineMeet(Vec o1, Vec d1, Vec o2, Vec d2, double& t)
{
    const double c = d1.x * d2.y - d1.y * d2.x;
    if (c == 0)
        return false;
    t = ((o2.x - o1.x) * d2.y - (o2.y - o1.y) * d2.x) / c;
    return true;
}

long ClampT(double v)
{
    return T(std::clamp(v, -kClamp, kClamp));
}

// A corner-angle threshold and what comparisons against it need, worked out
// once per contour instead of per point.
struct AngleThreshold
{
    explicit AngleThreshold(double a)
        : angle(a), cosine(std::cos(a)), belowPi(Verdict(a, false)), abovePi(Verdict(kTwoPi - a, true))
    {
    }

    double angle;
    double cosine;
    // The answer for an angle of theta (belowPi) or 2 pi - theta (abovePi),
    // theta in (0, pi), where the threshold alone settles it: 1 greater,
    // 0 not greater, -1 open.
    int8_t belowPi;
    int8_t abovePi;

private:
    // `u` is the threshold on the theta scale.
    static int8_t Verdict(double u, bool reflex)
    {
        if (u <= 0)
            return reflex ? 0 : 1;
        if (u >= kPi)
            return reflex ? 1 : 0;
        return -1;
    }
};

struct CornerThresholds
{
    explicit CornerThresholds(const M2dOffsetPointOffsetter& o)
        : sharp(o.maxSharpAngle), aboveStraight(kPi + o.straightTolerance),
          belowStraight(kPi - o.straightTolerance), inside(o.sharpInsideAngle)
    {
    }

    AngleThreshold sharp, aboveStraight, belowStraight, inside;
};

// The corner angle of a point as CalculateInitialOffsets sees it (measured
// on the material side, mirrored for an inside offset). Comparisons against
// a threshold are decided from the cosine when it lies clearly away from the
// threshold's cosine; only close calls and the callers that need the angle
// itself pay for acos, and they get exactly the value the acos formula gives.
class CornerAngle
{
public:
    CornerAngle(const MLongBorderPoint* p, bool mirrored, bool positiveDistance)
        : _p(p), _mirrored(mirrored), _positiveDistance(positiveDistance)
    {
        const Vec a{double(p->x - p->prev->x), double(p->y - p->prev->y)};
        const Vec b{double(p->x - p->next->x), double(p->y - p->next->y)};
        if ((a.x == b.x && a.y == b.y) || (a.x == 0 && a.y == 0) || (b.x == 0 && b.y == 0))
            return;
        Vec ua, ub;
        Unit(a, ua);
        Unit(b, ub);
        _in = ua;
        // Edges() makes the outgoing direction from the integer difference
        // next - p: the same values negated, with a zero staying +0 (which
        // 0 - z gives for either zero).
        _out = {0.0 - ub.x, 0.0 - ub.y};
        _haveEdges = true;
        _dot = std::clamp(ua.x * ub.x + ua.y * ub.y, -1.0, 1.0);
        // Near 0 and pi the special cases of the exact formula may apply.
        _fast = std::fabs(_dot) < 1 - kEndMargin;
        _reflex = (a.y * b.x - a.x * b.y > 0) != mirrored;
    }

    /// The same as the constructor above from the edge vectors a walk along the contour has at hand:
    /// `in` = p - prev and `out` = next - p as doubles of the integer differences, and their units
    /// `uin` and `uout` (read only when the vector is not zero). The first constructor's b = p - next
    /// is 0 - out bit for bit (the difference of integers, negated exactly, a zero staying +0), and so
    /// is its unit 0 - uout (a unit's zero is +0, never -0).
    CornerAngle(const MLongBorderPoint* p, bool mirrored, bool positiveDistance, Vec in, Vec uin, Vec out,
                Vec uout)
        : _p(p), _mirrored(mirrored), _positiveDistance(positiveDistance)
    {
        const Vec& a = in;
        const Vec b{0.0 - out.x, 0.0 - out.y};
        if ((a.x == b.x && a.y == b.y) || (a.x == 0 && a.y == 0) || (b.x == 0 && b.y == 0))
            return;
        const Vec ub{0.0 - uout.x, 0.0 - uout.y};
        _in = uin;
        _out = uout;
        _haveEdges = true;
        _dot = std::clamp(uin.x * ub.x + uin.y * ub.y, -1.0, 1.0);
        _fast = std::fabs(_dot) < 1 - kEndMargin;
        _reflex = (a.y * b.x - a.x * b.y > 0) != mirrored;
    }

    /// Whether the angle exceeds the threshold (radians, in [0, 2 pi]).
    bool Greater(const AngleThreshold& t)
    {
        if (_fast)
        {
            const int verdict = Decide(t, _dot, _reflex);
            if (verdict >= 0)
                return verdict != 0;
        }
        return Value() > t.angle;
    }

    /// Greater() for a corner away from 0 and pi, from its clamped cosine
    /// `dot` and whether it is reflex: 1 or 0, or -1 for a close call that
    /// needs the angle itself.
    static int Decide(const AngleThreshold& t, double dot, bool reflex)
    {
        // The angle is theta or 2 pi - theta, theta = acos(dot) in (0, pi).
        const int8_t settled = reflex ? t.abovePi : t.belowPi;
        if (settled >= 0)
            return settled;
        // |d acos / dx| >= 1: a gap in the cosine is at least as wide in
        // the angle, far beyond the rounding of either formula.
        if (std::fabs(dot - t.cosine) > kDecisionMargin)
            return reflex ? dot > t.cosine : dot < t.cosine;
        return -1;
    }

    /// Both edges have length, and the angle lies clearly away from 0 and pi:
    /// every threshold test can go by the cosine.
    bool IsClearCut() const { return _fast; }
    /// The clamped cosine of the angle between the two edges (valid when clear-cut).
    double Dot() const { return _dot; }
    /// Whether the angle is above pi on the material side.
    bool IsReflex() const { return _reflex; }

    /// The unit directions of the incoming and outgoing edge, bit for bit
    /// those of Edges(); false when the constructor did not compute them.
    bool UnitEdges(Vec& in, Vec& out) const
    {
        in = _in;
        out = _out;
        return _haveEdges;
    }

    /// The angle in radians, bit for bit that of the acos formula.
    double Value()
    {
        if (!_known)
        {
            _value = M2dSinglePointOffset::_GetAngle(_p);
            if (_mirrored)
            {
                _value = kTwoPi - _value;
                if (_value == kTwoPi && _positiveDistance)
                    _value = 0;
            }
            _known = true;
        }
        return _value;
    }

private:
    static constexpr double kEndMargin = 1e-12;
    static constexpr double kDecisionMargin = 1e-9;

    const MLongBorderPoint* _p;
    bool _mirrored;
    bool _positiveDistance;
    double _dot = 0;
    Vec _in, _out;
    bool _haveEdges = false;
    bool _fast = false;
    bool _reflex = false;
    bool _known = false;
    double _value = 0;
};
} // namespace

namespace
{
// Chords of a rounded corner: the math core's count, with a tolerance of 0 or below taken as 1 and at
// least 1 and at most kMaxOffsetChords chords, so a large radius with a fine tolerance stays bounded.
unsigned long OffsetChordCount(double angle, double radius, double tolerance)
{
    if (tolerance <= 0)
        tolerance = 1;
    return std::clamp(NumEdgesForTolerance(angle, radius, tolerance), 1ul, kMaxOffsetChords);
}
} // namespace

// ---------------------------------------------------------------- point offsetter

M2dOffsetPointOffsetter::M2dOffsetPointOffsetter()
    : maxSharpAngle(5.235987755982989), sharpInsideAngle(1.0471975511965976),
      straightTolerance(0.0017453292519943296), maxDistanceFraction(2.0)
{
}

void M2dOffsetPointOffsetter::SetMaxDistanceFraction(double f)
{
    maxDistanceFraction = std::max(1.1, f);
    // Mostly the same fraction as the last time on this thread: its angle is kept.
    struct Kept
    {
        uint64_t fraction = 0;
        double angle = 0;
        bool valid = false;
    };
    thread_local Kept kept;
    const uint64_t bits = std::bit_cast<uint64_t>(maxDistanceFraction);
    if (!kept.valid || kept.fraction != bits)
    {
        kept.angle = kTwoPi - 2.0 * std::asin(1.0 / maxDistanceFraction);
        kept.fraction = bits;
        kept.valid = true;
    }
    maxSharpAngle = kept.angle;
}

bool M2dOffsetPointOffsetter::OFFSET_POINT(const MLongBorderPoint* p, long& x, long& y, long d)
{
    Vec ein, eout;
    return Edges(p, ein, eout) && MitrePoint(p, ein, eout, d, x, y);
}

bool M2dOffsetPointOffsetter::OFFSET_POINT(const MLongBorderPoint* p, long& x, long& y, long d1, long d2)
{
    Vec ein, eout;
    if (!Edges(p, ein, eout))
        return false;
    const Vec nin = RightNormal(ein), nout = RightNormal(eout);
    const Vec o1{double(p->x) + d1 * nin.x, double(p->y) + d1 * nin.y};
    const Vec o2{double(p->x) + d2 * nout.x, double(p->y) + d2 * nout.y};
    double t;
    if (!LineMeet(o1, ein, o2, eout, t))
        return false;
    x = ClampT(o1.x + t * ein.x);
    y = ClampT(o1.y + t * ein.y);
    return true;
}

bool M2dOffsetPointOffsetter::OFFSET_POINT(const MLongBorderPoint* p, long& x, long& y, long d,
                                           bool prolongIncoming)
{
    Vec ein, eout;
    if (!Edges(p, ein, eout))
        return false;
    const Vec nin = RightNormal(ein), nout = RightNormal(eout);
    const Vec P{double(p->x), double(p->y)};
    const bool rightTurn = ein.x * eout.y - ein.y * eout.x < 0;
    const bool near = ein.x * eout.x + ein.y * eout.y >= 0;
    if (rightTurn && near)
    {
        Vec o1, d1, o2, d2;
        if (prolongIncoming)
        {
            o1 = P;
            d1 = ein;
            o2 = {P.x + d * nout.x, P.y + d * nout.y};
            d2 = eout;
        }
        else
        {
            o1 = {P.x + d * nin.x, P.y + d * nin.y};
            d1 = ein;
            o2 = P;
            d2 = eout;
        }
        double t;
        if (LineMeet(o1, d1, o2, d2, t))
        {
            t = t >= 0 ? t + 1 : t - 1;
            x = ClampT(o1.x + t * d1.x);
            y = ClampT(o1.y + t * d1.y);
            return true;
        }
        return false;
    }
    const Vec n = prolongIncoming ? nout : nin;
    x = T(P.x + d * n.x);
    y = T(P.y + d * n.y);
    return true;
}

bool M2dOffsetPointOffsetter::OFFSET_POINT_AS_BEGIN(const MLongBorderPoint* p, long& x, long& y, long d)
{
    Vec eout;
    if (!Unit({double(p->next->x - p->x), double(p->next->y - p->y)}, eout))
        return false;
    const Vec n = RightNormal(eout);
    x = T(double(p->x) + d * n.x);
    y = T(double(p->y) + d * n.y);
    return true;
}

bool M2dOffsetPointOffsetter::OFFSET_POINT_AS_END(const MLongBorderPoint* p, long& x, long& y, long d)
{
    Vec ein;
    if (!Unit({double(p->x - p->prev->x), double(p->y - p->prev->y)}, ein))
        return false;
    const Vec n = RightNormal(ein);
    x = T(double(p->x) + d * n.x);
    y = T(double(p->y) + d * n.y);
    return true;
}

bool M2dOffsetPointOffsetter::OFFSET_POINT_PROLONG(const MLongBorderPoint* p, long& x, long& y, long d,
                                                   bool backwards)
{
    Vec e;
    if (backwards)
    {
        if (!Unit({double(p->next->x - p->x), double(p->next->y - p->y)}, e))
            return false;
        x = T(double(p->x) - d * e.x);
        y = T(double(p->y) - d * e.y);
    }
    else
    {
        if (!Unit({double(p->x - p->prev->x), double(p->y - p->prev->y)}, e))
            return false;
        x = T(double(p->x) + d * e.x);
        y = T(double(p->y) + d * e.y);
    }
    return true;
}

bool M2dOffsetPointOffsetter::OFFSET_POINT_SHARP(const MLongBorderPoint* p, long& x, long& y, long d)
{
    Vec ein, eout, s;
    if (!Edges(p, ein, eout) || !Unit({ein.x + eout.x, ein.y + eout.y}, s))
        return false;
    x = T(double(p->x) + d * s.y);
    y = T(double(p->y) - d * s.x);
    return true;
}

bool M2dOffsetPointOffsetter::OFFSET_POINT_SHARP(const MLongBorderPoint* p, long& x1, long& y1, long& x2,
                                                 long& y2, long d, double beta)
{
    Vec ein, eout;
    if (!Edges(p, ein, eout))
        return false;
    const Vec nin = RightNormal(ein), nout = RightNormal(eout);
    const Vec q1{double(T(double(p->x) + d * nin.x)), double(T(double(p->y) + d * nin.y))};
    const Vec q2{double(T(double(p->x) + d * nout.x)), double(T(double(p->y) + d * nout.y))};
    Vec u;
    if (!Unit({q2.x - q1.x, q2.y - q1.y}, u))
        return false;
    const Vec w = d >= 1 ? Vec{u.y, -u.x} : Vec{-u.y, u.x};
    const double D = double(std::min<int64_t>(std::llabs(int64_t(d)), 2147483647));
    const double f = maxDistanceFraction;
    const double h = beta <= 0 ? D : (1.0 / std::sin(beta / 2) - f) * std::tan(beta / 2) * D;
    const bool limbTip = p->prev->x == p->next->x && p->prev->y == p->next->y;
    const double r = limbTip ? D * limbWidth : D * f;
    x1 = p->x + T(r * w.x - h * u.x);
    y1 = p->y + T(r * w.y - h * u.y);
    x2 = p->x + T(r * w.x + h * u.x);
    y2 = p->y + T(r * w.y + h * u.y);
    return true;
}

bool M2dOffsetPointOffsetter::OFFSET_POINT_CIRCLE(const MLongBorderPoint* p, long* xs, long* ys, long n,
                                                  long d)
{
    const MLongBorderPoint* a = p->prev;
    const MLongBorderPoint* b = p->next;
    Vec a0{double(p->y - a->y), double(a->x - p->x)};
    Vec b0{double(b->y - p->y), double(p->x - b->x)};
    if (Len(a0) > 0)
        Unit(a0, a0);
    if (Len(b0) > 0)
        Unit(b0, b0);
    double phi = std::acos(std::clamp(a0.x * b0.x + a0.y * b0.y, -1.0, 1.0));
    if (d > 0)
        phi = -phi;
    for (long i = 0; i < n; ++i)
    {
        const double th = n > 1 ? (double(i) / double(n - 1)) * phi : 0.0;
        const double c = std::cos(th), s = std::sin(th);
        xs[i] = T(double(p->x) + d * (a0.x * c + a0.y * s));
        ys[i] = T(double(p->y) + d * (a0.y * c - a0.x * s));
    }
    return true;
}

// ---------------------------------------------------------------- single point

void M2dSinglePointOffset::_AllocateNumOffsets(M2dOffsetContourHandler& h, uint32_t n, long x, long y)
{
    numOffsets = n;
    if (n > capacity)
    {
        // Fresh room at the end of the store; push_back stays inline where
        // a resize per point would not.
        first = uint32_t(h.xs.size());
        capacity = n;
        for (uint32_t i = 0; i < n; ++i)
        {
            h.xs.push_back(x);
            h.ys.push_back(y);
        }
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        h.xs[first + i] = x;
        h.ys[first + i] = y;
    }
}

double M2dSinglePointOffset::_GetAngle(const MLongBorderPoint* p)
{
    const Vec a{double(p->x - p->prev->x), double(p->y - p->prev->y)};
    const Vec b{double(p->x - p->next->x), double(p->y - p->next->y)};
    if ((a.x == b.x && a.y == b.y) || (a.x == 0 && a.y == 0) || (b.x == 0 && b.y == 0))
        return 0;
    Vec ua, ub;
    Unit(a, ua);
    Unit(b, ub);
    double al = std::acos(std::clamp(ua.x * ub.x + ua.y * ub.y, -1.0, 1.0));
    if (a.y * b.x - a.x * b.y > 0)
        al = kTwoPi - al;
    return al;
}

namespace
{
// _AllocateNumOffsets(h, 1, x, y) without its loops, for the many corners of one position; inlined
// so that the common corner does not pay a call for two stores.
[[gnu::always_inline]] inline void SetSingleOffset(M2dSinglePointOffset& r, M2dOffsetContourHandler& h,
                                                   long x, long y)
{
    r.numOffsets = 1;
    if (r.capacity == 0)
    {
        r.first = uint32_t(h.xs.size());
        r.capacity = 1;
        h.xs.push_back(x);
        h.ys.push_back(y);
        return;
    }
    h.xs[r.first] = x;
    h.ys[r.first] = y;
}

// One position at the mitre point, or at P when there is none.
inline void SetMitre(M2dSinglePointOffset& r, M2dOffsetContourHandler& h, const MLongBorderPoint* p,
                     const CornerAngle& al, M2dOffsetPointOffsetter& o, long d)
{
    long x = p->x, y = p->y;
    // The corner angle already holds the edge directions OFFSET_POINT would compute.
    Vec ein, eout;
    if (al.UnitEdges(ein, eout))
        MitrePoint(p, ein, eout, d, x, y);
    else
        o.OFFSET_POINT(p, x, y, d);
    SetSingleOffset(r, h, x, y);
}

// Where the corner angle lies among the thresholds, from the top.
enum class Band
{
    Sharp,         ///< above maxSharpAngle
    AboveStraight, ///< above pi + straightTolerance
    Straight,      ///< above pi - straightTolerance
    Plain,         ///< above sharpInsideAngle
    Inside
};

// Any corner, in the order of the threshold tests.
void CalculateCorner(M2dSinglePointOffset& r, M2dOffsetContourHandler& h, MLongBorderPoint* p,
                     const MLongBorderContour& c, M2dOffsetPointOffsetter& o, const CornerThresholds& t)
{
    const long d = r.distance;
    const long dp = h.RecordOf(p->prev)->distance;
    if (!c.IsClosed() && (p == c.GetFirstPoint() || p == c.GetLastPoint()))
    {
        long x = p->x, y = p->y;
        if (p == c.GetFirstPoint())
            o.OFFSET_POINT_AS_BEGIN(p, x, y, d);
        else
            o.OFFSET_POINT_AS_END(p, x, y, dp);
        SetSingleOffset(r, h, x, y);
        return;
    }
    CornerAngle al(p, d < 0 || dp<0, d> 0);
    const Band band = al.Greater(t.sharp)           ? Band::Sharp
                      : al.Greater(t.aboveStraight) ? Band::AboveStraight
                      : al.Greater(t.belowStraight) ? Band::Straight
                      : al.Greater(t.inside)        ? Band::Plain
                                                    : Band::Inside;
    auto setN = [&](uint32_t n) { r._AllocateNumOffsets(h, n, p->x, p->y); };
    auto put = [&](uint32_t i, long x, long y) {
        h.X(r, i) = x;
        h.Y(r, i) = y;
    };
    auto five = [&]() {
        setN(5);
        long x = p->x, y = p->y;
        if (o.OFFSET_POINT_AS_END(p, x, y, dp))
            put(0, x, y);
        x = p->x, y = p->y;
        if (o.OFFSET_POINT_PROLONG(p, x, y, std::labs(dp), false))
            put(1, x, y);
        put(2, p->x, p->y);
        x = p->x, y = p->y;
        if (o.OFFSET_POINT_PROLONG(p, x, y, std::labs(d), true))
            put(3, x, y);
        x = p->x, y = p->y;
        if (o.OFFSET_POINT_AS_BEGIN(p, x, y, d))
            put(4, x, y);
    };
    auto arc = [&]() {
        const unsigned long n = OffsetChordCount(al.Value() - kPi, double(d), double(o.roundingTolerance));
        setN(uint32_t(n + 1));
        std::vector<long> xs(n + 1), ys(n + 1);
        o.OFFSET_POINT_CIRCLE(p, xs.data(), ys.data(), long(n + 1), d);
        for (unsigned long i = 0; i <= n; ++i)
            put(uint32_t(i), xs[i], ys[i]);
    };
    switch (band)
    {
    case Band::Sharp:
        if (dp != d)
        {
            r.kind = 3;
            setN(3);
            long x = p->x, y = p->y;
            if (o.OFFSET_POINT_AS_END(p, x, y, dp))
                put(0, x, y);
            x = p->x, y = p->y;
            const long m = std::labs(d) < std::labs(dp) ? d : dp;
            if (o.OFFSET_POINT_SHARP(p, x, y, m))
                put(1, x, y);
            x = p->x, y = p->y;
            if (o.OFFSET_POINT_AS_BEGIN(p, x, y, d))
                put(2, x, y);
        }
        else if (o.rounded)
        {
            r.kind = 2;
            arc();
        }
        else
        {
            r.kind = 3;
            setN(2);
            long x1 = p->x, y1 = p->y, x2 = p->x, y2 = p->y;
            if (o.OFFSET_POINT_SHARP(p, x1, y1, x2, y2, d, kTwoPi - al.Value()))
            {
                put(0, x1, y1);
                put(1, x2, y2);
            }
        }
        return;
    case Band::AboveStraight:
        if (dp != d)
        {
            r.kind = 3;
            five();
        }
        else
        {
            r.kind = 2;
            if (o.rounded)
                arc();
            else
                SetMitre(r, h, p, al, o, d);
        }
        return;
    case Band::Straight:
        r.kind = 1;
        if (dp != d)
            five();
        else
        {
            long x = p->x, y = p->y;
            o.OFFSET_POINT_AS_BEGIN(p, x, y, d);
            SetSingleOffset(r, h, x, y);
        }
        return;
    case Band::Plain:
        if (dp == d)
        {
            r.kind = 0;
            SetMitre(r, h, p, al, o, d);
        }
        else
            five();
        return;
    case Band::Inside:
        if (dp == d)
        {
            r.kind = 4;
            setN(3);
            long x = p->x, y = p->y;
            if (o.OFFSET_POINT_AS_END(p, x, y, dp))
                put(0, x, y);
            put(1, p->x, p->y);
            x = p->x, y = p->y;
            if (o.OFFSET_POINT_AS_BEGIN(p, x, y, d))
                put(2, x, y);
        }
        else
            five();
        return;
    }
}

// The common corner as straight-line code: a closed contour or an inner point, equal distances on
// both edges, edges clearly away from 0 and pi, every threshold test settled by the cosine, and one
// position (plain, straight or unrounded convex). The same decisions as CalculateCorner; false,
// with the record untouched, for any other corner. Inlined into the loop over
// the points, which then needs no call per point.
[[gnu::always_inline]] inline bool TryCommonCorner(M2dSinglePointOffset& r, M2dOffsetContourHandler& h,
                                                   const MLongBorderPoint* p, M2dOffsetPointOffsetter& o,
                                                   const CornerThresholds& t, const CornerAngle& al)
{
    const long d = r.distance;
    if (h.RecordOf(p->prev)->distance != d)
        return false;
    if (!al.IsClearCut())
        return false;
    const double dot = al.Dot();
    const bool reflex = al.IsReflex();
    if (CornerAngle::Decide(t.sharp, dot, reflex) != 0)
        return false;
    int band = CornerAngle::Decide(t.aboveStraight, dot, reflex);
    if (band < 0 || (band > 0 && o.rounded))
        return false;
    uint8_t kind = 2;
    if (band == 0)
    {
        band = CornerAngle::Decide(t.belowStraight, dot, reflex);
        if (band < 0)
            return false;
        if (band > 0)
        {
            r.kind = 1;
            long x = p->x, y = p->y;
            o.OFFSET_POINT_AS_BEGIN(p, x, y, d);
            SetSingleOffset(r, h, x, y);
            return true;
        }
        if (CornerAngle::Decide(t.inside, dot, reflex) != 1)
            return false;
        kind = 0;
    }
    r.kind = kind;
    long x = p->x, y = p->y;
    Vec in, out;
    al.UnitEdges(in, out);
    MitrePoint(p, in, out, d, x, y);
    SetSingleOffset(r, h, x, y);
    return true;
}

inline void CalculatePoint(M2dSinglePointOffset& r, M2dOffsetContourHandler& h, MLongBorderPoint* p,
                           const MLongBorderContour& c, M2dOffsetPointOffsetter& o, const CornerThresholds& t)
{
    // Equal distances: mirrored exactly when the distance is negative (the common corner asks for them).
    if ((c.IsClosed() || (p != c.GetFirstPoint() && p != c.GetLastPoint())) &&
        TryCommonCorner(r, h, p, o, t, CornerAngle(p, r.distance<0, r.distance> 0)))
        return;
    CalculateCorner(r, h, p, c, o, t);
}

// The thresholds of a point offsetter's settings. Their cosines are the same for every contour of
// an offset and mostly for every offset: this thread keeps those of the settings last asked for.
CornerThresholds ThresholdsOf(const M2dOffsetPointOffsetter& o)
{
    struct Kept
    {
        uint64_t sharp = 0, straight = 0, inside = 0;
        std::optional<CornerThresholds> thresholds;
    };
    thread_local Kept kept;
    const uint64_t sharp = std::bit_cast<uint64_t>(o.maxSharpAngle);
    const uint64_t straight = std::bit_cast<uint64_t>(o.straightTolerance);
    const uint64_t inside = std::bit_cast<uint64_t>(o.sharpInsideAngle);
    if (!kept.thresholds || kept.sharp != sharp || kept.straight != straight || kept.inside != inside)
    {
        kept.thresholds.emplace(o);
        kept.sharp = sharp;
        kept.straight = straight;
        kept.inside = inside;
    }
    return *kept.thresholds;
}
} // namespace

void M2dSinglePointOffset::CalculateInitialOffsets(M2dOffsetContourHandler& h, MLongBorderPoint* p,
                                                   const MLongBorderContour& c, M2dOffsetPointOffsetter& o)
{
    CalculatePoint(*this, h, p, c, o, ThresholdsOf(o));
}

void M2dSinglePointOffset::ReplaceByComplexInsideOffsetIfInverted(M2dOffsetContourHandler& h,
                                                                  MLongBorderPoint* p,
                                                                  M2dOffsetPointOffsetter& o)
{
    if (kind != 0)
        return;
    if (!inverted && !h.RecordOf(p->prev)->inverted)
        return;
    kind = 4;
    const long dp = h.RecordOf(p->prev)->distance;
    _AllocateNumOffsets(h, 3, p->x, p->y);
    long x = p->x, y = p->y;
    if (o.OFFSET_POINT_AS_END(p, x, y, dp))
    {
        h.X(*this, 0) = x;
        h.Y(*this, 0) = y;
    }
    x = p->x, y = p->y;
    if (o.OFFSET_POINT_AS_BEGIN(p, x, y, distance))
    {
        h.X(*this, 2) = x;
        h.Y(*this, 2) = y;
    }
}

namespace
{
// CalculateInvertedFlag's work, inlined into the walk over a contour.
[[gnu::always_inline]] inline bool InvertedFlag(M2dSinglePointOffset& r, M2dOffsetContourHandler& h,
                                                const MLongBorderPoint* p)
{
    r.inverted = false;
    // A difference of integers is zero exactly when its double is: the tests go by the integers.
    const long dx = p->next->x - p->x, dy = p->next->y - p->y;
    if ((dx | dy) == 0)
        return false;
    const M2dSinglePointOffset* rb = h.RecordOf(p->next);
    if (rb->numOffsets == 0 || r.numOffsets == 0)
        return false;
    const long odx = h.X(*rb, 0) - h.X(r, r.numOffsets - 1);
    const long ody = h.Y(*rb, 0) - h.Y(r, r.numOffsets - 1);
    if ((odx | ody) == 0)
        return false;
    r.inverted = double(dx) * double(odx) + double(dy) * double(ody) < 0;
    return r.inverted;
}
} // namespace

bool M2dSinglePointOffset::CalculateInvertedFlag(M2dOffsetContourHandler& h, MLongBorderPoint* p)
{
    return InvertedFlag(*this, h, p);
}

// ---------------------------------------------------------------- handler

void M2dOffsetContourHandler::SimplifyMode1(long dist, bool removeSpikes)
{
    MLongBorderContour& c = *contour;
    if (!c.GetFirstPoint())
        return;
    MLongBorderPoint* cur = c.GetFirstPoint();
    uint64_t counter = 0;
    while (c.GetNumPoints() > 1 && counter < c.GetNumPoints())
    {
        MLongBorderPoint* n = cur->next;
        if (!c.IsClosed() && n == c.GetLastPoint())
            break;
        if (n->x == cur->x && n->y == cur->y)
        {
            c.RemovePoint(n);
            counter = 0;
            continue;
        }
        if (removeSpikes)
        {
            const MLongBorderPoint* nn = n->next;
            const Vec a{double(n->x - cur->x), double(n->y - cur->y)};
            const Vec b{double(nn->x - n->x), double(nn->y - n->y)};
            double m = 0;
            if (Len(a) > 0 && Len(b) > 0)
            {
                const double k = (a.x * b.x + a.y * b.y) / (Len(a) * Len(b));
                m = a.x * b.y - a.y * b.x > 0 ? 3 - k : 1 + k;
            }
            if ((m < 0.0001 && dist > 0) || (m > 3.9999 && dist < 0))
            {
                c.RemovePoint(n);
                counter = 0;
                continue;
            }
        }
        cur = n;
        ++counter;
    }
}

void M2dOffsetContourHandler::SimplifyMode3(long tolerance)
{
    MLongBorderContour& c = *contour;
    if (!c.IsClosed() || tolerance <= 0 || c.GetNumPoints() < 3)
        return;
    const uint64_t start = c.GetNumPoints();
    uint64_t counter = 0;
    MLongBorderPoint* a0 = c.GetFirstPoint();
    while (counter < start && c.GetNumPoints() >= 3)
    {
        MLongBorderPoint* b0 = a0->next;
        const Vec dir{double(b0->x - a0->x), double(b0->y - a0->y)};
        const double dl = Len(dir);
        if (!(dl > 0))
        {
            a0 = b0;
            ++counter;
            continue;
        }
        double lastProj = dl;
        MLongBorderPoint* cpt = b0->next;
        for (;;)
        {
            ++counter;
            if (cpt == a0 || counter > start || c.GetNumPoints() < 3)
            {
                a0 = cpt;
                break;
            }
            const Vec cb{double(cpt->x - b0->x), double(cpt->y - b0->y)};
            const double dist = std::fabs(dir.x * cb.y - dir.y * cb.x) / dl;
            const double proj = ((cpt->x - a0->x) * dir.x + (cpt->y - a0->y) * dir.y) / dl;
            if (long(dist) < tolerance && proj > lastProj)
            {
                lastProj = proj;
                MLongBorderPoint* before = cpt->prev;
                if (before != b0)
                    c.RemovePoint(before);
                cpt = cpt->next;
            }
            else
            {
                a0 = cpt;
                break;
            }
        }
    }
}

void M2dOffsetContourHandler::RemoveDoublePoints()
{
    MLongBorderContour& c = *contour;
    if (!c.GetFirstPoint())
        return;
    MLongBorderPoint* p = c.GetFirstPoint();
    for (uint64_t guard = c.GetNumPoints(); guard > 0 && c.GetNumPoints() > 1; --guard)
    {
        if (!c.IsClosed() && p == c.GetLastPoint())
            break;
        MLongBorderPoint* n = p->next;
        if (n->x == p->x && n->y == p->y)
            c.RemovePoint(n);
        else
            p = n;
    }
}

namespace
{
// The arrays a handler left behind on this thread, for the next one: small offsets come one after the
// other, each with a handler of its own, and need not ask the allocator for their records every time.
struct MHandlerArrays
{
    static constexpr size_t kKeepUpTo = 8192; // a larger contour's arrays go back to the allocator
    std::vector<M2dSinglePointOffset> records;
    std::vector<long> xs, ys;

    // A handler that outlives the thread's arrays (one destroyed at the thread's exit) keeps its own.
    ~MHandlerArrays() { Gone() = true; }
    static bool& Gone()
    {
        thread_local bool gone = false;
        return gone;
    }
    static MHandlerArrays* OfThisThread()
    {
        if (Gone())
            return nullptr;
        thread_local MHandlerArrays arrays;
        return &arrays;
    }
};
} // namespace

M2dOffsetContourHandler::~M2dOffsetContourHandler()
{
    if (records.capacity() == 0 || records.capacity() > MHandlerArrays::kKeepUpTo ||
        xs.capacity() > MHandlerArrays::kKeepUpTo || ys.capacity() > MHandlerArrays::kKeepUpTo)
        return;
    MHandlerArrays* kept = MHandlerArrays::OfThisThread();
    if (!kept || kept->records.capacity() >= records.capacity())
        return;
    records.clear();
    xs.clear();
    ys.clear();
    kept->records.swap(records);
    kept->xs.swap(xs);
    kept->ys.swap(ys);
}

void M2dOffsetContourHandler::AllocateSinglePointOffsets()
{
    if (records.capacity() == 0)
        if (MHandlerArrays* kept = MHandlerArrays::OfThisThread())
        {
            records.swap(kept->records);
            xs.swap(kept->xs);
            ys.swap(kept->ys);
        }
    records.clear();
    xs.clear();
    ys.clear();
    MLongBorderContour& c = *contour;
    records.resize(c.GetNumPoints());
    // Most points hold one position; corners with more grow the store further.
    xs.reserve(c.GetNumPoints());
    ys.reserve(c.GetNumPoints());
    MLongBorderPoint* p = c.GetFirstPoint();
    for (uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
    {
        M2dSinglePointOffset& r = records[i];
        r.originalInfo = p->data;
        r.distance = perPointDistances ? long(reinterpret_cast<intptr_t>(p->data)) : distance;
        p->data = &r;
    }
}

void M2dOffsetContourHandler::CalculateInitialOffsets()
{
    const MLongBorderContour& c = *contour;
    const CornerThresholds t = ThresholdsOf(pointOffsetter);
    // Only the end points of an open contour need the general path's end handling.
    const MLongBorderPoint* end1 = c.IsClosed() ? nullptr : c.GetFirstPoint();
    const MLongBorderPoint* end2 = c.IsClosed() ? nullptr : c.GetLastPoint();
    MLongBorderPoint* p = c.GetFirstPoint();
    if (!p)
        return;
    // Each edge's vector and unit are worked out once: the outgoing edge of a point is the incoming
    // one of the next.
    Vec in{double(p->x - p->prev->x), double(p->y - p->prev->y)}, uin;
    Unit(in, uin);
    for (uint64_t i = 0, n = c.GetNumPoints(); i < n; ++i, p = p->next)
    {
        const Vec out{double(p->next->x - p->x), double(p->next->y - p->y)};
        Vec uout;
        Unit(out, uout);
        M2dSinglePointOffset& r = *RecordOf(p);
        if (p == end1 || p == end2 ||
            !TryCommonCorner(r, *this, p, pointOffsetter, t,
                             CornerAngle(p, r.distance<0, r.distance> 0, in, uin, out, uout)))
            CalculateCorner(r, *this, p, c, pointOffsetter, t);
        in = out;
        uin = uout;
    }
}

void M2dOffsetContourHandler::CalculateInvertedFlags()
{
    const uint64_t n = contour->IsClosed() ? contour->GetNumPoints() : contour->GetNumPoints() - 1;
    MLongBorderPoint* p = contour->GetFirstPoint();
    for (uint64_t i = 0; i < n; ++i, p = p->next)
        InvertedFlag(*RecordOf(p), *this, p);
}

void M2dOffsetContourHandler::ReplaceInvertedEdgesByComplexInsideOffsets()
{
    const uint64_t n = contour->IsClosed() ? contour->GetNumPoints() : contour->GetNumPoints() - 1;
    MLongBorderPoint* p = contour->GetFirstPoint();
    for (uint64_t i = 0; i < n; ++i, p = p->next)
    {
        // Most corners are not plain ones next to an inverted edge: those are settled here, by one
        // test (plain and convex corners alternate, the single tests would be guessed wrong).
        M2dSinglePointOffset& r = *RecordOf(p);
        const bool candidate = (r.kind == 0) & (r.inverted | RecordOf(p->prev)->inverted);
        if (candidate)
            r.ReplaceByComplexInsideOffsetIfInverted(*this, p, pointOffsetter);
    }
}

void M2dOffsetContourHandler::ConvertToOffsettedContour()
{
    MLongBorderContour& c = *contour;
    const uint64_t n = c.GetNumPoints();
    MLongBorderPoint* p = c.GetFirstPoint();
    for (uint64_t i = 0; i < n; ++i)
    {
        MLongBorderPoint* following = p->next;
        const M2dSinglePointOffset& r = *RecordOf(p);
        void* orig = r.originalInfo;
        void* inserted = keepInfo ? orig : nullptr;
        const int64_t m = p->value;
        const int64_t mp = p->prev->value;
        const uint32_t k = r.numOffsets;
        if (!markedOnly || (m != 0 && mp != 0))
        {
            p->data = keepInfo ? orig : reinterpret_cast<void*>(intptr_t(1));
            if (k > 0)
            {
                p->x = xs[r.first];
                p->y = ys[r.first];
            }
            MLongBorderPoint* lastPt = p;
            for (uint32_t j = 1; j < k; ++j)
            {
                MLongBorderPoint* q = c.InsertAfter(lastPt, xs[r.first + j], ys[r.first + j], inserted);
                q->value = markedOnly ? lastPt->value : 0;
                lastPt = q;
            }
            lastPt->data = orig;
        }
        else if (m != 0)
        {
            // The point keeps its place and takes the info every converted point takes first; the
            // positions follow it, the last of them with the original info.
            p->data = keepInfo ? orig : reinterpret_cast<void*>(intptr_t(1));
            MLongBorderPoint* lastPt = p;
            for (uint32_t j = 0; j < k; ++j)
            {
                MLongBorderPoint* q = c.InsertAfter(lastPt, xs[r.first + j], ys[r.first + j], inserted);
                q->value = m;
                lastPt = q;
            }
            lastPt->data = orig;
        }
        else if (mp != 0)
        {
            for (uint32_t j = 0; j < k; ++j)
            {
                MLongBorderPoint* q = c.InsertBefore(p, xs[r.first + j], ys[r.first + j], inserted);
                q->value = 0;
                if (p == c.GetFirstPoint())
                    c._SetFirstPoint(p); // insertion before the first point must not move the start
            }
            p->data = orig;
        }
        else
            p->data = orig;
        p = following;
    }
}
