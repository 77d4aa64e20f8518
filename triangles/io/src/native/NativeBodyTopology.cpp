/*
 * Writes and reads the topology part of a mesh body: a tree of features with their surfaces,
 * borders, contours, sub-contours, curves and graphs. Each _Save method has a _Load partner that
 * takes the same fields in the same order; fields carry no labels, so both sides must change
 * together. Lists are stored as a count followed by the records, and the loader checks each count
 * against the bytes left before it creates anything. The _standard flag chooses between linked
 * mesh objects and the index-based MStlHybrid storage. Loading relies on the vertices and the
 * vertex index width being known already, and ends with a thrown NativeFormatError on bad input.
 */
#include "native/NativeBody.h"

#include "triangles/data/mesh/MRegisteredObjects.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlCADSurfaceVirtualLink.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlFeatureItemCurve.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSubContour.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"
#include "triangles/data/topology/MStlSurfaceList.h"

namespace TrevSDK::Triangles::IO::Native
{
namespace
{
// Each closing tag is its opening tag plus one. Reader::Tag accepts only the exact value, so
// changing a number here makes existing files unreadable.
constexpr unsigned char TagSurfaceList = 0x0C, TagSurfaceListEnd = 0x0D;
constexpr unsigned char TagSurface = 0x0E, TagSurfaceEnd = 0x0F;
constexpr unsigned char TagBorder = 0x10, TagBorderEnd = 0x11;
constexpr unsigned char TagFeatureList = 0x3C, TagFeatureListEnd = 0x3D;
constexpr unsigned char TagCurveSet = 0x46, TagCurveSetEnd = 0x47;
constexpr unsigned char TagGraph = 0x4A, TagGraphEnd = 0x4B;
constexpr unsigned char TagContour = 0x6E, TagContourEnd = 0x6F;
constexpr unsigned char TagCurve = 0x78, TagCurveEnd = 0x79;
constexpr unsigned char TagSubContour = 0x8C, TagSubContourEnd = 0x8D;
constexpr unsigned char TagVisibility = 0xC6, TagVisibilityEnd = 0xC7;

// The least bytes of each record, so that a count read can be checked against what remains.
constexpr std::uint64_t SubContourBytes = 1 + 8 + 8 + 1 + 1;
// Tag, point count, id, closed flag, sub-contour count and end tag make 27 bytes. With 100 bytes
// left, a border may therefore claim at most 3 contours. These sizes must stay lower bounds: one
// that is too large would refuse valid files.
constexpr std::uint64_t ContourBytes = 1 + 8 + 8 + 1 + 8 + 1;
constexpr std::uint64_t BorderBytes = 1 + 8 + 8 + 1;
// A curve wraps a whole contour record, so its least size is 1 + 8 + 27 + 1 = 37 bytes.
constexpr std::uint64_t CurveBytes = 1 + 8 + ContourBytes + 1;
constexpr std::uint64_t CurveSetBytes = 1 + 8 + 8 + 8 + 1;
// Tag, link size, then id, name length, surface number and triangle count at 8 bytes each, an
// empty border of 18, the 3 visibility bytes and the end tag: 57 bytes.
constexpr std::uint64_t SurfaceBytes = 1 + 2 + 8 + 8 + 8 + 8 + BorderBytes + 3 + 1;
// A graph record holds a name and an edge count but no id.
constexpr std::uint64_t GraphBytes = 1 + 8 + 8 + 1;
// Features have no tags of their own, so the 60 bytes are just the name length, id, four flags and
// five counts of an empty feature.
constexpr std::uint64_t FeatureBytes = 8 + 8 + 3 + 8 + 8 + 8 + 8 + 1 + 8;
// Feature trees nest a few levels; a file nesting deeper than this is refused rather than followed down.
constexpr int MaxFeatureDepth = 256;

// Gives 0 for an element that has no registration record, and 0 is what the file stores for "no
// id". The record type follows the static type of the argument, so saving and loading must pass
// the same type.
template <class T> std::uint64_t RegisteredID(T const* element)
{
    MRegisteredRecord<T>* record = GetMapObject(element);
    return record != nullptr ? record->m_id.m_value : 0;
}

// An id of 0 leaves the element unregistered, which mirrors what RegisteredID writes for such an
// element.
template <class T> void RestoreID(T* element, std::uint64_t id)
{
    if (id != 0)
        GetObjectMap(static_cast<T const*>(element)).RegisterObjectWithID(element, MRegisteredID<T>(id));
}

// The stored name of an item: its name as it shows, its own or the default of its kind.
template <class T> std::string NameOf(T const& item)
{
    char const* name = item.GetName();
    return name != nullptr ? std::string(name) : std::string();
}

// An empty stored name makes no SetName call, so the item keeps whatever name it had when it was
// created.
void SetOwnName(MStlFeatureItem& item, std::string const& name)
{
    if (!name.empty())
        item.SetName(name.c_str());
}

// Counts the feature records being read inside one another.
struct DepthGuard
{
    // Takes a reference to the shared counter, so every active _LoadFeature call counts in the
    // same place. Depth 256 is still read; the 257th nested feature fails.
    explicit DepthGuard(int& depth) : featureDepth(depth)
    {
        if (++featureDepth > MaxFeatureDepth)
        {
            // Throwing from a constructor means the destructor will not run, so the increment is
            // undone by hand here.
            --featureDepth;
            Reader::Fail();
        }
    }
    ~DepthGuard() { --featureDepth; }
    int& featureDepth;
    DepthGuard(DepthGuard const&) = delete;
    DepthGuard& operator=(DepthGuard const&) = delete;
};
} // namespace

// --- The main feature ---

int NativeBody::_SaveSurfaceList()
{
    // A mesh without a main feature is reported by return code before a single byte is written;
    // success returns 0.
    MStlSurfaceList* main = _mesh.GetMainFeature();
    if (main == nullptr)
        return CodeNoMainFeature;
    _out.Tag(TagSurfaceList);
    // The main feature stores only its items here, without the name, id and flags that
    // _SaveFeature writes for the features below it.
    _SaveFeatureItems(*main, false);
    _out.Tag(TagFeatureList);
    _out.U64(main->GetNumFeatures(false));
    for (unsigned long i = 0; i < main->GetNumFeatures(false); ++i)
        _SaveFeature(*main->GetFeature(i));
    _out.Tag(TagFeatureListEnd);
    _out.Tag(TagSurfaceListEnd);
    return 0;
}

// Writes three counted groups in fixed order: surfaces, curve sets, curves. On loading, the caller
// reads the surfaces itself and _LoadCurveItems takes the other two groups.
void NativeBody::_SaveFeatureItems(MStlFeature& feature, bool)
{
    _out.U64(feature.GetNumSurfaces(false));
    for (unsigned long i = 0; i < feature.GetNumSurfaces(false); ++i)
        _SaveSurface(*feature.GetSurface(i));
    _out.U64(feature.GetNumCurveSets(false));
    for (unsigned long i = 0; i < feature.GetNumCurveSets(false); ++i)
        _SaveCurveSet(*feature.GetCurveSet(i));
    _out.U64(feature.GetNumCurves(false));
    for (unsigned long i = 0; i < feature.GetNumCurves(false); ++i)
        _SaveCurve(*feature.GetCurve(i));
}

void NativeBody::_LoadSurfaceList()
{
    // The main feature must exist beforehand; its contents are added to it, it is not created
    // here.
    MStlSurfaceList* main = _mesh.GetMainFeature();
    if (main == nullptr)
        Reader::Fail(CodeNoMainFeature);
    _in.Tag(TagSurfaceList);
    // The count is only an upper check on plausibility; each record still checks its own reads.
    std::uint64_t const surfaces = _in.Count(SurfaceBytes);
    for (std::uint64_t i = 0; i < surfaces; ++i)
    {
        MStlSurface* surface = main->AddNewSurface(nullptr);
        if (surface == nullptr)
            Reader::Fail();
        _LoadSurface(*surface);
    }
    // Continues exactly where the surfaces end, since the two curve counts follow with no tag
    // between.
    _LoadCurveItems(*main);
    _in.Tag(TagFeatureList);
    std::uint64_t const features = _in.Count(FeatureBytes);
    for (std::uint64_t i = 0; i < features; ++i)
    {
        MStlFeature* feature = main->AddNewFeature();
        if (feature == nullptr)
            Reader::Fail();
        _LoadFeature(*feature);
    }
    _in.Tag(TagFeatureListEnd);
    _in.Tag(TagSurfaceListEnd);
}

// --- Features ---

void NativeBody::_SaveFeature(MStlFeature& feature)
{
    // The record has no opening or closing tag: only the counts around it keep the stream aligned,
    // so a field added here must also be added to _LoadFeature and to FeatureBytes.
    _out.LongString(NameOf(feature));
    _out.U64(RegisteredID(&feature));
    _out.Bool(feature.AcceptsFeatures());
    _out.Bool(feature.AcceptsSurfaces());
    _out.Bool(feature.AcceptsCurves());
    _SaveFeatureItems(feature, true);
    _out.U64(feature.GetNumFeatures(false));
    for (unsigned long i = 0; i < feature.GetNumFeatures(false); ++i)
        _SaveFeature(*feature.GetFeature(i));
    // The graph flag comes after the nested features, apart from the other three flags, and is
    // read back at that same place.
    _out.Bool(feature.AcceptsGraphs());
    _out.U64(feature.GetNumGraphs(false));
    for (unsigned long i = 0; i < feature.GetNumGraphs(false); ++i)
        _SaveGraph(*feature.GetGraph(i));
}

// Reads the curve sets and then the free curves of one feature.
void NativeBody::_LoadCurveItems(MStlFeature& feature)
{
    // A feature that does not accept curves still has both counts in the file, so its curves are
    // put in the mesh's curves feature instead of being dropped.
    MStlFeature& target = feature.AcceptsCurves() ? feature : *_mesh.GetCurvesFeature();
    std::uint64_t const sets = _in.Count(CurveSetBytes);
    for (std::uint64_t i = 0; i < sets; ++i)
    {
        MStlFeatureItemCurveSet* set = target.AddNewCurveSet();
        if (set == nullptr)
            Reader::Fail();
        _LoadCurveSet(*set);
    }
    std::uint64_t const curves = _in.Count(CurveBytes);
    for (std::uint64_t i = 0; i < curves; ++i)
    {
        MStlFeatureItemCurve* curve = target.AddNewCurve();
        if (curve == nullptr)
            Reader::Fail();
        _LoadCurve(*curve);
    }
}

// Calls itself for nested features, so the depth of the file becomes depth of the call stack; the
// guard bounds it and restores the counter on return or when an exception passes through.
void NativeBody::_LoadFeature(MStlFeature& feature)
{
    DepthGuard depth(_featureDepth);
    SetOwnName(feature, _in.LongString());
    RestoreID(&feature, _in.U64());
    // The flags are restored before any child is read, because _LoadCurveItems asks AcceptsCurves
    // to choose where the curves go.
    feature.SetAcceptsFeatures(_in.Bool());
    feature.SetAcceptsSurfaces(_in.Bool());
    feature.SetAcceptsCurves(_in.Bool());
    std::uint64_t const surfaces = _in.Count(SurfaceBytes);
    for (std::uint64_t i = 0; i < surfaces; ++i)
    {
        MStlSurface* surface = feature.AddNewSurface(nullptr);
        if (surface == nullptr)
            Reader::Fail();
        _LoadSurface(*surface);
    }
    _LoadCurveItems(feature);
    std::uint64_t const features = _in.Count(FeatureBytes);
    for (std::uint64_t i = 0; i < features; ++i)
    {
        MStlFeature* sub = feature.AddNewFeature();
        if (sub == nullptr)
            Reader::Fail();
        _LoadFeature(*sub);
    }
    feature.SetAcceptsGraphs(_in.Bool());
    // As with curves, graphs of a feature that does not accept them go to a feature of the mesh
    // kept for graphs. The flag just restored decides this.
    MStlFeature& graphTarget = feature.AcceptsGraphs() ? feature : *_mesh.GetGraphsFeature();
    std::uint64_t const graphs = _in.Count(GraphBytes);
    for (std::uint64_t i = 0; i < graphs; ++i)
    {
        MStlGraph* graph = graphTarget.AddNewGraph();
        if (graph == nullptr)
            Reader::Fail();
        // A failing graph record ends the load like every other record.
        _LoadGraph(*graph);
    }
}

// --- Surfaces ---

void NativeBody::_SaveSurface(MStlSurface& surface)
{
    _out.Tag(TagSurface);
    MStlCADSurfaceVirtualLink* link = surface.GetCADLink();
    // A size of 0 stands for "no link" and no link bytes follow it. Otherwise the size lets a
    // reader step over a link it cannot create.
    std::uint16_t const linkSize = link != nullptr ? MStlCADSurfaceVirtualLinkFactory::SizeOfLink() : 0;
    _out.U16(linkSize);
    if (linkSize != 0)
        link->Write(_out.File());
    _out.U64(RegisteredID(&surface));
    _out.LongString(NameOf(surface));
    _out.U64(surface.GetSurfaceID());
    {
        if (_standard)
        {
            // The count goes out before the packed block starts, directly through the writer. The
            // loop must then deliver exactly that many triangles, three indices each.
            _out.U64(surface.GetNumTriangles());
            // PackedOut holds back up to a block of bytes and writes the rest in its destructor.
            // It therefore has to go out of scope before the border is written, or the last
            // triangles would land after the border's tag.
            PackedOut packed(_out, _properties.vertexIndexWidth);
            for (auto* node = surface.GetBeginTriangle(); node != nullptr; node = node->next)
            {
                for (int k = 0; k < 3; ++k)
                    packed.Put(_PointIndex(node->element.GetPoint(k)));
                _Advance();
            }
        }
        else
        {
            MStlHybrid& hybrid = _mesh.GetHybrid();
            // This call selects the surface and gives the triangle count for the
            // GetSurfaceTriangle calls below, so it comes first.
            unsigned long const count = hybrid.StartGettingSurfaceTriangles(&surface);
            _out.U64(count);
            PackedOut packed(_out, _properties.vertexIndexWidth);
            for (unsigned long i = 0; i < count; ++i)
            {
                unsigned long a = 0, b = 0, c = 0;
                hybrid.GetSurfaceTriangle(i, &surface, a, b, c);
                packed.Put(a);
                packed.Put(b);
                packed.Put(c);
                _Advance();
            }
        }
    }
    // A border that is out of date is written empty; the reader recalculates it when asked.
    MStlSurfaceBorder& border = surface.GetBorder();
    // Only the standard storage consults the validity bit; with the hybrid storage the border is
    // written as it stands.
    bool const current = !_standard || border.GetValidityBit().IsValid();
    _SaveBorder(current ? &border : nullptr);
    _out.Tag(TagVisibility);
    _out.Bool(surface.GetVisibility());
    _out.Tag(TagVisibilityEnd);
    _out.Tag(TagSurfaceEnd);
}

void NativeBody::_LoadSurface(MStlSurface& surface)
{
    _in.Tag(TagSurface);
    std::uint16_t const linkSize = _in.U16();
    if (linkSize != 0)
    {
        if (linkSize > _in.Remaining())
            Reader::Fail();
        // The end is fixed before the link is read, so that both outcomes below can be held to the
        // same position.
        long long const linkEnd = _in.File().TELL() + linkSize;
        // When no link can be created the record is skipped by seeking to its end, and the surface
        // loads without a link.
        if (MStlCADSurfaceVirtualLink* link = MStlCADSurfaceVirtualLinkFactory::CreateLink(&surface))
        {
            bool const read = link->Read(_in.File());
            // The link is attached before the result is checked, so the surface already holds it
            // if the load fails. Reading fewer or more bytes than linkSize fails, as the rest of
            // the surface would be misread.
            surface.SetCADLink(link, true);
            if (!read || _in.File().TELL() != linkEnd)
                Reader::Fail();
        }
        else if (!_in.File().SEEK(linkEnd, 0))
            Reader::Fail();
    }
    RestoreID(&surface, _in.U64());
    SetOwnName(surface, _in.LongString());
    surface.SetSurfaceID(static_cast<unsigned long>(_in.U64()));
    unsigned const width = _properties.vertexIndexWidth;
    // A triangle takes three packed indices. With a width of 2 that is 6 bytes, so 60 remaining
    // bytes allow at most 10 triangles.
    std::uint64_t const count = _in.Count(3ull * width);
    // PackedIn reads ahead in blocks but never beyond the given number of values, so once all are
    // taken the file stands at the border's tag.
    PackedIn packed(_in, width, 3 * count);
    if (_standard)
    {
        for (std::uint64_t i = 0; i < count; ++i)
        {
            // Three separate statements keep the corners in file order; as arguments of one call,
            // the Next calls could run in any order.
            MStlPoint* a = _Point(packed.Next());
            MStlPoint* b = _Point(packed.Next());
            MStlPoint* c = _Point(packed.Next());
            _mesh.AddTriangle(a, b, c, &surface);
            _Advance();
        }
    }
    else
    {
        MStlHybrid& hybrid = _mesh.GetHybrid();
        // Names the surface that receives the AddSurfaceTriangle calls below, which do not carry
        // it themselves.
        hybrid.StartAddingSurfaceTriangles(&surface);
        for (std::uint64_t i = 0; i < count; ++i)
        {
            std::uint64_t const a = packed.Next(), b = packed.Next(), c = packed.Next();
            // The indices go to the storage as plain numbers with no point lookup, so each is
            // passed to _CheckVertex first.
            _CheckVertex(a);
            _CheckVertex(b);
            _CheckVertex(c);
            hybrid.AddSurfaceTriangle(static_cast<unsigned long>(a), static_cast<unsigned long>(b),
                                      static_cast<unsigned long>(c));
            _Advance();
        }
    }
    _LoadBorder(surface.GetBorder());
    // An empty border may have been out of date when it was saved, and the file does not tell the
    // two apart. Only a border with contours is marked as valid.
    if (_standard && surface.GetBorder().GetNumContours() > 0)
        surface.GetBorder().GetValidityBit().SetValidated();
    _in.Tag(TagVisibility);
    surface.SetVisibility(_in.Bool());
    _in.Tag(TagVisibilityEnd);
    _in.Tag(TagSurfaceEnd);
}

// --- Borders, contours, sub-contours ---

void NativeBody::_SaveBorder(MStlSurfaceBorder* border)
{
    _out.Tag(TagBorder);
    // A null border is written as a complete record with id 0 and no contours, so the reader needs
    // no special case.
    _out.U64(border != nullptr ? RegisteredID(border) : 0);
    unsigned long const count = border != nullptr ? border->GetNumContours() : 0;
    _out.U64(count);
    MStlSurfaceBorderContour* contour = border != nullptr ? border->GetFirstContour() : nullptr;
    for (unsigned long i = 0; i < count && contour != nullptr; ++i, contour = contour->GetNextContour())
        _SaveContour(*contour, !_standard);
    _out.Tag(TagBorderEnd);
}

void NativeBody::_LoadBorder(MStlSurfaceBorder& border)
{
    _in.Tag(TagBorder);
    RestoreID(&border, _in.U64());
    // Contours the border already has are removed, so that it ends with just those of the file.
    border.ClearBorder();
    std::uint64_t const count = _in.Count(ContourBytes);
    for (std::uint64_t i = 0; i < count; ++i)
    {
        MStlSurfaceBorderContour* contour = border.AddContour(nullptr);
        if (contour == nullptr)
            Reader::Fail();
        _LoadContour(*contour);
    }
    _in.Tag(TagBorderEnd);
}

void NativeBody::_SaveContour(MStlSurfaceBorderContour& contour, bool fromStorage)
{
    _out.Tag(TagContour);
    std::vector<std::uint64_t> indices;
    // Gathers the vertex indices into one list first, from the storage or from the linked border
    // points, so that the rest of the record is written the same way for both.
    if (fromStorage)
    {
        MStlHybrid& hybrid = _mesh.GetHybrid();
        unsigned long const count = hybrid.StartGettingContourPoints(&contour);
        indices.reserve(count);
        unsigned long index = 0;
        // The walk stops at the first point the storage cannot give. The size written below is
        // that of the list, so the stored count still matches.
        for (unsigned long i = 0; i < count && hybrid.GetContourPoint(i, index); ++i)
            indices.push_back(index);
    }
    else
    {
        MStlSurfaceBorderPoint* point = contour.GetFirstPoint();
        indices.reserve(contour.GetNumPoints());
        for (unsigned long i = 0; i < contour.GetNumPoints() && point != nullptr; ++i, point = point->GetNext())
            indices.push_back(_PointIndex(point->GetStlPoint()));
    }
    _out.U64(indices.size());
    _out.U64(RegisteredID(&contour));
    _out.Bool(contour.IsClosed());
    for (std::uint64_t index : indices)
        _out.U64(index);
    // Sub-contours stand on border points, which only the standard storage keeps.
    unsigned long const subs = fromStorage ? 0 : contour.GetNumSubContours();
    _out.U64(subs);
    for (unsigned long i = 0; i < subs; ++i)
        _SaveSubContour(*contour.GetSubContour(i));
    _out.Tag(TagContourEnd);
}

void NativeBody::_LoadContour(MStlSurfaceBorderContour& contour)
{
    _in.Tag(TagContour);
    contour.Clear();
    // Contour indices are full 8-byte values, not packed to the vertex index width as in triangles
    // and graphs. The id and closed flag stand between the count and the indices.
    std::uint64_t const count = _in.Count(8);
    RestoreID(&contour, _in.U64());
    contour.SetIsClosed(_in.Bool());
    if (_standard)
    {
        // The points are appended in file order, which sets the direction of the contour.
        for (std::uint64_t i = 0; i < count; ++i)
            contour.InsertPointAtEnd(_Point(_in.U64()));
    }
    else
    {
        MStlHybrid& hybrid = _mesh.GetHybrid();
        hybrid.StartNewContour(&contour);
        for (std::uint64_t i = 0; i < count; ++i)
        {
            std::uint64_t const index = _in.U64();
            _CheckVertex(index);
            hybrid.AddContourPoint(static_cast<unsigned long>(index));
        }
    }
    // Sub-contours come after the points because they are attached by looking up points of this
    // contour.
    std::uint64_t const subs = _in.Count(SubContourBytes);
    for (std::uint64_t i = 0; i < subs; ++i)
        _LoadSubContour(contour);
    _in.Tag(TagContourEnd);
}

void NativeBody::_SaveSubContour(MStlSubContour& sub)
{
    _out.Tag(TagSubContour);
    _out.LongString(sub.GetName());
    _out.U64(RegisteredID(&sub));
    _out.Bool(sub.IsCyclic());
    // A cyclic sub-contour stores no end points; the loader starts it at the contour's first
    // point. An open one adds 16 bytes for its two vertex indices.
    if (!sub.IsCyclic())
    {
        _out.U64(_PointIndex(sub.GetStartPoint() != nullptr ? sub.GetStartPoint()->GetStlPoint() : nullptr));
        _out.U64(_PointIndex(sub.GetEndPoint() != nullptr ? sub.GetEndPoint()->GetStlPoint() : nullptr));
    }
    _out.Tag(TagSubContourEnd);
}

void NativeBody::_LoadSubContour(MStlSurfaceBorderContour& contour)
{
    _in.Tag(TagSubContour);
    // Name and id are held in locals because the sub-contour can be created only once its points
    // are known.
    std::string const name = _in.LongString();
    std::uint64_t const id = _in.U64();
    MStlSubContour* sub = nullptr;
    if (_in.Bool())
    {
        // A contour without points cannot carry a cyclic sub-contour, so that input fails here
        // instead of following a null pointer.
        MStlSurfaceBorderPoint* first = contour.GetFirstPoint();
        if (first == nullptr)
            Reader::Fail(CodeSubContourPoint);
        sub = contour.AddSubContour(first, first->GetNext(), true);
    }
    else
    {
        std::uint64_t const start = _in.U64();
        std::uint64_t const end = _in.U64();
        // Vertex indices are turned into points through _points, so an open sub-contour is refused
        // outright with the hybrid storage, and an index equal to the size is already out of
        // range.
        if (!_standard || start >= _points.size() || end >= _points.size())
            Reader::Fail(CodeSubContourPoint);
        // A vertex that exists in the mesh but does not lie on this contour is refused as well.
        MStlSurfaceBorderPoint* a = contour.FindPoint(_points[static_cast<std::size_t>(start)]);
        MStlSurfaceBorderPoint* b = contour.FindPoint(_points[static_cast<std::size_t>(end)]);
        if (a == nullptr || b == nullptr)
            Reader::Fail(CodeSubContourPoint);
        sub = contour.AddSubContour(a, b, false);
    }
    // If the contour declines to add the sub-contour, its name and id are dropped and loading goes
    // on with the end tag.
    if (sub != nullptr)
    {
        sub->SetName(name.c_str());
        RestoreID(sub, id);
    }
    _in.Tag(TagSubContourEnd);
}

// --- Curves ---

void NativeBody::_SaveCurveSet(MStlFeatureItemCurveSet& set)
{
    _out.Tag(TagCurveSet);
    _out.LongString(NameOf(set));
    // The cast selects the id map of MStlSurfaceBorder. _LoadCurveSet casts the same way, so the
    // id returns to the map it came from.
    _out.U64(RegisteredID(static_cast<MStlSurfaceBorder const*>(&set)));
    // Contours that are not curves are left out, so the curves are collected first to make the
    // written count equal the records that follow.
    std::vector<MStlFeatureItemCurve*> curves;
    unsigned long const count = set.GetNumContours();
    MStlSurfaceBorderContour* contour = set.GetFirstContour();
    for (unsigned long i = 0; i < count && contour != nullptr; ++i, contour = contour->GetNextContour())
        if (auto* curve = dynamic_cast<MStlFeatureItemCurve*>(contour))
            curves.push_back(curve);
    _out.U64(curves.size());
    for (MStlFeatureItemCurve* curve : curves)
        _SaveCurve(*curve);
    _out.Tag(TagCurveSetEnd);
}

void NativeBody::_LoadCurveSet(MStlFeatureItemCurveSet& set)
{
    _in.Tag(TagCurveSet);
    SetOwnName(set, _in.LongString());
    RestoreID(static_cast<MStlSurfaceBorder*>(&set), _in.U64());
    // Clears the set through its border side, since its curves are contours of that border.
    set.ClearBorder();
    std::uint64_t const count = _in.Count(CurveBytes);
    for (std::uint64_t i = 0; i < count; ++i)
    {
        MStlFeatureItemCurve* curve = set.AddCurve(nullptr);
        if (curve == nullptr)
            Reader::Fail();
        _LoadCurve(*curve);
    }
    _in.Tag(TagCurveSetEnd);
}

void NativeBody::_SaveCurve(MStlFeatureItemCurve& curve)
{
    _out.Tag(TagCurve);
    _out.LongString(NameOf(curve));
    // The curve's id, closed flag and points all travel in the contour record; the curve itself
    // adds only a name.
    _SaveContour(curve, !_standard);
    _out.Tag(TagCurveEnd);
}

void NativeBody::_LoadCurve(MStlFeatureItemCurve& curve)
{
    _in.Tag(TagCurve);
    SetOwnName(curve, _in.LongString());
    _LoadContour(curve);
    _in.Tag(TagCurveEnd);
}

// --- Graphs ---

void NativeBody::_SaveGraph(MStlGraph& graph)
{
    _out.Tag(TagGraph);
    _out.LongString(NameOf(graph));
    if (_standard)
    {
        _out.U64(graph.GetNumEdges());
        // The buffer is flushed when this block ends, which has to happen before the closing tag
        // is written after it.
        PackedOut packed(_out, _properties.vertexIndexWidth);
        for (auto* node = graph.GetFirstEdge(); node != nullptr; node = node->next)
        {
            packed.Put(_PointIndex(node->element.GetPoint(0)));
            packed.Put(_PointIndex(node->element.GetPoint(1)));
        }
    }
    else
    {
        MStlHybrid& hybrid = _mesh.GetHybrid();
        // As with triangles, the count comes from the call that starts the reading, and each edge
        // is then fetched by its position.
        unsigned long const count = hybrid.StartGettingGraphEdges(&graph);
        _out.U64(count);
        PackedOut packed(_out, _properties.vertexIndexWidth);
        for (unsigned long i = 0; i < count; ++i)
        {
            unsigned long a = 0, b = 0;
            hybrid.GetGraphEdge(i, &graph, a, b);
            packed.Put(a);
            packed.Put(b);
        }
    }
    _out.Tag(TagGraphEnd);
}

void NativeBody::_LoadGraph(MStlGraph& graph)
{
    _in.Tag(TagGraph);
    SetOwnName(graph, _in.LongString());
    unsigned const width = _properties.vertexIndexWidth;
    // An edge is two packed indices: with a width of 4, ten edges need 80 bytes.
    std::uint64_t const count = _in.Count(2ull * width);
    PackedIn packed(_in, width, 2 * count);
    if (_standard)
    {
        for (std::uint64_t i = 0; i < count; ++i)
        {
            MStlPoint* a = _Point(packed.Next());
            MStlPoint* b = _Point(packed.Next());
            // The standard storage gets the points themselves, looked up by index, while the
            // hybrid branch below hands over the checked indices.
            graph.GetEdgeList().AddEdge(a, b);
        }
    }
    else
    {
        MStlHybrid& hybrid = _mesh.GetHybrid();
        hybrid.StartAddingGraphEdges(&graph);
        for (std::uint64_t i = 0; i < count; ++i)
        {
            std::uint64_t const a = packed.Next(), b = packed.Next();
            _CheckVertex(a);
            _CheckVertex(b);
            hybrid.AddGraphEdge(static_cast<unsigned long>(a), static_cast<unsigned long>(b));
        }
    }
    _in.Tag(TagGraphEnd);
}

} // namespace TrevSDK::Triangles::IO::Native
