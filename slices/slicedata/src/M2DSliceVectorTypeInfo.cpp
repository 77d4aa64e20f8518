/*
 * Holds the type, indices, flags and numbers of a slice element, and compares, merges, writes and
 * reads them. Names are resolved by a shared registry whose entries serve as map keys, so equal
 * names can be compared by pointer. Getters look a name up without registering it and handle null,
 * while setters ask for registration and use the entry at once. An absent entry reads as -1, false
 * or UndefinedNumber, and the comparisons treat it like a stored value of that kind. Write() picks
 * a plain or an extended form, and HandleTag() understands the tags of both.
 */
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include "RegistryImpl.h"

#include <algorithm>
#include <mutex>

#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

namespace
{
using Info = M2DSliceVectorTypeInfo;

// The first key (in registration order) of the union of two maps whose values differ, with its two
// values (absent = fallback); null when none differs.
template <class Map, class V>
typename Map::key_type FirstDifference(Map const& a, Map const& b, V fallback, V& va, V& vb)
{
    // va and vb are written only when a difference is found. With fallback -1, a map holding key =
    // -1 and an empty map do not differ, while key = 3 against an empty map gives va = 3 and vb =
    // -1.
    typename Map::key_type best = nullptr;
    auto consider = [&](typename Map::key_type key, V x, V y) {
        if (x != y && (best == nullptr || key->order < best->order))
        {
            best = key;
            va = x;
            vb = y;
        }
    };
    for (auto const& [key, value] : a)
    {
        auto it = b.find(key);
        consider(key, value, it != b.end() ? it->second : fallback);
    }
    // Keys found in both maps were handled above, so only those missing from a are left.
    for (auto const& [key, value] : b)
        if (a.find(key) == a.end())
            consider(key, fallback, value);
    return best;
}

std::string FormatDouble(double value)
{
    std::ostringstream out;
    // max_digits10 is 17 for an IEEE double, enough to read back the same value; 0.1 is written as
    // 0.10000000000000001.
    out.precision(std::numeric_limits<double>::max_digits10);
    out << value;
    return out.str();
}
} // namespace

// The type lookup already uses m_registry, so that member has to be declared before m_type in the
// class.
M2DSliceVectorTypeInfo::M2DSliceVectorTypeInfo()
    : m_registry(&GetRegistry()), m_type(m_registry->GetTypeID(e2DSliceVectorTypeGeneral, true))
{
}

M2DSliceVectorTypeInfo::M2DSliceVectorTypeInfo(e2DSliceVectorType const& type)
    : m_registry(&GetRegistry()), m_type(m_registry->GetTypeID(type, true))
{
}

// Copies the pointers to registry entries, not the entries. The copy shares the registry, which
// neither object owns.
M2DSliceVectorTypeInfo::M2DSliceVectorTypeInfo(M2DSliceVectorTypeInfo const& other)
    : ISAXReference(other), ISAXPersist(other), m_registry(other.m_registry), m_type(other.m_type),
      m_indices(other.m_indices), m_flags(other.m_flags), m_numbers(other.m_numbers)
{
}

M2DSliceVectorTypeInfo& M2DSliceVectorTypeInfo::operator=(M2DSliceVectorTypeInfo const& other)
{
    if (this != &other)
    {
        m_registry = other.m_registry;
        m_type = other.m_type;
        m_indices = other.m_indices;
        m_flags = other.m_flags;
        m_numbers = other.m_numbers;
    }
    return *this;
}

M2DSliceVectorTypeInfo::~M2DSliceVectorTypeInfo() = default;

M2DSliceVectorTypeInfo& M2DSliceVectorTypeInfo::operator=(e2DSliceVectorType const& type)
{
    SetType(type);
    return *this;
}

void M2DSliceVectorTypeInfo::SetType(e2DSliceVectorType type) { m_type = m_registry->GetTypeID(type, true); }
// A std::string is built from name, so it must not be null; the same holds for the other functions
// taking a name.
void M2DSliceVectorTypeInfo::SetType(char const* name) { m_type = m_registry->GetTypeID(std::string(name), true); }
// The reference leads into the registry entry, so a later SetType() on this object does not alter
// the string it refers to.
std::string const& M2DSliceVectorTypeInfo::GetTypeName() const { return m_type->name; }
std::int32_t M2DSliceVectorTypeInfo::GetTypeID() const { return m_type->id; }

// -1 stands both for an index the registry does not know and for one not set here. Asking does not
// register anything.
std::int64_t M2DSliceVectorTypeInfo::GetIndex(e2DSliceVectorTypeIndex const& index) const
{
    auto const* key = m_registry->GetIndexID(index, false);
    if (key == nullptr)
        return -1;
    auto it = m_indices.find(key);
    return it != m_indices.end() ? it->second : -1;
}
std::int64_t M2DSliceVectorTypeInfo::GetIndex(char const* name) const
{
    auto const* key = m_registry->GetIndexID(std::string(name), false);
    if (key == nullptr)
        return -1;
    auto it = m_indices.find(key);
    return it != m_indices.end() ? it->second : -1;
}
// Storing -1 keeps an entry in the map. It reads and compares as unset, yet it still counts in
// HasQRX3DynamicInfo() and is written in the extended form.
void M2DSliceVectorTypeInfo::SetIndex(e2DSliceVectorTypeIndex const& index, std::int64_t value)
{
    m_indices[m_registry->GetIndexID(index, true)] = value;
}
void M2DSliceVectorTypeInfo::SetIndex(char const* name, std::int64_t value)
{
    m_indices[m_registry->GetIndexID(std::string(name), true)] = value;
}

// A flag stored as false and a flag never set give the same answer.
bool M2DSliceVectorTypeInfo::GetFlag(e2DSliceVectorTypeFlag const& flag) const
{
    auto const* key = m_registry->GetFlagID(flag, false);
    if (key == nullptr)
        return false;
    auto it = m_flags.find(key);
    return it != m_flags.end() && it->second;
}
bool M2DSliceVectorTypeInfo::GetFlag(char const* name) const
{
    auto const* key = m_registry->GetFlagID(std::string(name), false);
    if (key == nullptr)
        return false;
    auto it = m_flags.find(key);
    return it != m_flags.end() && it->second;
}
void M2DSliceVectorTypeInfo::SetFlag(e2DSliceVectorTypeFlag const& flag, bool value)
{
    m_flags[m_registry->GetFlagID(flag, true)] = value;
}
void M2DSliceVectorTypeInfo::SetFlag(char const* name, bool value)
{
    m_flags[m_registry->GetFlagID(std::string(name), true)] = value;
}

double M2DSliceVectorTypeInfo::GetNumber(char const* name) const
{
    auto const* key = m_registry->GetNumberID(std::string(name), false);
    if (key == nullptr)
        return UndefinedNumber;
    auto it = m_numbers.find(key);
    return it != m_numbers.end() ? it->second : UndefinedNumber;
}
void M2DSliceVectorTypeInfo::SetNumber(char const* name, double value)
{
    m_numbers[m_registry->GetNumberID(std::string(name), true)] = value;
}

// Types are compared by entry pointer, the contents by value with defaults for missing keys.
bool M2DSliceVectorTypeInfo::operator==(M2DSliceVectorTypeInfo const& other) const
{
    if (m_type != other.m_type)
        return false;
    std::int64_t ia = 0, ib = 0;
    if (FirstDifference(m_indices, other.m_indices, std::int64_t(-1), ia, ib) != nullptr)
        return false;
    bool fa = false, fb = false;
    if (FirstDifference(m_flags, other.m_flags, false, fa, fb) != nullptr)
        return false;
    auto numberOf = [](NumberMap const& m, std::string const* k) {
        auto it = m.find(k);
        return it != m.end() ? it->second : UndefinedNumber;
    };
    // Two passes are needed: the first misses numbers that only other holds, and the second finds
    // those.
    for (auto const& [key, value] : m_numbers)
        if (!(value == numberOf(other.m_numbers, key)))
            return false;
    for (auto const& [key, value] : other.m_numbers)
        if (!(value == numberOf(m_numbers, key)))
            return false;
    return true;
}

// Orders by type id, then type name, flags, indices and numbers; the first of these that differs
// decides.
bool M2DSliceVectorTypeInfo::operator<(M2DSliceVectorTypeInfo const& other) const
{
    if (m_type->id != other.m_type->id)
        return m_type->id < other.m_type->id;
    // Two distinct entries can share an id, in which case the name separates them.
    if (m_type != other.m_type)
    {
        int c = m_type->name.compare(other.m_type->name);
        if (c != 0)
            return c < 0;
    }
    bool fa = false, fb = false;
    // Unset sorts before set. The deciding flag is the differing one registered first.
    if (FirstDifference(m_flags, other.m_flags, false, fa, fb) != nullptr)
        return !fa && fb;
    std::int64_t ia = 0, ib = 0;
    // A missing index counts as -1 and so sorts before any value from 0 up.
    if (FirstDifference(m_indices, other.m_indices, std::int64_t(-1), ia, ib) != nullptr)
        return ia < ib;
    if (m_numbers.empty() && other.m_numbers.empty())
        return false;
    // Numbers in registration order; NaN comparisons decide nothing.
    std::vector<std::pair<std::uint64_t, std::string const*>> names;
    // Builds the union of both sides' numbers without duplicates; the second loop adds only names
    // this object lacks.
    for (auto const& entry : m_numbers)
        names.emplace_back(m_registry->GetNumberOrder(entry.first), entry.first);
    for (auto const& entry : other.m_numbers)
        if (m_numbers.find(entry.first) == m_numbers.end())
            names.emplace_back(m_registry->GetNumberOrder(entry.first), entry.first);
    // Pairs sort by their first part, the registration order, so the result does not hang on where
    // the strings lie in memory.
    std::sort(names.begin(), names.end());
    for (auto const& [order, name] : names)
    {
        auto a = m_numbers.find(name);
        auto b = other.m_numbers.find(name);
        double x = a != m_numbers.end() ? a->second : UndefinedNumber;
        double y = b != other.m_numbers.end() ? b->second : UndefinedNumber;
        if (x < y)
            return true;
        if (x > y)
            return false;
    }
    return false;
}

void M2DSliceVectorTypeInfo::MergeWith(M2DSliceVectorTypeInfo const& other, bool mergeIndices, bool mergeFlags)
{
    // Type id 0 in other means nothing to take over, so the present type stays.
    if (other.m_type->id != 0)
        m_type = other.m_type;
    // An index of -1 in other does not erase a value here.
    if (mergeIndices)
        for (auto const& [key, value] : other.m_indices)
            if (value != -1)
                m_indices[key] = value;
    // Flags can only be switched on by a merge: a false in other leaves a true here as it is.
    if (mergeFlags)
        for (auto const& [key, value] : other.m_flags)
            if (value)
                m_flags[key] = true;
    // Every registered number: other's value, or undefined where other has none, unless it is exactly 0.
    std::vector<std::string const*> names;
    {
        // The lock covers just the copying of the list. The pointers are used after it is
        // released, so the registry must keep its number entries alive.
        std::lock_guard<std::mutex> lock(m_registry->m_impl->mutex);
        for (auto const& n : m_registry->m_impl->numberList)
            names.push_back(n.get());
    }
    for (std::string const* name : names)
    {
        // With A = 1, B = 2, C = 3 here and A = 0, B = 5 in other, A stays 1, B becomes 5 and C
        // becomes undefined. This happens whatever the two switches say.
        auto it = other.m_numbers.find(name);
        if (it != other.m_numbers.end() && it->second == 0.0)
            continue;
        // Undefined is stored as a real entry, so m_numbers is no longer empty and
        // HasQRX3DynamicInfo() returns true from then on.
        m_numbers[name] = it != other.m_numbers.end() ? it->second : UndefinedNumber;
    }
}

// Tells whether the plain form of Write() is too small for this info. Any stored number is enough,
// whatever its value.
bool M2DSliceVectorTypeInfo::HasQRX3DynamicInfo() const
{
    if (m_type->id > 11)
        return true;
    // Looks at the last key alone, which relies on the map being sorted so that the highest id
    // comes last.
    if (!m_indices.empty() && m_indices.rbegin()->first->id > 12)
        return true;
    if (!m_flags.empty() && m_flags.rbegin()->first->id > 7)
        return true;
    return !m_numbers.empty();
}

bool M2DSliceVectorTypeInfo::Write(MSAXWriter& writer) const
{
    if (!writer.WriteValue("VectorType", m_type->name))
        return false;
    if (HasQRX3DynamicInfo())
    {
        // Once ok is false, the short circuit skips the remaining writer calls, so nothing more is
        // written after a failure.
        bool ok = true;
        if (!m_indices.empty())
        {
            ok = ok && writer.WriteStartTag("Indices");
            // Stored entries are written without a filter, including indices of -1 and, below,
            // flags that are false.
            for (auto const& [key, value] : m_indices)
                ok = ok && writer.WriteAttribute(key->name.c_str(), std::to_string(value));
            ok = ok && writer.WriteEndTag("Indices");
        }
        if (!m_flags.empty())
        {
            ok = ok && writer.WriteStartTag("Flags");
            for (auto const& [key, value] : m_flags)
                ok = ok && writer.WriteAttribute(key->name.c_str(), std::string(value ? "1" : "0"));
            ok = ok && writer.WriteEndTag("Flags");
        }
        if (!m_numbers.empty())
        {
            ok = ok && writer.WriteStartTag("Numbers");
            for (auto const& [key, value] : m_numbers)
                ok = ok && writer.WriteAttribute(key->c_str(), FormatDouble(value));
            ok = ok && writer.WriteEndTag("Numbers");
        }
        return ok;
    }
    // The plain form has one tag per value and leaves out unset indices and flags, which read back
    // as unset into a fresh info.
    char const* const* indexNames = Registry::GetBuiltInIndexNames();
    for (int i = 0; i < 13; ++i)
    {
        std::int64_t value = GetIndex(static_cast<e2DSliceVectorTypeIndex>(i));
        if (value != -1 && !writer.WriteValue(indexNames[i], std::to_string(value)))
            return false;
    }
    char const* const* flagNames = Registry::GetBuiltInFlagNames();
    for (int i = 0; i < 10; ++i)
        if (GetFlag(static_cast<e2DSliceVectorTypeFlag>(i)) && !writer.WriteValue(flagNames[i], std::string("true")))
            return false;
    return true;
}

// Returns true if the tag was consumed. Tags add to what the object already holds, so reading into
// a used info keeps entries that the input does not mention.
bool M2DSliceVectorTypeInfo::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "VectorType")
    {
        std::string name;
        reader.ReadValue(name);
        SetType(name.c_str());
        return true;
    }
    if (tag == "Indices" || tag == "Numbers")
    {
        for (auto const& [name, text] : reader.GetCurrentAttributes())
        {
            std::istringstream in(text);
            // Names are registered on the way in, so indices unknown so far are accepted. Text
            // that does not start with a number, or overflows, gives 0; "12abc" gives 12.
            if (tag == "Indices")
            {
                long long value = 0;
                if (!(in >> value))
                    value = 0;
                SetIndex(name.c_str(), value);
            }
            else
            {
                double value = 0.0;
                if (!(in >> value))
                    value = 0.0;
                SetNumber(name.c_str(), value);
            }
        }
        return true;
    }
    if (tag == "Flags")
    {
        for (auto const& [name, text] : reader.GetCurrentAttributes())
            SetFlag(name.c_str(), text == "1");
        return true;
    }
    char const* const* indexNames = Registry::GetBuiltInIndexNames();
    for (int i = 0; i < 13; ++i)
        if (tag == indexNames[i])
        {
            long value = -1;
            if (!reader.ReadValue(value))
                value = -1; // an unreadable value leaves the index undefined
            SetIndex(static_cast<e2DSliceVectorTypeIndex>(i), value);
            return true;
        }
    char const* const* flagNames = Registry::GetBuiltInFlagNames();
    for (int i = 0; i < 8; ++i)
        if (tag == flagNames[i])
        {
            bool value = false;
            // An unreadable flag is reported as not handled and nothing is stored, whereas an
            // unreadable index above is stored as -1 and counts as handled.
            if (!reader.ReadValue(value))
                return false;
            SetFlag(static_cast<e2DSliceVectorTypeFlag>(i), value);
            return true;
        }
    return false;
}
