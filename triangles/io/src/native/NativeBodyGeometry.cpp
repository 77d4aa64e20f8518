/*
 * Writes and reads the tagged block that holds a mesh's geometry, with loading taking the sections
 * in exactly the order saving wrote them. Optional sections carry no marker of their own; the
 * flags in _info decide on both sides, so a block must be read with the flags it was saved with.
 * Points come first because triangles refer to them by number, and marks and visibility come after
 * the triangles because they are matched by position in one common walk. A load is completed by
 * FinishLoad, while CloseStorage, also run by the destructor, ends the storage access that either
 * direction leaves open.
 */
#include "native/NativeBody.h"

#include "triangles/io/native/MStlRevisionFileIO.h"

#include "common/progress/ProgressReporters.h"
#include "triangles/data/attributes/MStlBaseProperties.h"
#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/mesh/MStlPointList.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSurfaceList.h"

#include <tuple>

namespace TrevSDK::Triangles::IO::Native
{
namespace
{
// Each closing tag is its opening tag plus one, as in 0x48 and 0x49. The values are part of the
// stored format, so changing one makes existing files unreadable.
constexpr unsigned char TagBaseInfo = 0x02, TagBaseInfoEnd = 0x03;
constexpr unsigned char TagPoints = 0x08, TagPointsEnd = 0x09;
constexpr unsigned char TagBaseTriangles = 0x0A, TagBaseTrianglesEnd = 0x0B;
constexpr unsigned char TagColors = 0x12, TagColorsEnd = 0x13;
constexpr unsigned char TagMarks = 0x14, TagMarksEnd = 0x15;
constexpr unsigned char TagHistory = 0x32, TagHistoryEnd = 0x33;
constexpr unsigned char TagCurves = 0x82, TagCurvesEnd = 0x83;
constexpr unsigned char TagGraphs = 0x48, TagGraphsEnd = 0x49;
constexpr unsigned char TagVisibility = 0xC8, TagVisibilityEnd = 0xC9;

// These names go into the file and LoadBaseInfo compares them literally, so both places must
// change together. A state without a case of its own is stored as "Standard".
char const* StateName(MStlHybrid::MState state)
{
    switch (state)
    {
    case MStlHybrid::Compact:
        return "Compact";
    case MStlHybrid::OnDisk:
        return "OnDisk";
    default:
        return "Standard";
    }
}

// Whether the list is strictly ascending by z, x, y and multiplicity, the order of the sorted mode.
bool InSortedOrder(MStlPointList const& list)
{
    // The first point has nothing to be compared with, so an empty list and a list of one point
    // count as sorted. Two points with equal z, x, y and multiplicity make the result false,
    // because the comparison is strict.
    MStlPoint const* previous = nullptr;
    for (auto* node = list.GetFirstPoint(); node != nullptr; node = node->next)
    {
        // The height decides first: (x 5, y 0, z 1) followed by (x 0, y 0, z 2) is in order
        // although x falls.
        MStlPoint const& p = node->element;
        if (previous != nullptr && !(std::make_tuple(previous->GetZ(), previous->GetX(), previous->GetY(),
                                                     previous->GetMultiplicity()) <
                                     std::make_tuple(p.GetZ(), p.GetX(), p.GetY(), p.GetMultiplicity())))
            return false;
        previous = &p;
    }
    return true;
}

// Walks depth first: a feature's own graphs come before those of its subfeatures. Changing this
// changes the positions that GraphOrder and GraphEdgeOrder hand out.
void CollectGraphs(MStlFeature const* feature, std::vector<MStlGraph*>& out)
{
    if (feature == nullptr)
        return;
    for (unsigned long i = 0; i < feature->GetNumGraphs(false); ++i)
        out.push_back(feature->GetGraph(i));
    for (unsigned long i = 0; i < feature->GetNumFeatures(false); ++i)
        CollectGraphs(feature->GetFeature(i), out);
}
} // namespace

std::vector<MStlSurface*> SurfaceOrder(MStlBase const& mesh)
{
    // A mesh without a main feature gives an empty list, not an error.
    std::vector<MStlSurface*> surfaces;
    if (mesh.GetMainFeature() != nullptr)
        mesh.GetMainFeature()->_CollectSurfaces(surfaces);
    return surfaces;
}

std::vector<MStlGraph*> GraphOrder(MStlBase const& mesh)
{
    std::vector<MStlGraph*> graphs;
    CollectGraphs(mesh.GetGraphsFeature(), graphs);
    return graphs;
}

// Edges are grouped by graph in GraphOrder. The pointers lead into the list nodes themselves, so
// they hold only as long as those nodes exist.
std::vector<MStlGraphEdge*> GraphEdgeOrder(MStlBase const& mesh)
{
    std::vector<MStlGraphEdge*> edges;
    for (MStlGraph* graph : GraphOrder(mesh))
        for (auto* node = graph->GetFirstEdge(); node != nullptr; node = node->next)
            edges.push_back(&node->element);
    return edges;
}

// Defines which triangle byte i of the marks and visibility sections belongs to. Saving and
// loading both use it, so the walk must give the same sequence before saving and after the
// surfaces are loaded.
std::vector<MStlTriangle*> TriangleOrder(MStlBase const& mesh)
{
    std::vector<MStlTriangle*> triangles;
    if (mesh.GetMainFeature() == nullptr)
        return triangles;
    triangles.reserve(mesh.GetMainFeature()->GetNumTriangles());
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { triangles.push_back(&node->element); });
    return triangles;
}

NativeBody::NativeBody(MStlFileIO& io, MStlBase& mesh, MFile& file, MStlFileIO::MInfo const& info,
                       MStlFileIO::MStlProperties const& properties,
                       TrevSDK::Common::IncrementalProgressReporter* progress, long long limit)
    : _io(io), _mesh(mesh), _out(file), _in(file, limit), _info(info), _properties(properties), _progress(progress)
{
    // This is the state used for saving. LoadBaseInfo replaces both values once it has switched
    // the mesh to the state named in the file.
    _state = mesh.GetHybrid().GetState();
    _standard = _state == MStlHybrid::Standard;
}

// Closes the storage when a save or load ended early. The result of closing is dropped here, so a
// caller that needs it must call CloseStorage first.
NativeBody::~NativeBody()
{
    CloseStorage();
    _FlushProgress();
}

void NativeBody::_Advance()
{
    // Reported in steps: a report per element would cost more than reading the element.
    if (++_pendingSteps == ProgressStep)
        _FlushProgress();
}

// The counter is cleared even without a reporter, which lets _Advance test for equality with
// ProgressStep. A remainder smaller than one step is reported by the destructor.
void NativeBody::_FlushProgress()
{
    if (_progress != nullptr && _pendingSteps > 0)
        *_progress += _pendingSteps;
    _pendingSteps = 0;
}

// Gives the number a point currently carries, or the value with all bits set when the point is
// null or its owner field holds something other than a sequence number.
std::uint64_t NativeBody::_PointIndex(MStlPoint const* point) const
{
    if (point == nullptr || point->GetOwnerKind() != MStlPoint::OWNER_SEQUENCE_NUMBER)
        return ~std::uint64_t{0};
    return static_cast<std::uint64_t>(point->_GetOwnerValue());
}

// Serves the standard state, for which _LoadPointList fills _points. With 8 points, index 7 is the
// last one accepted and 8 fails. The lookup relies on Fail not returning.
MStlPoint* NativeBody::_Point(std::uint64_t index) const
{
    if (index >= _points.size())
        Reader::Fail();
    return _points[static_cast<std::size_t>(index)];
}

// Counterpart of _Point for the other states, where triangles keep vertex numbers and there is no
// pointer to look up.
void NativeBody::_CheckVertex(std::uint64_t index) const
{
    if (index >= _vertexCount)
        Reader::Fail();
}

// --- Saving ---

int NativeBody::SaveBaseInfo()
{
    // Triangles refer to their points by number: without the point list no reader could resolve them.
    if (_info.saveTriangles && !_info.savePoints)
        return CodeTrianglesWithoutPoints;
    MStlHybrid& hybrid = _mesh.GetHybrid();
    _out.Tag(TagBaseInfo);
    // LoadBaseInfo reads this back as a 16-bit length followed by that many characters.
    _out.File().WRITE_STRING_DATA(StateName(_state));
    if (!hybrid.OpenRead())
        return CodeIncorrectFormat;
    // Set at once, so that any later early return still leaves the storage marked for closing.
    // From here on a non-zero result also means that part of the block has already been written.
    _storageOpen = true;
    if (_info.savePoints)
    {
        // Stored ahead of the points because the loader must pass it to OpenWrite before it adds
        // the first vertex.
        _out.Bool(hybrid.GetVerticesShared());
        _SavePointList();
        // Only the standard state needs numbering, since the others already address vertices by
        // index. The numbering object has to outlive every following section that refers to
        // points.
        if (_standard)
            _numbering = std::make_unique<MStlBaseSetPointIndices>(&_mesh, true);
    }
    if (_info.saveTriangles)
    {
        // The triangles travel inside the surfaces; the base list stays empty.
        _out.Tag(TagBaseTriangles);
        // The loader still expects this section and accepts a filled list in it, so the empty one
        // cannot be left out.
        _out.U64(0);
        _out.Tag(TagBaseTrianglesEnd);
        if (int const result = _io._SaveStlSurfaceList(_mesh); result != 0)
        {
            _storageOpen = true;
            return result;
        }
    }
    if (_info.saveCurves)
    {
        _out.Tag(TagCurves);
        _SaveFeature(*_mesh.GetCurvesFeature());
        _out.Tag(TagCurvesEnd);
    }
    // Graphs have no flag: the section is written even when there are none, and the loader insists
    // on its tags.
    _out.Tag(TagGraphs);
    _SaveFeature(*_mesh.GetGraphsFeature());
    _out.Tag(TagGraphsEnd);
    if (_info.saveColors)
        _SaveColorInfo();
    if (_info.saveTriangleMarks)
        _SaveTriangleMarks();
    if (_info.saveTriangleVisibility)
        _SaveTriangleVisibility();
    if (_info.saveHistory)
    {
        _out.Tag(TagHistory);
        MStlRevisionSystem::WriteHistory(_mesh.GetHistory(), &_out.File());
        _out.Tag(TagHistoryEnd);
    }
    _out.Tag(TagBaseInfoEnd);
    _numbering.reset();
    // The storage stays open for the sections behind the block (the triangle colours of an on-disk
    // mesh travel with the masks); CloseStorage ends it.
    _storageOpen = true;
    return 0;
}

// The flag is cleared before closing, so a second call, such as the one from the destructor, does
// nothing and returns 0. The bounding box is updated only when points were loaded into a state
// other than standard.
int NativeBody::CloseStorage()
{
    if (!_storageOpen)
        return 0;
    _storageOpen = false;
    MStlHybrid& hybrid = _mesh.GetHybrid();
    bool const closed = hybrid.Close();
    if (!_standard && _pointsRead)
        hybrid.UpdateBoundingBox();
    return closed ? 0 : CodeIncorrectFormat;
}

void NativeBody::_SavePointList()
{
    _out.Tag(TagPoints);
    MStlHybrid& hybrid = _mesh.GetHybrid();
    // The position in this list is the number by which triangles refer to a point, so the count
    // and the walk below must use the same source.
    std::uint64_t const count = _standard ? _mesh.GetPointList().GetNumberOfPoints() : hybrid.GetNumVertices();
    _out.U64(count);
    {
        // The inner scope ends the packer before the closing tag is written, so whatever its
        // destructor may still put out lands inside the section.
        PackedOut packed(_out, _properties.coordinateWidth);
        // Stores the distance from the minimum: with minX -100, x = -60 is written as 40. The
        // minimum must not exceed any coordinate, or the unsigned value wraps to a huge number,
        // and the width must hold the largest distance.
        auto const put = [&](long x, long y, long z) {
            packed.Put(static_cast<std::uint64_t>(x - _properties.minX));
            packed.Put(static_cast<std::uint64_t>(y - _properties.minY));
            packed.Put(static_cast<std::uint64_t>(z - _properties.minZ));
            _Advance();
        };
        if (_standard)
        {
            for (auto* node = _mesh.GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
                put(node->element.GetX(), node->element.GetY(), node->element.GetZ());
        }
        else
        {
            for (std::uint64_t i = 0; i < count; ++i)
            {
                long x = 0, y = 0, z = 0;
                hybrid.GetVertex(static_cast<unsigned long>(i), x, y, z);
                put(x, y, z);
            }
        }
    }
    _out.Tag(TagPointsEnd);
}

void NativeBody::_SaveColorInfo()
{
    // The fields have no tags of their own, so their order and widths must match _LoadColorInfo.
    MStlMaterial const& material = _mesh.GetMaterial();
    _out.Tag(TagColors);
    _out.U32(material.m_diffuse);
    _out.U32(material.m_emissive);
    _out.F32(material.m_shininess);
    _out.U32(material.m_specular);
    _out.Tag(TagColorsEnd);
}

void NativeBody::_SaveTriangleMarks()
{
    std::vector<MStlTriangle*> const triangles = TriangleOrder(_mesh);
    _out.Tag(TagMarks);
    // The count lets the loader detect a mesh whose triangles do not match the bytes.
    _out.U64(triangles.size());
    std::vector<unsigned char> bytes;
    bytes.reserve(triangles.size());
    for (MStlTriangle* t : triangles)
        bytes.push_back(t->GetMarkByte());
    _out.Bytes(bytes.data(), bytes.size());
    _out.Tag(TagMarksEnd);
}

void NativeBody::_SaveTriangleVisibility()
{
    std::vector<MStlTriangle*> const triangles = TriangleOrder(_mesh);
    _out.Tag(TagVisibility);
    _out.U64(triangles.size());
    std::vector<unsigned char> bytes;
    bytes.reserve(triangles.size());
    for (MStlTriangle* t : triangles)
        bytes.push_back(t->IsVisible() ? 1 : 0);
    _out.Bytes(bytes.data(), bytes.size());
    _out.Tag(TagVisibilityEnd);
}

// --- Loading ---

void NativeBody::LoadBaseInfo(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& nested)
{
    MStlHybrid& hybrid = _mesh.GetHybrid();
    _in.Tag(TagBaseInfo);
    // The extremes known so far describe the geometry from before the load.
    _mesh.GetProperties().InvalidateExtremes();
    std::uint16_t const length = _in.U16();
    std::string name(length, '\0');
    if (length > 0)
        _in.Bytes(name.data(), length);
    // An empty or unknown name leaves the standard state selected.
    MStlHybrid::MState state = MStlHybrid::Standard;
    if (name == "Compact")
        state = MStlHybrid::Compact;
    else if (name == "OnDisk")
        state = MStlHybrid::OnDisk;
    if (!hybrid.SwitchTo(state, nested))
        Reader::Fail();
    // Read back from the mesh, because every later branch depends on the state it is really in.
    _state = hybrid.GetState();
    _standard = _state == MStlHybrid::Standard;
    bool const shared = _info.savePoints ? _in.Bool() : true;
    if (!hybrid.OpenWrite(shared))
        Reader::Fail();
    _storageOpen = true;
    // Without a point section, the vertices already in the mesh set the limit that _CheckVertex
    // applies.
    if (_info.savePoints)
    {
        _LoadPointList();
        if (_state == MStlHybrid::Compact)
            hybrid.OpenWrite(shared);
    }
    else
        _vertexCount = _standard ? _mesh.GetPointList().GetNumberOfPoints() : hybrid.GetNumVertices();
    if (_info.saveTriangles)
    {
        _LoadBaseTriangleList();
        if (int const result = _io._LoadStlSurfaceList(_mesh); result != 0)
            Reader::Fail(result);
    }
    if (_info.saveCurves)
    {
        _in.Tag(TagCurves);
        _LoadFeature(*_mesh.GetCurvesFeature());
        _in.Tag(TagCurvesEnd);
    }
    _in.Tag(TagGraphs);
    _LoadFeature(*_mesh.GetGraphsFeature());
    _in.Tag(TagGraphsEnd);
    if (_info.saveColors)
        _LoadColorInfo();
    // Marks and visibility walk the mesh's triangles, so they can only be read once the surfaces
    // are in place.
    if (_info.saveTriangleMarks)
        _LoadTriangleMarks();
    if (_info.saveTriangleVisibility)
        _LoadTriangleVisibility();
    if (_info.saveHistory)
    {
        _in.Tag(TagHistory);
        if (!MStlRevisionSystem::ReadHistory(_mesh.GetHistory(), &_in.File()))
            Reader::Fail();
        _in.Tag(TagHistoryEnd);
    }
    _in.Tag(TagBaseInfoEnd);
}

void NativeBody::_LoadPointList()
{
    _in.Tag(TagPoints);
    unsigned const width = _properties.coordinateWidth;
    std::uint64_t const count = _in.Count(3ull * width);
    // The properties record announced the point count: a list of another length is a damaged file.
    if (count != _properties.vertexCount)
        Reader::Fail();
    MStlHybrid& hybrid = _mesh.GetHybrid();
    PackedIn packed(_in, width, 3 * count);
    // Reverses the offset in unsigned arithmetic: minimum -100 plus a stored 40 wraps around and
    // becomes -60 in the cast. The calls must follow the order x, y, z, since every call takes the
    // next packed value.
    auto const coordinate = [&](std::int64_t minimum) {
        return static_cast<long>(static_cast<std::uint64_t>(minimum) + packed.Next());
    };
    if (_standard)
    {
        _mesh.SetPointBufferSize(static_cast<unsigned long>(count));
        // Appended in file order, point i is the i-th point; the sorted order is restored at the end.
        MStlPointList& list = _mesh.GetPointList();
        // Kept for FinishLoad, which returns the list to this mode. Mode 0 needs no restoring.
        _sortMode = list.GetSortMode();
        _resortPoints = _sortMode != 0;
        list.SetSortMode(0, false, true);
        _points.clear();
        _points.reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i)
        {
            long const x = coordinate(_properties.minX);
            long const y = coordinate(_properties.minY);
            long const z = coordinate(_properties.minZ);
            // One pointer is stored per record, so _points[i] answers for index i in the file.
            _points.push_back(_mesh.AddPoint(x, y, z, true));
            _Advance();
        }
    }
    else
    {
        hybrid.StartAddingVertices();
        for (std::uint64_t i = 0; i < count; ++i)
        {
            long const x = coordinate(_properties.minX);
            long const y = coordinate(_properties.minY);
            long const z = coordinate(_properties.minZ);
            hybrid.AddVertex(x, y, z);
            _Advance();
        }
    }
    // Needed in every state: the count bounds the vertex numbers, and _pointsRead tells
    // CloseStorage that the bounding box has to follow.
    _vertexCount = count;
    _pointsRead = true;
    _in.Tag(TagPointsEnd);
}

// Until this runs, a standard mesh keeps its points in file order with sort mode 0. Calling it
// again has no effect, because the flag is cleared.
void NativeBody::FinishLoad()
{
    MStlPointList& list = _mesh.GetPointList();
    if (!_resortPoints || !_standard)
        return;
    // Only mode 1 can skip sorting, because InSortedOrder tests the order of that mode alone.
    _resortPoints = false;
    // A list in the order of the sorted mode is taken as it stands; another order is sorted.
    list.SetSortMode(_sortMode, false, _sortMode == 1 && InSortedOrder(list));
}

void NativeBody::_LoadBaseTriangleList()
{
    _in.Tag(TagBaseTriangles);
    unsigned const width = _properties.vertexIndexWidth;
    std::uint64_t const count = _in.Count(3ull * width);
    PackedIn packed(_in, width, 3 * count);
    MStlHybrid& hybrid = _mesh.GetHybrid();
    // The main surface is made only for triangles that need it.
    MStlSurface* main = count > 0 ? _mesh.GetMainSurface() : nullptr;
    // AddSurfaceTriangle takes no surface, so the target has to be announced before the first
    // triangle.
    if (!_standard && count > 0)
        hybrid.StartAddingSurfaceTriangles(main);
    for (std::uint64_t i = 0; i < count; ++i)
    {
        // Read into separate variables because C++ does not fix the order in which function
        // arguments are evaluated. Calling Next inside the argument list could swap corners and so
        // turn the triangle over.
        std::uint64_t const a = packed.Next(), b = packed.Next(), c = packed.Next();
        if (_standard)
            _mesh.AddTriangle(_Point(a), _Point(b), _Point(c), main);
        else
        {
            _CheckVertex(a);
            _CheckVertex(b);
            _CheckVertex(c);
            hybrid.AddSurfaceTriangle(static_cast<unsigned long>(a), static_cast<unsigned long>(b),
                                      static_cast<unsigned long>(c));
        }
    }
    _in.Tag(TagBaseTrianglesEnd);
}

void NativeBody::_LoadColorInfo()
{
    _in.Tag(TagColors);
    MStlMaterial material;
    material.m_diffuse = _in.U32();
    material.m_emissive = _in.U32();
    material.m_shininess = _in.F32();
    material.m_specular = _in.U32();
    _in.Tag(TagColorsEnd);
    // Applied only after the closing tag has matched, so a damaged section leaves the mesh's
    // material as it was.
    _mesh.SetMaterial(material);
}

void NativeBody::_LoadTriangleMarks()
{
    _in.Tag(TagMarks);
    std::uint64_t const count = _in.Count(1);
    std::vector<MStlTriangle*> const triangles = TriangleOrder(_mesh);
    // Checked before the bytes are read, with an error code of its own, since a different count
    // would give marks to the wrong triangles.
    if (count != triangles.size())
        Reader::Fail(CodeMarkCount);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count));
    if (count > 0)
        _in.Bytes(bytes.data(), bytes.size());
    _in.Tag(TagMarksEnd);
    // Runs after the closing tag has been checked, so a damaged section changes no marks.
    for (std::size_t i = 0; i < triangles.size(); ++i)
        triangles[i]->SetMarkByte(bytes[i]);
    // The bytes were set directly on the triangles, so what depends on the marks is invalidated
    // once, after the last one.
    _mesh.GetMarkTriangles().GetValidityField().Invalidate();
}

void NativeBody::_LoadTriangleVisibility()
{
    _in.Tag(TagVisibility);
    std::uint64_t const count = _in.Count(1);
    std::vector<MStlTriangle*> const triangles = TriangleOrder(_mesh);
    if (count != triangles.size())
        Reader::Fail(CodeVisibilityCount);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count));
    if (count > 0)
        _in.Bytes(bytes.data(), bytes.size());
    _in.Tag(TagVisibilityEnd);
    for (std::size_t i = 0; i < triangles.size(); ++i)
    {
        // Saving writes 0 or 1, but any non-zero byte is taken as visible.
        if (bytes[i] != 0)
            triangles[i]->MakeVisible();
        else
            triangles[i]->MakeInvisible();
    }
    _mesh.InvalidateField(MStlValidity::Visibility);
}

} // namespace TrevSDK::Triangles::IO::Native
