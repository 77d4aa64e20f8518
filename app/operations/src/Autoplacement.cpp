#include "app/operations/Autoplacement.h"

#include "am/qrxdatabase/BuildVolumeFit.h"
#include "analysis/nesting/MNesterBoundingBox.h"
#include "analysis/nesting/MUserOperatorAutoplacement.h"
#include "app/core/Part.h"
#include "common/logging/ILogger.h"
#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cmath>
#include <map>

namespace
{

/// The platform in internal units.
struct Box
{
    long long minX, maxX, minY, maxY, minZ, maxZ;
};

long long ToUnits(double mm, double unitsPerMm) { return static_cast<long long>(std::llround(mm * unitsPerMm)); }

Box ToUnits(PlatformInfo const& p, double unitsPerMm)
{
    return {ToUnits(p.values[0], unitsPerMm), ToUnits(p.values[1], unitsPerMm), ToUnits(p.values[2], unitsPerMm),
            ToUnits(p.values[3], unitsPerMm), ToUnits(p.values[4], unitsPerMm), ToUnits(p.values[5], unitsPerMm)};
}

MMTransformMatrix Translated(MMTransformMatrix const& transform, double x, double y, double z)
{
    MMTransformMatrix moved = transform;
    moved.AddTranslation(MMPoint3d<double>(x, y, z));
    return moved;
}

/// Moves the part by (x, y) and puts its bottom on the platform's level.
MMTransformMatrix OnPlatformLevel(Part const& part, double x, double y, double level)
{
    return Translated(part.GetTransformToWorld(), x, y, level - part.GetBoundingBox()[2]);
}

/// Puts the middle of the part's footprint on the middle of the platform and its bottom on the platform's
/// level.
MMTransformMatrix CentredOnPlatform(Part const& part, PlatformInfo const& platform)
{
    auto const box = part.GetBoundingBox();
    return OnPlatformLevel(part, (platform.values[0] + platform.values[1] - box[0] - box[3]) / 2,
                           (platform.values[2] + platform.values[3] - box[1] - box[4]) / 2,
                           platform.values[4]);
}

/// Lays the parts out as boxes in the region with the bounding-box nester; parts it cannot place keep their
/// place in x and y. All of them stand on the platform's level.
void PlaceBehind(std::vector<PlacedPart>& moves, std::vector<std::size_t> const& which, PlatformInfo const& region,
                 AutoplacementOptions const& options, double unitsPerMm)
{
    MNesterBoundingBox nester;
    Box b = ToUnits(region, unitsPerMm);
    nester.SetXYDistance(static_cast<long>(ToUnits(options.partDistance, unitsPerMm)));
    nester.SetXYMargin(static_cast<long>(ToUnits(options.platformMargin, unitsPerMm)));
    nester.SetZMargin(0);
    nester.SetAllowRotation(false);
    nester.EnableOptimisationMode(MNesterBoundingBox::SmallestArea);
    std::vector<long> boxes;
    for (std::size_t i : which)
    {
        auto const box = moves[i].part->GetBoundingBox();
        boxes.push_back(nester.AddBoxToPlace(std::lround((box[3] - box[0]) * unitsPerMm),
                                             std::lround((box[4] - box[1]) * unitsPerMm),
                                             std::lround((box[5] - box[2]) * unitsPerMm), 0));
    }
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        nester.SetRectangularContainer(static_cast<long>(b.minX), static_cast<long>(b.minY), static_cast<long>(b.maxX),
                                       static_cast<long>(b.maxY), static_cast<long>(b.maxZ - b.minZ));
        nester.Search(nullptr);
        if (nester.AllPartsArePlaced())
            break;
        b.maxX += (b.maxX - b.minX) / 2;
        b.maxY += (b.maxY - b.minY) / 2;
        b.maxZ *= 2;
    }
    double const level = region.values[4];
    for (std::size_t k = 0; k < which.size(); ++k)
    {
        auto const index = static_cast<unsigned long>(boxes[k]);
        PlacedPart& move = moves[which[k]];
        Part const& part = *move.part;
        if (!nester.PartIsPlaced(index))
        {
            // It stays where it is rather than landing on top of others.
            move.transform = OnPlatformLevel(part, 0.0, 0.0, level);
            continue;
        }
        auto const box = part.GetBoundingBox();
        // The boxes are laid out side by side (no stacking), each on the floor of the region.
        move.transform = OnPlatformLevel(part, nester.GetXPositionOfPart(index) / unitsPerMm - box[0],
                                         nester.GetYPositionOfPart(index) / unitsPerMm - box[1], level);
    }
}

} // namespace

bool PlatformInfo::IsEmpty() const
{
    for (double v : values)
        if (v != 0.0)
            return false;
    return true;
}

AutoplacementResult ComputeAutoplacement(std::vector<std::shared_ptr<Part>> const& parts,
                                         std::vector<MStlBase const*> const& meshes, PlatformInfo const& platform,
                                         AutoplacementOptions const& options, TrevSDK::Common::Logging::ILogger& logger)
{
    AutoplacementResult result;
    double const unitsPerMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    if (platform.IsEmpty())
        return {{}, "No printer is selected."};
    if (!std::isfinite(options.partDistance) || !std::isfinite(options.platformMargin) || options.partDistance < 0 ||
        options.platformMargin < 0)
        return {{}, "The part distance and the platform margin must be numbers of at least 0 mm."};
    Box const p = ToUnits(platform, unitsPerMm);
    long long const margin = ToUnits(options.platformMargin, unitsPerMm);
    if (p.maxX - p.minX - 2 * margin <= 0 || p.maxY - p.minY - 2 * margin <= 0 || p.maxZ - p.minZ <= 0)
        return {{}, "The platform has no room inside its margin."};

    MUserOperatorAutoplacement placer;
    std::map<unsigned long, std::size_t> byIndex;
    int const spacing = static_cast<int>(ToUnits(options.partDistance, unitsPerMm));
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        if (meshes[i] == nullptr)
            continue;
        MUserOperatorAutoplacement::InputPart input(0, spacing, MUserOperatorAutoplacement::MovedNotTurned);
        MMTransformMatrix transform = parts[i]->GetTransformToWorld();
        transform.ScaleTranslation(unitsPerMm);
        input.AddStl(*meshes[i], transform);
        byIndex[placer.AddPart(input)] = result.moves.size();
        result.moves.push_back({parts[i], parts[i]->GetTransformToWorld()});
    }
    if (result.moves.empty())
        return result;

    // The container is the platform less the margin on every side; the parts gather round its centre.
    MUserOperatorAutoplacement::AutoplacementParams params;
    params.containerType = 5;
    params.sweetSpotX = static_cast<long>((p.maxX - p.minX) / 2 - margin);
    params.sweetSpotY = static_cast<long>((p.maxY - p.minY) / 2 - margin);
    params.sweetSpotZ = 0;
    params.partModel = 0;
    placer.SetAutoplacementParams(params);
    MUserOperatorAutoplacement::ContainerParams container;
    container.sizeX = static_cast<long>(p.maxX - p.minX - 2 * margin);
    container.sizeY = static_cast<long>(p.maxY - p.minY - 2 * margin);
    // The operator counts a part whose largest extent equals its container's largest as too large for it:
    // where the build height is that extent, a part exactly as tall as the printer, which prints, would find
    // no place. The container is one unit taller. The footprints lie on its floor, so the height bounds
    // nothing else, and DescribeOversize below finds the parts taller than the printer.
    container.sizeZ = static_cast<long>(p.maxZ - p.minZ + 1);
    container.originX = 0;
    container.originY = 0;
    container.originZ = 0;
    placer.SetContainerParams(container);
    MUserOperatorAutoplacement::StopCriteriaParams stop;
    stop.iterations = 100ul;
    placer.SetStopCriteriaParams(stop);
    MUserOperatorAutoplacement::Solution solution;
    if (int const code = placer.Operate(); code != 0 || !placer.GetSolution(solution))
        return {{}, "The parts could not be placed (nester result " + std::to_string(code) + ")."};

    // The container's origin is the platform's corner moved in by the margin, on the platform's level.
    double const shiftX = p.minX / unitsPerMm + options.platformMargin;
    double const shiftY = p.minY / unitsPerMm + options.platformMargin;
    double const shiftZ = p.minZ / unitsPerMm;
    std::vector<bool> placed(result.moves.size(), false);
    for (auto const& entry : solution.parts)
    {
        auto const found = byIndex.find(entry.partIndex);
        if (found == byIndex.end())
            continue;
        PlacedPart& move = result.moves[found->second];
        MMTransformMatrix t = entry.transform;
        t.ScaleTranslation(1.0 / unitsPerMm);
        MMPoint3d<double> translation;
        t.GetTranslation(translation);
        move.transform = Translated(move.part->GetTransformToWorld(), translation.x + shiftX,
                                    translation.y + shiftY, translation.z + shiftZ);
        placed[found->second] = true;
    }
    for (unsigned long oversized : placer.GetOversizedParts())
        if (auto const found = byIndex.find(oversized); found != byIndex.end())
            placed[found->second] = false;
    // A part larger than the build volume stands at the platform's centre, where it prints once it is scaled
    // down to fit; the others that found no room go behind the platform.
    std::vector<std::size_t> rest;
    for (std::size_t i = 0; i < placed.size(); ++i)
    {
        PlacedPart& move = result.moves[i];
        std::string text = DescribeOversize(move.part->GetName(), move.part->GetBoundingBox(), platform);
        if (!text.empty())
        {
            result.oversized.push_back(std::move(text));
            move.transform = CentredOnPlatform(*move.part, platform);
        }
        else if (!placed[i])
        {
            move.transform = move.part->GetTransformToWorld();
            result.behind.push_back(move.part->GetName());
            rest.push_back(i);
        }
    }
    if (!rest.empty())
    {
        PlatformInfo behind = platform;
        behind.values[2] = platform.values[3] + options.platformMargin;
        behind.values[3] = 2 * platform.values[3];
        PlaceBehind(result.moves, rest, behind, options, unitsPerMm);
    }
    return result;
}

std::string DescribeUnplaced(AutoplacementResult const& result)
{
    std::string detail;
    for (std::string const& line : result.oversized)
        detail += (detail.empty() ? "" : "\n") + line +
                  " It stands at the platform's centre: scale it down to fit the printer to print it.";
    for (std::string const& name : result.behind)
        detail += (detail.empty() ? "" : "\n") + ("Part \"" + name + "\" found no room on the platform") +
                  " and lies behind it.";
    return detail;
}

std::string DescribeOversize(std::string const& name, std::vector<double> const& box,
                             PlatformInfo const& platform)
{
    double const size[3] = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
    double const room[3] = {platform.values[1] - platform.values[0], platform.values[3] - platform.values[2],
                            platform.values[5] - platform.values[4]};
    return TrevAM::DescribeOversizedPart(name, size, room);
}

void ApplyAutoplacement(AutoplacementResult const& result)
{
    for (auto const& move : result.moves)
        move.part->SetTransformToWorld(move.transform);
}
