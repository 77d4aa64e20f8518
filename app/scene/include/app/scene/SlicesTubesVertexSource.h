#pragma once
// One preview layer as tubes: every path piece a four-sided tube of 0.4 mm width and height, with the
// gaps at bends filled, coloured by the kind of path.

#include "app/scene/SliceModel.h"

#include "common/shared/Color.h"
#include "math/mathcore/MBoundingBox.h"
#include "rendering/utilities/VertexSource.h"
#include "rendering/utilities/Vertices.h"

#include <cstdint>
#include <vector>

/// How far a tube reaches beyond its path's centre line: sideways and up and down, in millimetres.
inline constexpr float TubeHalfWidth = 0.2f;
inline constexpr float TubeHalfHeight = 0.2f;

/// Borders and contours red, additional borders orange, infill green, fill contours teal, support blue.
TrevSDK::Common::Color GetVectorColor(SliceModel::EVectorType type);

class SlicesTubesVertexSource final : public TrevSDK::Rendering::IVertexSource
{
public:
    /// Builds the tubes of at most `maxVectors` pieces, taken in order; `box` is what the source reports.
    SlicesTubesVertexSource(SliceModel const& layer, MBoundingBox3D<float> const& box,
                            std::uint64_t maxVectors);

    TrevSDK::Rendering::VertexDescription GetVertexDescription() const override;
    MBoundingBox3D<float> GetBoundingBox() const override { return _box; }
    std::uint64_t GetVertexCountUpperBound() const override { return _vertices.size(); }
    void PrepareForExtraction() override { _read = 0; }
    std::uint64_t ExtractVertices(void* buffer, unsigned long capacity) override;
    void CleanUpAfterExtraction() override {}

    std::vector<TrevSDK::Rendering::VertexPNC> const& GetVertices() const { return _vertices; }

    /// A piece that starts or ends a path without meeting another piece there: its tube is open at that
    /// end, and its inner (back) faces can be seen through it.
    struct OpenEnd
    {
        std::size_t firstVertex; ///< of the piece's 24
        bool atStart;
        bool atEnd;
        friend bool operator==(OpenEnd const&, OpenEnd const&) = default;
    };
    std::vector<OpenEnd> const& GetOpenEnds() const { return _openEnds; }

private:
    MBoundingBox3D<float> _box;
    std::vector<TrevSDK::Rendering::VertexPNC> _vertices;
    std::vector<OpenEnd> _openEnds;
    std::size_t _read = 0;
};
