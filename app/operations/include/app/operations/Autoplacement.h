#pragma once
// Arranging parts on the printer's platform: footprints gathered round the platform's centre by the voxel
// nester, parts larger than the printer stood at the centre, parts that find no room laid out behind the
// platform by the bounding-box nester. Parts are only moved, never turned.

#include "math/mathcore/MMTransformMatrix.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class MStlBase;
class Part;

namespace TrevSDK::Common::Logging
{
class ILogger;
}

/// The selected printer's build volume, millimetres: minimum x, maximum x, minimum y, maximum y, minimum z,
/// maximum z (all 0 when no printer is selected).
struct PlatformInfo
{
    double values[6] = {0, 0, 0, 0, 0, 0};
    bool IsEmpty() const;
};

/// Part distance and platform margin, millimetres.
struct AutoplacementOptions
{
    AutoplacementOptions(double partDistance, double platformMargin)
        : partDistance(partDistance), platformMargin(platformMargin)
    {
    }
    double partDistance;
    double platformMargin;
};

/// The new transform of one part.
struct PlacedPart
{
    std::shared_ptr<Part> part;
    MMTransformMatrix transform;
};

/// The outcome of a placement: the new transforms (nothing moves before the caller applies them), or why
/// nothing can move.
struct AutoplacementResult
{
    std::vector<PlacedPart> moves;
    std::string error; ///< empty on success
    /// For each part larger than the build volume, a sentence saying which sizes exceed it and by how
    /// much; empty when every part fits.
    std::vector<std::string> oversized;
    /// The names of the parts that fit the build volume but found no room on the platform, in part order.
    std::vector<std::string> behind;
    bool Ok() const { return error.empty(); }
};

/// Works out where the parts go. Their meshes must be locked by the caller for the whole call (a part
/// without a mesh stays where it is). No printer, a platform without room inside the margin, or a
/// distance or margin that is negative or not finite give an error and no move. A part larger than the
/// build volume stands at the platform's centre, so that it prints where it is once scaled down to fit.
/// A part that fits the build volume but finds no room on the platform goes behind it; one that fits
/// there neither keeps its place in x and y. Either way its bottom goes to the platform's level.
AutoplacementResult ComputeAutoplacement(std::vector<std::shared_ptr<Part>> const& parts,
                                         std::vector<MStlBase const*> const& meshes, PlatformInfo const& platform,
                                         AutoplacementOptions const& options,
                                         TrevSDK::Common::Logging::ILogger& logger);

/// What exceeds the build volume of `platform` in a part of the world box `box` (millimetres, minimum x, y,
/// z, then maximum x, y, z) named `name`: a sentence such as 'Part "tower" is larger than the build volume:
/// 280 mm tall, 45 mm more than the printer's 235 mm.'; empty when the part fits (to 0.001 mm).
std::string DescribeOversize(std::string const& name, std::vector<double> const& box,
                             PlatformInfo const& platform);

/// What the user is told of the parts a placement could not put on the platform, one sentence per line:
/// each part larger than the build volume with its excess and its place at the centre, then each part
/// laid behind the platform by its name; empty when every part found its place.
std::string DescribeUnplaced(AutoplacementResult const& result);

/// Sets the transforms of a placement (UI thread: the parts fire their change events).
void ApplyAutoplacement(AutoplacementResult const& result);
