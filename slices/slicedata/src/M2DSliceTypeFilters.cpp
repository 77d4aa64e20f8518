/*
 * Decides whether a type info passes a filter built from bits for types, index values and flags.
 * Reset() picks the mode and puts the bits in their neutral state, the setters then record
 * exceptions, and Matches() combines them. Reset() discards earlier settings, so it has to come
 * first.
 */
#include "slices/slicedata/M2DSliceQueryUtilities.h"

namespace M2DSliceUtilities
{
void VectorTypeFilterObjectGeneric::Reset(bool mode)
{
    m_mode = mode;
    if (mode)
    {
        m_types.set();
        m_flags.set();
    }
    else
    {
        m_types.reset();
        m_flags.reset();
    }
    for (std::vector<bool>& bits : m_indices)
        bits.clear();
}

void VectorTypeFilterObjectGeneric::_SetType(e2DSliceVectorType type, bool on)
{
    if (type >= 0 && type < NumTypes)
        m_types[std::size_t(type)] = on;
}

// Out-of-range arguments are ignored. New slots take the mode's value: in mode true, switching off
// value 5 makes six slots, 0 to 4 true and 5 false.
void VectorTypeFilterObjectGeneric::_SetIndex(e2DSliceVectorTypeIndex index, long value, bool on)
{
    if (index < 0 || index >= NumIndices || value < 0)
        return;
    std::vector<bool>& bits = m_indices[index];
    if (bits.size() < std::size_t(value) + 1)
        bits.resize(std::size_t(value) + 1, m_mode);
    bits[std::size_t(value)] = on;
}

void VectorTypeFilterObjectGeneric::_SetFlag(e2DSliceVectorTypeFlag flag, bool on)
{
    if (flag >= 0 && flag < NumFlags)
        m_flags[std::size_t(flag)] = on;
}

bool VectorTypeFilterObjectGeneric::Matches(M2DSliceVectorTypeInfo const& info) const
{
    std::int32_t const type = info.GetTypeID();
    // Custom types have no bit of their own: they pass as the mode says.
    bool result = (type >= 0 && type < NumTypes) ? m_types[std::size_t(type)] : m_mode;
    for (int k = 0; k < NumIndices; ++k)
    {
        std::int64_t const value = info.GetIndex(e2DSliceVectorTypeIndex(k));
        // Undefined values and values without a slot have no influence.
        if (value < 0 || std::uint64_t(value) >= m_indices[k].size())
            continue;
        bool const bit = m_indices[k][std::size_t(value)];
        // In mode true one cleared bit rejects; in mode false one set bit accepts.
        result = m_mode ? (result && bit) : (result || bit);
    }
    for (int f = 0; f < NumFlags; ++f)
    {
        bool const bit = m_flags[std::size_t(f)];
        if (m_mode && !bit)
            result = result && info.GetFlag(e2DSliceVectorTypeFlag(f));
        else if (!m_mode && bit)
            result = result || info.GetFlag(e2DSliceVectorTypeFlag(f));
    }
    return result;
}
} // namespace M2DSliceUtilities
