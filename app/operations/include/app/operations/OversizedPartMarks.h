#pragma once
// Marks each part that exceeds the selected printer's build volume (Part::GetOversize), so that the part
// list can show it, with the same check that a placement and the build processor make.

#include "app/core/PartDatabase.h"
#include "app/operations/Autoplacement.h"

#include <mutex>

/// Keeps Part::SetOversize of every part of `parts` in step with the part's world box and the platform: the
/// excess in DescribeExcess's words while the part is larger than the build volume, empty while it fits or
/// no printer is selected. Follows the parts added and every change of a part's geometry or placement, and
/// marks all parts again when the platform changes. Marks on the thread that changes a part (a mesh may be
/// attached on a worker), the platform set on any; the database must outlive it.
class OversizedPartMarks
{
public:
    explicit OversizedPartMarks(PartDatabase& parts);
    ~OversizedPartMarks();
    OversizedPartMarks(OversizedPartMarks const&) = delete;
    OversizedPartMarks& operator=(OversizedPartMarks const&) = delete;

    /// The selected printer's build volume; marks every part again.
    void SetPlatform(PlatformInfo const& platform);

private:
    void _MarkAll();

    PartDatabase& _parts;
    std::mutex _platformMutex;
    PlatformInfo _platform; // under _platformMutex
    EventHandlerId _handler;
};
