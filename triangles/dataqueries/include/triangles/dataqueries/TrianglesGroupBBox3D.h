#pragma once

// The axis-aligned box of a group of triangles in double coordinates, with an explicit empty state, and
// the integer box of one triangle. The group box also answers an oriented overlap test against a second
// box placed by a transformation (separating axes).
#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <algorithm>
#include <cmath>

namespace MeshQueries
{

// The smallest integer box around a triangle's corners, without margin: minimum x, y, z, maximum x, y, z.
template <class Handle> struct TriangleBBox3D
{
    long box[6] = {0, 0, 0, 0, 0, 0};

    template <class PointType> static TriangleBBox3D FromCorners(PointType const* corners)
    {
        TriangleBBox3D b;
        for (int a = 0; a < 3; ++a)
        {
            b.box[a] = std::min({corners[0][a], corners[1][a], corners[2][a]});
            b.box[3 + a] = std::max({corners[0][a], corners[1][a], corners[2][a]});
        }
        return b;
    }
};

class TrianglesGroupBBox3D
{
public:
    static constexpr double EmptyMarker = -7.4487821833e152;
    static constexpr double Largest = 1.7976931348623157e308;

    TrianglesGroupBBox3D() : _v{EmptyMarker, EmptyMarker, EmptyMarker, 0, 0, 0} {}
    TrianglesGroupBBox3D(MMPoint3d<double> const& mn, MMPoint3d<double> const& mx) : _v{mn.x, mn.y, mn.z, mx.x, mx.y, mx.z}
    {
    }

    bool IsEmpty() const { return _v[0] == EmptyMarker; }
    double Min(int axis) const { return _v[axis]; }
    double Max(int axis) const { return _v[3 + axis]; }

    double Volume() const
    {
        if (IsEmpty())
            return 0;
        return (_v[5] - _v[2]) * ((_v[4] - _v[1]) * (_v[3] - _v[0]));
    }

    double DistanceSqr(MMPoint3d<double> const& p) const
    {
        if (IsEmpty())
            return Largest;
        double s = 0;
        for (int a = 0; a < 3; ++a)
        {
            if (_v[a] >= p[a])
                s += (_v[a] - p[a]) * (_v[a] - p[a]);
            else if (p[a] >= _v[3 + a])
                s += (_v[3 + a] - p[a]) * (_v[3 + a] - p[a]);
        }
        return s;
    }

    void Append(TrianglesGroupBBox3D const& o)
    {
        if (o.IsEmpty())
            return;
        if (IsEmpty())
        {
            *this = o;
            return;
        }
        for (int a = 0; a < 3; ++a)
        {
            _v[a] = std::min(_v[a], o._v[a]);
            _v[3 + a] = std::max(_v[3 + a], o._v[3 + a]);
        }
    }

    bool operator==(TrianglesGroupBBox3D const& o) const
    {
        for (int i = 0; i < 6; ++i)
            if (!(_v[i] == o._v[i]))
                return false;
        return true;
    }
    bool operator!=(TrianglesGroupBBox3D const& o) const { return !(*this == o); }

    // The union of this box and the triangle box goes to `out`; answers the volume it adds.
    template <class Handle> double CalcDeltaVolumeOnAppending(TriangleBBox3D<Handle> const& t, TrianglesGroupBBox3D& out) const
    {
        TrianglesGroupBBox3D const tb(MMPoint3d<double>(double(t.box[0]), double(t.box[1]), double(t.box[2])),
                                      MMPoint3d<double>(double(t.box[3]), double(t.box[4]), double(t.box[5])));
        if (IsEmpty())
        {
            out = tb;
            return out.Volume();
        }
        out = *this;
        for (int a = 0; a < 3; ++a)
        {
            out._v[a] = std::min(_v[a], tb._v[a]);
            out._v[3 + a] = std::max(_v[3 + a], tb._v[3 + a]);
        }
        return out.Volume() - Volume();
    }

    // Whether this box and `other`, placed into this box's frame by `m`, overlap (touching does not count).
    // The transformation's exception passes through.
    bool Intersect(TrianglesGroupBBox3D const& other, MMTransformMatrix const& m) const
    {
        if (IsEmpty())
            return false;
        MMPoint3d<double> const unit[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (auto const& axis : unit)
            if (_Separate(other, m, axis))
                return false;
        for (auto const& u : unit)
        {
            MMPoint3d<double> const b = m(u, true);
            if (_Separate(other, m, b))
                return false;
            for (auto const& axis : unit)
                if (_Separate(other, m, b.Cross(axis)))
                    return false;
        }
        return true;
    }

    bool _Separate(TrianglesGroupBBox3D const& other, MMTransformMatrix const& m, MMPoint3d<double> const& axis) const
    {
        if (std::fabs(axis.x) + std::fabs(axis.y) + std::fabs(axis.z) < 1.4901161193847656e-8)
            return false;
        double thisMin = Largest, thisMax = -Largest, otherMin = Largest, otherMax = -Largest;
        for (int corner = 0; corner < 8; ++corner)
        {
            MMPoint3d<double> a, b;
            for (int k = 0; k < 3; ++k)
            {
                bool const high = (corner >> k) & 1;
                a[k] = high ? _v[3 + k] : _v[k];
                b[k] = high ? other._v[3 + k] : other._v[k];
            }
            double const pa = a.Dot(axis);
            double const pb = m(b, false).Dot(axis);
            thisMin = std::min(thisMin, pa);
            thisMax = std::max(thisMax, pa);
            otherMin = std::min(otherMin, pb);
            otherMax = std::max(otherMax, pb);
            if (thisMin < otherMax && otherMin < thisMax)
                return false;
        }
        return true;
    }

private:
    double _v[6];
};
} // namespace MeshQueries
