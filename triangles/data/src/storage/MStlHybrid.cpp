/*
 * Gives one interface to a mesh's geometry, which lives in one of three places: the mesh's own
 * elements (Standard), the compact arrays (Compact) or storage on disk (OnDisk). Calls look at
 * _state and go to the matching storage; some do nothing in Standard. Writing and reading are run
 * based: start a surface, graph or contour, then add or fetch its elements. Mesh events are turned
 * into the same change on the active storage, and a mesh copy fills the target's storage element
 * by element. A small helper switches the state for the length of a scope and then puts the
 * earlier one back.
 */
#include "triangles/data/storage/MStlHybrid.h"

#include "storage/MStlHybridElements.h"

#include "triangles/data/attributes/MStlBasePosition.h"
#include "triangles/data/attributes/MStlColor.h"
#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlDataWireFrame.h"
#include "triangles/data/storage/MStlOnDisk.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"
#include "triangles/data/topology/MStlSurfaceList.h"

#include "math/mathcore/MMTransformMatrix.h"

#include <algorithm>

namespace Elements = TrevSDK::Triangles::Data::HybridElements;

// Both storages exist in every state. The initialiser of _onDisk reads _compact, so _compact has
// to be declared before it in the class, as members are initialised in declaration order.
MStlHybrid::MStlHybrid(MStlBase* mesh)
    : _mesh(mesh), _compact(std::make_unique<MStlCompactHybrid>(mesh)),
      _onDisk(std::make_unique<MStlOnDisk>(mesh, _compact.get()))
{
}

MStlHybrid::~MStlHybrid() = default;

void MStlHybrid::_Attach()
{
    _Initialise(_mesh);
    // Only events that concern the whole mesh are followed from the start; those for single
    // triangles are switched separately by _EnableAssertCallbacks.
    for (auto id : {STL_EVENT_DESTROYED, STL_EVENT_CLEARED, STL_EVENT_TRANSLATED, STL_EVENT_TRANSFORMED,
                    STL_EVENT_RESCALED, STL_EVENT_INVERTED})
        _EnableEvent(id);
}

void MStlHybrid::_EnableAssertCallbacks(bool enable)
{
    if (_GetStl() == nullptr)
        return;
    for (auto id :
         {STL_EVENT_TRIANGLE_ADDED, STL_EVENT_TRIANGLE_REMOVED, STL_EVENT_POINT_REPLACED_IN_TRIANGLE,
          STL_EVENT_TRIANGLE_INVERTED, STL_EVENT_TRIANGLE_MOVED})
    {
        if (enable)
            _EnableEvent(id);
        else
            _DisableEvent(id);
    }
}

void MStlHybrid::_RaiseSwitchEvent(int id, MState from, MState to)
{
    MStlCallBackEventParameters p;
    p.m_stl = _mesh;
    p.m_old_state = from;
    p.m_new_state = to;
    _mesh->_RaiseEvent(static_cast<MStlCallBackEventID>(id), p);
}

bool MStlHybrid::_Fail(std::string const& reason)
{
    // The result is false throughout, so a caller can write return _Fail(...), and an empty reason
    // is replaced so that a failure leaves a readable text.
    _lastError = reason.empty() ? std::string("storage switch failed") : reason;
    return false;
}

// --- Mesh events ---

void MStlHybrid::_OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& p)
{
    switch (id)
    {
    case STL_EVENT_DESTROYED:
    case STL_EVENT_CLEARED:
        // Both storages are emptied whatever the state is, and the state itself does not change.
        _compact->Clear();
        _onDisk->_Clear();
        break;
    case STL_EVENT_TRANSLATED:
        if (_state == OnDisk)
        {
            // The vertices on disk are not rewritten; the shift is added to the mesh's
            // transformation to world coordinates instead.
            MMTransformMatrix m;
            m.MakeTranslation(MMPoint3d<double>(static_cast<double>(p.m_x), static_cast<double>(p.m_y),
                                                static_cast<double>(p.m_z)));
            _mesh->GetPosition().AddTransformationToWorld(m);
        }
        else if (_state == Compact)
            _compact->Translate(p.m_x, p.m_y, p.m_z);
        break;
    case STL_EVENT_RESCALED:
        if (p.m_scale == nullptr || p.m_centre == nullptr)
            break;
        if (_state == OnDisk)
        {
            MMPoint3d<double> const c(static_cast<double>(p.m_centre[0]), static_cast<double>(p.m_centre[1]),
                                      static_cast<double>(p.m_centre[2]));
            MMTransformMatrix m, scale, back;
            // Scaling about a centre takes three steps: move the centre to the origin, scale, move
            // back. With centre 10 and factor 2, a coordinate 12 becomes 2, then 4, then 14.
            m.MakeTranslation(MMPoint3d<double>(-c.x, -c.y, -c.z));
            scale.MakeScale3D(p.m_scale[0], p.m_scale[1], p.m_scale[2]);
            back.MakeTranslation(c);
            m.PreMultiply(scale);
            m.PreMultiply(back);
            _mesh->GetPosition().AddTransformationToWorld(m);
            _OnDiskMoved();
            // A negative product means an odd number of mirrored axes, which turns the triangles
            // inside out: factors (-1, 1, 1) give -1 and need the inversion, (-1, -1, 1) give 1
            // and do not.
            if (p.m_scale[0] * p.m_scale[1] * p.m_scale[2] < 0.0f)
                _onDisk->_Invert();
        }
        else if (_state == Compact)
        {
            std::int64_t const centre[3] = {p.m_centre[0], p.m_centre[1], p.m_centre[2]};
            _compact->Rescale(p.m_scale, centre);
        }
        break;
    case STL_EVENT_TRANSFORMED:
        if (p.m_transform == nullptr || _state == Standard)
            break;
        {
            // An inverse transformation moved the geometry by the inverse matrix.
            auto const* matrix = dynamic_cast<MMTransformMatrix const*>(p.m_transform);
            MMTransformMatrix inverse;
            if (matrix != nullptr && p.m_inverse)
            {
                inverse = *matrix;
                // A singular matrix has no inverse, so the event is dropped and the storage keeps
                // its positions. The same happens below for an inverse transformation that is not
                // a matrix, as it cannot be inverted here.
                if (!inverse.Invert())
                    break;
                matrix = &inverse;
            }
            else if (matrix == nullptr && p.m_inverse)
                break;
            if (_state == OnDisk)
            {
                if (matrix != nullptr)
                    _mesh->GetPosition().AddTransformationToWorld(*matrix);
                _OnDiskMoved();
            }
            else if (matrix != nullptr)
                _compact->Transform(*matrix);
            else
                _compact->Transform(*p.m_transform);
        }
        break;
    case STL_EVENT_INVERTED:
        if (_state == OnDisk)
            _onDisk->_Invert();
        else if (_state == Compact)
            _compact->_Invert();
        break;
    default:
        // The element events followed while Compact or OnDisk change nothing here.
        break;
    }
}

void MStlHybrid::_OnDiskMoved()
{
    // The mesh itself has no points in this state, so nothing else tells its cached values that the
    // vertices moved; widening the old extremes by the new positions would keep the old ones as well.
    _mesh->InvalidateField(MStlValidity::Geometry);
    _mesh->InvalidateField(MStlValidity::PointPositions);
    _mesh->InvalidateField(MStlValidity::Extremes);
}

// --- Queries ---

void MStlHybrid::UpdateBoundingBox()
{
    if (_state == OnDisk)
        _onDisk->UpdateParentBoundingBox();
    else if (_state == Compact)
        _compact->UpdateParentBoundingBox();
}

void MStlHybrid::UpdateBadEdges(Progress const& progress)
{
    // In Standard the mesh computes the border itself, in Compact the contours are traced over the
    // arrays, and on disk nothing is computed.
    if (_state == Standard)
        _mesh->GetBorderBadEdges(true);
    else if (_state == Compact)
        _compact->_CalculateBadEdges(progress);
}

bool MStlHybrid::IsBorderBadEdgesAvailable(bool recalculate)
{
    if (_state == Standard)
        return _mesh->GetBorderBadEdges(recalculate) != nullptr;
    // Outside Standard nothing is recalculated: only contours that are already there count, and an
    // empty border is reported as unavailable.
    MStlSurfaceBorder const* border = _mesh->GetBorderBadEdges(false);
    return border != nullptr && border->GetNumContours() > 0;
}

bool MStlHybrid::IsWireframeAvailable(bool validate, Progress const& progress)
{
    if (_state == Standard)
        return _mesh->GetWireframe(validate, progress) != nullptr;
    MStlDataWireFrame const* wireframe = _mesh->GetWireframe(false);
    return wireframe != nullptr && wireframe->GetNumContours() > 0;
}

void MStlHybrid::ShareVertices(Progress const& progress)
{
    if (_state == Compact && !_compact->AreVerticesShared())
        _compact->ShareVertices(progress);
}

unsigned long MStlHybrid::GetNumVertices() const
{
    switch (_state)
    {
    case Standard:
        return _mesh->GetPointList().GetNumberOfPoints();
    case Compact:
        return _compact->GetNumVertices();
    case OnDisk:
        return _onDisk->GetNumVertices();
    }
    return 0;
}

unsigned long MStlHybrid::GetNumTriangles() const
{
    switch (_state)
    {
    case Standard:
        return _mesh->GetMainFeature()->GetNumTriangles();
    case Compact:
        return _compact->GetNumTriangles();
    case OnDisk:
        return _onDisk->GetNumTriangles();
    }
    return 0;
}

unsigned long MStlHybrid::GetNumberOfEdges() const
{
    switch (_state)
    {
    case Standard: {
        unsigned long n = 0;
        // The mesh holds its edges in graphs, so the total is summed over them anew on every call.
        for (MStlGraph const* graph : Elements::Graphs(*_mesh))
            n += graph->GetNumEdges();
        return n;
    }
    case Compact:
        return _compact->GetNumEdges();
    case OnDisk:
        return _onDisk->GetNumEdges();
    }
    return 0;
}

bool MStlHybrid::GetVerticesShared() const
{
    switch (_state)
    {
    case Standard:
        return true;
    case Compact:
        return _compact->AreVerticesShared();
    case OnDisk:
        return _onDisk->GetVerticesShared();
    }
    return false;
}

void MStlHybrid::_SetVerticesShared(bool shared)
{
    if (_state == Compact)
        _compact->_SetVerticesShared(shared);
    else if (_state == OnDisk)
        _onDisk->_SetVerticesShared(shared);
}

bool MStlHybrid::OpenWrite(bool verticesShared)
{
    if (_state == Compact)
    {
        // The caller says whether its vertices are shared. The storage's own sharing is switched
        // off first and the statement is then recorded as given.
        _compact->EnableVertexSharing(false);
        _compact->_SetVerticesShared(verticesShared);
        return true;
    }
    // Standard needs no opening and reports success; only the disk storage can fail here. OpenRead
    // and Close follow the same rule.
    return _state != OnDisk || _onDisk->OpenWrite(verticesShared);
}

bool MStlHybrid::OpenRead()
{
    return _state != OnDisk || _onDisk->OpenRead();
}

bool MStlHybrid::Close()
{
    return _state != OnDisk || _onDisk->Close();
}

void MStlHybrid::DiscardWrite()
{
    // Only the disk storage can drop what was written; in Compact the elements added so far
    // remain.
    if (_state == OnDisk)
        _onDisk->DiscardWrite();
}

void MStlHybrid::StartAddingVertices()
{
    if (_state == OnDisk)
        _onDisk->StartAddingVertices();
}

unsigned long MStlHybrid::AddVertex(long x, long y, long z)
{
    if (_state == Compact)
        return _compact->AddVertex(x, y, z);
    if (_state == OnDisk)
        return _onDisk->AddVertex(x, y, z);
    // Nothing is stored in Standard, so this 0 is not the index of a new vertex.
    return 0;
}

bool MStlHybrid::GetVertex(unsigned long index, long& x, long& y, long& z)
{
    // Results are zeroed first, so a caller that ignores the return value does not work with
    // leftovers.
    x = y = z = 0;
    if (_state == OnDisk)
        return _onDisk->GetVertex(index, x, y, z, true);
    if (_state != Compact || index >= _compact->GetNumVertices())
        return false;
    MStlCompact::MVertex const& v = _compact->GetVertex(index);
    x = static_cast<long>(v.x);
    y = static_cast<long>(v.y);
    z = static_cast<long>(v.z);
    return true;
}

void MStlHybrid::StartAddingSurfaceTriangles(MStlSurface* surface)
{
    if (_state == Compact)
        _compact->StartAddingSurfaceTriangles(surface);
    else if (_state == OnDisk)
        _onDisk->StartAddingSurfaceTriangles(surface);
}

void MStlHybrid::AddSurfaceTriangle(unsigned long a, unsigned long b, unsigned long c)
{
    if (_state == Compact)
    {
        unsigned long const n = _compact->GetNumVertices();
        // Triangles that name a vertex not yet stored are left out without a report: with 4
        // vertices, (0, 1, 4) is dropped. Vertices therefore have to be added before triangles.
        // AddGraphEdge applies the same check.
        if (a < n && b < n && c < n)
            _compact->AddTriangle(a, b, c);
    }
    else if (_state == OnDisk)
        _onDisk->AddSurfaceTriangle(a, b, c);
}

namespace
{
// Turns corner pointers back into vertex indices. It returns true in every case, which lets the
// callers end with it after their range checks.
bool CompactCorners(MStlCompact::MTriangle const& t, unsigned long& a, unsigned long& b, unsigned long& c)
{
    a = MStlCompact::IndexOf(t.corners[0]);
    b = MStlCompact::IndexOf(t.corners[1]);
    c = MStlCompact::IndexOf(t.corners[2]);
    return true;
}
} // namespace

unsigned long MStlHybrid::StartGettingSurfaceTriangles(MStlSurface const* surface)
{
    if (_state == OnDisk)
        return _onDisk->StartGettingSurfaceTriangles(surface);
    if (_state != Compact)
        return 0;
    MStlCompactHybrid::MSurface const* record = _compact->FindSurface(surface);
    // Remembers the run for the GetSurfaceTriangle calls that follow. An unknown surface gives an
    // empty run, replacing the previous one, so those calls return false instead of reading the
    // last surface again.
    _readSurface = record != nullptr ? Run{record->first, record->count} : Run{};
    return static_cast<unsigned long>(_readSurface.count);
}

bool MStlHybrid::GetSurfaceTriangle(unsigned long i, MStlSurface const* surface, unsigned long& a,
                                    unsigned long& b, unsigned long& c)
{
    a = b = c = 0;
    if (_state == OnDisk)
        return _onDisk->GetSurfaceTriangle(i, surface, a, b, c);
    if (_state != Compact || i >= _readSurface.count)
        return false;
    // i counts within the run chosen by StartGettingSurfaceTriangles, and the surface argument
    // plays no part in Compact: with first 12, i = 2 fetches triangle 14.
    return CompactCorners(_compact->GetTriangle(_readSurface.first + i), a, b, c);
}

bool MStlHybrid::GetTriangle(unsigned long i, unsigned long& a, unsigned long& b, unsigned long& c)
{
    a = b = c = 0;
    if (_state == OnDisk)
        return _onDisk->GetTriangle(i, a, b, c);
    if (_state != Compact || i >= _compact->GetNumTriangles())
        return false;
    return CompactCorners(_compact->GetTriangle(i), a, b, c);
}

void MStlHybrid::StartAddingGraphEdges(MStlGraph* graph)
{
    if (_state == Compact)
        _compact->StartAddingGraphEdges(graph);
    else if (_state == OnDisk)
        _onDisk->StartAddingGraphEdges(graph);
}

void MStlHybrid::AddGraphEdge(unsigned long a, unsigned long b)
{
    if (_state == Compact)
    {
        unsigned long const n = _compact->GetNumVertices();
        if (a < n && b < n)
            _compact->AddEdge(a, b);
    }
    else if (_state == OnDisk)
        _onDisk->AddGraphEdge(a, b);
}

unsigned long MStlHybrid::StartGettingGraphEdges(MStlGraph const* graph)
{
    if (_state == OnDisk)
        return _onDisk->StartGettingGraphEdges(graph);
    if (_state != Compact)
        return 0;
    MStlCompactHybrid::MGraph const* record = _compact->FindGraph(graph);
    // Kept apart from the surface and contour runs, so the three kinds of reading can be
    // interleaved in Compact.
    _readGraph = record != nullptr ? Run{record->first, record->count} : Run{};
    return static_cast<unsigned long>(_readGraph.count);
}

bool MStlHybrid::GetGraphEdge(unsigned long i, MStlGraph const* graph, unsigned long& a, unsigned long& b)
{
    a = b = 0;
    if (_state == OnDisk)
        return _onDisk->GetGraphEdge(i, graph, a, b);
    if (_state != Compact || i >= _readGraph.count)
        return false;
    MStlCompact::MEdge const& e = _compact->GetEdge(_readGraph.first + i);
    a = MStlCompact::IndexOf(e.ends[0]);
    b = MStlCompact::IndexOf(e.ends[1]);
    return true;
}

bool MStlHybrid::GetEdge(unsigned long i, unsigned long& a, unsigned long& b)
{
    a = b = 0;
    if (_state == OnDisk)
        return _onDisk->GetEdge(i, a, b);
    if (_state != Compact || i >= _compact->GetNumEdges())
        return false;
    MStlCompact::MEdge const& e = _compact->GetEdge(i);
    a = MStlCompact::IndexOf(e.ends[0]);
    b = MStlCompact::IndexOf(e.ends[1]);
    return true;
}

void MStlHybrid::StartNewContour(MStlSurfaceBorderContour* contour)
{
    if (_state == Compact)
        _compact->StartNewContour(contour);
    else if (_state == OnDisk)
        _onDisk->StartNewContour(contour);
}

void MStlHybrid::AddContourPoint(unsigned long index)
{
    if (_state == Compact)
        _compact->AddContourPoint(index);
    else if (_state == OnDisk)
        _onDisk->AddContourPoint(index);
}

unsigned long MStlHybrid::StartGettingContourPoints(MStlSurfaceBorderContour* contour)
{
    if (_state == OnDisk)
        return _onDisk->StartGettingContourPoints(contour);
    if (_state != Compact)
        return 0;
    MStlCompactHybrid::MContour const* record = _compact->FindContour(contour);
    _readContour = record != nullptr ? Run{record->first, record->count} : Run{};
    return static_cast<unsigned long>(_readContour.count);
}

bool MStlHybrid::GetContourPoint(unsigned long i, unsigned long& index)
{
    index = 0;
    // The disk storage hands out points one after another and takes no i, whereas Compact picks by
    // i. Callers that ask for 0, 1, 2 and so on in order work with both.
    if (_state == OnDisk)
        return _onDisk->GetContourPoint(index);
    if (_state != Compact || i >= _readContour.count)
        return false;
    index = static_cast<unsigned long>(_compact->GetContourPoints()[_readContour.first + i]);
    return true;
}

void MStlHybrid::StartSettingTriangleColors()
{
    // In Compact the colours are not part of the arrays but sit in the mesh's main triangle colour
    // mask, which must exist before SetColor can store anything.
    if (_state == Compact)
        _mesh->GetColorMasks().CreateMainTriangleColorMask();
    else if (_state == OnDisk)
        _onDisk->StartAddingTriangleColors();
}

void MStlHybrid::SetColor(unsigned long i, MStlColor const& color)
{
    // On disk colours are appended in call order and i is ignored, so they have to be given in
    // triangle order.
    if (_state == OnDisk)
        _onDisk->AddColor(color);
    else if (_state == Compact)
    {
        MStlColorMaskTriangles* mask = _mesh->GetColorMasks().GetMainTriangleColorMask();
        // Without a mask, or with i past its end, the colour is dropped.
        if (mask != nullptr && i < mask->GetSize())
            mask->SetInfo(i, color);
    }
}

bool MStlHybrid::StartGettingTriangleColors()
{
    if (_state == OnDisk)
        return _onDisk->StartGettingTriangleColors();
    return _state == Compact && _mesh->GetColorMasks().GetMainTriangleColorMask() != nullptr;
}

bool MStlHybrid::GetColor(unsigned long i, MStlColor& color)
{
    if (_state == OnDisk)
        return _onDisk->GetColor(color);
    MStlColorMaskTriangles const* mask = _mesh->GetColorMasks().GetMainTriangleColorMask();
    if (_state != Compact || mask == nullptr || i >= mask->GetSize())
        return false;
    color = mask->GetInfo(i);
    return true;
}

void MStlHybrid::StartSettingTriangleMarks()
{
    if (_state == OnDisk)
        _onDisk->StartAddingTriangleMarks();
}

void MStlHybrid::SetMark(unsigned long, unsigned char mark)
{
    if (_state == OnDisk)
        _onDisk->AddMark(mark);
}

bool MStlHybrid::StartGettingTriangleMarks()
{
    // Marks travel through this interface only on disk; in the other states this returns false and
    // SetMark has no effect.
    return _state == OnDisk && _onDisk->StartGettingTriangleMarks();
}

bool MStlHybrid::GetMark(unsigned long, unsigned char& mark)
{
    mark = 0;
    return _state == OnDisk && _onDisk->GetMark(mark);
}

// --- Copies between meshes ---

void MStlHybrid::_CloneCompact(MStlHybrid const& source)
{
    MStlCompactHybrid const& from = *source._compact;
    MStlCompactHybrid& to = *_compact;
    to.Clear();
    to.AllocateVertices(from.GetNumVertices());
    // Vertices are added in index order, because the triangles and edges below are added again by
    // the indices of the source.
    for (unsigned long i = 0; i < from.GetNumVertices(); ++i)
    {
        MStlCompact::MVertex const& v = from.GetVertex(i);
        to.AddVertex(v.x, v.y, v.z);
    }
    to._SetVerticesShared(from.AreVerticesShared());
    MStlColorMaskTriangles const* sourceColours = source._mesh->GetColorMasks().GetMainTriangleColorMask();
    MStlColorMaskTriangles* colours =
        sourceColours != nullptr ? _mesh->GetColorMasks().CreateMainTriangleColorMask() : nullptr;
    auto const sourceSurfaces = Elements::Surfaces(*source._mesh);
    auto const surfaces = Elements::Surfaces(*_mesh);
    // Surfaces are paired by position, the n-th of the source with the n-th here, so the target
    // must already have its surfaces; those without a partner are left out. Graphs are paired the
    // same way further down.
    for (std::size_t n = 0; n < sourceSurfaces.size() && n < surfaces.size(); ++n)
    {
        MStlCompactHybrid::MSurface const* record = from.FindSurface(sourceSurfaces[n]);
        // Started even when the source has no record, so that the target surface still gets an
        // empty run of its own.
        to.StartAddingSurfaceTriangles(surfaces[n]);
        for (unsigned long j = 0; record != nullptr && j < record->count; ++j)
        {
            unsigned long a, b, c;
            CompactCorners(from.GetTriangle(record->first + j), a, b, c);
            unsigned long const t = to.AddTriangle(a, b, c);
            // A triangle's index may differ between the two storages, so colours go from the
            // source index to the index just returned: a run at 10 in the source and at 4 here
            // moves colour 10 + j to 4 + j.
            if (colours != nullptr && record->first + j < sourceColours->GetSize() && t < colours->GetSize())
                colours->SetInfo(t, sourceColours->GetInfo(record->first + j));
        }
    }
    auto const sourceGraphs = Elements::Graphs(*source._mesh);
    auto const graphs = Elements::Graphs(*_mesh);
    for (std::size_t n = 0; n < sourceGraphs.size() && n < graphs.size(); ++n)
    {
        MStlCompactHybrid::MGraph const* record = from.FindGraph(sourceGraphs[n]);
        to.StartAddingGraphEdges(graphs[n]);
        for (unsigned long j = 0; record != nullptr && j < record->count; ++j)
        {
            MStlCompact::MEdge const& e = from.GetEdge(record->first + j);
            to.AddEdge(MStlCompact::IndexOf(e.ends[0]), MStlCompact::IndexOf(e.ends[1]));
        }
    }
    to.UpdateParentBoundingBox();
}

bool MStlHybrid::_CloneOnDisk(MStlHybrid& source)
{
    MStlOnDisk& from = *source._onDisk;
    MStlOnDisk& to = *_onDisk;
    // A source that is already open for reading is left open at the end; otherwise it is opened
    // here and closed again once the copy ends or the target cannot be opened.
    bool const wasOpen = from.GetOpenMode() == MStlOnDisk::Reading;
    if (!wasOpen && !from.OpenRead())
        return _Fail(from.GetError());
    if (!to.OpenWrite(from.GetVerticesShared()))
    {
        if (!wasOpen)
            from.Close();
        return _Fail(to.GetError());
    }
    to.StartAddingVertices();
    long x, y, z;
    // Copying simply ends at the first vertex that cannot be read; IsGood is asked at the end
    // whether the source was read in full.
    for (unsigned long i = 0; i < from.GetNumVertices() && from.GetVertex(i, x, y, z, true); ++i)
        to.AddVertex(x, y, z);
    unsigned long a, b, c;
    auto const sourceSurfaces = Elements::Surfaces(*source._mesh);
    auto const surfaces = Elements::Surfaces(*_mesh);
    for (std::size_t n = 0; n < sourceSurfaces.size() && n < surfaces.size(); ++n)
    {
        unsigned long const count = from.StartGettingSurfaceTriangles(sourceSurfaces[n]);
        to.StartAddingSurfaceTriangles(surfaces[n]);
        for (unsigned long j = 0; j < count && from.GetSurfaceTriangle(j, nullptr, a, b, c); ++j)
            to.AddSurfaceTriangle(a, b, c);
    }
    auto const sourceGraphs = Elements::Graphs(*source._mesh);
    auto const graphs = Elements::Graphs(*_mesh);
    for (std::size_t n = 0; n < sourceGraphs.size() && n < graphs.size(); ++n)
    {
        unsigned long const count = from.StartGettingGraphEdges(sourceGraphs[n]);
        to.StartAddingGraphEdges(graphs[n]);
        for (unsigned long j = 0; j < count && from.GetGraphEdge(j, nullptr, a, b); ++j)
            to.AddGraphEdge(a, b);
    }
    if (from.StartGettingTriangleColors())
    {
        to.StartAddingTriangleColors();
        MStlColor colour;
        // No count is needed: the colours run until GetColor returns false.
        while (from.GetColor(colour))
            to.AddColor(colour);
    }
    if (from.StartGettingTriangleMarks())
    {
        to.StartAddingTriangleMarks();
        unsigned char mark;
        while (from.GetMark(mark))
            to.AddMark(mark);
    }
    auto const sourceCurves = Elements::CurveGroups(*source._mesh);
    auto const curves = Elements::CurveGroups(*_mesh);
    for (std::size_t g = 0; g < sourceCurves.size() && g < curves.size(); ++g)
        for (std::size_t k = 0; k < sourceCurves[g].contours.size() && k < curves[g].contours.size(); ++k)
        {
            unsigned long const count = from.StartGettingContourPoints(sourceCurves[g].contours[k]);
            to.StartNewContour(curves[g].contours[k]);
            unsigned long index;
            for (unsigned long j = 0; j < count && from.GetContourPoint(index); ++j)
                to.AddContourPoint(index);
        }
    // The triangles were read with the source's inversion applied: the copy is written as they came.
    bool const read = from.IsGood();
    // The error text, like the result above, is taken before closing the source, so that closing
    // cannot alter it.
    std::string const readError = from.GetError();
    if (!wasOpen)
        from.Close();
    // What was copied of a source that could not be read in full is not kept.
    if (!read)
        to.DiscardWrite();
    // Close stands first in the condition so that the target is closed even after a failed read.
    if (!to.Close() || !read)
    {
        // A read error takes precedence, since it is the reason the target was discarded.
        std::string const error = read ? to.GetError() : readError;
        to._Clear();
        return _Fail(error);
    }
    to.UpdateParentBoundingBox();
    return true;
}

void MStlHybrid::_OnStlBaseClone(MStlBase* target)
{
    if (target == nullptr || target == _mesh)
        return;
    MStlHybrid& other = target->GetHybrid();
    // This object is the source and the other one does the filling. In Standard there is nothing
    // to copy here, as the mesh holds the elements itself.
    if (_state == OnDisk)
        other._CloneOnDisk(*this);
    else if (_state == Compact)
        other._CloneCompact(*this);
    other._state = _state;
}

// --- Temporary state switch ---

MStlHybridTemporaryStateSwitch::MStlHybridTemporaryStateSwitch(MStlBase* mesh, std::uint32_t state,
                                                               MStlHybrid::Progress const& progress)
{
    Start(mesh, state, progress);
}

MStlHybridTemporaryStateSwitch::~MStlHybridTemporaryStateSwitch()
{
    try
    {
        Stop(nullptr);
    }
    catch (...)
    {
        // A destructor must not throw; the mesh stays in whatever storage it reached.
        _active = false;
        _mesh = nullptr;
    }
}

bool MStlHybridTemporaryStateSwitch::Start(MStlBase* mesh, std::uint32_t state,
                                           MStlHybrid::Progress const& progress)
{
    // An earlier switch is undone first, so that the object tracks one switch at a time and _saved
    // is not overwritten while still needed.
    Stop(progress);
    if (mesh == nullptr)
        return false;
    _mesh = mesh;
    _saved = mesh->GetHybrid().GetState();
    _target = state;
    // Set before the switch is tried, so that Stop also asks for the saved state when SwitchTo
    // fails part way.
    _active = true;
    return mesh->GetHybrid().SwitchTo(state, progress);
}

bool MStlHybridTemporaryStateSwitch::Stop(MStlHybrid::Progress const& progress)
{
    if (!_active)
        return true;
    MStlBase* mesh = _mesh;
    // Marked inactive before switching back, so that a second Stop, or the destructor after an
    // exception, does not try again. The mesh must still exist at this point.
    _active = false;
    _mesh = nullptr;
    return mesh->GetHybrid().SwitchTo(_saved, progress);
}
