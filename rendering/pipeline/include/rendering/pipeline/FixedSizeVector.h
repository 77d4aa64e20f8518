#pragma once

#include <array>
#include <cstdint>

namespace TrevSDK::Rendering
{

/// A vector with room for N items inline. Appending to a full vector drops the item; only the first
/// `size` items have meaning.
template <typename T, unsigned N> struct FixedSizeVector
{
    std::uint32_t size = 0;
    std::array<T, N> items{};

    /// Stores `item` after the used items, or drops it when the vector is full.
    void push_back(T const& item)
    {
        if (size < N)
            items[size++] = item;
    }
    /// No used items; every item back to its default.
    void clear()
    {
        size = 0;
        items.fill(T{});
    }
    bool empty() const { return size == 0; }
    T const* begin() const { return items.data(); }
    T const* end() const { return items.data() + size; }
    T* begin() { return items.data(); }
    T* end() { return items.data() + size; }

    /// The used items are equal; what lies beyond them is ignored.
    friend bool operator==(FixedSizeVector const& a, FixedSizeVector const& b)
    {
        if (a.size != b.size)
            return false;
        for (std::uint32_t i = 0; i < a.size; ++i)
            if (!(a.items[i] == b.items[i]))
                return false;
        return true;
    }
};

} // namespace TrevSDK::Rendering
