#pragma once

#include "slices/slicedata/M2DSliceTempFile.h"
#include "slices/slicedata/M2DSliceTransformation.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <exception>

class M2DSlice;
class I2DSliceStackCachingStrategy;

// One layer of a slice with its place in the disk cache: whether the layer in memory is current (data
// valid) and whether a record in a temporary file is (disk state valid). The stack's caching moves it
// out (ValidateDiskState) and back (ValidateData). Not synchronised.
template <class L> class M2DSliceComponent
{
public:
    using Layer = L;

    explicit M2DSliceComponent(M2DSlice* owner) : m_owner(owner) {}
    virtual ~M2DSliceComponent() = default;
    M2DSliceComponent(M2DSliceComponent const&) = delete;
    M2DSliceComponent& operator=(M2DSliceComponent const&) = delete;

    // Deletes the data, forgets the disk copy: data valid, disk state not valid, no file.
    void Clear()
    {
        _ClearData();
        m_dataValid = true;
        m_diskValid = false;
        m_file.reset();
        m_position = -1;
    }
    bool IsDataEmpty() const { return _IsDataEmpty(); }
    bool IsDataValid() const { return m_dataValid; }
    bool IsDiskStateValid() const { return m_diskValid; }

    // Loads the layer back from its record when only the record is current; true when it loaded.
    // Throws std::runtime_error when the record cannot be read completely (the layer stays not valid
    // and empty, never partial).
    bool ValidateData()
    {
        if (m_dataValid || !m_diskValid)
            return false;
        m_file->InitForReading(m_position);
        try
        {
            _ReadDataFromDisk();
        }
        catch (...)
        {
            _ClearData();
            throw;
        }
        m_dataValid = true;
        return true;
    }
    // Replaces the layer's content by `layer`'s (taken over when move); data valid, disk copy not valid.
    void ValidateData(L& layer, bool move)
    {
        _OnSetData(layer, move);
        m_dataValid = true;
        m_diskValid = false;
    }
    // Drops the layer from memory (a valid disk copy stays the only copy).
    void InvalidateData()
    {
        _ClearData();
        m_dataValid = false;
    }
    // Moves the layer out of memory into `file` (unless the last record still holds it). False and
    // nothing changed when the layer is empty, when a coordinate does not fit the 32-bit record, or when
    // the file cannot be written (then the layer stays in memory and the failure is logged).
    bool ValidateDiskState(boost::shared_ptr<M2DSliceTempFile>& file);
    void InvalidateDiskState() { m_diskValid = false; }
    // Applies a transformation to the layer (in memory and/or as pending on the record).
    void Transform(M2DSliceUtilities::iTransformation const& t) { _OnTransform(t); }
    void SetCachingStrategy(I2DSliceStackCachingStrategy* strategy) { m_strategy = strategy; }
    I2DSliceStackCachingStrategy* GetCachingStrategy() const { return m_strategy; }

    // The layer (as it is in memory; callers go through the slice's access hooks first).
    L& GetData() { return m_data; }
    L const& GetData() const { return m_data; }
    M2DSlice* GetOwner() const { return m_owner; }
    boost::shared_ptr<M2DSliceTempFile> const& GetTempFile() const { return m_file; }
    long long GetRecordPosition() const { return m_position; }
    std::uint64_t GetNumOpenUpdates() const { return m_openUpdates; }
    void _AddUpdate() { ++m_openUpdates; }
    void _RemoveUpdate() { --m_openUpdates; }

protected:
    virtual bool _IsDataEmpty() const = 0;
    virtual void _ClearData() = 0;
    virtual bool _DoubleCheckDiskValidity() const = 0;
    virtual void _ReadDataFromDisk() = 0;
    // Writes the record at the file's end (m_file, m_position). False, with nothing written, when a
    // coordinate does not fit the 32-bit record; throws on any failure of the file.
    virtual bool _WriteDataToDisk() = 0;
    virtual void _OnSetData(L& layer, bool move) = 0;
    virtual void _OnTransform(M2DSliceUtilities::iTransformation const& t) = 0;
    // Reports a failed write (logged by the library).
    static void _LogWriteFailure(char const* what);

    M2DSlice* m_owner;
    bool m_dataValid = true;
    bool m_diskValid = false;
    L m_data;
    boost::shared_ptr<M2DSliceTempFile> m_file;
    long long m_position = -1;
    std::uint64_t m_openUpdates = 0;
    I2DSliceStackCachingStrategy* m_strategy = nullptr;
};

void M2DSliceLogDiskCacheFailure(char const* what);

template <class L> void M2DSliceComponent<L>::_LogWriteFailure(char const* what) { M2DSliceLogDiskCacheFailure(what); }

template <class L> bool M2DSliceComponent<L>::ValidateDiskState(boost::shared_ptr<M2DSliceTempFile>& file)
{
    if (_IsDataEmpty())
        return false;
    if (!m_diskValid)
    {
        if (!_DoubleCheckDiskValidity())
        {
            if (!file)
                return false;
            try
            {
                boost::shared_ptr<M2DSliceTempFile> previous = file;
                long long const previousPosition = m_position;
                previous.swap(m_file);
                m_position = file->InitForWriting();
                if (!_WriteDataToDisk())
                {
                    m_file.swap(previous); // a coordinate does not fit: nothing was written
                    m_position = previousPosition;
                    return false;
                }
            }
            catch (std::exception const& e)
            {
                m_file.reset(); // the abandoned record is no longer a copy of anything
                m_position = -1;
                _LogWriteFailure(e.what());
                return false;
            }
        }
        m_diskValid = true;
    }
    _ClearData();
    m_dataValid = false;
    return true;
}

// Counts itself on a component while it lives and gives its layer. Copies count too; assignment moves
// the count from the old component to the new one.
template <class C> class M2DSliceComponentUpdate
{
public:
    using Layer = typename C::Layer;

    explicit M2DSliceComponentUpdate(C* component) : m_component(component)
    {
        if (m_component != nullptr)
            m_component->_AddUpdate();
    }
    M2DSliceComponentUpdate(M2DSliceComponentUpdate const& other) : M2DSliceComponentUpdate(other.m_component) {}
    M2DSliceComponentUpdate& operator=(M2DSliceComponentUpdate const& other)
    {
        if (m_component != other.m_component)
        {
            if (m_component != nullptr)
                m_component->_RemoveUpdate();
            m_component = other.m_component;
            if (m_component != nullptr)
                m_component->_AddUpdate();
        }
        return *this;
    }
    ~M2DSliceComponentUpdate()
    {
        if (m_component != nullptr)
            m_component->_RemoveUpdate();
    }

    operator Layer*() { return &m_component->GetData(); }
    operator Layer const*() const { return &m_component->GetData(); }
    Layer* operator->() { return &m_component->GetData(); }
    Layer const* operator->() const { return &m_component->GetData(); }
    Layer& operator*() { return m_component->GetData(); }
    Layer const& operator*() const { return m_component->GetData(); }

protected:
    C* m_component;
};
