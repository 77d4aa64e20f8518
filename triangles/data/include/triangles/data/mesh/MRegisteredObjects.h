#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

// The identifier under which an object of type T is registered; 0 means no object.
template <class T> struct MRegisteredID
{
    MRegisteredID() = default;
    explicit MRegisteredID(std::uint64_t value) : m_value(value) {}
    virtual ~MRegisteredID() = default;
    MRegisteredID(MRegisteredID const&) = default;
    MRegisteredID& operator=(MRegisteredID const&) = default;

    std::uint64_t m_value = 0;
    friend bool operator<(MRegisteredID const& a, MRegisteredID const& b) { return a.m_value < b.m_value; }
    friend bool operator==(MRegisteredID const& a, MRegisteredID const& b) { return a.m_value == b.m_value; }
};

template <class ID, class T> class MRegisteredHandle;

// Whether the registry of T releases a record as soon as its last handle goes. Every registry does except
// that of textures, which keeps the record of a living texture (and of a destroyed one that handles still
// refer to) until the registry itself goes.
template <class T> struct MRegisteredReleaseOnLastHandle
{
    static constexpr bool value = true;
};
class MStlTexture;
template <> struct MRegisteredReleaseOnLastHandle<MStlTexture>
{
    static constexpr bool value = false;
};

// One registry record: the object (null once the object is gone), its identifier and the handles that
// refer to it.
template <class T> struct MRegisteredRecord
{
    using Handle = MRegisteredHandle<MRegisteredID<T>, T>;
    T* m_object = nullptr;
    MRegisteredID<T> m_id;
    std::set<Handle*> m_handles;
};

// The process-wide registry of objects of type T, under a recursive mutex. Objects get a record with an
// increasing identifier when first registered; weak handles follow the record, which outlives its object
// while handles refer to it. With the release flag set (the default) a record also goes when its last
// handle goes, and its living object becomes unregistered again.
template <class ID, class T> class MMapRegisteredObjects
{
public:
    using Record = MRegisteredRecord<T>;
    using Handle = MRegisteredHandle<ID, T>;

    // The registry of this type, created on first use and alive until the library is unloaded.
    static MMapRegisteredObjects& GetObjectMap()
    {
        static MMapRegisteredObjects registry;
        return registry;
    }

    // Detaches every handle (they refer to nothing afterwards) and deletes every record.
    ~MMapRegisteredObjects()
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        for (auto& entry : _byId)
        {
            for (Handle* handle : entry.second->m_handles)
                handle->_Detach();
            delete entry.second;
        }
        _byId.clear();
        _byObject.clear();
        _count = 0;
    }

    // The registry's lock.
    std::recursive_mutex& GetMutex() { return _lock; }

    // Release flag (see the class comment); the texture registry keeps records of living objects.
    void SetReleaseFlag(bool release) { _release = release; }
    bool GetReleaseFlag() const { return _release; }

    // Gives the object a record with the next free identifier when it has none; returns its record.
    Record* RegisterObject(T* object)
    {
        if (object == nullptr)
            return nullptr;
        std::lock_guard<std::recursive_mutex> guard(_lock);
        auto found = _byObject.find(object);
        if (found != _byObject.end())
            return found->second;
        while (_byId.count(MRegisteredID<T>(_next)) != 0)
            ++_next;
        Record* record = _Insert(MRegisteredID<T>(_next), object);
        _byObject.emplace(object, record);
        _count = _byObject.size();
        ++_next;
        return record;
    }

    // Gives the object exactly `id` (restoring saved identifiers): a living holder of `id` exchanges
    // identifiers with the object; a removed holder's record (with its handles) is taken over. True always.
    bool RegisterObjectWithID(T* object, MRegisteredID<T> const& id)
    {
        Record* own = RegisterObject(object);
        std::lock_guard<std::recursive_mutex> guard(_lock);
        auto holder = _byId.find(id);
        if (holder != _byId.end() && holder->second == own)
            return true;
        _byId.erase(own->m_id);
        if (holder == _byId.end())
        {
            own->m_id = id;
            _byId.emplace(id, own);
            return true;
        }
        Record* other = holder->second;
        _byId.erase(holder);
        if (other->m_object != nullptr)
        {
            std::swap(other->m_id, own->m_id);
            _byId.emplace(other->m_id, other);
            _byId.emplace(own->m_id, own);
            return true;
        }
        other->m_object = object;
        _byObject[object] = other;
        _byId.emplace(other->m_id, other);
        for (Handle* handle : std::vector<Handle*>(own->m_handles.begin(), own->m_handles.end()))
        {
            handle->_record = other;
            other->m_handles.insert(handle);
        }
        own->m_handles.clear();
        delete own;
        return true;
    }

    // The object's record, or null (no lock while nothing is registered).
    Record* GetMapObject(T const* object)
    {
        if (_count == 0 || object == nullptr)
            return nullptr;
        std::lock_guard<std::recursive_mutex> guard(_lock);
        auto found = _byObject.find(const_cast<T*>(object));
        return found == _byObject.end() ? nullptr : found->second;
    }

    // The object leaves the registry (its destructor calls this): its record's object becomes null and the
    // record is erased when no handle refers to it. Nothing for an unregistered object.
    void UnregisterObject(T const* object)
    {
        if (_count == 0 || object == nullptr)
            return;
        std::lock_guard<std::recursive_mutex> guard(_lock);
        auto found = _byObject.find(const_cast<T*>(object));
        if (found == _byObject.end())
            return;
        Record* record = found->second;
        _byObject.erase(found);
        _count = _byObject.size();
        record->m_object = nullptr;
        if (record->m_handles.empty())
            _Erase(record);
    }

    // The last handle left `record`: with the release flag the object (if any) is unregistered and the
    // record erased; without it nothing happens (the record goes with its object or with the registry).
    void OnNoHandlesLeft(Record* record)
    {
        if (!_release)
            return;
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (record->m_object != nullptr)
        {
            _byObject.erase(record->m_object);
            _count = _byObject.size();
            record->m_object = nullptr;
        }
        _Erase(record);
    }

    // Objects that moved in memory keep their records: each pair (old address, new address) rebinds the
    // record of the old address to the new one. Pairs whose old address has no record are skipped.
    void _Rebind(std::vector<std::pair<T*, T*>> const& moves)
    {
        if (_count == 0)
            return;
        std::lock_guard<std::recursive_mutex> guard(_lock);
        std::vector<std::pair<T*, Record*>> rebound;
        for (auto const& move : moves)
        {
            auto found = _byObject.find(move.first);
            if (found == _byObject.end())
                continue;
            rebound.emplace_back(move.second, found->second);
            _byObject.erase(found);
        }
        for (auto const& entry : rebound)
        {
            entry.second->m_object = entry.first;
            _byObject[entry.first] = entry.second;
        }
        _count = _byObject.size();
    }

    // Number of records (diagnostics).
    std::size_t GetNumRecords()
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        return _byId.size();
    }

    // Every registered object with its record, ordered by address (a snapshot; the mesh file writer
    // collects the registered points of the mesh it saves this way).
    std::map<T*, Record*> GetRegisteredObjects()
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        return std::map<T*, Record*>(_byObject.begin(), _byObject.end());
    }

    // The record of an identifier, or null.
    Record* FindRecord(MRegisteredID<T> const& id)
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        auto found = _byId.find(id);
        return found == _byId.end() ? nullptr : found->second;
    }

private:
    MMapRegisteredObjects() = default;
    // A new record; an identifier already held leaves the new record out of the set.
    Record* _Insert(MRegisteredID<T> const& id, T* object)
    {
        auto* record = new Record;
        record->m_object = object;
        record->m_id = id;
        _byId.emplace(id, record);
        return record;
    }
    void _Erase(Record* record)
    {
        auto found = _byId.find(record->m_id);
        if (found != _byId.end() && found->second == record)
            _byId.erase(found);
        delete record;
    }

    std::recursive_mutex _lock;
    std::unordered_map<T*, Record*> _byObject;
    std::map<MRegisteredID<T>, Record*> _byId;
    std::uint64_t _next = 1;
    bool _release = MRegisteredReleaseOnLastHandle<T>::value;
    // Records of live objects; lets the per-element unregistration skip the lock when nothing is registered.
    std::atomic<std::size_t> _count{0};
};

// A weak handle to a registered object: it follows the object's record, reports the object as removed
// once it is destroyed, and never dangles. Copies refer to the same record.
template <class ID, class T> class MRegisteredHandle
{
public:
    using Registry = MMapRegisteredObjects<ID, T>;

    MRegisteredHandle() = default;
    // Registers a non-null object (when not yet) and refers to its record.
    MRegisteredHandle(T* object) { *this = object; }
    MRegisteredHandle(MRegisteredHandle const& other) { _SetMapObject(other._record); }
    MRegisteredHandle& operator=(MRegisteredHandle const& other)
    {
        _SetMapObject(other._record);
        return *this;
    }
    MRegisteredHandle& operator=(T* object)
    {
        _SetMapObject(object != nullptr ? Registry::GetObjectMap().RegisterObject(object) : nullptr);
        return *this;
    }
    ~MRegisteredHandle() { _SetMapObject(nullptr); }

    // Refers to `record` (or nothing); leaving the old record may release it.
    void _SetMapObject(MRegisteredRecord<T>* record)
    {
        if (record == _record)
            return;
        MRegisteredRecord<T>* old = _record;
        _record = record;
        if (record != nullptr)
            record->m_handles.insert(this);
        if (old != nullptr)
        {
            old->m_handles.erase(this);
            if (old->m_handles.empty())
                Registry::GetObjectMap().OnNoHandlesLeft(old);
        }
    }
    void SetMapObject(MRegisteredRecord<T>* record) { _SetMapObject(record); }
    MRegisteredRecord<T>* _GetMapObject() const { return _record; }

    // The object, or null when the handle refers to nothing or the object is gone.
    T* GetObject() const { return _record == nullptr ? nullptr : _record->m_object; }
    T* GetRegisteredObject() const { return GetObject(); }
    operator T*() const { return GetObject(); }
    T* operator->() const { return GetObject(); }
    // Refers to a living object / to a record whose object is gone.
    bool IsValid() const { return _record != nullptr && _record->m_object != nullptr; }
    bool IsRemoved() const { return _record != nullptr && _record->m_object == nullptr; }
    // The record's identifier (kept after removal); 0 without a record.
    MRegisteredID<T> GetID() const { return _record == nullptr ? MRegisteredID<T>() : _record->m_id; }

    friend bool operator==(MRegisteredHandle const& a, MRegisteredHandle const& b)
    {
        return a._record == b._record;
    }
    friend bool operator!=(MRegisteredHandle const& a, MRegisteredHandle const& b)
    {
        return a._record != b._record;
    }

private:
    friend class MMapRegisteredObjects<ID, T>;
    void _Detach() { _record = nullptr; }
    MRegisteredRecord<T>* _record = nullptr;
};

// Base of registered class types: their destructor unregisters them (`_UnregisterObject`).
template <class ID, class T> class MRegisteredObject
{
public:
    virtual ~MRegisteredObject() = default;

protected:
    // Leaves the type's registry; handles that still refer to the object report it as removed.
    void _UnregisterObject(T const* self)
    {
        MMapRegisteredObjects<ID, T>::GetObjectMap().UnregisterObject(self);
    }
};

// The registry of T (the argument only selects the type).
template <class T> MMapRegisteredObjects<MRegisteredID<T>, T>& GetObjectMap(T const*)
{
    return MMapRegisteredObjects<MRegisteredID<T>, T>::GetObjectMap();
}

// The object's record, or null when it is not registered.
template <class T> MRegisteredRecord<T>* GetMapObject(T const* object)
{
    return MMapRegisteredObjects<MRegisteredID<T>, T>::GetObjectMap().GetMapObject(object);
}
