/*
 * Keeps the oversize text of the parts in step with their boxes and the current platform. Added
 * parts, changed geometry or transforms, and a new platform all lead to _MarkAll, which measures
 * every part anew.
 */
#include "app/operations/OversizedPartMarks.h"

#include "am/qrxdatabase/BuildVolumeFit.h"
#include "app/core/PartDatabase.h"

OversizedPartMarks::OversizedPartMarks(PartDatabase& parts) : _parts(parts)
{
    _handler = _parts.AddDataChangedHandler([this](PartDatabase::DataChanged const& change) {
        if (change.parts_added || change.geometry_changed || change.transform_changed)
            _MarkAll();
    });
    _MarkAll();
}

OversizedPartMarks::~OversizedPartMarks()
{
    // The handler captures this, so it must not stay registered once the object is gone.
    _parts.RemoveDataChangedHandler(_handler);
}

void OversizedPartMarks::SetPlatform(PlatformInfo const& platform)
{
    {
        std::lock_guard const lock(_platformMutex);
        _platform = platform;
    }
    _MarkAll();
}

void OversizedPartMarks::_MarkAll()
{
    PlatformInfo platform;
    {
        std::lock_guard const lock(_platformMutex);
        platform = _platform;
    }
    double const* v = platform.values;
    // The platform stores minimum and maximum axis by axis, while a part's box has its three
    // minima first: {0, 240, 0, 245, 0, 235} gives a room of 240 by 245 by 235.
    double const room[3] = {v[1] - v[0], v[3] - v[2], v[5] - v[4]};
    for (auto const& part : _parts.GetAllParts())
    {
        if (platform.IsEmpty())
        {
            part->SetOversize("");
            continue;
        }
        std::vector<double> const box = part->GetBoundingBox();
        double const size[3] = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
        part->SetOversize(TrevAM::DescribeExcess(size, room));
    }
}
