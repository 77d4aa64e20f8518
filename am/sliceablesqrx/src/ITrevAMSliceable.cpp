/*
 * Sets the default slicing options and hands the mesh-related ones to the mesh slicer's option
 * structure. The constructors give the starting values, and ExtractStlBaseOptions copies the
 * triangle and graph settings as they stand when it is called.
 */
#include "am/sliceablesqrx/ITrevAMSliceable.h"

#include "common/shared/MUnit.h"
#include "slices/slicer/ISliceable.h"

#include <cmath>

namespace TrevAM
{

namespace
{
// Millimetres in the internal units in force, rounded half away from zero through 32 bits.
std::int64_t MillimetresToUnits32(double mm)
{
    // With 1000 units per millimetre, 0.01 gives 10. The unit is read at the time of the call, so
    // an options object keeps the distance that fitted the units in force when it was constructed.
    return static_cast<std::int32_t>(std::round(static_cast<double>(MUnit::GetIE()) * mm));
}
} // namespace

ITrevAMSliceable::Options::Triangles::Triangles() : toContours(false), distance(MillimetresToUnits32(0.01)) {}

ITrevAMSliceable::Options::Graphs::Graphs() : toPoints(true) {}

ITrevAMSliceable::Options::ComposedParts::ComposedParts(bool perComponent) : perComponent(perComponent) {}

ITrevAMSliceable::Options::Supports::Supports(bool on) : flag1(on), flag2(on), flag3(false) {}

ITrevAMSliceable::Options::Textures::Textures() : sliceZoneWidth(-1), maxError(-1) {}

ITrevAMSliceable::Options::Labels::Labels()
    : ignore(false), labelsOnly(false), skipEngraved(false), skipRaised(false), skipSolid(false)
{
}

ITrevAMSliceable::Options::Options(bool perComponent) : composedParts(perComponent), supports(true) {}

void ITrevAMSliceable::ExtractStlBaseOptions(StlBaseSliceOptions& out) const
{
    out.trianglesToContours = options.triangles.toContours;
    out.triangleDistance = options.triangles.distance;
    out.sliceGraphToPoints = options.graphs.toPoints;
    Options::Graphs::GraphToContours const& graph = options.graphs.graphToContours;
    // Zero or a negative value counts as not set and leaves what `out` already holds, while the
    // four assignments above overwrite it in every case.
    if (graph.thicknessMinimum > 0)
        out.graphToContours.thicknessMinimum = graph.thicknessMinimum;
    if (graph.tolerance > 0)
        out.graphToContours.tolerance = graph.tolerance;
    if (graph.toleranceMinimal > 0)
        out.graphToContours.toleranceMinimal = graph.toleranceMinimal;
}

} // namespace TrevAM
