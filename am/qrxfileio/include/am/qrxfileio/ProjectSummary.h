#pragma once

#include "fileio/sax/ISAXPersist.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <cstdint>
#include <string>
#include <vector>

/// A compact, comparable description of a build database: per unique part its mesh counts and, slice
/// by slice, its contours and vector blocks; per platform its instances as unique-part indices.
/// Slice coordinates, heights and lengths are internal units; part positions and sizes millimetres.
namespace TrevAM::Summary
{

struct Mesh : public ISAXPersist
{
    std::uint64_t numTriangles = 0;
    std::uint64_t numVertices = 0;

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

struct Contour : public ISAXPersist
{
    std::uint64_t numPoints = 0;
    double totalLength = 0.0;
    bool isClosed = false;
    bool isOuter = false;

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

struct VectorBlock : public ISAXPersist
{
    std::uint64_t numVectors = 0;
    double totalLength = 0.0;
    M2DSliceVectorTypeInfo typeInfo;

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

struct Slice : public ISAXPersist
{
    std::int64_t height = 0;
    std::uint64_t numContours = 0;
    std::uint64_t numVectorBlocks = 0;
    /// Vectors of each generated hatch block; not stored in the file.
    std::uint64_t vectorsPerBlock = 0;
    std::vector<Contour> contours;
    std::vector<VectorBlock> vectorBlocks;

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

struct SliceStack : public ISAXPersist
{
    /// Template of new slices.
    Slice defaultSlice;
    std::vector<Slice> slices;

    /// Resizes the list; new slices copy the default slice.
    void SetNumSlices(std::size_t n);
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

struct UniquePart : public ISAXPersist
{
    /// Millimetres; neither is stored in the file.
    double position[3] = {0.0, 0.0, 0.0};
    double size[3] = {10.0, 10.0, 10.0};
    Mesh mesh;
    SliceStack sliceStack;

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

struct Platform : public ISAXPersist
{
    struct Part
    {
        explicit Part(std::uint64_t index) : partIndex(index) {}
        /// Index into the summary's unique parts.
        std::uint64_t partIndex;
    };
    std::vector<Part> parts;

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

struct Database : public ISAXPersist
{
    /// Template of new unique parts.
    UniquePart defaultUniquePart;
    std::vector<UniquePart> uniqueParts;
    std::vector<Platform> platforms;

    /// Resizes the list (new parts copy the default one), then puts part i at x = 20·i mm.
    void SetNumUniqueParts(std::size_t n);
    std::size_t GetNumPlatforms() const { return platforms.size(); }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

/// Writes the summary as a UTF-8 XML file with root "QRXSummary"; false, the target untouched, when
/// the file cannot be written.
bool Write(std::string const& path, Database const& database);
/// Reads a summary file into `database`; false for an unreadable or malformed file (what was read
/// until then stays).
bool Read(std::string const& path, Database& database);

} // namespace TrevAM::Summary
