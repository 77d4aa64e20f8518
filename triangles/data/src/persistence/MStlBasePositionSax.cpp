/*
 * Stores the placement matrices of a mesh as text and reads them back. A matrix becomes 16 numbers
 * separated by blanks, and the parser accepts exactly that many. Identity matrices for the world
 * transformation and the preferred position are left out on writing, so a missing tag leaves the
 * object's current value untouched on reading. Named user positions are written in full, one
 * element each.
 */
#include "triangles/data/persistence/MStlBasePositionSax.h"

#include "triangles/data/attributes/MStlBasePosition.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Seventeen significant digits let a double survive the trip through text unchanged. The longest
// such number takes about 24 characters, so the buffer of 40 suffices.
std::string MatrixText(MMTransformMatrix const& m)
{
    double values[16];
    m.ConvertToDouble16(values);
    std::string text;
    char buffer[40];
    for (int i = 0; i < 16; ++i)
    {
        std::snprintf(buffer, sizeof buffer, "%.17g", values[i]);
        if (i > 0)
            text += ' ';
        text += buffer;
    }
    return text;
}

// Parses exactly 16 numbers; false when the text holds fewer or something else.
bool ParseMatrix(std::string const& text, MMTransformMatrix& m)
{
    double values[16];
    char const* p = text.c_str();
    for (double& value : values)
    {
        char* end = nullptr;
        // strtod skips leading white space itself; an end pointer that has not moved means no
        // number was found.
        value = std::strtod(p, &end);
        if (end == p)
            return false;
        p = end;
    }
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    // Anything left after the white space fails the parse, so a 17th number is refused as well.
    return *p == '\0' && m.MakeFromDouble16(values);
}

bool WriteMatrix(MSAXWriter& writer, char const* tag, MMTransformMatrix const& m)
{
    bool ok = writer.WriteStartTag(tag);
    ok = writer.WriteValue(MatrixText(m)) && ok;
    return writer.WriteEndTag(tag) && ok;
}

// Unreadable text gives the identity instead of an error, so these tags count as handled either
// way.
MMTransformMatrix ReadMatrixOrIdentity(MSAXReader& reader)
{
    MMTransformMatrix m;
    if (!ParseMatrix(reader._GetCurrentData(), m))
        m.MakeIdentity();
    return m;
}
} // namespace

bool MStlBasePositionSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = true;
    if (!_position->GetTransformationToWorld().IsIdentity())
        ok = WriteMatrix(writer, "TransformationToWorld", _position->GetTransformationToWorld()) && ok;
    if (!_position->GetPreferredPosition().IsIdentity())
        ok = WriteMatrix(writer, "PreferredPosition", _position->GetPreferredPosition()) && ok;
    for (auto const& entry : _position->GetUserPositions())
    {
        ok = writer.WriteStartTag("UserPosition") && ok;
        ok = writer.WriteAttribute("id", entry.first) && ok;
        ok = writer.WriteValue(MatrixText(entry.second)) && ok;
        ok = writer.WriteEndTag("UserPosition") && ok;
    }
    return ok;
}

bool MStlBasePositionSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "TransformationToWorld")
    {
        _position->_SetTransformationToWorld(ReadMatrixOrIdentity(reader));
        return true;
    }
    if (tag == "PreferredPosition")
    {
        _position->SetPreferredPosition(ReadMatrixOrIdentity(reader));
        return true;
    }
    if (tag == "UserPosition")
    {
        std::string const name = reader._GetAttribute("id");
        MMTransformMatrix m;
        // Stricter than the two tags above: without a name or a valid matrix the tag is refused
        // and no position is stored.
        if (name.empty() || !ParseMatrix(reader._GetCurrentData(), m))
            return false;
        _position->SetUserPosition(name, m);
        return true;
    }
    return false;
}
