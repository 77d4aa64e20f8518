/*
 * Holds a label's settings and moves them through two formats: XML elements, by Write and
 * HandleTag, and a binary record, by _WriteFileIO and _ReadFileIO. The XML side finds values by
 * tag name and hands unknown tags to the base class. The binary side has no names, so its two
 * methods must agree on order, count and type of every value. Z1 and Z2 are kept in internal
 * units, not millimetres.
 */
#include "am/assemblies/Labels.h"

#include "SaxValues.h"

#include "common/filesystem/MFile.h"
#include "common/shared/MInternalUnits.h"

#include <cmath>

namespace TrevAM
{

namespace
{

// Rounds to the nearest internal unit, with halves going away from zero, so equal distances on
// both sides of zero stay symmetric. At 1000 units per mm, -0.5 gives -500 and 0.5 gives 500.
std::int64_t Millimetres(double mm)
{
    return static_cast<std::int64_t>(
        std::llround(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * mm));
}

// Gives null for a value outside the three modes; Write tests for that and then leaves the element
// out.
char const* Mode3DText(LabelParameters::eMode3D mode)
{
    switch (mode)
    {
    case LabelParameters::Raised:
        return "Raised";
    case LabelParameters::Engraved:
        return "Engraved";
    case LabelParameters::Solid:
        return "Solid";
    }
    return nullptr;
}

// Passes the reader's result on, so a flag that can't be read makes HandleTag return false.
// Mode3D, Z1 and Z2 return true whatever the read gave.
bool ReadFlag(MSAXReader& reader, bool& flag)
{
    return reader.ReadValue(flag);
}

} // namespace

LabelParameters::LabelParameters() : m_z1(Millimetres(-0.5)), m_z2(Millimetres(0.5)) {}

// Runs the default constructor first, so the members hold valid values before the assignment
// replaces them.
LabelParameters::LabelParameters(LabelParameters const& other) : LabelParameters()
{
    *this = other;
}

LabelParameters& LabelParameters::operator=(LabelParameters const& other)
{
    if (this == &other)
        return *this;
    MStlTextureParametersLabel::operator=(other);
    m_modeResize = other.m_modeResize;
    m_modeAlign = other.m_modeAlign;
    m_mode3D = other.m_mode3D;
    m_z1 = other.m_z1;
    m_z2 = other.m_z2;
    return *this;
}

bool LabelParameters::Write(MSAXWriter& writer) const
{
    using SaxValues::WriteElement;
    // The base class writes its own elements first. In the lines below, each call stands to the
    // left of "&& ok", so it runs even after an earlier failure: start and end tags stay paired,
    // and ok only remembers that something went wrong.
    bool ok = MStlTextureParametersLabel::Write(writer);
    ok = writer.WriteStartTag("ModeResize") && ok;
    ok = WriteElement(writer, "AutoExpand", m_modeResize.AutoExpand) && ok;
    ok = WriteElement(writer, "AutoShrink", m_modeResize.AutoShrink) && ok;
    ok = writer.WriteEndTag("ModeResize") && ok;
    ok = writer.WriteStartTag("ModeAlign") && ok;
    ok = WriteElement(writer, "CenterHorizontal", m_modeAlign.CenterHorizontal) && ok;
    ok = WriteElement(writer, "CenterVertical", m_modeAlign.CenterVertical) && ok;
    ok = writer.WriteEndTag("ModeAlign") && ok;
    if (char const* mode = Mode3DText(m_mode3D))
        ok = WriteElement(writer, "Mode3D", mode) && ok;
    // Z1 has to come before Z2, because HandleTag uses the Z1 already read when it checks Z2.
    ok = WriteElement(writer, "Z1", static_cast<long>(m_z1)) && ok;
    ok = WriteElement(writer, "Z2", static_cast<long>(m_z2)) && ok;
    return ok;
}

bool LabelParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // These two only group other elements. Accepting them is enough, since the flags inside arrive
    // here under their own tags.
    if (tag == "ModeResize" || tag == "ModeAlign")
        return true;
    if (tag == "AutoExpand")
        return ReadFlag(reader, m_modeResize.AutoExpand);
    if (tag == "AutoShrink")
        return ReadFlag(reader, m_modeResize.AutoShrink);
    if (tag == "CenterHorizontal")
        return ReadFlag(reader, m_modeAlign.CenterHorizontal);
    if (tag == "CenterVertical")
        return ReadFlag(reader, m_modeAlign.CenterVertical);
    if (tag == "Mode3D")
    {
        // A text that matches none of the three names leaves m_mode3D as it was, and the tag still
        // counts as handled.
        std::string const text = SaxValues::ReadText(reader);
        for (eMode3D mode : {Raised, Engraved, Solid})
            if (text == Mode3DText(mode))
                m_mode3D = mode;
        return true;
    }
    if (tag == "Z1" || tag == "Z2")
    {
        // Starts from the current bound, so a read that stores nothing leaves that bound
        // unchanged.
        long value = tag == "Z1" ? m_z1 : m_z2;
        reader.ReadValue(value);
        if (tag == "Z1")
            m_z1 = value;
        else
        {
            m_z2 = value;
            // Runs after Z2 only, when both bounds are known; running it after Z1 would test a Z2
            // that is still the default.
            ValidateParametersFromPelorin();
        }
        return true;
    }
    return MStlTextureParametersLabel::HandleTag(tag, reader);
}

// With 500 units for half a millimetre and Z1 at -200, a Z2 of 500 becomes 200, while a Z2 of 499
// stays. Only the XML path calls this; the binary path restores both bounds exactly as written.
void LabelParameters::ValidateParametersFromPelorin()
{
    // Older files stored a fixed +0.5 mm height; such a label's relief is symmetric about the surface.
    std::int64_t const half = static_cast<std::int32_t>(Millimetres(0.5));
    if (m_z2 == half)
        m_z2 = -m_z1;
}

// Writes on after a failure and reports it at the end. The result is true only if each count
// matched and the file itself also reports RESULT_OK.
bool LabelParameters::_WriteFileIO() const
{
    bool ok = m_file->WRITE(&m_enabled, 1) == 1;
    ok = _WriteString(m_template) && ok;
    ok = _WriteString(m_font) && ok;
    bool const styles[4] = {m_bold, m_italic, m_underline, m_strikeout};
    ok = m_file->WRITE(styles, 4) == 4 && ok;
    long const lengths[2] = {m_maxEdge, m_height};
    ok = m_file->WRITE(lengths, 2) == 2 && ok;
    // AutoShrink comes before AutoExpand here, the reverse of the XML order. _ReadFileIO relies on
    // these positions.
    bool const modes[4] = {m_modeResize.AutoShrink, m_modeResize.AutoExpand, m_modeAlign.CenterHorizontal,
                           m_modeAlign.CenterVertical};
    ok = m_file->WRITE(modes, 4) == 4 && ok;
    // Going through 32 unsigned bits keeps a negative value from spreading its sign into the wider
    // type: -1 is stored as 4294967295, and the reader's cast to 32 signed bits turns it back into
    // -1.
    unsigned long const mode = static_cast<unsigned long>(static_cast<std::uint32_t>(m_mode3D));
    ok = m_file->WRITE(&mode, 1) == 1 && ok;
    long const bounds[2] = {m_z1, m_z2};
    ok = m_file->WRITE(bounds, 2) == 2 && ok;
    return ok && m_file->GET_RESULT() == MFile::RESULT_OK;
}

bool LabelParameters::_ReadFileIO()
{
    // Everything is read into locals first, so a short or failed read returns false and leaves the
    // parameters untouched.
    bool enabled = true;
    std::string templ;
    std::string font;
    bool styles[4] = {};
    long lengths[2] = {};
    bool modes[4] = {};
    unsigned long mode = 0;
    long bounds[2] = {};
    // The conditions are evaluated from left to right, so their order is the record's layout and
    // must follow _WriteFileIO.
    if (m_file->READ(&enabled, 1) != 1 || !_ReadString(templ) || !_ReadString(font) ||
        m_file->READ(styles, 4) != 4 || m_file->READ(lengths, 2) != 2 || m_file->READ(modes, 4) != 4 ||
        m_file->READ(&mode, 1) != 1 || m_file->READ(bounds, 2) != 2)
        return false;
    m_enabled = enabled;
    m_template = templ;
    m_font = font;
    m_bold = styles[0];
    m_italic = styles[1];
    m_underline = styles[2];
    m_strikeout = styles[3];
    m_maxEdge = lengths[0];
    m_height = lengths[1];
    m_modeResize.AutoShrink = modes[0];
    m_modeResize.AutoExpand = modes[1];
    m_modeAlign.CenterHorizontal = modes[2];
    m_modeAlign.CenterVertical = modes[3];
    m_mode3D = static_cast<eMode3D>(static_cast<std::int32_t>(mode));
    m_z1 = bounds[0];
    m_z2 = bounds[1];
    return true;
}

} // namespace TrevAM
