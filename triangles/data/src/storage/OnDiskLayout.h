#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// The file layout the on-disk storage's writing and reading share: which file holds what, the record
// sizes in bytes, and how an element number finds its record.
namespace OnDiskLayout
{
inline constexpr int VertexFile = 0;
inline constexpr int TriangleFile = 1;
inline constexpr int ColorFile = 2;
inline constexpr std::uint64_t VertexBytes = 24;
inline constexpr std::uint64_t TriangleBytes = 24;
inline constexpr std::uint64_t EdgeBytes = 16;
inline constexpr std::uint64_t PointBytes = 8;
inline constexpr std::uint64_t ColorBytes = 8;

inline constexpr char const* FileLabels[3] = {"vertex file", "triangle file", "colour file"};

// The record holding element i when the records' blocks are counted one after the other (starts[k]: elements
// before record k), and i's place in it; null when i lies beyond the last block.
template <class Record>
inline Record const* FindOverall(std::vector<std::unique_ptr<Record>> const& records,
                                 std::vector<std::uint64_t> const& starts, std::uint64_t i,
                                 std::uint64_t& local)
{
    auto const after = std::upper_bound(starts.begin(), starts.end(), i);
    if (after == starts.begin())
        return nullptr;
    std::size_t const k = static_cast<std::size_t>(after - starts.begin()) - 1;
    // Empty records share their start with the next one; upper_bound lands on the last of them.
    if (i - starts[k] >= records[k]->count)
        return nullptr;
    local = i - starts[k];
    return records[k].get();
}
} // namespace OnDiskLayout
