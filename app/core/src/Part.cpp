#include "app/core/Part.h"

#include "math/mathcore/MMTransformStack.h"
#include "triangles/data/attributes/MStlBaseProperties.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlPointList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace
{
/// Internal units per millimetre of the part's box computation.
constexpr double UnitsPerMillimetre = 10000.0;

template <class V> bool Store(V& field, V const& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

void MakeEmptyBox(double* box)
{
    for (int i = 0; i < 3; ++i)
    {
        box[i] = std::numeric_limits<double>::max();
        box[i + 3] = -std::numeric_limits<double>::max();
    }
}
} // namespace

Part::Part()
{
    MakeEmptyBox(_box);
}

Part::Part(std::string name) : Part()
{
    _name = std::move(name);
}

Part::~Part() = default;

void Part::_Notify(bool DataChanged::*flag)
{
    DataChanged changed;
    changed.*flag = true;
    _dataChanged.NotifyChanged(changed);
}

std::array<double, 6> Part::BoxOf(MStlBase const& mesh, MMTransformMatrix const& transform)
{
    MMTransformMatrix scaled;
    scaled.Copy(transform);
    MMPoint3d<double> translation;
    scaled.GetTranslation(translation);
    scaled.FillInTranslation(MMPoint3d<double>(translation.x * UnitsPerMillimetre, translation.y * UnitsPerMillimetre,
                                               translation.z * UnitsPerMillimetre));
    MStlBaseProperties::Extremes extremes;
    mesh.GetProperties().CalculateExtremes(extremes, nullptr, &scaled);
    std::array<double, 6> box{};
    for (int axis = 0; axis < 3; ++axis)
    {
        box[axis] = static_cast<double>(extremes[2 * axis]) / UnitsPerMillimetre;
        box[axis + 3] = static_cast<double>(extremes[2 * axis + 1]) / UnitsPerMillimetre;
    }
    return box;
}

void Part::_UpdateBox()
{
    std::array<double, 6> box{};
    if (_mesh == nullptr)
    {
        for (int i = 0; i < 3; ++i)
        {
            box[i] = -NoMeshBoxExtent;
            box[i + 3] = NoMeshBoxExtent;
        }
    }
    else
    {
        MMTransformMatrix transform;
        {
            std::lock_guard const lock(_boxMutex);
            transform.Copy(_boxTransform);
        }
        box = BoxOf(*_mesh, transform);
    }
    std::lock_guard const lock(_boxMutex);
    std::copy(box.begin(), box.end(), _box);
    if (_mesh != nullptr)
    {
        PartInfo::Dimension* const dimensions[3] = {&_info.x, &_info.y, &_info.z};
        for (int axis = 0; axis < 3; ++axis)
            *dimensions[axis] = {static_cast<float>(box[axis]), static_cast<float>(box[axis + 3])};
    }
    _boxStale = false;
}

void Part::_SetBoxTransform(MMTransformMatrix const& transform)
{
    {
        std::lock_guard const lock(_boxMutex);
        _boxTransform.Copy(transform);
    }
    _boxStale = true;
    std::unique_lock const mesh(_meshMutex, std::try_to_lock);
    if (mesh.owns_lock())
        _UpdateBox();
}

void Part::_UpdateCounts()
{
    _triangles = _mesh == nullptr ? 0 : _mesh->GetNumTriangles();
    _vertices = _mesh == nullptr ? 0 : _mesh->GetPointList().GetNumberOfPoints();
}

void Part::AttachStl(std::unique_ptr<MStlBase>& mesh, bool notify)
{
    {
        std::unique_ptr<MStlBase> previous;
        std::lock_guard const lock(_meshMutex);
        previous = std::move(_mesh);
        _mesh = std::move(mesh);
        _UpdateBox();
        _UpdateCounts();
    }
    if (notify)
        _Notify(&DataChanged::geometry_changed);
}

LockedResource<MStlBase> Part::GetLockedStlBase()
{
    std::unique_lock lock(_meshMutex);
    if (_boxStale)
        _UpdateBox();
    return LockedResource<MStlBase>(_mesh.get(), std::move(lock));
}

std::unique_ptr<LockedResource<MStlBase>> Part::TryGetLockedStlBase()
{
    std::optional<LockedResource<MStlBase>> attempt = TryLockStlBase();
    if (!attempt || attempt->Get() == nullptr)
        return nullptr;
    return std::make_unique<LockedResource<MStlBase>>(std::move(*attempt));
}

std::optional<LockedResource<MStlBase>> Part::TryLockStlBase()
{
    std::unique_lock lock(_meshMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    if (_boxStale)
        _UpdateBox();
    return LockedResource<MStlBase>(_mesh.get(), std::move(lock));
}

void Part::NotifyGeometryChanged()
{
    {
        std::lock_guard const lock(_meshMutex);
        _UpdateBox();
        _UpdateCounts();
    }
    _Notify(&DataChanged::geometry_changed);
}

void Part::NotifyGeometryAttached()
{
    _Notify(&DataChanged::geometry_changed);
}

void Part::_NotifyRemoving()
{
    _Notify(&DataChanged::removing);
}

EventHandlerId Part::AddDataChangedHandler(DataChangedHandler handler)
{
    return _dataChanged.AddHandler(std::move(handler));
}

void Part::RemoveDataChangedHandler(EventHandlerId id)
{
    _dataChanged.RemoveHandler(id);
}

void Part::SetIsVisible(bool visible)
{
    if (Store(_visible, visible))
        _Notify(&DataChanged::visibility_changed);
}

void Part::SetIsPrintPreview(bool printPreview)
{
    if (Store(_printPreview, printPreview))
        _Notify(&DataChanged::visibility_changed);
}

void Part::SetIsSelected(bool selected)
{
    if (Store(_selected, selected))
        _Notify(&DataChanged::selection_changed);
}

void Part::SetColor(TrevSDK::Common::Color const& color)
{
    if (Store(_color, color))
        _Notify(&DataChanged::color_changed);
}

void Part::SetName(std::string const& name)
{
    if (Store(_name, name))
        _Notify(&DataChanged::name_changed);
}

void Part::SetOversize(std::string const& oversize)
{
    {
        std::lock_guard const lock(_oversizeMutex);
        if (_oversize == oversize)
            return;
        _oversize = oversize;
    }
    _Notify(&DataChanged::oversize_changed);
}

void Part::SetVisualizationMode(VisualizationMode const& mode)
{
    if (Store(_visualization, mode))
        _Notify(&DataChanged::visualization_mode_changed);
}

void Part::UpdateInvalidatableVisualizationMode(VisualizationMode const& mode)
{
    VisualizationMode changed = _visualization;
    changed.UpdateInvalidatableSelection(mode);
    SetVisualizationMode(changed);
}

void Part::SetVisualizationModeEnabled(VisualizationMode::EVisualizationMode mode, bool enabled)
{
    VisualizationMode changed = _visualization;
    changed.SetVisualizationModeEnabled(mode, enabled);
    SetVisualizationMode(changed);
}

void Part::SetTransformToWorld(MMTransformMatrix const& transform)
{
    if (_transform == transform)
        return;
    _transform.Copy(transform);
    _SetBoxTransform(transform);
    _Notify(&DataChanged::transform_changed);
}

PartInfo Part::GetPartInfo() const
{
    std::lock_guard const lock(_boxMutex);
    return _info;
}

void Part::UpdatePartQuality(PartInfo::Quality const& quality)
{
    {
        std::lock_guard const lock(_boxMutex);
        if (_info.quality && *_info.quality == quality)
            return;
        _info.quality = quality;
    }
    _Notify(&DataChanged::info_changed);
}

void Part::UpdatePrintInfo(PartInfo::PrintInfo const& printInfo)
{
    if (Store(_info.printInfo, printInfo))
        _Notify(&DataChanged::info_changed);
}

void Part::UpdatePartInfo(PartInfo const& info)
{
    bool changed = false;
    {
        std::lock_guard const lock(_boxMutex);
        PartInfo updated(_info);
        updated = info;
        changed = Store(_info, updated);
    }
    if (changed)
        _Notify(&DataChanged::info_changed);
}

void Part::SetMeshCounts(std::uint64_t triangles, std::uint64_t vertices)
{
    bool const changed = _triangles.exchange(triangles) != triangles;
    if ((_vertices.exchange(vertices) != vertices) || changed)
        _Notify(&DataChanged::geometry_changed);
}

void Part::SetThumbnail(ThumbnailImage const& image)
{
    if (image.width == _thumbnailWidth && image.height == _thumbnailHeight && image.pixels == _thumbnailPixels.get())
        return;
    _thumbnailWidth = image.width;
    _thumbnailHeight = image.height;
    if (image.pixels != nullptr)
    {
        auto const bytes = static_cast<std::size_t>(image.width * image.height) * 4;
        _thumbnailPixels = std::make_unique<unsigned char[]>(bytes);
        std::memcpy(_thumbnailPixels.get(), image.pixels, bytes);
    }
    else
        _thumbnailPixels.reset();
    _Notify(&DataChanged::thumbnail_changed);
}

void Part::InvalidateThumbnail()
{
    _Notify(&DataChanged::thumbnail_invalidated);
}

std::unique_ptr<Part> Part::CreateCopy(std::uint64_t id) const
{
    std::unique_ptr<MStlBase> mesh;
    {
        std::lock_guard const lock(_meshMutex);
        if (_mesh == nullptr)
            throw std::logic_error("a part without a mesh cannot be copied");
        mesh.reset(_mesh->Clone());
    }
    auto copy = std::make_unique<Part>();
    copy->_id = id;
    copy->AttachStl(mesh, true);
    copy->SetName(_name);
    {
        PartInfo const info = GetPartInfo();
        std::lock_guard const lock(copy->_boxMutex);
        copy->_info = info;
    }
    copy->SetTransformToWorld(_transform);
    return copy;
}
