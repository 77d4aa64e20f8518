/*
 * Moves a mesh between its standard lists and a compact storage, and answers counts from whichever
 * is active. Both switches raise a begin event, convert, raise a converted event, hand over the
 * masks, empty the source and raise an end event. Listeners depend on that order, for instance to
 * save validity bits at the start and restore them at the end. A switch to the state already
 * active does nothing.
 */
#include "triangles/data/MStlHybrid.h"

#include "triangles/data/MStlBase.h"
#include "triangles/data/MStlBaseMasks.h"
#include "triangles/data/MStlCompactHybrid.h"
#include "triangles/data/MStlSurface.h"
#include "triangles/data/MStlSurfaceList.h"

#include "common/progress/ProgressReporters.h"

#include <vector>

using TrevSDK::Common::IncrementalProgressReporter;

MStlHybrid::MStlHybrid(MStlBase* mesh) : _mesh(mesh) {}

MStlHybrid::~MStlHybrid() = default;

MStlCompactHybrid& MStlHybrid::GetCompact()
{
    // Created on first use and kept for later switches.
    if (!_compact)
        _compact = std::make_unique<MStlCompactHybrid>(_mesh);
    return *_compact;
}

unsigned long MStlHybrid::GetNumVertices() const
{
    if (_state == Standard)
        return _mesh->GetPointList().GetNumberOfPoints();
    return _state == Compact && _compact ? _compact->GetNumVertices() : 0;
}

unsigned long MStlHybrid::GetNumTriangles() const
{
    if (_state == Standard)
        return _mesh->GetMainFeature()->GetNumTriangles();
    return _state == Compact && _compact ? _compact->GetNumTriangles() : 0;
}

void MStlHybrid::_RaiseSwitchEvent(int id, MState from, MState to)
{
    MStlCallBackEventParameters p;
    p.m_stl = _mesh;
    p.m_old_state = from;
    p.m_new_state = to;
    _mesh->_RaiseEvent(static_cast<MStlCallBackEventID>(id), p);
}

void MStlHybrid::SwitchTo(std::uint32_t state, Progress const& progress)
{
    // Values other than these two are ignored.
    if (state == Standard)
        SwitchToStandard(progress);
    else if (state == Compact)
        SwitchToCompact(progress);
}

void MStlHybrid::SwitchToStandard(Progress const& progress)
{
    if (_state != Compact)
        return;
    IncrementalProgressReporter reporter(progress, "TrevSDK.Triangles.Data.MStlHybrid.SwitchToStandard", 1000,
                                         false);
    MStlCompactHybrid& compact = GetCompact();
    _RaiseSwitchEvent(STL_EVENT_STORAGE_SWITCH_BEGINS, Compact, Standard);
    // The mesh answers from its lists as soon as they are filled.
    _state = Standard;
    compact.ConvertToStlBase(_mesh, reporter.CreateNestedDelegate(1.0));
    _RaiseSwitchEvent(STL_EVENT_STORAGE_CONVERTED, Compact, Standard);
    _mesh->GetMasks()._OnSwitchToStandard();
    // Has to come before the end event, where MStlBaseProperties marks its saved results as valid
    // again; in the reverse order they would be lost.
    _mesh->InvalidateField(11);
    compact.Clear();
    _RaiseSwitchEvent(STL_EVENT_STORAGE_SWITCH_ENDS, Compact, Standard);
}

void MStlHybrid::SwitchToCompact(Progress const& progress)
{
    if (_state != Standard)
        return;
    MStlCompactHybrid& compact = GetCompact();
    // Lifted on both ways out, so a failed conversion does not leave the block in place.
    compact._TemporarilyBlockParentInvalidation(true);
    _RaiseSwitchEvent(STL_EVENT_STORAGE_SWITCH_BEGINS, Standard, Compact);
    try
    {
        compact.Clear();
        compact.ConvertFromStlBase(_mesh, progress);
    }
    catch (...)
    {
        // The mesh keeps its standard storage untouched.
        compact.Clear();
        compact._TemporarilyBlockParentInvalidation(false);
        throw;
    }
    // Raised while both storages are filled, so listeners can still read the old one.
    _RaiseSwitchEvent(STL_EVENT_STORAGE_CONVERTED, Standard, Compact);
    compact._TemporarilyBlockParentInvalidation(false);
    // Empty the standard storage; the surfaces stay as keys of the compact runs.
    _mesh->GetMasks()._OnSwitchToCompactOnDisk();
    // The mask lists have left the standard containers by now, so clearing happens without them.
    // Triangles go before the points they refer to.
    std::vector<MStlSurface*> surfaces;
    _mesh->GetMainFeature()->_CollectSurfaces(surfaces);
    for (MStlSurface* surface : surfaces)
    {
        surface->ClearSurface();
        surface->ClearBorder();
    }
    _mesh->GetPointList().ClearList();
    _state = Compact;
    _RaiseSwitchEvent(STL_EVENT_STORAGE_SWITCH_ENDS, Standard, Compact);
}
