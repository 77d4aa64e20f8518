#pragma once

#include "triangles/data/masks/MDataMask.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace TrevSDK::Triangles::Data
{
// Moves the values of every mask of `container`: the value at index i goes to index target[i] (a negative
// target leaves the value where the permutation puts it; such slots belong to no element). The masks are
// grown first so that every index involved exists. Linear in the number of indices times masks.
template <class E, class Container> void PermuteMaskValues(Container& container, std::vector<long>& target)
{
    std::vector<MDataMaskBase<E>*> const& masks = container.GetMasks();
    if (masks.empty() || target.empty())
        return;
    unsigned long needed = static_cast<unsigned long>(target.size());
    for (long t : target)
        if (t >= 0 && static_cast<unsigned long>(t) + 1 > needed)
            needed = static_cast<unsigned long>(t) + 1;
    if (container.GetIndexCount() < needed)
        container._ForceSize(needed, true);
    if (target.size() < needed)
        target.resize(needed, -1);
    E a, b;
    for (std::size_t i = 0; i < target.size(); ++i)
        while (target[i] >= 0 && static_cast<std::size_t>(target[i]) != i)
        {
            std::size_t const j = static_cast<std::size_t>(target[i]);
            a.SetMaskIndex(i);
            b.SetMaskIndex(j);
            for (MDataMaskBase<E>* mask : masks)
                mask->SwapInfo(a, b);
            std::swap(target[i], target[j]);
        }
}

// A target table of `size` entries, all unset (-1).
inline std::vector<long> NoTargets(unsigned long size)
{
    return std::vector<long>(size, -1);
}

// Records that the value at `from` belongs at `to`.
inline void SetTarget(std::vector<long>& target, unsigned long from, unsigned long to)
{
    if (target.size() <= from)
        target.resize(from + 1, -1);
    target[from] = static_cast<long>(to);
}
} // namespace TrevSDK::Triangles::Data
