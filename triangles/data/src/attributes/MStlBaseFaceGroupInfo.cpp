/*
 * Keeps an id per triangle and derives two results from it: the border contours of connected
 * patches of equal id, and a flat list of edge end points. SetFaceID drops both results; GetBorder
 * and GetEdges rebuild them on demand, and a border rebuild refreshes the edge list as well. Both
 * rebuilds use the triangles' status as scratch space, so they overwrite what a caller kept there
 * and must not overlap. When a triangle's state is copied, the event handler carries the id along.
 */
#include "triangles/data/attributes/MStlBaseFaceGroupInfo.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlNeighbourFinder.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <unordered_set>

namespace
{
// The edge index of (a, b) in the triangle in either direction; -1 when it has no such edge.
int EdgeIndex(MStlTriangle const& t, MStlPoint const* a, MStlPoint const* b)
{
    // Edge k runs from corner k to corner (k + 1) % 3, so edge 2 goes from corner 2 back to corner
    // 0. The neighbour lookups and status bits below use the same numbering.
    for (int k = 0; k < 3; ++k)
    {
        MStlPoint const* p = t.GetPoint(k);
        MStlPoint const* q = t.GetPoint((k + 1) % 3);
        if ((p == a && q == b) || (p == b && q == a))
            return k;
    }
    return -1;
}

int CornerOf(MStlTriangle const& t, MStlPoint const* p)
{
    for (int k = 0; k < 3; ++k)
        if (t.GetPoint(k) == p)
            return k;
    return -1;
}
} // namespace

// The bit hangs on the Topology entry of the mesh's validity. The border and the edge list own one
// such object apiece, so the edge list can be valid while the border is not.
MStlBaseFaceGroupInfo::MLocalValidity::MLocalValidity(MStlBase* mesh)
    : _bit(mesh->GetValidity()._IndexToPtr(MStlValidity::Topology), "FaceGroups")
{
}

MStlBaseFaceGroupInfo::MStlBaseFaceGroupInfo(MStlBase* mesh)
    : MStlCallback(mesh), _mesh(mesh), _ids(mesh->GetMasks(), 0ul),
      _border(std::make_unique<MStlSurfaceBorder>(mesh)), _borderValid(mesh), _edgesValid(mesh)
{
    _EnableEvent(STL_EVENT_TRIANGLE_STATE_COPIED);
}

// Defaulted here, where the include supplies the complete MStlSurfaceBorder that deleting _border
// needs.
MStlBaseFaceGroupInfo::~MStlBaseFaceGroupInfo() = default;

void MStlBaseFaceGroupInfo::SetFaceID(MStlTriangle const& triangle, unsigned long id)
{
    // Setting the id a triangle already has must not drop the border and the edge list, whose
    // rebuild walks the whole mesh.
    if (_ids.GetInfo(triangle) == id)
        return;
    if (id > _largest)
        _largest = id;
    _ids.SetInfo(triangle, id);
    _borderValid.Invalidate();
    _edgesValid.Invalidate();
}

unsigned long MStlBaseFaceGroupInfo::GetMaxFaceID() const
{
    // The ids are read afresh because SetFaceID can only raise _largest: when the one triangle
    // with id 7 is changed to 2, _largest stays 7 but this scan no longer finds it. An empty mesh
    // gives 0.
    unsigned long largest = 0;
    _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        largest = std::max(largest, _ids.GetInfo(node->element));
    });
    return largest;
}

void MStlBaseFaceGroupInfo::CalculateBorderContainingTriangle(MStlTriangle* start, MStlSurfaceBorder& border,
                                                              std::vector<MStlTriangle*>& region) const
{
    region.clear();
    border.ClearBorder();
    if (start == nullptr)
        return;
    MStlNeighbourCache& neighbours = _mesh->GetNeighbourCache();
    unsigned long const id = _ids.GetInfo(*start);
    std::unordered_set<MStlTriangle const*> visited{start};
    region.push_back(start);
    // The vector is both the result and the queue of the flood fill. It grows inside the loop, so
    // it is walked by index; push_back could invalidate an iterator.
    for (std::size_t i = 0; i < region.size(); ++i)
        for (unsigned char k = 0; k < 3; ++k)
        {
            MStlTriangle* n = nullptr;
            neighbours._ValidateNeighbour(*region[i], k, n);
            if (n != nullptr && _ids.GetInfo(*n) == id && visited.insert(n).second)
                region.push_back(n);
        }
    // From here on bit k of the status means that edge k has been walked, so leftovers would hide
    // edges. Other patches keep their status, which CalculateBorder relies on.
    for (MStlTriangle* t : region)
        t->SetStatus(0);

    auto isBorderEdge = [&](MStlTriangle& t, unsigned char k, MStlTriangle*& n) {
        n = nullptr;
        neighbours._ValidateNeighbour(t, k, n);
        return n == nullptr || _ids.GetInfo(*n) != id;
    };
    // Each border step sets a new edge bit (a bit met again ends the walk), and the turns about one pivot
    // cannot exceed the region's size, so every walk ends.
    std::size_t const maxTurns = region.size() + 1;
    for (MStlTriangle* first : region)
    {
        int startEdge = -1;
        for (unsigned char k = 0; k < 3 && startEdge < 0; ++k)
        {
            MStlTriangle* n = nullptr;
            if ((first->GetStatus() & (1u << k)) == 0 && isBorderEdge(*first, k, n))
                startEdge = k;
        }
        if (startEdge < 0)
            continue;
        MStlSurfaceBorderContour* contour = border.AddContour(nullptr);
        contour->SetIsClosed(false);
        MStlPoint* firstPoint = first->GetPoint(startEdge);
        contour->InsertPointAtEnd(firstPoint);
        MStlTriangle* t = first;
        int e = startEdge;
        MStlPoint* pivot = firstPoint;
        std::size_t turns = 0;
        while (!contour->IsClosed())
        {
            MStlTriangle* n = nullptr;
            if (!isBorderEdge(*t, static_cast<unsigned char>(e), n))
            {
                // The inner edge starts at the pivot, and so does edge j of the neighbour.
                // Repeating this step turns about the pivot until a border edge leaves it.
                int const j = CornerOf(*n, pivot);
                if (j < 0 || ++turns > maxTurns)
                    break; // inconsistent topology: leave the contour open
                t = n;
                e = j;
                continue;
            }
            turns = 0;
            unsigned char const bit = static_cast<unsigned char>(1u << e);
            if ((t->GetStatus() & bit) != 0)
            {
                // Back on an edge walked before without reaching the first point (the region touches
                // itself at a point): the contour ends here.
                contour->SetIsClosed(true);
                break;
            }
            t->SetStatus(static_cast<unsigned char>(t->GetStatus() | bit));
            MStlPoint* end = t->GetPoint((e + 1) % 3);
            // For a patch of one triangle P0 P1 P2 the walk inserts the three points, sets bits 1,
            // 2 and 4, and closes when edge 2 ends at P0, which is not inserted twice.
            if (end == firstPoint)
            {
                contour->SetIsClosed(true);
                break;
            }
            contour->InsertPointAtEnd(end);
            pivot = end;
            e = (e + 1) % 3;
        }
    }
}

void MStlBaseFaceGroupInfo::CalculateBorder(MStlSurfaceBorder& border) const
{
    MStlSurfaceBorder temporary(_mesh);
    _mesh->ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) { node->element.SetStatus(0); });
    std::vector<MStlTriangle*> region;
    _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        // Status 0 means not yet assigned to a patch. Triangles without a border edge still have 0
        // after the walk, so the whole region is set to 1 below; otherwise its patch would be
        // traced again.
        if (node->element.GetStatus() != 0)
            return;
        CalculateBorderContainingTriangle(&node->element, temporary, region);
        while (MStlSurfaceBorderContour* contour = temporary.GetFirstContour())
        {
            // Taking the contour out first lets GetFirstContour move on to the next one and keeps
            // it from belonging to two borders.
            temporary.RemoveContour(contour, false);
            border.AddContour(contour);
        }
        for (MStlTriangle* t : region)
            t->SetStatus(1);
    });
}

MStlSurfaceBorder& MStlBaseFaceGroupInfo::GetBorder() const
{
    if (!_borderValid)
        _UpdateBorder();
    return *_border;
}

std::vector<MStlPoint*> const& MStlBaseFaceGroupInfo::GetEdges() const
{
    if (!_edgesValid)
        _UpdateEdgeVector();
    return _edges;
}

void MStlBaseFaceGroupInfo::_UpdateBorder() const
{
    // CalculateBorder appends to the border it is given, so the old contours have to go first.
    _border->ClearBorder();
    CalculateBorder(*_border);
    _UpdateEdgeVector();
    _borderValid.SetValidated();
}

void MStlBaseFaceGroupInfo::_UpdateEdgeVector() const
{
    _edges.clear();
    _mesh->ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) { node->element.SetStatus(0); });
    MStlNeighbourCache& neighbours = _mesh->GetNeighbourCache();
    _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle& t = node->element;
        for (unsigned char i = 0; i < 3; ++i)
        {
            unsigned char const bit = static_cast<unsigned char>(1u << i);
            if ((t.GetStatus() & bit) != 0)
                continue;
            t.SetStatus(static_cast<unsigned char>(t.GetStatus() | bit));
            MStlTriangle* n = nullptr;
            neighbours._ValidateNeighbour(t, i, n);
            unsigned long const own = _ids.GetInfo(t);
            // Two triangles of id 5 hide their common edge, ids 5 and 6 show it, and two triangles
            // of id 0 show it too.
            if (n != nullptr && _ids.GetInfo(*n) == own && own != 0)
                continue;
            MStlPoint* a = t.GetPoint(i);
            MStlPoint* b = t.GetPoint((i + 1) % 3);
            _edges.push_back(a);
            _edges.push_back(b);
            // Every triangle on this edge, in both directions, marks its own index of it as listed.
            MStlPoint* fan = a->GetNumTriangles() <= b->GetNumTriangles() ? a : b;
            // Either end point's list can supply the triangles on the edge, so the shorter one is
            // scanned: 4 entries rather than 7.
            for (std::uint32_t f = 0; f < fan->GetNumTriangles(); ++f)
            {
                MStlTriangle& other = fan->GetNeighbour(f)->element;
                int const k = EdgeIndex(other, a, b);
                if (k >= 0)
                    other.SetStatus(static_cast<unsigned char>(other.GetStatus() | (1u << k)));
            }
        }
    });
    _edgesValid.SetValidated();
}

void MStlBaseFaceGroupInfo::_OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& p)
{
    if (id != STL_EVENT_TRIANGLE_STATE_COPIED || p.m_triangle == nullptr || p.m_triangle2 == nullptr)
        return;
    MStlBase* mesh = p.m_triangle->GetStl();
    if (mesh == nullptr || mesh != p.m_triangle2->GetStl())
        return;
    // The id goes from m_triangle2 to m_triangle, and only within one mesh.
    MStlBaseFaceGroupInfo* info = mesh->GetFaceGroupInfo();
    if (info == nullptr)
        info = mesh->_CreateFaceGroupInfo();
    info->SetFaceID(*p.m_triangle, GetFaceID(*p.m_triangle2));
}
