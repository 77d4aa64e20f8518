/*
 * Writes and reads the triangles of one surface, with its name and visibility, as tags plus a blob
 * of three vertex numbers per triangle. In standard storage the numbers are resolved through the
 * mesh's point array, and each triangle is appended to the mesh-wide triangle array if that
 * exists; otherwise the hybrid storage supplies or takes the numbers. The sequence in which
 * surfaces are handled therefore fixes the positions in that array. Points must be present, and
 * the count read, before the triangle data arrives.
 */
#include "triangles/data/persistence/MSaxStlFeature.h"

#include "persistence/MSaxStlIO.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MSaxStlBase.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlCADSurfaceVirtualLink.h"
#include "triangles/data/topology/MStlSurface.h"

namespace
{
using MSaxStlIO::VertexNumber;

// Appends the triangle to the mesh's index-to-triangle array; while triangle numbering is active it takes
// its position there as its number.
void AppendNumbered(MBlockArray<MStlTriangle*>& triangles, MStlTriangle& t, bool numbering)
{
    // Has to run before push_back, because the size before appending is the position of the new
    // triangle: with 7 triangles in the array this one gets number 7.
    if (numbering)
        t._SetOwner(6, triangles.size());
    triangles.push_back(&t);
}

// Fills the triangles blob of a surface; answers the record count.
std::uint64_t WriteTriangleRecords(MStlSurface& surface, MSaxStlIO::Words32Out& out)
{
    MStlBase& mesh = *surface.GetStl();
    std::uint64_t n = 0;
    if (MSaxStlIO::IsStandard(mesh))
    {
        // May be null, in which case the triangles are only written and not collected.
        MBlockArray<MStlTriangle*>* triangles = mesh.GetIndexed().GetTriangleArray();
        bool const numbering = mesh.GetIndexed()._GetTriangleIndicesAreSet();
        for (auto* node = surface.GetBeginTriangle(); node != nullptr; node = node->next, ++n)
        {
            MStlTriangle& t = node->element;
            if (triangles != nullptr)
                AppendNumbered(*triangles, t, numbering);
            // Keeps the corner sequence 0, 1, 2, as it determines the orientation of the triangle.
            for (int k = 0; k < 3; ++k)
                out.Put(VertexNumber(t.GetPoint(k)));
        }
    }
    else
    {
        MStlHybrid& storage = mesh.GetHybrid();
        // Must be called before GetSurfaceTriangle, which then delivers the triangles by their
        // position within this surface.
        unsigned long const count = storage.StartGettingSurfaceTriangles(&surface);
        unsigned long a = 0, b = 0, c = 0;
        // Stops at the first triangle the storage does not deliver, so n is the number of records
        // really put and "Count" agrees with the blob.
        for (; n < count && storage.GetSurfaceTriangle(static_cast<unsigned long>(n), &surface, a, b, c); ++n)
        {
            out.Put(static_cast<std::uint32_t>(a));
            out.Put(static_cast<std::uint32_t>(b));
            out.Put(static_cast<std::uint32_t>(c));
        }
    }
    return n;
}
} // namespace

// owner may be null; HandleTag then skips the test for cancelling. Only the pointer is kept, so an
// owner must live as long as this helper.
MSaxStlSurface::MSaxStlSurface(MSaxStlBase const* owner, MStlSurface* surface, bool structureOnly,
                               bool compressed)
    : MSAXPersistHelper<MStlSurface>(surface), _owner(owner), _structureOnly(structureOnly),
      _compressed(compressed)
{
}

bool MSaxStlSurface::Write(MSAXWriter& writer) const
{
    MStlSurface* surface = m_object;
    if (surface == nullptr)
        return true;
    bool ok = writer.RegisterReference(surface);
    ok = writer.WriteValue("Label", std::string(surface->GetName())) && ok;
    ok = MSaxStlIO::WriteBool(writer, "Visibility", surface->GetVisibility()) && ok;
    ok = writer.WriteStartTag("Triangles") && ok;
    // For structure only, the "Triangles" tag is still written but stays empty, without header or
    // blob.
    if (!_structureOnly)
    {
        // The surfaces of one feature are written one after the other and share one blob name, so their
        // blocks follow each other in one stored stream. Those of another feature get another name: a
        // container may refuse or replace a name that other blobs have followed.
        void const* key = surface->GetParentFeature() != nullptr
                              ? static_cast<void const*>(surface->GetParentFeature())
                              : static_cast<void const*>(surface->GetStl());
        ISAXBlobWrite* blob = MSaxStlIO::RequestBlob(writer, MSaxStlIO::BlobName("surfaces_0x", key));
        std::uint64_t n = 0;
        // A compressed write puts no vertex numbers here: the blob is still requested and
        // attached, with a "Count" of 0.
        if (blob != nullptr && !_compressed)
        {
            MSaxStlIO::Words32Out out(blob->GetOutputStream());
            n = WriteTriangleRecords(*surface, out);
            out.Flush();
            ok = out.IsGood() && ok;
        }
        ok = writer.WriteValue("Dim", std::string("3")) && ok;
        ok = writer.WriteValue("DataType", std::string("long")) && ok;
        // Written after the records because n is known only then, and before "Data" because the
        // reader needs it there.
        ok = MSaxStlIO::WriteUnsigned(writer, "Count", n) && ok;
        if (blob != nullptr)
            ok = writer.WriteValue("Data", blob) && ok;
        else
            ok = false;
    }
    ok = writer.WriteEndTag("Triangles") && ok;
    if (MStlCADSurfaceVirtualLink* link = surface->GetCADLink())
        link->_OnSecondExtension();
    return ok;
}

bool MSaxStlSurface::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MStlSurface* surface = m_object;
    // Once the owner is cancelled, every further tag is refused.
    if (surface == nullptr || (_owner != nullptr && _owner->IsCancelled()))
        return false;
    // Tested first, so that a tag inside "Triangles" cannot reach the "Label" and "Visibility"
    // branches, which belong to the surface itself.
    if (reader.GetParentTag(1) == "Triangles")
    {
        // A filled result means the tag was part of the data header and holds the answer. This
        // call also fills _count, which _ReadTriangles uses.
        if (auto const header =
                MSaxStlIO::HandleDataHeader(tag, reader, "long", 3, _count, "surface triangles"))
            return *header;
        if (tag == "Data")
            return _ReadTriangles(reader);
        // Other tags inside "Triangles" are ignored, whereas an unknown tag directly below the
        // surface is refused.
        return true;
    }
    if (tag == "Label")
    {
        surface->SetName(MSaxStlIO::Text(reader).c_str());
        return true;
    }
    if (tag == "Visibility")
    {
        bool visible = true;
        MSaxStlIO::ReadBool(reader, visible);
        surface->SetVisibility(visible);
        return true;
    }
    return tag == "Triangles";
}

bool MSaxStlSurface::_ReadTriangles(MSAXReader& reader)
{
    MStlSurface& surface = *m_object;
    MStlBase& mesh = *surface.GetStl();
    MSAXStreamBinaryIn& in = MSaxStlIO::BlobStream(reader, "surface triangles");
    MSaxStlIO::BlobProgress progress(_owner, in, _count);
    auto const cancelled = [&](std::uint64_t done) { return progress.Cancelled(done); };
    bool completed = true;
    if (MSaxStlIO::IsStandard(mesh))
    {
        MBlockArray<MStlPoint*>* points = mesh.GetIndexed().GetPointArray();
        MBlockArray<MStlTriangle*>* triangles = mesh.GetIndexed().GetTriangleArray();
        bool const numbering = mesh.GetIndexed()._GetTriangleIndicesAreSet();
        // A missing point array counts as zero vertices, so the range test rejects any record
        // before the null pointer is used.
        unsigned long const numPoints = points != nullptr ? points->size() : 0;
        MStlTriangleList& list = surface.GetTriangleList();
        completed = MSaxStlIO::ReadRecords32(
            in, _count, 3, "surface triangles",
            [&](std::uint32_t const* v) {
                // The lines below index the point array with these numbers and so rely on FailRead
                // not coming back. With 8 vertices, number 7 passes and 8 fails.
                if (v[0] >= numPoints || v[1] >= numPoints || v[2] >= numPoints)
                    MSaxStlIO::FailRead("surface triangles: vertex number out of range (" +
                                        std::to_string(numPoints) + " vertices)");
                // A record whose corners coincide makes no triangle and gets no number.
                if (auto* node = list._NewElement((*points)[v[0]], (*points)[v[1]], (*points)[v[2]]))
                {
                    // _NewElement alone does not put the triangle into the list. Positions count
                    // triangles made, not records: starting from an empty array, if the second of
                    // three records is skipped, the third gets position 1.
                    list._AddTriangleElement(node);
                    if (triangles != nullptr)
                        AppendNumbered(*triangles, node->element, numbering);
                }
                return true;
            },
            cancelled);
    }
    else
    {
        MStlHybrid& storage = mesh.GetHybrid();
        // Ties the AddSurfaceTriangle calls below to this surface, as they do not name it
        // themselves.
        storage.StartAddingSurfaceTriangles(&surface);
        unsigned long const numVertices = storage.GetNumVertices();
        completed = MSaxStlIO::ReadRecords32(
            in, _count, 3, "surface triangles",
            [&](std::uint32_t const* v) {
                // A negative number ends the surface's triangles.
                if (static_cast<std::int32_t>(v[0]) < 0 || static_cast<std::int32_t>(v[1]) < 0 ||
                    static_cast<std::int32_t>(v[2]) < 0)
                    return false;
                // Comes after the sign test: 0xFFFFFFFF is -1 as a signed number and stops the
                // records there, while 100 with only 50 vertices is reported as a failure.
                if (v[0] >= numVertices || v[1] >= numVertices || v[2] >= numVertices)
                    MSaxStlIO::FailRead("surface triangles: vertex number out of range (" +
                                        std::to_string(numVertices) + " vertices)");
                storage.AddSurfaceTriangle(v[0], v[1], v[2]);
                return true;
            },
            cancelled);
    }
    if (!completed)
    {
        // An incomplete read clears the whole mesh, not just this surface, so the surface must not
        // be used after this call.
        mesh.ClearStl(true);
        return false;
    }
    progress.Finish();
    return true;
}
