#pragma once

#include <mutex>

/// A resource together with the held lock of the mutex that guards it. The
/// lock is released when this object is destroyed.
template <class T> class LockedResource
{
public:
    /// Locks `mutex` (blocking) and keeps `resource` (may be null).
    LockedResource(T* resource, std::mutex& mutex) : _resource(resource), _lock(mutex) {}
    /// Takes a lock that the caller already holds.
    LockedResource(T* resource, std::unique_lock<std::mutex> lock) : _resource(resource), _lock(std::move(lock)) {}
    LockedResource(LockedResource&&) noexcept = default;
    LockedResource& operator=(LockedResource&&) noexcept = default;
    LockedResource(LockedResource const&) = delete;
    LockedResource& operator=(LockedResource const&) = delete;

    /// The resource; null when there is none.
    T* Get() const { return _resource; }
    T* operator->() const { return _resource; }
    T& operator*() const { return *_resource; }
    /// True while the lock is held.
    bool OwnsLock() const { return _lock.owns_lock(); }

private:
    T* _resource;
    std::unique_lock<std::mutex> _lock;
};
