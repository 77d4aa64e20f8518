#pragma once

#include "math/mathcore/MBoundingBox.h"
#include "rendering/utilities/Pixels.h"
#include "rendering/utilities/Size.h"
#include "rendering/utilities/VertexDescription.h"

#include <cstdint>

namespace TrevSDK::Rendering
{

/// Supplies vertices in passes. A pass starts with PrepareForExtraction; each ExtractVertices call goes on
/// where the last one stopped, writes at most maxCount whole vertices of the description's stride and
/// returns how many it wrote, 0 once nothing is left. The upper bound is valid before and after
/// PrepareForExtraction and is never below what the pass writes. Vertices come in whole primitives.
class IVertexSource
{
public:
    virtual ~IVertexSource() = default;
    virtual VertexDescription GetVertexDescription() const = 0;
    /// The box of all positions; the empty box for a source without data.
    virtual MBoundingBox3D<float> GetBoundingBox() const = 0;
    virtual std::uint64_t GetVertexCountUpperBound() const = 0;
    virtual void PrepareForExtraction() = 0;
    virtual std::uint64_t ExtractVertices(void* buffer, unsigned long maxCount) = 0;
    /// Releases what the pass held.
    virtual void CleanUpAfterExtraction() {}
};

/// Supplies an RGBA image row by row; consumers ask for rows 0 to height - 1 in order.
class IPixelRgbaSource2d
{
public:
    virtual ~IPixelRgbaSource2d() = default;
    virtual Size GetSize() const = 0;
    /// Writes the width pixels of `row` to `out`; the result is not read by callers.
    virtual std::uint64_t ExtractLine(unsigned long row, PixelRGBA* out) = 0;
};

} // namespace TrevSDK::Rendering
