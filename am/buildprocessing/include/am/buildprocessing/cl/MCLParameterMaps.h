#pragma once
// Values per reduced vector type info: post-process and scanning parameters, names and integers per
// part of a Concept Laser build.

#include "am/buildprocessing/cl/MCLVectorTypes.h"
#include "am/machines/cl/MCLProcessParameters.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace GenericBuildParameters
{

// One value of T per distinct reduced type info. Positions are dense, in the order in which keys were
// first stored, and stay valid for the life of the map (entries are never removed). Not locked.
template <class T> class MapVectorTypeBasedParameters
{
public:
    // What GetIndexParameters answers for a key without an entry.
    static constexpr std::uint64_t NoPosition = ~std::uint64_t(0);

    struct tInstance
    {
        std::string name;             // the parameter set's name; empty unless a caller names it
        M2DSliceVectorTypeInfo type;  // the reduced key the entry was stored under
        T value;                      // the stored value
    };

    MapVectorTypeBasedParameters() = default;
    virtual ~MapVectorTypeBasedParameters() = default;

    // Stores or overwrites the value of the reduced key.
    void SetParameters(M2DSliceVectorTypeInfo const& type, T const& value)
    {
        M2DSliceVectorTypeInfo const key = _GetFilteredTypeInfo(type);
        auto const found = m_index.find(key);
        if (found != m_index.end())
        {
            m_entries[found->second]->value = value;
            return;
        }
        auto entry = std::make_shared<tInstance>(tInstance{std::string(), key, value});
        m_entries.push_back(entry);
        m_index.emplace(_GetFilteredTypeInfo(key), m_entries.size() - 1);
    }

    // The value stored for the reduced key, or null when there is none.
    T const* GetParameters(M2DSliceVectorTypeInfo const& type) const
    {
        std::uint64_t const position = GetIndexParameters(type);
        return position == NoPosition ? nullptr : &m_entries[position]->value;
    }

    // The position of the reduced key's entry, or NoPosition when it has none.
    std::uint64_t GetIndexParameters(M2DSliceVectorTypeInfo const& type) const
    {
        auto const found = m_index.find(_GetFilteredTypeInfo(type));
        return found == m_index.end() ? NoPosition : found->second;
    }

    // The key reduction; the identity here.
    virtual M2DSliceVectorTypeInfo _GetFilteredTypeInfo(M2DSliceVectorTypeInfo const& type) const { return type; }

    // The keys in key order with their positions.
    std::map<M2DSliceVectorTypeInfo, std::uint64_t> const& GetIndex() const { return m_index; }
    // The entries in position order.
    std::vector<std::shared_ptr<tInstance>> const& GetEntries() const { return m_entries; }
    std::uint64_t GetNumEntries() const { return m_entries.size(); }

private:
    std::map<M2DSliceVectorTypeInfo, std::uint64_t> m_index;
    std::vector<std::shared_ptr<tInstance>> m_entries;
};

} // namespace GenericBuildParameters

// A map with one value per part and assembly item: the key keeps only IndexModel and IndexAssemblyItem.
template <class T> class MCLMapVectorTypeBasedParameters : public GenericBuildParameters::MapVectorTypeBasedParameters<T>
{
public:
    M2DSliceVectorTypeInfo _GetFilteredTypeInfo(M2DSliceVectorTypeInfo const& type) const override
    {
        return M2DSliceUtilities::ReduceToPartIdentity(type);
    }
};

// The post-process parameters per part.
class MCLVectorTypeToPostprocessParameterMap : public MCLMapVectorTypeBasedParameters<MCLPostProcessParameters>
{
};

// The scanning parameters per part; a part's position is its scanning set number in the slice file.
class MCLVectorTypeToScanningParameterMap : public MCLMapVectorTypeBasedParameters<MCLScanningParameters>
{
};

// The part or component name per part.
class MCLVectorTypeToNameMap : public MCLMapVectorTypeBasedParameters<std::string>
{
};
