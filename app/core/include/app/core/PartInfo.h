#pragma once

#include <cstdint>
#include <optional>

/// What is known of a part's geometry and analysis.
class PartInfo
{
public:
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
        std::uint64_t badEdges = 0;        ///< open or non-manifold edges
        std::uint64_t invertedNormals = 0; ///< triangles the orientation repair would flip
        std::uint64_t shells = 0;          ///< connected pieces
        /// No bad edges, no inverted normals and at least one shell.
        bool IsBuildable() const { return badEdges == 0 && invertedNormals == 0 && shells > 0; }
        bool operator==(Quality const&) const = default;
    };

    /// How the part is printed.
    struct PrintInfo
    {
        int nozzleIndex = 0; ///< the printer colour (extruder): 0 the first, 1 the second
        bool operator==(PrintInfo const&) const = default;
    };

    PartInfo() = default;
    /// Copies the dimensions and the quality; the print information starts at its default.
    PartInfo(PartInfo const& other) : x(other.x), y(other.y), z(other.z), quality(other.quality) {}
    /// Copies the dimensions and, when `other` has one, the quality; the print information stays.
    PartInfo& operator=(PartInfo const& other)
    {
        x = other.x;
        y = other.y;
        z = other.z;
        if (other.quality)
            quality = other.quality;
        return *this;
    }
    /// Compares the dimensions and the qualities (the print information is not part of it).
    bool operator==(PartInfo const& other) const
    {
        return x == other.x && y == other.y && z == other.z && quality == other.quality;
    }

    Dimension x;                      ///< extent along x
    Dimension y;                      ///< extent along y
    Dimension z;                      ///< extent along z
    std::optional<Quality> quality;   ///< absent until the mesh has been analysed
    PrintInfo printInfo;              ///< the printer colour
};
