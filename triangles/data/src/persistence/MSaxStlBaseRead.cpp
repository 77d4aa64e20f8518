/*
 * Rebuilds a mesh from the elements a SAX reader reports. HandleTag takes simple values itself and
 * pushes a handler of its own for larger elements such as features, masks and the identity card.
 * The start of "Vertices" fixes the storage state and its end creates the index tables through
 * which later elements find points, triangles, edges and surfaces, so vertices must come before
 * whatever refers to them. InitAfterLoading then closes the storage and carries out the sorting
 * and the switch to standard storage that had to wait for the data.
 */
#include "triangles/data/persistence/MSaxStlBase.h"

#include "persistence/MSaxStlIO.h"

#include "triangles/data/attributes/MStlBasePosition.h"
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
#include <tuple>

namespace
{
// Whether the list is strictly ascending by z, x, y and multiplicity, the order of sort mode 1.
bool InSortedOrder(MStlPointList const& list)
{
    // Stays null for the first point, so an empty list or a list with one point counts as sorted.
    MStlPoint const* previous = nullptr;
    for (auto* node = list.GetFirstPoint(); node != nullptr; node = node->next)
    {
        MStlPoint const& p = node->element;
        // Equality fails as well. Two points at the same place are in order only if the
        // multiplicity rises, for example 0 and then 1.
        if (previous != nullptr && !(std::make_tuple(previous->GetZ(), previous->GetX(), previous->GetY(),
                                                     previous->GetMultiplicity()) <
                                     std::make_tuple(p.GetZ(), p.GetX(), p.GetY(), p.GetMultiplicity())))
            return false;
        previous = &p;
    }
    return true;
}
} // namespace

// These values hold when the tags are absent; the writer, for one, leaves out the state tag for
// standard storage.
void MSaxStlBase::SetDefaults()
{
    _storedState = MStlHybrid::Standard;
    _verticesShared = true;
}

// Chooses the storage the vertices are read into, from the read mode and from what the tags before
// "Vertices" said. Both _storedState and _verticesShared must therefore be known by now.
void MSaxStlBase::_SwitchToCorrectState()
{
    MStlHybrid& hybrid = _stl->GetHybrid();
    auto const progress = _NestedOrNone();
    switch (_options.readMode)
    {
    case eReadAsStored:
        if (_storedState <= MStlHybrid::OnDisk)
            hybrid.SwitchTo(_storedState, progress);
        break;
    // Vertices that are not shared are collected in compact storage first, and InitAfterLoading
    // makes the mesh standard once everything is read. The flag is set only if the switch took
    // effect, so no later switch is made for one that failed.
    case eReadStandard:
        if (!_verticesShared)
        {
            hybrid.SwitchTo(MStlHybrid::Compact, progress);
            _switchedForReading = hybrid.GetState() == MStlHybrid::Compact;
        }
        else
            hybrid.SwitchTo(MStlHybrid::Standard, progress);
        break;
    case eReadCompact:
        hybrid.SwitchTo(MStlHybrid::Compact, progress);
        break;
    case eReadOnDisk:
        hybrid.SwitchTo(MStlHybrid::OnDisk, progress);
        break;
    // Keeps the current state, except that standard storage takes the same detour through compact
    // storage for unshared vertices.
    case eReadKeepState:
        if (hybrid.GetState() == MStlHybrid::Standard && !_verticesShared)
        {
            hybrid.SwitchTo(MStlHybrid::Compact, progress);
            _switchedForReading = hybrid.GetState() == MStlHybrid::Compact;
        }
        break;
    }
    // Every record becomes a vertex of its own: its number is its position.
    if (!hybrid.OpenWrite(_verticesShared))
        MSaxStlIO::FailRead("the storage could not be opened for writing: " + hybrid.GetLastError());
}

// Returns whether the tag was taken. Tags with fixed names are tested first, then those that
// depend on their parent, and what is left is offered to the dependencies of the mesh.
bool MSaxStlBase::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // After a failed stream or a cancel every further tag is refused, so nothing more is added to
    // a mesh that is incomplete.
    if (_loadFailed || IsCancelled() || _stl == nullptr)
        return false;
    MStlBase& mesh = *_stl;
    if (tag == "Label")
    {
        mesh.SetName(MSaxStlIO::Text(reader).c_str());
        return true;
    }
    if (tag == "HybridState")
    {
        // An unknown text keeps the state set before and is not an error.
        std::string const text = MSaxStlIO::Text(reader);
        if (text == "Standard")
            _storedState = MStlHybrid::Standard;
        else if (text == "Compact")
            _storedState = MStlHybrid::Compact;
        else if (text == "OnDisk")
            _storedState = MStlHybrid::OnDisk;
        return true;
    }
    if (tag == "VerticesShared")
        return MSaxStlIO::ReadBool(reader, _verticesShared);
    if (tag == "Vertices")
    {
        _SwitchToCorrectState();
        return true;
    }
    if (tag == "MainFeature")
    {
        reader.PushTagHandlerHelper(
            new MSaxStlFeature(this, mesh.GetMainFeature(), _options.structureOnly, false));
        return true;
    }
    // Names such as "Count" and "Data" are too general to act on alone; they are taken as vertex
    // data only directly below "Vertices".
    std::string const parent = reader.GetParentTag(1);
    if (parent == "Vertices")
        return _HandleTagInPoints(tag, reader);
    if (tag == "CurvesFeature" || tag == "GraphsFeature")
    {
        MStlFeature* feature = tag == "CurvesFeature" ? mesh.GetCurvesFeature() : mesh.GetGraphsFeature();
        reader.PushTagHandlerHelper(new MSaxStlFeature(this, feature, _options.structureOnly, false));
        return true;
    }
    if (tag == "PlrCompressedMesh")
        return _HandleCompressedStream(reader);
    if (tag == "Material")
    {
        reader.PushTagHandlerHelper(new MStlMaterialSax(&mesh.GetMaterial()));
        return true;
    }
    // The element holds no value itself. Its children arrive here as separate tags and are
    // recognised by their parent.
    if (tag == "BaseAMBuildProperties")
        return true;
    if (parent == "BaseAMBuildProperties" && (tag == "IsSupposedSolid" || tag == "IsSupport"))
    {
        bool value = false;
        MSaxStlIO::ReadBool(reader, value);
        if (tag == "IsSupposedSolid")
            mesh.GetProperties().SetIsSupposedSolid(value);
        else
            mesh.GetProperties().SetIsSupport(value);
        return true;
    }
    if (tag == "ColorMasks" || tag == "DataMasks")
    {
        reader.PushTagHandlerHelper(new MSaxStlMasks(&mesh));
        return true;
    }
    if (tag == "Wireframe")
    {
        MStlDataWireFrame* wireframe = mesh.GetWireframe(false);
        if (wireframe == nullptr)
            return false;
        reader.PushTagHandlerHelper(new MSaxStlSurfaceBorder(this, wireframe, _options.structureOnly, false));
        return true;
    }
    if (tag == "BadEdges")
    {
        MStlSurfaceBorder* badEdges = mesh.GetBorderBadEdges(false);
        if (badEdges == nullptr)
            return false;
        reader.PushTagHandlerHelper(new MSaxStlSurfaceBorder(this, badEdges, _options.structureOnly, false));
        return true;
    }
    // The texture factory decides by itself whether a tag is one of its own; a false result lets
    // the search go on.
    if (_textures->HandleTag(tag, reader))
        return true;
    if (tag == "FaceIDs")
    {
        // Face groups are read into standard storage only; in another state the tag is refused.
        if (!MSaxStlIO::IsStandard(mesh))
            return false;
        mesh._CreateFaceGroupInfo();
        reader.PushTagHandlerHelper(new MStlBaseFaceGroupInfoSaxPersist(&mesh));
        return true;
    }
    if (tag == "IDCard")
    {
        auto* card = new MStlRevisionSystem::MIDCardSax(MStlRevisionSystem::GetIDCard(mesh));
        // Has to be set before the card is pushed, as the reader works with the handler from then
        // on.
        card->m_read_history = _options.readIDCardHistory;
        reader.PushTagHandlerHelper(card);
        return true;
    }
    if (_HandlePositionInfoTag(tag, reader))
        return true;
    return mesh.GetDependenciesSax().HandleDependencyTagSax(tag, reader, _options);
}

bool MSaxStlBase::_HandlePositionInfoTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "PositionInfo")
        return false;
    reader.PushTagHandlerHelper(new MStlBasePositionSaxRead(&_stl->GetPosition()));
    return true;
}

bool MSaxStlBase::_HandleTagInPoints(std::string const& tag, MSAXReader& reader)
{
    // A set result means the tag described the record layout and has been dealt with, so it is
    // returned at once; an empty one means the tag is something else.
    if (auto const layout = MSaxStlIO::CheckLayout(tag, reader, "long", 3))
        return *layout;
    if (tag == "Count")
    {
        MSaxStlIO::ReadCount(reader, _numVertices, "vertices");
        // A mesh above the limit goes to disk before its first vertex is read, whatever the read
        // mode. The storage was opened for writing at the start of "Vertices", so it is closed for
        // the switch and opened again.
        if (_numVertices > _maxNumPoints)
        {
            MStlHybrid& hybrid = _stl->GetHybrid();
            hybrid.Close();
            hybrid.SwitchToOnDisk(_NestedOrNone());
            if (!hybrid.OpenWrite(_verticesShared))
                MSaxStlIO::FailRead("the storage could not be opened for writing: " + hybrid.GetLastError());
        }
        return true;
    }
    if (tag == "Data")
        return _ReadVertexData(reader);
    return false;
}

// Reads the vertex records into the storage chosen before. "Count" must have been read already, as
// it determines how many records are taken from the blob.
bool MSaxStlBase::_ReadVertexData(MSAXReader& reader)
{
    MStlBase& mesh = *_stl;
    MSAXStreamBinaryIn& in = MSaxStlIO::BlobStream(reader, "vertices");
    // The count is checked against the data before anything is reserved for it.
    if (_numVertices > static_cast<std::uint64_t>(std::max(in.GetBlobSize(), 0)) / 12u)
        MSaxStlIO::FailRead("vertices: \"Count\" " + std::to_string(_numVertices) + " exceeds the " +
                            std::to_string(in.GetBlobSize()) + " bytes of its data");
    MSaxStlIO::BlobProgress progress(this, in, _numVertices);
    auto const cancelled = [&](std::uint64_t done) { return progress.Cancelled(done); };
    // The detour through a signed 32-bit type restores the sign: the word 0xFFFFFFFF becomes -1,
    // where a direct conversion to a 64-bit long would give 4294967295.
    auto const coordinate = [](std::uint32_t word) {
        return static_cast<long>(static_cast<std::int32_t>(word));
    };
    bool completed = true;
    if (!MSaxStlIO::IsStandard(mesh))
    {
        MStlHybrid& storage = mesh.GetHybrid();
        storage.StartAddingVertices();
        completed = MSaxStlIO::ReadRecords32(
            in, _numVertices, 3, "vertices",
            [&](std::uint32_t const* v) {
                storage.AddVertex(coordinate(v[0]), coordinate(v[1]), coordinate(v[2]));
                return true;
            },
            cancelled);
        storage.UpdateBoundingBox();
    }
    else
    {
        mesh.SetPointBufferSize(static_cast<unsigned long>(_numVertices));
        // A point table that exists already is used as it is and stays with its owner; only one
        // made here is marked for release in CleanUpReadCaches.
        if (!_pointArray)
        {
            _pointArray = std::make_unique<MStlBasePointIndexedAccess>(&mesh, true, true);
            _ownsPointArray = true;
        }
        MBlockArray<MStlPoint*>* points = mesh.GetIndexed().GetPointArray();
        // Unsorted, each record appends a point of its own, so record i is point number i.
        mesh.GetPointList().SetSortMode(0, false, false);
        completed = MSaxStlIO::ReadRecords32(
            in, _numVertices, 3, "vertices",
            [&](std::uint32_t const* v) {
                // The table grows along with the point list, so a later element can turn vertex
                // number i into its point by looking at entry i.
                points->push_back(mesh.AddPoint(coordinate(v[0]), coordinate(v[1]), coordinate(v[2]), true));
                return true;
            },
            cancelled);
    }
    if (!completed)
    {
        // A read that stopped early leaves only part of the vertices, and the numbers in later
        // elements would point past them, so the mesh is emptied.
        mesh.ClearStl(true);
        return false;
    }
    progress.Finish();
    return true;
}

// Finishes elements that need work once their content is complete: the vertices get their sort
// mode and index tables, and the borders are marked as valid.
void MSaxStlBase::HandleEndTag(std::string const& tag)
{
    if (_stl == nullptr)
        return;
    MStlBase& mesh = *_stl;
    bool const standard = MSaxStlIO::IsStandard(mesh);
    if (tag == "Vertices")
    {
        // A sorted list is only taken over as it stands when the records are in its order (another
        // writer's list may have been in another order); lookups in a list flagged sorted but out of order
        // would miss points.
        if (standard && mesh.GetPointList().GetSortMode() == 0 && !InSortedOrder(mesh.GetPointList()))
            _sortPointsAfterLoading = true;
        else
            mesh.GetPointList().SetSortMode(1, false, standard);
        mesh.GetHybrid()._SetVerticesShared(_verticesShared);
        mesh.GetHybrid().UpdateBoundingBox();
        // The following elements refer to points, triangles and edges by number, so the tables
        // must exist before the main feature is read. Tables that are present already are kept.
        if (standard)
        {
            if (!_pointArray)
            {
                _pointArray = std::make_unique<MStlBasePointIndexedAccess>(&mesh, true, true);
                _ownsPointArray = true;
            }
            if (!_triangleArray)
                _triangleArray = std::make_unique<MStlBaseTriangleIndexedAccess>(&mesh, true, false);
            if (!_edgeArray)
                _edgeArray = std::make_unique<MStlBaseEdgeIndexedAccess>(&mesh, true, false);
        }
        // Created in every storage state, unlike the three tables above.
        if (!_surfaceArray)
            _surfaceArray = std::make_unique<MStlBaseSurfaceIndexedAccess>(&mesh, true, false);
    }
    else if (tag == "Wireframe" && standard)
    {
        // The writer leaves out a standard border that is out of date, so one that was read can be
        // marked valid without being computed again.
        if (MStlDataWireFrame* wireframe = mesh.GetWireframe(false))
            wireframe->GetValidityBit().SetValidated();
    }
    else if (tag == "BadEdges" && standard)
    {
        if (MStlSurfaceBorder* badEdges = mesh.GetBorderBadEdges(false))
            badEdges->GetValidityBit().SetValidated();
    }
}

// Rebuilds points and triangles from the single binary stream. This works on standard storage, so
// the mesh is switched to it whatever the read mode asked for.
bool MSaxStlBase::_HandleCompressedStream(MSAXReader& reader)
{
    MStlBase& mesh = *_stl;
    mesh.GetHybrid().SwitchTo(MStlHybrid::Standard, _NestedOrNone());
    // The tables are usually there since the end of "Vertices"; they are created here only if they
    // are missing.
    if (!_triangleArray)
        _triangleArray = std::make_unique<MStlBaseTriangleIndexedAccess>(&mesh, true, false);
    if (!_surfaceArray)
        _surfaceArray = std::make_unique<MStlBaseSurfaceIndexedAccess>(&mesh, true, false);
    MSAXStreamBinaryIn& in = MSaxStlIO::BlobStream(reader, "compressed mesh");
    MStlCompressedStreamerIn<MSAXStreamBinaryIn> streamer(&mesh, in);
    // With a known total the stream gets a share of the progress that matches its size; otherwise
    // it gets a nested delegate with share 0, or none if there is no reporter.
    if (_reporter && _totalSize != 0)
        streamer.SetReporterDelegate(_CreateBlobDelegate(static_cast<double>(in.GetBlobSize())));
    else
        streamer.SetReporterDelegate(_NestedOrNone());
    bool const loaded = streamer.Load();
    // Makes HandleTag refuse all tags that follow, since they would refer to triangles and points
    // that were not rebuilt.
    if (!loaded)
        _loadFailed = true;
    return loaded;
}

// To be called once after the last element. The storage is closed first, because the sort and the
// switch below work on the finished mesh; both flags are cleared as they are used, so a second
// call does not repeat that work.
void MSaxStlBase::InitAfterLoading()
{
    if (_stl == nullptr)
        return;
    _stl->GetHybrid().Close();
    if (_sortPointsAfterLoading)
    {
        _sortPointsAfterLoading = false;
        // Sorting had to wait because the point list was not in the order of mode 1. The last
        // argument is false here, whereas the end of "Vertices" passes true for a standard list
        // that is already in order.
        if (MSaxStlIO::IsStandard(*_stl))
            _stl->GetPointList().SetSortMode(1, false, false);
    }
    if (_switchedForReading)
    {
        _switchedForReading = false;
        // Completes the detour begun in _SwitchToCorrectState: the mesh was read into compact
        // storage only because its vertices are not shared.
        _stl->GetHybrid().SwitchTo(MStlHybrid::Standard, _NestedOrNone());
    }
    // Only the triangle table is dropped at this point; the other tables remain until
    // CleanUpReadCaches.
    _triangleArray.reset();
}
