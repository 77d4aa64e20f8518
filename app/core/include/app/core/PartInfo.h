#pragma once

#include <cstdint>
#include <optional>

/// What is known of a part's geometry and analysis.
struct PartInfo
{
    /// The extent along one world axis, in millimetres.
    struct Dimension
    {
        float min = 0.0f; ///< smallest coordinate of the transformed mesh
        float max = 0.0f; ///< largest coordinate of the transformed mesh
        bool operator==(Dimension const&) const = default;
    };

    /// The counts of the mesh analysis.
    struct Quality
    {
        std::uint64_t badEdges = 0;        ///< edges without exactly one neighbour
        std::uint64_t invertedNormals = 0; ///< triangles facing inwards
        std::uint64_t shells = 0;          ///< connected pieces
        /// No bad edges, no inverted normals and at least one shell.
        bool IsBuildable() const { return badEdges == 0 && invertedNormals == 0 && shells > 0; }
        bool operator==(Quality const&) const = default;
    };

    /// How the part is printed.
    struct PrintInfo
    {
        int nozzleIndex = 0; ///< the extruder: 0 the first, 1 the second
        bool operator==(PrintInfo const&) const = default;
    };

    Dimension x;                   ///< extent along x
    Dimension y;                   ///< extent along y
    Dimension z;                   ///< extent along z
    std::optional<Quality> quality; ///< absent until the mesh has been analysed

    bool operator==(PartInfo const&) const = default;
};
