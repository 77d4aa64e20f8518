/*
 * Saves and restores one face ID per triangle of a mesh, as an "IDs" array next to the largest ID.
 * Writing puts the layout tags and the count before a blob of 32-bit words; reading receives the
 * same tags one by one and checks them against the mesh. The blob holds no triangle key, so both
 * directions depend on the same triangle numbering. The mesh must therefore already hold its
 * triangles when the IDs are read.
 */
#include "triangles/data/persistence/MStlBaseFaceGroupInfoSaxPersist.h"

#include "persistence/MSaxStlIO.h"

#include "triangles/data/attributes/MStlBaseFaceGroupInfo.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlBaseIndexed.h"

namespace
{
// The mesh's triangles in its triangle numbering (standard storage only).
template <class F> void ForEachNumberedTriangle(MStlBase& mesh, F&& f)
{
    // The access object has to stay in scope for the whole loop, because the triangle array is
    // fetched and walked under it.
    MStlBaseTriangleIndexedAccess access(&mesh, true, true);
    MBlockArray<MStlTriangle*> const* array = mesh.GetIndexed().GetTriangleArray();
    if (array == nullptr)
        return;
    for (unsigned long i = 0; i < array->size(); ++i)
        f(*(*array)[i]);
}

// Number of words in the blob. The written count, the check on reading and the number of records
// read all rest on it, so they agree.
std::uint64_t PersistedCount(MStlBase& mesh)
{
    return MSaxStlIO::IsStandard(mesh) ? mesh.GetNumTriangles() : mesh.GetHybrid().GetNumTriangles();
}
} // namespace

MStlBaseFaceGroupInfoSaxPersist::MStlBaseFaceGroupInfoSaxPersist(MStlBase* mesh)
    : MSAXPersistHelper<MStlBaseFaceGroupInfo>(mesh != nullptr ? mesh->GetFaceGroupInfo() : nullptr),
      _mesh(mesh)
{
}

bool MStlBaseFaceGroupInfoSaxPersist::Write(MSAXWriter& writer) const
{
    if (m_object == nullptr || _mesh == nullptr)
        return false;
    bool ok = MSaxStlIO::WriteUnsigned(writer, "MaxID", m_object->_GetLargestID());
    // The call stands left of "&& ok" so that it still runs after an earlier failure.
    ok = writer.WriteStartTag("IDs") && ok;
    ok = writer.WriteValue("Dim", std::string("1")) && ok;
    ok = writer.WriteValue("DataType", std::string("ulong")) && ok;
    ok = MSaxStlIO::WriteUnsigned(writer, "Count", PersistedCount(*_mesh)) && ok;
    ISAXBlobWrite* blob = writer.GetBlob();
    if (blob == nullptr || blob->GetOutputStream() == nullptr)
        return false;
    // The stream is filled first, then the finished blob is handed to the writer as "Data".
    ok = _WriteBlob(*blob->GetOutputStream()) && ok;
    ok = writer.WriteValue("Data", blob) && ok;
    return writer.WriteEndTag("IDs") && ok;
}

bool MStlBaseFaceGroupInfoSaxPersist::_WriteBlob(MSAXStreamBinaryOut& out) const
{
    MSaxStlIO::Words32Out words(&out);
    // Outside standard storage no ID is looked up and each triangle gets a zero: 3 triangles give
    // a count of 3 and three zero words.
    if (MSaxStlIO::IsStandard(*_mesh))
        ForEachNumberedTriangle(*_mesh, [&](MStlTriangle const& t) {
            words.Put(static_cast<std::uint32_t>(m_object->GetFaceID(t)));
        });
    else
        for (unsigned long i = 0, n = _mesh->GetHybrid().GetNumTriangles(); i < n; ++i)
            words.Put(0);
    words.Flush();
    return words.IsGood();
}

bool MStlBaseFaceGroupInfoSaxPersist::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (m_object == nullptr || _mesh == nullptr)
        return false;
    if (tag == "MaxID")
    {
        std::uint64_t largest = 0;
        if (!MSaxStlIO::ReadUnsigned(reader, largest))
            MSaxStlIO::FailRead("FaceIDs: unreadable \"MaxID\"");
        m_object->_SetLargestID(largest);
        return true;
    }
    if (tag == "IDs")
        return true;
    if (tag == "Dim" || tag == "DataType")
        return MSaxStlIO::CheckLayout(tag, reader, "ulong", 1).value_or(false);
    if (tag == "Count")
    {
        std::uint64_t count = 0;
        MSaxStlIO::ReadCount(reader, count, "FaceIDs");
        // A differing count refuses the tag, since words and triangles are matched by position
        // alone.
        return count == PersistedCount(*_mesh);
    }
    if (tag == "Data")
    {
        if (PersistedCount(*_mesh) > 0)
            _ReadBlob(MSaxStlIO::BlobStream(reader, "FaceIDs"));
        return true;
    }
    return false;
}

void MStlBaseFaceGroupInfoSaxPersist::_ReadBlob(MSAXStreamBinaryIn& in)
{
    std::uint64_t const count = PersistedCount(*_mesh);
    auto noCancel = [](std::uint64_t) { return false; };
    if (!MSaxStlIO::IsStandard(*_mesh))
    {
        // The words are read and dropped, so the stream is consumed but no ID is set.
        MSaxStlIO::ReadRecords32(in, count, 1, "FaceIDs", [](std::uint32_t const*) { return true; }, noCancel);
        return;
    }
    // Collecting the triangles first lets the callback find its triangle by position: the third
    // word goes to order[2].
    std::vector<MStlTriangle*> order;
    order.reserve(count);
    ForEachNumberedTriangle(*_mesh, [&](MStlTriangle& t) { order.push_back(&t); });
    std::size_t i = 0;
    MSaxStlIO::ReadRecords32(
        in, order.size(), 1, "FaceIDs",
        [&](std::uint32_t const* v) {
            m_object->SetFaceID(*order[i++], *v);
            return true;
        },
        noCancel);
}
