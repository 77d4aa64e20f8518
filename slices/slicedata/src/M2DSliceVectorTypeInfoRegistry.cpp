/*
 * Hands out one shared key object for each name of a vector type, index, flag or number, so that
 * equal names give equal pointers. GetRegistry builds the single registry, and the name-based
 * getters lock its mutex and look up or add the name in the matching vocabulary. The enum-based
 * getters try a lock-free cache of built-in keys first and go through the name table only on a
 * miss. Keys are made on demand, so asking with create false can return null even for a built-in
 * name.
 */
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include "RegistryImpl.h"

#include <memory>
#include <mutex>

namespace
{
// The position in each of these tables is the enum value and also the id a key gets: "Border"
// stands at 1, so its key has id 1 and goes into cache slot 1. Reordering a table gives the wrong
// key for an enum value. The lengths must match the 12, 13 and 10 in RegistryImpl.
char const* const g_typeNames[] = {"General",          "Border",          "BorderDown",
                                   "BorderUp",         "BorderAdditional", "BorderAdditionalOutside",
                                   "Hatching",         "HatchingDown",    "HatchingUp",
                                   "HatchingBorder",   "HatchingDownBorder", "HatchingUpBorder"};
char const* const g_indexNames[] = {"IndexModel",   "IndexAssemblyItem",      "IndexBorder",
                                    "IndexCore2D",  "IndexCore3D",            "IndexScanArea",
                                    "IndexPattern", "IndexArea",              "IndexProcessParameters",
                                    "IndexPostProcessParameters", "IndexScanPriority", "IndexScanPass",
                                    "IndexPrintHead"};
char const* const g_flagNames[] = {"IsZeroVolume",  "IsSupport",     "IsDownFacing", "IsUpFacing",
                                   "IsBlockedPath", "IsInnerContour", "IsOnSubstrate", "IsGhostPath",
                                   "IsRecoating",   "IsAdditionalVolume"};

struct RegistryDeleter
{
    void operator()(M2DSliceVectorTypeInfo::Registry* r) const { delete r; }
};
} // namespace

namespace RegistryLocalStaticThreadSafeHandler
{
// Both objects have constexpr constructors, so they are ready before dynamic initialization starts
// and GetRegistry can be called from another file's static initializer.
std::once_flag g_create;
std::unique_ptr<M2DSliceVectorTypeInfo::Registry, RegistryDeleter> gp_registry;
} // namespace RegistryLocalStaticThreadSafeHandler

M2DSliceVectorTypeInfo::Registry& M2DSliceVectorTypeInfo::GetRegistry()
{
    // If building the registry throws, call_once leaves the flag unset and the next caller tries
    // again. Concurrent callers wait until the pointer is set.
    std::call_once(RegistryLocalStaticThreadSafeHandler::g_create,
                   [] { RegistryLocalStaticThreadSafeHandler::gp_registry.reset(new Registry()); });
    return *RegistryLocalStaticThreadSafeHandler::gp_registry;
}

M2DSliceVectorTypeInfo::Registry::Registry() : m_impl(new RegistryImpl()) {}
M2DSliceVectorTypeInfo::Registry::~Registry() { delete m_impl; }

char const* const* M2DSliceVectorTypeInfo::Registry::GetBuiltInTypeNames() { return g_typeNames; }
char const* const* M2DSliceVectorTypeInfo::Registry::GetBuiltInIndexNames() { return g_indexNames; }
char const* const* M2DSliceVectorTypeInfo::Registry::GetBuiltInFlagNames() { return g_flagNames; }

// The underscore variants do not lock: the caller must already hold m_impl->mutex. They may not
// call the public getters, because std::mutex is not recursive.
M2DSliceVectorTypeInfo::TypeKey const* M2DSliceVectorTypeInfo::Registry::_GetTypeID(std::string const& name,
                                                                                   bool create)
{
    return m_impl->types.Get(name, create, g_typeNames);
}
M2DSliceVectorTypeInfo::IndexKey const* M2DSliceVectorTypeInfo::Registry::_GetIndexID(std::string const& name,
                                                                                     bool create)
{
    return m_impl->indices.Get(name, create, g_indexNames);
}
M2DSliceVectorTypeInfo::FlagKey const* M2DSliceVectorTypeInfo::Registry::_GetFlagID(std::string const& name,
                                                                                   bool create)
{
    return m_impl->flags.Get(name, create, g_flagNames);
}

M2DSliceVectorTypeInfo::TypeKey const* M2DSliceVectorTypeInfo::Registry::GetTypeID(std::string const& name,
                                                                                  bool create)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return _GetTypeID(name, create);
}
M2DSliceVectorTypeInfo::IndexKey const* M2DSliceVectorTypeInfo::Registry::GetIndexID(std::string const& name,
                                                                                    bool create)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return _GetIndexID(name, create);
}
M2DSliceVectorTypeInfo::FlagKey const* M2DSliceVectorTypeInfo::Registry::GetFlagID(std::string const& name,
                                                                                  bool create)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return _GetFlagID(name, create);
}

// The acquire load pairs with the release store in RegistryVocabulary::Get, so a thread that sees
// the pointer also sees the key's finished fields. A value outside the table, such as 12 for a
// type, makes at() throw std::out_of_range before the name table is indexed.
M2DSliceVectorTypeInfo::TypeKey const* M2DSliceVectorTypeInfo::Registry::GetTypeID(e2DSliceVectorType type,
                                                                                  bool create)
{
    // Built-in keys are read without the mutex once made (RegistryVocabulary).
    if (auto const* key =
            m_impl->types.cache.at(static_cast<std::size_t>(type)).load(std::memory_order_acquire))
        return key;
    if (!create)
        return nullptr;
    // Two threads can both miss the cache and arrive here. The second one then finds the first
    // one's key by name and returns the same pointer.
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return _GetTypeID(g_typeNames[type], create);
}
M2DSliceVectorTypeInfo::IndexKey const* M2DSliceVectorTypeInfo::Registry::GetIndexID(e2DSliceVectorTypeIndex index,
                                                                                    bool create)
{
    // Built-in keys are read without the mutex once made (RegistryVocabulary).
    if (auto const* key =
            m_impl->indices.cache.at(static_cast<std::size_t>(index)).load(std::memory_order_acquire))
        return key;
    if (!create)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return _GetIndexID(g_indexNames[index], create);
}
M2DSliceVectorTypeInfo::FlagKey const* M2DSliceVectorTypeInfo::Registry::GetFlagID(e2DSliceVectorTypeFlag flag,
                                                                                  bool create)
{
    // Built-in keys are read without the mutex once made (RegistryVocabulary).
    if (auto const* key =
            m_impl->flags.cache.at(static_cast<std::size_t>(flag)).load(std::memory_order_acquire))
        return key;
    if (!create)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return _GetFlagID(g_flagNames[flag], create);
}

std::string const* M2DSliceVectorTypeInfo::Registry::GetNumberID(std::string const& name, bool create)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    auto it = m_impl->numberMap.find(name);
    if (it != m_impl->numberMap.end())
        return it->second;
    if (!create)
        return nullptr;
    // The string lives on the heap, so its address stays the same when numberList grows. That
    // address is the identity handed out and the lookup key of numberOrder.
    m_impl->numberList.push_back(std::make_unique<std::string>(name));
    std::string const* copy = m_impl->numberList.back().get();
    m_impl->numberMap.emplace(name, copy);
    // The order is the zero-based registration position, taken after the push: the first name gets
    // 0, the second 1.
    m_impl->numberOrder.emplace(copy, m_impl->numberList.size() - 1);
    return copy;
}

// Looks up by address, not by text, so the pointer must come from GetNumberID. Any other pointer,
// null included, gives the largest 64-bit value and so sorts behind the registered names.
std::uint64_t M2DSliceVectorTypeInfo::Registry::GetNumberOrder(std::string const* name)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    auto it = m_impl->numberOrder.find(name);
    return it != m_impl->numberOrder.end() ? it->second : ~std::uint64_t(0);
}
