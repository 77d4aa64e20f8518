#pragma once

#include <cstdint>

struct StlBaseSliceOptions;

namespace TrevAM
{

/// The options under which the objects of a build are sliced, carried by every sliceable adapter of the
/// build database and handed on whole to the sliceables it makes. No virtual operations: a container
/// reaches a child's options by a cast from `ISliceable`.
class ITrevAMSliceable
{
public:
    /// Six plain sub-records. Distances are internal units.
    struct Options
    {
        /// How the triangles of a mesh are cut.
        struct Triangles
        {
            /// `toContours` off, `distance` 0.01 mm in the internal units in force, rounded half away from
            /// zero to 32 bits.
            Triangles();
            bool toContours;       ///< a mesh that is not solid: every crossing triangle becomes a contour
            std::int64_t distance; ///< handed to the mesh slicer with `toContours`
        };
        /// How the graph edges of a mesh are cut.
        struct Graphs
        {
            /// Values for the mesh slicer's thick-edge settings; a value <= 0 keeps the slicer's own.
            struct GraphToContours
            {
                std::int64_t thicknessMinimum = -1;
                std::int64_t tolerance = -1;
                std::int64_t toleranceMinimal = -1;
            };
            /// `toPoints` on, the three thick-edge values -1.
            Graphs();
            bool toPoints; ///< graph edges become points at the plane
            GraphToContours graphToContours;
        };
        /// How an assembly spreads over target stacks.
        struct ComposedParts
        {
            explicit ComposedParts(bool perComponent);
            bool perComponent; ///< one target stack per component of an assembly
        };
        /// Switches handed to the installed support factory with the whole record; not read here.
        struct Supports
        {
            /// `flag1` and `flag2` from the argument, `flag3` off.
            explicit Supports(bool on);
            bool flag1;
            bool flag2;
            bool flag3;
        };
        /// Overrides of the surface textures while they are applied.
        struct Textures
        {
            /// Both -1.
            Textures();
            std::int64_t sliceZoneWidth; ///< z band of the textures; -1: each texture's own
            std::int64_t maxError;       ///< replaces each texture's error bound when > 0
        };
        /// Label switches.
        struct Labels
        {
            /// All off.
            Labels();
            bool ignore;       ///< make no label sliceables
            bool labelsOnly;   ///< collect label contours only, without the component shapes
            bool skipEngraved; ///< with `labelsOnly`: leave engraved labels out
            bool skipRaised;   ///< with `labelsOnly`: leave raised labels out
            bool skipSolid;    ///< with `labelsOnly`: leave solid labels out
        };

        /// `ComposedParts(perComponent)`, `Supports(true)`, every other sub-record at its default.
        explicit Options(bool perComponent = false);

        Triangles triangles;
        Graphs graphs;
        ComposedParts composedParts;
        Supports supports;
        Textures textures;
        Labels labels;
    };

    /// Holds a copy of `options`.
    explicit ITrevAMSliceable(Options const& options) : options(options) {}
    ~ITrevAMSliceable() = default;
    ITrevAMSliceable(ITrevAMSliceable const&) = default;
    ITrevAMSliceable& operator=(ITrevAMSliceable const&) = default;

    /// Writes the triangle and graph options into the mesh slicer's record: the triangles-to-contours
    /// switch, the distance, the graph-to-points switch, and each thick-edge value only when it is > 0.
    /// Nothing else of `out` changes.
    void ExtractStlBaseOptions(StlBaseSliceOptions& out) const;

    Options options;
};

} // namespace TrevAM
