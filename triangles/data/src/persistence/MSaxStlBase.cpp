/*
 * Writes a mesh as a sequence of SAX elements, from its label and storage state through vertices,
 * features, masks and textures to its identity card, position and dependencies. Write chooses the
 * compression the mesh can bear and brings the mesh into standard storage if needed, then
 * _WriteBody emits the elements. Their order matters: points, surfaces, triangles and edges get
 * their numbers while earlier elements are written, and later elements refer to those numbers.
 * With compression the points and triangles travel in one binary stream, and what follows is
 * written in the orders a reader will rebuild from it. Helpers report failure by returning false,
 * and the first error text is kept for the caller.
 */
#include "triangles/data/persistence/MSaxStlBase.h"

#include "persistence/MSaxStlIO.h"

#include "triangles/data/attributes/MStlBasePosition.h"
#include "triangles/data/masks/MStlMaskFactory.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MIDCardSax.h"
#include "triangles/data/persistence/MSaxStlFeature.h"
#include "triangles/data/persistence/MSaxStlMasks.h"
#include "triangles/data/persistence/MSaxStlTextureFactory.h"
#include "triangles/data/persistence/MStlBaseDependenciesSax.h"
#include "triangles/data/persistence/MStlBaseFaceGroupInfoSaxPersist.h"
#include "triangles/data/persistence/MStlBasePositionSax.h"
#include "triangles/data/persistence/MStlCompressedStreamer.h"
#include "triangles/data/persistence/MStlIDCard.h"
#include "triangles/data/storage/MStlDataWireFrame.h"

#include "common/progress/ProgressReporters.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
// Where long has 64 bits a coordinate can exceed the record size: 2147483647 passes, 2147483648
// does not.
bool FitsInt32(long value)
{
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

// A whole element whose content one persister writes.
bool WriteElement(MSAXWriter& writer, char const* tag, ISAXPersistBase const& persister)
{
    // Content and end tag are written even after an earlier step has failed, so the tags stay
    // paired; the failure is carried along in ok.
    bool ok = writer.WriteStartTag(tag);
    ok = persister.Write(writer) && ok;
    return writer.WriteEndTag(tag) && ok;
}

// The compression a write can use without losing anything: the stream carries only the corners of the
// main feature's triangles, so a mesh with other points is written uncompressed; plain streams put every
// triangle into one surface, so several surfaces need the surface numbers.
MSaxStlBase::eCompressionMode UsableCompression(MStlBase& mesh, MSaxStlBase::eCompressionMode asked)
{
    if (asked == MSaxStlBase::eCompressionNone)
        return asked;
    // Marks each point that is a corner of some triangle; a point still at 0 after the loop would
    // be lost in the stream.
    MDataMask<MStlPoint, std::uint8_t> corner(mesh.GetMasks(), 0);
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        for (int k = 0; k < 3; ++k)
            corner.SetInfo(*node->element.GetPoint(k), 1);
    });
    // One such point is enough to give up compression for the whole mesh.
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        if (corner.GetInfo(*it) == 0)
            return MSaxStlBase::eCompressionNone;
    std::vector<MStlSurface*> surfaces;
    mesh.GetMainFeature()->_CollectSurfaces(surfaces);
    // Only the plain mode is raised. Two surfaces asked for as plain become
    // eCompressionSurfaceIndices, while the surface index and structure modes stay as asked.
    if (asked == MSaxStlBase::eCompressionPlain && surfaces.size() > 1)
        return MSaxStlBase::eCompressionSurfaceIndices;
    return asked;
}

// The order in which a reader's sorted point list holds the points a compressed stream rebuilds: by z,
// x and y, equal points in stream order (each one added later gets the next multiplicity).
std::vector<MStlPoint*> ReaderPointOrder(std::vector<MStlPoint*> points)
{
    // The sort must be stable, because the stream order of equal points decides their
    // multiplicity. As an example in (x, y, z), the points (1,0,5), (9,9,2), (0,0,5) come out as
    // (9,9,2), (0,0,5), (1,0,5).
    std::stable_sort(points.begin(), points.end(), [](MStlPoint const* a, MStlPoint const* b) {
        if (a->GetZ() != b->GetZ())
            return a->GetZ() < b->GetZ();
        if (a->GetX() != b->GetX())
            return a->GetX() < b->GetX();
        return a->GetY() < b->GetY();
    });
    return points;
}

// The order in which a reader's triangle iteration meets the triangles a stream without structure block
// rebuilds: surfaces in iteration order, each surface's triangles in stream order (the reader appends).
std::vector<MStlTriangle*> ReaderIterationOrder(MStlBase& mesh, std::vector<MStlTriangle*> const& stream)
{
    // Holds the group number of each surface, with 0xFFFFFFFF for a surface not met yet. Groups
    // are numbered in the order in which the iteration first meets their surfaces.
    MDataMask<MStlSurface, std::uint32_t> group(mesh.GetMasks(), 0xFFFFFFFFu);
    std::vector<std::vector<MStlTriangle*>> groups;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlSurface* surface = node->element.GetSurface();
        if (surface != nullptr && group.GetInfo(*surface) == 0xFFFFFFFFu)
        {
            group.SetInfo(*surface, static_cast<std::uint32_t>(groups.size()));
            groups.emplace_back();
        }
    });
    // If the iteration meets surface B before A and the stream holds a1, b1, a2, the result is b1,
    // a1, a2. A triangle without a surface is left out of the order.
    for (MStlTriangle* t : stream)
    {
        MStlSurface* surface = t->GetSurface();
        std::uint32_t const g = surface != nullptr ? group.GetInfo(*surface) : 0xFFFFFFFFu;
        if (g != 0xFFFFFFFFu)
            groups[g].push_back(t);
    }
    std::vector<MStlTriangle*> order;
    order.reserve(stream.size());
    for (auto const& g : groups)
        order.insert(order.end(), g.begin(), g.end());
    return order;
}

// A stale standard border is not written: the reader takes a written border as up to date.
bool BorderAvailable(MStlSurfaceBorder* border, bool available, bool standard)
{
    return border != nullptr && available && (!standard || border->GetValidityBit().IsValid());
}
} // namespace

MSaxStlBase::MSaxStlBase(MStlBase* mesh)
    : MSAXPersistHelper<MStlBase>(mesh), _stl(mesh), _textures(std::make_unique<MSaxStlTextureFactory>(mesh))
{
}

MSaxStlBase::~MSaxStlBase()
{
    CleanUpReadCaches();
    _textures.reset();
    _reporter.reset();
    _delegate.reset();
}

// Drops the index tables used while reading. The point table is released only if this object
// created it, which _ownsPointArray records; otherwise it is left in place.
void MSaxStlBase::CleanUpReadCaches()
{
    _triangleArray.reset();
    _edgeArray.reset();
    _surfaceArray.reset();
    if (_ownsPointArray)
        _pointArray.reset();
    _ownsPointArray = false;
}

// Keeps the first message only, since later failures usually follow from the first. The constant
// false result lets callers write "return _Fail(...)" or "ok || _Fail(...)".
bool MSaxStlBase::_Fail(std::string const& text) const
{
    if (_lastError.empty())
        _lastError = text;
    return false;
}

bool MSaxStlBase::Write(MSAXWriter& writer) const
{
    // Needed because _Fail does not replace an existing text; an error of an earlier write would
    // otherwise hide a new one.
    _lastError.clear();
    if (_stl == nullptr)
        return _Fail("no mesh to write");
    // A compressing write works on standard storage; the switch restores the state on every way out.
    MStlHybridTemporaryStateSwitch standard;
    _writeCompression = _options.compression;
    // Without compression the mesh is written from whatever storage it is in, and no switch takes
    // place.
    if (_options.compression != eCompressionNone && !standard.Start(_stl, MStlHybrid::Standard, nullptr))
        return _Fail("the mesh could not be put into standard storage: " + _stl->GetHybrid().GetLastError());
    try
    {
        // Runs after the switch because it walks points and triangles of the standard storage. The
        // options keep the mode asked for; the rest of the write goes by _writeCompression.
        _writeCompression = UsableCompression(*_stl, _options.compression);
        return _WriteBody(writer);
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const& error)
    {
        // An error thrown by the SAX layer becomes an ordinary failure with its text; exceptions
        // of other types pass through to the caller.
        return _Fail(error.GetText());
    }
}

// Writes the vertices as records of three 32-bit words, 12 bytes each, in the order that gives the
// points their numbers. The blob is filled first because the count is known only afterwards, yet
// "Count" is written ahead of "Data" since the reader needs it to check and read the data. With
// structureOnly there is no blob and the count is 0; with compression the blob stays empty and the
// count is 0 as well.
bool MSaxStlBase::_WriteVertices(MSAXWriter& writer) const
{
    MStlBase& mesh = *_stl;
    bool ok = writer.WriteStartTag("Vertices");
    std::uint64_t n = 0;
    ISAXBlobWrite* blob = nullptr;
    if (!_options.structureOnly)
    {
        blob = MSaxStlIO::RequestBlob(writer, MSaxStlIO::BlobName("vertices_ox", &mesh));
        if (blob == nullptr)
            return _Fail("no blob for the vertices");
        MSaxStlIO::Words32Out out(blob->GetOutputStream());
        // The records hold 32 bits per coordinate; a coordinate beyond them would come back wrong.
        auto const put = [&](long x, long y, long z) {
            if (!FitsInt32(x) || !FitsInt32(y) || !FitsInt32(z))
                return _Fail("vertex " + std::to_string(n) + " (" + std::to_string(x) + ", " +
                             std::to_string(y) + ", " + std::to_string(z) +
                             ") does not fit the 32-bit vertex records");
            out.Put(static_cast<std::uint32_t>(static_cast<std::int32_t>(x)));
            out.Put(static_cast<std::uint32_t>(static_cast<std::int32_t>(y)));
            out.Put(static_cast<std::uint32_t>(static_cast<std::int32_t>(z)));
            ++n;
            return true;
        };
        if (_writeCompression != eCompressionNone)
        {
            // The compressed stream carries the vertices.
        }
        else if (MSaxStlIO::IsStandard(mesh))
        {
            for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
                if (!put(it->GetX(), it->GetY(), it->GetZ()))
                    return false;
        }
        else
        {
            // Other storage has no point list to walk, so the vertices are fetched by index.
            MStlHybrid& storage = mesh.GetHybrid();
            unsigned long const count = storage.GetNumVertices();
            long x = 0, y = 0, z = 0;
            for (unsigned long i = 0; i < count; ++i)
                if (!storage.GetVertex(i, x, y, z))
                    return _Fail("vertex " + std::to_string(i) + " could not be read from the storage");
                else if (!put(x, y, z))
                    return false;
        }
        // The flush comes before the check so that the check also covers words still held back by
        // the output helper.
        out.Flush();
        if (!out.IsGood())
            return _Fail("the vertex blob could not be written");
    }
    // The reader checks the layout against these same values, three components of type long, so
    // both sides must change together.
    ok = writer.WriteValue("Dim", std::string("3")) && ok;
    ok = writer.WriteValue("DataType", std::string("long")) && ok;
    ok = MSaxStlIO::WriteUnsigned(writer, "Count", n) && ok;
    if (blob != nullptr)
        ok = writer.WriteValue("Data", blob) && ok;
    ok = writer.WriteEndTag("Vertices") && ok;
    return ok || _Fail("writing the vertices failed");
}

// Saves triangles and points into one blob. The two flags of Save are both false for the plain
// mode, and at most one is true: the first for surface indices, the second for the structure mode.
bool MSaxStlBase::_WriteCompressedStream(MSAXWriter& writer) const
{
    ISAXBlobWrite* blob = MSaxStlIO::RequestBlob(writer, MSaxStlIO::BlobName("PlrCompressedMesh_0x", _stl));
    if (blob == nullptr || blob->GetOutputStream() == nullptr)
        return _Fail("no blob for the compressed mesh stream");
    MStlCompressedStreamerOut<MSAXStreamBinaryOut> streamer(_stl, *blob->GetOutputStream());
    bool ok = streamer.Save(_writeCompression == eCompressionSurfaceIndices,
                            _writeCompression == eCompressionStructure);
    ok = writer.WriteValue("PlrCompressedMesh", blob) && ok;
    return ok || _Fail("writing the compressed mesh stream failed");
}

// Emits the elements in the order the reader depends on. The storage state and the sharing flag
// come before the vertices, because the reader sets up its storage when "Vertices" starts, and the
// main feature comes before everything that refers to its surfaces, triangles or edges.
bool MSaxStlBase::_WriteBody(MSAXWriter& writer) const
{
    MStlBase& mesh = *_stl;
    // Taken after a possible switch in Write, so a compressing write sees the standard state here.
    MStlHybrid::MState const state = mesh.GetHybrid().GetState();
    bool const compressed = _writeCompression != eCompressionNone;
    bool const structureOnly = _options.structureOnly;
    bool ok = true;

    MStlHybrid& storage = mesh.GetHybrid();
    if (_options.writeReferenceID)
        ok = writer.RegisterReference(&mesh) && ok;
    ok = writer.WriteValue("Label", std::string(mesh.GetName())) && ok;
    if (!storage.OpenRead())
        return _Fail("the storage could not be opened for reading: " + storage.GetLastError());
    // The standard state is not written, as it is what the reader assumes when the tag is absent.
    if (state == MStlHybrid::Compact)
        ok = writer.WriteValue("HybridState", std::string("Compact")) && ok;
    else if (state == MStlHybrid::OnDisk)
        ok = writer.WriteValue("HybridState", std::string("OnDisk")) && ok;
    ok = MSaxStlIO::WriteBool(writer, "VerticesShared", storage.GetVerticesShared()) && ok;
    if (!ok)
        return _Fail("writing the mesh header failed");

    if (!_WriteVertices(writer))
        return false;
    // Surfaces, contours and point masks write the points' numbers, which follow the vertex records.
    MStlBaseSetPointIndices numbering(&mesh, false);
    // Only points in standard storage can carry a number, and a write of the structure alone has
    // no vertex records to refer to.
    bool const numbered = !structureOnly && state == MStlHybrid::Standard;
    if (numbered)
        numbering.Start();
    // The surface and graph writers give surfaces, triangles and edges their numbers in writing order.
    MStlBaseTriangleIndexedAccess triangles(&mesh, true, false);
    MStlBaseEdgeIndexedAccess edges(&mesh, true, false);
    MStlBaseSurfaceIndexedAccess surfaces(&mesh, true, false);

    if (!WriteElement(writer, "MainFeature",
                      MSaxStlFeature(this, mesh.GetMainFeature(), structureOnly, compressed)))
        return _Fail("writing the main feature failed");
    // After the main feature, whose surfaces have their numbers by now. The stream numbers the points
    // afresh, and the reader's point list and triangle lists come out in other orders than the writer's:
    // curves and graphs then write the stream's point numbers, which the reader's index-to-point array
    // follows, and masks are written in the reader's orders.
    MStlBasePointIndexedAccess streamPoints(&mesh, compressed, false);
    bool streamNumbers = false;
    // Declared outside the compressed branch because maskOptions keeps the addresses of these two
    // vectors, which are used when the masks are written further down.
    std::vector<MStlPoint*> readerPoints;
    std::vector<MStlTriangle*> readerIteration;
    MSaxStlMaskWriteOptions maskOptions;
    maskOptions.withoutData = structureOnly;
    if (compressed)
    {
        MBlockArray<MStlPoint*>* pointTable = mesh.GetIndexed().GetPointArray();
        MBlockArray<MStlTriangle*>* triangleTable = mesh.GetIndexed().GetTriangleArray();
        // The tables may hold entries already, so their sizes are noted and only what the stream
        // appends is taken: with 10 entries before and 110 after, entries 10 to 109 belong to the
        // stream.
        std::uint64_t const pointsBefore = pointTable != nullptr ? pointTable->size() : 0;
        std::uint64_t const trianglesBefore = triangleTable != nullptr ? triangleTable->size() : 0;
        if (!_WriteCompressedStream(writer))
            return false;
        std::vector<MStlPoint*> written;
        if (pointTable != nullptr)
            for (std::uint64_t i = pointsBefore; i < pointTable->size(); ++i)
                written.push_back((*pointTable)[i]);
        // The reader gets its points from the stream alone, so a point missing there would be
        // lost; the write fails instead.
        if (written.size() != mesh.GetPointList().GetNumberOfPoints())
            return _Fail("the compressed mesh stream holds " + std::to_string(written.size()) + " of the " +
                         std::to_string(mesh.GetPointList().GetNumberOfPoints()) + " points");
        if (numbered)
        {
            // Replaces the numbers given before the vertices were written by the positions in the
            // stream. This must happen before the sort below, which moves the points out of stream
            // order.
            for (std::size_t i = 0; i < written.size(); ++i)
                written[i]->_SetOwner(MStlPoint::OWNER_SEQUENCE_NUMBER, i);
            streamNumbers = true;
        }
        readerPoints = ReaderPointOrder(std::move(written));
        maskOptions.pointOrder = &readerPoints;
        // In structure mode no iteration order is passed on to the masks; the order built here
        // applies to streams without a structure block.
        if (_writeCompression != eCompressionStructure && triangleTable != nullptr)
        {
            std::vector<MStlTriangle*> stream;
            for (std::uint64_t i = trianglesBefore; i < triangleTable->size(); ++i)
                stream.push_back((*triangleTable)[i]);
            readerIteration = ReaderIterationOrder(mesh, stream);
            maskOptions.triangleIterationOrder = &readerIteration;
        }
    }
    // True for a compressed write whose points were not renumbered to the stream, which is the
    // case with structureOnly.
    bool const pointsInStream = compressed && !streamNumbers;
    if (!WriteElement(writer, "CurvesFeature",
                      MSaxStlFeature(this, mesh.GetCurvesFeature(), structureOnly, pointsInStream)))
        return _Fail("writing the curves feature failed");
    if (!WriteElement(writer, "GraphsFeature",
                      MSaxStlFeature(this, mesh.GetGraphsFeature(), structureOnly, pointsInStream)))
        return _Fail("writing the graphs feature failed");

    ok = WriteElement(writer, "Material", MStlMaterialSax(&mesh.GetMaterial())) && ok;
    ok = writer.WriteStartTag("BaseAMBuildProperties") && ok;
    ok = MSaxStlIO::WriteBool(writer, "IsSupposedSolid", mesh.GetProperties().GetIsSupposedSolid()) && ok;
    // Written only when set, so the reader leaves the property untouched for other meshes.
    if (mesh.GetProperties().GetIsSupport())
        ok = MSaxStlIO::WriteBool(writer, "IsSupport", true) && ok;
    ok = writer.WriteEndTag("BaseAMBuildProperties") && ok;
    if (!ok)
        return _Fail("writing the material or the build properties failed");

    MSaxStlMasks masks(&mesh);
    masks.SetWriteOptions(maskOptions);
    // In standard storage the colour masks of the mesh are asked; in the other states the storage
    // itself has to say whether it has triangle colours.
    bool const colors = state == MStlHybrid::Standard ? mesh.GetColorMasks().HasColorMasks()
                                                      : storage.StartGettingTriangleColors();
    if (colors)
    {
        ok = writer.WriteStartTag("ColorMasks");
        ok = masks.WriteColorMasks(writer) && ok;
        if (!(writer.WriteEndTag("ColorMasks") && ok))
            return _Fail("writing the colour masks failed");
    }
    // Data masks are written from standard storage only, and an empty set produces no element.
    if (state == MStlHybrid::Standard && !mesh.GetMaskFactory().GetDataMasks().empty())
    {
        ok = writer.WriteStartTag("DataMasks");
        ok = masks.WriteDataMasks(writer) && ok;
        if (!(writer.WriteEndTag("DataMasks") && ok))
            return _Fail("writing the data masks failed");
    }

    _textures->SetOptionsWrite({structureOnly});
    if (!_textures->Write(writer))
        return _Fail("writing the textures failed");

    if (!structureOnly)
    {
        MStlDataWireFrame* wireframe = mesh.GetWireframe(false);
        // Both borders are left out of a compressed write, even if the options ask for them. The
        // null test inside BorderAvailable comes first, so a mesh without a wireframe is skipped
        // quietly.
        if (_options.writeWireframe && !compressed &&
            BorderAvailable(wireframe, storage.IsWireframeAvailable(false), state == MStlHybrid::Standard) &&
            !WriteElement(writer, "Wireframe", MSaxStlSurfaceBorder(this, wireframe, structureOnly, false)))
            return _Fail("writing the wireframe failed");
        MStlSurfaceBorder* badEdges = mesh.GetBorderBadEdges(false);
        if (_options.writeBadEdges && !compressed &&
            BorderAvailable(badEdges, storage.IsBorderBadEdgesAvailable(false),
                            state == MStlHybrid::Standard) &&
            !WriteElement(writer, "BadEdges", MSaxStlSurfaceBorder(this, badEdges, structureOnly, false)))
            return _Fail("writing the bad edges failed");
        if (mesh.GetFaceGroupInfo() != nullptr &&
            !WriteElement(writer, "FaceIDs", MStlBaseFaceGroupInfoSaxPersist(&mesh)))
            return _Fail("writing the face groups failed");
    }

    MStlRevisionSystem::MIDCardSax card(MStlRevisionSystem::GetIDCard(mesh));
    // A write of the structure alone leaves the history out of the identity card.
    card.m_write_history = !structureOnly;
    if (!WriteElement(writer, "IDCard", card))
        return _Fail("writing the identity card failed");
    if (!_WritePositionInfo(writer))
        return _Fail("writing the position failed");
    // Dependencies follow the mesh's own elements, and the reader likewise offers a tag to them
    // only after its own tags.
    if (!mesh.GetDependenciesSax().WriteDependenciesSax(writer, _options))
        return _Fail("writing an attached dependency failed");
    // A storage that fails to close makes the whole write fail, even though all elements are out
    // by then.
    if (!storage.Close())
        return _Fail("the storage could not be closed: " + storage.GetLastError());
    return true;
}

bool MSaxStlBase::_WritePositionInfo(MSAXWriter& writer) const
{
    return WriteElement(writer, "PositionInfo", MStlBasePositionSaxWrite(&_stl->GetPosition()));
}
