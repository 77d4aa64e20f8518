/*
 * Stores a line graph as four elements, each a short header and a binary blob, and rebuilds the
 * graph from them. Points get their numbers from the order of the graph's point list, and lines
 * name their ends by these numbers. Types and heights carry no line number; they follow the order
 * of the lines. Reading goes tag by tag: an element's start clears the layout flag, its header
 * children set the flag and the count, and "Data" relies on both. The lines read are remembered,
 * so "Lines" has to come after "Vertices" and before the other two.
 */
#include "slices/boolean/MSax2dGraph.h"

#include "fileio/sax/MSAXBinaryStream.h"
#include "fileio/sax/MSAXBlob.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"
#include "fileio/sax/SAXUtilities.h"
#include "triangles/data/masks/MDataMask.h"

#include <charconv>
#include <limits>

namespace
{
[[noreturn]] void Fail(std::string const& text)
{
    throw TrevSDK::FileIO::MSAXError::MGenericRead("Line graph: " + text, 0);
}

// The whole text must be the number: "12x" stops at the x and is refused, as are empty text and a
// value out of range for T.
template <class T> bool ParseNumber(MSAXReader& reader, T& value)
{
    std::string const text = TrevSAXUtilities::TrimmedElementText(reader);
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// x·d + numerator, false when it does not fit 64 bits.
bool Scaled(std::int64_t whole, std::uint64_t numerator, std::uint64_t d, std::int64_t& out)
{
    // Both are checked before the casts, which would turn larger values negative. Example: whole
    // -1, numerator 2 and d 3 give -3 + 2 = -1, that is -1/3.
    if (d > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ||
        numerator > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return false;
    std::int64_t product = 0;
    return !__builtin_mul_overflow(whole, std::int64_t(d), &product) &&
           !__builtin_add_overflow(product, std::int64_t(numerator), &out);
}

// Floor division for a positive divisor.
std::int64_t FloorDiv(std::int64_t a, std::int64_t d)
{
    std::int64_t q = a / d;
    // Division truncates toward zero, so a negative quotient with a remainder is one too high: -1
    // / 3 gives 0 and becomes -1, while -6 / 3 stays -2.
    if (a % d != 0 && a < 0)
        --q;
    return q;
}

bool WriteHeader(MSAXWriter& writer, char const* dim, char const* type, std::uint64_t count)
{
    bool ok = writer.WriteValue("Dim", std::string(dim));
    // The call stands before "&& ok", so the later values are still written after a failure, and
    // the failure is still reported.
    ok = writer.WriteValue("DataType", std::string(type)) && ok;
    return writer.WriteValue("Count", std::to_string(count)) && ok;
}

// The blob of the current "Data" element, checked to hold `count` entries of `entrySize` bytes.
MSAXStreamBinaryIn& DataStream(MSAXReader& reader, std::uint64_t count, std::uint64_t entrySize, char const* what)
{
    ISAXBlobRead* blob = nullptr;
    if (!reader.ReadValue(blob) || blob == nullptr || blob->GetInputStream() == nullptr)
        Fail(std::string(what) + ": \"Data\" refers to no blob");
    MSAXStreamBinaryIn& in = *blob->GetInputStream();
    int const size = in.GetBlobSize();
    // Dividing the size avoids the overflow that multiplying a huge count could cause: 50 bytes
    // hold two entries of 24. A negative size is refused first, as it would become a huge unsigned
    // number.
    if (size < 0 || count > std::uint64_t(size) / entrySize)
        Fail(std::string(what) + ": \"Count\" " + std::to_string(count) + " exceeds the blob of " +
             std::to_string(size) + " bytes");
    return in;
}

// Reads one value; a blob that ends early is a format error.
template <class V> void Read(MSAXStreamBinaryIn& in, V& value, char const* what)
{
    if (in.ReadBuffer(reinterpret_cast<char*>(&value), int(sizeof(V))) != int(sizeof(V)))
        Fail(std::string(what) + ": the blob ends early");
}

// Writes a blob of entries as the "Data" element.
template <class F> bool WriteData(MSAXWriter& writer, F&& stream)
{
    ISAXBlobWrite* blob = writer.GetBlob();
    if (blob == nullptr || blob->GetOutputStream() == nullptr)
        return false;
    stream(*blob->GetOutputStream());
    return writer.WriteValue("Data", blob);
}
} // namespace

// A null graph is accepted here; Write and HandleTag then return false.
MSax2dGraph::MSax2dGraph(M2dGraph* graph) : MSAXPersistHelper<M2dGraph>(graph), _graph(graph) {}

MSax2dGraph::~MSax2dGraph() = default;

bool MSax2dGraph::_Layout(int check)
{
    // Data of another layout is not read as this element's values.
    _badLayout = _badLayout || check != 1;
    return check == 1;
}

bool MSax2dGraph::Write(MSAXWriter& writer) const
{
    if (_graph == nullptr)
        return false;
    // Lines store point numbers in 32 bits. The highest number is one less than the count, so 2^32
    // points still fit.
    if (_graph->GetPoints().size() > std::uint64_t(std::numeric_limits<std::uint32_t>::max()) + 1)
        return false;
    // A trial run before the first tag is written, so a point that does not fit leaves no
    // half-written element behind.
    for (M2dGraphPoint const* p : _graph->GetPoints())
    {
        std::int64_t a = 0, b = 0;
        if (!Scaled(p->x, p->xNumerator, p->denominator, a) || !Scaled(p->y, p->yNumerator, p->denominator, b))
            return false;
    }
    bool ok = _WritePoints(writer);
    ok = ok && _WriteLines(writer);
    ok = ok && _WriteLineTypes(writer);
    return ok && _WriteZValues(writer);
}

bool MSax2dGraph::_WritePoints(MSAXWriter& writer) const
{
    bool ok = writer.WriteStartTag("Vertices");
    auto const& points = _graph->GetPoints();
    ok = WriteHeader(writer, "3", "long64", points.size()) && ok;
    ok = WriteData(writer, [&](MSAXStreamBinaryOut& out) {
             for (M2dGraphPoint const* p : points)
             {
                 std::int64_t a = 0, b = 0;
                 // The results need no check, as Write has tried every point. Example: x = 1 1/2
                 // and y = 0 1/2 are stored as 3, 1, 2.
                 Scaled(p->x, p->xNumerator, p->denominator, a);
                 Scaled(p->y, p->yNumerator, p->denominator, b);
                 out << serInt64_t(a) << serInt64_t(b) << serInt64_t(std::int64_t(p->denominator));
             }
         }) &&
         ok;
    // The end tag is written even after a failure, so that the tags stay paired.
    return writer.WriteEndTag("Vertices") && ok;
}

bool MSax2dGraph::_WriteLines(MSAXWriter& writer) const
{
    // Numbers the points in the same order in which _WritePoints stores them; the two walks must
    // stay alike.
    MDataMask<M2dGraphPoint, unsigned long> index(_graph->GetMaskOwner(), 0);
    unsigned long n = 0;
    for (M2dGraphPoint const* p : _graph->GetPoints())
        index.SetInfo(*p, n++);
    bool ok = writer.WriteStartTag("Lines");
    ok = WriteHeader(writer, "2", "long", _graph->GetLines().GetCount()) && ok;
    ok = WriteData(writer, [&](MSAXStreamBinaryOut& out) {
             for (auto* l = _graph->GetLines().GetHead(); l != nullptr; l = l->next)
                 out << serUint32_t(std::uint32_t(index.GetInfo(*l->start)))
                     << serUint32_t(std::uint32_t(index.GetInfo(*l->end)));
         }) &&
         ok;
    return writer.WriteEndTag("Lines") && ok;
}

bool MSax2dGraph::_WriteLineTypes(MSAXWriter& writer) const
{
    bool ok = writer.WriteStartTag("LineTypes");
    ok = WriteHeader(writer, "1", "ubyte", _graph->GetLines().GetCount()) && ok;
    ok = WriteData(writer, [&](MSAXStreamBinaryOut& out) {
             for (auto* l = _graph->GetLines().GetHead(); l != nullptr; l = l->next)
                 out << serUint8_t(std::uint8_t(l->GetLineType()));
         }) &&
         ok;
    return writer.WriteEndTag("LineTypes") && ok;
}

bool MSax2dGraph::_WriteZValues(MSAXWriter& writer) const
{
    bool ok = writer.WriteStartTag("ZValues");
    ok = WriteHeader(writer, "2", "long", _graph->GetLines().GetCount()) && ok;
    ok = WriteData(writer, [&](MSAXStreamBinaryOut& out) {
             for (auto* l = _graph->GetLines().GetHead(); l != nullptr; l = l->next)
             {
                 // A line without a pair is written as 0, 0, since leaving it out would shift the
                 // heights of the lines after it.
                 std::int64_t const* h = l->GetInfoPair();
                 out << serInt32_t(std::int32_t(h != nullptr ? std::uint32_t(h[0]) : 0u))
                     << serInt32_t(std::int32_t(h != nullptr ? std::uint32_t(h[1]) : 0u));
             }
         }) &&
         ok;
    return writer.WriteEndTag("ZValues") && ok;
}

bool MSax2dGraph::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (_graph == nullptr)
        return false;
    if (tag == "Vertices" || tag == "Lines" || tag == "LineTypes" || tag == "ZValues")
    {
        // Only the layout flag starts anew. The counts and the lines read stay, because later
        // elements need them.
        _badLayout = false;
        return true;
    }
    // The four elements use the same names for their children, so the parent decides which handler
    // gets the tag.
    std::string const parent = reader.GetParentTag(1);
    if (parent == "Vertices")
        return _HandleTagInPoints(tag, reader);
    if (parent == "Lines")
        return _HandleTagInLines(tag, reader);
    if (parent == "LineTypes")
        return _HandleTagInLineTypes(tag, reader);
    if (parent == "ZValues")
        return _HandleTagInZValues(tag, reader);
    return false;
}

namespace
{
// "DataType" and "Dim" of an element: true when handled and right, false when wrong, empty otherwise.
int Layout(std::string const& tag, MSAXReader& reader, char const* type, std::int64_t dim)
{
    if (tag == "DataType")
        return TrevSAXUtilities::TrimmedElementText(reader) == type ? 1 : 0;
    if (tag == "Dim")
    {
        std::int64_t value = 0;
        return ParseNumber(reader, value) && value == dim ? 1 : 0;
    }
    // Neither tag: callers test for l >= 0 and go on to "Count" and "Data" themselves.
    return -1;
}

void ReadCount(MSAXReader& reader, std::uint64_t& count, char const* what)
{
    if (!ParseNumber(reader, count))
        Fail(std::string(what) + ": unreadable \"Count\"");
}
} // namespace

bool MSax2dGraph::_HandleTagInPoints(std::string const& tag, MSAXReader& reader)
{
    if (int const l = Layout(tag, reader, "long64", 3); l >= 0)
        return _Layout(l);
    if (tag == "Count")
    {
        ReadCount(reader, _vertexCount, "vertices");
        return true;
    }
    if (tag != "Data")
        return false;
    if (_badLayout)
        return false;
    // An entry is three 64-bit values: both scaled coordinates, then their common denominator.
    MSAXStreamBinaryIn& in = DataStream(reader, _vertexCount, 24, "vertices");
    for (std::uint64_t i = 0; i < _vertexCount; ++i)
    {
        std::int64_t a = 0, b = 0, d = 0;
        Read(in, a, "vertices");
        Read(in, b, "vertices");
        Read(in, d, "vertices");
        // FloorDiv needs a positive divisor, and zero would divide by zero.
        if (d <= 0)
            Fail("vertices: denominator " + std::to_string(d) + " is not positive");
        _key = M2dGraphPoint();
        _key.x = FloorDiv(a, d);
        // Flooring keeps the numerator within 0 to d - 1, also left of the origin: a = -1 and d =
        // 3 give x = -1 and numerator 2.
        _key.xNumerator = std::uint64_t(a - _key.x * d);
        _key.y = FloorDiv(b, d);
        _key.yNumerator = std::uint64_t(b - _key.y * d);
        _key.denominator = std::uint64_t(d);
        _graph->AddPoint(_key);
    }
    return true;
}

bool MSax2dGraph::_HandleTagInLines(std::string const& tag, MSAXReader& reader)
{
    if (int const l = Layout(tag, reader, "long", 2); l >= 0)
        return _Layout(l);
    if (tag == "Count")
    {
        ReadCount(reader, _lineCount, "lines");
        return true;
    }
    if (tag != "Data")
        return true;
    if (_badLayout)
        return false;
    MSAXStreamBinaryIn& in = DataStream(reader, _lineCount, 8, "lines");
    std::vector<M2dGraphPoint*> table;
    // Maps stored numbers to points, taking no more than _vertexCount of them in the graph's
    // order.
    for (M2dGraphPoint* p : _graph->GetPoints())
    {
        if (table.size() >= _vertexCount)
            break;
        table.push_back(p);
    }
    // One slot for each stored line, so that slot i belongs to entry i of the types and heights.
    // DataStream has already bound the count by the blob's size.
    _readLines.assign(_lineCount, nullptr);
    for (std::uint64_t i = 0; i < _lineCount; ++i)
    {
        std::uint32_t s = 0, e = 0;
        Read(in, s, "lines");
        Read(in, e, "lines");
        // A line with an unknown point number, or with the same point at both ends, is not added.
        // Its slot stays null, so the lines after it keep their places.
        if (s < table.size() && e < table.size() && table[s] != table[e])
            _readLines[i] = _graph->GetLines().AddLine(table[s], table[e], false);
    }
    return true;
}

bool MSax2dGraph::_HandleTagInLineTypes(std::string const& tag, MSAXReader& reader)
{
    if (int const l = Layout(tag, reader, "ubyte", 1); l >= 0)
        return _Layout(l);
    // "Count" also ends here unused: the number of entries follows from the lines read.
    if (tag != "Data")
        return true;
    if (_badLayout)
        return false;
    MSAXStreamBinaryIn& in = DataStream(reader, _readLines.size(), 1, "line types");
    for (M2dGraphLineElement* line : _readLines)
    {
        std::uint8_t type = 0;
        // The byte is read for a null slot too, or the following lines would get their neighbour's
        // type.
        Read(in, type, "line types");
        if (line != nullptr)
            line->SetLineType(type & 3u);
    }
    return true;
}

bool MSax2dGraph::_HandleTagInZValues(std::string const& tag, MSAXReader& reader)
{
    if (int const l = Layout(tag, reader, "long", 2); l >= 0)
        return _Layout(l);
    if (tag != "Data")
        return true;
    if (_badLayout)
        return false;
    MSAXStreamBinaryIn& in = DataStream(reader, _readLines.size(), 8, "heights");
    for (M2dGraphLineElement* line : _readLines)
    {
        std::int32_t a = 0, b = 0;
        Read(in, a, "heights");
        Read(in, b, "heights");
        // Skipped only after both values are read, which keeps the stream in step with the slots.
        if (line == nullptr)
            continue;
        // A pair the line already has is overwritten in place; otherwise the line is given one.
        if (std::int64_t* pair = line->GetInfoPair())
        {
            pair[0] = a;
            pair[1] = b;
        }
        else
            line->SetInfoPair(a, b);
    }
    return true;
}
