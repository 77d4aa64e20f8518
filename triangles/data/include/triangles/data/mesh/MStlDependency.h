#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

class MStlBase;
class MMTransform;

// Data of another library attached to a mesh in a per-type slot of the mesh's dependency table. The
// table owns the object and deletes it with the mesh.
class IStlDependency
{
public:
    // `mesh` may be null for subclasses that keep the mesh themselves.
    explicit IStlDependency(MStlBase* mesh) : _mesh(mesh) {}
    virtual ~IStlDependency() = default;
    IStlDependency(IStlDependency const&) = delete;
    IStlDependency& operator=(IStlDependency const&) = delete;

    // Widens the extremes (x min, x max, y min, y max, z min, z max; internal units) by the geometry the
    // object contributes, under `transform` when it is not null. The base contributes nothing.
    virtual void UpdateBoundingBox(long& xMin, long& xMax, long& yMin, long& yMax, long& zMin, long& zMax,
                                   MMTransform const* transform) const;

    MStlBase* GetStl() const { return _mesh; }

protected:
    MStlBase* _mesh;
};

// The dependency slots of one mesh. Slot numbers belong to types and are handed out once per process
// (GetDepTypeIndex); a slot that is never asked for with create set costs nothing.
class MStlBaseDependencies
{
public:
    explicit MStlBaseDependencies(MStlBase* mesh) : _mesh(mesh) {}
    // Deletes every object of the table in slot order.
    ~MStlBaseDependencies();
    MStlBaseDependencies(MStlBaseDependencies const&) = delete;
    MStlBaseDependencies& operator=(MStlBaseDependencies const&) = delete;

    // The next free slot number of the process (thread-safe; never reused).
    static std::uint64_t GetNewDependencyIndex();

    // The object of slot `slot` as a T (null when the slot holds another type); when the slot is empty and
    // `create` is set, a new T(mesh) is stored there and returned, else null.
    template <class T> T* GetStlDependency(unsigned long slot, bool create)
    {
        if (slot < _slots.size() && _slots[slot] != nullptr)
            return dynamic_cast<T*>(_slots[slot]);
        if (!create)
            return nullptr;
        return CreateStlDependency<T>(slot, nullptr);
    }
    // Stores a new T(mesh) in the slot, growing the table as needed; an existing occupant is replaced
    // and deleted. `extra` is unused and kept for callers that pass construction data through the table.
    template <class T> T* CreateStlDependency(unsigned long slot, void* extra)
    {
        (void)extra;
        T* object = new T(_mesh);
        _Store(slot, object);
        return object;
    }
    // Deletes the object of the slot (when any) and empties the slot.
    void DeleteStlDependency(unsigned long slot);
    // Number of slots the table has grown to.
    std::size_t GetNumSlots() const { return _slots.size(); }

    // Calls UpdateBoundingBox of every object in slot order with the same arguments.
    void UpdateBoundingBox(long& xMin, long& xMax, long& yMin, long& yMax, long& zMin, long& zMax,
                           MMTransform const* transform) const;

    MStlBase* GetStl() const { return _mesh; }

private:
    void _Store(unsigned long slot, IStlDependency* object);

    MStlBase* _mesh;
    std::vector<IStlDependency*> _slots;
};

// The process-wide slot number of type T: drawn once, on the first call, from the counter (any mesh
// serves, the counter is shared). The same in every library because the function is an inline
// template with vague linkage exported from the shared libraries.
template <class T> unsigned long GetDepTypeIndex(MStlBase const* mesh)
{
    (void)mesh;
    static unsigned long const index =
        static_cast<unsigned long>(MStlBaseDependencies::GetNewDependencyIndex());
    return index;
}
