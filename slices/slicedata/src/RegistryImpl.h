#pragma once

#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One vocabulary of the registry: keys in registration order, by name, and the built-in cache. Keys are
// never removed, and every key of a built-in name enters the cache when it is made, so that a cache
// entry read without the mutex is either the key or null while the key does not exist yet.
template <class E, std::size_t BuiltIn> struct RegistryVocabulary
{
    using Key = M2DSliceVectorTypeInfo::Key<E>;

    std::array<std::atomic<Key const*>, BuiltIn> cache{};
    std::vector<std::unique_ptr<Key>> list;
    std::map<std::string, Key const*> byName;

    // Registration of a name; the caller holds the registry mutex.
    Key const* Get(std::string const& name, bool create, char const* const* builtInNames)
    {
        auto it = byName.find(name);
        if (it != byName.end())
            return it->second;
        if (!create)
            return nullptr;
        auto key = std::make_unique<Key>(Key{name, static_cast<std::int32_t>(BuiltIn), list.size()});
        for (std::size_t i = 0; i < BuiltIn; ++i)
            if (name == builtInNames[i])
            {
                key->id = static_cast<std::int32_t>(i);
                cache[i].store(key.get(), std::memory_order_release);
                break;
            }
        list.push_back(std::move(key));
        Key const* result = list.back().get();
        byName.emplace(name, result);
        return result;
    }
    // A snapshot of the keys in registration order.
    std::vector<Key const*> Snapshot() const
    {
        std::vector<Key const*> keys;
        keys.reserve(list.size());
        for (auto const& k : list)
            keys.push_back(k.get());
        return keys;
    }
};

class M2DSliceVectorTypeInfo::RegistryImpl
{
public:
    std::mutex mutex;
    RegistryVocabulary<e2DSliceVectorType, 12> types;
    RegistryVocabulary<e2DSliceVectorTypeIndex, 13> indices;
    RegistryVocabulary<e2DSliceVectorTypeFlag, 10> flags;
    std::vector<std::unique_ptr<std::string>> numberList;
    std::map<std::string, std::string const*> numberMap;
    std::map<std::string const*, std::uint64_t> numberOrder;
};
