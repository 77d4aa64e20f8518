/*
 * Delivers mesh events to listeners. The mesh's side keeps one list of listeners per event and
 * calls them in the order in which they were enabled. A listener finds its mesh through a
 * registered handle, enters and removes itself there, and leaves every list when it is destroyed.
 */
#include "triangles/data/mesh/MStlCallback.h"

#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>

using MeshRegistry = MMapRegisteredObjects<MRegisteredID<MStlBase>, MStlBase>;

MStlCallbacks::MStlCallbacks(MStlBase* mesh) : _mesh(mesh) {}

bool MStlCallbacks::_IsCallbackEnabled(MStlCallback const* listener, MStlCallBackEventID id) const
{
    auto const& list = _lists[id];
    return std::find(list.begin(), list.end(), listener) != list.end();
}

void MStlCallbacks::_EnableCallback(MStlCallback* listener, MStlCallBackEventID id)
{
    // A listener stands in a list at most once, so it hears an event once and a single erase
    // removes it.
    if (!_IsCallbackEnabled(listener, id))
        _lists[id].push_back(listener);
}

void MStlCallbacks::_DisableCallback(MStlCallback* listener, MStlCallBackEventID id)
{
    auto& list = _lists[id];
    auto found = std::find(list.begin(), list.end(), listener);
    if (found != list.end())
        list.erase(found);
}

void MStlCallbacks::_DisableAll(MStlCallback* listener)
{
    for (unsigned id = 0; id < STL_EVENT_COUNT; ++id)
        _DisableCallback(listener, static_cast<MStlCallBackEventID>(id));
}

void MStlCallbacks::_Raise(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters)
{
    auto& list = _lists[id];
    // Indexing with a fresh size survives a handler that enables listeners and makes the list
    // reallocate; those added to this list are called in the same pass.
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->_OnStlBaseEvent(id, parameters);
}

void MStlCallbacks::_OnStlDestroy()
{
    MStlCallBackEventParameters parameters;
    parameters.m_stl = _mesh;
    auto& list = _lists[STL_EVENT_DESTROYED];
    std::size_t i = 0;
    while (i < list.size())
    {
        std::size_t const before = list.size();
        MStlCallback* listener = list[i];
        listener->_OnStlBaseEvent(STL_EVENT_DESTROYED, parameters);
        // A listener may remove itself while handling the event, and the next one then slides into
        // its place. With A and B listed, A's removal leaves B at index 0, so i stays and B is
        // called. The old pointer is only compared, never followed, as its object may be gone.
        if (list.size() == before)
            ++i;
        else if (i < list.size() && list[i] == listener)
            ++i;
    }
}

MStlCallback::MStlCallback(MStlBase* mesh)
{
    if (mesh != nullptr)
        _Initialise(mesh);
}

MStlCallback::~MStlCallback()
{
    if (MStlBase* mesh = _handle.GetObject())
        mesh->_GetCallbacks()._DisableAll(this);
    _handle._SetMapObject(nullptr);
}

void MStlCallback::_Initialise(MStlBase* mesh)
{
    MStlBase* current = _handle.GetObject();
    if (current != nullptr && current == mesh)
        return;
    // Changing mesh drops the events enabled at the old one; they have to be enabled again.
    if (current != nullptr)
        current->_GetCallbacks()._DisableAll(this);
    if (mesh != nullptr)
        _handle._SetMapObject(MeshRegistry::GetObjectMap().RegisterObject(mesh));
}

void MStlCallback::_EnableEvent(MStlCallBackEventID id)
{
    // Needs a listener attached to a mesh that still exists; the three methods below need the
    // same.
    _handle.GetObject()->_GetCallbacks()._EnableCallback(this, id);
}

void MStlCallback::_DisableEvent(MStlCallBackEventID id)
{
    _handle.GetObject()->_GetCallbacks()._DisableCallback(this, id);
}

void MStlCallback::_DisableAllEvents()
{
    _handle.GetObject()->_GetCallbacks()._DisableAll(this);
}

bool MStlCallback::_IsEventEnabled(MStlCallBackEventID id) const
{
    return _handle.GetObject()->_GetCallbacks()._IsCallbackEnabled(this, id);
}
