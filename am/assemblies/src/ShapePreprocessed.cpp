/*
 * Records which processing steps and which range a preprocessed shape stands for, and saves this
 * beside the shape itself. The XML has two parts, Shape and Properties, each read by a handler of
 * its own. Comparing two property sets tells whether they describe the same processing.
 */
#include "am/assemblies/ShapePreprocessed.h"

#include "SaxValues.h"
#include "am/assemblies/ShapePersistence.h"

namespace TrevAM
{

ShapePreprocessedProperties& ShapePreprocessedProperties::operator=(ShapePreprocessedProperties const& other)
{
    // UnnamedFlag is copied here, but it takes no part in operator== or in the XML.
    LabelsApplied = other.LabelsApplied;
    UnnamedFlag = other.UnnamedFlag;
    TexturesApplied = other.TexturesApplied;
    StructuresApplied = other.StructuresApplied;
    ToLabel = other.ToLabel;
    range = other.range;
    return *this;
}

// True only if all four flags and the range agree; a difference in the range alone makes two sets
// unequal.
bool ShapePreprocessedProperties::operator==(ShapePreprocessedProperties const& other) const
{
    return ToLabel == other.ToLabel && TexturesApplied == other.TexturesApplied &&
           LabelsApplied == other.LabelsApplied && StructuresApplied == other.StructuresApplied &&
           range == other.range;
}

bool ShapePreprocessedProperties::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Maps the tag to the member it fills, so one read serves all four flags. A null result means
    // the tag may still be a range bound.
    bool* flag = tag == "ToLabel"             ? &ToLabel
                 : tag == "TexturesApplied"   ? &TexturesApplied
                 : tag == "StructuresApplied" ? &StructuresApplied
                 : tag == "LabelsApplied"     ? &LabelsApplied
                                              : nullptr;
    if (flag != nullptr)
    {
        reader.ReadValue(*flag);
        return true;
    }
    std::int64_t* bound = tag == "RangeFrom" ? &range.from : tag == "RangeTo" ? &range.to : nullptr;
    if (bound == nullptr)
        return false;
    // The value is read as a long, the type Write uses, and stored only on success, so a bad text
    // keeps the old bound and still counts as handled.
    long value = 0;
    if (reader.ReadValue(value))
        *bound = value;
    return true;
}

bool ShapePreprocessedProperties::Write(MSAXWriter& writer) const
{
    // The order of these elements is free, because HandleTag finds them by name.
    bool ok = SaxValues::WriteElement(writer, "ToLabel", ToLabel);
    ok = SaxValues::WriteElement(writer, "TexturesApplied", TexturesApplied) && ok;
    ok = SaxValues::WriteElement(writer, "StructuresApplied", StructuresApplied) && ok;
    ok = SaxValues::WriteElement(writer, "LabelsApplied", LabelsApplied) && ok;
    ok = SaxValues::WriteElement(writer, "RangeFrom", static_cast<long>(range.from)) && ok;
    return SaxValues::WriteElement(writer, "RangeTo", static_cast<long>(range.to)) && ok;
}

bool ShapePreprocessed::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Shape")
    {
        // The shape is read into this very object, since it is itself the shape.
        reader.PushTagHandlerHelper(new ShapeSaxRead(this, QRXFileContextRead()));
        return true;
    }
    if (tag == "Properties")
    {
        // m_properties is a member, so it is pushed as a plain handler and not as a newly created
        // helper.
        reader.PushTagHandler(&m_properties);
        return true;
    }
    return false;
}

bool ShapePreprocessed::Write(MSAXWriter& writer) const
{
    QRXFileContextWrite context;
    // A mesh this shape doesn't own is written as a reference; only an owned one is written with
    // its contents.
    context.shapes.meshByReference = !GetOwnsStl();
    bool ok = writer.WriteStartTag("Shape");
    ok = ShapeSaxWrite(this, context).Write(writer) && ok;
    ok = writer.WriteEndTag("Shape") && ok;
    ok = writer.WriteStartTag("Properties") && ok;
    ok = m_properties.Write(writer) && ok;
    ok = writer.WriteEndTag("Properties") && ok;
    return ok;
}

} // namespace TrevAM
