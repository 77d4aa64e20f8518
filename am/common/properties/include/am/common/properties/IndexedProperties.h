#pragma once

#include "am/common/properties/PersistentProperties.h"

#include "common/filesystem/MFile.h"
#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

/// A numbered list of sets sharing a template set (index -1); new elements
/// start as copies of it. TSet is PersistentProperties or a set type of the
/// same shape, with the four encoding overloads of a set value (nested
/// "Property" elements in the attribute form, the undo form of a set).
///
/// Structured-file form, inside the element holding the list:
///   <Default> the default set's "Property" elements </Default>
///   <Property> the first element's "Property" elements </Property> ...
/// Binary form: the default set's undo form, a 4-byte unsigned count, then
/// each element's undo form.
template <class TSet> class IndexedProperties : public ISAXPersist
{
public:
    IndexedProperties() = default;
    IndexedProperties(IndexedProperties const& other) : m_default(other.m_default)
    {
        for (auto const& element : other.m_elements)
            m_elements.push_back(std::make_shared<TSet>(*element));
    }
    IndexedProperties& operator=(IndexedProperties const& other)
    {
        if (this != &other)
        {
            IndexedProperties copy(other);
            m_default = std::move(copy.m_default);
            m_elements = std::move(copy.m_elements);
        }
        return *this;
    }

    /// Empties the default set and removes every element.
    void Clear()
    {
        m_default.Clear();
        m_elements.clear();
    }

    /// Equal defaults, equal lengths and equal elements index by index.
    bool operator==(IndexedProperties const& other) const
    {
        if (!(m_default == other.m_default) || m_elements.size() != other.m_elements.size())
            return false;
        for (std::size_t i = 0; i < m_elements.size(); ++i)
        {
            if (!(*m_elements[i] == *other.m_elements[i]))
                return false;
        }
        return true;
    }

    /// The number of elements (the default set not counted).
    long GetNumProperties() const { return static_cast<long>(m_elements.size()); }

    /// The default set becomes a copy of `set`.
    void SetDefault(TSet const& set) { m_default = set; }

    /// Appends a copy of the default set; the list keeps ownership and the
    /// pointer stays valid while the element is in the list.
    TSet* AddProperty()
    {
        m_elements.push_back(std::make_shared<TSet>(m_default));
        return m_elements.back().get();
    }

    /// -1 gives the default set, 0 to count - 1 an element; null otherwise.
    TSet* GetProperty(long index) { return const_cast<TSet*>(static_cast<IndexedProperties const*>(this)->GetProperty(index)); }
    TSet const* GetProperty(long index) const
    {
        if (index == -1)
            return &m_default;
        if (index < 0 || index >= GetNumProperties())
            return nullptr;
        return m_elements[static_cast<std::size_t>(index)].get();
    }

    /// "Default" reads into the default set, "Property" into a new, empty
    /// element; anything else is not taken.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Default")
            return HandleValueOfProperty(m_default, reader);
        if (tag == "Property")
        {
            m_elements.push_back(std::make_shared<TSet>());
            return HandleValueOfProperty(*m_elements.back(), reader);
        }
        return false;
    }

    /// Writes the structured-file form; false when a value failed.
    bool Write(MSAXWriter& writer) const override
    {
        bool ok = true;
        {
            MSAXTagWriter tag(writer, "Default");
            ok = WriteValueOfProperty(m_default, writer) && ok;
        }
        for (auto const& element : m_elements)
        {
            MSAXTagWriter tag(writer, "Property");
            ok = WriteValueOfProperty(*element, writer) && ok;
        }
        return ok;
    }

    /// Writes the binary form; false when a set could not be written.
    bool Write(MFile& file) const
    {
        if (!WriteValueOfProperty(m_default, file))
            return false;
        if (m_elements.size() > std::numeric_limits<unsigned int>::max())
            return false;
        unsigned int const count = static_cast<unsigned int>(m_elements.size());
        if (file.WriteInt32(&count, 1) != 4)
            return false;
        for (auto const& element : m_elements)
        {
            if (!WriteValueOfProperty(*element, file))
                return false;
        }
        return true;
    }

    /// Reads the binary form: the default set is replaced, the elements read
    /// are appended. False on a short or malformed record or a count larger
    /// than the rest of the file can hold; the elements read so far stay.
    bool Read(MFile& file)
    {
        if (!ReadValueOfProperty(m_default, file))
            return false;
        unsigned int count = 0;
        if (file.ReadInt32(&count, 1) != 4)
            return false;
        // Every element takes at least its 4-byte count.
        if (count > TrevAM::UndoForm::RemainingBytes(file) / 4)
            return false;
        for (unsigned int i = 0; i < count; ++i)
        {
            if (!ReadValueOfProperty(*AddProperty(), file))
                return false;
        }
        return true;
    }

private:
    TSet m_default;
    std::vector<std::shared_ptr<TSet>> m_elements;
};

template <>
std::string GetTypeOfProperty<IndexedProperties<PersistentProperties>>(IndexedProperties<PersistentProperties> const&);

/// The list's structured-file form.
template <class TSet> bool WriteValueOfProperty(IndexedProperties<TSet> const& value, MSAXWriter& writer)
{
    return value.Write(writer);
}

/// Empties the list and makes it the handler of the current element's
/// children (the reader does not own it). Returns true.
template <class TSet> bool HandleValueOfProperty(IndexedProperties<TSet>& value, MSAXReader& reader)
{
    value.Clear();
    reader.PushTagHandler(&value);
    return true;
}

template <class TSet> bool WriteValueOfProperty(IndexedProperties<TSet> const& value, MFile& file)
{
    return value.Write(file);
}

/// Empties the list and reads the binary form into it.
template <class TSet> bool ReadValueOfProperty(IndexedProperties<TSet>& value, MFile& file)
{
    value.Clear();
    return value.Read(file);
}
