#pragma once
// The autoplacement page's road to a placement: the page's values, then a placement of the chosen parts
// on the UI thread while their meshes are locked.

#include "app/core/PartDatabase.h"
#include "app/operations/Autoplacement.h"

#include <memory>
#include <string>
#include <vector>

/// Locks the meshes of `parts` (waiting for each, in identity order, as every holder of several mesh
/// locks does) into `locks`.
void LockPartMeshes(std::vector<std::shared_ptr<Part>> const& parts, PartDatabase::PartLocks& locks);

/// Works out the placement of `parts` with their meshes taken from `locks` (a part without an entry or
/// without a mesh stays where it is). An exception of the nesters becomes an error result.
AutoplacementResult ComputeLockedAutoplacement(std::vector<std::shared_ptr<Part>> const& parts,
                                               PartDatabase::PartLocks const& locks, PlatformInfo const& platform,
                                               AutoplacementOptions const& options,
                                               TrevSDK::Common::Logging::ILogger& logger);

/// How a page's placement ended.
enum class AutoplaceOutcome
{
    Placed,    ///< the parts were moved
    NotPlaced, ///< nothing could be placed (no printer, no room, bad values): nothing moved, warned
    PartBusy,  ///< a chosen part's mesh is held by a running operation: nothing moved
};

/// The autoplacement page's values (refreshed from the preferences before each placement) and its
/// placement on the UI thread.
class AutoplacementData
{
public:
    /// Stores the values. `centre` is kept for the page; the placement always gathers the parts round
    /// the platform's centre.
    void SetAutoplacementOptions(bool centre, bool allParts, double partDistance, double platformMargin);

    /// Places the visible parts (with all parts) or the selected ones, in collection order, and traces
    /// "Autoplacement completed." when they were moved. Runs on the UI thread, so it does not wait for a
    /// mesh another thread holds: it then moves nothing. `unplaced`, when given, receives what the user is
    /// told of the parts that did not find their place (DescribeUnplaced; empty when all did).
    AutoplaceOutcome Autoplace(PartDatabase& parts, PlatformInfo const& platform,
                               TrevSDK::Common::Logging::ILogger& logger,
                               std::string* unplaced = nullptr) const;

    bool GetCentre() const { return _centre; }
    bool GetAllParts() const { return _allParts; }
    AutoplacementOptions GetOptions() const { return {_partDistance, _platformMargin}; }

private:
    bool _centre = true;
    bool _allParts = true;
    double _partDistance = 10.0;
    double _platformMargin = 15.0;
};
