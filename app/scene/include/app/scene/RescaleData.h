#pragma once

#include "app/core/SceneTypes.h"
#include "common/shared/Event.h"

class PartDatabase;
class RescalePage;

/// The model behind the rescale page: the box of the selected parts, and the scaling of the selection
/// about its common centre with every part's bottom kept at its height. UI thread only.
class RescaleData
{
public:
    RescaleData(PartDatabase& parts, RescalePage& page);
    ~RescaleData();
    RescaleData(RescaleData const&) = delete;
    RescaleData& operator=(RescaleData const&) = delete;

    /// Follows the selection's box (and tells the page when it changes) until Deactivate.
    void Activate();
    void Deactivate();
    /// Scales the selected parts by plain ratios (1 keeps the size). A factor that is not a positive
    /// finite number scales nothing; false then.
    bool RescaleSelectedParts(Vector3 const& factors);
    /// The selected parts' box; the single point (0, 0, 0) without a selection.
    BoundingBox const& GetBoundingBox() const { return _box; }

private:
    PartDatabase& _parts;
    RescalePage& _page;
    BoundingBox _box;
    EventHandlerId _handler;
};

/// Recomputes the selection's box and, only when it differs from `box` (a NaN differs), stores it and
/// calls the page's OnBoundingBoxUpdate once.
void UpdateRescaleBoundingBox(PartDatabase& parts, BoundingBox& box, RescalePage& page);
