#pragma once
// Asks the memory system for a border's points before they are walked. A contour's points are chained
// through their links, so walking a border that is not in the cache waits for one miss after the other;
// the points of a contour mostly lie one after the other in their pool's blocks, so the lines from its
// first point on are requested at once and the misses overlap. A guess that is wrong costs nothing but
// the request: prefetches never fault.

#include "slices/boolean/M3dBorder.h"

#include <cstddef>
#include <cstdint>

namespace Bool2d
{
/// Requests the cache lines a border's points most likely lie in, contour by contour, up to `budget`
/// bytes in all (so a large border does not flush what the caller is working on).
inline void PrefetchBorderPoints(const MLongBorder& border, std::size_t budget = 8192)
{
    constexpr std::size_t kLine = 64;
    for (const MLongBorderContour* c = border.GetFirstContour(); c && budget != 0; c = c->GetNextContour())
    {
        const MLongBorderPoint* first = c->GetFirstPoint();
        if (!first)
            continue;
        std::size_t bytes = std::size_t(c->GetNumPoints()) * sizeof(MLongBorderPoint);
        if (bytes > budget)
            bytes = budget;
        budget -= bytes;
        const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(first);
        for (std::uintptr_t at = from & ~std::uintptr_t(kLine - 1); at < from + bytes; at += kLine)
        {
            __builtin_prefetch(reinterpret_cast<const void*>(at));
            // The optimiser counts prefetches as doing nothing and would drop the whole walk.
            asm volatile("" : : "r"(at));
        }
    }
}
} // namespace Bool2d
