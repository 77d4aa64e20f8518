#pragma once
// Handlers of repeated child elements that fill a vector: one child element per entry. Both serve as
// the read handler of a SingleItemHandlerFromSaxPersist, so that a group element holds the list.

#include "am/buildparams/SaxUnitHelper.h"
#include "am/buildparams/SingleItemHandlers.h"

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

#include <string>
#include <type_traits>
#include <vector>

namespace GenericBuildParameters
{

/// A list of plain values, one item element each. Reading replaces the list (SetDefaults, which the
/// reader calls when the handler is handed over, empties it); strings are read and written exactly
/// as they stand, an empty element giving an empty entry; numbers are read strictly (ReadNumberElement).
template <class T> class SAXPersistVectorOfSimpleTypes : public ISAXPersist
{
public:
    /// The target vector is not owned and must outlive the handler.
    SAXPersistVectorOfSimpleTypes(std::string item, std::vector<T>* target) : m_item(std::move(item)), m_target(target) {}

    void SetDefaults() override { m_target->clear(); }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag != m_item)
            return false;
        m_target->emplace_back();
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
            ReadNumberElement(reader, m_target->back());
        else
            reader.ReadValue(m_target->back());
        return true;
    }

    bool Write(MSAXWriter& writer) const override
    {
        bool ok = true;
        for (T const& entry : *m_target)
        {
            ok = writer.WriteStartTag(m_item.c_str()) && ok;
            if constexpr (std::is_same_v<T, std::string>)
                ok = writer.WriteValue(std::string(entry)) && ok;
            else
                ok = writer.WriteValue(entry) && ok;
            ok = writer.WriteEndTag(m_item.c_str()) && ok;
        }
        return ok;
    }

private:
    std::string m_item;
    std::vector<T>* m_target;
};

/// A list of records, one item element each, read and written by `TSax`, a handler built as
/// `TSax(T*, Units)` over one entry. Reading replaces the list. Every element of the group is taken:
/// one of another name is not read itself, but item elements inside it still add entries.
///
/// Each entry's handler goes to the reader, which keeps it until it is destroyed; a later entry may
/// move the vector's storage, so a `TSax` must not touch its entry after its element has ended (in
/// InitAfterLoading, for instance).
template <class T, class TSax> class SAXPersistVectorOfAnyTypes : public ISAXPersist, public SaxUnitHelper
{
public:
    SAXPersistVectorOfAnyTypes(Units units, std::string item, std::vector<T>* target)
        : SaxUnitHelper(units), m_item(std::move(item)), m_target(target)
    {
    }

    void SetDefaults() override { m_target->clear(); }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == m_item)
        {
            m_target->emplace_back();
            reader.PushTagHandlerHelper(new TSax(&m_target->back(), m_units));
        }
        return true;
    }

    bool Write(MSAXWriter& writer) const override
    {
        bool ok = true;
        for (T& entry : *m_target)
        {
            MSAXTagWriter element(writer, m_item.c_str());
            ok = TSax(&entry, m_units).Write(writer) && ok;
        }
        return ok;
    }

private:
    std::string m_item;
    std::vector<T>* m_target;
};

} // namespace GenericBuildParameters
