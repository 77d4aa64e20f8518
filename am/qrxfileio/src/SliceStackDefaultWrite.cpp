/*
 * Writes a slice stack as 3MF XML, either as references to stacks in other model parts or as the
 * slices themselves. Write sends the stack's attributes first, then chooses between
 * _WriteReferences and one _WriteSlice per slice in the stack's range. Points go out as text
 * vertices or, if the context asks for it and the part has a binary file, as floats in that file.
 * A coordinate beyond 32 bits throws further down and is turned into a false result in Write.
 */
#include "SliceStackHandlers.h"

#include "am/3mf/ModelFileStlBase.h"
#include "am/3mf/Names.h"
#include "common/shared/MInternalUnits.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceContour.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <algorithm>
#include <limits>

namespace Format_3MF
{
namespace
{

bool Fits32(std::int64_t value)
{
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

// Falls back to the slice's plain z when no top was set.
std::int64_t Top(M2DSlice const& slice)
{
    M2DSliceZArea const& area = slice.GetZArea();
    return area.zTop != M2DSliceZArea::Undefined ? area.zTop : area.z;
}

} // namespace

SliceStackDefaultWrite::SliceStackDefaultWrite(SliceStackDefault const* stack, PackageWriteContext* ctx)
    : XMLWriteHandler(ctx), _stack(stack), _prefix(stack->GetModelFile()->GetPrefix(Names::NamespaceSlice)),
      _perMm(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm())
{
}

// Internal units are divided down to millimetres first, since FormatValueMM is given the model
// part's units separately.
std::string SliceStackDefaultWrite::_Length(std::int64_t internal) const
{
    if (!Fits32(internal))
        throw Exception("3mf slice coordinate " + std::to_string(internal) + " lies outside the format's range");
    return FormatValueMM(static_cast<double>(internal) / _perMm, _stack->GetModelFile()->units);
}

MFile* SliceStackDefaultWrite::_BinaryFile() const
{
    if (_ctx == nullptr || !_ctx->unofficial.binaryMesh)
        return nullptr;
    ModelFileBinary* const binary = _stack->GetModelFile()->GetBinaryFile();
    return binary != nullptr ? &binary->GetDataFile() : nullptr;
}

bool SliceStackDefaultWrite::Write(MSAXWriter& writer) const
{
    try
    {
        bool ok = writer.WriteAttribute("id", FormatID(_stack->GetID()));
        M2DSliceStack* const stack = const_cast<SliceStackDefault*>(_stack)->GetStack(false);
        if (stack == nullptr)
            return false;
        if (!_stack->subStacks.empty())
            return _WriteReferences(writer, *stack) && ok;
        unsigned long const count = stack->GetNumSlices();
        // Also true for an empty stack, as no first index is below a count of 0.
        if (_stack->range.first >= count)
            return false;
        M2DSlice const* const first = stack->GetSlice(static_cast<unsigned long>(_stack->range.first));
        // Here and below, the writing call stands to the left of && ok, so an earlier failure does
        // not skip the later writes.
        if (first != nullptr && first->GetZArea().zBottom != M2DSliceZArea::Undefined)
            ok = writer.WriteAttribute("zbottom", _Length(first->GetZArea().zBottom)) && ok;
        // range.last is exclusive and may exceed the slice count: first 2 and last 10 with 6
        // slices writes indices 2 to 5.
        std::uint64_t const end = std::min<std::uint64_t>(_stack->range.last, count);
        for (std::uint64_t i = _stack->range.first; i < end; ++i)
            if (M2DSlice const* const slice = stack->GetSlice(static_cast<unsigned long>(i)))
                ok = _WriteSlice(writer, *slice) && ok;
        return ok;
    }
    catch (Exception const&)
    {
        return false;
    }
}

bool SliceStackDefaultWrite::_WriteReferences(MSAXWriter& writer, M2DSliceStack const& stack) const
{
    bool ok = true;
    unsigned long const count = stack.GetNumSlices();
    std::uint64_t const firstIndex = _stack->subStacks.front().range.first;
    if (firstIndex < count)
        if (M2DSlice const* first = stack.GetSlice(static_cast<unsigned long>(firstIndex));
            first != nullptr && first->GetZArea().zBottom != M2DSliceZArea::Undefined)
            ok = writer.WriteAttribute("zbottom", _Length(first->GetZArea().zBottom)) && ok;
    for (ISliceStack::SubStack const& sub : _stack->subStacks)
    {
        MSAXTagWriterNS tag(writer, "sliceref", _prefix);
        // GetZMax stands in when the reference's range does not end on a slice of this stack.
        // Otherwise the last slice decides: a range from 0 to 4 takes the top of index 3. Testing
        // last >= 1 keeps the subtraction from going below zero.
        std::int64_t top = stack.GetZMax();
        if (sub.range.last >= 1 && sub.range.last - 1 < count)
            if (M2DSlice const* last = stack.GetSlice(static_cast<unsigned long>(sub.range.last - 1)))
                top = Top(*last);
        ok = writer.WriteAttribute("ztop", _Length(top)) && ok;
        ok = writer.WriteAttribute("slicepath", sub.partName) && ok;
        ok = writer.WriteAttribute("slicestackid", FormatID(sub.id)) && ok;
    }
    return ok;
}

bool SliceStackDefaultWrite::_WriteSlice(MSAXWriter& writer, M2DSlice const& slice) const
{
    MSAXTagWriterNS tag(writer, "slice", _prefix);
    bool ok = writer.WriteAttribute("ztop", _Length(Top(slice)));
    M2DSliceContourLayer const& border = slice.GetBorder();
    MFile* const binary = _BinaryFile();
    // The text form lists the vertices of all contours before the first polygon, and the polygons
    // then refer to them by an index that runs through the whole slice. Both loops must walk the
    // contours in the same order, or the indices would name the wrong vertices.
    if (binary == nullptr)
    {
        MSAXTagWriterNS vertices(writer, "vertices", _prefix);
        for (M2DSliceContour const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            {
                MSAXTagWriterNS vertex(writer, "vertex", _prefix);
                ok = writer.WriteAttribute("x", _Length(p->x)) && ok;
                ok = writer.WriteAttribute("y", _Length(p->y)) && ok;
            }
        }
    }
    // Index of the current contour's first vertex. Two closed triangles give startv 0 with
    // segments to 1, 2 and 0, then startv 3 with segments to 4, 5 and 3.
    std::uint64_t start = 0;
    for (M2DSliceContour const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        // A contour without points has no start vertex; it is left out.
        std::uint64_t const n = c->GetNumPoints();
        if (n == 0)
            continue;
        MSAXTagWriterNS polygon(writer, "polygon", _prefix);
        if (binary != nullptr)
        {
            // The position has to be taken before the points are written, since it marks where
            // they begin.
            ok = writer.WriteAttribute("binpos", std::to_string(binary->TELL())) && ok;
            ok = writer.WriteAttribute("bincount", std::to_string(n)) && ok;
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            for (std::uint64_t i = 0; i < n; ++i, p = p->next)
            {
                if (!Fits32(p->x) || !Fits32(p->y))
                    throw Exception("3mf slice coordinate lies outside the format's range");
                // Millimetres whatever the part's unit, matching the reader, which scales binary
                // points without that unit.
                float const xy[2] = {static_cast<float>(p->x / _perMm), static_cast<float>(p->y / _perMm)};
                ok = binary->WRITE(xy, 2) == 2 && ok;
            }
            continue;
        }
        ok = writer.WriteAttribute("startv", std::to_string(start)) && ok;
        for (std::uint64_t i = 1; i < n; ++i)
        {
            MSAXTagWriterNS segment(writer, "segment", _prefix);
            ok = writer.WriteAttribute("v2", std::to_string(start + i)) && ok;
        }
        // The segment back to the start marks the contour as closed; the reader drops the repeated
        // point again.
        if (c->IsClosed() && n > 0)
        {
            MSAXTagWriterNS segment(writer, "segment", _prefix);
            ok = writer.WriteAttribute("v2", std::to_string(start)) && ok;
        }
        start += n;
    }
    return ok;
}

} // namespace Format_3MF
