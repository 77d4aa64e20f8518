#pragma once

#include "slices/slicedata/M2DSliceTransformation.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>

namespace M2DSliceUtilities
{
// A factor by key: equal keys give their factor, keys between two entries the linear interpolation,
// keys below the first or above the last the first or the last factor; an empty table gives 1.0.
template <class K, class V> class RescaleLookupTable
{
public:
    RescaleLookupTable() = default;
    // Inserts in list order; a key that repeats keeps its first value.
    RescaleLookupTable(std::initializer_list<std::pair<K, V>> entries)
    {
        for (auto const& e : entries)
            m_table.insert(e);
    }
    // Sets the factor of the key, replacing a value that was there.
    void Add(K key, V factor) { m_table[key] = factor; }
    void Clear() { m_table.clear(); }
    std::size_t GetSize() const { return m_table.size(); }
    V Lookup(K key) const
    {
        if (m_table.empty())
            return V(1.0);
        auto it = m_table.lower_bound(key);
        if (it == m_table.end())
            return std::prev(it)->second;
        if (it->first == key || it == m_table.begin())
            return it->second;
        auto const before = std::prev(it);
        double const dk = static_cast<double>(key - before->first);
        double const span = static_cast<double>(it->first - before->first);
        return dk * ((it->second - before->second) / span) + before->second;
    }

private:
    std::map<K, V> m_table;
};

// Scales a point inside the platform rectangle about its centre by the factor its table gives for the
// point's distance to the nearest edge; points outside (or NaN) stay.
class TransformationRescale : public iTransformation
{
public:
    struct PlatformCoordinates
    {
        double left = 0;   // smallest x
        double top = 0;    // largest y
        double right = 0;  // largest x
        double bottom = 0; // smallest y
    };

    TransformationRescale() = default;
    void SetLookupTable(RescaleLookupTable<double, double> table) { m_table = std::move(table); }
    void SetPlatformCoordinates(PlatformCoordinates coordinates) { m_platform = coordinates; }
    double _Lookup(double distance) const { return m_table.Lookup(distance); }

protected:
    iTransformation* _Clone() const override { return new TransformationRescale(*this); }
    void _Transform(double& x, double& y) const override;

private:
    RescaleLookupTable<double, double> m_table;
    PlatformCoordinates m_platform;
};

// Heights rescaled through an integer-keyed rescale table: z times (or divided by) the factor at z.
class M2DSliceZScale
{
public:
    M2DSliceZScale() = default;
    void SetLookupTable(RescaleLookupTable<long, double> table) { m_table = std::move(table); }
    double GetScalingFactor(long z) const { return m_table.Lookup(z); }
    double _Lookup(long z) const { return m_table.Lookup(z); }
    // z times the factor at z, truncated toward zero.
    std::int64_t TransformZ(long z) const;
    // z divided by the factor at z, truncated toward zero; z itself when that factor is 0 or not finite.
    std::int64_t TransformZInverse(long z) const;

private:
    RescaleLookupTable<long, double> m_table;
};
} // namespace M2DSliceUtilities
