#pragma once

#include <mutex>

#include <atomic>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

// The identifier under which an object of type T is registered.
template <class T> struct MRegisteredID
{
    std::uint64_t m_value = 0;
    friend bool operator<(MRegisteredID const& a, MRegisteredID const& b) { return a.m_value < b.m_value; }
    friend bool operator==(MRegisteredID const& a, MRegisteredID const& b) { return a.m_value == b.m_value; }
};

// One registry record: the object (null once the object is gone), its identifier and the number of
// handles that refer to it.
template <class T> struct MRegisteredRecord
{
    T* m_object = nullptr;
    MRegisteredID<T> m_id;
    std::size_t m_handles = 0;
};

// The process-wide registry of objects of type T, under a recursive mutex. Objects that others follow
// through weak handles get a record here; the record outlives its object while handles refer to it.
template <class ID, class T> class MMapRegisteredObjects
{
public:
    using Record = MRegisteredRecord<T>;

    // The registry of this type, created on first use.
    static MMapRegisteredObjects& GetObjectMap()
    {
        static MMapRegisteredObjects registry;
        return registry;
    }

    // The registry's lock; handles hold it while they read their record.
    std::recursive_mutex& GetMutex() { return _lock; }

    // Gives the object a record (with a new identifier) when it has none; returns the record.
    Record* RegisterObject(T* object)
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        auto found = _byObject.find(object);
        if (found != _byObject.end())
            return found->second;
        auto* record = new Record;
        record->m_object = object;
        record->m_id.m_value = ++_lastId;
        _byObject.emplace(object, record);
        _byId.emplace(record->m_id, record);
        _count = _byObject.size();
        return record;
    }

    // The object's record, or null.
    Record* GetMapObject(T const* object)
    {
        if (_count == 0)
            return nullptr;
        std::lock_guard<std::recursive_mutex> guard(_lock);
        auto found = _byObject.find(const_cast<T*>(object));
        return found == _byObject.end() ? nullptr : found->second;
    }

    // The object leaves the registry: its record's object becomes null and the record is erased when no
    // handle refers to it any more. Nothing happens for an object without a record.
    void UnregisterObject(T const* object)
    {
        if (_count == 0)
            return;
        std::lock_guard<std::recursive_mutex> guard(_lock);
        auto found = _byObject.find(const_cast<T*>(object));
        if (found == _byObject.end())
            return;
        Record* record = found->second;
        _byObject.erase(found);
        _count = _byObject.size();
        record->m_object = nullptr;
        if (record->m_handles == 0)
            _Erase(record);
    }

    // Counts a handle in `next` and lets go of `previous` (either may be null); a record whose object is
    // gone is erased with its last handle.
    void _MoveHandle(Record* previous, Record* next)
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (next != nullptr)
            ++next->m_handles;
        if (previous != nullptr && --previous->m_handles == 0 && previous->m_object == nullptr)
            _Erase(previous);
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

private:
    MMapRegisteredObjects() = default;
    void _Erase(Record* record)
    {
        _byId.erase(record->m_id);
        delete record;
    }

    std::recursive_mutex _lock;
    std::unordered_map<T*, Record*> _byObject;
    std::map<MRegisteredID<T>, Record*> _byId;
    std::uint64_t _lastId = 0;
    // Records of live objects; lets the per-element unregistration skip the lock when nothing is registered.
    std::atomic<std::size_t> _count{0};
};

// A weak handle to a registered object: it follows the object's record and sees null once the object is
// destroyed.
template <class ID, class T> class MRegisteredHandle
{
public:
    MRegisteredHandle() = default;
    MRegisteredHandle(MRegisteredHandle const&) = delete;
    MRegisteredHandle& operator=(MRegisteredHandle const&) = delete;
    ~MRegisteredHandle() { _SetMapObject(nullptr); }

    // Points the handle at `record` (or at nothing), counting it there.
    void _SetMapObject(MRegisteredRecord<T>* record)
    {
        if (record == _record)
            return;
        MMapRegisteredObjects<ID, T>::GetObjectMap()._MoveHandle(_record, record);
        _record = record;
    }
    // The record, or null.
    MRegisteredRecord<T>* _GetMapObject() const { return _record; }
    // The object, or null when the handle is empty or the object is gone.
    T* GetObject() const
    {
        if (_record == nullptr)
            return nullptr;
        std::lock_guard<std::recursive_mutex> guard(MMapRegisteredObjects<ID, T>::GetObjectMap().GetMutex());
        return _record->m_object;
    }

private:
    MRegisteredRecord<T>* _record = nullptr;
};
