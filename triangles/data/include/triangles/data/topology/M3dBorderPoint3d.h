#pragma once

// The float borders of the border clipping (M3dBorderClipping.h) are the border templates over this point
// type.
#include "triangles/data/topology/M3dBorderContourBase.h"

#include <algorithm>
#include <cstdint>

// A point of a border contour with three coordinates and a value. Its first word links the pool's free
// list while it is free.
template <class T, class V> struct M3dBorderPoint3d
{
    T x{}; // coordinates
    T y{};
    T z{};
    V value{};                        // a value for the users, copied with the point
    M3dBorderPoint3d* next = nullptr; // next point of the ring
    M3dBorderPoint3d* prev = nullptr; // previous point of the ring
    bool free = false;                // set while the element lies free in its pool
};

// 85 points per block of the shared block pool (fewer when a point is too large for that).
template <class T, class V> struct MCyclicPoolElementsPerBlock<M3dBorderPoint3d<T, V>>
{
    static constexpr std::uint64_t value =
        std::min<std::uint64_t>(85, MSharedMemoryBlockPool::BlockSize / sizeof(M3dBorderPoint3d<T, V>));
};

template <class T, class V> using M3dBorderContour3d = M3dBorderContour<T, V, M3dBorderPoint3d<T, V>>;
template <class T, class V> using M3dBorder3d = M3dBorder<T, V, M3dBorderContour3d<T, V>>;

// The float border the clipping functions work on.
using M3dFloatBorderPoint = M3dBorderPoint3d<float, float>;
using M3dFloatBorderContour = M3dBorderContour3d<float, float>;
using M3dFloatBorder = M3dBorder3d<float, float>;
