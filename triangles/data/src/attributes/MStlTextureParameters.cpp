/*
 * Holds the displacement and label settings of a texture and stores them as tagged values. Write
 * emits one element per field, and HandleTag takes the same tag names back one at a time, so a new
 * field needs a matching line in both. Lengths are 64-bit integers whose defaults are scaled by
 * MUnit::GetIE().
 */
#include "triangles/data/attributes/MStlTextureParameters.h"

#include "common/shared/MUnit.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

namespace
{
// The cast cuts off any fraction: if GetIE() were 1000, a factor of 0.05 would give 50.
std::int64_t Length(double factor)
{
    return static_cast<std::int64_t>(static_cast<double>(MUnit::GetIE()) * factor);
}

// The end tag is written even when the value fails, so elements stay balanced. Each call stands to
// the left of && ok, otherwise an earlier failure would skip it.
template <class T> bool Put(MSAXWriter& writer, char const* tag, T const& value)
{
    bool ok = writer.WriteStartTag(tag);
    ok = writer.WriteValue(value) && ok;
    return writer.WriteEndTag(tag) && ok;
}
} // namespace

MStlTextureParametersDisplacement::MStlTextureParametersDisplacement()
    : m_dispWhite(Length(0.1)), m_dispBlack(Length(0.0)), m_maxError(Length(0.05)), m_minEdgeLength(Length(1.0))
{
}

bool MStlTextureParametersDisplacement::Write(MSAXWriter& writer) const
{
    bool ok = Put(writer, "Enabled", m_enabled);
    ok = Put(writer, "DispWhite", m_dispWhite) && ok;
    ok = Put(writer, "DispBlack", m_dispBlack) && ok;
    ok = Put(writer, "MaxError", m_maxError) && ok;
    return Put(writer, "MinEdgeLength", m_minEdgeLength) && ok;
}

// The result tells whether the tag belongs to this class. For an unknown tag nothing is read and
// no field changes.
bool MStlTextureParametersDisplacement::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Enabled")
        reader.ReadValue(m_enabled);
    else if (tag == "DispWhite")
        reader.ReadValue(m_dispWhite);
    else if (tag == "DispBlack")
        reader.ReadValue(m_dispBlack);
    else if (tag == "MaxError")
        reader.ReadValue(m_maxError);
    else if (tag == "MinEdgeLength")
        reader.ReadValue(m_minEdgeLength);
    else
        return false;
    return true;
}

MStlTextureParametersLabel::MStlTextureParametersLabel() : m_maxEdge(Length(0.1)), m_height(Length(1.0)) {}

// A failed field does not stop the rest from being written; the combined result reports it.
bool MStlTextureParametersLabel::Write(MSAXWriter& writer) const
{
    bool ok = Put(writer, "Enabled", m_enabled);
    ok = writer.WriteValue("Template", m_template) && ok;
    ok = writer.WriteValue("Font", m_font) && ok;
    ok = Put(writer, "Bold", m_bold) && ok;
    ok = Put(writer, "Italic", m_italic) && ok;
    ok = Put(writer, "Underline", m_underline) && ok;
    ok = Put(writer, "Strikeout", m_strikeout) && ok;
    ok = Put(writer, "MaxEdge", m_maxEdge) && ok;
    return Put(writer, "Height", m_height) && ok;
}

bool MStlTextureParametersLabel::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Enabled")
        reader.ReadValue(m_enabled);
    else if (tag == "Template")
        reader.ReadValue(m_template);
    else if (tag == "Font")
        reader.ReadValue(m_font);
    else if (tag == "Bold")
        reader.ReadValue(m_bold);
    else if (tag == "Italic")
        reader.ReadValue(m_italic);
    else if (tag == "Underline")
        reader.ReadValue(m_underline);
    else if (tag == "Strikeout")
        reader.ReadValue(m_strikeout);
    else if (tag == "MaxEdge")
        reader.ReadValue(m_maxEdge);
    else if (tag == "Height")
        reader.ReadValue(m_height);
    else
        return false;
    return true;
}
