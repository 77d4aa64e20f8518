#pragma once

#include "fileio/sax/ISAXPersist.h"

#include <boost/container/flat_map.hpp>
#include <boost/container/small_vector.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class MSAXReader;
class MSAXWriter;

// Built-in vector types; the value is the position in the registry's name table.
enum e2DSliceVectorType : std::int32_t
{
    e2DSliceVectorTypeGeneral = 0,
    e2DSliceVectorTypeBorder,
    e2DSliceVectorTypeBorderDown,
    e2DSliceVectorTypeBorderUp,
    e2DSliceVectorTypeBorderAdditional,
    e2DSliceVectorTypeBorderAdditionalOutside,
    e2DSliceVectorTypeHatching,
    e2DSliceVectorTypeHatchingDown,
    e2DSliceVectorTypeHatchingUp,
    e2DSliceVectorTypeHatchingBorder,
    e2DSliceVectorTypeHatchingDownBorder,
    e2DSliceVectorTypeHatchingUpBorder,
    e2DSliceVectorTypeCustom // id of every custom type (12)
};

// Built-in indices (named signed 64-bit values).
enum e2DSliceVectorTypeIndex : std::int32_t
{
    e2DSliceVectorTypeIndexModel = 0,
    e2DSliceVectorTypeIndexAssemblyItem,
    e2DSliceVectorTypeIndexBorder,
    e2DSliceVectorTypeIndexCore2D,
    e2DSliceVectorTypeIndexCore3D,
    e2DSliceVectorTypeIndexScanArea,
    e2DSliceVectorTypeIndexPattern,
    e2DSliceVectorTypeIndexArea,
    e2DSliceVectorTypeIndexProcessParameters,
    e2DSliceVectorTypeIndexPostProcessParameters,
    e2DSliceVectorTypeIndexScanPriority,
    e2DSliceVectorTypeIndexScanPass,
    e2DSliceVectorTypeIndexPrintHead,
    e2DSliceVectorTypeIndexCustom // id of every custom index (13)
};

// Built-in flags (named booleans).
enum e2DSliceVectorTypeFlag : std::int32_t
{
    e2DSliceVectorTypeFlagIsZeroVolume = 0,
    e2DSliceVectorTypeFlagIsSupport,
    e2DSliceVectorTypeFlagIsDownFacing,
    e2DSliceVectorTypeFlagIsUpFacing,
    e2DSliceVectorTypeFlagIsBlockedPath,
    e2DSliceVectorTypeFlagIsInnerContour,
    e2DSliceVectorTypeFlagIsOnSubstrate,
    e2DSliceVectorTypeFlagIsGhostPath,
    e2DSliceVectorTypeFlagIsRecoating,
    e2DSliceVectorTypeFlagIsAdditionalVolume,
    e2DSliceVectorTypeFlagCustom // id of every custom flag (10)
};

// The type tag of a contour, vector block or point block: one vector type, named indices, flags and
// numbers. Names are interned in one process-wide registry; an info holds key pointers, which stay valid
// until the process ends. An info is not synchronised; the registry is.
class M2DSliceVectorTypeInfo : public ISAXPersist
{
public:
    // The value of an undefined named number (the largest finite double).
    static constexpr double UndefinedNumber = 1.7976931348623157e308;

    class Registry;
    class RegistryImpl;

    // One immutable registered name of a vocabulary: its bytes and its id (the built-in enumerator, or
    // the vocabulary's custom id).
    template <class E> struct Key
    {
        std::string name;
        std::int32_t id;
        std::uint64_t order; // position in the vocabulary's registration order
    };
    using TypeKey = Key<e2DSliceVectorType>;
    using IndexKey = Key<e2DSliceVectorTypeIndex>;
    using FlagKey = Key<e2DSliceVectorTypeFlag>;

    // Orders index and flag keys by id, then (custom keys share one id) by address.
    struct IndexCompare
    {
        bool operator()(IndexKey const* a, IndexKey const* b) const
        {
            return a->id != b->id ? a->id < b->id : std::less<IndexKey const*>()(a, b);
        }
    };
    struct FlagCompare
    {
        bool operator()(FlagKey const* a, FlagKey const* b) const
        {
            return a->id != b->id ? a->id < b->id : std::less<FlagKey const*>()(a, b);
        }
    };
    // Orders number names byte-wise.
    struct IDCompare
    {
        bool operator()(std::string const* a, std::string const* b) const { return *a < *b; }
    };
    // The indices as a sorted array in key order (the lookups and the iteration order of a map). Up to
    // four, as a read job block holds, live inside the info, so copying a block's info allocates nothing.
    using IndexMap = boost::container::small_flat_map<IndexKey const*, std::int64_t, 4, IndexCompare>;
    using FlagMap = std::map<FlagKey const*, bool, FlagCompare>;
    using NumberMap = std::map<std::string const*, double, IDCompare>;

    // The process-wide registry, made on the first call (thread-safe).
    static Registry& GetRegistry();

    // Type "General", no entries.
    M2DSliceVectorTypeInfo();
    // The given built-in type (0 to 11), no entries.
    M2DSliceVectorTypeInfo(e2DSliceVectorType const& type);
    M2DSliceVectorTypeInfo(M2DSliceVectorTypeInfo const& other);
    M2DSliceVectorTypeInfo& operator=(M2DSliceVectorTypeInfo const& other);
    ~M2DSliceVectorTypeInfo() override;

    // Replaces the type key only.
    M2DSliceVectorTypeInfo& operator=(e2DSliceVectorType const& type);
    void SetType(e2DSliceVectorType type);
    // Takes the key of the name, registering it when new (custom unless it is a built-in name).
    void SetType(char const* name);
    std::string const& GetTypeName() const;
    // The type key's id (built-in enumerator or 12).
    std::int32_t GetTypeID() const;
    TypeKey const* GetTypeKey() const { return m_type; }

    // The stored value; -1 when the name was never registered or has no entry. Never registers.
    std::int64_t GetIndex(e2DSliceVectorTypeIndex const& index) const;
    std::int64_t GetIndex(char const* name) const;
    // Registers the key when needed and stores the value (also -1).
    void SetIndex(e2DSliceVectorTypeIndex const& index, std::int64_t value);
    void SetIndex(char const* name, std::int64_t value);
    // The stored flag; false when not registered or absent. Never registers.
    bool GetFlag(e2DSliceVectorTypeFlag const& flag) const;
    bool GetFlag(char const* name) const;
    void SetFlag(e2DSliceVectorTypeFlag const& flag, bool value);
    void SetFlag(char const* name, bool value);
    // The stored number; UndefinedNumber when not registered or absent. Never registers.
    double GetNumber(char const* name) const;
    void SetNumber(char const* name, double value);

    IndexMap const& GetIndices() const { return m_indices; }
    FlagMap const& GetFlags() const { return m_flags; }
    NumberMap const& GetNumbers() const { return m_numbers; }

    // Same type key, and every registered index, flag and number equal (absent counts as -1, false,
    // UndefinedNumber); a NaN number never compares equal.
    bool operator==(M2DSliceVectorTypeInfo const& other) const;
    bool operator!=(M2DSliceVectorTypeInfo const& other) const { return !(*this == other); }
    // A strict order: type id, type name, flags, indices, numbers (each in registration order).
    bool operator<(M2DSliceVectorTypeInfo const& other) const;

    // Takes other's type unless it is "General"; with mergeIndices other's defined indices, with
    // mergeFlags other's true flags; numbers always (other's value or undefined, unless exactly 0.0).
    void MergeWith(M2DSliceVectorTypeInfo const& other, bool mergeIndices, bool mergeFlags);
    // Whether the info needs the attribute form: custom type, custom index, a flag beyond "IsGhostPath"
    // or any number.
    bool HasQRX3DynamicInfo() const;

    // Writes "VectorType" and the entries into the current element (element form, or the attribute form
    // when HasQRX3DynamicInfo). False when the writer fails.
    bool Write(MSAXWriter& writer) const override;
    // Reads the children written by Write; unknown tags are not handled.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    Registry* m_registry;
    TypeKey const* m_type;
    IndexMap m_indices;
    FlagMap m_flags;
    NumberMap m_numbers;
};

// The process-wide registry of names. Public lookups lock its mutex; the _ forms expect the caller to
// hold it. Keys live until the process ends.
class M2DSliceVectorTypeInfo::Registry
{
public:
    Registry();
    ~Registry();
    Registry(Registry const&) = delete;
    Registry& operator=(Registry const&) = delete;

    // The key of the name; registers it when new and create is true, else null.
    TypeKey const* GetTypeID(std::string const& name, bool create);
    IndexKey const* GetIndexID(std::string const& name, bool create);
    FlagKey const* GetFlagID(std::string const& name, bool create);
    // The cached built-in key, else as the name form with the built-in name. The enumerator must be a
    // built-in value.
    TypeKey const* GetTypeID(e2DSliceVectorType type, bool create);
    IndexKey const* GetIndexID(e2DSliceVectorTypeIndex index, bool create);
    FlagKey const* GetFlagID(e2DSliceVectorTypeFlag flag, bool create);
    // The registry's own copy of a number name (its address is the number's identity).
    std::string const* GetNumberID(std::string const& name, bool create);

    TypeKey const* _GetTypeID(std::string const& name, bool create);
    IndexKey const* _GetIndexID(std::string const& name, bool create);
    FlagKey const* _GetFlagID(std::string const& name, bool create);

    // The built-in names in enumerator order.
    static char const* const* GetBuiltInTypeNames();
    static char const* const* GetBuiltInIndexNames();
    static char const* const* GetBuiltInFlagNames();
    // Position of a number name in registration order (locks); npos-like max for an unknown pointer.
    std::uint64_t GetNumberOrder(std::string const* name);

private:
    friend class M2DSliceVectorTypeInfo;
    RegistryImpl* m_impl;
};

// Holds the type info of a contour, vector block or point block.
class M2DSliceVectorTypeInfoHolder
{
public:
    M2DSliceVectorTypeInfoHolder() = default;
    explicit M2DSliceVectorTypeInfoHolder(M2DSliceVectorTypeInfo const& info) : m_typeInfo(info) {}
    M2DSliceVectorTypeInfo& GetTypeInfo() { return m_typeInfo; }
    M2DSliceVectorTypeInfo const& GetTypeInfo() const { return m_typeInfo; }
    void SetTypeInfo(M2DSliceVectorTypeInfo const& info) { m_typeInfo = info; }

private:
    M2DSliceVectorTypeInfo m_typeInfo;
};

// Holds the default type info that a layer gives to the elements it creates.
class M2DSliceDefaultVectorTypeInfoHolder
{
public:
    M2DSliceVectorTypeInfo& GetDefaultTypeInfo() { return m_defaultTypeInfo; }
    M2DSliceVectorTypeInfo const& GetDefaultTypeInfo() const { return m_defaultTypeInfo; }
    void SetDefaultTypeInfo(M2DSliceVectorTypeInfo const& info) { m_defaultTypeInfo = info; }

private:
    M2DSliceVectorTypeInfo m_defaultTypeInfo;
};
