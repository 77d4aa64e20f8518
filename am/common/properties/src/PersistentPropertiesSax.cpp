/*
 * Writes a property set as Property elements and rebuilds it from tag callbacks. The attribute
 * form puts name, type and deleted flag on the element itself, and the element form nests them as
 * children. The reader tells the forms apart by the attributes it finds, not by the constructor
 * flag. In the element form the members collect the children until Value arrives and creates the
 * entry.
 */
#include "am/common/properties/PersistentPropertiesSax.h"

#include "am/common/properties/PersistentPropertyCreator.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

#include <memory>

PersistentPropertiesSax::PersistentPropertiesSax(PersistentProperties* set, bool attributeForm)
    : m_set(set), m_attribute_form(attributeForm)
{
}

bool PersistentPropertiesSax::Write(MSAXWriter& writer) const
{
    bool ok = true;
    for (auto const& [name, value] : m_set->GetEntries())
    {
        MSAXTagWriter property(writer, "Property");
        if (m_attribute_form)
        {
            // The call stands left of ok, so writing goes on after a failure while the failure is
            // still remembered.
            ok = writer.WriteAttribute("Name", name) && ok;
            ok = writer.WriteAttribute("Type", value->GetType()) && ok;
            if (value->IsDeleted())
                ok = writer.WriteAttribute("Deleted", true) && ok;
            ok = value->WriteValue(writer) && ok;
        }
        else
        {
            ok = writer.WriteValue("Type", value->GetType()) && ok;
            ok = writer.WriteValue("Name", name) && ok;
            if (value->IsDeleted())
            {
                MSAXTagWriter deleted(writer, "Deleted");
                ok = deleted.WriteValue(true) && ok;
            }
            MSAXTagWriter content(writer, "Value");
            ok = value->WriteValue(writer) && ok;
        }
    }
    return ok;
}

bool PersistentPropertiesSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Prop" || tag == "Property")
    {
        // Without this reset, an element lacking one of its children would inherit the value of
        // the entry before it.
        m_type.clear();
        m_name.clear();
        m_deleted = false;
        std::string const type = reader._GetAttribute("Type");
        if (type.empty())
            return true; // the element form: the children follow
        std::string const name = reader._GetAttribute("Name");
        if (name.empty())
            return true;
        bool deleted = false;
        // An absent attribute leaves the new value's own deleted flag untouched.
        bool const hasDeleted = reader.ReadAttribute(deleted, "Deleted");
        return _AddEntry(type, name, hasDeleted, deleted, reader);
    }
    if (tag == "Type")
        return reader.ReadValue(m_type);
    if (tag == "Name")
        return reader.ReadValue(m_name);
    if (tag == "Deleted")
        return reader.ReadValue(m_deleted);
    if (tag == "Value")
    {
        // Type and Name must both have been read before Value, since the value object is created
        // here.
        if (m_type.empty() || m_name.empty())
            return false;
        return _AddEntry(m_type, m_name, true, m_deleted, reader);
    }
    return true; // foreign elements inside a set are passed over
}

bool PersistentPropertiesSax::_AddEntry(std::string const& type, std::string const& name, bool setDeleted,
                                        bool deleted, MSAXReader& reader)
{
    std::unique_ptr<IPersistentProperty> value(IPersistentPropertyCreator::__CreateProperty(type));
    if (value == nullptr)
        return false;
    if (setDeleted)
        value->SetDeleted(deleted);
    // The entry goes into the set before its content is read, because a nested set only installs a
    // handler in HandleValue and is filled by later tags. The value must already be at its lasting
    // place.
    IPersistentProperty& inserted = m_set->_InsertProperty(name, std::move(value));
    return inserted.HandleValue(reader);
}

bool WriteValueOfProperty(PersistentProperties const& value, MSAXWriter& writer)
{
    // The cast only satisfies the constructor, which reading shares; Write does not change the
    // set.
    return PersistentPropertiesSax(const_cast<PersistentProperties*>(&value), true).Write(writer);
}

bool HandleValueOfProperty(PersistentProperties& value, MSAXReader& reader)
{
    // Returns before anything is read, so the set must outlive the handler's work.
    reader.PushTagHandlerHelper(new PersistentPropertiesSax(&value, false));
    return true;
}
