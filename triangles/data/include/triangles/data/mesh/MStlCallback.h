#pragma once

#include "triangles/data/mesh/MRegisteredObjects.h"

#include <cstdint>
#include <vector>

class MStlBase;
class MStlTriangle;
class MStlPoint;
class MStlTexture;
class MMTransform;

// The mesh events, 0 to 24.
enum MStlCallBackEventID : unsigned
{
    STL_EVENT_DESTROYED = 0,
    STL_EVENT_TRIANGLE_ADDED = 1,
    STL_EVENT_TRIANGLE_REMOVED = 2,
    STL_EVENT_POINT_REPLACED_IN_TRIANGLE = 3,
    STL_EVENT_TRIANGLE_INVERTED = 4,
    STL_EVENT_TRIANGLE_MOVED = 5,
    STL_EVENT_TRIANGLE_STATE_COPIED = 6,
    STL_EVENT_CLEARED = 7,
    STL_EVENT_COPIED = 8,
    STL_EVENT_TRANSLATED = 9,
    STL_EVENT_RESCALED = 10,
    STL_EVENT_TRANSFORMED = 11,
    STL_EVENT_STORAGE_SWITCH_BEGINS = 12,
    STL_EVENT_STORAGE_CONVERTED = 13,
    STL_EVENT_STORAGE_SWITCH_ENDS = 14,
    STL_EVENT_UNUSED_15 = 15,
    STL_EVENT_UNUSED_16 = 16,
    STL_EVENT_POINT_ADDED = 17,
    STL_EVENT_POINT_REMOVED = 18,
    STL_EVENT_POINT_MOVED = 19,
    STL_EVENT_POINT_REPLACED_BY_POINT = 20,
    STL_EVENT_INVERTED = 21,
    STL_EVENT_ADDED_TO_OTHER = 22,
    STL_EVENT_TEXTURE_IMAGE_COPIED = 23,
    STL_EVENT_TEXTURE_DESTROYED = 24,
    STL_EVENT_COUNT = 25
};

// The parameters of one event, on the raising operation's stack for the duration of the dispatch.
// Which fields are filled depends on the event (see the comments); the others stay null or zero.
struct MStlCallBackEventParameters
{
    // Events 0, 7, 21: the mesh; 8: the target; 22: the source; 23: the source texture's mesh.
    MStlBase* m_stl = nullptr;
    // Event 22: the target mesh; 23: the target texture's mesh.
    MStlBase* m_stl2 = nullptr;
    // Events 1 to 6: the triangle (the target for 6).
    MStlTriangle* m_triangle = nullptr;
    // Event 6: the source triangle.
    MStlTriangle const* m_triangle2 = nullptr;
    // Event 3: the new corner; 17, 18, 19: the point; 20: the replaced point.
    MStlPoint* m_point = nullptr;
    // Event 20: the replacing point.
    MStlPoint* m_point2 = nullptr;
    // Event 3: corner index (0 to 2) of the point being replaced.
    unsigned char m_index = 0;
    // Event 9: dx, dy, dz; event 19: previous x, y, z (internal units).
    long m_x = 0, m_y = 0, m_z = 0;
    // Event 10: the three scale factors and the centre (three values).
    float const* m_scale = nullptr;
    long const* m_centre = nullptr;
    // Event 11: the transformation and whether it was applied inversely.
    MMTransform const* m_transform = nullptr;
    bool m_inverse = false;
    // Events 12 to 14: old and new storage state.
    std::uint32_t m_old_state = 0, m_new_state = 0;
    // Event 23: source and target textures; 24: the texture.
    MStlTexture* m_texture = nullptr;
    MStlTexture* m_texture2 = nullptr;
};

class MStlCallback;

// The listener lists of one mesh, one per event, in the order in which listeners enabled the event.
class MStlCallbacks
{
public:
    // The owning mesh and 25 empty lists.
    explicit MStlCallbacks(MStlBase* mesh);
    // Frees the lists; listeners are not told (the mesh raises event 0 first).
    ~MStlCallbacks() = default;
    MStlCallbacks(MStlCallbacks const&) = delete;
    MStlCallbacks& operator=(MStlCallbacks const&) = delete;

    // Whether the listener is in the event's list.
    bool _IsCallbackEnabled(MStlCallback const* listener, MStlCallBackEventID id) const;
    // Appends the listener unless it is there. Throws std::bad_alloc (list unchanged).
    void _EnableCallback(MStlCallback* listener, MStlCallBackEventID id);
    // Removes the listener when it is there; the others keep their order.
    void _DisableCallback(MStlCallback* listener, MStlCallBackEventID id);
    // Removes the listener from every list.
    void _DisableAll(MStlCallback* listener);
    // Raises event 0 with the owning mesh, coping with listeners that leave while they are told.
    void _OnStlDestroy();

    // Whether anybody listens to the event (one emptiness test).
    bool _HasCallbacks(MStlCallBackEventID id) const { return !_lists[id].empty(); }
    // Calls every listener of the event in order; listeners appended during the dispatch are called too.
    // Exceptions of listeners pass through.
    void _Raise(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters);
    // Number of listeners of the event.
    std::size_t _GetNumCallbacks(MStlCallBackEventID id) const { return _lists[id].size(); }

private:
    MStlBase* _mesh;
    std::vector<MStlCallback*> _lists[STL_EVENT_COUNT];
};

// The base of every object that follows a mesh's changes. A listener binds to one mesh through a weak
// handle into the process-wide registry of meshes, so it can outlive the mesh safely.
class MStlCallback
{
public:
    using Handle = MRegisteredHandle<MRegisteredID<MStlBase>, MStlBase>;

    // Binds to `mesh` when it is not null; no event is enabled.
    explicit MStlCallback(MStlBase* mesh = nullptr);
    // Leaves every list of its mesh when the mesh still exists, then releases the handle. Never throws.
    virtual ~MStlCallback();
    MStlCallback(MStlCallback const&) = delete;
    MStlCallback& operator=(MStlCallback const&) = delete;

    // Called for every enabled event of the mesh; read the parameters during the call only.
    virtual void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) = 0;

    // Binds to another mesh: nothing when already bound to it; otherwise leaves the old mesh's lists (when
    // it exists) and, for a non-null mesh, registers it and follows it. Events do not carry over. A null
    // mesh leaves the old lists but keeps the handle.
    void _Initialise(MStlBase* mesh);

    // The following require a binding to an existing mesh.
    void _EnableEvent(MStlCallBackEventID id);
    void _DisableEvent(MStlCallBackEventID id);
    void _DisableAllEvents();
    bool _IsEventEnabled(MStlCallBackEventID id) const;

    // The mesh the listener is bound to, or null when unbound or the mesh is gone.
    MStlBase* _GetStl() const { return _handle.GetObject(); }

private:
    Handle _handle;
};
