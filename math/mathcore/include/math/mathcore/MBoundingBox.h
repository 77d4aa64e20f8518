#pragma once

#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMVector.h"

#include <cmath>
#include <cstddef>
#include <limits>

// Which corner of a box: 0 the minimum limit, 1 the maximum limit.
enum eBoundingBoxLimitType
{
    eBoundingBoxLimitMin = 0,
    eBoundingBoxLimitMax = 1,
};

// Axis-aligned box of N axes: the minimum corner, then the maximum corner. There is no flag: the empty
// box has every minimum at the largest value of T and every maximum at its negation (for double
// +-DBL_MAX), so adding any point to it gives the box of that point; the infinite box is the reverse.
// Axis indices are short, 0 for x, 1 for y, 2 for z. Nothing here throws; an empty box answers with the
// values its stored corners imply (extents -inf, centre 0, no point inside, no intersection).
template <typename T, std::size_t N> class MBoundingBoxND
{
public:
    using Corner = MMVector<T, N>;

    // The empty box.
    MBoundingBoxND() { Clear(); }

    // The empty state.
    void Clear()
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            _min[i] = std::numeric_limits<T>::max();
            _max[i] = -std::numeric_limits<T>::max();
        }
    }
    void SetDefaults() { Clear(); }
    // The infinite state (the name is kept as callers know it).
    void SetInfite()
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            _min[i] = -std::numeric_limits<T>::max();
            _max[i] = std::numeric_limits<T>::max();
        }
    }
    // Copies both corners.
    void Copy(MBoundingBoxND const& o)
    {
        _min = o._min;
        _max = o._max;
    }

    // Per axis: if min > v then min = v; if v > max then max = v (the two tests independent).
    void AddPoint(T const* v)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            if (_min[i] > v[i])
                _min[i] = v[i];
            if (v[i] > _max[i])
                _max[i] = v[i];
        }
    }
    void AddPoint(Corner const& v) { AddPoint(v.Data()); }
    // Per axis the smaller minimum and the larger maximum; an empty operand changes nothing.
    void Union(MBoundingBoxND const& o)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            if (o._min[i] < _min[i])
                _min[i] = o._min[i];
            if (o._max[i] > _max[i])
                _max[i] = o._max[i];
        }
    }
    // Both corners taken unchanged (not sorted).
    void Set(Corner const& minimum, Corner const& maximum)
    {
        _min = minimum;
        _max = maximum;
    }
    Corner const& GetCornerMin() const { return _min; }
    Corner const& GetCornerMax() const { return _max; }
    void SetCornerMin(Corner const& c) { _min = c; }
    void SetCornerMax(Corner const& c) { _max = c; }
    T GetMin(short const& axis) const { return _min[axis]; }
    T GetMax(short const& axis) const { return _max[axis]; }
    void SetMin(short const& axis, T const& v) { _min[axis] = v; }
    void SetMax(short const& axis, T const& v) { _max[axis] = v; }

    // max - min of the axis (-inf for an empty double box).
    T GetLength(short const& axis) const { return _max[axis] - _min[axis]; }
    T GetRange(short const& axis) const { return GetLength(axis); }
    // The number of axes.
    static constexpr short GetDimension() { return static_cast<short>(N); }
    // The half-open range [begin, end) of axis indices.
    static constexpr short GetBeginAxisForLoop() { return 0; }
    static constexpr short GetEndAxisForLoop() { return static_cast<short>(N); }
    // The largest extent, never less than -1 (the empty box gives -1).
    T GetMaximumLength() const
    {
        T best = T(-1);
        for (std::size_t i = 0; i < N; ++i)
        {
            const T length = _max[i] - _min[i];
            if (length > best)
                best = length;
        }
        return best;
    }
    // Index of the longest side: 2 when dz > max(dx, dy), else 1 when dy > dx, else 0 (ties to the
    // lower axis).
    short GetMaximumAxis() const
    {
        const T dx = GetLength(0), dy = GetLength(1), dz = GetLength(2);
        if (dz > (dx > dy ? dx : dy))
            return 2;
        return dy > dx ? 1 : 0;
    }
    // Index of the shortest side: 2 only when dz < min(dx, dy), else 1 when dx > dy, else 0.
    short GetMinimumAxis() const
    {
        const T dx = GetLength(0), dy = GetLength(1), dz = GetLength(2);
        if (dz < (dx < dy ? dx : dy))
            return 2;
        return dx > dy ? 1 : 0;
    }
    // (min + max) / 2.
    Corner GetCenter() const
    {
        Corner c;
        for (std::size_t i = 0; i < N; ++i)
            c[i] = (_min[i] + _max[i]) / T(2);
        return c;
    }
    // max - min as a vector.
    Corner GetDiagonal() const { return _max - _min; }
    // Plain square root of the summed squared extents.
    T GetDiagonalLength() const
    {
        const Corner d = GetDiagonal();
        return std::sqrt(d.Dot(d));
    }
    // Surface area 2 (dx dy + dz dx + dy dz).
    T GetArea() const
    {
        const T dx = GetLength(0), dy = GetLength(1), dz = GetLength(2);
        return T(2) * (dx * dy + dz * dx + dy * dz);
    }
    // Scales the corners by factor, about the centre when aboutCenter is set, else about the origin. A
    // negative factor swaps the roles of the corners without sorting them.
    void Scale(T const& factor, bool const& aboutCenter)
    {
        const Corner c = aboutCenter ? GetCenter() : Corner();
        for (std::size_t i = 0; i < N; ++i)
        {
            _min[i] = c[i] + (_min[i] - c[i]) * factor;
            _max[i] = c[i] + (_max[i] - c[i]) * factor;
        }
    }

    // The closed boxes overlap or touch.
    bool CheckIntersection(MBoundingBoxND const& o) const
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            if (_min[i] > o._max[i] || o._min[i] > _max[i])
                return false;
        }
        return true;
    }
    // min <= p <= max on every axis.
    bool GetHasPoint(Corner const& p) const
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            if (!(_min[i] <= p[i] && p[i] <= _max[i]))
                return false;
        }
        return true;
    }
    // The point lies in the box grown by tolerance on every side.
    bool GetHasPointWithTolerance(Corner const& p, T const& tolerance) const
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            if (!(_min[i] <= p[i] + tolerance && p[i] - tolerance <= _max[i]))
                return false;
        }
        return true;
    }
    // Inside and nearer than tolerance (strictly) to some face.
    bool GetIsCloseToBoundary(Corner const& p, T const& tolerance) const
    {
        short axis;
        eBoundingBoxLimitType type;
        return GetIsCloseToBoundary(axis, type, p, tolerance);
    }
    // The same, reporting the first near face (axes in order, the minimum face before the maximum one).
    // No face near: false with axis = the dimension. Outside: false, outputs unwritten.
    bool GetIsCloseToBoundary(short& axis, eBoundingBoxLimitType& type, Corner const& p,
                              T const& tolerance) const
    {
        if (!GetHasPoint(p))
            return false;
        for (std::size_t i = 0; i < N; ++i)
        {
            if (tolerance > p[i] - _min[i])
            {
                axis = static_cast<short>(i);
                type = eBoundingBoxLimitMin;
                return true;
            }
            if (tolerance > _max[i] - p[i])
            {
                axis = static_cast<short>(i);
                type = eBoundingBoxLimitMax;
                return true;
            }
        }
        axis = static_cast<short>(N);
        return false;
    }
    // tolerance > |p[axis] - corner(type)[axis]|, without testing that p is inside.
    bool GetIsCloseToSpecificBoundary(short const& axis, eBoundingBoxLimitType const& type, Corner const& p,
                                      T const& tolerance) const
    {
        const T limit = (type == eBoundingBoxLimitMin) ? _min[axis] : _max[axis];
        return tolerance > std::fabs(p[axis] - limit);
    }

    // The largest coordinate magnitude L that 64-bit integer coordinates may reach: 24 L^2 stays below
    // 2^63 - 1 (about 62 m at 10000 units per millimetre).
    static constexpr double kLongLimit = 619925130.0;

    // True when every corner value has a magnitude <= kLongLimit.
    bool CheckLongOverflow() const;
    // The largest scale, reduced from scale in steps of 1000 (at most 100 per value), at which every
    // scaled corner value has a magnitude <= limit; scale itself when nothing exceeds the limit.
    double CheckLongOverflow(double const& scale, double const& limit) const;

protected:
    Corner _min;
    Corner _max;
};

// The three-axis box with the extra ways of adding points.
template <typename T> class MBoundingBox3D : public MBoundingBoxND<T, 3>
{
    using Base = MBoundingBoxND<T, 3>;

public:
    // The empty box.
    MBoundingBox3D() = default;

    using Base::AddPoint;
    void AddPoint(T const& x, T const& y, T const& z)
    {
        const T v[3] = {x, y, z};
        Base::AddPoint(v);
    }
    void AddPoint(MMPoint3dIntegerTypes<T> const& p) { Base::AddPoint(p.Data()); }
};

// The double box that tells how a box of real coordinates must be shifted or scaled to fit the 64-bit
// integer coordinates of meshes and slices.
class MBoundingBox3DDouble : public MBoundingBox3D<double>
{
public:
    MBoundingBox3DDouble() = default;

    // With the corners scaled by scaleIn: false (shift 0, scaleOut = scaleIn) when they fit kLongLimit.
    // Otherwise true, and either shift is the negated centre (unscaled, rounded to whole numbers, halves
    // away from zero) when only the position is too far out, or scaleOut is the reduced scale (steps of
    // 1000, never above scaleIn) when the box itself is too large.
    bool FitInLong(MMPoint3d<double>& shift, double& scaleOut, double const& scaleIn) const;
};

template <typename T, std::size_t N> bool MBoundingBoxND<T, N>::CheckLongOverflow() const
{
    for (std::size_t i = 0; i < N; ++i)
    {
        if (std::fabs(static_cast<double>(_min[i])) > kLongLimit ||
            std::fabs(static_cast<double>(_max[i])) > kLongLimit)
            return false;
    }
    return true;
}

template <typename T, std::size_t N>
double MBoundingBoxND<T, N>::CheckLongOverflow(double const& scale, double const& limit) const
{
    double result = scale;
    for (int corner = 0; corner < 2; ++corner)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            double v = std::fabs(static_cast<double>(corner == 0 ? _min[i] : _max[i]) * scale);
            if (!(v > limit))
                continue;
            double candidate = scale;
            for (int step = 0; step < 100 && v > limit; ++step)
            {
                candidate /= 1000.0;
                v /= 1000.0;
            }
            if (candidate < result)
                result = candidate;
        }
    }
    return result;
}

extern template class MBoundingBoxND<double, 3>;
extern template class MBoundingBox3D<double>;
