// The mesh headers name a member "slots", which Qt defines as a keyword: they come first.
#include "triangles/data/mesh/MStlBase.h"

#include "app/scene/BottomTopData.h"

#include "app/scene/BottomTopApplicationState.h"

#include "SelectionGeometry.h"

using namespace SelectionGeometry;

std::shared_ptr<Part> BottomTopData::PickedPlane::GetPart() const
{
    for (auto const& candidate : parts.GetAllParts())
        if (candidate->GetID() == partId)
            return candidate;
    return nullptr;
}

BottomTopData::BottomTopData(PartDatabase& parts) : _parts(parts) {}

BottomTopData::~BottomTopData()
{
    Deactivate();
}

void BottomTopData::Activate(BottomTopApplicationState* state)
{
    Deactivate();
    _state = state;
    _handler = _parts.AddDataChangedHandler([this](PartDatabase::DataChanged const& change) {
        if ((change.geometry_changed || change.parts_added) && _state != nullptr)
            _state->OnPartsChanged();
    });
}

void BottomTopData::Deactivate()
{
    _state = nullptr;
    if (_handler != InvalidEventId)
        _parts.RemoveDataChangedHandler(_handler);
    _handler = InvalidEventId;
}

std::shared_ptr<BottomTopData::PickedPlane const> BottomTopData::GetPickedPlane() const
{
    std::lock_guard lock(_planeMutex);
    return _plane;
}

std::shared_ptr<BottomTopData::PickedPlane const> BottomTopData::PickPlane(std::uint64_t partId,
                                                                           MMPlaneEq<double> const& plane,
                                                                           MStlTriangle* triangle)
{
    std::weak_ptr<Part> part;
    for (auto const& candidate : _parts.GetAllParts())
        if (candidate->GetID() == partId)
            part = candidate;
    auto picked = std::make_shared<PickedPlane const>(triangle, plane, partId, _parts, part);
    {
        std::lock_guard lock(_planeMutex);
        _plane = picked;
    }
    _pickChanged.NotifyChanged(true);
    return picked;
}

void BottomTopData::ResetPickedPlane()
{
    bool had = false;
    {
        std::lock_guard lock(_planeMutex);
        had = _plane != nullptr;
        _plane.reset();
    }
    if (had)
        _pickChanged.NotifyChanged(false);
}

void BottomTopData::_UpdateParts()
{
    if (_state != nullptr)
        _state->OnPartsChanged();
}

void BottomTopData::UnMark(std::uint64_t partId)
{
    for (auto const& part : _parts.GetAllParts())
        if (part->GetID() == partId)
        {
            LockedResource<MStlBase> const mesh = part->GetLockedStlBase();
            if (mesh.Get() != nullptr)
                mesh->UnMark();
            return;
        }
}

void BottomTopData::Execute(bool bottomPlane, double translateZ, bool keepOriginalZ)
{
    std::shared_ptr<PickedPlane const> const picked = GetPickedPlane();
    if (!picked)
        return;
    std::shared_ptr<Part> const part = picked->GetPart();
    if (!part)
        return;
    MMTransformMatrix t = part->GetTransformToWorld();
    MMPoint3d<double> n = picked->plane.GetNormal();
    if (bottomPlane)
        n = -n;
    t.Transform(n, true);
    BoundingBox const before = PartBox(*part);
    MMTransformMatrix turn;
    if (!turn.MakeNewZAxis(MMPoint3d<double>(0, 0, 0), n))
        return;
    t.PreMultiply(turn);
    part->SetTransformToWorld(t);
    BoundingBox const after = PartBox(*part);
    MMPoint3d<double> const correction((before.minX + before.maxX) / 2 - (after.minX + after.maxX) / 2,
                                       (before.minY + before.maxY) / 2 - (after.minY + after.maxY) / 2,
                                       (keepOriginalZ ? before.minZ : translateZ) - after.minZ);
    t.AddTranslation(correction);
    part->SetTransformToWorld(t);
    part->InvalidateThumbnail();
}
