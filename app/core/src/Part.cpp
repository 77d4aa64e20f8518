#include "app/core/Part.h"
#include "app/core/PartDatabase.h"

namespace
{
/// Stores `value` in `field` and reports whether it changed.
template <class V> bool Store(V& field, V const& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

Part::Part(std::string name) : _name(std::move(name)) {}

void Part::_Changed(DataChanged::EFlag flag)
{
    _dataChanged.NotifyChanged(DataChanged(flag));
}

void Part::SetIsSelected(bool selected)
{
    if (Store(_selected, selected))
        _Changed(DataChanged::Selection);
}

void Part::SetIsVisible(bool visible)
{
    if (Store(_visible, visible))
        _Changed(DataChanged::Visibility);
}

void Part::SetName(std::string const& name)
{
    if (Store(_name, name))
        _Changed(DataChanged::Name);
}

void Part::SetColor(TrevSDK::Common::Color const& color)
{
    if (Store(_color, color))
        _Changed(DataChanged::Color);
}

void Part::SetVisualizationModeEnabled(VisualizationMode::EVisualizationMode mode, bool enabled)
{
    VisualizationMode changed = _visualization;
    changed.SetModeEnabled(mode, enabled);
    if (Store(_visualization, changed))
        _Changed(DataChanged::Visualization);
}

void Part::UpdatePrintInfo(PartInfo::PrintInfo const& printInfo)
{
    if (Store(_printInfo, printInfo))
        _Changed(DataChanged::Print);
}

void Part::UpdatePartInfo(PartInfo const& info)
{
    if (Store(_info, info))
        _Changed(DataChanged::Info);
}

void Part::SetMeshCounts(std::uint64_t triangles, std::uint64_t vertices)
{
    bool const changed = Store(_triangles, triangles) | Store(_vertices, vertices);
    if (changed)
        _Changed(DataChanged::Mesh);
}

EventHandlerId Part::AddDataChangedHandler(std::function<void(DataChanged)> handler)
{
    return _dataChanged.AddHandler(std::move(handler));
}

void Part::RemoveDataChangedHandler(EventHandlerId id)
{
    _dataChanged.RemoveHandler(id);
}

void PartDatabase::AddPart(std::shared_ptr<Part> const& part)
{
    part->_id = ++_lastId;
    AddItem(part);
}
