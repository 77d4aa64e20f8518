/*
 * Stores a property set in a binary undo record and restores it. The record is a 32-bit count
 * followed by name, type, deleted byte and value for each entry. Both directions must keep this
 * order, as nothing in the record marks where a field starts. A value takes part only if it also
 * implements the undo interface, and a set nested as a value runs through the same two classes.
 */
#include "am/common/properties/PersistentPropertiesUndo.h"

#include "am/common/properties/PersistentPropertyCreator.h"

#include "common/filesystem/MFile.h"

#include <limits>

namespace
{

// The smallest record of one entry: two empty texts and the deleted byte.
constexpr unsigned long long MinimumEntryBytes = 2 + 2 + 1;

IPersistentPropertyUndo* UndoFormOf(IPersistentProperty& value)
{
    return dynamic_cast<IPersistentPropertyUndo*>(&value);
}

} // namespace

PersistentPropertiesUndoWrite::PersistentPropertiesUndoWrite(PersistentProperties const* set, MFile& file)
    : m_set(set), m_file(file)
{
}

bool PersistentPropertiesUndoWrite::Write()
{
    auto const& entries = m_set->GetEntries();
    // The count is stored in 32 bits, so a larger set is refused instead of being cut short.
    if (entries.size() > std::numeric_limits<unsigned int>::max())
        return false;
    unsigned int const count = static_cast<unsigned int>(entries.size());
    // The return value is in bytes: one 32-bit number makes 4.
    if (m_file.WriteInt32(&count, 1) != 4)
        return false;
    for (auto const& [name, value] : entries)
    {
        IPersistentPropertyUndo const* undo = dynamic_cast<IPersistentPropertyUndo const*>(value.get());
        if (undo == nullptr)
            return false; // a value without an undo form cannot be recorded
        bool const deleted = value->IsDeleted();
        if (!TrevAM::UndoForm::WriteString(m_file, name) || !TrevAM::UndoForm::WriteString(m_file, value->GetType())
            || m_file.WRITE(&deleted, 1) != 1 || !undo->_Write(m_file))
            return false;
    }
    return m_file.GET_RESULT() == 0;
}

PersistentPropertiesUndoRead::PersistentPropertiesUndoRead(PersistentProperties* set, MFile& file)
    : m_set(set), m_file(file)
{
}

// Replaces the set's content. On failure the set is not restored: it holds the entries read
// completely up to that point.
bool PersistentPropertiesUndoRead::Read()
{
    m_set->Clear();
    unsigned int count = 0;
    if (m_file.ReadInt32(&count, 1) != 4)
        return false;
    // Checks the count against what the file can still hold before looping. With 12 bytes left, 12
    // / 5 allows 2 entries, so a count of 3 is refused.
    if (count > TrevAM::UndoForm::RemainingBytes(m_file) / MinimumEntryBytes)
        return false;
    for (unsigned int i = 0; i < count; ++i)
    {
        std::string name;
        std::string type;
        bool deleted = false;
        // The short-circuit evaluation also fixes the order in which the fields are taken from the
        // file.
        if (!TrevAM::UndoForm::ReadString(m_file, name) || !TrevAM::UndoForm::ReadString(m_file, type)
            || m_file.READ(&deleted, 1) != 1)
            return false;
        // The record does not store the value's length, so an unknown type
        // cannot be skipped: the read stops here.
        std::unique_ptr<IPersistentProperty> value(IPersistentPropertyCreator::__CreateProperty(type));
        if (value == nullptr)
            return false;
        IPersistentPropertyUndo* undo = UndoFormOf(*value);
        if (undo == nullptr)
            return false;
        value->SetDeleted(deleted);
        if (!undo->_Read(m_file))
            return false;
        m_set->_InsertProperty(name, std::move(value));
    }
    return true;
}

template <> std::string GetTypeOfProperty<PersistentProperties>(PersistentProperties const&)
{
    // This name is stored in records and files as the type, and reading looks up a creator by it.
    return "Properties";
}

bool WriteValueOfProperty(PersistentProperties const& value, MFile& file)
{
    return PersistentPropertiesUndoWrite(&value, file).Write();
}

bool ReadValueOfProperty(PersistentProperties& value, MFile& file)
{
    return PersistentPropertiesUndoRead(&value, file).Read();
}
