#pragma once

#include "am/common/properties/PersistentProperties.h"

#include "fileio/sax/ISAXPersist.h"

#include <string>

/// Reader and writer of one set as "Property" elements.
///
/// Attribute form: <Property Name="a" Type="integer" Deleted="true ">5</Property>
/// (the value's encoding is the element's content). Element form:
/// <Property><Type>integer</Type><Name>a</Name><Deleted>true</Deleted><Value>5</Value></Property>.
/// "Deleted" appears only for a deleted entry. Reading takes both forms (and
/// "Prop" for "Property") whatever the form chosen for writing; read entries
/// are inserted after the entries of their name, nothing is merged.
class PersistentPropertiesSax : public ISAXPersistHelper
{
public:
    /// `set` is not owned and must outlive the object.
    PersistentPropertiesSax(PersistentProperties* set, bool attributeForm);

    /// Writes every entry, deleted ones included, in the set's order. False
    /// when a value could not be written.
    bool Write(MSAXWriter& writer) const override;
    /// One child of the element holding the set, or of a "Property" element.
    /// False for an entry whose type no creator knows (the set stays as it
    /// was), for a "Value" before its "Type" and "Name", and for empty texts.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    bool _AddEntry(std::string const& type, std::string const& name, bool setDeleted, bool deleted,
                   MSAXReader& reader);

    PersistentProperties* m_set;
    std::string m_type;
    std::string m_name;
    bool m_deleted = false;
    bool m_attribute_form;
};
