/*
 * Saves and loads a material's four colours and its shininess, one tag for each. Write and
 * HandleTag have to agree on the tag names, since the reader fills a field by name and in any
 * order.
 */
#include "triangles/data/attributes/MStlMaterial.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <cstring>

bool MStlMaterialSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Ambient")
        return reader.ReadValue<unsigned int>(_material->m_ambient);
    if (tag == "Diffuse")
        return reader.ReadValue<unsigned int>(_material->m_diffuse);
    if (tag == "Specular")
        return reader.ReadValue<unsigned int>(_material->m_specular);
    if (tag == "Emissive")
        return reader.ReadValue<unsigned int>(_material->m_emissive);
    if (tag == "Shininess")
        return reader.ReadValue<float>(_material->m_shininess);
    // An unknown tag is reported as not handled, and the material keeps its values.
    return false;
}

bool MStlMaterialSax::Write(MSAXWriter& writer) const
{
    struct Entry
    {
        char const* tag;
        unsigned int value;
    } const colours[] = {{"Ambient", _material->m_ambient},
                         {"Diffuse", _material->m_diffuse},
                         {"Specular", _material->m_specular},
                         {"Emissive", _material->m_emissive}};
    bool ok = true;
    // Every entry is written even after a failure, because the writer call comes before "&& ok";
    // start and end tags therefore stay paired.
    for (Entry const& entry : colours)
    {
        ok = writer.WriteStartTag(entry.tag) && ok;
        ok = writer.WriteValue<unsigned int>(entry.value) && ok;
        ok = writer.WriteEndTag(entry.tag) && ok;
    }
    ok = writer.WriteValue("Shininess", _material->m_shininess, 8, false) && ok;
    return ok;
}
