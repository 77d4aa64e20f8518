#pragma once

// Hole merging of M3dBorder: included at the end of M3dBorderContourBase.h.

#include <cmath>

namespace M3dBorderMerging
{
// Trapezoid sum of a contour in its points' x and y: sum of (x(i+1) - x(i)) * (y(i) + y(i+1)) / 2 over
// the closed ring; positive for a clockwise ring (y up), 0 for fewer than 3 points.
template <class C> double TrapezoidSum(C const& contour)
{
    if (contour.GetNumPoints() < 3)
        return 0.0;
    double sum = 0.0;
    auto const* p = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
        sum += (static_cast<double>(p->next->x) - static_cast<double>(p->x)) *
               (static_cast<double>(p->y) + static_cast<double>(p->next->y)) * 0.5;
    return sum;
}

// Pseudo-angle of direction (vx, vy) against reference (dx, dy): 0 when v points back along d, 2 straight
// on, rising to 4; 0 when either has length 0.
inline double PseudoAngle(double dx, double dy, double vx, double vy)
{
    double const ld = std::sqrt(dx * dx + dy * dy);
    double const lv = std::sqrt(vx * vx + vy * vy);
    if (ld == 0.0 || lv == 0.0)
        return 0.0;
    double c = (dx * vx + dy * vy) / (ld * lv);
    c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
    double const z = dx * vy - dy * vx;
    return z > 0.0 ? 3.0 - c : 1.0 + c;
}

// Whether segment a-b and segment c-d cross, a touching of both at an end of each not counting;
// parallel segments never cross.
inline bool Crosses(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    double const rx = bx - ax, ry = by - ay; // along the bridge (t)
    double const sx = dx - cx, sy = dy - cy; // along the edge (s)
    double const den = rx * sy - ry * sx;
    if (den == 0.0)
        return false;
    double const qx = cx - ax, qy = cy - ay;
    double const t = (qx * sy - qy * sx) / den;
    double const s = (qx * ry - qy * rx) / den;
    if (t < 0.0 || t > 1.0 || s < 0.0 || s > 1.0)
        return false;
    bool const sEnd = s == 0.0 || s == 1.0;
    bool const tEnd = t == 0.0 || t == 1.0;
    return !(sEnd && tEnd);
}
} // namespace M3dBorderMerging

template <class T, class D, class C> void M3dBorder<T, D, C>::MergeToOnlyOuterContours()
{
    for (C* c = m_first; c != nullptr; c = c->GetNextContour())
        c->SetOuter(M3dBorderMerging::TrapezoidSum(*c) >= 0.0);
    for (C* outer = m_first; outer != nullptr; outer = outer->GetNextContour())
    {
        if (!outer->IsOuter())
            continue;
        C* hole = m_first;
        while (hole != nullptr)
        {
            C* next = hole->GetNextContour();
            if (hole != outer && !hole->IsOuter() && hole->GetGroup() == outer->GetGroup() &&
                _TryToConnectContours(outer, hole))
                next = m_first;
            hole = next;
        }
    }
}

template <class T, class D, class C> bool M3dBorder<T, D, C>::_TryToConnectContours(C* outer, C* hole)
{
    using M3dBorderMerging::PseudoAngle;
    if (outer->GetNumPoints() == 0 || hole->GetNumPoints() == 0)
        return false;
    auto X = [](auto const* p) { return static_cast<double>(p->x); };
    auto Y = [](auto const* p) { return static_cast<double>(p->y); };
    auto* q = outer->GetFirstPoint();
    for (std::uint64_t i = 0; i < outer->GetNumPoints(); ++i, q = q->next)
    {
        auto* qp = q->prev;
        auto* qn = q->next;
        double const dqx = X(q) - X(qp), dqy = Y(q) - Y(qp);
        bool const qZero = dqx == 0.0 && dqy == 0.0;
        double const qCorner = qZero || (X(qn) == X(q) && Y(qn) == Y(q))
                                   ? 0.0
                                   : PseudoAngle(dqx, dqy, X(qn) - X(q), Y(qn) - Y(q));
        auto* h = hole->GetFirstPoint();
        for (std::uint64_t j = 0; j < hole->GetNumPoints(); ++j, h = h->next)
        {
            double const qBridge = qZero ? 0.0 : PseudoAngle(dqx, dqy, X(h) - X(q), Y(h) - Y(q));
            if (qBridge > qCorner)
                continue;
            auto* hp = h->prev;
            auto* hn = h->next;
            double const dhx = X(h) - X(hp), dhy = Y(h) - Y(hp);
            bool const hZero = dhx == 0.0 && dhy == 0.0;
            double const hCorner = hZero ? 0.0 : PseudoAngle(dhx, dhy, X(hn) - X(h), Y(hn) - Y(h));
            double const hReturn = hZero ? 0.0 : PseudoAngle(dhx, dhy, X(q) - X(h), Y(q) - Y(h));
            if (hCorner < hReturn)
                continue;
            bool crossing = false;
            for (C* c = m_first; c != nullptr && !crossing; c = c->GetNextContour())
            {
                auto* e = c->GetFirstPoint();
                for (std::uint64_t k = 0; k < c->GetNumPoints() && !crossing; ++k, e = e->next)
                {
                    if (e == q || e == qp || e == h || e == hp)
                        continue;
                    crossing = M3dBorderMerging::Crosses(X(q), Y(q), X(h), Y(h), X(e), Y(e), X(e->next),
                                                         Y(e->next));
                }
            }
            if (crossing)
                continue;
            outer->ConnectWith(q, h);
            UnlinkContour(hole);
            delete hole;
            return true;
        }
    }
    return false;
}
