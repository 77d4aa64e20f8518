/*
 * Saves and restores two optional mesh attachments: thickness and tolerance of edges, and embedded
 * parts with a value for each triangle. Both records start with a presence flag, and reading a
 * false flag removes the attachment from the mesh. Values are stored without the identity of their
 * edge or triangle; the position in GraphEdgeOrder or TriangleOrder is the only link, so the mesh
 * must be complete and ordered as it was at saving. Loading parses a record into temporary storage
 * first and changes the mesh only when the record ends exactly at the read limit.
 */
#include "triangles/io/native/MStlFileIOPersist.h"

#include "native/NativeBody.h"

#include "triangles/data/attributes/MStlBaseElementInfo.h"
#include "triangles/data/attributes/MStlBaseEmbeddedPartsInfo.h"
#include "triangles/data/topology/MStlGraphEdge.h"

#include <string>
#include <utility>
#include <vector>

using namespace TrevSDK::Triangles::IO::Native;

namespace
{
// Holds a parsed record until it has proved complete. The two vectors stay empty when their flag
// is false.
struct ElementInfoRecord
{
    MStlGraphEdgeThickness thickness;
    bool perEdgeThickness = false;
    std::vector<MStlGraphEdgeThickness> thicknesses;
    long tolerance = 0;
    bool perEdgeTolerance = false;
    std::vector<long> tolerances;
};
} // namespace

bool MStlBaseElementInfoMStlFileIO::Save(MStlFileIO& io)
{
    Writer out(*io.GetFile());
    MStlBaseElementInfo const& info = *m_infoConst;
    // Load must obtain the edges from the same function, because no edge count or index is
    // written. With 3 edges and both masks the numbers take 16 + 48 + 8 + 24 = 96 bytes, plus the
    // two flags.
    std::vector<MStlGraphEdge*> const edges = GraphEdgeOrder(*info.GetStl());
    out.I64(info.GetDefaultEdgeThickness().m_diameter1);
    out.I64(info.GetDefaultEdgeThickness().m_diameter2);
    out.Bool(info.IsEdgeThicknessMaskDefined());
    if (info.IsEdgeThicknessMaskDefined())
        for (MStlGraphEdge* edge : edges)
        {
            out.I64(info.GetEdgeThickness(*edge).m_diameter1);
            out.I64(info.GetEdgeThickness(*edge).m_diameter2);
        }
    out.I64(info.GetDefaultEdgeTolerance());
    out.Bool(info.IsEdgeToleranceMaskDefined());
    if (info.IsEdgeToleranceMaskDefined())
        for (MStlGraphEdge* edge : edges)
            out.I64(info.GetEdgeTolerance(*edge));
    return io.GetFile()->GET_RESULT() == MFile::RESULT_OK;
}

// Returns false without having touched the information if the record is short, malformed or longer
// than the present edges call for.
bool MStlBaseElementInfoMStlFileIO::Load(MStlFileIO& io)
{
    if (m_info == nullptr)
        return false;
    std::vector<MStlGraphEdge*> const edges = GraphEdgeOrder(*m_info->GetStl());
    Reader in(*io.GetFile(), io.GetReadLimit());
    ElementInfoRecord r;
    try
    {
        r.thickness.m_diameter1 = in.I64();
        r.thickness.m_diameter2 = in.I64();
        r.perEdgeThickness = in.Bool();
        if (r.perEdgeThickness)
        {
            // Each edge needs two 8-byte diameters: 100 edges need 1600 bytes. Testing first
            // avoids filling the vector from a record that cannot suffice, and dividing the
            // remainder avoids an overflowing product.
            if (edges.size() > in.Remaining() / 16)
                return false;
            for (std::size_t i = 0; i < edges.size(); ++i)
            {
                // The first diameter is read in a statement of its own, since C++ does not fix the
                // order in which two reads within one argument list would run.
                long const d1 = in.I64();
                r.thicknesses.emplace_back(d1, in.I64());
            }
        }
        r.tolerance = in.I64();
        r.perEdgeTolerance = in.Bool();
        if (r.perEdgeTolerance)
        {
            if (edges.size() > in.Remaining() / 8)
                return false;
            for (std::size_t i = 0; i < edges.size(); ++i)
                r.tolerances.push_back(in.I64());
        }
    }
    catch (NativeFormatError const&)
    {
        return false;
    }
    // Values for other edges than the mesh has now would land on the wrong edges.
    if (in.Remaining() != 0)
        return false;
    // From here on the information is changed; nothing before this line has written to it. Without
    // a mask the matching loop below runs zero times and only the default is set.
    m_info->SetDefaultEdgeThickness(r.thickness);
    for (std::size_t i = 0; i < r.thicknesses.size(); ++i)
        m_info->SetEdgeThickness(*edges[i], r.thicknesses[i]);
    m_info->SetDefaultEdgeTolerance(r.tolerance);
    for (std::size_t i = 0; i < r.tolerances.size(); ++i)
        m_info->SetEdgeTolerance(*edges[i], r.tolerances[i]);
    return true;
}

MStlBaseElementInfoMStlFileIOPlugin::MStlBaseElementInfoMStlFileIOPlugin() : MStlFileIOPlugin(0) {}

std::string MStlBaseElementInfoMStlFileIOPlugin::GetTypeString() const
{
    return "ElementInfo";
}

void MStlBaseElementInfoMStlFileIOPlugin::SavePlugin(MStlBase& mesh, MStlFileIO& io)
{
    MStlBaseElementInfoStlDependency const* dependency = MStlBaseElementInfoStlDependency::GetDependency(&mesh, false);
    // A mesh without element information gets just the false flag, which on loading leads to the
    // removal of what the mesh holds.
    Writer(*io.GetFile()).Bool(dependency != nullptr);
    if (dependency != nullptr)
        MStlBaseElementInfoMStlFileIO(&dependency->GetElementInfo()).Save(io);
}

// A flag that cannot be read leaves the mesh alone, unlike a flag that reads as false.
void MStlBaseElementInfoMStlFileIOPlugin::LoadPlugin(MStlBase& mesh, MStlFileIO& io)
{
    Reader in(*io.GetFile(), io.GetReadLimit());
    bool present = false;
    try
    {
        present = in.Bool();
    }
    catch (NativeFormatError const&)
    {
        return;
    }
    if (!present)
    {
        MStlBaseElementInfoStlDependency::DestroyInstance(&mesh);
        return;
    }
    // The record is read in full before the information is made, so that a record that does not fit
    // leaves the mesh as it was.
    long long const start = io.GetFile()->TELL();
    // The first pass loads into this temporary object, only to learn whether the record fits the
    // mesh.
    MStlBaseElementInfo probe(&mesh);
    if (!MStlBaseElementInfoMStlFileIO(&probe).Load(io))
        return;
    // The trial pass has moved the file to the end of the record, so the second pass must start
    // again just behind the presence flag.
    if (!io.GetFile()->SEEK(start, 0))
        return;
    MStlBaseElementInfoStlDependency* dependency = MStlBaseElementInfoStlDependency::GetDependency(&mesh, true);
    if (dependency != nullptr)
        MStlBaseElementInfoMStlFileIO(&dependency->GetElementInfo()).Load(io);
}

// --- Embedded parts ---

MStlBaseEmbeddedPartsInfoFileIOPlugin::MStlBaseEmbeddedPartsInfoFileIOPlugin() : MStlFileIOPlugin(0) {}

std::string MStlBaseEmbeddedPartsInfoFileIOPlugin::GetTypeString() const
{
    return "EmbeddedParts";
}

void MStlBaseEmbeddedPartsInfoFileIOPlugin::SavePlugin(MStlBase& mesh, MStlFileIO& io)
{
    Writer out(*io.GetFile());
    MStlBaseEmbeddedPartsInfo* parts = MStlBaseEmbeddedPartsInfo::GetDependency(&mesh, false);
    out.Bool(parts != nullptr);
    if (parts == nullptr)
        return;
    std::vector<MStlTriangle*> const triangles = TriangleOrder(mesh);
    out.U64(parts->GetNumParts());
    for (unsigned long i = 0; i < parts->GetNumParts(); ++i)
    {
        MStlBaseEmbeddedPartsInfo::MPart const* part = parts->GetEmbeddedPart(i);
        out.LongString(part->GetLabel());
        out.Bool(part->HasTriangleValues());
        // A part without triangle values ends after its flag; the next part's label follows
        // directly.
        if (!part->HasTriangleValues())
            continue;
        std::vector<unsigned char> values;
        values.reserve(triangles.size());
        // One byte for each triangle, in TriangleOrder. The number of bytes is not stored, so the
        // loader takes it from its own mesh.
        for (MStlTriangle* t : triangles)
            values.push_back(static_cast<unsigned char>(part->GetInfo(*t)));
        out.Bytes(values.data(), values.size());
    }
}

void MStlBaseEmbeddedPartsInfoFileIOPlugin::LoadPlugin(MStlBase& mesh, MStlFileIO& io)
{
    Reader in(*io.GetFile(), io.GetReadLimit());
    std::vector<MStlTriangle*> const triangles = TriangleOrder(mesh);
    // Collects one part while the record is still unproven, so that a format error in a later part
    // leaves the mesh without any of them.
    struct Part
    {
        std::string label;
        bool hasMask = false;
        std::vector<unsigned char> values;
    };
    std::vector<Part> read;
    try
    {
        if (!in.Bool())
        {
            MStlBaseEmbeddedPartsInfo::DeleteDependency(&mesh);
            return;
        }
        // A part takes at least 9 bytes: 8 for the length of an empty label and 1 for the mask
        // flag.
        std::uint64_t const count = in.Count(8 + 1);
        for (std::uint64_t i = 0; i < count; ++i)
        {
            Part part;
            part.label = in.LongString();
            part.hasMask = in.Bool();
            if (part.hasMask)
            {
                // The mask is sized by the mesh, not by the file. If the triangle numbers differ,
                // the parts after it are read out of step or bytes are left over.
                part.values.resize(triangles.size());
                in.Bytes(part.values.data(), part.values.size());
            }
            read.push_back(std::move(part));
        }
    }
    catch (NativeFormatError const&)
    {
        return;
    }
    // Masks of another number of triangles than the mesh has would give the values to wrong triangles.
    if (in.Remaining() != 0)
        return;
    MStlBaseEmbeddedPartsInfo* parts = MStlBaseEmbeddedPartsInfo::GetDependency(&mesh, true);
    if (parts == nullptr)
        return;
    for (Part const& p : read)
    {
        MStlBaseEmbeddedPartsInfo::MPart* part = parts->AddEmbeddedPart();
        part->SetLabel(p.label);
        if (!p.hasMask)
            continue;
        // The mask has to exist before the values are put into it triangle by triangle.
        part->_CreateTriangleMask();
        // Only the two low bits of a stored byte are used, which keeps the cast within 0 to 3: a
        // byte of 6 becomes 2.
        for (std::size_t i = 0; i < triangles.size(); ++i)
            part->SetInfo(*triangles[i], static_cast<MStlBaseEmbeddedPartsInfo::eInfo>(p.values[i] & 3u));
    }
}
