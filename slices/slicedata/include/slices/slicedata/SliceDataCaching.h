#pragma once

#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceZArea.h"

#include "am/common/properties/PersistentProperties.h"
#include "fileio/sax/ISAXPersist.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

namespace MStlRevisionSystem
{
class MIDCard;
}
namespace TrevAM
{
class FileContent;
}

// Slice stacks of earlier slicing runs, kept by mesh revision, slicing, layer thickness and orientation,
// served at the part's current position and saved with a project. Registry lookups take a lock; the
// cached stacks themselves belong to one thread at a time.
namespace SliceDataCaching
{
extern std::string const PropertyNameCacheType;      // "TypeSliceDataCache"
extern std::string const CacheTypeSlicingStlBase;    // "StandardSlicerStlBase"
extern std::string const CacheTypeSlicingUniquePart; // "StandardSlicerUniquePart"
} // namespace SliceDataCaching

class CachedSliceStackKeyInfo
{
public:
    struct ID
    {
        std::string global;
        std::string revision;
        // Both ids equal after lower-casing.
        bool operator==(ID const& other) const;
    };

    CachedSliceStackKeyInfo();
    virtual ~CachedSliceStackKeyInfo() = default;
    CachedSliceStackKeyInfo(CachedSliceStackKeyInfo const&) = default;
    CachedSliceStackKeyInfo& operator=(CachedSliceStackKeyInfo const&) = default;

    void Init(std::string const& cacheType, MStlRevisionSystem::MIDCard const& card, MMTransformMatrix const* transform,
              M2DSliceZAreaTypeInfo const& zInfo);

    ID m_id;
    MMTransformMatrix m_transform;
    M2DSliceZAreaTypeInfo m_zInfo;
    PersistentProperties m_properties;
};

// True when all 16 elements differ by at most 1e-6.
bool EqualPositions(MMTransformMatrix const& a, MMTransformMatrix const& b);

class CachedSliceStack
{
public:
    class Data
    {
    public:
        struct LoadedData
        {
            boost::shared_ptr<M2DSliceStack> stack;
        };
        Data();
        ~Data();
        // Loads the stack from the file when not loaded. A file that cannot be read leaves the entry
        // unloaded (false), so that requests miss; with dropFiles the unreadable file is discarded and the
        // entry starts over with an empty stack.
        bool ValidateLoadedData(bool dropFiles);
        // Makes the entry's file when missing, written with the stack when `write`; false when writing
        // failed (the entry then has no file).
        bool ValidateTempFile(bool write) const;
        bool IsLoaded() const { return m_loaded != nullptr; }
        M2DSliceStack* GetLoadedStack() const { return m_loaded ? m_loaded->stack.get() : nullptr; }
        boost::shared_ptr<M2DSliceStack> GetLoadedStackShared() const
        {
            return m_loaded ? m_loaded->stack : boost::shared_ptr<M2DSliceStack>();
        }
        // The last read of the file failed (requests miss until the entry is refilled).
        bool HasFailed() const { return m_failed; }
        TrevAM::FileContent* GetFileContent() const { return m_file.get(); }
        void _SetStack(boost::shared_ptr<M2DSliceStack> stack);
        void _DropFile();
        // For the stack-mode reader: the stack to read into (made when missing).
        M2DSliceStack& _PrepareLoadedStack();

    private:
        std::unique_ptr<LoadedData> m_loaded;
        mutable std::unique_ptr<TrevAM::FileContent> m_file;
        bool m_failed = false;
    };

    explicit CachedSliceStack(CachedSliceStackKeyInfo const& key);
    CachedSliceStackKeyInfo const& GetKeyInfo() const { return m_key; }
    CachedSliceStackKeyInfo& _GetKeyInfo() { return m_key; }
    PersistentProperties& GetProperties() { return m_properties; }
    PersistentProperties const& GetProperties() const { return m_properties; }
    std::vector<boost::shared_ptr<Data>>& _GetData() { return m_data; }
    std::vector<boost::shared_ptr<Data>> const& _GetData() const { return m_data; }

    // Throws std::runtime_error "No slice stack inside SliceDataCaching::CachedSliceStack" without data;
    // null when the first entry could not be loaded.
    M2DSliceStack* GetStack() const;
    std::vector<boost::shared_ptr<M2DSliceStack>> GetStacks() const;
    bool ValidateLoadedData(bool dropFiles);
    // The cached slice at the request's position, moved there; false on a miss (out unchanged).
    bool GetSlice(M2DSlice& out, M2DSliceZArea const& area, MMTransformMatrix const* transform) const;
    bool SetSlice(M2DSlice const& slice, M2DSliceZArea const& area, MMTransformMatrix const* transform);
    bool SetSliceStack(std::vector<boost::shared_ptr<M2DSliceStack>> const& stacks, M2DSliceZAreaTypeInfo const& zInfo,
                       MMTransformMatrix const* transform);
    void AddUsedPosition(MMTransformMatrix const& m);
    void GetUsedPositions(std::vector<MMTransformMatrix const*>& out) const;
    void GetAdditionalTransformation(MMTransformMatrix const* transform, MMTransformMatrix& out) const;

private:
    void _Offset(MMTransformMatrix const* transform, long& dx, long& dy, long& dz) const;
    Data& _First() const;

    CachedSliceStackKeyInfo m_key;
    std::vector<boost::shared_ptr<Data>> m_data;
    PersistentProperties m_properties;
};

class ICachedSliceStackSelector
{
public:
    virtual ~ICachedSliceStackSelector() = default;
    bool IsSuitedCachedStack(CachedSliceStack* stack) const { return _OnIsSuitedCachedStack(stack); }
    virtual bool _OnIsSuitedCachedStack(CachedSliceStack* stack) const = 0;
};

// Same cache type (when the key names one), same mesh revision, same whole z-area type (thickness, Type
// and TypeEffective: other placements cut at other heights) and the same transformation up to translation.
class CachedSliceStackSelectorDefault : public ICachedSliceStackSelector
{
public:
    explicit CachedSliceStackSelectorDefault(CachedSliceStackKeyInfo const& key) : m_key(&key) {}
    bool HasSuitedType(CachedSliceStack* stack) const;
    bool HasSuitedID(CachedSliceStack* stack) const;
    bool HasSuitedZInfo(CachedSliceStack* stack) const;
    bool HasSuitedTransformation(CachedSliceStack* stack) const;
    bool _OnIsSuitedCachedStack(CachedSliceStack* stack) const override;

private:
    CachedSliceStackKeyInfo const* m_key;
};

class DatabaseCachedSliceStacks
{
public:
    explicit DatabaseCachedSliceStacks(bool isTarget);
    virtual ~DatabaseCachedSliceStacks();
    DatabaseCachedSliceStacks(DatabaseCachedSliceStacks const&) = delete;
    DatabaseCachedSliceStacks& operator=(DatabaseCachedSliceStacks const&) = delete;

    bool IsSuitedTargetFor(CachedSliceStackKeyInfo const& key) const { return _OnIsSuitedTargetFor(key); }
    void Clear();
    std::size_t GetSize() const { return m_stacks.size(); }
    void SetIsTarget(bool isTarget) { m_isTarget = isTarget; }
    CachedSliceStack* GetSuitedCachedStack(ICachedSliceStackSelector const& selector) const;
    CachedSliceStack* AddCachedSliceStack(CachedSliceStackKeyInfo const& key);
    std::vector<CachedSliceStack*> GetAllCachedStacks() const;
    PersistentProperties& GetProperties() { return m_properties; }

protected:
    virtual bool _OnIsSuitedTargetFor(CachedSliceStackKeyInfo const&) const { return m_isTarget; }

private:
    bool m_isTarget;
    std::vector<std::unique_ptr<CachedSliceStack>> m_stacks;
    PersistentProperties m_properties;
};

namespace SliceDataCaching
{
DatabaseCachedSliceStacks* FindSuitedTargetDatabase(CachedSliceStackKeyInfo const& key);
void FindSuitedTargetDatabases(CachedSliceStackKeyInfo const& key, std::vector<DatabaseCachedSliceStacks*>& out);
CachedSliceStack* FindSuitedCachedStack(ICachedSliceStackSelector const& selector);
} // namespace SliceDataCaching

// ---- stored forms ----

class CachedSliceStackKeyInfoSaxWrite : public ISAXPersistHelper
{
public:
    explicit CachedSliceStackKeyInfoSaxWrite(CachedSliceStackKeyInfo const* key) : m_key(key) {}
    bool Write(MSAXWriter& writer) const override;

private:
    CachedSliceStackKeyInfo const* m_key;
};
class CachedSliceStackKeyInfoSaxRead : public ISAXPersistHelper
{
public:
    explicit CachedSliceStackKeyInfoSaxRead(CachedSliceStackKeyInfo* key) : m_key(key) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    CachedSliceStackKeyInfo* m_key;
};
class CachedSliceStackDataSaxWrite : public ISAXPersistHelper
{
public:
    // fileContentMode: the entry's file embedded ("FileContent"); otherwise the stack itself ("Stack").
    CachedSliceStackDataSaxWrite(CachedSliceStack::Data const* data, bool fileContentMode)
        : m_data(data), m_fileMode(fileContentMode)
    {
    }
    bool Write(MSAXWriter& writer) const override;

private:
    CachedSliceStack::Data const* m_data;
    bool m_fileMode;
};
class CachedSliceStackDataSaxRead : public ISAXPersistHelper
{
public:
    explicit CachedSliceStackDataSaxRead(CachedSliceStack::Data* data) : m_data(data) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    CachedSliceStack::Data* m_data;
};
class CachedSliceStackSaxWrite : public ISAXPersistHelper
{
public:
    explicit CachedSliceStackSaxWrite(CachedSliceStack const* stack) : m_stack(stack) {}
    bool Write(MSAXWriter& writer) const override;

private:
    CachedSliceStack const* m_stack;
};
class CachedSliceStackSaxRead : public ISAXPersistHelper
{
public:
    explicit CachedSliceStackSaxRead(CachedSliceStack* stack) : m_stack(stack) {}
    void SetDefaults() override { m_stack->_GetData().clear(); }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    CachedSliceStack* m_stack;
};
class DatabaseCachedSliceStacksSaxWrite : public ISAXPersistHelper
{
public:
    explicit DatabaseCachedSliceStacksSaxWrite(DatabaseCachedSliceStacks* db) : m_db(db) {}
    // False when a cached stack could not be stored.
    bool Write(MSAXWriter& writer) const override;

private:
    DatabaseCachedSliceStacks* m_db;
};
class DatabaseCachedSliceStacksSaxRead : public ISAXPersistHelper
{
public:
    explicit DatabaseCachedSliceStacksSaxRead(DatabaseCachedSliceStacks* db) : m_db(db) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    DatabaseCachedSliceStacks* m_db;
};
