/*
 * Writes and reads the contours of a surface border, each as a "Curve" tag with a closed flag and
 * a blob of one vertex number per point. The border helper walks the contours and leaves each to a
 * contour helper, called directly when writing and pushed onto the reader when reading. Vertex
 * numbers are resolved through the point array in standard storage and handed to the hybrid
 * storage otherwise, so the mesh's points must be there first. An incomplete read of points clears
 * the whole mesh.
 */
#include "triangles/data/persistence/MSaxStlFeature.h"

#include "persistence/MSaxStlIO.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MSaxStlBase.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlFeatureItemCurve.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

namespace
{
using MSaxStlIO::VertexNumber;

// Fills the points blob of a contour; answers the record count.
std::uint64_t WritePointRecords(MStlSurfaceBorderContour& contour, MSaxStlIO::Words32Out& out)
{
    MStlBase& mesh = *contour.GetStl();
    std::uint64_t n = 0;
    if (MSaxStlIO::IsStandard(mesh))
    {
        MStlSurfaceBorderPoint* point = contour.GetFirstPoint();
        // Both the count and null end the walk, so even points linked in a ring would be written
        // only once.
        for (; n < contour.GetNumPoints() && point != nullptr; ++n, point = point->GetNext())
            out.Put(VertexNumber(point->GetStlPoint()));
    }
    else
    {
        MStlHybrid& storage = mesh.GetHybrid();
        // Selects the contour; the GetContourPoint calls below pass only a position and do not
        // name it.
        unsigned long const count = storage.StartGettingContourPoints(&contour);
        unsigned long index = 0;
        // Ends at the first point that cannot be fetched: with a count of 5 and a failure at the
        // fourth point, n is 3 and so is the number of words put.
        for (; n < count && storage.GetContourPoint(static_cast<unsigned long>(n), index); ++n)
            out.Put(static_cast<std::uint32_t>(index));
    }
    return n;
}
} // namespace

MSaxStlSurfaceBorder::MSaxStlSurfaceBorder(MSaxStlBase const* owner, MStlSurfaceBorder* border,
                                           bool structureOnly, bool compressed)
    : MSAXPersistHelper<MStlSurfaceBorder>(border), _owner(owner), _structureOnly(structureOnly),
      _compressed(compressed)
{
}

bool MSaxStlSurfaceBorder::Write(MSAXWriter& writer) const
{
    MStlSurfaceBorder* border = m_object;
    if (border == nullptr)
        return true;
    bool ok = writer.RegisterReference(border);
    // Only a curve set has a name. For a plain border the cast gives null and no label is written.
    if (auto* set = dynamic_cast<MStlFeatureItemCurveSet*>(border))
        ok = writer.WriteValue("Label", std::string(set->GetName())) && ok;
    unsigned long written = 0;
    // Bounded by the number of contours as well as by null, like the walk over the points.
    for (MStlSurfaceBorderContour* contour = border->GetFirstContour();
         contour != nullptr && written < border->GetNumContours();
         contour = contour->GetNextContour(), ++written)
    {
        ok = writer.WriteStartTag("Curve") && ok;
        // The contour helper writes only the content. The surrounding tags come from here, and the
        // end tag is written even if the contour failed.
        ok = MSaxStlSurfaceBorderContour(_owner, contour, _structureOnly, _compressed).Write(writer) && ok;
        ok = writer.WriteEndTag("Curve") && ok;
    }
    return ok;
}

bool MSaxStlSurfaceBorder::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MStlSurfaceBorder* border = m_object;
    if (border == nullptr || (_owner != nullptr && _owner->IsCancelled()))
        return false;
    if (tag == "Label")
    {
        // A label on a border that is not a curve set is accepted and dropped, so it does not make
        // the read fail.
        if (auto* set = dynamic_cast<MStlFeatureItemCurveSet*>(border))
            set->SetName(MSaxStlIO::Text(reader).c_str());
        return true;
    }
    if (tag == "Curve")
    {
        // The contour joins the border before any of its content is read; the tags that follow
        // fill it in place.
        MStlSurfaceBorderContour* contour = border->AddContour(nullptr);
        if (contour == nullptr)
            return false;
        // The hybrid storage must know the contour before its points arrive, because
        // AddContourPoint takes only a vertex number.
        if (!MSaxStlIO::IsStandard(*border->GetStl()))
            border->GetStl()->GetHybrid().StartNewContour(contour);
        // The helper is handed to the reader and no pointer to it is kept here. It takes over the
        // tags inside "Curve". The last argument can be false because only Write looks at it.
        reader.PushTagHandlerHelper(new MSaxStlSurfaceBorderContour(_owner, contour, _structureOnly, false));
        return true;
    }
    return false;
}

// The mesh is remembered at construction, so _ReadPoints can reach it without going through the
// contour. A null contour leaves it null, and HandleTag refuses all tags in that case.
MSaxStlSurfaceBorderContour::MSaxStlSurfaceBorderContour(MSaxStlBase const* owner,
                                                         MStlSurfaceBorderContour* contour,
                                                         bool structureOnly, bool compressed)
    : MSAXPersistHelper<MStlSurfaceBorderContour>(contour), _owner(owner),
      _mesh(contour != nullptr ? contour->GetStl() : nullptr), _structureOnly(structureOnly),
      _compressed(compressed)
{
}

bool MSaxStlSurfaceBorderContour::Write(MSAXWriter& writer) const
{
    MStlSurfaceBorderContour* contour = m_object;
    bool ok = true;
    // A null contour skips only the reference and the label. The rest is still written, with
    // "Closed" true and "Count" 0, so the tag structure stays the same.
    if (contour != nullptr)
    {
        ok = writer.RegisterReference(contour) && ok;
        if (auto* curve = dynamic_cast<MStlFeatureItemCurve*>(contour))
            ok = writer.WriteValue("Label", std::string(curve->GetName())) && ok;
    }
    ok = MSaxStlIO::WriteBool(writer, "Closed", contour == nullptr || contour->IsClosed()) && ok;
    ok = writer.WriteStartTag("Points") && ok;
    // The contours of one border share a blob name; a free contour has its own.
    void const* key = contour != nullptr && contour->GetBorder() != nullptr
                          ? static_cast<void const*>(contour->GetBorder())
                          : static_cast<void const*>(contour);
    ISAXBlobWrite* blob = MSaxStlIO::RequestBlob(writer, MSaxStlIO::BlobName("curves_ox", key));
    std::uint64_t n = 0;
    // In a compressed write, too, the blob stays empty and n stays 0, but the blob is attached all
    // the same.
    if (blob != nullptr && contour != nullptr && !_compressed)
    {
        MSaxStlIO::Words32Out out(blob->GetOutputStream());
        n = WritePointRecords(*contour, out);
        out.Flush();
        ok = out.IsGood() && ok;
    }
    ok = MSaxStlIO::WriteSigned(writer, "Dim", 1) && ok;
    ok = writer.WriteValue("DataType", std::string("long")) && ok;
    // n is final only after the records have been put, and the reader needs it ahead of "Data";
    // hence this position between the two.
    ok = MSaxStlIO::WriteUnsigned(writer, "Count", n) && ok;
    if (blob != nullptr)
        ok = writer.WriteValue("Data", blob) && ok;
    else
        ok = false;
    return writer.WriteEndTag("Points") && ok;
}

bool MSaxStlSurfaceBorderContour::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MStlSurfaceBorderContour* contour = m_object;
    if (contour == nullptr || (_owner != nullptr && _owner->IsCancelled()))
        return false;
    // Separates the tags inside "Points" from those of the contour itself. Inside, only the data
    // header and "Data" are accepted.
    if (reader.GetParentTag(1) == "Points")
    {
        if (auto const header = MSaxStlIO::HandleDataHeader(tag, reader, "long", 1, _count, "contour points"))
            return *header;
        if (tag == "Data")
            return _ReadPoints(reader);
        return false;
    }
    if (tag == "Label")
    {
        // As with the border, a label is used only if the contour is a named curve and is
        // otherwise dropped.
        if (auto* curve = dynamic_cast<MStlFeatureItemCurve*>(contour))
            curve->SetName(MSaxStlIO::Text(reader).c_str());
        return true;
    }
    if (tag == "Closed")
    {
        bool closed = true;
        // If the value cannot be read, the contour keeps the closed state it already had, and the
        // read goes on.
        if (MSaxStlIO::ReadBool(reader, closed))
            contour->SetIsClosed(closed);
        return true;
    }
    return tag == "Points";
}

bool MSaxStlSurfaceBorderContour::_ReadPoints(MSAXReader& reader)
{
    MStlSurfaceBorderContour& contour = *m_object;
    MSAXStreamBinaryIn& in = MSaxStlIO::BlobStream(reader, "contour points");
    MSaxStlIO::BlobProgress progress(_owner, in, _count);
    auto const cancelled = [&](std::uint64_t done) { return progress.Cancelled(done); };
    bool completed = true;
    if (MSaxStlIO::IsStandard(*_mesh))
    {
        MBlockArray<MStlPoint*>* points = _mesh->GetIndexed().GetPointArray();
        unsigned long const numPoints = points != nullptr ? points->size() : 0;
        // Without points no number could be resolved, so the data is left unread, the contour
        // stays empty and this counts as success.
        if (numPoints == 0)
            return true;
        completed = MSaxStlIO::ReadRecords32(
            in, _count, 1, "contour points",
            [&](std::uint32_t const* v) {
                // A number outside the range is passed over, so the contour can end up shorter
                // than "Count": with 10 vertices, the records 3, 12, 4 give two points. The hybrid
                // branch treats such a number as a failure.
                if (v[0] < numPoints)
                    contour.InsertPointAtEnd((*points)[v[0]]);
                return true;
            },
            cancelled);
    }
    else
    {
        MStlHybrid& storage = _mesh->GetHybrid();
        unsigned long const numVertices = storage.GetNumVertices();
        if (numVertices == 0)
            return true;
        completed = MSaxStlIO::ReadRecords32(
            in, _count, 1, "contour points",
            [&](std::uint32_t const* v) {
                // The word is unsigned, so a stored -1 appears as 4294967295 and fails this test
                // too; no separate test of the sign is needed.
                if (v[0] >= numVertices)
                    MSaxStlIO::FailRead("contour points: vertex number out of range");
                storage.AddContourPoint(v[0]);
                return true;
            },
            cancelled);
    }
    if (!completed)
    {
        // Clears the whole mesh and not just this contour, so the contour must not be used after
        // this call.
        _mesh->ClearStl(true);
        return false;
    }
    progress.Finish();
    return true;
}
