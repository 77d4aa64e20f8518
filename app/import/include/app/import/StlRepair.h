#pragma once
// The analysis and the repair that TrevBuilder runs on an imported STL mesh: the worker steps of the
// analysis and repair operations, callable without the operation manager (stl2gcode uses them directly).

#include "app/core/PartInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MStlBase;

namespace TrevSDK::Common
{
class IProgressDelegate;
}

namespace TrevBuilder::Import
{

/// The repair settings. Lengths are internal units, angles degrees.
struct FixParameters
{
    bool fix_normals = true;                  ///< run the orientation repair
    bool stitch = true;                       ///< run the border stitching
    std::int64_t stitch_tolerance = 250;      ///< stitch distance of the last pass
    std::int64_t stitch_second_tolerance = 125; ///< kept for the settings; each pass uses half its own
    std::int64_t stitch_angle = 60;           ///< largest angle between joined borders
    std::int32_t stitch_iterations = 5;       ///< number of stitch passes
    bool auto_stitch_tolerance = true;        ///< replace the tolerance by the advised one, with 4 passes
    std::int64_t normal_edge_tolerance = 2000; ///< first edge length of the orientation repair's search
    std::int64_t normal_edge_tolerance_2 = 0;  ///< second edge length of that search
    std::int64_t normal_edge_angle = 10;      ///< angle of that search
    std::int32_t normal_edge_count = 3;       ///< count of that search
};

/// The settings of the automatic repair after an import (the defaults above).
FixParameters AutofixParameters();

/// What a repair changed in a mesh.
struct FixReport
{
    std::uint64_t trianglesBefore = 0;  ///< triangles when the repair started
    std::uint64_t trianglesAfter = 0;   ///< triangles when it ended
    std::uint64_t flipped = 0;          ///< triangles turned round by the orientation repair
    std::uint64_t collapsed = 0;        ///< collapsed (zero-area) triangles removed
    std::uint64_t badEdgesBefore = 0;   ///< open or non-manifold edges before the stitching
    std::uint64_t badEdgesAfter = 0;    ///< the same after it
    std::int64_t stitchTolerance = 0;   ///< tolerance of the last stitch pass, internal units
    /// Open edges the stitching closed.
    std::uint64_t EdgesStitched() const { return badEdgesBefore > badEdgesAfter ? badEdgesBefore - badEdgesAfter : 0; }
};

/// The outcome of AnalyzeStl or FixStl: `error` is empty on success and otherwise says why the step
/// stopped ("cancelled" when the progress delegate was cancelled).
struct RepairResult
{
    std::string error; ///< empty on success
    bool Ok() const { return error.empty(); }
};

/// Told of each named step of an analysis or a repair as it starts: the step's text and the share of the
/// whole work done when it starts (0 to 1).
using RepairStepReport = std::function<void(char const* step, float value)>;

/// Counts the mesh's bad edges, its wrongly oriented triangles (counted, not changed) and its shells into
/// `quality`. The mesh is only read (its cached properties are brought up to date). `onStep` (may be
/// empty) hears "Calculating Bad Edges" at 0.8 and "Calculating number of shells" at 0.9.
RepairResult AnalyzeStl(MStlBase& mesh, PartInfo::Quality& quality, RepairStepReport const& onStep = {});

/// Repairs the mesh in place: orientation first (with the collapsed triangles removed), then the
/// stitching passes. With `auto_stitch_tolerance` the parameters receive the advised tolerance and 4
/// passes. What changed goes into `report`. Progress goes to `progress` (may be null), which can cancel;
/// a cancelled repair leaves a valid mesh, partly repaired. `onStep` (may be empty) hears "Fixing Bad
/// Edges" once the orientation repair is done, at 0.1 plus that repair's share of the work.
RepairResult FixStl(MStlBase& mesh, FixParameters& parameters, FixReport& report,
                    std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress = nullptr,
                    RepairStepReport const& onStep = {});

/// The mesh's collapsed triangles (corners on one line), by freshly computed normals; the mesh keeps
/// them.
std::uint64_t CountCollapsedTriangles(MStlBase& mesh);

/// The stitch tolerance a trial analysis of the mesh advises, internal units; 0 when none was found.
std::int64_t AdviseStitchTolerance(MStlBase& mesh);

/// What one trial stitch analysis advises, internal units (0: nothing).
struct AdvisedStitchTolerances
{
    std::int64_t first = 0;  ///< the advised tolerance
    std::int64_t second = 0; ///< the second advice, taken when the last trial advises no first one
};

/// The search AdviseStitchTolerance runs, for a part whose three box edges sum to `boxEdgesMm`
/// millimetres: trials from 0.5 mm, doubling, with a jump to the largest trial (a thousandth of the sum,
/// at least 0.5 mm) once doubling passes half of it. `trial` runs one analysis at a tolerance in
/// millimetres. Returns the first advice that is not 0, or the last trial's second advice.
std::int64_t SearchStitchTolerance(double boxEdgesMm,
                                   std::function<AdvisedStitchTolerances(double trialMm)> const& trial);

/// The tolerances of `passes` stitch passes whose last one stitches with `tolerance` (internal units),
/// first pass first: tolerance / 2^(passes - 1), ..., / 2, / 1, each by integer division.
std::vector<std::int64_t> StitchPassTolerances(std::int64_t tolerance, std::int32_t passes);

} // namespace TrevBuilder::Import
