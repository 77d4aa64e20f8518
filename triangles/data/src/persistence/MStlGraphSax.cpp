/*
 * Saves and loads a mesh's graphs, as pairs of point numbers, and the scalar and index masks that
 * hold one value per graph edge. A graph goes out as a label and an Edges element whose Data blob
 * holds the pairs; on loading, the layout tags and Count have to arrive before Data, since they
 * decide whether and how much is read. Masks store bare values without naming their edges, so the
 * graphs have to be in the mesh, in the same order, before a mask is read. Standard storage works
 * on edge objects, compact and on-disk storage on vertex indices, and masks are handled in
 * standard storage only.
 */
#include "triangles/data/persistence/MStlGraphSax.h"

#include "persistence/MSaxStlIO.h"

#include "triangles/data/masks/MStlMaskFactory.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlGraphEdgeMasks.h"
#include "triangles/data/topology/MStlGraphIterators.h"

#include <bit>
#include <string>
#include <vector>

namespace
{
using MSaxStlIO::VertexNumber;

// Writes the graph's edges as point-number pairs; returns the number of pairs written.
std::uint64_t WritePairs(MStlGraph& graph, MSAXStreamBinaryOut& out, bool& good)
{
    MStlBase& mesh = *graph.GetStl();
    MSaxStlIO::Words32Out words(&out);
    std::uint64_t n = 0;
    if (MSaxStlIO::IsStandard(mesh))
    {
        MStlBaseIndexed& indexed = mesh.GetIndexed();
        for (auto* node = graph.GetFirstEdge(); node != nullptr; node = node->next, ++n)
        {
            // Each edge is also entered in the mesh's indexed data, as _ReadPairs does for the
            // edges it creates.
            indexed.AddEdge(&node->element);
            words.Put(VertexNumber(node->element.GetFirstPoint()));
            words.Put(VertexNumber(node->element.GetSecondPoint()));
        }
    }
    else
    {
        // Compact and on-disk storage keep the pairs as vertex indices.
        MStlHybrid& hybrid = mesh.GetHybrid();
        unsigned long const count = hybrid.StartGettingGraphEdges(&graph);
        unsigned long a = 0;
        unsigned long b = 0;
        // Ends early if an edge cannot be fetched; n then counts the pairs really written, which
        // is what ends up in Count.
        for (; n < count && hybrid.GetGraphEdge(static_cast<unsigned long>(n), &graph, a, b); ++n)
        {
            words.Put(static_cast<std::uint32_t>(a));
            words.Put(static_cast<std::uint32_t>(b));
        }
    }
    // Flushed before the check, so that IsGood also covers the words still held back.
    words.Flush();
    good = words.IsGood();
    return n;
}

// The mesh's graph edges in the per-edge masks' order: graphs by the graph iterator, edges in list order.
template <class F> void ForEachEdge(MStlBase& mesh, F&& f)
{
    // Writing and reading of masks both go through this loop. Changing its order would attach
    // stored values to other edges.
    for (auto it = MStlIteratorStlEdge::Begin(&mesh); it; ++it)
        f(*it);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Graphs

MStlGraphSax::MStlGraphSax(MStlGraph* graph, bool structureOnly, bool compressed)
    : MSAXPersistHelper<MStlGraph>(graph), _structureOnly(structureOnly), _compressed(compressed)
{
}

bool MStlGraphSax::Write(MSAXWriter& writer) const
{
    if (m_object == nullptr)
        return false;
    // The writer call stands before "&& ok" here and below, so it runs even after a failure and
    // the Edges tag is closed in any case.
    bool ok = writer.RegisterReference(m_object);
    ok = writer.WriteValue("Label", std::string(m_object->GetName())) && ok;
    ok = writer.WriteStartTag("Edges") && ok;
    if (!_structureOnly)
    {
        ISAXBlobWrite* blob =
            MSaxStlIO::RequestBlob(writer, MSaxStlIO::BlobName("graphs_0x", m_object->GetStl()));
        if (blob == nullptr || blob->GetOutputStream() == nullptr)
            ok = false;
        else
        {
            std::uint64_t n = 0;
            // A compressed graph leaves the blob empty and stores a Count of 0, but the layout
            // tags and Data are still written.
            if (!_compressed)
            {
                bool good = true;
                n = WritePairs(*m_object, *blob->GetOutputStream(), good);
                ok = good && ok;
            }
            // Dim and DataType have to match what _HandleTagInEdges asks of CheckLayout, or the
            // pairs will not be read back.
            ok = writer.WriteValue("Dim", std::string("2")) && ok;
            ok = writer.WriteValue("DataType", std::string("long")) && ok;
            ok = MSaxStlIO::WriteUnsigned(writer, "Count", n) && ok;
            ok = writer.WriteValue("Data", blob) && ok;
        }
    }
    return writer.WriteEndTag("Edges") && ok;
}

bool MStlGraphSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (m_object == nullptr)
        return false;
    // Tags inside Edges are recognised by their parent and leave before the names below are
    // compared.
    if (reader.GetParentTag(1) == "Edges")
        return _HandleTagInEdges(tag, reader);
    if (tag == "Label")
    {
        m_object->SetName(MSaxStlIO::Text(reader).c_str());
        return true;
    }
    if (tag == "Visibility")
    {
        // The value is read and dropped; the graph is not changed by it.
        bool ignored = true;
        MSaxStlIO::ReadBool(reader, ignored);
        return true;
    }
    return tag == "Edges";
}

bool MStlGraphSax::_HandleTagInEdges(std::string const& tag, MSAXReader& reader)
{
    // Data of another layout is not read as pairs.
    if (auto const layout = MSaxStlIO::CheckLayout(tag, reader, "long", 2))
    {
        // Once one layout tag has failed the flag stays set, so a later good one cannot make Data
        // readable again.
        _badLayout = _badLayout || !*layout;
        return *layout;
    }
    if (tag == "Count")
    {
        MSaxStlIO::ReadCount(reader, _count, "graph edges");
        return true;
    }
    if (tag == "Data")
    {
        if (_badLayout)
            return false;
        _ReadPairs(reader);
    }
    // Other tags inside Edges are accepted without effect.
    return true;
}

void MStlGraphSax::_ReadPairs(MSAXReader& reader)
{
    MStlBase& mesh = *m_object->GetStl();
    MStlHybrid& hybrid = mesh.GetHybrid();
    bool const standard = MSaxStlIO::IsStandard(mesh);
    // Only standard, compact and on-disk storage can take edges; in any other state the data is
    // left unread.
    if (!standard && hybrid.GetState() != MStlHybrid::Compact && hybrid.GetState() != MStlHybrid::OnDisk)
        return;
    MSAXStreamBinaryIn& in = MSaxStlIO::BlobStream(reader, "graph edges");
    MBlockArray<MStlPoint*> const* points = mesh.GetIndexed().GetPointArray();
    // Without a point array the limit is 0, so any pair at all is rejected.
    unsigned long const numPoints =
        standard ? (points != nullptr ? points->size() : 0ul) : hybrid.GetNumVertices();
    if (!standard)
        hybrid.StartAddingGraphEdges(m_object);
    MStlBaseIndexed& indexed = mesh.GetIndexed();
    std::uint64_t pair = 0;
    MSaxStlIO::ReadRecords32(
        in, _count, 2, "graph edges",
        [&](std::uint32_t const* v) {
            // Reading must not go on after this call, since the lines below the checks use v[0]
            // and v[1] as indices. Pairs are numbered from 0 in the message.
            auto fail = [&pair](char const* what) {
                MSaxStlIO::FailRead("graph edges: pair " + std::to_string(pair) + what);
            };
            // Point numbers start at 0: with 8 points, 7 is the last one accepted.
            if (v[0] >= numPoints || v[1] >= numPoints)
                fail(" names no point of the mesh");
            if (v[0] == v[1])
                fail(" names one point twice");
            if (!standard)
                hybrid.AddGraphEdge(v[0], v[1]);
            else
            {
                auto* node = m_object->GetEdgeList().AddEdge((*points)[v[0]], (*points)[v[1]]);
                if (node == nullptr)
                    fail(" cannot be added");
                indexed.AddEdge(&node->element);
            }
            ++pair;
            return true;
        },
        [](std::uint64_t) { return false; });
}

// ---------------------------------------------------------------------------------------------------------
// Per-edge masks

namespace
{
template <class M> M* MakeMask(MStlBase& mesh, std::string id, std::string const& label)
{
    // The factory may alter id, which is a local copy; the caller's ID stays as it was and the
    // mask gets the adjusted one.
    mesh.GetMaskFactory()._AdjustToUniqueID(id);
    return M::_Construct(&mesh, id, label);
}

// Writes one word per edge of the mesh in standard storage; nothing otherwise.
template <class Word>
bool WriteEdgeValues(MStlBase* mesh, MSAXStreamBinaryOut& out, std::uint64_t& count, Word word)
{
    // Set even when nothing is written, so a mesh in other storage stores a count of 0 and still
    // reports success.
    count = 0;
    if (mesh == nullptr || !MSaxStlIO::IsStandard(*mesh))
        return true;
    MSaxStlIO::Words32Out words(&out);
    ForEachEdge(*mesh, [&](MStlGraphEdge& edge) {
        words.Put(word(edge));
        ++count;
    });
    words.Flush();
    return words.IsGood();
}

// Reads one word per edge in the writing order; false when the stored count is not the mesh's edge count.
template <class Store>
bool ReadEdgeValues(MStlBase& mesh, MSAXStreamBinaryIn& in, std::uint64_t count, Store store)
{
    // Position is the only link between value and edge, so a different number of edges makes the
    // data unusable and no word is read.
    if (count != mesh.GetGraphsFeature()->GetNumEdges())
        return false;
    std::vector<MStlGraphEdge*> edges;
    edges.reserve(count);
    // Collected up front so that each record finds its edge by number: the third word goes to
    // edges[2].
    ForEachEdge(mesh, [&](MStlGraphEdge& edge) { edges.push_back(&edge); });
    std::uint64_t i = 0;
    MSaxStlIO::ReadRecords32(
        in, count, 1, "edge mask data",
        [&](std::uint32_t const* v) {
            store(*edges[i++], v[0]);
            return true;
        },
        [](std::uint64_t) { return false; });
    return true;
}
} // namespace

MSaxStlScalarMaskGraphEdges::MSaxStlScalarMaskGraphEdges(MStlScalarMaskGraphEdges* mask)
    : MSaxStlMaskWithUnitsOf(mask, 1, "ScalarMaskEdges", "float", "DataBlock", false)
{
    // A mask is given when saving. Without one, _ReadBlob makes the mask itself once there is data
    // for it.
    if (mask != nullptr)
    {
        _unitDimensions = mask->GetUnitDimensions();
        _stl = mask->GetStl();
    }
}

bool MSaxStlScalarMaskGraphEdges::_WriteBlob(MSAXStreamBinaryOut& out) const
{
    if (_mask == nullptr)
        return false;
    return WriteEdgeValues(_mask->GetStl(), out, _count, [this](MStlGraphEdge const& e) {
        // The float's bits are stored unchanged, with no rounding: 1.0f travels as 0x3F800000.
        return std::bit_cast<std::uint32_t>(_mask->GetInfo(e));
    });
}

bool MSaxStlScalarMaskGraphEdges::_ReadBlob(MSAXStreamBinaryIn& in)
{
    if (_stl == nullptr)
        return false;
    // Storage without edge objects takes no values: the blob is skipped as a success and no mask
    // is made.
    if (!MSaxStlIO::IsStandard(*_stl))
        return true;
    if (_mask == nullptr)
        _mask = MakeMask<MStlScalarMaskGraphEdges>(*_stl, _GetMaskID(), _label);
    return ReadEdgeValues(*_stl, in, _count, [this](MStlGraphEdge const& e, std::uint32_t w) {
        _mask->SetInfo(e, std::bit_cast<float>(w));
    });
}

MSaxStlIndexMaskGraphEdges::MSaxStlIndexMaskGraphEdges(MStlIndexMaskGraphEdges* mask)
    : MSaxStlMaskOf(mask, 1, "IndexMaskEdges", "long", "DataBlock", false)
{
    if (mask != nullptr)
        _stl = mask->GetStl();
}

bool MSaxStlIndexMaskGraphEdges::_WriteBlob(MSAXStreamBinaryOut& out) const
{
    if (_mask == nullptr)
        return false;
    return WriteEdgeValues(_mask->GetStl(), out, _count, [this](MStlGraphEdge const& e) {
        // Indices travel in 32 bits, so values up to 4294967295 come back unchanged.
        return static_cast<std::uint32_t>(_mask->GetInfo(e));
    });
}

bool MSaxStlIndexMaskGraphEdges::_ReadBlob(MSAXStreamBinaryIn& in)
{
    if (_stl == nullptr)
        return false;
    if (!MSaxStlIO::IsStandard(*_stl))
        return true;
    // A mask that already exists is filled in place; a new one is made only when there is none.
    if (_mask == nullptr)
        _mask = MakeMask<MStlIndexMaskGraphEdges>(*_stl, _GetMaskID(), _label);
    return ReadEdgeValues(*_stl, in, _count, [this](MStlGraphEdge const& e, std::uint32_t w) {
        _mask->SetInfo(e, static_cast<unsigned long>(w));
    });
}
