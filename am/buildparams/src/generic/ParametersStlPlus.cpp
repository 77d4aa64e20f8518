/*
 * Reads and writes the ParametersStlPlus set as XML elements. While reading, group tags such as
 * Graphs and Textures are just accepted, so their children reach the same HandleTag, which picks
 * the field by tag name or by parent tag. The texture list doubles as state: a Texture tag appends
 * an entry, child tags fill the last entry, and the end tag drops it if it repeats the one before.
 * Unit cell content and the advanced shape options go to helper handlers pushed on the reader.
 */
#include "am/buildparams/generic/ParametersStlPlus.h"

#include "../fdm/DefaultDistance.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

namespace GenericBuildParameters
{

namespace
{
// Indexed by the eBoolean value, so the order must follow the enumerators; ConvertFromSaxString
// compares against the same spellings.
char const* const kBooleanNames[] = {"Unite", "Subtract", "Intersect"};
}

// These three distances hold when a Texture element leaves out MaxError, MinEdgeLength or
// ZoneWidth, because reading overwrites just the fields whose tags occur.
ParametersStlPlus::Texture::Texture()
    : maxError(GenericBuildParametersFDM::DefaultDistance(0.1)),
      minEdgeLength(GenericBuildParametersFDM::DefaultDistance(0.001)),
      zoneWidth(GenericBuildParametersFDM::DefaultDistance(5.0))
{
}

std::string ConvertToSaxString(ParametersStlPlus::eBoolean const& value)
{
    // The range test keeps a stray enum value from indexing past the three names; 3 gives an empty
    // text, which ConvertFromSaxString turns into Unite.
    return value >= 0 && value <= 2 ? kBooleanNames[value] : "";
}

ParametersStlPlus::eBoolean ConvertFromSaxString(std::string const& text)
{
    if (text == "Subtract")
        return ParametersStlPlus::Subtract;
    if (text == "Intersect")
        return ParametersStlPlus::Intersect;
    // Unknown, differently cased or empty text ends up here, so "subtract" reads as Unite and is
    // not reported.
    return ParametersStlPlus::Unite;
}

void ParametersStlPlusSax::SetDefaults()
{
    m_parameters->textures.clear();
}

bool ParametersStlPlusSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    ParametersStlPlus& p = *m_parameters;
    if (tag == "BooleanType")
    {
        std::string text;
        reader.ReadValue(text);
        p.booleanType = ConvertFromSaxString(text);
        return true;
    }
    if (tag == "Graphs" || tag == "Textures" || tag == "VolumeStructure")
        return true;
    if (tag == "BeamThickness")
        return ReadDistanceValue(reader, p.graphs.beamThickness);
    if (tag == "Accuracy")
        return ReadDistanceValue(reader, p.graphs.accuracy);
    if (tag == "Texture")
    {
        p.textures.emplace_back();
        return true;
    }
    // The parent check keeps these names from matching elsewhere, and the empty check is needed
    // because back() on an empty list is undefined.
    if (reader.GetParentTag(1) == "Texture" && !p.textures.empty())
    {
        ParametersStlPlus::Texture& t = p.textures.back();
        if (tag == "TextureName")
            return reader.ReadValue(t.name);
        if (tag == "White")
            return ReadDistanceValue(reader, t.white);
        if (tag == "Black")
            return ReadDistanceValue(reader, t.black);
        if (tag == "MaxError")
            return ReadDistanceValue(reader, t.maxError);
        if (tag == "MinEdgeLength")
            return ReadDistanceValue(reader, t.minEdgeLength);
        if (tag == "ZoneWidth")
            return ReadDistanceValue(reader, t.zoneWidth);
        return false;
    }
    if (reader.GetParentTag(1) == "VolumeStructure")
    {
        if (tag == "Enabled")
            return reader.ReadValue(p.volumeStructure.enabled);
        if (tag == "QRXUnitCell")
        {
            reader.PushTagHandlerHelper(new TrevAM::FileContentRead(p.volumeStructure.unitCell));
            return true;
        }
        return false;
    }
    if (tag == "AdvancedShapeOptions")
    {
        reader.PushTagHandlerHelper(
            new ParametersStlPlusAdvancedShapeOptionsSax(&p.advancedShapeOptions, m_units));
        return true;
    }
    return false;
}

void ParametersStlPlusSax::HandleEndTag(std::string const& tag)
{
    auto& textures = m_parameters->textures;
    // Only neighbours are compared: textures A, A, B, A are kept as A, B, A. The size test comes
    // first because size() - 2 would wrap around for a shorter list.
    if (tag == "Texture" && textures.size() >= 2 && textures.back() == textures[textures.size() - 2])
        textures.pop_back();
}

bool ParametersStlPlusSax::Write(MSAXWriter& writer) const
{
    ParametersStlPlus const& p = *m_parameters;
    bool ok = true;
    writer.WriteValue("BooleanType", ConvertToSaxString(p.booleanType));
    {
        MSAXTagWriter group(writer, "Graphs");
        // The write stands left of && ok, so a failed element is remembered without skipping the
        // ones after it.
        ok = WriteDistanceValue(writer, "BeamThickness", p.graphs.beamThickness) && ok;
        ok = WriteDistanceValue(writer, "Accuracy", p.graphs.accuracy) && ok;
    }
    {
        MSAXTagWriter group(writer, "Textures");
        for (auto const& t : p.textures)
        {
            MSAXTagWriter texture(writer, "Texture");
            writer.WriteValue("TextureName", t.name);
            ok = WriteDistanceValue(writer, "White", t.white) && ok;
            ok = WriteDistanceValue(writer, "Black", t.black) && ok;
            ok = WriteDistanceValue(writer, "MaxError", t.maxError) && ok;
            ok = WriteDistanceValue(writer, "MinEdgeLength", t.minEdgeLength) && ok;
            ok = WriteDistanceValue(writer, "ZoneWidth", t.zoneWidth) && ok;
        }
    }
    {
        MSAXTagWriter group(writer, "VolumeStructure");
        writer.WriteStartTag("Enabled");
        writer.WriteValue(p.volumeStructure.enabled);
        writer.WriteEndTag("Enabled");
        MSAXTagWriter cell(writer, "QRXUnitCell");
        TrevAM::FileContentWrite(p.volumeStructure.unitCell).Write(writer);
        ok = WriteDistanceValue(writer, "Thickness2D", p.advancedShapeOptions.thickness2D) && ok;
        ok = WriteDistanceValue(writer, "Overlap2D", p.advancedShapeOptions.overlap2D) && ok;
    }
    MSAXTagWriter group(writer, "AdvancedShapeOptions");
    // The handler takes a mutable pointer because it also serves reading, hence the const_cast;
    // its Write only reads the options.
    return ParametersStlPlusAdvancedShapeOptionsSax(
               const_cast<ParametersStlPlus::AdvancedShapeOptions*>(&p.advancedShapeOptions), m_units)
               .Write(writer) &&
           ok;
}

void ParametersStlPlusAdvancedShapeOptionsSax::SetDefaults()
{
    m_options->thickness2D = 0;
    m_options->overlap2D = 0;
}

bool ParametersStlPlusAdvancedShapeOptionsSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Thickness2D")
        return ReadDistanceValue(reader, m_options->thickness2D);
    if (tag == "Overlap2D")
        return ReadDistanceValue(reader, m_options->overlap2D);
    return false;
}

bool ParametersStlPlusAdvancedShapeOptionsSax::Write(MSAXWriter& writer) const
{
    // Both results are taken before they are combined, so a failure on Thickness2D does not
    // suppress Overlap2D.
    bool const thickness = WriteDistanceValue(writer, "Thickness2D", m_options->thickness2D);
    bool const overlap = WriteDistanceValue(writer, "Overlap2D", m_options->overlap2D);
    return thickness && overlap;
}

} // namespace GenericBuildParameters
