/*
 * Gathers the chosen parts, locks their meshes, computes a placement and moves the parts only if
 * that gave no error. There are two ways to the locks: LockPartMeshes waits for each mesh, while
 * Autoplace tries for them and gives up when one is held. Both fill the same map from part ID to
 * lock, which ComputeLockedAutoplacement reads.
 */
#include "app/operations/AutoplacementData.h"

#include "app/core/Part.h"
#include "common/logging/ILogger.h"

#include <algorithm>
#include <exception>
#include <set>
#include <string>

void LockPartMeshes(std::vector<std::shared_ptr<Part>> const& parts, PartDatabase::PartLocks& locks)
{
    std::vector<std::shared_ptr<Part>> ordered = parts;
    std::sort(ordered.begin(), ordered.end(), [](auto const& a, auto const& b) { return a->GetID() < b->GetID(); });
    // An ID already in the map is skipped, so a part listed twice is locked once: IDs 7, 3, 7 lock
    // 3, then 7.
    for (auto const& part : ordered)
        if (locks.count(part->GetID()) == 0)
            locks[part->GetID()] = std::make_unique<LockedResource<MStlBase>>(part->GetLockedStlBase());
}

AutoplacementResult ComputeLockedAutoplacement(std::vector<std::shared_ptr<Part>> const& parts,
                                               PartDatabase::PartLocks const& locks, PlatformInfo const& platform,
                                               AutoplacementOptions const& options,
                                               TrevSDK::Common::Logging::ILogger& logger)
{
    std::vector<MStlBase const*> meshes;
    meshes.reserve(parts.size());
    for (auto const& part : parts)
    {
        auto const found = locks.find(part->GetID());
        // A null entry keeps meshes[i] paired with parts[i]; ComputeAutoplacement skips such a
        // part.
        meshes.push_back(found != locks.end() && found->second ? found->second->Get() : nullptr);
    }
    try
    {
        return ComputeAutoplacement(parts, meshes, platform, options, logger);
    }
    catch (std::exception const& e)
    {
        return {{}, std::string("The parts could not be placed: ") + e.what()};
    }
}

void AutoplacementData::SetAutoplacementOptions(bool centre, bool allParts, double partDistance,
                                                double platformMargin)
{
    _centre = centre;
    _allParts = allParts;
    _partDistance = partDistance;
    _platformMargin = platformMargin;
}

AutoplaceOutcome AutoplacementData::Autoplace(PartDatabase& parts, PlatformInfo const& platform,
                                              TrevSDK::Common::Logging::ILogger& logger,
                                              std::string* unplaced) const
{
    // Cleared before any early return, so a busy or failed run leaves no text from an earlier one.
    if (unplaced != nullptr)
        unplaced->clear();
    std::vector<std::shared_ptr<Part>> const chosen = _allParts ? parts.GetVisibleParts2() : parts.GetSelectedParts2();
    AutoplacementResult result;
    {
        std::set<std::uint64_t> ids;
        for (auto const& part : chosen)
            ids.insert(part->GetID());
        // The locks live only in this block and are released before the parts are moved; the
        // result holds parts and transforms, not meshes.
        PartDatabase::PartLocks locks;
        if (!parts.TryGetLockedSTLReferences(ids, locks))
            return AutoplaceOutcome::PartBusy;
        result = ComputeLockedAutoplacement(chosen, locks, platform, GetOptions(), logger);
    }
    if (!result.Ok())
    {
        logger.Warning(result.error);
        return AutoplaceOutcome::NotPlaced;
    }
    ApplyAutoplacement(result);
    if (unplaced != nullptr)
        *unplaced = DescribeUnplaced(result);
    logger.Trace("Autoplacement completed.");
    return AutoplaceOutcome::Placed;
}
