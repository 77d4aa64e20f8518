/*
 * Reads a 3MF slice stack from its XML tags into an M2DSliceStack. HandleAttributes takes the
 * stack's lower height; HandleTag then opens slices, gathers their vertices and builds contours
 * from segments or binary points. State runs from tag to tag: the current slice, its vertices and
 * the open contour, which HandleEndTag finishes. References to other stacks are only recorded
 * here, for the stack to resolve once reading stops. Malformed numbers and lengths out of range
 * throw.
 */
#include "SliceStackHandlers.h"

#include "am/3mf/ModelFileStlBase.h"
#include "am/3mf/Names.h"
#include "common/shared/MInternalUnits.h"
#include "fileio/sax/MSAXReader.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceContour.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace Format_3MF
{
namespace
{

// Lengths stay within the 32-bit coordinates of the slices.
constexpr double CoordinateLimit = 2147483647.0;
// Binary points are read in batches of this many.
constexpr std::uint64_t PointBatch = 65536;

// The name after the namespace prefix; a view into the tag.
std::string_view LocalName(std::string const& tag)
{
    std::size_t const colon = tag.find(':');
    return colon == std::string::npos ? std::string_view(tag) : std::string_view(tag).substr(colon + 1);
}

// Accepts a text only if the number uses all of it: "+5" gives 5, while "5mm", "+" and an empty
// text throw. The plus sign is skipped by hand because from_chars does not take one.
template <class T> T ParseWhole(std::string_view text, char const* what)
{
    T value{};
    char const* first = text.data();
    char const* const last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    auto const [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last)
        throw Exception(std::string("3mf slice ") + what + " \"" + std::string(text) + "\" is not a number");
    return value;
}

} // namespace

// _scale leads from the model part's unit straight to internal units, so lengths in the XML need
// one multiplication.
SliceStackDefaultRead::SliceStackDefaultRead(SliceStackDefault* stack, PackageReadContext* ctx)
    : XMLReadHandler(ctx), _stack(stack), _prefix(stack->GetModelFile()->GetPrefix(Names::NamespaceSlice)),
      _scale(stack->GetModelFile()->units.factor * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm())
{
}

// The range is tested before rounding because llround has no dependable result for NaN, infinity
// or values too large for it. At a _scale of 1000, 1.2346 becomes 1234.6 and rounds to 1235.
std::int64_t SliceStackDefaultRead::_Convert(double value) const
{
    double const scaled = value * _scale;
    if (!std::isfinite(scaled) || std::fabs(scaled) > CoordinateLimit)
        throw Exception("3mf slice length " + std::to_string(value) + " lies outside the coordinate range");
    return std::llround(scaled);
}

// An empty text returns 0 with present set to false, which lets callers tell it from a written 0.
double SliceStackDefaultRead::_Number(MSAXReader& reader, char const* name, bool& present) const
{
    std::string_view const text = AttributeView(reader, name, &_prefix);
    present = !text.empty();
    return present ? ParseWhole<double>(text, name) : 0.0;
}

void SliceStackDefaultRead::HandleAttributes(MSAXReader& reader)
{
    bool present = false;
    double const bottom = _Number(reader, "zbottom", present);
    if (present)
    {
        // Called only for its range check, so that a bad height throws here; _zBelow keeps the
        // unconverted value.
        _Convert(bottom);
        _zBelow = bottom;
    }
}

void SliceStackDefaultRead::_AddVertex(std::int64_t index)
{
    // An index outside the slice's vertices adds no point.
    if (_contour == nullptr || index < 0 || static_cast<std::uint64_t>(index) >= _vertices.size())
        return;
    Vertex const& v = _vertices[static_cast<std::size_t>(index)];
    _contour->AppendPoint(_Convert(v.x), _Convert(v.y));
    _lastVertex = index;
    ++_polygonPoints;
}

void SliceStackDefaultRead::_ReadBinary(std::int64_t position, std::uint64_t count)
{
    ModelFileBinary* const binary = _stack->GetModelFile()->GetBinaryFile();
    if (binary == nullptr || !binary->HasReadData())
        throw Exception("3mf slice polygon refers to binary data, but its model part has none");
    std::uint64_t const size = binary->GetReadSize();
    // Each point takes 8 bytes, two floats. The position is checked first so that the subtraction
    // cannot wrap, and dividing the remainder avoids an overflow in count * 8. With 100 bytes and
    // position 20, (100 - 20) / 8 allows 10 points.
    if (position < 0 || static_cast<std::uint64_t>(position) > size || count > (size - position) / 8)
        throw Exception("3mf slice polygon's binary points lie past the end of the binary part");
    auto const at = static_cast<std::uint64_t>(position);
    double const perMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    for (std::uint64_t done = 0; done < count;)
    {
        std::uint64_t const n = std::min(PointBatch, count - done);
        unsigned char const* const records = binary->WaitForReadData(at + done * 8, n * 8);
        // Binary points are millimetres, whatever the model part's unit.
        for (std::uint64_t i = 0; i < n; ++i)
        {
            float xy[2];
            // Copied bytewise because the position in the file need not be aligned for float.
            std::memcpy(xy, records + 8 * i, sizeof xy);
            double const x = xy[0] * perMm, y = xy[1] * perMm;
            if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > CoordinateLimit || std::fabs(y) > CoordinateLimit)
                throw Exception("3mf slice polygon's binary point lies outside the coordinate range");
            _contour->AppendPoint(std::llround(x), std::llround(y));
        }
        done += n;
    }
}

// Runs at the end of a polygon, at the end of a slice and before a new polygon; once _contour is
// null a further call does nothing. Start vertex 0 with segments to 1, 2 and 0 appends four
// points; the last repeats the start, so it is removed and a closed contour of three remains.
// Without the segment to 0 the three points stay open. A polygon without startv skips this test.
void SliceStackDefaultRead::_EndPolygon()
{
    if (_contour == nullptr)
        return;
    if (_startVertex >= 0)
    {
        // A last segment back to the start vertex closes the polygon; the repeated point goes.
        bool const closed = _polygonPoints > 1 && _lastVertex == _startVertex;
        if (closed)
            _contour->RemovePoint(_contour->GetLastPoint());
        _contour->SetClosed(closed);
    }
    _contour = nullptr;
    _startVertex = -1;
    _lastVertex = -1;
    _polygonPoints = 0;
}

bool SliceStackDefaultRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    std::string_view const local = LocalName(tag);
    M2DSliceStack* const stack = _stack->GetStack(false);
    // Segments and vertices come by the thousand in each slice: they are looked at first.
    if (local == "segment")
    {
        std::string_view const v2 = AttributeView(reader, "v2", &_prefix);
        if (!v2.empty())
            _AddVertex(ParseWhole<std::int64_t>(v2, "v2"));
        return true;
    }
    if (local == "slice")
    {
        bool present = false;
        double const top = _Number(reader, "ztop", present);
        if (!present || stack == nullptr)
            return false;
        // Heights have to rise strictly; the negated comparison also refuses NaN.
        if (_haveSlice && !(top > _lastTop))
            throw Exception("3mf slice ztop " + std::to_string(top) + " is not above the slice before it");
        std::int64_t const z = _Convert(top);
        _slice = stack->AddSlicePosition(static_cast<long>(z));
        // A slice reaches from the top of the one before it, or from the stack's zbottom, up to
        // its own ztop. With zbottom 0 and tops 0.1 and 0.3 the ranges are 0 to 0.1 and 0.1 to
        // 0.3.
        if (_slice != nullptr)
            _slice->GetZArea().SetCustomRange(_Convert(_zBelow), z);
        _zBelow = top;
        _lastTop = top;
        _haveSlice = true;
        _vertices.clear();
        return true;
    }
    if (local == "vertices")
    {
        _vertices.clear();
        return true;
    }
    if (local == "vertex")
    {
        bool hasX = false, hasY = false;
        Vertex v;
        v.x = _Number(reader, "x", hasX);
        v.y = _Number(reader, "y", hasY);
        // Stored even if x or y is absent, with 0 in its place, because segments find vertices by
        // position and a gap would shift the later ones.
        _vertices.push_back(v);
        return true;
    }
    if (local == "polygon")
    {
        if (_slice == nullptr)
            throw Exception("3mf slice polygon lies outside any slice");
        _EndPolygon();
        _contour = _slice->GetBorderUpdate()->AddNewContour();
        std::string position, count;
        // Binary points are taken only when both attributes are there.
        if (ReadAttribute(reader, "binpos", position, &_prefix) && ReadAttribute(reader, "bincount", count, &_prefix))
            _ReadBinary(ParseWhole<std::int64_t>(position, "binpos"), ParseWhole<std::uint64_t>(count, "bincount"));
        std::string start;
        if (ReadAttribute(reader, "startv", start, &_prefix))
        {
            _startVertex = ParseWhole<std::int64_t>(start, "startv");
            _AddVertex(_startVertex);
        }
        return true;
    }
    if (local == "sliceref")
    {
        std::string path, id;
        if (!ReadAttribute(reader, "slicepath", path, &_prefix) || !ReadAttribute(reader, "slicestackid", id, &_prefix))
            return false;
        ModelFile* const model = _stack->GetModelFile();
        // Compares with and without a leading slash, so "3D/a.model" is recognised as
        // "/3D/a.model".
        if (path == model->GetName() || "/" + path == model->GetName() || path == "/" + model->GetName())
            throw Exception("3mf slice reference \"" + path + "\" names the part it sits in");
        // Registering the file here lets SliceStackDefault::_OnStopReading look it up by the same
        // path.
        model->AddRelatedModelFile(path);
        ISliceStack::SubStack sub;
        sub.id = ParseWhole<tReferenceID>(id, "slicestackid");
        sub.partName = path;
        _stack->subStacks.push_back(sub);
        return true;
    }
    return false;
}

void SliceStackDefaultRead::HandleEndTag(std::string const& tag)
{
    std::string_view const local = LocalName(tag);
    if (local == "polygon")
        _EndPolygon();
    else if (local == "slice")
    {
        _EndPolygon();
        _slice = nullptr;
    }
}

} // namespace Format_3MF
