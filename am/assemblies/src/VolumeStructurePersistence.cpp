/*
 * Saves and restores volume structures in two forms, tagged elements and a compact binary record.
 * The list adds an empty structure for each entry and lets a VolumeStructureSaxRead fill it, while
 * VolumeStructureSaxWrite does the reverse; the unit shape is passed on to ShapeSaxRead and
 * ShapeSaxWrite. Both forms store the enums and the probability density as text through the same
 * converters. The binary form carries no field names, so its write and read methods must keep the
 * same fields in the same order.
 */
#include "am/assemblies/VolumeStructures.h"

#include "EntryLists.h"
#include "SaxValues.h"

#include "am/assemblies/ShapePersistence.h"
#include "common/filesystem/MFile.h"
#include "fileio/sax/MSAXError.h"

#include <boost/lexical_cast.hpp>

#include <sstream>

// The coordinates go out as x, y, z, and the matching operator>> relies on that order.
MStreamTextOut& operator<<(MStreamTextOut& out, MMPoint3d<double> const& point)
{
    return out << point.x << point.y << point.z;
}

MStreamTextOut& operator<<(MStreamTextOut& out, MMPoint3dIntegerTypes<long> const& point)
{
    return out << point.x << point.y << point.z;
}

// Does not check the stream between coordinates, so after a failure the point may be partly
// changed and the caller has to look at the stream's state.
MStreamTextIn& operator>>(MStreamTextIn& in, MMPoint3d<double>& point)
{
    in >> point.x;
    in >> point.y;
    in >> point.z;
    return in;
}

MStreamTextIn& operator>>(MStreamTextIn& in, MMPoint3dIntegerTypes<long>& point)
{
    in >> point.x;
    in >> point.y;
    in >> point.z;
    return in;
}

namespace TrevAM
{

namespace VolumeStructureSaxConverter
{

// These words are what documents and binary records contain. Renaming one would make existing data
// fall into the fallback of StringToPostProcessMode.
std::string PostProcessModeToString(VolumeStructure::ePostProcess const& mode)
{
    switch (mode)
    {
    case VolumeStructure::NoPostProcess:
        return "NoPostProcess";
    case VolumeStructure::Intersect:
        return "Intersect";
    case VolumeStructure::Subtract:
        return "Subtract";
    case VolumeStructure::Trim:
        return "Trim";
    }
    // Reached for a value outside the enum; the empty text is read back as Trim.
    return std::string();
}

// Does not fail: "Trim", an empty text and any unknown word all give Trim. The comparison is
// case-sensitive, so "subtract" gives Trim as well.
VolumeStructure::ePostProcess StringToPostProcessMode(std::string const& text)
{
    if (text == "NoPostProcess")
        return VolumeStructure::NoPostProcess;
    if (text == "Intersect")
        return VolumeStructure::Intersect;
    if (text == "Subtract")
        return VolumeStructure::Subtract;
    return VolumeStructure::Trim;
}

// Works like PostProcessModeToString; a value outside the enum gives an empty text, which is read
// back as None.
std::string BorderRougheningToString(VolumeStructure::BorderRougheningType type)
{
    switch (type)
    {
    case VolumeStructure::Offset:
        return "Offset";
    case VolumeStructure::Extension:
        return "Extension";
    case VolumeStructure::None:
        return "None";
    }
    return std::string();
}

VolumeStructure::BorderRougheningType StringToBorderRoughening(std::string const& text)
{
    if (text == "Offset")
        return VolumeStructure::Offset;
    if (text == "Extension")
        return VolumeStructure::Extension;
    // Unknown words fall back to None, so an unreadable type switches the roughening off and
    // raises no error.
    return VolumeStructure::None;
}

// Puts one blank between values and none at the ends, as StringToVector turns down a blank at
// either end. The values 0.5, 1 and 2 give "0.5 1 2", and an empty list gives an empty text.
std::string VectorToString(std::vector<double> const& values)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out << (i == 0 ? "" : " ") << values[i];
    return out.str();
}

// Returns false at the first piece that is not a number; the values read up to there stay in the
// list, so a caller must not use it after a failure. An empty text is a valid empty list.
bool StringToVector(std::vector<double>& values, std::string const& text)
{
    values.clear();
    if (text.empty())
        return true;
    std::size_t start = 0;
    while (true)
    {
        // For "0.5  1" with two blanks, the first piece ends at position 3, the search for the
        // next non-blank finds position 5, and "1" is the last piece because no blank follows.
        std::size_t end = text.find(' ', start);
        std::string const piece =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        try
        {
            // A blank at the start makes the first piece empty, which lexical_cast turns down.
            values.push_back(boost::lexical_cast<double>(piece));
        }
        catch (boost::bad_lexical_cast const&)
        {
            return false;
        }
        if (end == std::string::npos)
            return true;
        // Skips a run of blanks, so several of them between two numbers count as one.
        start = text.find_first_not_of(' ', end);
        if (start == std::string::npos)
            return false; // a trailing blank
    }
}

} // namespace VolumeStructureSaxConverter

namespace
{

using namespace VolumeStructureSaxConverter;
using SaxValues::WriteElement;

// Enabled, an empty shape record, empty texts, the doubles and integers of every field.
constexpr std::uint64_t kStructureRecordBytes =
    1 + 1 + 2 + 1 + 3 * 8 + 6 * 8 + 3 * 8 + 3 * 8 + 3 * 8 + 3 * 8 + 2 + 3 * 8 + 2 + 1 + 8 + 1 + 8;

// Gives the five plain numbers of the border the same format arguments, so they are all written
// alike.
bool WriteDouble(MSAXWriter& writer, char const* tag, double value)
{
    return writer.WriteValue(tag, value, 17, false);
}

} // namespace

bool VolumeStructureSaxWrite::Write(MSAXWriter& writer) const
{
    VolumeStructure const& s = *m_structure;
    // The writing call stands before "&& ok" in each following line, so later elements and end
    // tags are still written after a failure, and the result stays false.
    bool ok = WriteElement(writer, "Enabled", s.m_enabled);
    ok = writer.WriteStartTag("UnitShape") && ok;
    // The unit shape gets a default context, so options set for the surrounding document are not
    // passed on to it.
    ok = ShapeSaxWrite(&s.m_unitShape, QRXFileContextWrite()).Write(writer) && ok;
    ok = writer.WriteEndTag("UnitShape") && ok;
    ok = WriteElement(writer, "ModePostProcess", PostProcessModeToString(s.m_modePostProcess)) && ok;
    ok = WriteElement(writer, "UseUnitSize", s.m_useUnitSize) && ok;
    ok = WriteElement(writer, "Size", s.m_size) && ok;
    ok = writer.WriteStartTag("Randomization") && ok;
    // Min and Max are recognised on reading by their parent tag, so they must stay inside
    // Randomization.
    ok = WriteElement(writer, "Min", s.m_randomization.Min) && ok;
    ok = WriteElement(writer, "Max", s.m_randomization.Max) && ok;
    ok = writer.WriteEndTag("Randomization") && ok;
    ok = writer.WriteStartTag("Positioning") && ok;
    ok = WriteElement(writer, "Angles", s.m_positioning.Angles) && ok;
    ok = WriteElement(writer, "Offset", s.m_positioning.Offset) && ok;
    ok = WriteElement(writer, "CellDistance", s.m_positioning.CellDistance) && ok;
    ok = writer.WriteEndTag("Positioning") && ok;
    ok = WriteElement(writer, "Overlap", s.m_overlap.Value) && ok;
    VolumeStructure::Border const& b = s.m_border;
    ok = writer.WriteStartTag("Border") && ok;
    ok = WriteElement(writer, "RougheningType", BorderRougheningToString(b.RougheningType)) && ok;
    ok = WriteDouble(writer, "OffsetResolution", b.OffsetResolution) && ok;
    ok = WriteDouble(writer, "MaxBound", b.MaxBound) && ok;
    ok = WriteDouble(writer, "MinBound", b.MinBound) && ok;
    ok = WriteElement(writer, "ProbabilityDensity", VectorToString(b.ProbabilityDensity)) && ok;
    ok = WriteElement(writer, "UseMaxExtension", b.UseMaxExtension) && ok;
    ok = WriteDouble(writer, "MaxExtension", b.MaxExtension) && ok;
    ok = WriteElement(writer, "UseFilterByAngle", b.UseFilterByAngle) && ok;
    ok = WriteDouble(writer, "MaxAngle", b.MaxAngle) && ok;
    ok = writer.WriteEndTag("Border") && ok;
    return ok;
}

// Tags of the structure itself are tested first, then those that count only under a certain
// parent. A tag that fits none of them returns false.
bool VolumeStructureSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    VolumeStructure& s = *m_structure;
    std::string const parent = reader.GetParentTag(1);
    if (tag == "Enabled")
    {
        // Sets the field directly and not through SetEnabled, so no mesh is created here; the mesh
        // comes from UnitShape.
        reader.ReadValue(s.m_enabled);
        return true;
    }
    if (tag == "ModePostProcess")
    {
        s.m_modePostProcess = StringToPostProcessMode(SaxValues::ReadText(reader));
        return true;
    }
    if (tag == "UnitShape")
    {
        // From here the tags inside UnitShape go to the new handler, which writes straight into
        // this structure's unit shape.
        reader.PushTagHandlerHelper(new ShapeSaxRead(&s.m_unitShape, QRXFileContextRead()));
        return true;
    }
    if (tag == "UseUnitSize")
        return reader.ReadValue(s.m_useUnitSize);
    if (tag == "Size")
        return reader.ReadValue(s.m_size);
    // The group tags hold no value of their own. Accepting them lets their children arrive, which
    // are then told apart by the parent tag.
    if (tag == "Randomization" || tag == "Positioning" || tag == "Border")
        return true;
    if (parent == "Randomization" && (tag == "Min" || tag == "Max"))
        return reader.ReadValue(tag == "Min" ? s.m_randomization.Min : s.m_randomization.Max);
    if (parent == "Positioning")
    {
        if (tag == "Angles")
            return reader.ReadValue(s.m_positioning.Angles);
        if (tag == "Offset")
            return reader.ReadValue(s.m_positioning.Offset);
        if (tag == "CellDistance")
            return reader.ReadValue(s.m_positioning.CellDistance);
    }
    if (tag == "Overlap")
    {
        MMPoint3d<double> overlap;
        reader.ReadValue(overlap);
        s.m_overlap.Value = overlap;
        return true;
    }
    // What remains belongs to the border, so an unknown tag under Randomization or Positioning is
    // turned down here too.
    if (parent != "Border")
        return false;
    VolumeStructure::Border& b = s.m_border;
    if (tag == "RougheningType")
    {
        b.RougheningType = StringToBorderRoughening(SaxValues::ReadText(reader));
        return true;
    }
    if (tag == "OffsetResolution")
        return reader.ReadValue(b.OffsetResolution);
    if (tag == "MaxBound")
        return reader.ReadValue(b.MaxBound);
    if (tag == "MinBound")
        return reader.ReadValue(b.MinBound);
    if (tag == "MaxExtension")
        return reader.ReadValue(b.MaxExtension);
    if (tag == "MaxAngle")
        return reader.ReadValue(b.MaxAngle);
    if (tag == "UseMaxExtension")
        return reader.ReadValue(b.UseMaxExtension);
    if (tag == "UseFilterByAngle")
        return reader.ReadValue(b.UseFilterByAngle);
    if (tag == "ProbabilityDensity")
    {
        std::string const text = SaxValues::ReadText(reader);
        // A malformed list stops the reading with an error that quotes the text, whereas the
        // binary path returns false for the same case.
        if (!StringToVector(b.ProbabilityDensity, text))
            throw TrevSDK::FileIO::MSAXError::MGenericRead(
                "The probability density \"" + text + "\" is not a list of numbers.", 0);
        return true;
    }
    return false;
}

// All fields are written without names or separators. A field added, moved or changed in type here
// needs the same change in _ReadFileIO and in kStructureRecordBytes.
bool VolumeStructureSaxWrite::_WriteFileIO() const
{
    VolumeStructure const& s = *m_structure;
    bool ok = m_file->WRITE(&s.m_enabled, 1) == 1;
    ok = ShapeSaxWrite(&s.m_unitShape, QRXFileContextWrite()).WriteFileIO(*m_fileIO) && ok;
    ok = _WriteString(PostProcessModeToString(s.m_modePostProcess)) && ok;
    ok = m_file->WRITE(&s.m_useUnitSize, 1) == 1 && ok;
    // Triples are written as three neighbouring numbers starting at Data(), and the count returned
    // must be 3.
    ok = m_file->WRITE(s.m_size.Data(), 3) == 3 && ok;
    ok = m_file->WRITE(s.m_randomization.Min.Data(), 3) == 3 && ok;
    ok = m_file->WRITE(s.m_randomization.Max.Data(), 3) == 3 && ok;
    ok = m_file->WRITE(s.m_positioning.Angles.Data(), 3) == 3 && ok;
    ok = m_file->WRITE(s.m_positioning.Offset.Data(), 3) == 3 && ok;
    ok = m_file->WRITE(s.m_positioning.CellDistance.Data(), 3) == 3 && ok;
    ok = m_file->WRITE(s.m_overlap.Value.Data(), 3) == 3 && ok;
    VolumeStructure::Border const& b = s.m_border;
    ok = _WriteString(BorderRougheningToString(b.RougheningType)) && ok;
    // The three numbers are gathered in an array to be written in one call; _ReadFileIO takes them
    // apart by the same positions.
    double const bounds[3] = {b.OffsetResolution, b.MaxBound, b.MinBound};
    ok = m_file->WRITE(bounds, 3) == 3 && ok;
    ok = _WriteString(VectorToString(b.ProbabilityDensity)) && ok;
    ok = m_file->WRITE(&b.UseMaxExtension, 1) == 1 && ok;
    ok = m_file->WRITE(&b.MaxExtension, 1) == 1 && ok;
    ok = m_file->WRITE(&b.UseFilterByAngle, 1) == 1 && ok;
    ok = m_file->WRITE(&b.MaxAngle, 1) == 1 && ok;
    // The file's own state is checked as well, so an error it has recorded makes the result false
    // even if all the counts were right.
    return ok && m_file->GET_RESULT() == MFile::RESULT_OK;
}

bool VolumeStructureSaxRead::_ReadFileIO()
{
    VolumeStructure& s = *m_structure;
    std::string mode;
    // The operands of || run from left to right and stop at the first failure, so this chain fixes
    // the order of reading. Fields read before a failure keep their new values, and the structure
    // is then a mix of old and new.
    if (m_file->READ(&s.m_enabled, 1) != 1 ||
        !ShapeSaxRead(&s.m_unitShape, QRXFileContextRead()).ReadFileIO(*m_fileIO) || !_ReadString(mode) ||
        m_file->READ(&s.m_useUnitSize, 1) != 1 || m_file->READ(s.m_size.Data(), 3) != 3 ||
        m_file->READ(s.m_randomization.Min.Data(), 3) != 3 ||
        m_file->READ(s.m_randomization.Max.Data(), 3) != 3 ||
        m_file->READ(s.m_positioning.Angles.Data(), 3) != 3 ||
        m_file->READ(s.m_positioning.Offset.Data(), 3) != 3 ||
        m_file->READ(s.m_positioning.CellDistance.Data(), 3) != 3 ||
        m_file->READ(s.m_overlap.Value.Data(), 3) != 3)
        return false;
    // The enums are converted after their group of fields has been read completely, so a short
    // record leaves the old mode or type in place.
    s.m_modePostProcess = StringToPostProcessMode(mode);
    VolumeStructure::Border& b = s.m_border;
    std::string roughening;
    std::string density;
    double bounds[3] = {};
    if (!_ReadString(roughening) || m_file->READ(bounds, 3) != 3 || !_ReadString(density) ||
        m_file->READ(&b.UseMaxExtension, 1) != 1 || m_file->READ(&b.MaxExtension, 1) != 1 ||
        m_file->READ(&b.UseFilterByAngle, 1) != 1 || m_file->READ(&b.MaxAngle, 1) != 1)
        return false;
    b.RougheningType = StringToBorderRoughening(roughening);
    b.OffsetResolution = bounds[0];
    b.MaxBound = bounds[1];
    b.MinBound = bounds[2];
    // A density text that can't be parsed makes the whole record fail, although the other fields
    // have been set by then.
    return StringToVector(b.ProbabilityDensity, density);
}

// The structure is added before its content is read, so entries keep document order and the
// handler has an object to fill.
bool VolumeStructures::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "VolumeStructure")
        return false;
    reader.PushTagHandlerHelper(new VolumeStructureSaxRead(AddVolumeStructure()));
    return true;
}

bool VolumeStructures::Write(MSAXWriter& writer) const
{
    return EntryLists::WriteElements(writer, "VolumeStructure", m_structures,
                                     [](VolumeStructure const* structure, MSAXWriter& w) {
                                         return VolumeStructureSaxWrite(structure).Write(w);
                                     });
}

// Replaces the present list. kStructureRecordBytes adds up to 219, a lower limit that counts the
// texts as empty and the unit shape as having no mesh; a real record may be longer.
bool VolumeStructures::_ReadFileIO()
{
    _Clear();
    return EntryLists::ReadRecords(*m_file, kStructureRecordBytes, [&] {
        return VolumeStructureSaxRead(AddVolumeStructure()).ReadFileIO(*m_fileIO);
    });
}

bool VolumeStructures::_WriteFileIO() const
{
    // Each record goes through the same m_fileIO, so the records follow one another in list order,
    // which is the order in which _ReadFileIO adds them again.
    return EntryLists::WriteRecords(*m_file, m_structures, [&](VolumeStructure const* structure) {
        return VolumeStructureSaxWrite(structure).WriteFileIO(*m_fileIO);
    });
}

} // namespace TrevAM
