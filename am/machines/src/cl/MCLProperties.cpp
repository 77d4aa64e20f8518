/*
 * Connects the parameter structures to the persistent property system. GetTypeOfProperty names the
 * type of a value, CreateProperty turns such a name back into an empty property, and
 * HandleValueOfProperty lets the value itself handle the child elements. Indexed sets add a
 * default entry and a numbered list on top of this, with code shared by the scanning and
 * post-process entries. The type names appear in several places here and must agree exactly, or a
 * stored property is not recognised when read.
 */
#include "am/machines/cl/MCLProperties.h"

#include "common/filesystem/MFile.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"

// This name must equal the one that CreateProperty tests and, for the types registered at the end,
// the one given to the creator.
template <> std::string GetTypeOfProperty<MCLParameters>(MCLParameters const&)
{
    return "CLParameters";
}
template <> std::string GetTypeOfProperty<MCLPlatformParameters>(MCLPlatformParameters const&)
{
    return "CLPlatformParameters";
}
template <> std::string GetTypeOfProperty<MCLPostProcessParameters>(MCLPostProcessParameters const&)
{
    // The name differs from that of the class; it is also the element name under which
    // MCLPlatformParameters nests these values.
    return "CLPlatformProcessParameters";
}
template <> std::string GetTypeOfProperty<MCLBuildParameters>(MCLBuildParameters const&)
{
    return "CLBuildParameters";
}
template <> std::string GetTypeOfProperty<MCLScanningParameters>(MCLScanningParameters const&)
{
    return "CLComponentProcessParameters";
}
template <>
std::string GetTypeOfProperty<IndexedProperties<MCLScanningParameters>>(IndexedProperties<MCLScanningParameters> const&)
{
    return "IndexedCLComponentProcessParameters";
}
template <>
std::string
GetTypeOfProperty<IndexedProperties<MCLPostProcessParameters>>(IndexedProperties<MCLPostProcessParameters> const&)
{
    return "IndexedCLComponentPostProcessParameters";
}

namespace
{

// Handles the children of an indexed set. Entries carry no number in the XML: their order decides
// the index, so in a set that starts empty the third "Property" becomes index 2.
template <class Entry> bool HandleIndexedTag(IndexedProperties<Entry>& set, std::string const& tag, MSAXReader& reader)
{
    if (tag == "Default")
    {
        // Index -1 stands for the default entry, which exists without being added.
        reader.PushTagHandler(set.GetProperty(-1));
        return true;
    }
    if (tag == "Property")
    {
        // Each element appends an entry, so reading into a set that already has some puts the new
        // ones after them.
        reader.PushTagHandler(set.AddProperty());
        return true;
    }
    return false;
}

// Writes the default first and then the entries by rising index, which lets HandleIndexedTag
// rebuild the same indices.
template <class Entry> void WriteIndexed(IndexedProperties<Entry> const& set, MSAXWriter& writer)
{
    {
        // The block closes "Default" before the first "Property" starts, so the two are siblings.
        MSAXTagWriter element(writer, "Default");
        set.GetProperty(-1)->Write(writer);
    }
    for (long i = 0; i < set.GetNumProperties(); ++i)
    {
        MSAXTagWriter element(writer, "Property");
        set.GetProperty(i)->Write(writer);
    }
}

} // namespace

// The members are specialised for each entry type and forward to one shared template, so both
// kinds of set have the same XML form.
template <> bool IndexedProperties<MCLScanningParameters>::HandleTag(std::string const& tag, MSAXReader& reader)
{
    return HandleIndexedTag(*this, tag, reader);
}
template <> bool IndexedProperties<MCLPostProcessParameters>::HandleTag(std::string const& tag, MSAXReader& reader)
{
    return HandleIndexedTag(*this, tag, reader);
}
template <> bool IndexedProperties<MCLScanningParameters>::Write(MSAXWriter& writer) const
{
    WriteIndexed(*this, writer);
    return true;
}
template <> bool IndexedProperties<MCLPostProcessParameters>::Write(MSAXWriter& writer) const
{
    WriteIndexed(*this, writer);
    return true;
}
// Resets the default as well as removing the entries; clearing the list alone would leave old
// default values behind.
template <> void IndexedProperties<MCLScanningParameters>::Clear()
{
    m_default = MCLScanningParameters();
    m_elements.clear();
}
template <> void IndexedProperties<MCLPostProcessParameters>::Clear()
{
    m_default = MCLPostProcessParameters();
    m_elements.clear();
}

// Every value writes its own elements and reads by becoming the handler of the value element's
// children; the answers of its Write do not reach the property set.
#define TREV_CL_ELEMENT_FORM(Type)                                                                      \
    bool WriteValueOfProperty(Type const& value, MSAXWriter& writer)                                    \
    {                                                                                                    \
        value.Write(writer);                                                                             \
        return true;                                                                                     \
    }                                                                                                    \
    bool HandleValueOfProperty(Type& value, MSAXReader& reader)                                         \
    {                                                                                                    \
        reader.PushTagHandler(&value);                                                                   \
        return true;                                                                                     \
    }

// These values are not part of undo records.
#define TREV_CL_NO_UNDO_FORM(Type)                                                                      \
    bool WriteValueOfProperty(Type const&, MFile&) { return true; }                                     \
    bool ReadValueOfProperty(Type&, MFile&) { return true; }

// A further property type needs a line here and in the list below, a GetTypeOfProperty
// specialisation and a branch in CreateProperty. The indexed post-process set is absent from the
// second list because it has its own MFile functions below; listing it there would define them
// twice.
TREV_CL_ELEMENT_FORM(MCLParameters)
TREV_CL_ELEMENT_FORM(MCLPlatformParameters)
TREV_CL_ELEMENT_FORM(MCLPostProcessParameters)
TREV_CL_ELEMENT_FORM(MCLBuildParameters)
TREV_CL_ELEMENT_FORM(MCLScanningParameters)
TREV_CL_ELEMENT_FORM(IndexedProperties<MCLScanningParameters>)
TREV_CL_ELEMENT_FORM(IndexedProperties<MCLPostProcessParameters>)

TREV_CL_NO_UNDO_FORM(MCLParameters)
TREV_CL_NO_UNDO_FORM(MCLPlatformParameters)
TREV_CL_NO_UNDO_FORM(MCLPostProcessParameters)
TREV_CL_NO_UNDO_FORM(MCLBuildParameters)
TREV_CL_NO_UNDO_FORM(MCLScanningParameters)
TREV_CL_NO_UNDO_FORM(IndexedProperties<MCLScanningParameters>)

bool WriteValueOfProperty(IndexedProperties<MCLPostProcessParameters> const& value, MFile& file)
{
    // The record consists of the number of entries alone, as one 32-bit value; the default and the
    // contents of the entries are not put in it.
    unsigned int const count = static_cast<unsigned int>(value.GetNumProperties());
    // Success means that the four bytes of the single count were written.
    return file.WriteInt32(&count, 1) == 4;
}

// Reads the count and appends that many new entries behind those already in the set: with 2
// present and a count of 3, the set ends up with 5. The new entries hold whatever AddProperty
// gives them.
bool ReadValueOfProperty(IndexedProperties<MCLPostProcessParameters>& value, MFile& file)
{
    unsigned int count = 0;
    // A short read ends here, before the set is touched.
    if (file.ReadInt32(&count, 1) != 4)
        return false;
    // Checked before anything is appended: a malformed count adds nothing.
    if (count > kMaxIndexedPostProcessUndoEntries)
        return false;
    for (unsigned int i = 0; i < count; ++i)
        value.AddProperty();
    return true;
}

// Returns a newly allocated property for a known type name and null for any other. The match is
// exact, including upper and lower case.
IPersistentProperty* PersistentPropertySaxHandlerConceptLaser::CreateProperty(std::string const& type) const
{
    if (type == "CLParameters")
        return new PersistentProperty<MCLParameters>();
    if (type == "CLPlatformParameters")
        return new PersistentProperty<MCLPlatformParameters>();
    // The platform's post-process values have this name, while the indexed set of the same
    // structure has "Component" in its name; the two are different property types.
    if (type == "CLPlatformProcessParameters")
        return new PersistentProperty<MCLPostProcessParameters>();
    if (type == "CLBuildParameters")
        return new PersistentProperty<MCLBuildParameters>();
    if (type == "CLComponentProcessParameters")
        return new PersistentProperty<MCLScanningParameters>();
    if (type == "IndexedCLComponentProcessParameters")
        return new PersistentProperty<IndexedProperties<MCLScanningParameters>>();
    if (type == "IndexedCLComponentPostProcessParameters")
        return new PersistentProperty<IndexedProperties<MCLPostProcessParameters>>();
    return nullptr;
}

namespace
{
// Registered while the library is loaded, in this order, and removed when it is unloaded.
PersistentPropertySaxHandlerConceptLaser const g_concept_laser_handler;
// These names repeat those used by CreateProperty and GetTypeOfProperty, so a change must be made
// in all three places.
PersistentPropertyCreator<MCLScanningParameters> const g_scanning_creator("CLComponentProcessParameters");
PersistentPropertyCreator<IndexedProperties<MCLScanningParameters>> const
    g_indexed_scanning_creator("IndexedCLComponentProcessParameters");
PersistentPropertyCreator<MCLParameters> const g_parameters_creator("CLParameters");
} // namespace
