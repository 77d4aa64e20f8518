/*
 * Stores a project summary as plain XML and reads it back. Read and Write at the end hand a
 * Database to the SAX utilities; from there the objects handle their own elements: HandleTag
 * receives a child tag and either reads a simple value or pushes the child object as the next
 * handler, and Write emits the same tags. List elements start as copies of a model object before
 * their content is read, so the defaults have to come ahead of the elements built from them, which
 * is the order the Write methods keep.
 */
#include "am/qrxfileio/ProjectSummary.h"

#include "am/common/objects/SaxUtilities.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

namespace TrevAM::Summary
{
namespace
{

// 17 equals max_digits10 of an IEEE double, the number of significant digits with which a value
// goes to decimal text and back unchanged.
constexpr int kLengthPrecision = 17;

// The call stands to the left of "&& ok" so that it runs even after an earlier failure; with the
// operands swapped, a failed value would leave the start tag without its end tag. The other
// writers here use the same order.
template <class T> bool WriteElement(MSAXWriter& writer, char const* tag, T const& value)
{
    bool ok = writer.WriteStartTag(tag);
    ok = writer.WriteValue(value) && ok;
    return writer.WriteEndTag(tag) && ok;
}

bool WriteLength(MSAXWriter& writer, char const* tag, double value)
{
    return writer.WriteValue(tag, value, kLengthPrecision, false);
}

// Puts the tag around the child's output, because a child writes just its members and not the
// element it sits in: Mesh::Write, for instance, emits no Mesh tag.
bool WriteChild(MSAXWriter& writer, char const* tag, ISAXPersist const& child)
{
    bool ok = writer.WriteStartTag(tag);
    ok = child.Write(writer) && ok;
    return writer.WriteEndTag(tag) && ok;
}

/// Appends a copy of `model` and makes it the handler of the element's content.
template <class T> bool ReadAppended(MSAXReader& reader, std::vector<T>& list, T const& model)
{
    // The handler points into the vector, so the list must not grow while this element is open.
    // Nesting ensures that: the next sibling is appended after this one has ended.
    list.push_back(model);
    reader.PushTagHandler(&list.back());
    return true;
}

bool ReadInto(MSAXReader& reader, ISAXPersist& child)
{
    reader.PushTagHandler(&child);
    return true;
}

} // namespace

// The comma operator drops the result of ReadValue, so a known tag counts as handled whatever its
// text held; false is kept for tags that Mesh does not know.
bool Mesh::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "NumTriangles")
        return reader.ReadValue(numTriangles), true;
    if (tag == "NumVertices")
        return reader.ReadValue(numVertices), true;
    return false;
}

bool Mesh::Write(MSAXWriter& writer) const
{
    bool ok = WriteElement(writer, "NumTriangles", numTriangles);
    return WriteElement(writer, "NumVertices", numVertices) && ok;
}

bool Contour::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "NumContourPoints")
        return reader.ReadValue(numPoints), true;
    if (tag == "TotalLengthContour")
        return reader.ReadValue(totalLength), true;
    if (tag == "ContourIsClosed")
        return reader.ReadValue(isClosed), true;
    if (tag == "ContourIsOuter")
        return reader.ReadValue(isOuter), true;
    return false;
}

bool Contour::Write(MSAXWriter& writer) const
{
    bool ok = WriteElement(writer, "NumContourPoints", numPoints);
    ok = WriteLength(writer, "TotalLengthContour", totalLength) && ok;
    ok = WriteElement(writer, "ContourIsClosed", isClosed) && ok;
    return WriteElement(writer, "ContourIsOuter", isOuter) && ok;
}

bool VectorBlock::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "NumVectorBlockVectors")
        return reader.ReadValue(numVectors), true;
    if (tag == "TotalLengthVectors")
        return reader.ReadValue(totalLength), true;
    if (tag == "VectorBlockTypeInfo")
        return ReadInto(reader, typeInfo);
    return false;
}

bool VectorBlock::Write(MSAXWriter& writer) const
{
    bool ok = WriteElement(writer, "NumVectorBlockVectors", numVectors);
    ok = WriteLength(writer, "TotalLengthVectors", totalLength) && ok;
    return WriteChild(writer, "VectorBlockTypeInfo", typeInfo) && ok;
}

bool Slice::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "SliceHeight")
        return reader.ReadValue(height), true;
    // The count is a plain value, read and written independently of the Contour list; nothing here
    // sizes or checks the list by it. NumVectorBlocks works the same way.
    if (tag == "NumContours")
        return reader.ReadValue(numContours), true;
    if (tag == "NumVectorBlocks")
        return reader.ReadValue(numVectorBlocks), true;
    if (tag == "Contour")
        return ReadAppended(reader, contours, Contour());
    if (tag == "VectorBlock")
        return ReadAppended(reader, vectorBlocks, VectorBlock());
    return false;
}

bool Slice::Write(MSAXWriter& writer) const
{
    bool ok = WriteElement(writer, "SliceHeight", height);
    ok = WriteElement(writer, "NumContours", numContours) && ok;
    for (Contour const& contour : contours)
        ok = WriteChild(writer, "Contour", contour) && ok;
    ok = WriteElement(writer, "NumVectorBlocks", numVectorBlocks) && ok;
    for (VectorBlock const& block : vectorBlocks)
        ok = WriteChild(writer, "VectorBlock", block) && ok;
    return ok;
}

// Slices already present keep their values; growth appends copies of defaultSlice and shrinking
// drops slices from the end. With 2 slices, n = 5 adds three copies.
void SliceStack::SetNumSlices(std::size_t n)
{
    slices.resize(n, defaultSlice);
}

bool SliceStack::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "SliceDefault")
        return ReadInto(reader, defaultSlice);
    // The copy is taken when the tag opens, so a simple value missing from this Slice is the one
    // SliceDefault has given by then.
    if (tag == "Slice")
        return ReadAppended(reader, slices, defaultSlice);
    return false;
}

bool SliceStack::Write(MSAXWriter& writer) const
{
    bool ok = WriteChild(writer, "SliceDefault", defaultSlice);
    for (Slice const& slice : slices)
        ok = WriteChild(writer, "Slice", slice) && ok;
    return ok;
}

bool UniquePart::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Mesh")
        return ReadInto(reader, mesh);
    if (tag == "SliceStack")
        return ReadInto(reader, sliceStack);
    return false;
}

bool UniquePart::Write(MSAXWriter& writer) const
{
    bool ok = WriteChild(writer, "Mesh", mesh);
    return WriteChild(writer, "SliceStack", sliceStack) && ok;
}

bool Platform::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // A Part is complete with its attribute, so no handler is pushed for it.
    if (tag != "Part")
        return false;
    std::uint64_t index = 0;
    reader.ReadAttribute(index, "PartIndex");
    parts.emplace_back(index);
    return true;
}

bool Platform::Write(MSAXWriter& writer) const
{
    bool ok = true;
    for (Part const& part : parts)
    {
        ok = writer.WriteStartTag("Part") && ok;
        ok = writer.WriteAttribute("PartIndex", std::to_string(part.partIndex)) && ok;
        ok = writer.WriteEndTag("Part") && ok;
    }
    return ok;
}

void Database::SetNumUniqueParts(std::size_t n)
{
    uniqueParts.resize(n, defaultUniquePart);
    // Runs over all n parts, so parts that were there before get their first coordinate set again
    // too: for n = 3 the values are 0, 20 and 40. New parts take their other coordinates from
    // defaultUniquePart.
    for (std::size_t i = 0; i < n; ++i)
        uniqueParts[i].position[0] = 20.0 * static_cast<double>(i);
}

bool Database::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // The file's root element: its children come back here.
    if (reader.GetNumParentTags() == 0)
        return tag == "QRXSummary";
    if (tag == "UniquePartDefault")
        return ReadInto(reader, defaultUniquePart);
    if (tag == "UniquePart")
        return ReadAppended(reader, uniqueParts, defaultUniquePart);
    if (tag == "Platform")
        return ReadAppended(reader, platforms, Platform());
    return false;
}

bool Database::Write(MSAXWriter& writer) const
{
    bool ok = WriteChild(writer, "UniquePartDefault", defaultUniquePart);
    for (UniquePart const& part : uniqueParts)
        ok = WriteChild(writer, "UniquePart", part) && ok;
    for (Platform const& platform : platforms)
        ok = WriteChild(writer, "Platform", platform) && ok;
    return ok;
}

bool Write(std::string const& path, Database const& database)
{
    SaxUtilities::WriteOptions options;
    options.plainXML = true;
    // Has to be the name that Database::HandleTag compares the root with. That comparison is
    // exact, so a root with a prefix would be refused.
    options.projectTag = "QRXSummary";
    options.namespaceName.clear();
    options.namespaceValue.clear();
    options.xmlEncoding = TrevSAX::eXMLEncodingUTF8;
    return SaxUtilities::WriteFile(path, database, options);
}

// The handlers append to the lists and empty none of them, so pass a fresh Database to get the
// file's content alone.
bool Read(std::string const& path, Database& database)
{
    return SaxUtilities::ReadFile(path, database);
}

} // namespace TrevAM::Summary
