#pragma once

// The exact kernels of the collision queries: squared triangle-triangle distance with the closest pair,
// and the strict segment-through-triangle test.
#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTriangle.h"

#include <limits>

class MTriangle3dDistanceUtilities
{
public:
    static constexpr double Tolerance = 1.4901161193847656e-8; // 2^-26

    // Whether the segment a-b crosses the plane of triangle t (normal n, used as given) at a point strictly
    // inside t (both segment ends included, triangle edges and corners excluded). The point goes to `out`.
    template <class T>
    static bool _GetIntersectionT2E(MMPoint3d<T> const* t, MMPoint3d<T> const& n, MMPoint3d<T> const& a,
                                    MMPoint3d<T> const& b, MMPoint3d<T>* out)
    {
        MMPoint3d<T> const d = b - a;
        T const nd = n.Dot(d);
        if (std::fabs(nd) <= Tolerance)
            return false;
        T const s = n.Dot(t[0] - a) / nd;
        if (s < 0 || s > 1)
            return false;
        MMPoint3d<T> const p = a + d * s;
        T const s0 = n.Dot((t[1] - t[0]).Cross(p - t[0]));
        T const s1 = n.Dot((t[2] - t[1]).Cross(p - t[1]));
        T const s2 = n.Dot((t[0] - t[2]).Cross(p - t[2]));
        if (!((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0)))
            return false;
        if (out != nullptr)
            *out = p;
        return true;
    }

    // Squared distance of triangles A and B (0 when they cross); the closest pair goes to onA / onB when
    // given. Normals are unit normals used for the plane tests only.
    template <class T>
    static T DistanceT2T2(MMPoint3d<T> const* A, MMPoint3d<T> const& nA, MMPoint3d<T> const* B,
                          MMPoint3d<T> const& nB, MMPoint3d<T>* onA, MMPoint3d<T>* onB)
    {
        for (int k = 0; k < 3; ++k)
        {
            MMPoint3d<T> p;
            if (_GetIntersectionT2E(A, nA, B[k], B[(k + 1) % 3], &p) ||
                _GetIntersectionT2E(B, nB, A[k], A[(k + 1) % 3], &p))
            {
                if (onA != nullptr)
                    *onA = p;
                if (onB != nullptr)
                    *onB = p;
                return 0;
            }
        }
        T best = std::numeric_limits<T>::max();
        if (MTriangle3dUtilities::_UpdatedDistanceVerticesToTriangle(best, A, B, onA, onB))
            return best;
        if (MTriangle3dUtilities::_UpdatedDistanceVerticesToTriangle(best, B, A, onB, onA))
            return best;
        for (int i = 0; i < 3; ++i)
        {
            MMPoint3d<T> const& P0 = A[i];
            MMPoint3d<T> const d1 = A[(i + 1) % 3] - P0;
            for (int k = 0; k < 3; ++k)
            {
                MMPoint3d<T> const& Q0 = B[k];
                MMPoint3d<T> const d2 = B[(k + 1) % 3] - Q0;
                MMPoint3d<T> const r = P0 - Q0;
                T const a = d1.Dot(d1), c = d2.Dot(d2), b = d1.Dot(d2), e1 = d1.Dot(r), e2 = d2.Dot(r);
                T const den = a * c - b * b;
                if (den < Tolerance)
                    continue;
                T const s = (e2 * b - e1 * c) / den;
                T const t = (a * e2 - e1 * b) / den;
                if (!(s > 0 && s < 1 && t > 0 && t < 1))
                    continue;
                MMPoint3d<T> const p = P0 + d1 * s;
                MMPoint3d<T> const q = Q0 + d2 * t;
                MMPoint3d<T> const g = p - q;
                T const dd = g.Dot(g);
                if (dd < best)
                {
                    best = dd;
                    if (onA != nullptr)
                        *onA = p;
                    if (onB != nullptr)
                        *onB = q;
                }
            }
        }
        return best;
    }
};
