/*
 * Owns the objects that depend on a mesh, each in a numbered slot, and passes bounding box updates
 * on to them. Slot numbers come from one counter shared by all meshes.
 */
#include "triangles/data/mesh/MStlDependency.h"

namespace
{
std::recursive_mutex& DependencyIndexMutex()
{
    // Built on first use, so indices can be drawn even while other globals are being initialised.
    static std::recursive_mutex mutex;
    return mutex;
}
std::uint64_t g_nextDependencyIndex = 0; // guarded by DependencyIndexMutex()
} // namespace

// By default a dependency leaves the box as it is.
void IStlDependency::UpdateBoundingBox(long&, long&, long&, long&, long&, long&, MMTransform const*) const {}

MStlBaseDependencies::~MStlBaseDependencies()
{
    for (IStlDependency*& object : _slots)
    {
        delete object;
        object = nullptr;
    }
}

std::uint64_t MStlBaseDependencies::GetNewDependencyIndex()
{
    std::lock_guard<std::recursive_mutex> guard(DependencyIndexMutex());
    return g_nextDependencyIndex++;
}

void MStlBaseDependencies::_Store(unsigned long slot, IStlDependency* object)
{
    // The object belongs to this class from the call on, so it is deleted if the table cannot
    // grow.
    try
    {
        if (_slots.size() <= slot)
            _slots.resize(slot + 1, nullptr);
    }
    catch (...)
    {
        delete object;
        throw;
    }
    delete _slots[slot];
    _slots[slot] = object;
}

void MStlBaseDependencies::DeleteStlDependency(unsigned long slot)
{
    if (slot < _slots.size() && _slots[slot] != nullptr)
    {
        IStlDependency* object = _slots[slot];
        // Emptied before the delete, so a destructor that comes back here finds no object to
        // delete twice.
        _slots[slot] = nullptr;
        delete object;
    }
}

void MStlBaseDependencies::UpdateBoundingBox(long& xMin, long& xMax, long& yMin, long& yMax, long& zMin,
                                             long& zMax, MMTransform const* transform) const
{
    for (IStlDependency const* object : _slots)
        if (object != nullptr)
            object->UpdateBoundingBox(xMin, xMax, yMin, yMax, zMin, zMax, transform);
}
